// Keeps a copy of the game so it starts at once, offline or on a network that
// never answers. The build writes its version and files in here, so a new
// build is a new worker: it installs beside the running one and waits until
// the page lets it take over. Level sync requests are never cached.
const VERSION = 'dev';
const FILES = ['./'];
const CACHE = 'rillmark-' + VERSION;
// Hashed names never change their bytes.
const HASHED = /\.[0-9a-f]{12}\.[a-z0-9.]+$/;

self.addEventListener('install', (event) => {
  // The page registers this worker once it has loaded everything, so its
  // files come out of the HTTP cache instead of over the network again.
  event.waitUntil(caches.open(CACHE).then((cache) => Promise.all(FILES.map((f) =>
    fetch(f, { cache: 'force-cache' }).then((res) => {
      if (!res.ok) throw new Error(f + ': HTTP ' + res.status);
      return cache.put(f, res);
    })))));
});

self.addEventListener('message', (event) => {
  if (event.data === 'take over') self.skipWaiting();
});

self.addEventListener('activate', (event) => {
  event.waitUntil(
    caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k.startsWith('rillmark-') && k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

self.addEventListener('fetch', (event) => {
  const req = event.request;
  const url = new URL(req.url);
  if (req.method !== 'GET' || url.origin !== self.location.origin) return;
  if (url.pathname.includes('/zavriservices') || url.pathname.includes('/levels/')) return;
  // The page itself, whatever its query: this version's copy.
  const key = req.mode === 'navigate' ? './' : req;
  event.respondWith(caches.open(CACHE).then((cache) =>
    cache.match(key, { ignoreSearch: req.mode === 'navigate' }).then((hit) => {
      if (hit) return hit;
      return fetch(req).then((res) => {
        if (res.ok && HASHED.test(url.pathname)) cache.put(req, res.clone());
        return res;
      });
    })));
});
