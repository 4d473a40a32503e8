// Keeps the page working offline once it has loaded: every file of the page
// is cached when this worker is installed, and served from the cache first.
// The page's build writes the list and a name that changes with any file's
// bytes, so a changed page replaces the cache it had.
const cache_name = 'dostext-@SITE_HASH@';
const files = [@SITE_FILES@];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(cache_name).then((cache) => cache.addAll(files)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((n) => n.startsWith('dostext-') && n !== cache_name).map((n) => caches.delete(n))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  if (event.request.method !== 'GET' || new URL(event.request.url).origin !== location.origin) return;
  event.respondWith(caches.match(event.request, { ignoreSearch: true }).then((hit) => hit ?? fetch(event.request)));
});
