// Served, as a phone opens it, the page names its manifest, so that it can go on the home
// screen, and registers its service worker, which keeps it for opening with no network.
// Opened from a file it does neither: it asks for nothing.
"use strict";

if (location.protocol === "http:" || location.protocol === "https:") {
  const manifest = document.createElement("link");
  manifest.rel = "manifest";
  manifest.href = "@MANIFEST@";
  document.head.append(manifest);
  // Only a secure context (https, or this machine) has service workers; without one, the
  // page works all the same, from the server.
  if ("serviceWorker" in navigator) navigator.serviceWorker.register("@SERVICE_WORKER@").catch(() => {});
}
