// What the page's tests share: the page served from 127.0.0.1 by python's
// http.server, as any static server would serve it; Debian's chromium,
// headless, driven by playwright-core (which downloads no browser); the
// native programs and the fixtures tool, for what the page must match.
// Set by make test-web:
//   DOSTEXT_SITE      the page's folder (make web)
//   DOSTEXT_NATIVE    the folder of the native rustik, abctally, wordsift
//   DOSTEXT_FIXTURES  tests/web_fixtures of that build
//   DOSTEXT_CHROMIUM  the browser (default: chromium on PATH)
import { spawn, spawnSync, execFileSync } from 'node:child_process';
import { closeSync, mkdtempSync, mkdirSync, openSync, realpathSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join } from 'node:path';
import { chromium } from 'playwright-core';

export function setting(name) {
  const value = process.env[name];
  if (!value) throw new Error(`${name} is not set (make test-web sets it)`);
  return value;
}

function chromium_path() {
  if (process.env.DOSTEXT_CHROMIUM) return process.env.DOSTEXT_CHROMIUM;
  const found = spawnSync('sh', ['-c', 'command -v chromium || command -v chromium-browser'], { encoding: 'utf8' });
  if (found.status !== 0) throw new Error('no chromium on PATH (tools/install-deps web installs it)');
  return found.stdout.trim();
}

// The folder served on a free port of 127.0.0.1; resolves to its address
// and a way to stop it.
export function serve(folder) {
  return new Promise((resolve, reject) => {
    const server = spawn('python3', ['-m', 'http.server', '--bind', '127.0.0.1', '0'], {
      cwd: folder, stdio: ['ignore', 'pipe', 'pipe'], env: { ...process.env, PYTHONUNBUFFERED: '1' },
    });
    let said = '';
    server.stdout.on('data', (d) => {
      said += d;
      const port = said.match(/port (\d+)/);
      if (port) resolve({ url: `http://127.0.0.1:${port[1]}/`, stop: () => server.kill() });
    });
    server.stderr.resume();
    server.on('exit', (code) => reject(new Error(`http.server ended (${code}): ${said}`)));
    // However the tests end, the server ends with them.
    process.on('exit', () => server.kill());
  });
}

// chromium headless, with the flags this closed network needs (no
// background connections, which it would refuse), and its sandbox kept
// unless running as root, where chromium does not start with it.
export function launch() {
  return chromium.launch({
    executablePath: chromium_path(),
    headless: true,
    chromiumSandbox: process.getuid?.() !== 0,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
  });
}

// The page served and open in a fresh browser; close() ends all of it.
export async function open_page() {
  const server = await serve(setting('DOSTEXT_SITE'));
  const browser = await launch();
  const page = await browser.newPage({ viewport: { width: 1100, height: 1400 } });
  const problems = [];
  page.on('pageerror', (e) => problems.push(String(e)));
  page.on('console', (m) => m.type() === 'error' && problems.push(m.text()));
  await page.goto(server.url);
  await page.evaluate(() => window.dostext.ready);
  return {
    page, browser, server, problems,
    async close() {
      await browser.close();
      server.stop();
    },
  };
}

// window.dostext.run in the page, with bytes in and out as Node Buffers.
export async function run_in_page(page, program, args, { stdin, files } = {}) {
  const result = await page.evaluate(async ([program, args, stdin, files]) => {
    const from64 = (s) => Uint8Array.from(atob(s), (c) => c.charCodeAt(0));
    const to64 = (b) => {
      let s = '';
      for (let i = 0; i < b.length; i += 0x8000) s += String.fromCharCode(...b.subarray(i, i + 0x8000));
      return btoa(s);
    };
    const folder = Object.fromEntries(Object.entries(files).map(([n, b]) => [n, from64(b)]));
    const r = await window.dostext.run(program, args, { stdin: from64(stdin), files: folder });
    if (!(r.stdout instanceof Uint8Array) || !(r.stderr instanceof Uint8Array)) throw new Error('not Uint8Arrays');
    return { stdout: to64(r.stdout), stderr: to64(r.stderr), exitCode: r.exitCode };
  }, [program, args, Buffer.from(stdin ?? []).toString('base64'),
    Object.fromEntries(Object.entries(files ?? {}).map(([n, b]) => [n, Buffer.from(b).toString('base64')]))]);
  return { stdout: Buffer.from(result.stdout, 'base64'), stderr: Buffer.from(result.stderr, 'base64'), exitCode: result.exitCode };
}

// The native program run the same way: in a folder of its own holding the
// files, standard input from a file, output to pipes (no terminal). Its
// own path, where it writes it, is given as the page gives it: the name.
export function run_native(program, args, { stdin, files } = {}) {
  const dir = mkdtempSync(join(tmpdir(), 'dostext-web-'));
  try {
    const folder = join(dir, 'folder');
    mkdirSync(folder);
    for (const [name, bytes] of Object.entries(files ?? {})) {
      mkdirSync(dirname(join(folder, name)), { recursive: true });
      writeFileSync(join(folder, name), bytes);
    }
    writeFileSync(join(dir, 'stdin'), stdin ?? new Uint8Array(0));
    const input = openSync(join(dir, 'stdin'), 'r');
    const path = realpathSync(join(setting('DOSTEXT_NATIVE'), program));
    const r = spawnSync(path, args, {
      cwd: folder, stdio: [input, 'pipe', 'pipe'], env: { PATH: process.env.PATH, LC_ALL: 'C' }, maxBuffer: 1 << 30,
    });
    closeSync(input);
    if (r.error) throw r.error;
    const named = (b) => Buffer.from(b.toString('latin1').replaceAll(path, program), 'latin1');
    return { stdout: named(r.stdout), stderr: named(r.stderr), exitCode: r.status };
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
}

// What the fixtures tool prints, read as JSON.
export function fixtures(...words) {
  return JSON.parse(execFileSync(setting('DOSTEXT_FIXTURES'), words, { maxBuffer: 1 << 28 }).toString());
}

// A keyword dump's build stamp, which differs between any two builds.
export function stamp_hidden(bytes) {
  return Buffer.from(bytes.toString('latin1')
    .replace(/\r\nCompiled \d\d:\d\d:\d\d \/ [A-Z][a-z][a-z] \d\d \d{4}\r\n/, '\r\nCompiled {STAMP}\r\n'), 'latin1');
}

// Bytes as text for comparing, every byte but line feed and printable
// ASCII written \xNN (a backslash too), so that a failure shows CR, NUL and
// the rest, line by line.
export function visible(bytes) {
  return Buffer.from(bytes).toString('latin1')
    .replace(/[^\n\x20-\x5b\x5d-\x7e]/g, (c) => `\\x${c.charCodeAt(0).toString(16).padStart(2, '0')}`);
}
