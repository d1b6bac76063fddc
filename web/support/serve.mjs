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
