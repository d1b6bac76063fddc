// The browser build as an installed app, in Debian's chromium driven by playwright-core: the
// first visit keeps the game, and with the network and the server gone the next start plays
// the autoplay walkthrough to the end; the page installs (manifest, icons, service worker);
// a new build waits for the next start; the phone habits (no full screen, the screen kept
// awake, sound paused while hidden, one soundtrack for all tabs).
//
// Each test serves its own copy of the web build (LR_WEB_BUILD, default build/web) from a
// temporary folder and runs a browser profile of its own there (a persistent one: installing
// is refused in incognito profiles); the folder goes when the test ends.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { appendFileSync, cpSync, existsSync, mkdtempSync, readdirSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const built = resolve(root, process.env.LR_WEB_BUILD || 'build/web');
const args = ['--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'];
if (process.getuid?.() === 0) args.push('--no-sandbox');  // chromium's sandbox refuses root

// The web server (scripts/web_serve.sh) of the build in `folder`, on a free port.
async function serve(folder) {
  const server = spawn('bash', [resolve(root, 'scripts/web_serve.sh'), '0'],
                       { stdio: ['ignore', 'pipe', 'inherit'], env: { ...process.env, LR_WEB_BUILD: folder } });
  const origin = await new Promise((ok, fail) => {
    server.stdout.on('data', (d) => {
      const m = /http:\/\/127\.0\.0\.1:\d+/.exec(String(d));
      if (m) ok(m[0]);
    });
    server.on('exit', (code) => fail(new Error(`the server ended (${code})`)));
  });
  const stop = () => new Promise((done) => {
    if (server.exitCode !== null || server.signalCode !== null) return done();
    server.removeAllListeners('exit');
    server.on('exit', () => done());
    server.kill();
  });
  return { origin, stop };
}

// A copy of the build served, and a browser profile, in a temporary folder; the test's end
// stops both and removes it.
async function session(t) {
  assert.ok(existsSync(resolve(built, 'dist/sw.js')), `no web build with its service worker in ${built} (make web)`);
  const folder = mkdtempSync(join(tmpdir(), 'lr-offline-'));
  cpSync(resolve(built, 'dist'), join(folder, 'dist'), { recursive: true });
  const s = { folder, dist: join(folder, 'dist'), server: await serve(folder) };
  s.ctx = await chromium.launchPersistentContext(join(folder, 'profile'), {
    executablePath: '/usr/bin/chromium', args, viewport: { width: 1280, height: 800 } });
  t.after(async () => {
    await s.ctx.close();
    await s.server.stop();
    rmSync(folder, { recursive: true, force: true });
  });
  return s;
}

async function open(s, query = '') {
  const page = await s.ctx.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push(`pageerror: ${e.message}`));
  await page.goto(`${s.server.origin}/${query}`);
  return { page, lines };
}

const traceOf = (lines) => lines.filter((l) => l.startsWith('{"t":')).map((l) => JSON.parse(l));
const firstFrame = (page) => page.waitForFunction(() => window.LR?.stats.firstFrameMs != null, null, { timeout: 30000 });
const controlled = (page) => page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 120000 });
// The build the worker in charge keeps (it answers 'version' on a message port).
const workerVersion = (page) => page.evaluate(() => new Promise((ok) => {
  const port = new MessageChannel();
  port.port1.onmessage = (e) => ok(e.data);
  navigator.serviceWorker.controller.postMessage('version', [port.port2]);
}));
const cacheNames = (page) => page.evaluate(() => caches.keys());
const problems = (lines) => lines.filter((l) => !l.startsWith('{"t":') && /error|cannot|texture not loaded/i.test(l));

function filesUnder(dir) {
  return readdirSync(dir, { recursive: true }).map((f) => join(dir, f)).filter((f) => statSync(f).isFile());
}

test('the first visit keeps the game; with no network and no server the next start plays it to the end', { timeout: 300000 }, async (t) => {
  const s = await session(t);
  const first = await open(s, '?trace=1');
  await firstFrame(first.page);
  await controlled(first.page);
  // Every file of the build but the worker itself and the compressed copies a server sends in
  // place of their originals.
  const kept = filesUnder(s.dist).filter((f) => !f.endsWith('/sw.js') && !/\.(gz|br)$/.test(f));
  const [name, ...others] = await cacheNames(first.page);
  assert.deepEqual(others, []);
  assert.equal(await first.page.evaluate((n) => caches.open(n).then((c) => c.keys()).then((k) => k.length), name), kept.length,
               'the cache does not hold every file of the build');
  const bytes = kept.reduce((sum, f) => sum + statSync(f).size, 0);

  await s.server.stop();
  await s.ctx.setOffline(true);
  first.lines.length = 0;
  // A query this profile has never asked for: the one page serves every query.
  await first.page.goto(`${s.server.origin}/?autoplay=1&steps=30`);
  await firstFrame(first.page);
  const startMs = await first.page.evaluate(() => LR.stats.firstFrameMs);
  t.diagnostic(`kept ${kept.length} files, ${(bytes / 1048576).toFixed(2)} MiB; offline start: first frame at ${startMs.toFixed(0)} ms`);
  const end = Date.now() + 240000;
  while (!(await first.page.evaluate(() => LR.done != null))) {
    assert.ok(Date.now() < end, 'the offline walkthrough did not end in time');
    await first.page.waitForTimeout(250);
  }
  assert.equal(await first.page.evaluate(() => LR.done), 0, 'the offline walkthrough did not finish');
  const scenes = traceOf(first.lines).filter((e) => e.ev === 'scene').map((e) => e.index);
  assert.equal(scenes[0], 0, 'the offline start did not open the menu');
  assert.ok(scenes.includes(8), `the offline walkthrough never reached the finish screen: ${scenes}`);
  assert.deepEqual(problems(first.lines), []);
  // The cross-promotion feed is served with the page and kept with it: its tiles show offline too.
  assert.ok(traceOf(first.lines).some((e) => e.object === 'cpImage' && e.enabled), 'no cross-promotion tile showed offline');
});

// Installing asks for a parsed manifest with a name, icons of 192 and 512 pixels, a start
// address, a standalone display, and a service worker in charge of the page.
test('the page installs: its manifest parses, nothing stands in the way, its icons come', { timeout: 180000 }, async (t) => {
  const s = await session(t);
  const { page } = await open(s);
  await controlled(page);
  const cdp = await s.ctx.newCDPSession(page);
  const manifest = await cdp.send('Page.getAppManifest');
  assert.deepEqual(manifest.errors, []);
  const parsed = JSON.parse(manifest.data);
  assert.equal(parsed.name, 'Laptop Rescue');
  assert.equal(parsed.display, 'standalone');
  assert.equal(parsed.orientation, 'landscape');
  const { installabilityErrors } = await cdp.send('Page.getInstallabilityErrors');
  assert.deepEqual(installabilityErrors, []);

  const purposes = new Set();
  for (const icon of parsed.icons) {
    const r = await page.request.get(new URL(icon.src, manifest.url).href);
    assert.equal(r.status(), 200, `${icon.src}: HTTP ${r.status()}`);
    assert.equal(r.headers()['content-type'], 'image/png');
    const png = await r.body();
    assert.equal(`${png.readUInt32BE(16)}x${png.readUInt32BE(20)}`, icon.sizes, `${icon.src} is not of its size`);
    purposes.add(icon.purpose);
  }
  assert.deepEqual([...purposes].sort(), ['any', 'maskable']);
});

// The browser looks for a new worker when asked (or at a start); chromium here takes up to a
// minute to start the new one beside the running one, and to hand over once the last window
// has gone.
test('a new build is taken up at the next start, never in the middle of play', { timeout: 300000 }, async (t) => {
  const s = await session(t);
  const playing = await open(s, '?trace=1');
  await firstFrame(playing.page);
  await controlled(playing.page);
  const before = await workerVersion(playing.page);

  // The next build: another page, so another list and version (the icons from a copy, as a
  // build's own folder holds them).
  appendFileSync(join(s.dist, 'index.html'), '<!-- the next build -->\n');
  cpSync(join(s.dist, 'icons'), join(s.folder, 'icons'), { recursive: true });
  execFileSync('bash', [resolve(root, 'scripts/web_offline.sh'), s.dist, join(s.folder, 'icons')]);
  execFileSync('bash', [resolve(root, 'scripts/web_compress.sh'), s.dist]);  // as make web ends
  await playing.page.evaluate(() => navigator.serviceWorker.getRegistration().then((r) => r.update()));
  await playing.page.waitForFunction(() => navigator.serviceWorker.getRegistration().then((r) => r.waiting !== null),
                                     null, { timeout: 120000, polling: 500 });
  assert.equal(await workerVersion(playing.page), before, 'the build changed in the middle of play');
  const frames = await playing.page.evaluate(() => LR.stats.frames);
  await playing.page.waitForTimeout(500);
  assert.ok((await playing.page.evaluate(() => LR.stats.frames)) > frames, 'the game stopped');
  assert.equal((await cacheNames(playing.page)).length, 2, 'the build in play lost its cache');
  assert.deepEqual(problems(playing.lines), []);
  await playing.page.close();

  // A start may still come while the old worker hands over; a later one opens the new build.
  let next, after = before;
  for (const end = Date.now() + 120000; after === before; await next.page.close()) {
    assert.ok(Date.now() < end, 'no later start runs the new build');
    await new Promise((r) => setTimeout(r, 2000));
    next = await open(s, '?family=0');
    await firstFrame(next.page);
    after = await workerVersion(next.page);
    if (after !== before) break;
  }
  assert.deepEqual(await cacheNames(next.page), [`laptop-rescue-${after}`], 'the old build\'s cache is still there');
  assert.match(await next.page.evaluate(() => fetch('./?family=0').then((r) => r.text())), /the next build/);
});

// The page's visibility as a phone changes it when the player switches apps.
const setHidden = (page, hidden) => page.evaluate((h) => {
  Object.defineProperty(document, 'hidden', { configurable: true, get: () => h });
  Object.defineProperty(document, 'visibilityState', { configurable: true, get: () => (h ? 'hidden' : 'visible') });
  document.dispatchEvent(new Event('visibilitychange'));
}, hidden);
const soundIs = (page, state) => page.waitForFunction((st) => LR.audio.ctx.state === st, state, { timeout: 5000 });
const awakeIs = (page, awake) => page.waitForFunction((a) => LR.awake() === a, awake, { timeout: 5000 });

test('phone habits: no full screen, the screen kept awake, sound paused while hidden, one soundtrack for all tabs', { timeout: 120000 }, async (t) => {
  const s = await session(t);
  await s.ctx.addInitScript(() => {
    window.fullscreenAsked = 0;
    Element.prototype.requestFullscreen = function () { window.fullscreenAsked++; return Promise.resolve(); };
  });
  const a = await open(s, '?trace=1');
  await firstFrame(a.page);
  await a.page.mouse.click(100, 400);  // the first gesture
  await soundIs(a.page, 'running');
  await awakeIs(a.page, true);
  assert.equal(await a.page.evaluate(() => window.fullscreenAsked + (document.fullscreenElement ? 1 : 0)), 0, 'the game asked for full screen');

  await setHidden(a.page, true);
  await soundIs(a.page, 'suspended');
  await awakeIs(a.page, false);
  await setHidden(a.page, false);
  await soundIs(a.page, 'running');
  await awakeIs(a.page, true);

  // A second tab takes the sound; hidden, it hands it back.
  const b = await open(s, '?trace=1');
  await firstFrame(b.page);
  await soundIs(a.page, 'suspended');
  await soundIs(b.page, 'running');
  await setHidden(b.page, true);
  await soundIs(b.page, 'suspended');
  await soundIs(a.page, 'running');
  assert.deepEqual(problems([...a.lines, ...b.lines]), []);
});
