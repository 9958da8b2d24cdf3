// The page's files kept in the browser, so that the game starts with no network once it has
// been played here: every request for one of them is answered from the cache of this version.
// A new version of the site comes with a new copy of this file (its version is made of the
// files' contents), which the browser fetches when the page starts and puts in the old one's
// place once it has kept all the new files: the page runs on as it started, and takes the new
// version at its next start.
"use strict";

const kVersion = "@ZM_WEB_VERSION@";
const kCache = "zorblemunk-" + kVersion;
const kFiles = [@ZM_WEB_FILES@];

self.addEventListener("install", (event) => {
  event.waitUntil(caches.open(kCache)
    .then((cache) => cache.addAll(kFiles.map((f) => new Request(f, {cache: "reload"}))))
    .then(() => self.skipWaiting()));
});

self.addEventListener("activate", (event) => {
  event.waitUntil(caches.keys().then((names) => Promise.all(
    names.filter((name) => name.startsWith("zorblemunk-") && name !== kCache).map((name) => caches.delete(name))))
    .then(() => self.clients.claim()));
});

self.addEventListener("fetch", (event) => {
  const request = event.request;
  if (request.method !== "GET") return;
  // The page itself, whatever its query (?record=1), is index.html.
  const path = new URL(request.url).pathname, root = new URL(self.registration.scope).pathname;
  const page = request.mode === "navigate" && (path === root || path === root + "index.html");
  event.respondWith(caches.open(kCache)
    .then((cache) => cache.match(page ? "index.html" : request, {ignoreSearch: page}))
    .then((kept) => kept || fetch(request)));
});
