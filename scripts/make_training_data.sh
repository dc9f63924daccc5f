#!/usr/bin/env bash
# Makes the training data of the evaluation tuner: games of Tovrin against itself at a fixed node
# budget per move, played by tovrin-datagen in numbered chunks, two at a time at the lowest
# priority, then merged and de-duplicated.
#
#   scripts/make_training_data.sh [OUT_DIR]      (default: data/training in the clone)
#
# Environment: CHUNKS (60), GAMES_PER_CHUNK (500), NODES (5000 per move), JOBS (2),
# DATAGEN (the tovrin-datagen program; built in build/release when unset and missing).
#
# Every chunk has its own seed, file and "done" marker: re-running the script skips the chunks
# already done and replays a chunk that was cut short, so the same settings always give the same
# data (each done marker records the node budget its chunk was played with). Nothing depends on
# the clock, so the run may be stopped (SIGSTOP) and resumed (SIGCONT).
#
# Output: OUT_DIR/training.txt, a first line "# games N", then one "FEN;result;score" line per
# quiet position (result 1, 0.5 or 0: the game's result; score: the search's, in centipawns; both
# from White's point of view), each position once (the first four FEN fields decide), the
# positions of a game one after the other.
set -euo pipefail

here="$(cd "$(dirname "$0")/.." && pwd)"
out="${1:-$here/data/training}"
chunks="${CHUNKS:-60}"
games="${GAMES_PER_CHUNK:-500}"
nodes="${NODES:-5000}"
jobs="${JOBS:-2}"
shared="${TOVRIN_SHARED_DIR:-$here/../shared}"
datagen="${DATAGEN:-$here/build/release/tovrin-datagen}"

if [ ! -x "$datagen" ]; then
  echo "building tovrin-datagen in $here/build/release"
  cmake -S "$here" -B "$here/build/release" -DCMAKE_BUILD_TYPE=Release >/dev/null
  nice -n 19 cmake --build "$here/build/release" --target tovrin-datagen -j "$jobs" >/dev/null
fi

mkdir -p "$out/chunks"
epd=()
for f in "$shared/epd/wac.epd" "$shared/epd/bk.epd"; do
  [ -f "$f" ] && epd+=(--epd "$f")
done

# One chunk: its games into a part file, renamed and marked done only when complete.
run_chunk() {
  local n="$1" name
  name="$(printf '%s/chunks/chunk_%03d' "$out" "$n")"
  [ -f "$name.done" ] && return 0
  echo "chunk $n started"
  # A chunk whose games were cut short (its tovrin-datagen killed or failed) stays unfinished, to
  # be replayed on the next run: marked done, its partial games would pass for the whole chunk.
  if ! nice -n 19 "$datagen" --out "$name.part" --games "$games" --seed "$((1000 + n))" --nodes "$nodes" \
    "${epd[@]}" >"$name.summary" 2>"$name.progress"; then
    echo "chunk $n stopped before its end; the next run plays it again" >&2
    return 1
  fi
  mv "$name.part" "$name.txt"
  echo "$(cat "$name.summary") nodes $nodes" >"$name.done"
  rm -f "$name.summary"
  echo "chunk $n done: $(cat "$name.done"); $(ls "$out"/chunks/*.done | wc -l) of $chunks chunks done"
}
export -f run_chunk
export out games nodes datagen chunks
export epd_args="${epd[*]}"

todo=()
for ((n = 1; n <= chunks; n++)); do
  [ -f "$(printf '%s/chunks/chunk_%03d.done' "$out" "$n")" ] || todo+=("$n")
done
echo "$((chunks - ${#todo[@]})) of $chunks chunks already done; $games games a chunk at $nodes nodes a move"

# xargs hands each free worker the next chunk, so both cores stay busy to the end.
if [ ${#todo[@]} -gt 0 ]; then
  printf '%s\n' "${todo[@]}" |
    xargs -P "$jobs" -I{} bash -c 'epd=($epd_args); run_chunk "$@"' _ {}
fi

echo "merging"
total_games=0
for f in "$out"/chunks/*.done; do
  total_games=$((total_games + $(awk '{print $2}' "$f")))
done
# One line per position: the first four FEN fields (placement, side, castling, en passant)
# decide; the move counters do not make a position new.
{
  echo "# games $total_games"
  cat "$out"/chunks/chunk_*.txt |
    awk -F';' '{ split($1, f, " "); key = f[1] " " f[2] " " f[3] " " f[4]; if (!(key in seen)) { seen[key] = 1; print } }'
} >"$out/training.tmp"
mv "$out/training.tmp" "$out/training.txt"
recorded=$(cat "$out"/chunks/chunk_*.txt | wc -l)
positions=$(($(wc -l <"$out/training.txt") - 1))
echo "games $total_games, positions recorded $recorded, positions after de-duplication $positions"
echo "data: $out/training.txt"
