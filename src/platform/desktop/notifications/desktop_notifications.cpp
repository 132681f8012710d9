/*
 * Turns the app's notification calls into records in the pending set and starts the agent that
 * shows them. schedule() resolves channel, sound and picture into a self-contained record;
 * changing() opens a batch when there is an engine, and flush(), posted to that engine or run by
 * the destructor, commits it. An agent wanted during a batch is started after the commit, since
 * uncommitted rows are invisible to another process.
 */
#include "platform/desktop/notifications/desktop_notifications.h"

#include <filesystem>
#include <ostream>

#include "platform/desktop/notifications/agent_lock.h"
#include "platform/sdl/beside_program.h"
#include "platform/engine/engine.h"
#include "platform/log.h"

namespace platform {

DesktopNotifications::DesktopNotifications(DesktopNotificationsConfig config, Engine* engine)
    : config_(std::move(config)), set_(PendingSet::path_in(config_.data_dir)), engine_(engine) {}

DesktopNotifications::~DesktopNotifications() { flush(); }

void DesktopNotifications::changing() {
    // An open batch already has its flush posted. If begin() fails, nothing is posted and the
    // change that follows commits by itself.
    if (!engine_ || set_.in_batch() || !set_.begin()) return;
    // The posted call can outlive this object; the weak pointer expires with alive_, so flush() is
    // then not called on a destroyed one.
    engine_->post([this, alive = std::weak_ptr<char>(alive_)] {
        if (alive.lock()) flush();
    });
}

void DesktopNotifications::flush() {
    bool committed = set_.commit();
    // A failed commit has been rolled back, so there is nothing new to start an agent for. Without
    // an open batch commit() reports true, and agent_wanted_ decides.
    if (agent_wanted_ && committed && !config_.agent.empty()) start_agent(config_.agent, config_.data_dir);
    agent_wanted_ = false;
}

int DesktopNotifications::urgency(int importance) {
    if (importance <= 2) return 0;
    return importance >= 5 ? 2 : 1;
}

std::string DesktopNotifications::resource(const std::string& dir, const std::string& name,
                                           const char* extension) const {
    // An empty name means no resource was asked for, so it is not logged as missing.
    if (name.empty() || dir.empty()) return {};
    // Names come from the app's code; a name that climbs out is not one.
    if (name.find('/') != std::string::npos || name.starts_with(".")) return {};
    std::string path = dir + "/" + name + extension;
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) return path;
    log("notifications: no resource " + name + extension + " in " + dir);
    return {};
}

void DesktopNotifications::create_channel(const NotificationChannel& channel) { channels_[channel.id] = channel; }

void DesktopNotifications::schedule(const Notification& n) {
    PendingNotification p;
    p.notification = n;
    auto ch = channels_.find(n.channel);
    if (ch == channels_.end()) log("notifications: unknown channel " + n.channel + " for notification " + std::to_string(n.id));
    p.urgency = ch != channels_.end() ? urgency(ch->second.importance) : 1;
    // The notification's own sound wins over its channel's; with an unknown channel and no own
    // sound the name stays empty.
    std::string sound = !n.sound.empty() ? n.sound : ch != channels_.end() ? ch->second.sound : std::string();
    p.sound_file = resource(config_.sound_dir, sound, ".ogg");
    p.picture_file = resource(config_.picture_dir, n.large_picture, ".png");
    p.icon_file = config_.icon_file;
    // Must come before put(), so that the row falls inside the batch.
    changing();
    if (!set_.put(p) || config_.agent.empty()) return;
    if (set_.in_batch())
        agent_wanted_ = true;
    else
        start_agent(config_.agent, config_.data_dir);
}

void DesktopNotifications::cancel(int id) {
    changing();
    set_.remove(id);
}

std::vector<Notification> DesktopNotifications::pending() {
    std::vector<Notification> out;
    // A set that cannot be read looks the same here as an empty one.
    for (auto& p : set_.list().value_or(std::vector<PendingNotification>{})) out.push_back(p.notification);
    return out;
}

void DesktopNotifications::start_agent_if_pending() {
    if (config_.agent.empty()) return;
    auto list = set_.list();
    if (list && !list->empty()) start_agent(config_.agent, config_.data_dir);
}

bool DesktopNotifications::take_lost() {
    if (!set_.lost()) return false;
    set_.clear_lost();
    return true;
}

std::string DesktopNotifications::agent_beside_executable() { return beside_program("velunora-recordatorios"); }

bool DesktopNotifications::print_pending(const std::string& data_dir, std::ostream& out) {
    std::error_code ec;
    // Checked first because the set below creates a missing file, and printing should not leave
    // one behind.
    if (!std::filesystem::exists(PendingSet::path_in(data_dir), ec)) return true;  // nothing was ever scheduled
    PendingSet set(PendingSet::path_in(data_dir));
    auto list = set.list();
    if (!list) return false;
    for (const PendingNotification& p : *list) {
        std::string when = format_local(p.notification.fire).substr(0, 16);  // to the minute
        out << p.notification.id << '\t' << when << '\t' << p.notification.title << '\n';
    }
    return true;
}

}  // namespace platform
