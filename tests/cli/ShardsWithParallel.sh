#!/usr/bin/env bash
# One job split with GNU parallel into three parts (--shard K/3) gives byte for byte the files of the same
# job in one run; the parts' dry runs list every entry exactly once.
# Usage: ShardsWithParallel.sh <zorvanta-cli>
set -euo pipefail
cli=$1
command -v parallel >/dev/null || { echo "GNU parallel is missing: run bash scripts/deps.sh" >&2; exit 1; }
command -v vips >/dev/null || { echo "vips is missing: run bash scripts/deps.sh" >&2; exit 1; }

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
export HOME=$folder # parallel keeps its own files under the home folder
mkdir -p "$folder/in/day 1" "$folder/in/day 2" "$folder/one" "$folder/three"
for i in 1 2 3 4 5 6 7 8; do
  vips gaussnoise "$folder/in/day 1/photo $i.jpg" $((40 + i * 7)) 48 --mean 120 --sigma 40
done
for name in a b c d; do
  vips gaussnoise "$folder/in/day 2/$name.png" 36 60 --mean 90 --sigma 30
done
# The same new file as "day 1/photo 3.jpg", later in the walk: that one writes it, this one fails naming it,
# in one run as in the parts (exit status 1).
vips gaussnoise "$folder/in/day 2/photo 3.png" 20 70 --mean 60 --sigma 20
expected_failure="zorvanta-cli: $folder/in/day 2/photo 3.png: an earlier photo of this run writes the same new file: $folder/in/day 1/photo 3.jpg"

job=(--size 32x32 --method bilinear --format png)
status=0
LC_ALL=C LANGUAGE= "$cli" "${job[@]}" --out "$folder/one" "$folder/in" 2>"$folder/one.err" || status=$?
[[ $status -eq 1 && $(cat "$folder/one.err") == "$expected_failure" ]] ||
  { echo "one run: status $status, $(cat "$folder/one.err")" >&2; exit 1; }
# parallel's own status is the number of parts that failed: the one with the photo that names a taken file.
status=0
LC_ALL=C LANGUAGE= parallel --will-cite --jobs 3 "$cli" "${job[@]}" --jobs 1 --shard {}/3 --out "$folder/three" \
  "$folder/in" ::: 0 1 2 2>"$folder/three.err" || status=$?
[[ $status -eq 1 && $(cat "$folder/three.err") == "$expected_failure" ]] ||
  { echo "three parts: status $status, $(cat "$folder/three.err")" >&2; exit 1; }

diff -r "$folder/one" "$folder/three" || { echo "the three parts gave other files than one run" >&2; exit 1; }
[[ $(ls "$folder/one" | wc -l) -eq 12 ]] || { echo "expected 12 files from 13 photos" >&2; exit 1; }

{ "$cli" "${job[@]}" --dry-run --out "$folder/one" "$folder/in" 2>/dev/null || [[ $? -eq 1 ]]; } | sort >"$folder/one.txt"
for k in 0 1 2; do
  "$cli" "${job[@]}" --dry-run --shard $k/3 --out "$folder/one" "$folder/in" >"$folder/part$k.txt" 2>/dev/null ||
    [[ $? -eq 1 ]]
  [[ -s "$folder/part$k.txt" ]] || { echo "part $k/3 has no entry" >&2; exit 1; }
done
sort "$folder"/part?.txt | cmp -s - "$folder/one.txt" || { echo "the parts do not list every entry once" >&2; exit 1; }
echo "three parts under GNU parallel wrote the files of one run, byte for byte"
