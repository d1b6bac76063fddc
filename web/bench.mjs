// The browser build's figures, in Debian's headless chromium against a local server:
// code size (wasm + js, raw and gzip), the bytes fetched before the menu's first frame,
// the time from navigation to that frame (cold cache, median of runs), and the game's own
// work per frame (stepping, drawing, handing the picture to the canvas) on the menu and
// through the stages of the autoplay walkthrough at real speed; frames that opened a scene
// are counted apart and listed.
//   node bench.mjs ORIGIN DIST [RUNS] [SCREENSHOT.png]
// LR_BENCH_QUERY (e.g. renderer=software) is added to the address of every visit.
import { existsSync, readFileSync, readdirSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';

const [origin, dist, runsArg, screenshot] = process.argv.slice(2);
const runs = Number(runsArg || 3);
const query = process.env.LR_BENCH_QUERY ? `&${process.env.LR_BENCH_QUERY}` : '';
const kib = (n) => `${(n / 1024).toFixed(0)} KiB`;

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

// One cold visit: the time to the first frame and the bytes fetched until then (with their
// gzip size, for a server that compresses).
async function visit() {
  const ctx = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const page = await ctx.newPage();
  await page.goto(`${origin}/?${query}`);
  await page.waitForFunction(() => window.LR?.stats.firstFrameMs != null, null, { timeout: 30000 });
  const r = await page.evaluate(() => {
    const first = LR.stats.firstFrameMs;
    const nav = performance.getEntriesByType('navigation')[0];
    const before = performance.getEntriesByType('resource').filter((e) => e.responseEnd <= first);
    return { first, bytes: nav.transferSize + before.reduce((s, e) => s + e.transferSize, 0),
             urls: before.map((e) => new URL(e.name).pathname) };
  });
  r.gzip = gzipSync(readFileSync(join(dist, 'index.html'))).length;
  for (const p of r.urls) {
    if (!existsSync(join(dist, p))) continue;  // not ours (a cross-promotion request)
    const bytes = readFileSync(join(dist, p));
    r.gzip += /\.(png|ogg)$/.test(p) ? bytes.length : gzipSync(bytes).length;
  }
  return { ...r, page, ctx };
}

const visits = [];
for (let i = 0; i < runs; i++) {
  const v = await visit();
  visits.push(v);
  if (i + 1 < runs) await v.ctx.close();
}
const times = visits.map((v) => v.first).sort((a, b) => a - b);

// The menu at real speed for 5 s, then the picture.
const last = visits.at(-1);
await last.page.evaluate(() => Object.assign(LR.stats, { frames: 0, workMsSum: 0, workMsMax: 0, over8ms: 0, workMs: [],
                                                          renderMsSum: 0, sceneLoads: 0, sceneLoadMsMax: 0, sceneLoadMs: [] }));
await last.page.waitForTimeout(5000);
const menu = await last.page.evaluate(() => ({ ...LR.stats, renderer: LR.renderer }));
if (screenshot) await last.page.screenshot({ path: screenshot });
await last.ctx.close();

// The walkthrough at real speed (about 150 s of play).
const ctx = await browser.newContext({ viewport: { width: 1280, height: 800 } });
const page = await ctx.newPage();
await page.goto(`${origin}/?autoplay=1${query}`);
await page.waitForFunction(() => window.LR?.done != null, null, { timeout: 400000, polling: 1000 });
const walk = await page.evaluate(() => ({ ...LR.stats, done: LR.done }));
await browser.close();

const p99 = (ms) => [...ms].sort((a, b) => a - b)[Math.floor(ms.length * 0.99)] ?? 0;
const perFrame = (s) => `${s.frames} frames, mean ${(s.workMsSum / s.frames).toFixed(2)} ms ` +
  `(drawing ${(s.renderMsSum / s.frames).toFixed(2)}), p99 ${p99(s.workMs).toFixed(1)} ms, ` +
  `max ${s.workMsMax.toFixed(1)} ms, ${s.over8ms} over 8 ms` +
  (s.sceneLoads ? `; ${s.sceneLoads} frames opening a scene, max ${s.sceneLoadMsMax.toFixed(1)} ms` : '');
console.log(`code (wasm + js): ${kib(raw)} raw, ${kib(gz)} gzip`);
console.log(`first download before the menu: ${kib(last.bytes)} as served, ${kib(last.gzip)} with gzip (${last.urls.length} files)`);
console.log(`navigation to the menu's first frame: median ${times[Math.floor(times.length / 2)].toFixed(0)} ms (runs: ${times.map((t) => t.toFixed(0)).join(', ')})`);
console.log(`menu, 5 s (${menu.renderer}): ${perFrame(menu)}`);
console.log(`walkthrough (exit code ${walk.done}): ${perFrame(walk)}`);
if (walk.sceneLoadMs.length)
  console.log(`frames opening a scene, ms: ${walk.sceneLoadMs.map(([name, ms]) => `${name} ${ms.toFixed(1)}`).join(', ')}`);
