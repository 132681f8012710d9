/*
 * Runs the reminder agent on a thread of the test process, over a folder of its own and a notifier
 * that records, and checks what is shown, kept, logged and when the agent ends. The tests talk to
 * the agent through the folder: they store reminders in its PendingSet, start the agent, and in
 * some cases change the set or the folder while it sleeps. Reminders go in before the start
 * because an agent with nothing pending ends. The log is captured through a process-wide sink,
 * installed and removed around each test.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/desktop/agent/notifier.h"
#include "platform/desktop/agent/reminder_agent.h"
#include "platform/desktop/notifications/agent_lock.h"
#include "platform/log.h"
#include "platform/desktop/notifications/reminder_fixture.h"

using namespace platform;
using namespace std::chrono_literals;

namespace {

// Records what it was asked to show, from the agent's thread.
class NotificadorGrabador : public Notifier {
public:
    // Records before it decides, so a refused reminder counts too and the size of `shown` is the
    // number of attempts.
    bool show(const PendingNotification& n, std::string& error) override {
        std::lock_guard lock(mutex);
        shown.push_back(n);
        if (refuse) error = "nobody answers";
        return !refuse;
    }
    bool refuse = false;
    // Returns a copy made under the lock, since the agent's thread may be adding to the list
    // meanwhile.
    std::vector<PendingNotification> Mostradas() {
        std::lock_guard lock(mutex);
        return shown;
    }
    std::mutex mutex;
    std::vector<PendingNotification> shown;
};

std::vector<std::string> g_log;
std::mutex g_log_mutex;
// Lines come from the agent's thread while Registrado searches on the test's, hence the lock on
// both sides.
void capture(const std::string& line) {
    std::lock_guard lock(g_log_mutex);
    g_log.push_back(line);
}

class Agente : public ::testing::Test {
protected:
    void SetUp() override {
        // Emptied before the sink is installed, so that a line from an earlier test cannot satisfy
        // Registrado.
        g_log.clear();
        set_log_sink(capture);
    }
    void TearDown() override { set_log_sink(nullptr); }

    // Runs the agent on a thread; a test that goes wrong does not hang.
    std::future<int> Lanzar() {
        // The policy is given because the default may defer the call until get(); wait_for would
        // then report "deferred" and Termina would fail.
        return std::async(std::launch::async, [this] { return run_reminder_agent(carpeta.dir, notificador); });
    }
    // True only if the agent ended within 20 seconds. The result is left in the future for get().
    static bool Termina(std::future<int>& f) { return f.wait_for(20s) == std::future_status::ready; }
    bool Registrado(const std::string& part) {
        std::lock_guard lock(g_log_mutex);
        for (auto& l : g_log)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }

    CarpetaRecordatorios carpeta;
    PendingSet set{PendingSet::path_in(carpeta.dir)};
    NotificadorGrabador notificador;
};

TEST_F(Agente, ShowsWhatIsDueOnceAtItsTimeAndEndsWhenNothingIsLeft) {
    PendingNotification p = CarpetaRecordatorios::Recordatorio(0, 1);
    ASSERT_TRUE(set.put(p));
    auto agente = Lanzar();
    ASSERT_TRUE(Termina(agente));
    EXPECT_EQ(agente.get(), 0);
    ASSERT_EQ(notificador.Mostradas().size(), 1u);
    EXPECT_EQ(notificador.Mostradas()[0], p);
    // Not before its second began.
    EXPECT_GE(std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()),
              local_to_instant(p.notification.fire));
    EXPECT_TRUE(set.list()->empty());
    EXPECT_FALSE(AgentLock::holder(carpeta.dir)) << "the lock goes with the agent";
}

TEST_F(Agente, DropsAndLogsWhatIsMoreThanAnHourLateButShowsWhatIsJustLate) {
    // The second argument is seconds from now: the first is 7200 late, beyond the hour of 3600,
    // and the second 3000 late, within it.
    ASSERT_TRUE(set.put(CarpetaRecordatorios::Recordatorio(0, -2 * 3600, "dormido")));
    ASSERT_TRUE(set.put(CarpetaRecordatorios::Recordatorio(1, -50 * 60, "tarde")));
    auto agente = Lanzar();
    ASSERT_TRUE(Termina(agente));
    ASSERT_EQ(notificador.Mostradas().size(), 1u);
    EXPECT_EQ(notificador.Mostradas()[0].notification.title, "tarde");
    EXPECT_TRUE(Registrado("dropped 0")) << "the late one is logged";
    EXPECT_TRUE(set.list()->empty());
}

TEST_F(Agente, NoticesChangesWhileItSleeps) {
    ASSERT_TRUE(set.put(CarpetaRecordatorios::Recordatorio(0, 3600, "cancelado")));
    auto agente = Lanzar();
    // Time for the agent to read the set and settle into its wait, so that the changes below reach
    // it asleep and not on its first reading.
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(agente.wait_for(0s), std::future_status::timeout) << "it waits for the one an hour ahead";

    // The app schedules one a moment ahead and cancels the first.
    PendingSet app(PendingSet::path_in(carpeta.dir));
    // The new one goes in before the old one is removed. The other way round the set would be
    // empty for a moment, and the agent could end before seeing the new one.
    ASSERT_TRUE(app.put(CarpetaRecordatorios::Recordatorio(3, 1, "nuevo")));
    ASSERT_TRUE(app.remove(0));
    ASSERT_TRUE(Termina(agente));
    ASSERT_EQ(notificador.Mostradas().size(), 1u);
    EXPECT_EQ(notificador.Mostradas()[0].notification.title, "nuevo");
}

TEST_F(Agente, KeepsWhatTheDesktopRefusedForAnotherTry) {
    notificador.refuse = true;
    ASSERT_TRUE(set.put(CarpetaRecordatorios::Recordatorio(0, -1)));
    auto agente = Lanzar();
    // Waits up to two seconds, 100 rounds of 20 ms, for the first attempt; the pause after it is
    // there to catch a second one made too soon.
    for (int i = 0; i < 100 && notificador.Mostradas().empty(); ++i) std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(agente.wait_for(0s), std::future_status::timeout) << "it waits to try again";
    EXPECT_EQ(notificador.Mostradas().size(), 1u) << "not tried again at once";
    EXPECT_EQ(set.list()->size(), 1u);
    EXPECT_TRUE(Registrado("could not show 0"));

    // Removing it must wake the agent from its wait. The count checked afterwards is still 1, so
    // it ended without another attempt.
    ASSERT_TRUE(set.remove(0));  // the app cancels it: nothing is left
    ASSERT_TRUE(Termina(agente));
    EXPECT_EQ(notificador.Mostradas().size(), 1u);
}

TEST_F(Agente, LeavesTheFolderToTheAgentThatHoldsItsLock) {
    ASSERT_TRUE(set.put(CarpetaRecordatorios::Recordatorio(0, -1)));
    AgentLock otro;
    // The test process itself takes the lock, so the holder is its own pid. The agent must then
    // end without showing the reminder, though it is due, and leave it in the set.
    ASSERT_TRUE(otro.try_acquire(carpeta.dir));
    EXPECT_EQ(AgentLock::holder(carpeta.dir), getpid());
    auto agente = Lanzar();
    ASSERT_TRUE(Termina(agente));
    EXPECT_TRUE(notificador.Mostradas().empty());
    EXPECT_EQ(set.list()->size(), 1u);
}

// Its own opens and closes of a file it cannot use must not wake it: it
// waits before it looks again, and what the app writes still wakes it.
TEST_F(Agente, OnADamagedFileWaitsForTheAppInsteadOfTryingAgainAndAgain) {
    for (auto dano : {CarpetaRecordatorios::Dano::Basura, CarpetaRecordatorios::Dano::PaginaMala}) {
        SCOPED_TRACE(int(dano));
        // A new folder for each kind of damage, while the notifier is the fixture's and keeps its
        // record across both rounds; that is why the last entry is the one compared.
        CarpetaRecordatorios otra;
        otra.Danar(dano);
        std::atomic<int> lecturas{0};
        auto agente = std::async(std::launch::async, [&] {
            return run_reminder_agent(otra.dir, notificador, -1, [&] { ++lecturas; });
        });
        std::this_thread::sleep_for(1500ms);
        EXPECT_EQ(agente.wait_for(0s), std::future_status::timeout) << "it waits for the app";
        // The callback counts the agent's readings of the set. If its own opening and closing of
        // the file woke it, the count would have risen well above 1 in a second and a half.
        EXPECT_EQ(lecturas.load(), 1) << "it looked again before its wait was over";

        // A good set takes the damaged one's place in one move. (The app's
        // repair goes through an empty file, which may end the agent first;
        // the app then starts another when it schedules.)
        CarpetaRecordatorios buena;
        {
            // The inner scope ends the use of this set before its file is moved.
            PendingSet app(PendingSet::path_in(buena.dir));
            ASSERT_TRUE(app.put(CarpetaRecordatorios::Recordatorio(0, -1, "de nuevo")));
        }
        std::filesystem::rename(PendingSet::path_in(buena.dir), PendingSet::path_in(otra.dir));
        ASSERT_TRUE(Termina(agente));
        EXPECT_EQ(agente.get(), 0);
        ASSERT_FALSE(notificador.Mostradas().empty());
        EXPECT_EQ(notificador.Mostradas().back().notification.title, "de nuevo");
    }
}

TEST_F(Agente, EndsWhenItsDataFolderIsRemoved) {
    // An hour ahead, so within the test's time only the loss of the folder can make the agent end.
    ASSERT_TRUE(set.put(CarpetaRecordatorios::Recordatorio(0, 3600)));
    auto agente = Lanzar();
    std::this_thread::sleep_for(300ms);
    std::error_code ec;
    std::filesystem::remove_all(carpeta.dir, ec);
    ASSERT_FALSE(ec) << ec.message();
    ASSERT_FALSE(std::filesystem::exists(carpeta.dir));
    ASSERT_TRUE(Termina(agente));
    EXPECT_TRUE(notificador.Mostradas().empty());
}

}  // namespace
