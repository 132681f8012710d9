// The push test's service worker: what the app's sw.js takes in for pushed
// reminders, and nothing else.
importScripts('sw-push.js');
self.addEventListener('install', () => self.skipWaiting());
self.addEventListener('activate', (event) => event.waitUntil(self.clients.claim()));
