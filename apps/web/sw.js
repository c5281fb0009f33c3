// Offline start: the build's files are cached on install and served from the
// cache first; the cache name carries the build's hash (filled in by make),
// so a new build replaces the old files.
const CACHE = "tare-@BUILD@";
// The background level maker's files (maker*) come too: the daily puzzle
// plays offline.
const FILES = ["./", "index.html", "tare.js", "tare.wasm", "tare.data", "manifest.webmanifest",
               "icon-192.png", "icon-512.png", "maker-worker.js", "maker.js", "maker.wasm", "maker.data"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE).then((c) => c.addAll(FILES)).then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
      .then((keys) => Promise.all(keys.filter((k) => k !== CACHE).map((k) => caches.delete(k))))
      .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.match(event.request, {ignoreSearch: true})
      .then((hit) => hit || fetch(event.request)));
});
