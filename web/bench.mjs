// The browser build's figures, in Debian's headless chromium against a local server, beside
// a floor page (an emscripten page that only clears a WebGL canvas): code size (wasm + js,
// raw and gzip); the time from navigation to the menu's first frame (cold cache, median of
// runs) with no throttling, with the CPU 4x slower, and with that and a slow network; the
// bytes on the wire until that frame; the game's own work per frame (stepping, drawing,
// handing the picture to the canvas) on the menu and through the stages of the autoplay
// walkthrough at real speed, frames that opened a scene counted apart and listed; and the
// game's memory at its largest (wasm memory never shrinks) with the texture store's bytes,
// through a quick walkthrough with WebGL and with the software renderer.
//   node bench.mjs ORIGIN FLOOR_ORIGIN DIST [RUNS] [SCREENSHOT.png]
// LR_BENCH_QUERY (e.g. renderer=software) is added to the address of every visit of the game
// but the memory walkthroughs.
import { readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';

const [origin, floorOrigin, dist, runsArg, screenshot] = process.argv.slice(2);
const runs = Number(runsArg || 3);
const query = process.env.LR_BENCH_QUERY ? `&${process.env.LR_BENCH_QUERY}` : '';
const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;
const mib = (n) => `${(n / (1 << 20)).toFixed(1)} MiB`;

const code = readdirSync(dist).filter((f) => /^laptop-rescue\..*\.(js|wasm)$/.test(f));
let raw = 0, gz = 0;
for (const f of code) {
  const bytes = readFileSync(join(dist, f));
  raw += bytes.length;
  gz += gzipSync(bytes, { level: 9 }).length;
}

const args = ['--use-gl=swiftshader', '--enable-unsafe-swiftshader'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args });

// What a profile slows: the CPU (a rate), the network (latency in ms, bits a second down).
const profiles = [
  { name: 'none' },
  { name: 'CPU 4x', cpu: 4 },
  { name: 'CPU 4x + 150 ms, 1.6 Mbit/s', cpu: 4, latencyMs: 150, bitsPerSecond: 1.6e6 },
];

async function throttle(page, profile) {
  const cdp = await page.context().newCDPSession(page);
  if (profile.cpu) await cdp.send('Emulation.setCPUThrottlingRate', { rate: profile.cpu });
  if (profile.latencyMs) {
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions', {
      offline: false, latency: profile.latencyMs,
      downloadThroughput: profile.bitsPerSecond / 8, uploadThroughput: profile.bitsPerSecond / 8,
    });
  }
}

// One cold visit of `url`: the time to the first frame and the bytes on the wire until then.
async function visit(url, profile) {
  const ctx = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await ctx.newPage();
  await throttle(page, profile);
  await page.goto(url);
  await page.waitForFunction(() => window.LR?.stats.firstFrameMs != null, null, { timeout: 60000 });
  const r = await page.evaluate(() => {
    const first = LR.stats.firstFrameMs;
    const nav = performance.getEntriesByType('navigation')[0];
    const before = performance.getEntriesByType('resource').filter((e) => e.responseEnd <= first);
    return { first, bytes: nav.transferSize + before.reduce((s, e) => s + e.transferSize, 0), files: before.length + 1 };
  });
  return { ...r, page, ctx };
}

// The median first frame of `runs` visits, and the bytes of the last.
async function firstFrames(url, profile) {
  const times = [];
  let last;
  for (let i = 0; i < runs; i++) {
    last = await visit(url, profile);
    times.push(last.first);
    await last.ctx.close();
  }
  times.sort((a, b) => a - b);
  return { median: times[Math.floor(times.length / 2)], times, bytes: last.bytes, files: last.files };
}

const startUp = [];
for (const profile of profiles) {
  startUp.push({ profile, game: await firstFrames(`${origin}/?${query}`, profile),
                 floor: await firstFrames(`${floorOrigin}/`, profile) });
}

// The menu at real speed for 5 s, then the picture.
const last = await visit(`${origin}/?${query}`, profiles[0]);
await last.page.evaluate(() => Object.assign(LR.stats, { frames: 0, workMsSum: 0, workMsMax: 0, over8ms: 0, workMs: [],
                                                          renderMsSum: 0, sceneLoads: 0, sceneLoadMsMax: 0, sceneLoadMs: [] }));
await last.page.waitForTimeout(5000);
const menu = await last.page.evaluate(() => ({ ...LR.stats, renderer: LR.renderer }));
if (screenshot) await last.page.screenshot({ path: screenshot });
await last.ctx.close();

// A walkthrough to its end: the page's figures.
async function walkthrough(q) {
  const ctx = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await ctx.newPage();
  await page.goto(`${origin}/?autoplay=1${q}`);
  await page.waitForFunction(() => window.LR?.done != null, null, { timeout: 400000, polling: 1000 });
  const r = await page.evaluate(() => ({ ...LR.stats, done: LR.done, renderer: LR.renderer,
                                         heap: Module.HEAPU8.buffer.byteLength }));
  await ctx.close();
  return r;
}
// The walkthrough at real speed (about 150 s of play), then the quick ones for memory.
const walk = await walkthrough(query);
const memory = [await walkthrough('&steps=30'), await walkthrough('&steps=30&renderer=software')];
await browser.close();

const p99 = (ms) => [...ms].sort((a, b) => a - b)[Math.floor(ms.length * 0.99)] ?? 0;
const perFrame = (s) => `${s.frames} frames, mean ${(s.workMsSum / s.frames).toFixed(2)} ms ` +
  `(drawing ${(s.renderMsSum / s.frames).toFixed(2)}), p99 ${p99(s.workMs).toFixed(1)} ms, ` +
  `max ${s.workMsMax.toFixed(1)} ms, ${s.over8ms} over 8 ms` +
  (s.sceneLoads ? `; ${s.sceneLoads} frames opening a scene, max ${s.sceneLoadMsMax.toFixed(1)} ms` : '');
const pad = (s, n) => String(s).padEnd(n);
const ms = (t) => `${t.toFixed(0)} ms`;

console.log(`code (wasm + js): ${kib(raw)} raw, ${kib(gz)} gzip`);
console.log('');
console.log(`${pad('first menu frame (median of ' + runs + ')', 44)}${pad('game', 12)}${pad('floor', 12)}runs (game)`);
for (const { profile, game, floor } of startUp)
  console.log(`${pad(profile.name, 44)}${pad(ms(game.median), 12)}${pad(ms(floor.median), 12)}${game.times.map((t) => t.toFixed(0)).join(', ')}`);
const wire = startUp[0];
console.log(`${pad('bytes on the wire before it', 44)}${pad(kib(wire.game.bytes), 12)}${pad(kib(wire.floor.bytes), 12)}` +
            `${wire.game.files} files (game), ${wire.floor.files} (floor)`);
for (const m of memory)
  console.log(`${pad(`wasm memory peak, walkthrough (${m.renderer})`, 44)}${pad(mib(m.heapMax), 12)}${pad('', 12)}` +
              `textures ${mib(m.textureBytesMax)} at most (${mib(m.pixelBytesMax)} of pixels in wasm memory), exit code ${m.done}`);
console.log(`${pad('wasm memory at the menu', 44)}${mib(menu.heapMax)}`);
console.log('');
console.log(`menu, 5 s (${menu.renderer}): ${perFrame(menu)}`);
console.log(`walkthrough (exit code ${walk.done}): ${perFrame(walk)}`);
if (walk.sceneLoadMs.length)
  console.log(`frames opening a scene, ms: ${walk.sceneLoadMs.map(([name, t]) => `${name} ${t.toFixed(1)}`).join(', ')}`);
