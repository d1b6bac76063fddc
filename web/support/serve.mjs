// The browser tests' server: scripts/web_serve.sh on a free port of 127.0.0.1, serving the
// web build of LR_WEB_BUILD (default build/web). Resolves to the process and its address.
import { spawn } from 'node:child_process';
import { resolve } from 'node:path';

export function serveWebBuild(root) {
  const server = spawn('bash', [resolve(root, 'scripts/web_serve.sh'), '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
  return new Promise((ok, fail) => {
    server.stdout.on('data', (d) => {
      const m = /http:\/\/127\.0\.0\.1:\d+/.exec(String(d));
      if (m) ok({ server, origin: m[0] });
    });
    server.on('exit', (code) => fail(new Error(`the server ended (${code})`)));
  });
}

// Debian's chromium for the tests: software WebGL, sound allowed to start without a touch.
export function launchChromium(chromium) {
  const args = ['--use-gl=swiftshader', '--enable-unsafe-swiftshader', '--autoplay-policy=no-user-gesture-required'];
  if (process.getuid?.() === 0) args.push('--no-sandbox');  // chromium's sandbox refuses root
  return chromium.launch({ executablePath: '/usr/bin/chromium', args });
}
