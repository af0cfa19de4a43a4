// The site kept for use without the network: every file of this build, fetched once when the
// worker is installed and answered from the cache from then on. Each build has a cache of its
// own, named by a hash of its files (made when the site is built), so a rebuilt site is a new
// worker with its own cache, and the old cache goes once the new worker takes over.
'use strict';

const version = '@DOSVGA_SITE_VERSION@';
const files = [@DOSVGA_SITE_FILES@];
const cacheName = `dosvga-${version}`;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cacheName).then((cache) => cache.addAll(['./', ...files]))
    .then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(names
    .filter((name) => name.startsWith('dosvga-') && name !== cacheName)
    .map((name) => caches.delete(name)))).then(() => self.clients.claim()));
});

// The page's address carries its settings (?program=mandala&keys=...): one cached page answers
// them all.
self.addEventListener('fetch', (event) => {
  const { request } = event;
  if (request.method !== 'GET' || new URL(request.url).origin !== self.location.origin) return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(request, { ignoreSearch: true }))
    .then((kept) => kept || fetch(request)));
});
