// The cross-promotion feed served with the page (dist/cp/, a fixed address): the menu's tile
// shows the feed's picture, and in family mode a tap on it asks the parental gate for the
// feed's link, which the gate's close key leaves unopened.
//
// Environment: LR_WEB_BUILD (the web build folder, default build/web).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readFileSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { launchChromium, serveWebBuild } from '../support/serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const dist = resolve(root, process.env.LR_WEB_BUILD || 'build/web', 'dist');

// The menu's tile (world units, as in assets/scenes/mainmenu.json) and its feed entry.
const kTile = { x: -4.1, y: 0.7 };
const kEntry = 'paint-party';
// The gate's close key, in design pixels (origin bottom-left).
const kGateClose = { x: 84, y: 556 };

let server, origin, browser;

before(async () => {
  assert.ok(existsSync(resolve(dist, 'index.html')), `no web build in ${dist} (make web)`);
  ({ server, origin } = await serveWebBuild(root));
  browser = await launchChromium(chromium);
});

after(async () => {
  await browser?.close();
  server?.kill();
});

const traceOf = (lines) => lines.filter((l) => l.startsWith('{"t":')).map((l) => JSON.parse(l));

async function untilTrace(lines, pred, timeout, what) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    if (traceOf(lines).some(pred)) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail(`the trace never showed ${what}`);
}

// The canvas point (page pixels) of a point in design pixels, origin bottom-left.
async function designPoint(page, design) {
  const r = await page.locator('#game').boundingBox();
  return { x: r.x + (design.x / 1024) * r.width, y: r.y + ((640 - design.y) / 640) * r.height };
}
const worldPoint = (page, world) => designPoint(page, { x: 512 + world.x * 100, y: 320 + world.y * 100 });

test('the menu tile shows its picture from the feed and asks the parental gate for its link', async () => {
  const ctx = await browser.newContext({ viewport: { width: 1280, height: 800 }, hasTouch: true, isMobile: true });
  const page = await ctx.newPage();
  const lines = [], feed = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('response', (r) => { if (new URL(r.url()).pathname.startsWith('/cp/')) feed.push([new URL(r.url()).pathname, r.status()]); });
  await page.goto(`${origin}/?trace=1`);

  await untilTrace(lines, (e) => e.ev === 'image' && e.object === 'cpImage' && e.enabled === true, 20000, 'the tile');
  // The manager and the tile may both ask for the picture: each address once here.
  const answered = [...new Set(feed.filter(([path]) => path.startsWith(`/cp/${kEntry}/`)).map(([p, s]) => `${p} ${s}`))];
  assert.deepEqual(answered.sort(), ['link.txt', 'status.txt', 'tile.png'].map((f) => `/cp/${kEntry}/${f} 200`));
  const link = readFileSync(resolve(dist, 'cp', kEntry, 'link.txt'), 'utf8').trim();
  await untilTrace(lines, (e) => e.ev === 'log' && e.text === link, 5000, 'the link text');

  const tile = await worldPoint(page, kTile);
  await page.touchscreen.tap(tile.x, tile.y);
  const gate = (op) => (e) => e.ev === 'gate' && e.op === op;
  await untilTrace(lines, gate('open'), 5000, 'the gate');
  assert.equal(traceOf(lines).find(gate('open')).url, link);
  const close = await designPoint(page, kGateClose);
  await page.touchscreen.tap(close.x, close.y);
  await untilTrace(lines, gate('closed'), 5000, 'the gate closed');
  assert.ok(!traceOf(lines).some((e) => e.ev === 'open_url'));
  await ctx.close();
});
