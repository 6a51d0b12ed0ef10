// Keeps the page working with the network cut: every file of the page is stored when it is
// first opened, and served from the store before the network is tried.
// page_files.js, written by the build, names every file and the build's version.
importScripts('page_files.js');
const kCache = `reliefdxf-${self.kVersion}`;

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(kCache).then((cache) => cache.addAll(self.kPageFiles)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== kCache).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET') return;
  event.respondWith(caches.match(event.request, { ignoreSearch: true })
    .then((stored) => stored || fetch(event.request)));
});
