// The browser build in Debian's chromium (software WebGL), driven by playwright-core: the
// page serves and draws the menu with WebGL as the software renderer draws it (and with the
// software renderer where WebGL is refused), a touch plays, the autoplay walkthrough takes the same
// course as the headless run (its stages drawn by WebGL as by the software renderer, pictures
// that arrive late never reported), preferences outlive a reload, portrait shows the turn picture.
//
// Environment: LR_WEB_BUILD (the web build folder, default build/web), LR_HEADLESS_BIN (the native
// laptop-rescue for the reference walkthrough; default build/dev/app/laptop-rescue).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serveWebBuild } from '../support/serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const dist = resolve(root, process.env.LR_WEB_BUILD || 'build/web', 'dist');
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
  ({ server, origin } = await serveWebBuild(root));
  const args = ['--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // chromium's sandbox refuses root
  browser = await chromium.launch({ executablePath: chromiumBin, args });
});

after(async () => {
  await browser?.close();
  server?.kill();
});

// A fresh page (own storage) at `query`, its console lines collected; `noWebgl` makes its
// canvases refuse WebGL contexts.
async function open(query = '', { touch = false, viewport = { width: 1280, height: 800 }, context, noWebgl = false } = {}) {
  const ctx = context || (await browser.newContext({ viewport, hasTouch: touch, isMobile: touch }));
  const page = await ctx.newPage();
  if (noWebgl) {
    await page.addInitScript(() => {
      const getContext = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, ...rest) {
        return /webgl/.test(kind) ? null : getContext.call(this, kind, ...rest);
      };
    });
  }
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

// Coarse colours seen in RGB samples (every 97th pixel of a picture: in the page,
// `px.filter((_, i) => i % 388 < 3)`): a blank canvas shows one or two.
const colourCount = (rgb) => {
  const seen = new Set();
  for (let i = 0; i + 2 < rgb.length; i += 3) seen.add((rgb[i] >> 4) << 8 | (rgb[i + 1] >> 4) << 4 | rgb[i + 2] >> 4);
  return seen.size;
};

// One frame drawn by both renderers: the mean difference per channel, and the share of pixels
// off by more than a tenth (the two may pick the neighbouring texel where a picture is shown
// smaller than drawn, or at its edge); null when no frame came within 3 s.
const compareFrame = (page) => page.evaluate(async () => {
  const got = await Promise.race([LR.compare(), new Promise((r) => setTimeout(r, 3000, null))]);
  if (!got) return null;
  const { width, height, webgl, software } = got;
  let sum = 0, far = 0;
  for (let i = 0; webgl && i < webgl.length; i += 4) {
    let most = 0;
    for (let k = 0; k < 3; k++) {
      const d = Math.abs(webgl[i + k] - software[i + k]);
      sum += d;
      most = Math.max(most, d);
    }
    if (most > 25) far++;
  }
  return { renderer: LR.renderer, rgb: Array.from((webgl || []).filter((_, i) => i % 388 < 3)),
           mean: sum / (width * height * 3), far: far / (width * height) };
});

// Most pictures are shown whole and go through WebGL's plain rules; ?renderer=webgl-general
// sends them all through the general ones (tiling, flips, fill amounts), which the menu's
// frame then checks too.
test('the page draws the menu with WebGL, as the software renderer draws it', async () => {
  for (const query of ['?trace=1', '?trace=1&renderer=webgl-general']) {
    const { ctx, page, lines } = await open(query);
    await untilTrace(lines, menuLanded, 20000);
    const r = await compareFrame(page);
    assert.ok(r, `${query}: no frame drawn by both renderers`);
    assert.equal(r.renderer, 'webgl');
    const colours = colourCount(r.rgb);
    assert.ok(colours >= 6, `${query}: the canvas shows ${colours} colours: blank`);
    assert.ok(r.mean < 0.5, `${query}: WebGL and software pictures differ by ${r.mean.toFixed(2)} a channel on average`);
    assert.ok(r.far < 0.005, `${query}: ${(100 * r.far).toFixed(2)}% of the pixels differ by more than a tenth`);
    assert.deepEqual(lines.filter((l) => !l.startsWith('{"t":') && /error|cannot/i.test(l)), []);
    await ctx.close();
  }
});

test('a WebGL context the browser takes away and gives back draws the menu again', async () => {
  const { ctx, page, lines } = await open('?trace=1');
  await untilTrace(lines, menuLanded, 20000);
  // The extension is kept: a lost context hands out none.
  const lose = await page.evaluate(() => {
    window.loseContext = document.getElementById('game').getContext('webgl').getExtension('WEBGL_lose_context');
    window.loseContext?.loseContext();
    return !!window.loseContext;
  });
  assert.ok(lose, 'no WEBGL_lose_context in this browser');
  await page.waitForTimeout(300);
  const during = await page.evaluate(() => LR.stats.frames);
  await page.waitForTimeout(300);
  assert.ok((await page.evaluate(() => LR.stats.frames)) > during, 'the game stopped while the context was away');
  await page.evaluate(() => window.loseContext.restoreContext());
  await page.waitForTimeout(500);
  const r = await compareFrame(page);
  assert.ok(r, 'no frame drawn after the context came back');
  assert.ok(colourCount(r.rgb) >= 6, 'the canvas stays blank after the context came back');
  assert.ok(r.mean < 0.5 && r.far < 0.005, `after the context came back: ${r.mean.toFixed(2)} a channel, ${(100 * r.far).toFixed(2)}% far`);
  assert.deepEqual(lines.filter((l) => !l.startsWith('{"t":') && /error|cannot/i.test(l)), []);
  await ctx.close();
});

test('where WebGL is refused the software renderer draws the menu', async () => {
  const { ctx, page, lines } = await open('?trace=1', { noWebgl: true });
  await untilTrace(lines, menuLanded, 20000);
  const r = await page.evaluate(() => {
    const c = document.getElementById('game');
    const px = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    return { renderer: LR.renderer, rgb: Array.from(px.filter((_, i) => i % 388 < 3)) };
  });
  assert.equal(r.renderer, 'software');
  const colours = colourCount(r.rgb);
  assert.ok(colours >= 6, `the canvas shows ${colours} colours: blank`);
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

// The parental gate's keys, by the names the headless script uses: centres in design pixels
// (origin bottom-left) of its pad (1 2 3 / 4 5 6 / 7 8 9 / delete 0 OK) and its close key.
function gateKey(name) {
  if (name === 'gate_close') return { x: 84, y: 556 };
  const at = (column, row) => ({ x: 660 + 134 * column, y: 122 + 134 * row });
  if (name === 'gate_delete') return at(0, 0);
  if (name === 'gate_ok') return at(2, 0);
  const digit = Number(name.slice('gate_key_'.length));
  return digit === 0 ? at(1, 0) : at((digit - 1) % 3, 3 - Math.floor((digit - 1) / 3));
}

test('in family mode rate asks the parental gate: only the right answer opens the store page, once', async () => {
  const { ctx, page, lines } = await open('?trace=1', { touch: true });
  await untilTrace(lines, menuLanded, 20000);
  const box = await page.locator('#game').boundingBox();
  const tap = (design) => page.touchscreen.tap(box.x + (design.x / 1024) * box.width, box.y + ((640 - design.y) / 640) * box.height);
  const gateLines = () => traceOf(lines).filter((e) => e.ev === 'gate');
  const untilGate = async (n) => {
    const end = Date.now() + 5000;
    while (gateLines().length < n) {
      assert.ok(Date.now() < end, `the gate's trace stopped at ${JSON.stringify(gateLines())}`);
      await page.waitForTimeout(50);
    }
  };
  const rate = await pagePoint(page, { x: -4.03, y: -1.77 });
  const ask = async () => {
    const n = gateLines().length;
    await page.touchscreen.tap(rate.x, rate.y);
    await untilGate(n + 1);
    const asked = gateLines()[n];
    assert.equal(asked.op, 'open');
    return asked.a + asked.b;
  };
  const answer = async (sum) => {
    for (const digit of String(sum)) {
      await tap(gateKey(`gate_key_${digit}`));
      await page.waitForTimeout(80);
    }
    await tap(gateKey('gate_ok'));
  };

  await answer(await ask() + 1);
  await untilGate(2);
  await ask();
  await tap(gateKey('gate_close'));
  await untilGate(4);
  await answer(await ask());
  await untilGate(6);
  await page.waitForTimeout(300);
  assert.deepEqual(gateLines().map((e) => e.op), ['open', 'failed', 'open', 'closed', 'open', 'passed']);
  const opened = traceOf(lines).filter((e) => e.ev === 'open_url');
  assert.equal(opened.length, 1);
  assert.equal(opened[0].url, gateLines()[0].url);
  await ctx.close();
});

test('Escape and the browser\'s back gesture are the back key', async () => {
  // The menu answers the back key with its exit dialog, turning its buttons off first.
  const dialog = (e) => e.ev === 'button' && e.object === 'play' && e.enabled === false;
  for (const press of [(page) => page.keyboard.press('Escape'), (page) => page.goBack()]) {
    const { ctx, page, lines } = await open('?trace=1', { touch: true });
    await untilTrace(lines, menuLanded, 20000);
    const sky = await pagePoint(page, { x: -2.6, y: -0.3 });  // nothing there (the feed's tile is to the left): arms the back gesture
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
  // On the way, a frame of each stage reached in time is drawn by both renderers: stages show
  // turned, tinted, tiled, part-filled pictures and particles that the menu does not.
  const compared = new Map();  // stage -> { mean, far }
  let scanned = 0, scene = '';
  const end = Date.now() + 280000;
  while (!(await page.evaluate(() => LR.done != null))) {
    assert.ok(Date.now() < end, 'the autoplay did not end in time');
    for (; scanned < lines.length; scanned++)
      if (lines[scanned].includes('"ev":"scene"')) scene = JSON.parse(lines[scanned]).name;
    if (/^s\d$/.test(scene) && !compared.has(scene)) {
      const r = await compareFrame(page);
      if (r) compared.set(scene, r);
    }
    await page.waitForTimeout(100);
  }
  assert.equal(await page.evaluate(() => LR.done), 0, 'the autoplay did not finish');
  assert.ok(compared.size >= 4, `only ${compared.size} stages compared`);
  for (const [stage, r] of compared) {
    assert.ok(r.mean < 0.75, `${stage}: WebGL and software differ by ${r.mean.toFixed(2)} a channel on average`);
    assert.ok(r.far < 0.015, `${stage}: ${(100 * r.far).toFixed(2)}% of the pixels differ by more than a tenth`);
  }
  // Pictures still on their way when a scene shows them are drawn as shapes, not reported.
  assert.deepEqual(lines.filter((l) => /texture not loaded/.test(l)), []);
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
