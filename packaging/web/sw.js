"use strict";
// Keeps the page's files for offline play. Each version of the page has a
// cache of its own, filled whole when this worker is installed; the new
// one, once filled, takes over and the others of this folder go. The page
// is fetched from the network while there is one, so a new version plays at
// the first visit after it is served; the cache answers only when the
// network does not. The worker keeps to its folder (its scope): a page in
// another folder of the same site has caches of its own.
importScripts("page-files.js");

var scope = self.registration.scope;
var prefix = "brimvale " + scope + " ";
var name = prefix + brimvalePage.version;
var kept = brimvalePage.files.map(function (file) { return new URL(file, scope).href; });
var pages = [scope, new URL("index.html", scope).href];

self.addEventListener("install", function (event) {
  event.waitUntil(caches.open(name).then(function (cache) {
    // Asked of the server again (a copy the browser holds may be older).
    return cache.addAll(pages.slice(0, 1).concat(kept).map(function (url) {
      return new Request(url, { cache: "no-cache" });
    }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (event) {
  event.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) { return n.indexOf(prefix) === 0 && n !== name; })
      .map(function (n) { return caches.delete(n); }));
  }).then(function () {
    return self.registration.navigationPreload && self.registration.navigationPreload.enable();
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("fetch", function (event) {
  var request = event.request;
  var url = new URL(request.url);
  url.search = "";
  url.hash = "";
  var isPage = request.mode === "navigate" && pages.indexOf(url.href) >= 0;
  if (request.method !== "GET" || (!isPage && kept.indexOf(url.href) < 0)) return;
  event.respondWith(Promise.resolve(isPage ? event.preloadResponse : undefined).then(function (preloaded) {
    return preloaded || fetch(request);
  }).then(function (answer) {
    // Firefox gives a navigation's preload that found no network as an
    // error response, where fetch rejects: both mean the cache's copy.
    if (answer.type === "error") throw new TypeError("no network");
    return answer;
  }).catch(function () {
    // Looked up by the cache's name, never opened: opening would make the
    // cache anew where a newer worker has just removed it.
    return caches.match(isPage ? scope : url.href, { cacheName: name }).then(function (answer) {
      return answer || Response.error();
    });
  }));
});
