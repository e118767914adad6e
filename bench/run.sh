#!/usr/bin/env bash
# The photo benchmark: zorvanta-cli against the tools a user could pick instead, on the same machine, in one
# interleaved run. Run by hand (never in CI):
#
#   bash bench/run.sh [ROUNDS] [PARTS...]   (ROUNDS default 3; PARTS default: all of them, in this order)
#
# PARTS: baseline progressive guard preview add recalc (the numbered list below), e.g.
#   bash bench/run.sh 3 recalc preview add guard
# A part run alone reuses the corpus and the 10,000 photos already in BENCH_DIR.
#
# Environment: BENCH_DIR (default /tmp/zorvanta-bench) keeps the corpus and the outputs between runs;
# BENCH_TOOLS limits the batch tools (see below); ZORVANTA_CLI names a built zorvanta-cli and RECALC_BENCH a
# built recalculation_bench (default: both built here into build/).
#
# What it measures:
#  1. the batch: 40 camera JPEGs (bench/make_corpus.sh) each fitted into 800x600 with bicubic-class
#     resampling and written as JPEG quality 90, by zorvanta-cli --jobs 2 and each peer, round after round
#     in turn; wall time (median), peak memory, photos per second, ratio to zorvanta-cli;
#  2. the same on the corpus made progressive (jpegtran -progressive);
#  3. the quality guard: PSNR of every zorvanta-cli output against a full-decode render with the same method;
#  4. one photo's preview: a 20 MP JPEG into 800x600, zorvanta-cli against vipsthumbnail (hyperfine);
#  5. adding 10,000 small photos: zorvanta-cli --dry-run (headers only) against vipsheader on the same files;
#  6. recalculating 100,000 entries (build/tests/sizing/recalculation_bench).
#
# Peak memory is the maximum resident set (/usr/bin/time -v) of the largest single process of the command.
# For a peer that runs 2 processes at once, both may peak together: the "all processes" column shows that
# bound (processes x the largest peak); for zorvanta-cli and vipsthumbnail (one process) it is the same figure.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
rounds=3
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then rounds=$1; shift; fi
((rounds >= 1)) || { echo "ROUNDS must be at least 1 (3 or more for a median worth quoting)" >&2; exit 2; }
allParts=(baseline progressive guard preview add recalc)
parts=("$@")
((${#parts[@]})) || parts=("${allParts[@]}")
for part in "${parts[@]}"; do
  [[ " ${allParts[*]} " == *" $part "* ]] || { echo "unknown part $part (parts: ${allParts[*]})" >&2; exit 2; }
done
Wants() { [[ " ${parts[*]} " == *" $1 "* ]]; }
work=${BENCH_DIR:-/tmp/zorvanta-bench}
mkdir -p "$work"

# ---- tools: the peers from Debian, installed only when missing ----
need=()
command -v vipsthumbnail >/dev/null || need+=(libvips-tools)
command -v mogrify >/dev/null || need+=(imagemagick)
command -v gm >/dev/null || need+=(graphicsmagick)
/usr/bin/python3 -c 'import PIL' 2>/dev/null || need+=(python3-pil)
command -v djpeg >/dev/null && command -v jpegtran >/dev/null || need+=(libjpeg-turbo-progs)
command -v hyperfine >/dev/null || need+=(hyperfine)
[[ -x /usr/bin/time ]] || need+=(time)
command -v bc >/dev/null || need+=(bc)
if ((${#need[@]})); then
  echo "installing: ${need[*]}"
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${need[@]}" >/dev/null
fi

# ---- the program ----
cli=${ZORVANTA_CLI:-}
if [[ -z "$cli" ]]; then
  [[ -f "$root/build/CMakeCache.txt" ]] || cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$root/build" --target zorvanta-cli recalculation_bench -j"$(nproc)" >/dev/null
  cli="$root/build/zorvanta-cli"
fi

# ---- the corpus ----
corpus="$work/corpus"
needsCorpus=false
for part in baseline progressive guard preview; do if Wants $part; then needsCorpus=true; fi; done
if $needsCorpus && [[ $(ls "$corpus"/*.jpg 2>/dev/null | wc -l) -ne 40 ]]; then
  rm -rf "$corpus"
  bash "$here/make_corpus.sh" "$corpus"
fi
progressive="$work/progressive"
if Wants progressive && [[ $(ls "$progressive"/*.jpg 2>/dev/null | wc -l) -ne 40 ]]; then
  rm -rf "$progressive"
  mkdir -p "$progressive"
  for f in "$corpus"/*.jpg; do jpegtran -progressive -copy all -outfile "$progressive/$(basename "$f")" "$f"; done
fi
photos=40
megapixels=0
$needsCorpus && megapixels=$(for f in "$corpus"/*.jpg; do vipsheader -f width "$f"; vipsheader -f height "$f"; done |
  paste - - | awk '{s += $1 * $2} END {printf "%.0f", s / 1e6}')

# ---- one timed run: "seconds kilobytes" ----
out="$work/out"
Timed() { # NAME COMMAND...
  rm -rf "$out" && mkdir -p "$out"
  local start end
  start=$(date +%s.%N)
  /usr/bin/time -f '%M' -o "$work/time.txt" "${@:2}" >/dev/null 2>"$work/stderr.txt" ||
    { echo "$1 failed:" >&2; cat "$work/stderr.txt" >&2; exit 1; }
  end=$(date +%s.%N)
  echo "$(echo "$end - $start" | bc -l) $(tail -n 1 "$work/time.txt")"
}

# The task for each tool, on the folder $1 (every command writes into $out).
export OMP_NUM_THREADS=1 MAGICK_THREAD_LIMIT=1 # the peers' worker processes, not their threads, use the cores
Task() { # TOOL FOLDER
  local dir=$2
  case $1 in
  zorvanta-cli) "$cli" --size 800x600 --jobs 2 --out "$out" "$dir" ;;
  pillow) /usr/bin/python3 "$here/pil_resize.py" 800x600 2 "$out" "$dir"/*.jpg ;;
  vipsthumbnail) VIPS_CONCURRENCY=2 vipsthumbnail --size 800x600 -o "$out/%s_t.jpg[Q=90]" "$dir"/*.jpg ;;
  imagemagick)
    ls "$dir"/*.jpg | xargs -P 2 -n 20 mogrify -path "$out" -define jpeg:size=1600x1200 -filter Catrom \
      -resize 800x600 -quality 90 ;;
  graphicsmagick)
    # gm appends the path as given to the output directory: give it bare names.
    cd "$dir" && ls *.jpg | xargs -P 2 -n 20 gm mogrify -output-directory "$out" -size 1600x1200 \
      -filter Catrom -resize 800x600 -quality 90 ;;
  djpeg-limit) ls "$dir"/*.jpg | xargs -P 2 -I{} djpeg -scale 1/4 -outfile /dev/null {} ;;
  esac
}
export -f Task
export cli here out
processesOf() { case $1 in zorvanta-cli | vipsthumbnail) echo 1 ;; *) echo 2 ;; esac; }
describe() {
  case $1 in
  zorvanta-cli) echo "zorvanta-cli --size 800x600 --jobs 2" ;;
  pillow) echo "Pillow, 2 processes, draft mode" ;;
  vipsthumbnail) echo "vipsthumbnail, 1 process, 2 threads" ;;
  imagemagick) echo "ImageMagick mogrify, 2 processes, jpeg:size" ;;
  graphicsmagick) echo "GraphicsMagick mogrify, 2 processes, -size" ;;
  djpeg-limit) echo "limit: djpeg -scale 1/4 decode only, 2 processes" ;;
  esac
}
tools=(zorvanta-cli pillow vipsthumbnail imagemagick graphicsmagick djpeg-limit)
# BENCH_TOOLS="zorvanta-cli pillow ..." runs the batches with fewer tools (zorvanta-cli first: the ratio base).
[[ -n "${BENCH_TOOLS:-}" ]] && read -r -a tools <<<"$BENCH_TOOLS"

Median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

Batch() { # TITLE FOLDER
  local title=$1 dir=$2 round tool
  declare -A times=() rss=()
  for ((round = 1; round <= rounds; ++round)); do
    for tool in "${tools[@]}"; do
      read -r t k < <(Timed "$tool" bash -c "Task $tool '$dir'")
      times[$tool]+="$t "
      rss[$tool]+="$k "
    done
  done
  echo
  echo "### $title ($photos photos, $megapixels MP, median of $rounds interleaved rounds)"
  echo
  echo "| tool and mode | wall time | photos/s | peak memory (largest process) | all processes (bound) | time ratio to zorvanta-cli |"
  echo "|---|---|---|---|---|---|"
  local base
  base=$(tr ' ' '\n' <<<"${times[zorvanta-cli]}" | grep . | Median)
  for tool in "${tools[@]}"; do
    local med mem n
    med=$(tr ' ' '\n' <<<"${times[$tool]}" | grep . | Median)
    mem=$(tr ' ' '\n' <<<"${rss[$tool]}" | grep . | sort -g | tail -n 1)
    n=$(processesOf "$tool")
    printf '| %s | %.2f s | %.1f | %.0f MB | %.0f MB | %.2f |\n' "$(describe "$tool")" "$med" \
      "$(echo "$photos / $med" | bc -l)" "$(echo "$mem / 1024" | bc -l)" "$(echo "$n * $mem / 1024" | bc -l)" \
      "$(echo "$med / $base" | bc -l)"
  done
}

Baseline() { Batch "Baseline JPEGs into 800x600, JPEG q90" "$corpus"; }
Progressive() { Batch "Progressive JPEGs (jpegtran -progressive) into 800x600, JPEG q90" "$progressive"; }

Guard() {
  # ---- the quality guard: each output against a full decode rendered by the same code ----
  # A TIFF copy of a JPEG holds the fully decoded pixels and is never shrunk while loading, so zorvanta-cli
  # renders it through the same path without the shrink-on-load; both are written as PNG (lossless).
  guard="$work/guard"
  rm -rf "$guard" && mkdir -p "$guard/fast" "$guard/full" "$guard/tif"
  "$cli" --size 800x600 --jobs 2 --format png --out "$guard/fast" "$corpus" >/dev/null
  worst=1000
  worstName=
  for f in "$corpus"/*.jpg; do
    name=$(basename "$f" .jpg)
    vips copy "$f" "$guard/tif/$name.tif"
    "$cli" --size 800x600 --jobs 1 --format png --out "$guard/full" "$guard/tif/$name.tif" >/dev/null
    rm -f "$guard/tif/$name.tif"
    psnr=$(compare -metric PSNR "$guard/fast/${name}_n.png" "$guard/full/${name}_n.png" null: 2>&1 || true)
    [[ "$psnr" == inf ]] && psnr=1000
    if (($(echo "$psnr < $worst" | bc -l))); then worst=$psnr worstName=$name; fi
  done
  echo
  echo "### Quality guard"
  echo
  echo "Lowest PSNR of the $photos zorvanta-cli outputs against a full-decode render with the same method:" \
    "$worst dB ($worstName); the guard is 45 dB: $( (($(echo "$worst >= 45" | bc -l))) && echo met || echo MISSED)."
}

Preview() {
  # ---- one photo's preview: a 20 MP JPEG into 800x600 ----
  big=$(for f in "$corpus"/*_1.jpg; do echo "$(vipsheader -f width "$f") $(vipsheader -f height "$f") $f"; done |
    awk '{print $1 * $2, $3}' | sort -g | tail -n 1 | cut -d' ' -f2)
  rm -rf "$out" && mkdir -p "$out"
  echo
  echo "### One photo: $(basename "$big") ($(vipsheader "$big" | cut -d' ' -f2)) into 800x600"
  echo
  hyperfine -N --warmup 3 --runs 20 --style none --export-markdown "$work/preview.md" \
    -n "zorvanta-cli" "$cli --size 800x600 --jobs 1 --out $out $big" \
    -n "vipsthumbnail" "vipsthumbnail --size 800x600 -o $out/%s_t.jpg[Q=90] $big" >/dev/null
  cat "$work/preview.md"

}

Add() {
  # ---- adding 10,000 small photos: headers only ----
  many="$work/many"
  if [[ $(ls "$many" 2>/dev/null | wc -l) -ne 10000 ]]; then
    rm -rf "$many" && mkdir -p "$many"
    vips black "$many/seed.v" 640 480 --bands 3
    vips copy "$many/seed.v" "$many/00000.jpg[Q=85]"
    rm -f "$many/seed.v"
    for i in $(seq 1 9999); do printf '%s/%05d.jpg\n' "$many" "$i"; done | xargs -n 500 sh -c '
      for f; do cp "'"$many"'/00000.jpg" "$f"; done' sh
  fi
  cat "$many"/*.jpg >/dev/null # both read from the page cache
  echo
  echo "### Adding 10,000 photos (640x480 JPEGs): headers only"
  echo
  hyperfine -N --warmup 1 --runs 5 --style none --export-markdown "$work/many.md" \
    -n "zorvanta-cli --dry-run (10,000 headers)" "$cli --dry-run --size 800x600 $many" \
    -n "vipsheader (same files)" "bash -c 'ls $many/*.jpg | xargs vipsheader'" >/dev/null
  cat "$work/many.md"
}

Recalc() {
  # ---- recalculating 100,000 entries ----
  bench=${RECALC_BENCH:-$root/build/tests/sizing/recalculation_bench}
  echo
  echo "### Recalculating 100,000 entries"
  echo
  if [[ -x "$bench" ]]; then "$bench" | sed 's/^/    /'; else echo "(recalculation_bench not built)"; fi
}

echo "## zorvanta-cli benchmark, $(date -u +%Y-%m-%d), $(getconf _NPROCESSORS_ONLN) cores," \
  "$(vips --version | head -n 1), load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
echo "(bash bench/run.sh $rounds ${parts[*]})"
for part in "${parts[@]}"; do
  case $part in
  baseline) Baseline ;;
  progressive) Progressive ;;
  guard) Guard ;;
  preview) Preview ;;
  add) Add ;;
  recalc) Recalc ;;
  esac
done
echo
echo "(load average $(cut -d' ' -f1-3 /proc/loadavg) at the end)"
