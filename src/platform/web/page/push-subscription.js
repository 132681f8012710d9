// Reminders for when the page is closed: the app's server pushes them (Web
// Push) to the service worker (sw-push.js). The app calls
// velunoraPush.sync(plan, server) whenever it sets its reminders
// (web_notifications.cpp): with weekdays and permission given, the browser
// subscribes with the server's key and the subscription and times go to the
// server; with none, or permission refused, the server is told to drop it
// and the browser unsubscribes. While the page is in front the worker hands
// a pushed reminder here, and it is shown through the Notifications API, as
// the page's own reminders are.
(function() {
  var queue = Promise.resolve();
  var sent = null;

  function supported() {
    return 'serviceWorker' in navigator && 'PushManager' in window && typeof Notification !== 'undefined';
  }

  function keyBytes(text) {
    var b64 = text.replace(/-/g, '+').replace(/_/g, '/');
    var raw = atob(b64 + '==='.slice((b64.length + 3) % 4));
    var out = new Uint8Array(raw.length);
    for (var i = 0; i < raw.length; ++i) out[i] = raw.charCodeAt(i);
    return out;
  }

  function sameKey(a, b) {
    a = new Uint8Array(a);
    if (a.length !== b.length) return false;
    for (var i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
    return true;
  }

  function tell(server, method, body) {
    return fetch(server + '/api/push/subscription', {
      method: method, headers: { 'Content-Type': 'application/json' }, body: JSON.stringify(body)
    }).then(function(r) {
      if (!r.ok) throw new Error(method + ' answered ' + r.status);
    });
  }

  // The app's worker, once the page has one.
  function registration() {
    return navigator.serviceWorker.getRegistration().then(function(r) { return r || navigator.serviceWorker.ready; });
  }

  function drop(server, reg) {
    sent = null;
    return reg.pushManager.getSubscription().then(function(s) {
      if (!s) return 'none';
      return tell(server, 'DELETE', { endpoint: s.endpoint }).catch(function(e) {
        console.warn('velunora: the server was not told to drop the reminders: ' + e.message);
      }).then(function() { return s.unsubscribe(); }).then(function() { return 'dropped'; });
    });
  }

  function subscribe(server, reg, plan) {
    return fetch(server + '/api/push/key').then(function(r) {
      if (!r.ok) throw new Error('the key answered ' + r.status);
      return r.json();
    }).then(function(answer) {
      var key = keyBytes(answer.publicKey);
      return reg.pushManager.getSubscription().then(function(s) {
        // Made with another server's key: the server could not reach it.
        var old = s && s.options && s.options.applicationServerKey;
        if (s && old && !sameKey(old, key)) return s.unsubscribe().then(function() { return null; });
        return s;
      }).then(function(s) {
        return s || reg.pushManager.subscribe({ userVisibleOnly: true, applicationServerKey: key });
      });
    }).then(function(s) {
      var body = {
        subscription: s.toJSON(),
        reminders: { days: plan.days, hour: plan.hour, minute: plan.minute,
                     utcOffsetMinutes: -new Date().getTimezoneOffset() }
      };
      var text = JSON.stringify(body);
      if (text === sent) return 'unchanged';
      return tell(server, 'PUT', body).then(function() { sent = text; return 'subscribed'; });
    });
  }

  function sync(plan, server) {
    if (!supported()) return Promise.resolve('unsupported');
    return registration().then(function(reg) {
      var on = plan.days.length > 0;
      var asked = on && Notification.permission === 'default' ? Notification.requestPermission()
                                                               : Promise.resolve(Notification.permission);
      return asked.then(function(permission) {
        return on && permission === 'granted' ? subscribe(server, reg, plan) : drop(server, reg);
      });
    });
  }

  self.velunoraPush = {
    // One at a time, in the order asked: a save and a pause right after it.
    sync: function(plan, server) {
      var run = queue.then(function() { return sync(plan, server); });
      queue = run.catch(function(e) {
        console.warn('velunora: reminders for the closed page not set: ' + (e && e.message || e));
      });
      return run;
    }
  };

  if ('serviceWorker' in navigator) {
    navigator.serviceWorker.addEventListener('message', function(event) {
      var m = event.data;
      if (!m || m.type !== 'velunora-reminder' || !m.reminder) return;
      if (typeof Notification === 'undefined' || Notification.permission !== 'granted') return;
      try {
        new Notification(m.reminder.title, { body: m.reminder.body, icon: m.reminder.icon, tag: m.reminder.tag });
      } catch (e) { console.warn('velunora: notification not shown: ' + e); }
    });
  }
})();
