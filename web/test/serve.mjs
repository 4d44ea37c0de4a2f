// The site on a local port: Python's web server on 127.0.0.1, on a port the
// system picks. Resolves with the server's process and the site's address.
import { spawn } from 'node:child_process';

export function serve(site) {
  return new Promise((resolvePort, reject) => {
    const server = spawn('python3', ['-u', '-m', 'http.server', '0', '-b', '127.0.0.1', '-d', site],
                         { stdio: ['ignore', 'pipe', 'pipe'] });
    let seen = '';
    server.stdout.on('data', d => {
      seen += d;
      const m = /port (\d+)/.exec(seen);
      if (m) resolvePort({ server, url: `http://127.0.0.1:${m[1]}/` });
    });
    server.stderr.on('data', () => {});  // one line per request
    server.on('exit', code => reject(new Error(`the web server ended (${code}): ${seen}`)));
  });
}
