// The app's service worker, for the folder it is served from. The app's own
// files (the code, the data with the content, fonts and art, the icons) come
// from a cache of one version, so a start needs no network. A new version is
// cached whole beside the old one while the app runs, and takes over only
// when the page next starts (start.js asks it to); the old cache goes then.
// The API and the audio are the network's: the app keeps the lists it syncs
// and the meditations it downloads in its data folder (IndexedDB).
importScripts('sw-push.js');

// Written by the build (cmake/web/stamp-service-worker): the version, from
// the files' hashes, and each file with its hash.
const VERSION = 'unstamped';
const SHELL = [];
const CACHE = 'velunora-' + VERSION;
const NAMES = new Set(SHELL.map(([name]) => name));

self.addEventListener('install', (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    try {
      // Checked against this version's hashes: a server halfway through an
      // update fails the install, and the next start tries again. Asked
      // with the validator of the browser's cache, so the files the page
      // has just loaded are not sent twice.
      await Promise.all(SHELL.map(async ([name, integrity]) => {
        const response = await fetch(new Request(name, { cache: 'no-cache', integrity }));
        if (!response.ok) throw new Error(`${name}: HTTP ${response.status}`);
        await cache.put(name, response);
      }));
    } catch (err) {
      await caches.delete(CACHE);
      throw err;
    }
  })());
});

self.addEventListener('activate', (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys()) {
      if (key.startsWith('velunora-') && key !== CACHE) await caches.delete(key);
    }
  })());
});

// A page starting while this version waits asks it to take over.
self.addEventListener('message', (event) => {
  if (event.data === 'velunora-activate') self.skipWaiting();
});

self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return;
  // The page under any query (?script=, ?server=) is the cached one.
  let name = url.pathname.slice(scope.pathname.length);
  if (request.mode === 'navigate' && name === '') name = 'index.html';
  if (!NAMES.has(name)) return;
  event.respondWith((async () => {
    const cached = await caches.match(name, { cacheName: CACHE });
    return cached || fetch(request);
  })());
});
