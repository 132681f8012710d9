/*
 * Checks PendingSet as a store shared through a file: what one object puts or removes, another on
 * the same path must see. The app's way of opening it, which creates the file and replaces a
 * damaged one, is set against the agent's, which passes false and leaves the folder as it finds
 * it. The last pair of tests works across processes: the parent runs this binary again as a child,
 * waits for its message, kills it and counts what the file still holds.
 */
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/desktop/notifications/pending_set.h"
#include "platform/desktop/notifications/reminder_fixture.h"

using namespace platform;

extern char** environ;

namespace {

// Carries the folder to the child and is also the switch: without it the child test skips itself.
constexpr const char* kChildDirVar = "VELUNORA_CHILD_REMINDERS";
constexpr int kChildReminders = 14;

// The reminder is built around the current time, then given a fixed one, so two calls with the
// same arguments compare equal. The comparisons with stored entries rely on that.
PendingNotification En(int id, DateTime fire) {
    PendingNotification p = CarpetaRecordatorios::Recordatorio(id, 0);
    p.notification.fire = fire;
    return p;
}

TEST(PendingSet, KeepsOnePerIdInFireOrder) {
    CarpetaRecordatorios c;
    PendingSet set(PendingSet::path_in(c.dir));
    ASSERT_TRUE(set.put(En(2, {2026, 3, 18, 9, 0, 0})));
    ASSERT_TRUE(set.put(En(0, {2026, 3, 16, 9, 0, 0})));
    ASSERT_TRUE(set.put(En(1, {2027, 1, 1, 9, 0, 0})));
    // Had the first date for id 1 stayed, 2027 would sort it last. With the new one the fire order
    // is 0, 1, 2, which lets the loop below compare id with position.
    ASSERT_TRUE(set.put(En(1, {2026, 3, 17, 9, 0, 0})));  // replaces
    ASSERT_TRUE(set.remove(7));                            // nothing there: fine

    PendingSet other(PendingSet::path_in(c.dir));
    auto list = other.list();
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ((*list)[std::size_t(i)].notification.id, i);
    EXPECT_EQ((*list)[1], En(1, {2026, 3, 17, 9, 0, 0})) << "every field comes back";

    // Removed through one object and counted through the other, so list() has to read the file
    // again and not answer from memory.
    ASSERT_TRUE(other.remove(0));
    EXPECT_EQ(set.list()->size(), 2u);
}

TEST(PendingSet, RemovesOnlyWhatIsStillPendingAsItWas) {
    CarpetaRecordatorios c;
    PendingSet set(PendingSet::path_in(c.dir));
    PendingNotification viejo = En(0, {2026, 3, 16, 9, 0, 0});
    ASSERT_TRUE(set.put(viejo));
    ASSERT_TRUE(set.put(En(0, {2026, 3, 17, 9, 0, 0})));  // the app rescheduled it
    // The id matches but the fire time is a day older than the stored one, so nothing may go. An
    // agent that has just shown the old reminder must not delete the new one.
    EXPECT_FALSE(set.remove_if_unchanged(viejo));
    EXPECT_EQ(set.list()->size(), 1u);
    EXPECT_TRUE(set.remove_if_unchanged(En(0, {2026, 3, 17, 9, 0, 0})));
    EXPECT_TRUE(set.list()->empty());
}

TEST(PendingSet, WithoutCreateAMissingFileIsAnEmptySetAndStaysMissing) {
    CarpetaRecordatorios c;
    PendingSet set(PendingSet::path_in(c.dir), false);
    auto list = set.list();
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->empty());
    // Looks at the whole folder, so a stray journal or lock file would fail the test as well as
    // the database itself.
    EXPECT_TRUE(std::filesystem::is_empty(c.dir));
}

TEST(PendingSet, AFolderThatCannotHoldItFailsEveryCall) {
    // Folders cannot be created under /proc, even by root, so the failure does not depend on who
    // runs the test.
    PendingSet set("/proc/velunora-no/notifications.db");
    EXPECT_FALSE(set.put(En(0, {2026, 3, 16, 9, 0, 0})));
    EXPECT_FALSE(set.remove(0));
    // A failed read gives no list, which callers can tell apart from the empty list of a missing
    // file.
    EXPECT_FALSE(set.list());
}

// The agent cannot use a damaged file and leaves it as it is; the app keeps
// it aside and starts a fresh set, marked lost until the settings fill it.
TEST(PendingSet, ADamagedFileIsKeptAsideAndAFreshOneStartsMarkedLost) {
    for (auto dano : {CarpetaRecordatorios::Dano::Basura, CarpetaRecordatorios::Dano::PaginaMala}) {
        SCOPED_TRACE(int(dano));
        CarpetaRecordatorios carpeta;
        const std::string path = PendingSet::path_in(carpeta.dir);
        // The bytes after the damage, compared below to show that neither the agent's read nor the
        // move aside alters them.
        const std::string danado = carpeta.Danar(dano);

        PendingSet agente(path, false);
        EXPECT_FALSE(agente.list());
        EXPECT_TRUE(agente.damaged());
        EXPECT_EQ(CarpetaRecordatorios::Bytes(path), danado);
        EXPECT_TRUE(carpeta.Apartados().empty());

        {
            PendingSet app(path);
            auto lista = app.list();
            ASSERT_TRUE(lista);
            EXPECT_TRUE(lista->empty());
            EXPECT_TRUE(app.lost());
            ASSERT_EQ(carpeta.Apartados().size(), 1u);
            EXPECT_EQ(CarpetaRecordatorios::Bytes(carpeta.Apartados()[0]), danado);
            EXPECT_TRUE(app.put(CarpetaRecordatorios::Recordatorio(0, 60)));
            app.clear_lost();
        }
        // A fresh object sees the mark cleared and the reminder kept, so both were written to the
        // file.
        PendingSet otra(path);
        EXPECT_FALSE(otra.lost());
        EXPECT_EQ(otra.list().value().size(), 1u);
        // This object last met the damaged file. After close() the next list() goes to the path
        // again and finds the replacement, and damaged() turns false.
        agente.close();
        EXPECT_EQ(agente.list().value().size(), 1u) << "the agent reads the fresh one";
        EXPECT_FALSE(agente.damaged());
    }
}

TEST(PendingSet, LocalTimesReadBackAndNonsenseIsRefused) {
    DateTime t{2026, 3, 16, 7, 5, 0};
    EXPECT_EQ(format_local(t), "2026-03-16 07:05:00");
    EXPECT_EQ(parse_local(format_local(t)), t);
    // In turn: no text, a day February lacks, hour 24, missing seconds, and a character left over
    // at the end.
    for (const char* bad : {"", "2026-02-30 09:00:00", "2026-03-16 24:00:00", "2026-03-16 09:00", "2026-03-16 09:00:00x"})
        EXPECT_FALSE(parse_local(bad)) << bad;
}

// Run only as the child of the test below: schedules, says so, waits to be killed.
TEST(PendingSetChild, SchedulesThenWaitsToBeKilled) {
    const char* dir = std::getenv(kChildDirVar);
    if (!dir) GTEST_SKIP() << "runs only as the child of AKillRightAfterSchedulingLosesNothing";
    PendingSet set(PendingSet::path_in(dir));
    for (int i = 0; i < kChildReminders; ++i) ASSERT_TRUE(set.put(En(i, DateTime{2026, 3, 16, 9, 0, 0}.plus_days(i))));
    // Sent with write() and not through stdio, whose buffer would be lost in the kill. The - 1
    // leaves out the terminating zero.
    const char done[] = "scheduled\n";
    ASSERT_EQ(write(STDOUT_FILENO, done, sizeof done - 1), ssize_t(sizeof done - 1));
    // Never returns, so the PendingSet is not destroyed and cannot save anything late: each put()
    // must have reached the file by itself.
    for (;;) pause();
}

TEST(PendingSet, AKillRightAfterSchedulingLosesNothing) {
    CarpetaRecordatorios c;
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> env = {std::string(kChildDirVar) + "=" + c.dir};
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    // These point into the strings of env, which must not grow or change until the child has been
    // spawned.
    for (auto& s : env) envp.push_back(s.data());
    envp.push_back(nullptr);
    std::string binary = VELUNORA_TEST_BINARY, filter = "--gtest_filter=PendingSetChild.*";
    char* argv[] = {binary.data(), filter.data(), nullptr};
    pid_t child = 0;
    int spawned = posix_spawn(&child, binary.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // While the parent held this end open, read() would never report the end of the pipe if the
    // child died early, and the loop below would hang.
    close(out[1]);
    ASSERT_EQ(spawned, 0);

    std::string seen;
    char buf[256];
    ssize_t n;
    // The test runner's own output arrives on the same pipe and the message may be split between
    // reads, so the text is gathered and searched as a whole. End of pipe or an error also ends
    // the loop.
    while (seen.find("scheduled\n") == std::string::npos && (n = read(out[0], buf, sizeof buf)) > 0)
        seen.append(buf, std::size_t(n));
    kill(child, SIGKILL);
    int status = 0;
    // Waits until the child is really gone, so that the file is opened after its death and no
    // zombie is left.
    waitpid(child, &status, 0);
    close(out[0]);
    ASSERT_NE(seen.find("scheduled\n"), std::string::npos) << seen;
    // Shows the child was ended by a signal; a normal exit would have run destructors and proved
    // nothing.
    ASSERT_TRUE(WIFSIGNALED(status));

    PendingSet set(PendingSet::path_in(c.dir));
    auto list = set.list();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->size(), std::size_t(kChildReminders));
}

}  // namespace
