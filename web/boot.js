// The page's side of the web host (src/hosts/web): loads the code and the assets named in
// the manifest (content-hashed files), then starts the game and answers the host's calls
// through the `LR` object: the canvas, pointer, sound, preferences, fetch, text and links.
'use strict';
(() => {
  const manifest = window.LR_MANIFEST;
  const canvas = document.getElementById('game');
  // The game draws on the canvas with WebGL; without it, the software renderer's picture goes
  // on through a 2D context, made on first use (a canvas takes one kind of context only).
  let screen2d = null;
  const bar = document.querySelector('#load > div');
  const params = new URLSearchParams(location.search);
  const portrait = matchMedia('(orientation: portrait)');
  const kDesignWidth = 1024, kDesignHeight = 640;
  const kPrefsKey = 'laptop-rescue/prefs';
  const kAnalyticsKey = 'laptop-rescue/analytics', kAnalyticsKept = 500;

  const heap = () => Module.HEAPU8;

  // Copies bytes into the game's memory; the caller frees the pointer.
  function toHeap(bytes) {
    const ptr = Module._malloc(Math.max(bytes.length, 1));
    heap().set(bytes, ptr);
    return ptr;
  }
  function stringToHeap(s) {
    const n = Module.lengthBytesUTF8(s) + 1;
    const ptr = Module._malloc(n);
    Module.stringToUTF8(s, ptr, n);
    return ptr;
  }

  // A decoded picture's RGBA pixels, straight alpha, rows top to bottom.
  const scratch = document.createElement('canvas');
  const scratch2d = scratch.getContext('2d', { willReadFrequently: true });
  function pixelsOf(bitmap) {
    scratch.width = bitmap.width;
    scratch.height = bitmap.height;
    scratch2d.clearRect(0, 0, bitmap.width, bitmap.height);
    scratch2d.drawImage(bitmap, 0, 0);
    return scratch2d.getImageData(0, 0, bitmap.width, bitmap.height).data;
  }
  const decodePicture = (blob) => createImageBitmap(blob, { premultiplyAlpha: 'none', colorSpaceConversion: 'none' });

  // ---------------------------------------------------------------- sound

  const audio = {
    ctx: window.AudioContext ? new AudioContext() : null,
    buffers: new Map(),  // clip name -> AudioBuffer
    voices: new Map(),   // voice id -> { source, gain }
    waiting: new Map(),  // voice id -> { clip, volume }: a looping sound whose file is to come
    unlocked: false,
    silenced: false,     // another tab of the game has the sound

    async add(clip, bytes) {
      if (!this.ctx) return;
      try {
        this.buffers.set(clip, await this.ctx.decodeAudioData(bytes));
        for (const [voice, w] of this.waiting) if (w.clip === clip) this.play(voice, clip, true, w.volume);
      } catch (e) {
        console.error(`audio/${clip}: cannot decode the sound: ${e.message || e}`);
      }
    },
    // Browsers start sound only from a user gesture: the first touch, click or key.
    unlock() {
      if (this.unlocked || !this.ctx) return;
      this.unlocked = true;
      this.setPaused(LR.paused());
    },
    setPaused(paused) {
      if (!this.ctx) return;
      if (paused || this.silenced) this.ctx.suspend();
      else if (this.unlocked) this.ctx.resume();
    },
    play(voice, clip, loop, volume) {
      this.stop(voice);
      const buffer = this.buffers.get(clip);
      // A sound named before its file is here stays silent; a looping one starts when it comes.
      if (!buffer) {
        if (loop) this.waiting.set(voice, { clip, volume });
        return;
      }
      const source = this.ctx.createBufferSource();
      const gain = this.ctx.createGain();
      source.buffer = buffer;
      source.loop = loop;
      gain.gain.value = volume;
      source.connect(gain).connect(this.ctx.destination);
      source.onended = () => { if (this.voices.get(voice)?.source === source) this.voices.delete(voice); };
      this.voices.set(voice, { source, gain });
      source.start();
    },
    stop(voice) {
      this.waiting.delete(voice);
      const v = this.voices.get(voice);
      if (!v) return;
      this.voices.delete(voice);
      v.source.onended = null;
      v.source.stop();
    },
  };
  // A browser that lets pages play at once starts the context running: that counts as unlocked.
  audio.unlocked = audio.ctx?.state === 'running';

  // ---------------------------------------------------------------- the host's calls

  // The game's own work per frame (stepping, drawing, handing the picture over), each frame's
  // figure, and the drawing's share of it; frames that opened a scene (read its file, made its
  // objects, took up its pictures) are counted apart, each with its scene's name.
  // Memory: the game's (wasm) memory at its largest (it never shrinks), and the texture
  // store's bytes (pixels here or on the GPU) and the pixels it keeps here, now and at most.
  const stats = { frames: 0, workMsSum: 0, workMsMax: 0, over8ms: 0, workMs: [], renderMsSum: 0,
                  sceneLoads: 0, sceneLoadMsMax: 0, sceneLoadMs: [], firstFrameMs: null,
                  heapMax: 0, textureBytes: 0, textureBytesMax: 0, pixelBytes: 0, pixelBytesMax: 0 };
  let drawnMs = 0;  // the drawing of the frame under way
  let comparing = null;  // the resolver of LR.compare's promise
  let firstFrameShown;
  const firstFrame = new Promise((resolve) => { firstFrameShown = resolve; });

  window.LR = {
    stats,
    audio,
    done: null,  // the exit code once the game has ended
    renderer: null,  // 'webgl' or 'software', once the game has started

    paused: () => document.hidden || portrait.matches,

    blit(ptr, width, height) {
      screen2d ??= canvas.getContext('2d', { alpha: false });
      const pixels = new Uint8ClampedArray(heap().buffer, ptr, width * height * 4);
      screen2d.putImageData(new ImageData(pixels, width, height), 0, 0);
    },

    // The next frame drawn by both renderers: { width, height, webgl, software } (RGBA rows
    // top to bottom; webgl null when the game draws with the software renderer).
    compare() {
      return new Promise((resolve) => {
        comparing = resolve;
        Module._lr_web_compare();
      });
    },
    compared(webgl, software, width, height) {
      const copy = (ptr) => (ptr ? heap().slice(ptr, ptr + width * height * 4) : null);
      comparing?.({ width, height, webgl: copy(webgl), software: copy(software) });
      comparing = null;
    },

    presented(renderMs) {
      drawnMs += renderMs;
      if (stats.firstFrameMs === null) {
        stats.firstFrameMs = performance.now();
        document.getElementById('load').remove();
        firstFrameShown();
        console.info(`laptop-rescue: first frame at ${stats.firstFrameMs.toFixed(0)} ms`);
      }
    },

    frameWork(ms, opened, textureBytes, pixelBytes) {
      const drawn = drawnMs;
      drawnMs = 0;
      stats.heapMax = Math.max(stats.heapMax, heap().buffer.byteLength);
      stats.textureBytes = textureBytes;
      stats.textureBytesMax = Math.max(stats.textureBytesMax, textureBytes);
      stats.pixelBytes = pixelBytes;
      stats.pixelBytesMax = Math.max(stats.pixelBytesMax, pixelBytes);
      if (opened !== null) {
        stats.sceneLoads++;
        stats.sceneLoadMsMax = Math.max(stats.sceneLoadMsMax, ms);
        if (stats.sceneLoadMs.length < 1000) stats.sceneLoadMs.push([opened, ms]);
        return;
      }
      stats.frames++;
      stats.renderMsSum += drawn;
      stats.workMsSum += ms;
      stats.workMsMax = Math.max(stats.workMsMax, ms);
      if (ms > 8) stats.over8ms++;
      if (stats.workMs.length < 100000) stats.workMs.push(ms);
    },

    finished(code) {
      LR.done = code;
      console.info(`laptop-rescue: finished with code ${code}`);
    },

    // One line of text, white on clear: info = {width, height, left, advance}.
    textLine(text, px, info) {
      const font = `bold ${px}px sans-serif`;
      scratch2d.font = font;
      const m = scratch2d.measureText(text);
      const ascent = m.fontBoundingBoxAscent ?? px * 0.93, descent = m.fontBoundingBoxDescent ?? px * 0.24;
      const left = Math.max(0, Math.ceil(m.actualBoundingBoxLeft));
      const width = Math.ceil(Math.max(m.width, m.actualBoundingBoxRight)) + left + 1;
      const height = Math.ceil(ascent + descent);
      const out = Module.HEAPF32.subarray(info >> 2, (info >> 2) + 4);
      out.set([width, height, left, m.width]);
      // A line wider than a few screens is not drawn rather than given a huge bitmap.
      if (width <= 0 || height <= 0 || width * height > (1 << 24)) {
        out.set([0, 0]);
        return 0;
      }
      scratch.width = width;
      scratch.height = height;
      scratch2d.font = font;
      scratch2d.fillStyle = '#fff';
      scratch2d.fillText(text, left, Math.round(ascent));
      const rgba = scratch2d.getImageData(0, 0, width, height).data;
      for (let i = 0; i < rgba.length; i += 4) rgba[i] = rgba[i + 1] = rgba[i + 2] = 255;
      return toHeap(rgba);
    },

    prefs: {
      read() {
        try {
          const s = localStorage.getItem(kPrefsKey);
          return s === null ? 0 : stringToHeap(s);
        } catch (e) {
          return 0;
        }
      },
      write(text) {
        try {
          localStorage.setItem(kPrefsKey, text);
          return true;
        } catch (e) {
          return false;
        }
      },
      keepCorrupt() {
        try {
          const s = localStorage.getItem(kPrefsKey);
          if (s !== null) localStorage.setItem(`${kPrefsKey}.corrupt`, s);
        } catch (e) { /* nothing to keep */ }
      },
    },

    http: {
      // The reply reaches the game at the start of a later frame. No answer, a timeout, a
      // body over `maxBytes` or a picture that does not decode (or is over `maxSide`) is a
      // network error; a status other than 2xx comes back with no body.
      async get(id, url, image, timeoutMs, maxBytes, maxSide) {
        const abort = new AbortController();
        const timer = setTimeout(() => abort.abort(), timeoutMs);
        let status = 0, error = null, body = null, width = 0, height = 0;
        try {
          const r = await fetch(url, { signal: abort.signal, credentials: 'omit', referrerPolicy: 'no-referrer' });
          status = r.status;
          if (r.ok) {
            body = await readCapped(r, maxBytes);
            if (image) {
              const bitmap = await decodePicture(new Blob([body]));
              if (bitmap.width > maxSide || bitmap.height > maxSide) throw new Error(`picture over ${maxSide} pixels a side`);
              width = bitmap.width;
              height = bitmap.height;
              body = pixelsOf(bitmap);
            }
          }
        } catch (e) {
          error = abort.signal.aborted ? 'timed out' : String(e.message || e);
          body = null;
        } finally {
          clearTimeout(timer);
        }
        const errorPtr = error === null ? 0 : stringToHeap(error);
        const bodyPtr = body ? toHeap(body) : 0;
        Module._lr_web_http_done(id, status, errorPtr, bodyPtr, body ? body.length : 0, width, height);
        Module._free(errorPtr);
        Module._free(bodyPtr);
      },
    },

    // The host has checked the address (http or https only).
    open(url) {
      window.open(url, '_blank', 'noopener,noreferrer');
    },

    // A page cannot close itself when it was not opened by a script: go back to where the
    // player came from instead (past the entry the back gesture uses).
    quit() {
      quitting = true;
      window.close();
      history.go(armed ? -2 : -1);
    },

    // The analytics SDK's event lines, kept in the browser (the newest ones) as the event
    // file keeps them on desktops.
    analytics(line) {
      try {
        const kept = JSON.parse(localStorage.getItem(kAnalyticsKey) || '[]');
        kept.push(line);
        localStorage.setItem(kAnalyticsKey, JSON.stringify(kept.slice(-kAnalyticsKept)));
      } catch (e) { /* storage full or off: the event is dropped */ }
    },

    cursor(visible) {
      canvas.style.cursor = visible ? '' : 'none';
    },

    // The game reads the picture file `path` (/assets/...): it is decoded and handed over.
    wantPicture(path) {
      wantPicture(path.replace(/^\/assets\//, ''));
    },
  };

  async function readCapped(response, maxBytes) {
    const declared = Number(response.headers.get('content-length'));
    if (declared > maxBytes) throw new Error(`body over ${maxBytes} bytes`);
    const reader = response.body.getReader();
    const parts = [];
    let size = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > maxBytes) {
        reader.cancel();
        throw new Error(`body over ${maxBytes} bytes`);
      }
      parts.push(value);
    }
    const out = new Uint8Array(size);
    let at = 0;
    for (const p of parts) {
      out.set(p, at);
      at += p.length;
    }
    return out;
  }

  // ---------------------------------------------------------------- input

  // Touch and mouse are the one pointer: the primary pointer's position in design pixels,
  // origin bottom-left.
  let pointerDown = false;
  function sendPointer(e, down) {
    const r = canvas.getBoundingClientRect();
    const x = ((e.clientX - r.left) / r.width) * kDesignWidth;
    const y = (1 - (e.clientY - r.top) / r.height) * kDesignHeight;
    pointerDown = down;
    if (Module._lr_web_pointer) Module._lr_web_pointer(x, y, down ? 1 : 0);
  }
  // The first gesture unlocks sound and arms the back gesture: browsers skip history
  // entries made before the page was touched.
  let armed = false, quitting = false;
  function firstGesture() {
    audio.unlock();
    if (armed) return;
    armed = true;
    history.pushState({ game: true }, '');
  }
  canvas.addEventListener('pointerdown', (e) => {
    if (!e.isPrimary) return;
    e.preventDefault();
    canvas.setPointerCapture(e.pointerId);
    firstGesture();
    sendPointer(e, true);
  });
  canvas.addEventListener('pointermove', (e) => { if (e.isPrimary) sendPointer(e, pointerDown); });
  for (const type of ['pointerup', 'pointercancel'])
    canvas.addEventListener(type, (e) => { if (e.isPrimary) sendPointer(e, false); });
  window.addEventListener('keydown', firstGesture);
  window.addEventListener('popstate', () => {
    if (quitting) return;
    if (Module._lr_web_back) Module._lr_web_back();
    history.pushState({ game: true }, '');
  });
  for (const type of ['contextmenu', 'selectstart', 'dblclick', 'gesturestart'])
    document.addEventListener(type, (e) => e.preventDefault());
  const onPause = () => audio.setPaused(LR.paused());
  document.addEventListener('visibilitychange', onPause);
  portrait.addEventListener('change', onPause);

  // ---------------------------------------------------------------- phone habits

  // The screen stays on while the game shows. A lock ends when the page is hidden, so it is
  // asked for again each time the page is shown; a refusal (battery saver) lets it dim.
  let wakeLock = null, waking = false;
  async function keepAwake() {
    if (!navigator.wakeLock || document.hidden || wakeLock || waking) return;
    waking = true;
    try {
      wakeLock = await navigator.wakeLock.request('screen');
      wakeLock.addEventListener('release', () => { wakeLock = null; });
    } catch (e) { /* refused: the screen may dim */ }
    waking = false;
  }
  LR.awake = () => wakeLock !== null;

  // One soundtrack for all the game's tabs: the tab shown last plays, the others stay silent.
  // Each tab shown claims the sound with the time of its claim (the newest claim wins in
  // every tab, however the messages cross); the tab that has it gives it up when hidden or
  // closed, and a silent tab still on screen claims it then.
  const soundTab = window.BroadcastChannel ? new BroadcastChannel('laptop-rescue/sound') : null;
  const tabId = Math.random().toString(36).slice(2);
  let claim = { at: 0, tab: tabId };
  const newer = (a, b) => a.at > b.at || (a.at === b.at && a.tab > b.tab);
  function claimSound() {
    claim = { at: Date.now(), tab: tabId };
    audio.silenced = false;
    soundTab?.postMessage({ claim });
    onPause();
  }
  function releaseSound() {
    if (!audio.silenced) soundTab?.postMessage({ released: tabId });
  }
  if (soundTab) soundTab.onmessage = ({ data }) => {
    if (data.claim && newer(data.claim, claim)) {
      audio.silenced = true;
      onPause();
    } else if (data.released && audio.silenced && !document.hidden) {
      claimSound();
    }
  };

  function onVisibility() {
    if (document.hidden) {
      releaseSound();
      wakeLock?.release();  // the browser ends it too, a moment later
      return;
    }
    claimSound();
    keepAwake();
  }
  document.addEventListener('visibilitychange', onVisibility);
  window.addEventListener('pagehide', releaseSound);
  onVisibility();

  // ---------------------------------------------------------------- offline

  // The page, the code and the assets kept for offline starts (sw.js), once every asset has
  // come: the worker then finds them in the HTTP cache rather than downloading them again.
  function keepForOffline() {
    if (!('serviceWorker' in navigator) || !/^https?:$/.test(location.protocol)) return;
    navigator.serviceWorker.register('sw.js', { updateViaCache: 'none' })
      .catch((e) => console.warn(`laptop-rescue: no offline copy: ${e.message || e}`));
  }

  // ---------------------------------------------------------------- start-up

  const args = [];
  if (params.get('autoplay') === '1') args.push('--autoplay');
  if (params.get('trace') === '1') args.push('--trace');
  if (params.get('renderer') === 'software') args.push('--software');
  if (params.get('renderer') === 'webgl-general') args.push('--webgl-general');
  if (params.get('family') === '0' || params.get('family') === '1') args.push('--family-mode', params.get('family'));
  if (params.get('steps')) args.push('--steps', params.get('steps'));
  // As the headless runner's --pref and --adnet, each repeatable; the game checks them.
  for (const v of params.getAll('pref')) args.push('--pref', v);
  for (const v of params.getAll('adnet')) args.push('--adnet', v);
  // The cross-promotion feed is served with the page, from its cp/ folder, unless ?cp-base= names
  // another (as the runner's --cp-base; the game checks it).
  args.push('--cp-base', params.get('cp-base') || new URL('cp/', location.href).href);

  let runtimeReady;
  const ready = new Promise((resolve) => { runtimeReady = resolve; });
  // The code's largest file is fetched first, and compiled as it arrives.
  const wasm = fetch(manifest.code.wasm);
  window.Module = {
    locateFile: (name) => (name.endsWith('.wasm') ? manifest.code.wasm : name),
    onRuntimeInitialized: () => runtimeReady(),
    instantiateWasm(imports, done) {
      WebAssembly.instantiateStreaming(wasm, imports)
        .catch(async () => WebAssembly.instantiate(await (await fetch(manifest.code.wasm)).arrayBuffer(), imports))
        .then((r) => done(r.instance, r.module))
        .catch((e) => console.error(`laptop-rescue: cannot start: ${e.message || e}`));
      return {};
    },
  };

  const script = document.createElement('script');
  script.src = manifest.code.js;
  document.body.appendChild(script);

  // Assets come in two waves. Before the game starts: the scene files and the pictures the
  // menu shows as it opens (the bar shows them arriving). Then, from the menu's first frame,
  // the rest: the menu's other pictures and its sounds (none is heard before the first
  // touch), then what the loading scene and the stages need, in their order. Sounds are handed to the
  // game as they arrive; of a picture the page keeps the file, and hands its pixels over
  // when the game reads it, so the game's memory holds only the pictures its texture store
  // keeps.
  const kFirstScenes = ['scenes/mainmenu.json', 'scenes/loading.json'];
  const paths = Object.keys(manifest.assets);
  const scenePaths = paths.filter((p) => p.startsWith('scenes/'));
  const media = paths.filter((p) => !p.startsWith('scenes/'));
  const clipOf = (p) => (/\.(ogg|wav)$/.test(p) ? p.slice(p.lastIndexOf('/') + 1).replace(/\.[^.]+$/, '') : null);

  async function fetchOk(path) {
    const r = await fetch(manifest.assets[path]);
    if (!r.ok) throw new Error(`${path}: HTTP ${r.status}`);
    return r;
  }
  const fetchBytes = async (path) => new Uint8Array(await (await fetchOk(path)).arrayBuffer());

  // The pictures and sound files a scene file names (pictures by path, sounds by clip).
  function usedBy(text) {
    const used = new Set();
    for (const m of text.matchAll(/"([^"]+\.png)"/g)) used.add(m[1]);
    const clips = new Set([...text.matchAll(/"clip"\s*:\s*"([^"]+)"/g)].map((m) => m[1]));
    for (const p of media) if (clips.has(clipOf(p))) used.add(p);
    return used;
  }

  // The pictures a scene shows as it opens: those its active objects (children of an inactive
  // one are inactive too) name, by path or by a sprite of its collections. Anything else of
  // the scene (a dialog, a panel) is not needed for its first frame.
  function shownAtOpen(text) {
    let scene;
    try {
      scene = JSON.parse(text);
    } catch (e) {
      return usedBy(text);  // the game says what is wrong with it
    }
    const sprites = new Map();
    for (const [collection, entries] of Object.entries(scene.collections || {}))
      for (const e of Array.isArray(entries) ? entries : []) if (e?.image) sprites.set(`${collection}/${e.name}`, e.image);
    const shown = new Set();
    const look = (v) => {
      if (typeof v === 'string' && v.endsWith('.png')) shown.add(v);
      if (!v || typeof v !== 'object') return;
      if (typeof v.collection === 'string' && typeof v.sprite === 'string' && sprites.has(`${v.collection}/${v.sprite}`))
        shown.add(sprites.get(`${v.collection}/${v.sprite}`));
      for (const [k, w] of Object.entries(v)) if (k !== 'children' && k !== 'collections') look(w);
    };
    const visit = (o) => {
      if (!o || typeof o !== 'object' || o.active === false) return;
      look(o);
      for (const c of Array.isArray(o.children) ? o.children : []) visit(c);
    };
    for (const o of Array.isArray(scene.objects) ? scene.objects : []) visit(o);
    return shown;
  }

  // The pixels go straight into the picture the game makes for them: one copy in its memory.
  function putPicture(path, bitmap) {
    const rgba = pixelsOf(bitmap);
    const pathPtr = stringToHeap(`/assets/${path}`);
    const pixelsPtr = Module._lr_web_put_picture(pathPtr, bitmap.width, bitmap.height);
    Module._free(pathPtr);
    if (!pixelsPtr) throw new Error(`a picture of ${bitmap.width}x${bitmap.height} is too large`);
    heap().set(rgba, pixelsPtr);
  }

  function pathCall(fn, path) {
    const ptr = stringToHeap(`/assets/${path}`);
    fn(ptr);
    Module._free(ptr);
  }

  const pictureFiles = new Map();  // path -> Blob: the picture files fetched
  const wanted = new Set();  // pictures the game has read and not been handed yet

  // A picture that does not come is drawn as its shape, and reported by the game.
  async function giveUp(path, e) {
    console.error(`laptop-rescue: ${path}: ${e.message || e}`);
    await ready;
    if (path.endsWith('.png')) pathCall(Module._lr_web_picture_failed, path);
  }

  async function handOver(path, file) {
    try {
      const bitmap = await decodePicture(file);
      try {
        await ready;
        putPicture(path, bitmap);
      } finally {
        bitmap.close();
      }
    } catch (e) {
      pictureFiles.delete(path);
      await giveUp(path, e);
    } finally {
      wanted.delete(path);
    }
  }

  // Handed over once its file is here (at once when it is).
  function wantPicture(path) {
    if (wanted.has(path)) return;
    wanted.add(path);
    const file = pictureFiles.get(path);
    if (file) handOver(path, file);
  }

  // `now`: a picture is handed over as soon as it is here, rather than when the game reads it.
  async function loadMedia(path, now) {
    const r = await fetchOk(path);
    const clip = clipOf(path);
    if (clip) return audio.add(clip, await r.arrayBuffer());
    if (!path.endsWith('.png')) return;
    pictureFiles.set(path, await r.blob());
    if (now) wanted.add(path);
    if (wanted.has(path)) await handOver(path, pictureFiles.get(path));
  }
  const loadOrGiveUp = (path) => loadMedia(path, false).catch((e) => giveUp(path, e));

  (async () => {
    const text = new TextDecoder();
    const scenes = await Promise.all(scenePaths.map(async (p) => [p, await fetchBytes(p)]));
    // Each picture or sound goes with the first scene (in build order) that names it.
    const order = JSON.parse(text.decode(scenes.find(([p]) => p === 'scenes/build.json')[1]))
      .scenes.map((e) => e.file);
    const rank = new Map();
    const ranked = [...kFirstScenes, ...order.filter((f) => !kFirstScenes.includes(f))];
    for (const [i, file] of ranked.entries()) {
      const scene = scenes.find(([p]) => p === file);
      if (scene) for (const u of usedBy(text.decode(scene[1]))) if (!rank.has(u)) rank.set(u, i);
    }
    const opening = shownAtOpen(text.decode(scenes.find(([p]) => p === kFirstScenes[0])[1]));
    const first = media.filter((p) => opening.has(p));
    const rest = media.filter((p) => !first.includes(p)).sort((a, b) => (rank.get(a) ?? 1e9) - (rank.get(b) ?? 1e9));

    let arrived = 0;
    const progress = () => { bar.style.width = `${(100 * ++arrived) / (first.length + 1)}%`; };
    const firstWave = first.map((p) => loadMedia(p, true).then(progress));
    await ready;
    progress();
    // The pictures still to come: until they do, the game draws their shapes and asks again.
    for (const p of media) if (p.endsWith('.png')) pathCall(Module._lr_web_picture_coming, p);
    for (const [path, bytes] of scenes) {
      const file = `/assets/${path}`;
      Module.FS.mkdirTree(file.slice(0, file.lastIndexOf('/')));
      Module.FS.writeFile(file, bytes);
    }
    await Promise.all(firstWave);
    Module.callMain(args);
    await firstFrame;
    // A few at a time, so the earlier stages' files are not queued behind the last ones'.
    const queue = rest.slice();
    const worker = async () => {
      for (let p; (p = queue.shift()) !== undefined;) await loadOrGiveUp(p);
    };
    await Promise.all(Array.from({ length: 6 }, worker));
  })().catch((e) => console.error(`laptop-rescue: cannot start: ${e.message || e}`)).finally(keepForOffline);
})();
