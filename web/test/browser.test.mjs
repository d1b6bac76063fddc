// The browser build in Debian's chromium (software WebGL), driven by playwright-core: the
// page serves and draws the menu, a touch plays, the autoplay walkthrough takes the same
// course as the headless run, preferences outlive a reload, portrait shows the turn picture.
//
// Environment: LR_WEB_DIST (default build/web/dist), LR_HEADLESS_BIN (the native
// laptop-rescue for the reference walkthrough; default build/dev/app/laptop-rescue).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawn, execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const dist = process.env.LR_WEB_DIST || resolve(root, 'build/web/dist');
const headlessBin = process.env.LR_HEADLESS_BIN || resolve(root, 'build/dev/app/laptop-rescue');
const chromiumBin = '/usr/bin/chromium';

// Where the menu's play button rests once it has slid in (world units; the camera shows
// 6.4 units of height at 100 design pixels a unit, centred on the origin).
const kPlayRest = { x: 2.518581, y: -1.621764 };
// The menu's buttons slide in one after the other; "rate" lands last.
const menuLanded = (e) => e.ev === 'tween' && e.op === 'complete' && e.object === 'rate';

let server, origin, browser;

before(async () => {
  assert.ok(existsSync(resolve(dist, 'index.html')), `no web build in ${dist} (make web)`);
  server = spawn('bash', [resolve(root, 'scripts/web_serve.sh'), '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  origin = await new Promise((ok, fail) => {
    server.stdout.on('data', (d) => {
      const m = /http:\/\/127\.0\.0\.1:\d+/.exec(String(d));
      if (m) ok(m[0]);
    });
    server.on('exit', (code) => fail(new Error(`the server ended (${code})`)));
  });
  const args = ['--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // chromium's sandbox refuses root
  browser = await chromium.launch({ executablePath: chromiumBin, args });
});

after(async () => {
  await browser?.close();
  server?.kill();
});

// A fresh page (own storage) at `query`, its console lines collected.
async function open(query = '', { touch = false, viewport = { width: 1280, height: 800 }, context } = {}) {
  const ctx = context || (await browser.newContext({ viewport, hasTouch: touch, isMobile: touch }));
  const page = await ctx.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push(`pageerror: ${e.message}`));
  await page.goto(`${origin}/${query}`);
  return { ctx, page, lines };
}

const traceOf = (lines) => lines.filter((l) => l.startsWith('{"t":')).map((l) => JSON.parse(l));
const firstFrame = (page) => page.waitForFunction(() => window.LR?.stats.firstFrameMs != null, null, { timeout: 20000 });

async function untilTrace(lines, pred, timeout) {
  const end = Date.now() + timeout;
  while (Date.now() < end) {
    if (traceOf(lines).some(pred)) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  assert.fail('the trace never showed it');
}

// The scene order and the interstitials between, as the trace tells them.
const course = (trace) =>
  trace.filter((e) => e.ev === 'scene' || (e.ev === 'ad' && /Interstitial/.test(e.op)))
    .map((e) => (e.ev === 'scene' ? `scene ${e.index}` : `ad ${e.op}`));

// The canvas point (in page pixels) that shows a world point.
async function pagePoint(page, world) {
  const r = await page.locator('#game').boundingBox();
  const dx = 512 + world.x * 100, dy = 320 - world.y * 100;  // design pixels, origin top-left
  return { x: r.x + (dx / 1024) * r.width, y: r.y + (dy / 640) * r.height };
}

test('the page loads and draws the menu', async () => {
  const { ctx, page, lines } = await open('?trace=1');
  await untilTrace(lines, menuLanded, 20000);
  const colours = await page.evaluate(() => {
    const c = document.getElementById('game');
    const px = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let i = 0; i < px.length; i += 4 * 97) seen.add((px[i] >> 4) << 8 | (px[i + 1] >> 4) << 4 | px[i + 2] >> 4);
    return seen.size;
  });
  assert.ok(colours >= 6, `the canvas shows ${colours} colours: blank`);
  assert.deepEqual(lines.filter((l) => !l.startsWith('{"t":') && /error|cannot/i.test(l)), []);
  await ctx.close();
});

test('a touch on play reaches the loading scene', async () => {
  const { ctx, page, lines } = await open('?trace=1', { touch: true });
  await untilTrace(lines, menuLanded, 20000);
  const at = await pagePoint(page, kPlayRest);
  await page.touchscreen.tap(at.x, at.y);
  await untilTrace(lines, (e) => e.ev === 'scene' && e.index === 9, 5000);
  assert.ok(traceOf(lines).some((e) => e.ev === 'call' && e.class === 'mainmenu' && e.method === 'gonext'));
  await ctx.close();
});

test('Escape and the browser\'s back gesture are the back key', async () => {
  // The menu answers the back key with its exit dialog, turning its buttons off first.
  const dialog = (e) => e.ev === 'button' && e.object === 'play' && e.enabled === false;
  for (const press of [(page) => page.keyboard.press('Escape'), (page) => page.goBack()]) {
    const { ctx, page, lines } = await open('?trace=1', { touch: true });
    await untilTrace(lines, menuLanded, 20000);
    const sky = await pagePoint(page, { x: -4.5, y: 0.5 });  // nothing there: arms the back gesture
    await page.touchscreen.tap(sky.x, sky.y);
    await page.waitForTimeout(200);
    assert.ok(!traceOf(lines).some(dialog));
    await press(page);
    await untilTrace(lines, dialog, 3000);
    await ctx.close();
  }
});

test('the autoplay walkthrough takes the course of the headless run and ends at home', { timeout: 300000 }, async () => {
  assert.ok(existsSync(headlessBin), `no native build at ${headlessBin} for the reference run`);
  const headless = execFileSync(headlessBin, ['--headless', '--autoplay', '--trace', '-'], { maxBuffer: 1 << 28 });
  const expected = course(String(headless).trim().split('\n').map((l) => JSON.parse(l)));

  const { ctx, page, lines } = await open('?autoplay=1&steps=30', { touch: true });
  await page.waitForFunction(() => window.LR?.done != null, null, { timeout: 280000, polling: 500 });
  assert.equal(await page.evaluate(() => LR.done), 0, 'the autoplay did not finish');
  const got = course(traceOf(lines));
  assert.deepEqual(got, expected);
  assert.equal(got.at(-1), 'scene 0');
  assert.ok(got.filter((c) => c.startsWith('ad')).length >= 2, 'no interstitial cadence to compare');
  await ctx.close();
});

test('preferences in the browser outlive a reload', async () => {
  const ctx = await browser.newContext({ viewport: { width: 1280, height: 800 } });
  const adNetworksStart = (lines) => traceOf(lines).some((e) => e.ev === 'adsdk' && e.op === 'initialize');
  const first = await open('?trace=1', { context: ctx });
  await firstFrame(first.page);
  await first.page.waitForTimeout(1000);
  assert.ok(adNetworksStart(first.lines), 'the ad networks never started');
  // Ads switched off, as a purchase stores it, in the preferences the host keeps.
  await first.page.evaluate(() => localStorage.setItem('laptop-rescue/prefs', '{"removeads":1}'));

  await first.page.reload();
  first.lines.length = 0;
  await firstFrame(first.page);
  await first.page.waitForTimeout(1000);
  assert.ok(traceOf(first.lines).length > 0);
  assert.ok(!adNetworksStart(first.lines), 'the ad networks started though ads are off');
  assert.equal(await first.page.evaluate(() => localStorage.getItem('laptop-rescue/prefs')), '{"removeads":1}');
  await ctx.close();
});

test('portrait shows the turn picture and pauses; landscape plays', async () => {
  const { ctx, page } = await open('', { touch: true, viewport: { width: 600, height: 960 } });
  await page.waitForTimeout(1500);
  assert.equal(await page.locator('#turn').isVisible(), true);
  assert.equal(await page.locator('#game').isVisible(), false);
  assert.equal(await page.evaluate(() => LR.stats.frames), 0, 'the game ran in portrait');
  await page.setViewportSize({ width: 960, height: 600 });
  await firstFrame(page);
  assert.equal(await page.locator('#turn').isVisible(), false);
  await ctx.close();
});
