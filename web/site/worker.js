// Runs the programs, WASI preview1 programs, off the page's thread, so that
// the page never waits on them. Each message is one run:
//   {id, program, args, stdin, files, screen}
// files maps names (a/b for a file in a folder) to bytes; they stand in the
// program's current folder. Without screen, standard output and error are
// kept as files would keep them and sent back when the program ends:
//   {id, stdout, stderr, exitCode}
// With screen (COLUMNS, LINES), both are a terminal of that size: what the
// program writes goes out as it writes it, {id, stream: 1 or 2, bytes},
// before the same closing message.
import { ConsoleStdout, Directory, Fd, File, Inode, OpenFile, PreopenDirectory, WASI, wasi }
  from './vendor/browser_wasi_shim/index.js';

const compiled = new Map();
function module_of(program) {
  if (!compiled.has(program))
    compiled.set(program, WebAssembly.compileStreaming(fetch(new URL(`${program}.wasm`, import.meta.url))));
  return compiled.get(program);
}

// Output kept as a file keeps it: a regular file (no terminal), its bytes
// gathered in the blocks written and joined once at the end.
class KeptOutput extends Fd {
  constructor() {
    super();
    this.ino = Inode.issue_ino();
    this.blocks = [];
    this.size = 0;
  }
  fd_fdstat_get() {
    const fdstat = new wasi.Fdstat(wasi.FILETYPE_REGULAR_FILE, 0);
    fdstat.fs_rights_base = BigInt(wasi.RIGHTS_FD_WRITE);
    return { ret: 0, fdstat };
  }
  fd_filestat_get() {
    return { ret: 0, filestat: new wasi.Filestat(this.ino, wasi.FILETYPE_REGULAR_FILE, BigInt(this.size)) };
  }
  fd_write(data) {
    this.blocks.push(data);
    this.size += data.byteLength;
    return { ret: 0, nwritten: data.byteLength };
  }
  bytes() {
    const all = new Uint8Array(this.size);
    let at = 0;
    for (const block of this.blocks) {
      all.set(block, at);
      at += block.byteLength;
    }
    return all;
  }
}

// The terminal: standard output and error are one device, as they are on
// a terminal, so each reports the same file; what goes to it is sent on at
// once, marked with its stream.
function screen_streams(id) {
  const ino = Inode.issue_ino();
  const stream = (number) => {
    const s = new ConsoleStdout((bytes) => postMessage({ id, stream: number, bytes }));
    s.ino = ino;
    return s;
  };
  return [stream(1), stream(2)];
}

// The current folder: names with a slash are files in folders of it.
function folder_of(files) {
  const root = new Map();
  for (const [name, bytes] of Object.entries(files ?? {})) {
    const parts = name.split('/');
    let dir = root;
    for (const part of parts.slice(0, -1)) {
      if (!dir.has(part)) dir.set(part, new Directory(new Map()));
      dir = dir.get(part).contents;
    }
    dir.set(parts.at(-1), new File(bytes));
  }
  return root;
}

async function run({ id, program, args, stdin, files, screen }) {
  const module = await module_of(program);
  const env = [];
  let out, err;
  if (screen) {
    [out, err] = screen_streams(id);
    env.push('TERM=xterm', `COLUMNS=${screen.columns}`, `LINES=${screen.rows}`);
  } else {
    out = new KeptOutput();
    err = new KeptOutput();
  }
  const input = new OpenFile(new File(stdin ?? new Uint8Array(0), { readonly: true }));
  const host = new WASI([program, ...(args ?? [])], env, [input, out, err, new PreopenDirectory('.', folder_of(files))]);
  const instance = await WebAssembly.instantiate(module, { wasi_snapshot_preview1: host.wasiImport });
  const exitCode = host.start(instance);
  if (screen) return { id, exitCode };
  return { id, stdout: out.bytes(), stderr: err.bytes(), exitCode };
}

onmessage = async ({ data }) => {
  if (data.warm) {
    await Promise.all(data.warm.map(module_of)).then(
      () => postMessage({ id: data.id, warm: true }),
      (e) => postMessage({ id: data.id, error: String(e) }));
    return;
  }
  try {
    const result = await run(data);
    const moved = result.stdout ? [result.stdout.buffer, result.stderr.buffer] : [];
    postMessage(result, moved);
  } catch (e) {
    postMessage({ id: data.id, error: `${data.program} stopped: ${e?.message ?? e}` });
  }
};
