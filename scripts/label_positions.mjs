#!/usr/bin/env node
// Gives every training position a stronger engine's score: each "FEN;result;score" line of the
// training data gets the score of a UCI engine's fixed-depth search in place of the self-play
// search's, in the engine's centipawns from White's point of view. tovrin-tune fits the scale of
// these scores to the game results itself (the engine's centipawns need not be Tovrin's).
//
//   node scripts/label_positions.mjs [--engine PATH] [--depth D] [--jobs N] IN OUT
//
// Defaults: /usr/games/stockfish (Debian's stockfish package), depth 6, 2 engines at once, each
// with one thread and 16 MB of hash, each on its own contiguous share of the lines, so that the
// same input gives the same output. A position the engine scores as a mate keeps its game
// result alone ("FEN;result"). Each engine writes OUT.partN as it goes; run again after a stop,
// the script skips the lines already in the part files (the engine's hash then starts empty, so
// those lines may differ a little from an uninterrupted run). When all parts are complete they
// are joined into OUT behind the input's "# games N" line.
import { createWriteStream, existsSync, readFileSync, renameSync, rmSync, writeFileSync } from 'node:fs';
import { spawn } from 'node:child_process';
import { createInterface } from 'node:readline';

function usage() {
  console.error('usage: node scripts/label_positions.mjs [--engine PATH] [--depth D] [--jobs N] IN OUT');
  process.exit(2);
}

const args = process.argv.slice(2);
const settings = { engine: '/usr/games/stockfish', depth: 6, jobs: 2 };
const files = [];
for (let i = 0; i < args.length; i++) {
  const flag = args[i].replace(/^--/, '');
  if (args[i].startsWith('--')) {
    if (!(flag in settings) || i + 1 >= args.length) usage();
    settings[flag] = flag === 'engine' ? args[++i] : Number(args[++i]);
    if (flag !== 'engine' && !(Number.isInteger(settings[flag]) && settings[flag] > 0)) usage();
  } else {
    files.push(args[i]);
  }
}
if (files.length !== 2) usage();
const [input, output] = files;

const text = readFileSync(input, 'utf8').split('\n');
const header = text.filter((l) => l.startsWith('#'));
const lines = text.filter((l) => l && !l.startsWith('#'));
const share = Math.ceil(lines.length / settings.jobs);
const started = Date.now();
let done = 0;

function countLines(file) {
  if (!existsSync(file)) return 0;
  const content = readFileSync(file, 'utf8');
  // A line cut short by a stop is dropped and labelled again.
  const complete = content.lastIndexOf('\n') + 1;
  if (complete < content.length) {
    const kept = content.slice(0, complete);
    writeFileSync(file, kept);
    return kept.split('\n').length - 1;
  }
  return content.split('\n').length - 1;
}

// One engine labels lines [first, last) into its part file.
function labelShare(job, first, last) {
  const part = `${output}.part${job}`;
  const skip = countLines(part);
  done += skip;
  first += skip;
  if (first >= last) return Promise.resolve();
  const out = createWriteStream(part, { flags: 'a' });
  const engine = spawn(settings.engine, [], { stdio: ['pipe', 'pipe', 'inherit'] });
  const replies = createInterface({ input: engine.stdout });
  engine.stdin.write('uci\nsetoption name Threads value 1\nsetoption name Hash value 16\nisready\n');

  return new Promise((resolve, reject) => {
    let index = first;
    let score = null;
    let ready = false;
    const ask = () => {
      const fen = lines[index].split(';')[0];
      score = null;
      engine.stdin.write(`position fen ${fen}\ngo depth ${settings.depth}\n`);
    };
    engine.on('error', reject);
    engine.on('exit', (code) => {
      if (index < last) reject(new Error(`${settings.engine} stopped (exit ${code}) at line ${index + 1}`));
    });
    replies.on('line', (reply) => {
      if (!ready) {
        if (reply === 'readyok') {
          ready = true;
          ask();
        }
        return;
      }
      // The last exact score of the search is its result; a bound of a failed window is not.
      const words = reply.split(' ');
      const at = words.indexOf('score');
      if (words[0] === 'info' && at > 0 && words[at + 3] !== 'lowerbound' && words[at + 3] !== 'upperbound')
        score = words[at + 1] === 'cp' ? Number(words[at + 2]) : null;
      if (!reply.startsWith('bestmove')) return;
      const [fen, result] = lines[index].split(';');
      const white = fen.split(' ')[1] === 'w';
      out.write(score === null ? `${fen};${result}\n` : `${fen};${result};${white ? score : -score}\n`);
      index++;
      done++;
      if (done % 20000 === 0) {
        const seconds = (Date.now() - started) / 1000;
        console.log(`${done} of ${lines.length} positions  ${seconds.toFixed(0)} s`);
      }
      if (index < last) {
        ask();
      } else {
        engine.stdin.end('quit\n');
        out.end(resolve);
      }
    });
  });
}

const jobs = [];
for (let job = 0; job < settings.jobs; job++)
  jobs.push(labelShare(job, job * share, Math.min(lines.length, (job + 1) * share)));
await Promise.all(jobs);

const joined = createWriteStream(`${output}.tmp`);
for (const line of header) joined.write(`${line}\n`);
let mates = 0;
for (let job = 0; job < settings.jobs; job++) {
  const part = `${output}.part${job}`;
  if (!existsSync(part)) continue;
  const content = readFileSync(part, 'utf8');
  for (const line of content.split('\n')) if (line && line.split(';').length === 2) mates++;
  joined.write(content);
}
await new Promise((resolve) => joined.end(resolve));
renameSync(`${output}.tmp`, output);
for (let job = 0; job < settings.jobs; job++) rmSync(`${output}.part${job}`, { force: true });
console.log(`labelled ${lines.length} positions at depth ${settings.depth} in ${((Date.now() - started) / 1000).toFixed(0)} s` +
  `; ${mates} scored as mates keep their result alone; written ${output}`);
