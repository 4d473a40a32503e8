// Every example session of the README and the manual pages, run through
// the page's window.dostext.run in Chromium: each run of a program gives
// the bytes the native program gives for the same input (standard output,
// standard error, exit code), and what a command leaves on the screen,
// where that is plain output, is what the text shows. The sessions of a
// text run in order in one folder, as a reader would try them; the few
// shell commands they use (echo, cat, head, |, <, >, 2>) are played here.
import assert from 'node:assert/strict';
import { join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { fixtures, open_page, run_in_page, run_native, setting, stamp_hidden, visible } from './harness.mjs';

const programs = ['rustik', 'abctally', 'wordsift'];
let session;
before(async () => { session = await open_page(); });
after(async () => { await session?.close(); });

// A command line's words and operators: "..." and '...' quote, and | < > 2>
// stand alone.
function tokens(line) {
  const out = [];
  for (const m of line.matchAll(/\s*(?:(2>|[|<>])|"((?:[^"\\]|\\.)*)"|'([^']*)'|([^\s|<>"']+))/g)) {
    if (m[1]) out.push({ op: m[1] });
    else out.push({ word: m[2] !== undefined ? m[2].replace(/\\(.)/g, '$1') : m[3] ?? m[4] });
  }
  return out;
}

// The stages of a pipeline, each its words and redirections.
function pipeline(line) {
  const stages = [{ words: [] }];
  const list = tokens(line);
  for (let i = 0; i < list.length; ++i) {
    const t = list[i], stage = stages.at(-1);
    if (t.op === '|') stages.push({ words: [] });
    else if (t.op) stage[t.op] = list[++i].word;
    else stage.words.push(t.word);
  }
  return stages;
}

const text = (bytes) => Buffer.from(bytes).toString('latin1');
const rows_of = (bytes) => {
  const rows = text(bytes).replaceAll('\r\n', '\n').split('\n').map((r) => r.replace(/ +$/, ''));
  while (rows.length && rows.at(-1) === '') rows.pop();
  return rows;
};

// Runs one command line in folder (a Map of names to bytes); returns what
// reaches the screen and whether it is plain output a text shows as is.
async function play(line, folder, where) {
  let input = Buffer.alloc(0), screen = Buffer.alloc(0), plain = true;
  const stages = pipeline(line);
  for (const [n, stage] of stages.entries()) {
    const [name, ...args] = stage.words;
    if (stage['<'] !== undefined) input = folder.get(stage['<']);
    let out, err = Buffer.alloc(0);
    if (name === 'echo') out = Buffer.from(args.join(' ') + '\n');
    else if (name === 'cat') out = Buffer.concat(args.map((f) => folder.get(f)));
    else if (name === 'head' && /^-\d+$/.test(args[0])) {
      out = Buffer.from(text(folder.get(args[1])).split(/(?<=\n)/).slice(0, Number(args[0].slice(1))).join(''), 'latin1');
    } else if (programs.includes(name)) {
      const files = Object.fromEntries(folder);
      const page = await run_in_page(session.page, name, args, { stdin: input, files });
      const native = run_native(name, args, { stdin: input, files });
      const what = `${where}: ${line}`;
      assert.equal(visible(stamp_hidden(page.stdout)), visible(stamp_hidden(native.stdout)), `${what}: standard output`);
      assert.equal(visible(page.stderr), visible(native.stderr), `${what}: standard error`);
      assert.equal(page.exitCode, native.exitCode, `${what}: exit code`);
      ({ stdout: out, stderr: err } = page);
      // On a terminal abctally draws its screen; what it leaves there is
      // the terminal tests' to check.
      if (name === 'abctally' && stage['>'] === undefined && n === stages.length - 1) plain = false;
    } else {
      assert.fail(`${where}: "${line}" uses ${name}, which these tests cannot run`);
    }
    if (stage['2>'] === undefined) screen = Buffer.concat([screen, err]);
    else if (stage['2>'] !== '/dev/null') folder.set(stage['2>'], err);
    if (stage['>'] !== undefined) {
      folder.set(stage['>'], out);
      out = Buffer.alloc(0);
    }
    if (n === stages.length - 1) screen = Buffer.concat([screen, out]);
    input = out;
  }
  return { screen, plain };
}

const texts = [join(setting('DOSTEXT_SOURCE'), 'README.md'), ...programs.map((p) => join(setting('DOSTEXT_MAN'), `${p}.1`))];
describe('the examples of the README and the manual pages give in the page the bytes the native programs give', () => {
  for (const { text: path, sessions } of fixtures('examples', ...texts)) {
    test(path.split('/').at(-1), async (t) => {
      const folder = new Map();
      let commands = 0;
      for (const s of sessions) {
        assert.equal(s.problem, '');
        for (const c of s.commands) {
          const { screen, plain } = await play(c.command, folder, s.where);
          if (plain) assert.deepEqual(rows_of(screen), c.shown, `${s.where}: ${c.command}`);
          ++commands;
        }
      }
      t.diagnostic(`${sessions.length} sessions, ${commands} commands`);
    });
  }
});
