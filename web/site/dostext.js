// The programs for the page and for scripts: window.dostext.
//   run(program, args, {stdin, files})  -> Promise of {stdout, stderr, exitCode}
// program is "rustik", "abctally" or "wordsift"; args an array of strings;
// stdin a Uint8Array; files maps names to Uint8Arrays, the program's current
// folder. Output goes as if to files (no terminal); stdout and stderr hold
// exactly the bytes written. Runs take turns in one worker.
//   onScreen(program, args, {files, columns, rows, write}) -> {done, stop}
// runs it with a terminal as its screen, in a worker of its own: write(bytes,
// stream) gets what it writes as it writes it; done is a Promise of
// {stdout, exitCode} (stdout as written to the screen); stop() ends it.
// The files' buffers are handed over to the worker, not copied.
export const programs = ['rustik', 'abctally', 'wordsift'];

function checked(program, args) {
  if (!programs.includes(program)) throw new TypeError(`no program named ${program}`);
  if (!Array.isArray(args) || !args.every((a) => typeof a === 'string'))
    throw new TypeError('args must be an array of strings');
}

function bytes_of(value, what) {
  if (value === undefined) return new Uint8Array(0);
  if (typeof value === 'string') return new TextEncoder().encode(value);
  if (value instanceof Uint8Array) return value;
  throw new TypeError(`${what} must be a Uint8Array`);
}

function files_of(files) {
  const copied = {};
  for (const [name, value] of Object.entries(files ?? {})) copied[name] = bytes_of(value, `files["${name}"]`);
  return copied;
}

const worker_url = new URL('worker.js', import.meta.url);
const start_worker = () => new Worker(worker_url, { type: 'module' });

let shared = null;
let next_id = 1;
const waiting = new Map();

function shared_worker() {
  if (!shared) {
    shared = start_worker();
    shared.onmessage = ({ data }) => {
      const settle = waiting.get(data.id);
      waiting.delete(data.id);
      if (data.error) settle.reject(new Error(data.error));
      else settle.resolve(data);
    };
  }
  return shared;
}

function ask(message) {
  const id = next_id++;
  return new Promise((resolve, reject) => {
    waiting.set(id, { resolve, reject });
    shared_worker().postMessage({ ...message, id });
  });
}

// Resolves once the three programs are compiled and a run starts at once.
export const ready = ask({ warm: programs }).then(() => true);

export async function run(program, args = [], { stdin, files } = {}) {
  checked(program, args);
  const { stdout, stderr, exitCode } = await ask({
    program, args, stdin: bytes_of(stdin, 'stdin'), files: files_of(files),
  });
  return { stdout, stderr, exitCode };
}

export function onScreen(program, args, { files, columns = 80, rows = 25, write }) {
  checked(program, args);
  const worker = start_worker();
  const written = [];
  let finish;
  const done = new Promise((resolve, reject) => {
    finish = { resolve, reject };
    worker.onmessage = ({ data }) => {
      if (data.stream) {
        if (data.stream === 1) written.push(data.bytes);
        write(data.bytes, data.stream);
        return;
      }
      worker.terminate();
      if (data.error) reject(new Error(data.error));
      else resolve({ stdout: joined(written), exitCode: data.exitCode });
    };
  });
  // The files go over to the worker (the caller gave them up), not copied.
  const given = files_of(files);
  worker.postMessage({ id: 1, program, args, files: given, screen: { columns, rows } },
    [...new Set(Object.values(given).map((b) => b.buffer))]);
  return {
    done,
    stop() {
      worker.terminate();
      finish.reject(new Error(`${program} stopped`));
    },
  };
}

export function joined(blocks) {
  const all = new Uint8Array(blocks.reduce((n, b) => n + b.byteLength, 0));
  let at = 0;
  for (const b of blocks) {
    all.set(b, at);
    at += b.byteLength;
  }
  return all;
}
