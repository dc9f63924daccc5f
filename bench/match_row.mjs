#!/usr/bin/env node
// One Markdown table row from a match runner JSON record, from the first engine's side:
//   | LABEL | CLOCK | OPPONENT | GAMES | SCORE (PERCENT) | ELO ± MARGIN | LOST TO FAULTS |
// Without a label, the first engine's strength setting is the label (UCI_Elo and its mode, or
// "full strength").
//
//   node bench/match_row.mjs RECORD.json CLOCK [LABEL]
import { readFileSync } from 'node:fs';

const [file, clock, label] = process.argv.slice(2);
const r = JSON.parse(readFileSync(file, 'utf8'));
const s = r.summary, me = s.per[s.A], t = s.tri;
const mine = r.engines.find((e) => e.name === s.A).options;
const them = r.engines.find((e) => e.name === s.B);
const setting = label ?? (mine.UCI_LimitStrength === 'true'
  ? mine.UCI_Elo + ', ' + (mine.LimitStrengthMode || 'speed') : 'full strength');
const limit = them && them.options.UCI_Elo ? ' at UCI_Elo ' + them.options.UCI_Elo : '';
const points = me.w + me.d / 2;
// A clean sweep has no finite Elo; a lopsided score has a lopsided or open-ended interval.
const fmt = (x, sign) => (x === null || !isFinite(x) ? (sign > 0 ? '+∞' : '−∞')
                                                     : (x >= 0 ? '+' : '−') + Math.abs(Math.round(x)));
const elo = t.elo === null ? fmt(null, points * 2 - s.n)
  : t.lo !== null && t.hi !== null && (t.hi - t.elo) < 1.25 * (t.elo - t.lo) &&
    (t.elo - t.lo) < 1.25 * (t.hi - t.elo) ? fmt(t.elo) + ' ± ' + Math.round(t.margin)
  : fmt(t.elo) + ' [' + fmt(t.lo, -1) + ', ' + fmt(t.hi, 1) + ']';
const faults = Object.values(me.fail).reduce((a, b) => a + b, 0);
console.log('| ' + setting + ' | ' + clock + ' | ' + s.B + limit + ' | ' + s.n + ' | ' + points + ' (' +
            Math.round(100 * points / s.n) + '%) | ' + elo + ' | ' + faults + ' |');
