// The reminders the app's server pushes (Web Push), for the service worker:
// sw.js takes this in with importScripts('sw-push.js'). A reminder comes as
// JSON {title, body, icon, tag}. While the app is open and in front, the
// page shows it itself through the Notifications API (it gets it as a
// message here), so that nothing shows twice; otherwise a notification is
// shown from here, and a click on it brings the app forward or opens it.
(function() {
  var TAG = 'velunora-recordatorio';
  var appUrl = new URL('./', self.location.href).href;

  function reminderFrom(event) {
    var data = {};
    try { data = event.data ? event.data.json() : {}; } catch (e) { data = {}; }
    return {
      title: typeof data.title === 'string' ? data.title : '¡Es tiempo de meditar!',
      body: typeof data.body === 'string' ? data.body : 'Tus Ángeles esperan por ti.',
      icon: new URL(typeof data.icon === 'string' ? data.icon : 'logo.svg', appUrl).href,
      tag: typeof data.tag === 'string' ? data.tag : TAG
    };
  }

  function appWindows() {
    return self.clients.matchAll({ type: 'window', includeUncontrolled: true }).then(function(list) {
      return list.filter(function(c) { return c.url.indexOf(appUrl) === 0; });
    });
  }

  self.addEventListener('push', function(event) {
    var reminder = reminderFrom(event);
    event.waitUntil(appWindows().then(function(windows) {
      var front = windows.filter(function(c) { return c.focused && c.visibilityState === 'visible'; });
      if (front.length) {
        front[0].postMessage({ type: 'velunora-reminder', reminder: reminder });
        return;
      }
      return self.registration.showNotification(reminder.title, {
        body: reminder.body, icon: reminder.icon, tag: reminder.tag, data: { url: appUrl }
      });
    }));
  });

  self.addEventListener('notificationclick', function(event) {
    event.notification.close();
    event.waitUntil(appWindows().then(function(windows) {
      if (windows.length) return windows[0].focus();
      return self.clients.openWindow(appUrl);
    }));
  });
})();
