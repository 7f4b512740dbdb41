// The page's offline worker: it keeps one whole build of the game (the page,
// its data, and the code for this browser: the SIMD build or the scalar one)
// in a cache named by the build's content hash, and answers the page's
// requests for those files from there, so the game starts and plays with no
// network. web/make_page.mjs writes the build's hash and the digest of each
// file into it.
//
// Updates come whole: a new build's worker fetches every file of its build
// and keeps it only if its digest is the build's (a server half-way through a
// deploy cannot give it a mix); it takes over only at the next start, once no
// page of the old build runs, and then drops the old cache. Until then the
// old build plays from its own cache. The player's progress lives in the
// page's local storage, which no worker touches.
"use strict";

const BUILD = "@WOBBLE_BUILD@";
const FILES = @WOBBLE_FILES@;
const CACHE = "wobble-" + BUILD;

// A function returning a v128: valid only where the browser has wasm SIMD
// (the page asks the same question to pick its build).
const SIMD_PROBE = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1, 0, 10, 8, 1, 6, 0, 65, 0, 253, 17, 11]);
function hasSimd() {
  try {
    return WebAssembly.validate(SIMD_PROBE);
  } catch (e) {
    return false;
  }
}

// The file of this build a request is for, or null (the page's address with
// or without its query counts as the page).
function fileFor(request) {
  if (request.method !== "GET") return null;
  const url = new URL(request.url);
  const scope = new URL(self.registration.scope);
  if (url.origin !== scope.origin || !url.pathname.startsWith(scope.pathname)) return null;
  const name = url.pathname.slice(scope.pathname.length) || "wobble.html";
  return Object.prototype.hasOwnProperty.call(FILES, name) ? name : null;
}

function hex(buffer) {
  return Array.from(new Uint8Array(buffer), (b) => b.toString(16).padStart(2, "0")).join("");
}

// The file from the network, if it is this build's.
async function fetchOfBuild(name) {
  const response = await fetch(new URL(name, self.registration.scope), { cache: "no-cache" });
  if (!response.ok) throw new Error(`${name}: the server answered ${response.status}`);
  const body = await response.arrayBuffer();
  if (hex(await crypto.subtle.digest("SHA-256", body)) !== FILES[name].sha256) {
    throw new Error(`${name} on the server is not build ${BUILD}'s`);
  }
  return new Response(body, {
    headers: { "Content-Type": response.headers.get("Content-Type") || "application/octet-stream", "Content-Length": String(body.byteLength) },
  });
}

function wanted() {
  const code = hasSimd() ? "simd" : "scalar";
  return Object.keys(FILES).filter((name) => FILES[name].part === "page" || FILES[name].part === code);
}

self.addEventListener("install", (event) => {
  event.waitUntil((async () => {
    const cache = await caches.open(CACHE);
    for (const name of wanted()) {
      if (!(await cache.match(name))) await cache.put(name, await fetchOfBuild(name));
    }
  })());
});

self.addEventListener("activate", (event) => {
  event.waitUntil((async () => {
    for (const key of await caches.keys()) {
      if (key.startsWith("wobble-") && key !== CACHE) await caches.delete(key);
    }
  })());
});

self.addEventListener("fetch", (event) => {
  const name = fileFor(event.request);
  if (name === null) return;  // not part of the game: the network, as without a worker
  event.respondWith((async () => {
    const cache = await caches.open(CACHE);
    const kept = await cache.match(name);
    if (kept) return kept;
    // A file of this build not kept yet (the other build's code, asked for by
    // a test): fetched, checked to be this build's, and kept.
    const response = await fetchOfBuild(name);
    await cache.put(name, response.clone());
    return response;
  })());
});

// The page asks which build this worker keeps.
self.addEventListener("message", (event) => {
  if (event.data === "build" && event.ports[0]) event.ports[0].postMessage({ build: BUILD });
});
