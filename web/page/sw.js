// Keeps the page's files for offline play: all of them are cached on install, served from the
// cache first, and the caches of older builds are dropped when this one takes over. The page
// registers this worker after its files arrived (the sounds after the first frame), and the
// install asks the server whether each copy the browser holds is still current ("no-cache": a 304 when it is, so nothing is
// downloaded twice, and never a stale copy kept by an HTTP cache beside a new build).
"use strict";

const CACHE = "tessolin-@CACHE_VERSION@";
const FILES = ["./", "index.html", "page.js", "manifest.webmanifest", "icon-192.png", "icon-512.png",
  "icon-maskable-512.png", "tessolin.js", "tessolin.wasm", "tessolin.data", "@SOUNDS@"];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(CACHE)
    .then((cache) => cache.addAll(FILES.map((file) => new Request(file, { cache: "no-cache" }))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name !== CACHE).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

// The sprite sheets (images/, images-3x/, images-4x/) are not installed with the page: a device
// fetches only the set it shows, and this keeps that set for offline play.
function keepSheet(request) {
  return (response) => {
    if (response.ok && /\/images(-\dx)?\//.test(new URL(request.url).pathname)) {
      const copy = response.clone();
      caches.open(CACHE).then((cache) => cache.put(request, copy));
    }
    return response;
  };
}

self.addEventListener("fetch", (event) => {
  if (event.request.method !== "GET") return;
  event.respondWith(caches.match(event.request, { ignoreSearch: true })
    .then((cached) => cached || fetch(event.request).then(keepSheet(event.request))));
});
