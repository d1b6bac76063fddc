// The browser build's service worker: the first visit keeps the page, the code and every
// asset in a cache of this build; later starts come from it with no network at all.
// scripts/web_offline.sh fills in the build's version and file list, so each build is a new
// worker. A new worker waits until every window of the game has closed (no skipWaiting):
// play never switches builds midway, and the next start opens the new one.
'use strict';
const kVersion = /*version*/'unpackaged';
// Paths under the scope; an unhashed file carries the SHA-256 of its bytes in this build.
const kFiles = /*files*/[];
const kPrefix = 'laptop-rescue-';
const kCache = kPrefix + kVersion;
const kScope = new URL(self.registration.scope);
const kPage = kScope.href;  // index.html is kept under the scope's own address

const urlOf = (path) => (path === 'index.html' ? kPage : new URL(path, kScope).href);

async function sha256(response) {
  const digest = await crypto.subtle.digest('SHA-256', await response.clone().arrayBuffer());
  return Array.from(new Uint8Array(digest), (b) => b.toString(16).padStart(2, '0')).join('');
}

// A content-hashed file never changes: an older build's copy is taken as it is, else the
// HTTP cache's. An unhashed one is asked for again and must be this build's, so a page
// deployed after this worker is never kept under its name.
async function fetchOne(path, hash, older) {
  const url = urlOf(path);
  if (!hash) for (const cache of older) {
    const kept = await cache.match(url);
    if (kept) return kept;
  }
  const response = await fetch(url, { cache: hash ? 'no-cache' : 'default' });
  if (!response.ok) throw new Error(`${path}: HTTP ${response.status}`);
  if (hash && (await sha256(response)) !== hash) throw new Error(`${path}: not of build ${kVersion}`);
  return response;
}

async function precache() {
  const cache = await caches.open(kCache);
  const keys = (await caches.keys()).filter((k) => k.startsWith(kPrefix) && k !== kCache);
  const older = await Promise.all(keys.map((k) => caches.open(k)));
  await Promise.all(kFiles.map(async ([path, hash]) => {
    if (await cache.match(urlOf(path))) return;  // kept by an install that was cut short
    await cache.put(urlOf(path), await fetchOne(path, hash, older));
  }));
}

self.addEventListener('install', (event) => event.waitUntil(precache()));

// Runs once no window uses the older build: its caches go, and a first visit's page is
// taken over at once (it holds the same build).
self.addEventListener('activate', (event) => event.waitUntil((async () => {
  for (const key of await caches.keys()) if (key.startsWith(kPrefix) && key !== kCache) await caches.delete(key);
  await self.clients.claim();
})()));

async function fromCache(key, request) {
  const cache = await caches.open(kCache);
  return (await cache.match(key)) || fetch(request);
}

// The page with any query (?family=0, ?renderer=software) is the one page; other addresses
// of this origin come from the cache when it has them. Requests to other origins (the
// cross-promotion's tiles) are left to the network, so offline they fail as they would
// without this worker.
self.addEventListener('fetch', (event) => {
  const request = event.request;
  if (request.method !== 'GET') return;
  const url = new URL(request.url);
  if (url.origin !== kScope.origin || !url.pathname.startsWith(kScope.pathname)) return;
  const page = url.pathname === kScope.pathname || url.pathname === `${kScope.pathname}index.html`;
  if (request.mode === 'navigate' && !page) return;
  event.respondWith(fromCache(page ? kPage : request, request));
});

// The build this worker keeps, for the page's tests and for a look in the developer tools.
self.addEventListener('message', (event) => {
  if (event.data === 'version') event.ports[0]?.postMessage(kVersion);
});
