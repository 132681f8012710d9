/*
 * Keeps reminders in a map by id, with a copy as a JSON array in localStorage, and shows each one
 * once the clock has reached its time. The constructor loads the saved set and starts a timer that
 * calls show_due(); schedule(), cancel() and show_due() write the set back when they change it, so
 * a reload starts from the same reminders. Weekly reminders take another path: they go to the
 * page's push script and do not enter the map.
 */
#include "platform/web/web_notifications.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>

#include <algorithm>
#include <cstdlib>

#include "platform/clock.h"
#include "platform/json.h"
#include "platform/log.h"
#include "platform/services.h"

namespace {

// The longest wait between two looks while the timer keeps its pace: a reminder due at 10:00:00,
// with looks at 09:59:58 and 10:00:03, is shown at the second.
constexpr double kLookEveryMs = 5000;

// The result is malloc'ed in the module's memory and the caller frees it; null means nothing is
// saved or the storage cannot be read.
EM_JS(char*, web_read_pending, (), {
    var text = null;
    try { text = localStorage.getItem('velunora.notifications'); } catch (e) {}
    if (!text) return 0;
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

EM_JS(void, web_write_pending, (const char* text), {
    try { localStorage.setItem('velunora.notifications', UTF8ToString(text)); } catch (e) {}
});

// Asks only while the user has not decided: after a grant or a refusal this does nothing.
EM_JS(void, web_ask_permission, (), {
    if (typeof Notification !== 'undefined' && Notification.permission === 'default')
        Notification.requestPermission().catch(function() {});
});

// One tag for every reminder: the server's push of the same minute (page in
// the background) then replaces this one instead of showing a second.
EM_JS(void, web_show_notification, (const char* title, const char* text, const char* icon, int id), {
    if (typeof Notification === 'undefined' || Notification.permission !== 'granted') return;
    try {
        new Notification(UTF8ToString(title), {body: UTF8ToString(text), icon: UTF8ToString(icon), tag: 'velunora-recordatorio'});
    } catch (e) { console.warn('velunora: notification not shown: ' + e); }
});

// The page's script does the asking, subscribing and telling (asynchronous).
EM_JS(void, web_sync_push, (const char* plan, const char* server), {
    if (typeof velunoraPush === 'undefined') return;
    velunoraPush.sync(JSON.parse(UTF8ToString(plan)), UTF8ToString(server)).then(function(result) {
        console.log('velunora: reminders for the closed page: ' + result);
    }, function() {});
});

}  // namespace

namespace platform {

WebNotifications::WebNotifications(Clock& clock, std::string icon) : clock_(clock), icon_(std::move(icon)) {
    load();
    // The C callback cannot capture, so the object goes along as the user pointer.
    interval_ = emscripten_set_interval([](void* self) { static_cast<WebNotifications*>(self)->show_due(); },
                                        kLookEveryMs, this);
}

// The timer holds a bare pointer to this object and must stop before the object is gone.
WebNotifications::~WebNotifications() { emscripten_clear_interval(interval_); }

void WebNotifications::load() {
    char* text = web_read_pending();
    if (!text) return;
    // With exceptions off, broken text parses to a discarded value; that is not an array, so the
    // set starts empty.
    Json list = Json::parse(text, nullptr, false);
    std::free(text);
    if (!list.is_array()) return;
    for (const Json& j : list) {
        if (!j.is_object()) continue;
        Notification n;
        n.id = j.value("id", 0);
        n.channel = j.value("channel", "");
        n.title = j.value("title", "");
        n.text = j.value("text", "");
        n.sound = j.value("sound", "");
        n.large_picture = j.value("large_picture", "");
        std::vector<int> f = j.value("fire", std::vector<int>{});
        // store() writes six numbers, from year to second. Without exactly six there is no time to
        // rebuild, and the entry is left out.
        if (f.size() != 6) continue;
        n.fire = {f[0], f[1], f[2], f[3], f[4], f[5]};
        pending_[n.id] = n;
    }
}

void WebNotifications::store() {
    // The whole set is written anew each time. A time of 18:30:00 ends its "fire" array with 18,
    // 30, 0, the order load() reads.
    Json list = Json::array();
    for (const auto& [id, n] : pending_)
        list.push_back({{"id", n.id}, {"channel", n.channel}, {"title", n.title}, {"text", n.text}, {"sound", n.sound},
                        {"large_picture", n.large_picture},
                        {"fire", {n.fire.year, n.fire.month, n.fire.day, n.fire.hour, n.fire.minute, n.fire.second}}});
    web_write_pending(list.dump().c_str());
}

void WebNotifications::create_channel(const NotificationChannel& channel) { channels_[channel.id] = channel; }

void WebNotifications::schedule(const Notification& notification) {
    web_ask_permission();
    // A reminder whose id is already pending replaces the earlier one.
    pending_[notification.id] = notification;
    store();
}

void WebNotifications::cancel(int id) {
    // erase() gives the number removed, so an unknown id causes no write.
    if (pending_.erase(id)) store();
}

void WebNotifications::set_weekly_reminders(const WeeklyReminders& reminders) {
    const Json plan{{"days", reminders.weekdays}, {"hour", reminders.hour}, {"minute", reminders.minute}};
    web_sync_push(plan.dump().c_str(), services().settings.api_host.c_str());
}

std::vector<Notification> WebNotifications::pending() {
    std::vector<Notification> out;
    for (const auto& [id, n] : pending_) out.push_back(n);
    // The map is in id order; the stable sort puts the earliest first and leaves reminders of the
    // same time in id order.
    std::stable_sort(out.begin(), out.end(), [](const Notification& a, const Notification& b) { return a.fire < b.fire; });
    return out;
}

void WebNotifications::show_due() {
    DateTime now = clock_.now();
    bool changed = false;
    for (auto it = pending_.begin(); it != pending_.end();) {
        // Due means at or before now, so a reminder whose time passed while the page was closed
        // goes out at the first look after loading.
        if (it->second.fire <= now) {
            web_show_notification(it->second.title.c_str(), it->second.text.c_str(), icon_.c_str(), it->first);
            // erase() gives the next element, so this branch must not advance the iterator itself.
            it = pending_.erase(it);
            changed = true;
        } else {
            ++it;
        }
    }
    if (changed) store();
}

}  // namespace platform
