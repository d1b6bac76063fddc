// The browser build's memory and its server, in Debian's chromium driven by playwright-core:
// through a whole quick walkthrough the game's memory (wasm memory, which never shrinks) stays
// within its bound with WebGL and with the software renderer, the texture store's bytes
// reported beside it; the server sends a file's precompressed copy to a browser that takes it.
//
// Environment: LR_WEB_BUILD (the web build folder, default build/web).
import { after, before, test } from 'node:test';
import assert from 'node:assert/strict';
import { existsSync, readdirSync, readFileSync } from 'node:fs';
import { get } from 'node:http';
import { dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';
import { brotliDecompressSync, gunzipSync } from 'node:zlib';
import { chromium } from 'playwright-core';
import { serveWebBuild } from '../support/serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
const dist = resolve(root, process.env.LR_WEB_BUILD || 'build/web', 'dist');
const MiB = 1 << 20;

let server, origin, browser;

before(async () => {
  assert.ok(existsSync(resolve(dist, 'index.html')), `no web build in ${dist} (make web)`);
  ({ server, origin } = await serveWebBuild(root));
  const args = ['--use-gl=swiftshader', '--enable-unsafe-swiftshader'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // chromium's sandbox refuses root
  browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args });
});

after(async () => {
  await browser?.close();
  server?.kill();
});

const mib = (n) => `${(n / MiB).toFixed(1)} MiB`;

for (const { renderer, query, bound } of [
  { renderer: 'webgl', query: '', bound: 64 * MiB },
  { renderer: 'software', query: '&renderer=software', bound: 96 * MiB },
]) {
  test(`through a walkthrough drawn by ${renderer} the game's memory stays within ${mib(bound)}`,
       { timeout: 300000 }, async (t) => {
    const ctx = await browser.newContext({ viewport: { width: 1280, height: 800 } });
    const page = await ctx.newPage();
    const errors = [];
    // The cross-promotion's requests fail here (no network): the game's own errors count.
    page.on('console', (m) => {
      if (m.type() === 'error' && !m.text().startsWith('Failed to load resource')) errors.push(m.text());
    });
    await page.goto(`${origin}/?autoplay=1&steps=30${query}`);
    await page.waitForFunction(() => window.LR?.done != null, null, { timeout: 280000, polling: 500 });
    const r = await page.evaluate(() => ({ ...LR.stats, done: LR.done, renderer: LR.renderer,
                                           heap: Module.HEAPU8.buffer.byteLength }));
    await ctx.close();
    t.diagnostic(`${renderer}: wasm memory ${mib(r.heap)}; textures ${mib(r.textureBytesMax)} at most, ` +
                 `${mib(r.pixelBytesMax)} of their pixels in wasm memory`);
    assert.equal(r.done, 0, 'the walkthrough did not finish');
    assert.equal(r.renderer, renderer);
    assert.deepEqual(errors, []);
    assert.ok(r.heap <= bound, `wasm memory grew to ${mib(r.heap)}`);
    assert.ok(r.heapMax <= r.heap);
    // The store keeps the shown frame's pictures over its budget: the stages' fit well within twice it.
    assert.ok(r.textureBytesMax <= 48 * MiB, `the texture store held ${mib(r.textureBytesMax)}`);
  });
}

// What the server answers for `path` with the Accept-Encoding `accept`: headers and body.
const fetchRaw = (path, accept) => new Promise((ok, fail) => {
  get(`${origin}${path}`, { headers: accept ? { 'Accept-Encoding': accept } : {} }, (res) => {
    const parts = [];
    res.on('data', (d) => parts.push(d));
    res.on('end', () => ok({ headers: res.headers, status: res.statusCode, body: Buffer.concat(parts) }));
  }).on('error', fail);
});

test('the server sends the precompressed copy a browser takes, with the type of the original', async () => {
  const wasm = readdirSync(dist).find((f) => /^laptop-rescue\..*\.wasm$/.test(f));
  const original = readFileSync(resolve(dist, wasm));
  const cases = [
    { accept: 'gzip, deflate, br', coding: 'br', decode: brotliDecompressSync },
    { accept: 'gzip', coding: 'gzip', decode: gunzipSync },
    { accept: 'br;q=0, gzip;q=0.5', coding: 'gzip', decode: gunzipSync },
    { accept: '', coding: undefined, decode: (b) => b },
    { accept: 'identity', coding: undefined, decode: (b) => b },
  ];
  for (const { accept, coding, decode } of cases) {
    const r = await fetchRaw(`/${wasm}`, accept);
    assert.equal(r.status, 200, accept);
    assert.equal(r.headers['content-encoding'], coding, accept);
    assert.equal(r.headers['content-type'], 'application/wasm', accept);
    assert.equal(r.headers.vary, 'Accept-Encoding', accept);
    assert.equal(Number(r.headers['content-length']), r.body.length, accept);
    assert.ok(decode(r.body).equals(original), `${accept}: not the file`);
  }
  for (const path of ['/', '/index.html']) {
    const r = await fetchRaw(path, 'gzip');
    assert.equal(r.headers['content-encoding'], 'gzip', path);
    assert.match(r.headers['content-type'], /^text\/html/, path);
    assert.equal(r.headers['cache-control'], 'no-cache', path);
    assert.match(String(gunzipSync(r.body)), /LR_MANIFEST/, path);
  }
  // Pictures are sent as they are.
  const png = Object.values(JSON.parse(/LR_MANIFEST = (\{.*?\});/.exec(readFileSync(resolve(dist, 'index.html'), 'utf8'))[1]).assets)
    .find((p) => p.endsWith('.png'));
  const r = await fetchRaw(`/${png}`, 'gzip, br');
  assert.equal(r.headers['content-encoding'], undefined);
  assert.equal(r.headers['content-type'], 'image/png');
  assert.equal((await fetchRaw('/missing.js', 'gzip')).status, 404);
});
