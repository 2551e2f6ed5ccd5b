// The page's service worker, where the page is served: it keeps the page, its manifest
// and its icons, and answers them from what it keeps, so that after a first visit the
// page opens with no network. assemble.py names the cache by a hash of those files: a
// changed page is a changed worker, which the browser takes, and which removes the
// caches of the ones before it.
"use strict";

const cacheName = "@CACHE@";
const kept = "@KEPT@".split(" ").map((name) => new URL(name, self.registration.scope).href);

self.addEventListener("install", (event) => {
  // Past the browser's own cache, which may hold the page before it changed.
  event.waitUntil(caches.open(cacheName)
    .then((cache) => cache.addAll(kept.map((url) => new Request(url, { cache: "reload" }))))
    .then(() => self.skipWaiting()));
});

// The caches of this page's workers before, but not those of anything else served beside it.
const ours = cacheName.slice(0, cacheName.lastIndexOf("-") + 1);

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys()
    .then((names) => Promise.all(names.filter((name) => name.startsWith(ours) && name !== cacheName)
      .map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  // A request's address keeps the fragment, where the page keeps what it shows.
  const url = new URL(event.request.url);
  url.search = url.hash = "";
  if (event.request.method !== "GET" || !kept.includes(url.href)) return;
  event.respondWith(caches.open(cacheName)
    .then((cache) => cache.match(url.href))
    .then((answer) => answer || fetch(event.request)));
});
