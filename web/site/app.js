// The page: each program's controls, its output and exit code, and saving
// the output byte for byte. The programs themselves run in workers
// (dostext.js); window.dostext is for scripts and the page's tests.
import * as dostext from './dostext.js';
import { Terminal } from './vendor/xterm/xterm.mjs';

const $ = (id) => document.getElementById(id);
const meanings = fetch(new URL('exit-codes.json', import.meta.url)).then((r) => r.json());

// The PC's character set for the bytes past 127, as a DOS screen shows them.
const cp437_high =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀' +
  'αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';
// Output as text to read: a CR LF pair is one line end, other control
// bytes but tab and line feed shown as the pictures of their names.
function readable(bytes) {
  let text = '';
  for (let i = 0; i < bytes.length; ++i) {
    const b = bytes[i];
    if (b === 13 && bytes[i + 1] === 10) continue;
    if (b >= 128) text += cp437_high[b - 128];
    else if (b < 32 && b !== 9 && b !== 10) text += String.fromCharCode(0x2400 + b);
    else if (b === 127) text += '\u2421';
    else text += String.fromCharCode(b);
  }
  return text;
}

// A command line as a shell would take it back: words with blanks or
// quotes quoted.
const quoted = (w) => (w === '' || /[\s"'\\$`|&;<>()]/.test(w) ? `'${w.replaceAll("'", "'\\''")}'` : w);
const command_line = (program, args) => [program, ...args.map(quoted)].join(' ');

// An output shown on the page: its first MiB, so that a huge one keeps the
// page quick; saving gives all of it.
const shown_bytes = 1 << 20;
function show_output(where, stdout, stderr) {
  const total = stdout.length + stderr.length;
  let text = readable(stdout.subarray(0, shown_bytes)) + readable(stderr.subarray(0, Math.max(0, shown_bytes - stdout.length)));
  if (total > shown_bytes) text += `\n[the first ${shown_bytes} of ${total} bytes are shown; Save the output keeps them all]`;
  where.textContent = text;
}

async function show_exit(where, program, code) {
  const meaning = (await meanings)[program]?.[code] ?? 'no meaning given in the manual';
  where.textContent = `exit code ${code}: ${meaning}`;
}

// The Save button of a program: the bytes of its last output, as a file.
function saver(button, file_name) {
  let bytes = null;
  button.addEventListener('click', () => {
    const url = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
    const a = Object.assign(document.createElement('a'), { href: url, download: file_name() });
    document.body.append(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 10000);
  });
  return (output) => {
    bytes = output;
    button.disabled = false;
  };
}

async function file_bytes(file) {
  return new Uint8Array(await file.arrayBuffer());
}

// --- rustik ------------------------------------------------------------------
{
  const input = $('rustik-input'), output = $('rustik-output'), exit = $('rustik-exit'), command = $('rustik-command');
  let source = 'typed';
  const keep = saver($('rustik-save'), () => (source === 'typed' ? 'rustik.txt' : `rustik-${source}`));
  // One run at a time: what is asked meanwhile waits, and only the latest
  // of it runs (a keystroke's run makes the one before it moot).
  let running = false, waiting = null;
  const translate = async (stdin, args, shown) => {
    if (running) {
      waiting = [stdin, args, shown];
      return;
    }
    running = true;
    try {
      const { stdout, stderr, exitCode } = await dostext.run('rustik', args, { stdin });
      if (waiting) return;
      command.textContent = shown;
      show_output(output, stdout, stderr);
      keep(stdout);
      await show_exit(exit, 'rustik', exitCode);
      if (performance.getEntriesByName('dostext-first-output').length === 0) performance.mark('dostext-first-output');
    } catch (e) {
      output.textContent = String(e.message ?? e);
    } finally {
      running = false;
      const next = waiting;
      waiting = null;
      if (next) translate(...next);
    }
  };
  const typed = () => {
    source = 'typed';
    translate(new TextEncoder().encode(input.value), [], 'rustik');
  };
  input.addEventListener('input', typed);
  $('rustik-file').addEventListener('change', async (e) => {
    const file = e.target.files[0];
    if (!file) return;
    source = file.name;
    translate(await file_bytes(file), [], `rustik < ${quoted(file.name)}`);
  });
  $('rustik-table').addEventListener('click', () => {
    source = 'keywords.txt';
    translate(new Uint8Array(0), ['/w'], 'rustik /w');
  });
  dostext.ready.then(typed);
}

// --- abctally ----------------------------------------------------------------
const screen = new Terminal({
  cols: 80, rows: 25, disableStdin: true, cursorBlink: false, scrollback: 0, convertEol: false,
  fontFamily: '"DejaVu Sans Mono", ui-monospace, monospace', fontSize: 15,
  theme: { background: '#000000', foreground: '#c0c0c0' },
});
screen.open($('abctally-screen'));
{
  const exit = $('abctally-exit'), command = $('abctally-command');
  let name = 'chart.txt', running = null;
  const keep = saver($('abctally-save'), () => `abctally-${name}`);
  const chart = async (file_name, bytes) => {
    running?.stop();
    name = file_name;
    command.textContent = command_line('abctally', [file_name]);
    exit.textContent = 'running…';
    screen.reset();
    const run = dostext.onScreen('abctally', [file_name], {
      files: { [file_name]: bytes }, columns: 80, rows: 25, write: (b) => screen.write(b),
    });
    running = run;
    try {
      const { stdout, exitCode } = await run.done;
      // The screen shows what was written once it has drawn it.
      await new Promise((resolve) => screen.write('', resolve));
      keep(stdout);
      await show_exit(exit, 'abctally', exitCode);
    } catch (e) {
      if (running === run) exit.textContent = String(e.message ?? e);
    } finally {
      if (running === run) running = null;
    }
  };
  // The name a program can take: a chosen file's, without folders or
  // characters that would make a command line hard to read.
  const name_of = (file) => file.name.replace(/[\/\\]/g, '_') || 'file';
  $('abctally-file').addEventListener('change', async (e) => {
    const file = e.target.files[0];
    if (file) chart(name_of(file), await file_bytes(file));
  });
  $('abctally-paste-run').addEventListener('click', () =>
    chart('pasted.txt', new TextEncoder().encode($('abctally-paste').value)));
  const drop = $('abctally-drop');
  drop.addEventListener('dragover', (e) => {
    e.preventDefault();
    drop.classList.add('over');
  });
  drop.addEventListener('dragleave', () => drop.classList.remove('over'));
  drop.addEventListener('drop', async (e) => {
    e.preventDefault();
    drop.classList.remove('over');
    const file = e.dataTransfer.files[0];
    if (file) chart(name_of(file), await file_bytes(file));
  });
}

// --- wordsift ----------------------------------------------------------------
{
  const form = $('wordsift-form'), output = $('wordsift-output'), exit = $('wordsift-exit'), command = $('wordsift-command');
  const length = $('wordsift-length');
  const switches = ['wordsift-q', 'wordsift-s', 'wordsift-e', 'wordsift-help'].map($);
  let file = null;
  const keep = saver($('wordsift-save'), () => `wordsift-${file?.name ?? 'output'}.txt`);
  // The arguments the controls make: the file, the length if given, then
  // each switch ticked, in the order the help screen lists them.
  const args = () => {
    const words = [file ? file.name : 'FILE'];
    if (length.value.trim() !== '') words.push(length.value.trim());
    for (const s of switches) if (s.checked) words.push(s.value);
    return words;
  };
  const show_command = () => {
    command.textContent = command_line('wordsift', args());
  };
  form.addEventListener('input', show_command);
  $('wordsift-file').addEventListener('change', (e) => {
    file = e.target.files[0] ?? null;
    show_command();
    if (file) form.requestSubmit();
  });
  form.addEventListener('submit', async (e) => {
    e.preventDefault();
    show_command();
    if (!file) {
      output.textContent = 'Choose a file first.';
      return;
    }
    try {
      const { stdout, stderr, exitCode } = await dostext.run('wordsift', args(), {
        files: { [file.name]: await file_bytes(file) },
      });
      show_output(output, stdout, stderr);
      keep(stdout);
      await show_exit(exit, 'wordsift', exitCode);
    } catch (e) {
      output.textContent = String(e.message ?? e);
    }
  });
  show_command();
}

function screen_rows() {
  const buffer = screen.buffer.active, rows = [];
  for (let r = 0; r < screen.rows; ++r) rows.push(buffer.getLine(buffer.viewportY + r)?.translateToString(true) ?? '');
  return rows;
}

// For scripts and the page's tests.
window.dostext = {
  run: dostext.run,
  ready: dostext.ready,
  // The screen's rows as text, as a terminal test reads a terminal.
  screenRows: screen_rows,
  // Calls seen(rows) each time what was written to the screen has been
  // taken in; returns a function that stops it.
  watchScreen: (seen) => {
    const watch = screen.onWriteParsed(() => seen(screen_rows()));
    return () => watch.dispose();
  },
};
dostext.ready.then(
  () => { $('status').textContent = ''; },
  (e) => { $('status').textContent = `The programs could not be loaded: ${e.message}`; });
// Offline once loaded: where the browser allows a service worker (https,
// or this machine's own address), it keeps the page's files.
if ('serviceWorker' in navigator) navigator.serviceWorker.register('sw.js').catch(() => {});
