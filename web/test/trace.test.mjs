// One trace on every host: the page's autoplay walkthrough writes the headless runner's trace
// line for line (same numbers, same text), given the same house-ad settings and preferences as
// query options; and a bad option ends the page with the runner's message and code. No field
// is left out of the comparison: at the fixed autoplay step nothing in a trace line depends on
// the host.
//
// Environment: LR_WEB_BUILD (the web build folder, default build/web), LR_HEADLESS_BIN (the native
// laptop-rescue for the reference run; default build/dev/app/laptop-rescue).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { existsSync } from 'node:fs';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { launchChromium, serveWebBuild } from '../support/serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const dist = resolve(root, process.env.LR_WEB_BUILD || 'build/web', 'dist');
const headlessBin = process.env.LR_HEADLESS_BIN || resolve(root, 'build/dev/app/laptop-rescue');

let server, origin, browser;

before(async () => {
  assert.ok(existsSync(resolve(dist, 'index.html')), `no web build in ${dist} (make web)`);
  assert.ok(existsSync(headlessBin), `no native build at ${headlessBin} for the reference run`);
  ({ server, origin } = await serveWebBuild(root));
  browser = await launchChromium(chromium);
});

after(async () => {
  await browser?.close();
  server?.kill();
});

const headless = (args) => spawnSync(headlessBin, ['--headless', ...args], { maxBuffer: 1 << 28, encoding: 'utf8' });

// A fresh page (own storage) at `query`, played until the game ends; its console lines and exit code.
async function play(query, timeout) {
  const ctx = await browser.newContext({ viewport: { width: 1280, height: 800 }, hasTouch: true, isMobile: true });
  const page = await ctx.newPage();
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push(`pageerror: ${e.message}`));
  await page.goto(`${origin}/${query}`);
  await page.waitForFunction(() => window.LR?.done != null, null, { timeout, polling: 200 });
  const done = await page.evaluate(() => LR.done);
  await ctx.close();
  return { lines, done };
}

const headlessTrace = (args) => {
  const run = headless(['--autoplay', '--trace', '-', ...args]);
  assert.equal(run.status, 0, run.stderr);
  return run.stdout.trim().split('\n');
};

const kUnreachableFeed = 'https://cp.example.invalid/';

// Query options and the runner's options of the same names, away from the defaults so each
// run's course is its own: the house ads slow and one unit failing; ads removed.
const runs = [
  [],
  [['adnet', 'latency=3'], ['adnet', 'error@hs-unit-lr/mrec-1=network']],
  [['pref', 'removeads=1']],
];

test('the autoplay walkthrough writes the headless trace line for line', { timeout: 400000 }, async () => {
  const plain = headlessTrace([]);
  for (const settings of runs) {
    const what = settings.map(([k, v]) => `${k}=${v}`).join('&') || 'the defaults';
    const expected = headlessTrace(settings.flatMap(([k, v]) => [`--${k}`, v]));
    if (settings.length) assert.notDeepEqual(expected, plain, `${what}: no change to the headless trace`);
    const query = settings.map(([k, v]) => `&${k}=${encodeURIComponent(v)}`).join('');
    // The headless runner answers no download (canned HTTP): the page's feed is put where no
    // download reaches either, the runner's own default base.
    const { lines, done } = await play(`?autoplay=1&steps=30&cp-base=${encodeURIComponent(kUnreachableFeed)}${query}`, 120000);
    assert.equal(done, 0, `${what}: the autoplay did not finish`);
    const got = lines.filter((l) => l.startsWith('{"t":'));
    const differ = expected.findIndex((l, i) => got[i] !== l);
    assert.ok(differ < 0 && got.length === expected.length,
              differ < 0 ? `${what}: ${got.length} lines, not ${expected.length}`
                         : `${what}: line ${differ + 1} differs:\n  headless: ${expected[differ]}\n  page:     ${got[differ]}`);
  }
});

test('a bad setting ends the page with the headless runner\'s message', { timeout: 60000 }, async () => {
  for (const [key, value] of [['pref', 'removeads'], ['pref', 'removeads=yes'], ['adnet', 'fill=2'], ['adnet', 'colour=red']]) {
    const ref = headless([`--${key}`, value, '--until-time', '0']);
    assert.equal(ref.status, 2, `--${key} ${value} was taken`);
    const { lines, done } = await play(`?${key}=${encodeURIComponent(value)}`, 20000);
    assert.equal(done, 2, `?${key}=${value} was taken`);
    assert.ok(lines.includes(ref.stderr.trim()), `?${key}=${value}: no "${ref.stderr.trim()}" in\n${lines.join('\n')}`);
  }
});
