#!/usr/bin/env node
// Builds book_openings.epd: the opening positions of the match runner's openings.epd, each taken
// two plies further along the shared Polyglot book (at each ply the book's two most played moves
// with at least 3 % of the games), every position kept once. 63 openings become 195 positions,
// enough for 400 games with each position played once from each side, so that a long match
// does not replay its own games. Tovrin's -probebook lists the book moves; the match runner's
// chessops plays them, so every line is legal by construction.
//
//   node bench/book_openings.mjs TOVRIN_BINARY SHARED_DIR > bench/book_openings.epd
import { readFileSync, writeFileSync, mkdtempSync, rmSync } from 'node:fs';
import { execFileSync } from 'node:child_process';
import { tmpdir } from 'node:os';
import path from 'node:path';

const [tovrin, shared] = process.argv.slice(2).map((p) => p && path.resolve(p));
if (!tovrin || !shared) {
  console.error('usage: node bench/book_openings.mjs TOVRIN_BINARY SHARED_DIR');
  process.exit(1);
}
const chessops = path.join(shared, 'tools/match/node_modules/chessops/dist/esm');
const { Chess } = await import(path.join(chessops, 'chess.js'));
const { parseFen, makeFen, INITIAL_FEN } = await import(path.join(chessops, 'fen.js'));
const { parseUci } = await import(path.join(chessops, 'util.js'));

// The engine reads its book from the settings file of the folder it runs in.
const folder = mkdtempSync(path.join(tmpdir(), 'book-openings-'));
writeFileSync(path.join(folder, 'tovrin.ini'), `Book=1\nBookFile=${path.join(shared, 'books/gnuchess-book.bin')}\n`);

// "   e2-e4 =     12135 (39.40 %)", "     O-O =  7424 (90.88 %)", "  e7-e8=Q = ..." as UCI moves.
function bookMoves(fen) {
  const text = execFileSync(tovrin, ['-probebook', fen], { cwd: folder }).toString();
  const white = fen.split(' ')[1] === 'w';
  const moves = [];
  for (const line of text.split('\n')) {
    const m = line.match(/^\s*(\S+)\s*=\s*\d+\s*\(([\d.]+) %\)/);
    if (!m) continue;
    const rank = white ? '1' : '8';
    let uci;
    if (m[1] === 'O-O') uci = `e${rank}g${rank}`;
    else if (m[1] === 'O-O-O') uci = `e${rank}c${rank}`;
    else {
      const sq = m[1].match(/([a-h][1-8])[-x]([a-h][1-8])(?:=?([QRBNqrbn]))?/);
      if (!sq) throw new Error(`unexpected book move ${m[1]}`);
      uci = sq[1] + sq[2] + (sq[3] ? sq[3].toLowerCase() : '');
    }
    moves.push({ uci, share: Number(m[2]) });
  }
  return moves.filter((m) => m.share >= 3).slice(0, 2);
}

const openings = readFileSync(path.join(shared, 'tools/match/openings.epd'), 'utf8')
  .split('\n').filter((l) => l.trim() && !l.startsWith('#'));
const seen = new Set();
const lines = [];
for (const opening of openings) {
  const name = opening.match(/id "([^"]*)"/)[1];
  const played = opening.match(/moves "([^"]*)"/)[1].split(' ');
  const start = Chess.fromSetup(parseFen(INITIAL_FEN).unwrap()).unwrap();
  for (const m of played) start.play(parseUci(m));
  let frontier = [{ pos: start, moves: played }];
  for (let ply = 0; ply < 2; ply++) {
    const next = [];
    for (const f of frontier) {
      for (const { uci } of bookMoves(makeFen(f.pos.toSetup()))) {
        const move = parseUci(uci);
        if (!f.pos.isLegal(move)) continue;
        const pos = f.pos.clone();
        pos.play(move);
        next.push({ pos, moves: [...f.moves, uci] });
      }
    }
    frontier = next;
  }
  for (const f of frontier) {
    const [board, side, castling, ep, halfmoves, fullmoves] = makeFen(f.pos.toSetup()).split(' ');
    const key = [board, side, castling, ep].join(' ');
    if (seen.has(key)) continue;
    seen.add(key);
    lines.push(`${key} hmvc ${halfmoves}; fmvn ${fullmoves}; id "${name}, ${f.moves.slice(played.length).join(' ')}"; ` +
               `moves "${f.moves.join(' ')}";`);
  }
}
rmSync(folder, { recursive: true });
console.log('# The openings of the match runner\'s openings.epd, two plies further along the shared Polyglot');
console.log('# book (its two most played moves a ply, at least 3 %). Built by bench/book_openings.mjs.');
console.log(lines.join('\n'));
console.error(`${lines.length} positions`);
