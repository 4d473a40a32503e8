// The page in Chromium, used as a person uses it: its load (size, time to
// the first output), typing into rustik's box, abctally's chart and its
// turning indicator on the page's screen, wordsift's controls and the
// command line they show, and saving an output byte for byte.
import assert from 'node:assert/strict';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { after, before, test } from 'node:test';
import { gzipSync } from 'node:zlib';
import { fixtures, open_page, run_in_page, run_native, setting } from './harness.mjs';

let session, page;
const scratch = mkdtempSync(join(tmpdir(), 'dostext-page-'));
before(async () => {
  session = await open_page();
  page = session.page;
});
after(async () => {
  await session?.close();
  rmSync(scratch, { recursive: true, force: true });
});

// Text as the page shows a program's output: CR LF as one line end.
const shown = (bytes) => Buffer.from(bytes).toString('latin1').replaceAll('\r\n', '\n');
// Rows as a terminal test compares them: trailing blanks and blank rows at
// the end dropped.
const rows_of = (rows) => {
  const trimmed = rows.map((r) => r.replace(/ +$/, ''));
  while (trimmed.length && trimmed.at(-1) === '') trimmed.pop();
  return trimmed;
};
const fox = Buffer.from('The quick brown fox jumps over the lazy dog.\n');

test('the page and all it loads are at most 1 MiB compressed, and it shows its first output within 1 s', async (t) => {
  const fresh = await session.browser.newPage();
  const loaded = new Set();
  fresh.on('requestfinished', (r) => loaded.add(new URL(r.url()).pathname));
  await fresh.goto(session.server.url);
  await fresh.waitForFunction(() => performance.getEntriesByName('dostext-first-output').length > 0);
  const first_output = await fresh.evaluate(() => performance.getEntriesByName('dostext-first-output')[0].startTime);
  await fresh.evaluate(() => window.dostext.ready);
  // The service worker's script is fetched by the browser, not the page.
  loaded.add('/sw.js');
  let raw = 0, compressed = 0;
  for (const path of loaded) {
    const bytes = readFileSync(join(setting('DOSTEXT_SITE'), path === '/' ? 'index.html' : path.slice(1)));
    raw += bytes.length;
    compressed += gzipSync(bytes, { level: 9 }).length;
  }
  await fresh.close();
  t.diagnostic(`loaded ${loaded.size} files: ${raw} bytes, ${compressed} gzip -9; first output ${first_output.toFixed(0)} ms after the request`);
  for (const needed of ['/rustik.wasm', '/abctally.wasm', '/wordsift.wasm', '/worker.js', '/vendor/xterm/xterm.mjs'])
    assert.ok(loaded.has(needed), `${needed} loaded`);
  assert.ok(compressed <= 1 << 20, `${compressed} bytes compressed`);
  assert.ok(first_output < 1000, `first output after ${first_output} ms`);
});

test('text typed into rustik\'s box comes out translated as it is typed', async () => {
  const box = page.locator('#rustik-input');
  await box.fill('');
  await box.focus();
  const lines = ['It isn\'t nothing, just a toy.', 'Something is coming (hello) ok :) bye'];
  let typed = '';
  for (const line of lines) {
    typed += line + '\n';
    await page.keyboard.type(line);
    await page.keyboard.press('Enter');
    const expected = shown(run_native('rustik', [], { stdin: Buffer.from(typed) }).stdout);
    await page.waitForFunction((e) => document.getElementById('rustik-output').textContent === e, expected);
  }
  assert.match(await page.locator('#rustik-exit').textContent(), /^exit code 1: The input has been translated to its end\.$/);
});

test('abctally given a file shows the chart on the page\'s screen, as the README shows it', async () => {
  const [readme] = fixtures('examples', join(setting('DOSTEXT_SOURCE'), 'README.md'));
  const example = readme.sessions.flatMap((s) => s.commands).find((c) => c.command === 'abctally fox.txt');
  await page.locator('#abctally-file').setInputFiles({ name: 'fox.txt', mimeType: 'text/plain', buffer: fox });
  await page.waitForFunction(() => /^exit code/.test(document.getElementById('abctally-exit').textContent));
  assert.equal(await page.locator('#abctally-exit').textContent(), 'exit code 0: The chart has been shown.');
  assert.equal(await page.locator('#abctally-command').textContent(), 'abctally fox.txt');
  const screen = await page.evaluate(() => window.dostext.screenRows());
  assert.equal(screen.length, 25);
  assert.deepEqual(rows_of(screen), example.shown);
  // Saved, its output is what it wrote to standard output, as redirected.
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#abctally-save').click()]);
  assert.equal(readFileSync(await download.path()).toString('latin1'),
    run_native('abctally', ['fox.txt'], { files: { 'fox.txt': fox } }).stdout.toString('latin1'));
});

test('rustik runs over a chosen file, and its button shows the keyword table', async () => {
  const text = Buffer.from('Huh? My mother and father replied.\r\nSINGING in the RAIN\x1a not this', 'latin1');
  await page.locator('#rustik-file').setInputFiles({ name: 'talk.txt', mimeType: 'text/plain', buffer: text });
  const native = run_native('rustik', [], { stdin: text });
  await page.waitForFunction((e) => document.getElementById('rustik-output').textContent === e, shown(native.stdout));
  assert.equal(await page.locator('#rustik-command').textContent(), 'rustik < talk.txt');
  await page.locator('#rustik-table').click();
  await page.waitForFunction(() => /^exit code 2/.test(document.getElementById('rustik-exit').textContent));
  assert.equal(await page.locator('#rustik-command').textContent(), 'rustik /w');
  assert.equal(await page.locator('#rustik-exit').textContent(), 'exit code 2: The keyword table has been printed.');
  assert.match(await page.locator('#rustik-output').textContent(), /^Word Dump for rustik [\s\S]*^NOTHING <---> nary a thang$/m);
});

test('a huge output is shown in part, and saved whole', async () => {
  const text = Buffer.from('it is nothing at all\n'.repeat(150000));
  await page.locator('#rustik-file').setInputFiles({ name: 'huge.txt', mimeType: 'text/plain', buffer: text });
  await page.waitForFunction(() => document.getElementById('rustik-command').textContent === 'rustik < huge.txt');
  const native = run_native('rustik', [], { stdin: text });
  const shown_text = await page.locator('#rustik-output').textContent();
  assert.ok(shown_text.endsWith(`\n[the first 1048576 of ${native.stdout.length} bytes are shown; Save the output keeps them all]`));
  assert.ok(shown(native.stdout).startsWith(shown_text.slice(0, shown_text.lastIndexOf('\n['))));
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#rustik-save').click()]);
  assert.equal(download.suggestedFilename(), 'rustik-huge.txt');
  assert.deepEqual(readFileSync(await download.path()), native.stdout);
});

test('a file dropped on abctally\'s place is charted', async () => {
  const dropped = await page.evaluateHandle(() => {
    const data = new DataTransfer();
    data.items.add(new File(['Zebras zigzag.'], 'zoo.txt', { type: 'text/plain' }));
    return data;
  });
  await page.locator('#abctally-exit').evaluate((e) => { e.textContent = ''; });
  await page.dispatchEvent('#abctally-drop', 'dragover', { dataTransfer: dropped });
  await page.dispatchEvent('#abctally-drop', 'drop', { dataTransfer: dropped });
  await page.waitForFunction(() => /^exit code/.test(document.getElementById('abctally-exit').textContent));
  const rows = rows_of(await page.evaluate(() => window.dostext.screenRows()));
  assert.equal(rows[0], 'Letter Frequency Chart for zoo.txt:');
  assert.match(rows[1], /^Z = 3 +[A-Y] = \d+$/);
});

test('abctally\'s indicator turns on the cleared screen while it reads a large file, then the chart replaces it', async (t) => {
  const big = join(scratch, 'big.txt');
  writeFileSync(big, Buffer.alloc(256 << 20, 'The quick brown fox jumps over the lazy dog. '));
  // Every state of the screen until the run ends: the indicator's cell.
  await page.evaluate(() => { window.indicator_seen = new Promise((resolve) => {
    const cells = [];
    const exit = document.getElementById('abctally-exit');
    exit.textContent = '';
    const stop = window.dostext.watchScreen((rows) => {
      const reading = rows.findIndex((r) => r.startsWith('Reading file, please wait....'));
      if (reading >= 0) cells.push({ row: reading, cell: rows[reading].slice(29, 30), others: rows.filter((r, i) => i !== reading && r.trim()).length });
    });
    new MutationObserver((changes, observer) => {
      if (!/^exit code/.test(exit.textContent)) return;
      observer.disconnect();
      stop();
      resolve({ cells, rows: window.dostext.screenRows() });
    }).observe(exit, { childList: true, characterData: true, subtree: true });
  }); });
  await page.locator('#abctally-file').setInputFiles(big);
  const seen = await page.evaluate(() => window.indicator_seen);
  // The cell is blank until the first step is drawn.
  const turns = new Set(seen.cells.map((c) => c.cell).filter((c) => c !== ''));
  t.diagnostic(`${seen.cells.length} screens while reading, indicator showed: ${[...turns].join(' ')}`);
  assert.ok(seen.cells.length > 0, 'the screen said it was reading');
  assert.ok(seen.cells.every((c) => c.row === 0 && c.others === 0), 'on a cleared screen, at its top');
  assert.ok([...turns].every((c) => '|/-\\'.includes(c)), [...turns].join(''));
  assert.ok(turns.size >= 2, `the indicator turned: ${[...turns].join('')}`);
  assert.equal(rows_of(seen.rows)[0], 'Letter Frequency Chart for big.txt:');
});

// A shell's words of a command line as the page shows it.
function words_of(line) {
  const words = [];
  for (const m of line.matchAll(/'((?:[^']|'\\'')*)'|(\S+)/g)) words.push(m[1] !== undefined ? m[1].replaceAll("'\\''", "'") : m[2]);
  return words;
}

test('wordsift\'s controls make the command line they show, and its report is that command\'s', async () => {
  const binary = Buffer.concat([Buffer.from('\x7fELF\0\0\x01'), Buffer.from('hello world of words\0\xff\xfeWORDSIFT here\r\nabc de', 'latin1')]);
  const name = 'odd name.bin';
  await page.locator('#wordsift-file').setInputFiles({ name, mimeType: 'application/octet-stream', buffer: binary });
  const settings = [
    { length: '', ticks: [], args: [] },
    { length: '4', ticks: ['#wordsift-s'], args: ['4', '/S'] },
    { length: '5', ticks: ['#wordsift-q', '#wordsift-s', '#wordsift-e'], args: ['5', '/Q', '/S', '/E'] },
    { length: '3', ticks: ['#wordsift-help'], args: ['3', '/?'] },
  ];
  for (const s of settings) {
    await page.locator('#wordsift-length').fill(s.length);
    for (const box of ['#wordsift-q', '#wordsift-s', '#wordsift-e', '#wordsift-help'])
      await page.locator(box).setChecked(s.ticks.includes(box));
    const command = await page.locator('#wordsift-command').textContent();
    assert.deepEqual(words_of(command), ['wordsift', name, ...s.args], command);
    await page.locator('#wordsift-exit').evaluate((e) => { e.textContent = ''; });
    await page.locator('#wordsift-run').press('Enter');
    await page.waitForFunction(() => document.getElementById('wordsift-exit').textContent !== '');
    const native = run_native('wordsift', words_of(command).slice(1), { files: { [name]: binary } });
    assert.equal(await page.locator('#wordsift-output').textContent(), shown(Buffer.concat([native.stdout, native.stderr])), command);
    assert.match(await page.locator('#wordsift-exit').textContent(), new RegExp(`^exit code ${native.exitCode}: `));
  }
});

test('an output saved from the page holds the program\'s bytes, CR LF included', async () => {
  await page.locator('#wordsift-length').fill('3');
  for (const box of ['#wordsift-q', '#wordsift-s', '#wordsift-e', '#wordsift-help']) await page.locator(box).setChecked(false);
  await page.locator('#wordsift-exit').evaluate((e) => { e.textContent = ''; });
  await page.locator('#wordsift-run').click();
  await page.waitForFunction(() => document.getElementById('wordsift-exit').textContent !== '');
  const [download] = await Promise.all([page.waitForEvent('download'), page.locator('#wordsift-save').click()]);
  const saved = readFileSync(await download.path());
  const binary = Buffer.concat([Buffer.from('\x7fELF\0\0\x01'), Buffer.from('hello world of words\0\xff\xfeWORDSIFT here\r\nabc de', 'latin1')]);
  const native = run_native('wordsift', ['odd name.bin', '3'], { files: { 'odd name.bin': binary } });
  assert.ok(saved.includes('\r\n'));
  assert.deepEqual(saved, native.stdout);
});

test('the README\'s script example gives what its comment says', async () => {
  const readme = readFileSync(join(setting('DOSTEXT_SOURCE'), 'README.md'), 'utf8');
  const lines = readme.match(/```js\n([\s\S]*?)\n```/)[1].split('\n');
  const claim = lines.at(-1).match(/^new TextDecoder\(\)\.decode\(stdout\);\s+\/\/ (".*"), exitCode (\d+)$/);
  assert.ok(claim, `the example ends in a line that decodes stdout, with what it gives in a comment: ${lines.at(-1)}`);
  const got = await page.evaluate(`(async () => { ${lines.slice(0, -1).join('\n')}\n return [new TextDecoder().decode(stdout), exitCode]; })()`);
  assert.deepEqual(got, [JSON.parse(claim[1]), Number(claim[2])]);
});

test('the page is used with the keyboard alone: Tab reaches wordsift\'s switches, Space ticks one, Enter runs it', async () => {
  await page.locator('#wordsift-length').fill('');
  for (const box of ['#wordsift-q', '#wordsift-s', '#wordsift-e', '#wordsift-help']) await page.locator(box).setChecked(false);
  await page.locator('#wordsift-length').focus();
  await page.keyboard.type('4');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'wordsift-q');
  await page.keyboard.press('Space');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  await page.keyboard.press('Tab');
  assert.equal(await page.evaluate(() => document.activeElement.id), 'wordsift-run');
  await page.locator('#wordsift-exit').evaluate((e) => { e.textContent = ''; });
  await page.keyboard.press('Enter');
  await page.waitForFunction(() => document.getElementById('wordsift-exit').textContent !== '');
  assert.equal(await page.locator('#wordsift-command').textContent(), "wordsift 'odd name.bin' 4 /Q");
  const order = await page.evaluate(() => {
    const ids = [];
    for (const e of document.querySelectorAll('a, button, input, textarea, [tabindex]')) if (e.tabIndex >= 0 && e.id) ids.push(e.id);
    return ids;
  });
  for (const id of ['rustik-input', 'rustik-file', 'rustik-table', 'abctally-file', 'abctally-paste-run', 'wordsift-file', 'wordsift-save'])
    assert.ok(order.includes(id), `${id} can be reached with Tab`);
});

test('on a phone\'s screen the page fits its width, the 80x25 screen scrolling within its frame', async () => {
  const phone = await session.browser.newPage({ viewport: { width: 390, height: 844 }, isMobile: true, hasTouch: true });
  await phone.goto(session.server.url);
  await phone.evaluate(() => window.dostext.ready);
  const widths = await phone.evaluate(() => ({ page: document.documentElement.scrollWidth, view: window.innerWidth }));
  await phone.close();
  assert.ok(widths.page <= widths.view, `the page is ${widths.page} px wide on a ${widths.view} px screen`);
});

test('once loaded, the page works offline: reloaded with no network, it runs the programs, abctally on its screen too', async () => {
  const context = await session.browser.newContext();
  try {
    const offline = await context.newPage();
    await offline.goto(session.server.url);
    await offline.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller)
        await new Promise((resolve) => navigator.serviceWorker.addEventListener('controllerchange', resolve, { once: true }));
    });
    await context.setOffline(true);
    await offline.reload();
    await offline.evaluate(() => window.dostext.ready);
    const { stdout } = await run_in_page(offline, 'rustik', [], { stdin: Buffer.from('it is nothing\n') });
    assert.equal(stdout.toString('latin1'), 'hit is nary a thang\r\n');
    await offline.locator('#abctally-paste-run').click();
    await offline.waitForFunction(() => /^exit code/.test(document.getElementById('abctally-exit').textContent));
    assert.equal((await offline.evaluate(() => window.dostext.screenRows()))[0].trimEnd(), 'Letter Frequency Chart for pasted.txt:');
  } finally {
    await context.close();
  }
});

test('the page reported no errors', () => {
  assert.deepEqual(session.problems, []);
});
