// The project's table of cases (tests/cases/program_cases.cpp, printed by
// web_fixtures), each run through the page's window.dostext.run in
// Chromium: it gives the bytes the table expects ({PROGRAM} being the
// program's name, as the page gives it), and the bytes the native program
// gives for the same files and input.
import assert from 'node:assert/strict';
import { after, before, describe, test } from 'node:test';
import { fixtures, open_page, run_in_page, run_native, stamp_hidden, visible } from './harness.mjs';

let session;
before(async () => { session = await open_page(); });
after(async () => { await session?.close(); });

const bytes = (b64) => Buffer.from(b64, 'base64');
const text = visible;

describe('the table of cases in the page', () => {
  for (const c of fixtures('cases')) {
    test(c.name, async () => {
      const input = { stdin: bytes(c.input), files: Object.fromEntries(c.files.map(([n, b]) => [n, bytes(b)])) };
      const page = await run_in_page(session.page, c.program, c.args, input);
      const expected = (b64) => text(Buffer.from(bytes(b64).toString('latin1').replaceAll('{PROGRAM}', c.program), 'latin1'));
      assert.equal(text(stamp_hidden(page.stdout)), expected(c.out), 'standard output as the table has it');
      assert.equal(text(page.stderr), expected(c.err), 'standard error as the table has it');
      assert.equal(page.exitCode, c.exitCode, 'exit code as the table has it');
      const native = run_native(c.program, c.args, input);
      assert.equal(text(stamp_hidden(page.stdout)), text(stamp_hidden(native.stdout)), 'standard output as native');
      assert.equal(text(page.stderr), text(native.stderr), 'standard error as native');
      assert.equal(page.exitCode, native.exitCode, 'exit code as native');
    });
  }
});
