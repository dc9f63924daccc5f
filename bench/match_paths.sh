# Sourced by the match scripts of bench/ once their options are read: makes the engine's and the
# shared folder's paths absolute, makes the output folder (a new temporary one unless given), and
# names the shared match runner. Reads and sets tovrin, shared, out and match.
tovrin="$(realpath "$tovrin")"
shared="$(realpath "$shared")"
out="${out:-$(mktemp -d)}"
mkdir -p "$out"
match="$shared/tools/match/match.mjs"
