// Puts the page together in one folder that any static server can serve:
//   node web/tools/build-site.mjs WASM_DIR OUT_DIR
// the page's own files (web/site/), the three programs from WASM_DIR, the
// parts of the npm packages it loads (from web/node_modules, npm ci) with
// their licences, and exit-codes.json: each exit code's meaning, read from
// the manual pages' EXIT STATUS sections. Last, sw.js gets the list of the
// page's files and a hash of them all, for its offline cache.
import { createHash } from 'node:crypto';
import { chmodSync, copyFileSync, mkdirSync, readFileSync, readdirSync, rmSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const [wasm_dir, out] = process.argv.slice(2);
if (!wasm_dir || !out) {
  console.error('usage: build-site.mjs WASM_DIR OUT_DIR');
  process.exit(2);
}
const web = join(dirname(fileURLToPath(import.meta.url)), '..');
const source = join(web, '..');
const modules = join(web, 'node_modules');
const programs = ['rustik', 'abctally', 'wordsift'];

// A file of the page: served, never run, so never executable (as a
// linker leaves a .wasm).
function copy(from, to) {
  mkdirSync(dirname(to), { recursive: true });
  copyFileSync(from, to);
  chmodSync(to, 0o644);
}

rmSync(out, { recursive: true, force: true });
mkdirSync(out, { recursive: true });
for (const name of readdirSync(join(web, 'site'))) copy(join(web, 'site', name), join(out, name));
copy(join(web, 'THIRD-PARTY'), join(out, 'THIRD-PARTY'));
for (const program of programs) copy(join(wasm_dir, `${program}.wasm`), join(out, `${program}.wasm`));

// The shim's modules as published (it imports its own files by name), and
// xterm's module without its source map, which the page never loads.
const shim = join(modules, '@bjorn3/browser_wasi_shim');
for (const name of readdirSync(join(shim, 'dist')).filter((n) => n.endsWith('.js')))
  copy(join(shim, 'dist', name), join(out, 'vendor/browser_wasi_shim', name));
for (const name of ['LICENSE-MIT', 'LICENSE-APACHE']) copy(join(shim, name), join(out, 'vendor/browser_wasi_shim', name));
const xterm = join(modules, '@xterm/xterm');
mkdirSync(join(out, 'vendor/xterm'), { recursive: true });
writeFileSync(join(out, 'vendor/xterm/xterm.mjs'),
  readFileSync(join(xterm, 'lib/xterm.mjs'), 'utf8').replace(/\n\/\/# sourceMappingURL=\S+\s*$/, '\n'));
copy(join(xterm, 'css/xterm.css'), join(out, 'vendor/xterm/xterm.css'));
copy(join(xterm, 'LICENSE'), join(out, 'vendor/xterm/LICENSE'));

// A page's EXIT STATUS: `.TP`, `.B code`, then the meaning's lines, up to
// the next macro; the escapes a page uses in plain text read as printed.
function exit_codes(page) {
  const lines = readFileSync(page, 'utf8').split('\n');
  const start = lines.indexOf('.SH "EXIT STATUS"');
  if (start < 0) throw new Error(`${page}: no EXIT STATUS section`);
  const codes = {};
  let code = null;
  for (const line of lines.slice(start + 1)) {
    if (line.startsWith('.SH')) break;
    const b = line.match(/^\.B (\d+)$/);
    if (b) code = b[1];
    else if (line.startsWith('.')) code = line === '.TP' ? null : code;
    else if (code !== null) codes[code] = ((codes[code] ?? '') + ' ' + line.replace(/\\-/g, '-').replace(/\\&/g, '')).trim();
  }
  if (Object.keys(codes).length === 0) throw new Error(`${page}: no exit codes in EXIT STATUS`);
  return codes;
}
const meanings = Object.fromEntries(programs.map((p) => [p, exit_codes(join(source, 'man', `${p}.1.in`))]));
writeFileSync(join(out, 'exit-codes.json'), JSON.stringify(meanings, null, 1) + '\n');

// Every file the page may load, by its path in the folder, sorted.
function files_under(dir, prefix = '') {
  return readdirSync(dir, { withFileTypes: true }).flatMap((e) =>
    e.isDirectory() ? files_under(join(dir, e.name), `${prefix}${e.name}/`) : [`${prefix}${e.name}`]).sort();
}
const served = files_under(out).filter((f) => f !== 'sw.js');
const hash = createHash('sha256');
for (const f of served) hash.update(f).update('\0').update(readFileSync(join(out, f)));
const worker = readFileSync(join(out, 'sw.js'), 'utf8')
  .replace('@SITE_HASH@', hash.digest('hex').slice(0, 16))
  .replace('@SITE_FILES@', ['./', ...served.map((f) => `./${f}`)].map((f) => JSON.stringify(f)).join(', '));
writeFileSync(join(out, 'sw.js'), worker);
