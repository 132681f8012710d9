#include "platform/desktop/agent/reminder_agent.h"

#include <poll.h>
#include <sys/inotify.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>

#include "platform/desktop/agent/notifier.h"
#include "platform/desktop/notifications/agent_lock.h"
#include "platform/desktop/notifications/local_time.h"
#include "platform/desktop/notifications/pending_set.h"
#include "platform/log.h"

namespace platform {
namespace {

// Later than this, a reminder has lost its point.
constexpr std::time_t kTooLate = 60 * 60;
// A notification the desktop would not take is tried again this much later.
constexpr std::time_t kRetryAfter = 30;
// Times are looked at again at least this often, so a change of time zone
// moves what is pending.
constexpr std::time_t kLongestSleep = 60 * 60;
// Bytes read from inotify in one go.
constexpr std::size_t kEventBuffer = 4096;

struct Descriptor {
    int fd = -1;
    ~Descriptor() {
        if (fd >= 0) close(fd);
    }
};

std::string describe(const PendingNotification& p) {
    return std::to_string(p.notification.id) + " (" + format_local(p.notification.fire) + ", \"" + p.notification.title + "\")";
}

// What the folder's events told.
struct FolderNews {
    bool changed = false;   // the pending set was written
    bool replaced = false;  // its file was removed or another moved in
    bool gone = false;      // the folder itself
};

FolderNews read_folder_events(int fd, const std::string& db_name) {
    FolderNews news;
    alignas(inotify_event) char buf[kEventBuffer];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n <= 0) return news;
        for (char* at = buf; at < buf + n;) {
            auto* ev = reinterpret_cast<inotify_event*>(at);
            at += sizeof(inotify_event) + ev->len;
            if (ev->mask & (IN_DELETE_SELF | IN_MOVE_SELF | IN_IGNORED)) news.gone = true;
            if (ev->len == 0) continue;
            // The set's file and its write-ahead log; not the log, the
            // preferences or SQLite's shared memory, which readers write too.
            std::string_view name(ev->name);
            if (name != db_name && name != db_name + "-wal") continue;
            news.changed = true;
            if (name == db_name && (ev->mask & (IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_CREATE)))
                news.replaced = true;
        }
    }
}

class Agent {
public:
    Agent(const std::string& data_dir, Notifier& notifier, std::function<void()> on_read)
        : data_dir_(data_dir), notifier_(notifier), on_read_(std::move(on_read)), set_(PendingSet::path_in(data_dir), false) {}

    int run(int ready_fd);

private:
    // Shows or drops what is due; the time of the next thing to do, or
    // nullopt when nothing is pending. `acted` tells that the set changed.
    std::optional<std::time_t> handle_due(const std::vector<PendingNotification>& list, bool& acted);
    bool sleep_until(std::time_t when);

    std::optional<std::vector<PendingNotification>> read_set();
    bool forget_own_events();

    std::string data_dir_;
    Notifier& notifier_;
    std::function<void()> on_read_;
    PendingSet set_;
    AgentLock lock_;
    Descriptor folder_, timer_;
    std::map<int, std::time_t> retry_at_;
    // Shown, but still in the set (its removal failed): never shown twice.
    std::set<std::pair<int, std::string>> shown_;
};

std::optional<std::time_t> Agent::handle_due(const std::vector<PendingNotification>& list, bool& acted) {
    std::time_t now = std::time(nullptr);
    std::optional<std::time_t> next;
    auto later = [&](std::time_t t) { next = next ? std::min(*next, t) : t; };
    for (const PendingNotification& p : list) {
        std::time_t at = local_to_instant(p.notification.fire);
        if (at > now) {
            later(at);
            continue;
        }
        std::pair<int, std::string> key{p.notification.id, format_local(p.notification.fire)};
        if (shown_.count(key)) {
            if (set_.remove_if_unchanged(p)) shown_.erase(key);
            acted = true;
            continue;
        }
        if (now - at > kTooLate) {
            retry_at_.erase(p.notification.id);
            if (set_.remove_if_unchanged(p))
                log("reminders: dropped " + describe(p) + ", found " + std::to_string((now - at) / 60) + " minutes late");
            acted = true;
            continue;
        }
        if (auto r = retry_at_.find(p.notification.id); r != retry_at_.end() && r->second > now) {
            later(r->second);
            continue;
        }
        std::string error;
        if (notifier_.show(p, error)) {
            log("reminders: showed " + describe(p));
            retry_at_.erase(p.notification.id);
            if (!set_.remove_if_unchanged(p)) shown_.insert(key);
            acted = true;
        } else {
            // Said once per notification: the desktop may stay away for the hour.
            if (!retry_at_.count(p.notification.id))
                log("reminders: could not show " + describe(p) + ": " + error + "; trying again every " +
                    std::to_string(kRetryAfter) + " s");
            retry_at_[p.notification.id] = now + kRetryAfter;
            later(now + kRetryAfter);
        }
    }
    if (next) next = std::min(*next, now + kLongestSleep);
    return next;
}

bool Agent::sleep_until(std::time_t when) {
    // An absolute wall-clock timer: it fires on time after a suspend, and
    // wakes us when the clock is set.
    itimerspec spec{};
    spec.it_value.tv_sec = std::max<std::time_t>(when, 1);
    timerfd_settime(timer_.fd, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr);
    std::string db_name = PendingSet::path_in("").substr(1);
    for (;;) {
        pollfd fds[2] = {{folder_.fd, POLLIN, 0}, {timer_.fd, POLLIN, 0}};
        if (poll(fds, 2, -1) < 0) continue;  // a signal
        FolderNews news;
        if (fds[0].revents) news = read_folder_events(folder_.fd, db_name);
        // Files still open inside keep a removed folder from saying so itself.
        std::error_code ec;
        if (news.gone || (fds[0].revents && !std::filesystem::is_directory(data_dir_, ec))) {
            log("reminders: the data folder " + data_dir_ + " is gone");
            return false;
        }
        if (news.replaced) set_.close();
        if (fds[1].revents) {
            std::uint64_t expirations = 0;
            (void)!read(timer_.fd, &expirations, sizeof expirations);  // ECANCELED when the clock was set
            return true;
        }
        if (news.changed) return true;
    }
}

std::optional<std::vector<PendingNotification>> Agent::read_set() {
    if (on_read_) on_read_();
    return set_.list();
}

// Opening a file the agent could not use, and closing it again, are events
// in the folder like anyone's: they are the agent's own, and must not wake
// it from the wait before it tries again. False when the folder went.
bool Agent::forget_own_events() {
    return !read_folder_events(folder_.fd, PendingSet::path_in("").substr(1)).gone;
}

int Agent::run(int ready_fd) {
    bool locked = lock_.try_acquire(data_dir_);
    if (ready_fd >= 0) {
        if (locked) (void)!write(ready_fd, "r", 1);
        close(ready_fd);
    }
    if (!locked) {
        log("reminders: another agent already looks after " + data_dir_);
        return 0;
    }
    log("reminders: agent started for " + data_dir_);
    folder_.fd = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    timer_.fd = timerfd_create(CLOCK_REALTIME, TFD_CLOEXEC | TFD_NONBLOCK);
    if (folder_.fd < 0 || timer_.fd < 0 ||
        // Writes and moves only: a mere open and close (the agent's own
        // reads) changes nothing.
        inotify_add_watch(folder_.fd, data_dir_.c_str(),
                          IN_MODIFY | IN_CREATE | IN_DELETE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE_SELF |
                              IN_MOVE_SELF) < 0) {
        log("reminders: cannot watch " + data_dir_);
        return 1;
    }
    std::time_t back_off = kRetryAfter;
    for (;;) {
        auto list = read_set();
        if (!list) {
            std::error_code ec;
            if (!std::filesystem::is_directory(data_dir_, ec) || !forget_own_events()) {
                log("reminders: the data folder " + data_dir_ + " is gone");
                return 0;
            }
            // Unreadable for now (locked for long, disk trouble, damaged
            // until the app replaces it): look again, less often each time,
            // or as soon as someone writes to it.
            if (!sleep_until(std::time(nullptr) + back_off)) return 0;
            back_off = std::min(back_off * 2, kLongestSleep);
            continue;
        }
        back_off = kRetryAfter;
        bool acted = false;
        std::optional<std::time_t> next = handle_due(*list, acted);
        if (acted) continue;  // look at the set as it is now
        if (!next) {
            // The app checks the lock after it writes, so either it sees the
            // lock gone and starts an agent, or we see what it wrote.
            lock_.release();
            auto again = read_set();
            if (again && again->empty()) {
                log("reminders: nothing pending; the agent ends");
                return 0;
            }
            if (!lock_.try_acquire(data_dir_)) return 0;  // a new agent took over
            continue;
        }
        if (!sleep_until(*next)) return 0;
    }
}

}  // namespace

int run_reminder_agent(const std::string& data_dir, Notifier& notifier, int ready_fd, std::function<void()> on_read) {
    Agent agent(data_dir, notifier, std::move(on_read));
    return agent.run(ready_fd);
}

}  // namespace platform
