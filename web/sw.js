// Keeps the game (the page, its code and packaged data) for offline play. The game's files
// are answered from the cache first and refreshed behind; the file host's documents are never
// cached here, so offline the plugins fall back as they do without a network.
const CACHE = 'tillbrook-v1';
const GAME = ['./', 'index.html', 'index.js', 'index.wasm', 'index.data', 'index.worker.js',
  'manifest.webmanifest', 'icons/icon-192.png', 'icons/icon-512.png'];

self.addEventListener('install', (event) => {
  event.waitUntil(caches.open(CACHE).then((cache) => cache.addAll(GAME)).then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(caches.keys()
    .then((keys) => Promise.all(keys.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
    .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || url.origin !== self.location.origin ||
      url.pathname.includes('/filehost/')) return;
  event.respondWith(caches.open(CACHE).then(async (cache) => {
    const kept = await cache.match(event.request, {ignoreSearch: true});
    const fresh = fetch(event.request).then((response) => {
      if (response.ok) cache.put(event.request, response.clone());
      return response;
    });
    if (kept) { fresh.catch(() => {}); return kept; }
    return fresh;
  }));
});
