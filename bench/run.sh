#!/usr/bin/env bash
# The photo benchmark: zorvanta-cli against the tools a user could pick instead, on the same machine, in one
# interleaved run. Run by hand (never in CI):
#
#   bash bench/run.sh [ROUNDS] [PARTS...]   (ROUNDS default 3; PARTS default: all but scale-study, in this order)
#
# PARTS: baseline progressive large largeout guard window linear preview add recalc (the numbered list
#   below) and scale-study, e.g.
#   bash bench/run.sh 3 recalc preview add guard
# A part run alone reuses the corpora and the 10,000 photos already in BENCH_DIR.
#
# Environment: BENCH_DIR (default /tmp/zorvanta-bench) keeps the corpora and the outputs between runs;
# BENCH_TOOLS limits the batch tools (see below); ZORVANTA_CLI names a built zorvanta-cli, WINDOW_BENCH a
# built window_batch_bench and RECALC_BENCH a built recalculation_bench (default: all built here into build/).
#
# What it measures:
#  1. the batch: 40 camera JPEGs (bench/make_corpus.sh) each fitted into 800x600 with bicubic-class
#     resampling and written as JPEG quality 90, by zorvanta-cli --jobs 2, zorvanta-cli --jobs 1 and each
#     peer, round after round in turn; wall time (median and spread), peak memory, photos per second, ratio
#     to zorvanta-cli --jobs 2. The limit row decodes each photo with djpeg at the DCT scale zorvanta-cli
#     decodes it at (see decodeFactor below);
#  2. the same on the corpus made progressive (jpegtran -progressive);
#  3. the same on 8 large progressive photos with full-resolution chroma (4096x4096, 4:4:4) made here;
#  4. large outputs: 4 photos of 48 MP and 4 of 20 MP (baseline, 4:2:0, made here) at --percent 50, by
#     zorvanta-cli --jobs 1 and --jobs 2 against vipsthumbnail making the same sizes, one process a photo,
#     one at a time and two at a time;
#  5. the quality guard on the baseline and the progressive corpus: the JPEG q90 and PNG outputs of
#     zorvanta-cli and of the Pillow pool, each against the truth (a float Lanczos-3 resize of the full
#     decode to the same size, bench/quality.py): PSNR over RGB, SSIM over luma, and how far zorvanta-cli's
#     are below Pillow's;
#  6. the window's batch (build/tests/window/main/window_batch_bench, off-screen) against zorvanta-cli on the
#     baseline corpus, interleaved;
#  7. linearity: zorvanta-cli --jobs 2 on 400 photos (the corpus 10 times, hard links) against the 40;
#  8. one photo's preview: a 20 MP JPEG into 800x600, zorvanta-cli against vipsthumbnail (hyperfine);
#  9. adding 10,000 small photos: zorvanta-cli --dry-run (headers only) against vipsheader on the same files;
# 10. recalculating 100,000 entries (build/tests/photolist/recalculation_bench).
# At the end it sums up the goals with their figures.
# scale-study (only when named) is the study that chose decodeFactor: for the corpus's 13 pictures and
# output sizes that leave 1.0 to 3.0 times of resize after a DCT shrink, what decoding one scale smaller
# costs against the truth, and what each factor would do to the guard (about 15 minutes of CPU; it times
# nothing).
#
# The load average is recorded at the start and at the end, after a minute idle; a run is called quiet only
# when both are at most 1 (on a busy machine the figures are indicative only).
#
# Peak memory is the maximum resident set (/usr/bin/time) of the largest single process of the command; for
# zorvanta-cli (one process, all its threads) that is the whole program. For a peer that runs 2 processes
# at once, both may peak together: the "all processes" column shows that bound (processes x the largest
# peak).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/.." && pwd)
rounds=3
if [[ "${1:-}" =~ ^[0-9]+$ ]]; then rounds=$1; shift; fi
((rounds >= 1)) || { echo "ROUNDS must be at least 1 (3 or more for a median worth quoting)" >&2; exit 2; }
allParts=(baseline progressive large largeout guard window linear preview add recalc)
parts=("$@")
((${#parts[@]})) || parts=("${allParts[@]}")
for part in "${parts[@]}"; do
  [[ " ${allParts[*]} scale-study " == *" $part "* ]] ||
    { echo "unknown part $part (parts: ${allParts[*]} scale-study)" >&2; exit 2; }
done
Wants() { [[ " ${parts[*]} " == *" $1 "* ]]; }
work=${BENCH_DIR:-/tmp/zorvanta-bench}
mkdir -p "$work/home" # the window's settings go here, not into the user's own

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
/usr/bin/python3 -c 'import numpy, scipy' 2>/dev/null || need+=(python3-numpy python3-scipy)
if ((${#need[@]})); then
  echo "installing: ${need[*]}"
  apt-get -o DPkg::Lock::Timeout=600 update -qq
  DEBIAN_FRONTEND=noninteractive apt-get -o DPkg::Lock::Timeout=600 install -y -qq "${need[@]}" >/dev/null
fi

# ---- the program ----
cli=${ZORVANTA_CLI:-}
if [[ -z "$cli" ]]; then
  [[ -f "$root/build/CMakeCache.txt" ]] || cmake -S "$root" -B "$root/build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  cmake --build "$root/build" --target zorvanta-cli recalculation_bench window_batch_bench -j"$(nproc)" >/dev/null
  cli="$root/build/zorvanta-cli"
fi
windowBench=${WINDOW_BENCH:-$root/build/tests/window/main/window_batch_bench}

# ---- the corpora ----
corpus="$work/corpus"
needsCorpus=false
for part in baseline progressive large largeout guard window linear preview scale-study; do
  if Wants $part; then needsCorpus=true; fi
done
if $needsCorpus && [[ $(ls "$corpus"/*.jpg 2>/dev/null | wc -l) -ne 40 ]]; then
  rm -rf "$corpus"
  bash "$here/make_corpus.sh" "$corpus"
fi
progressive="$work/progressive"
if (Wants progressive || Wants guard) && [[ $(ls "$progressive"/*.jpg 2>/dev/null | wc -l) -ne 40 ]]; then
  rm -rf "$progressive"
  mkdir -p "$progressive"
  for f in "$corpus"/*.jpg; do jpegtran -progressive -copy all -outfile "$progressive/$(basename "$f")" "$f"; done
fi
# Large progressive photos with full-resolution chroma, as wallpaper packages ship them: the decoder holds
# 96 MB of coefficients for each until its last scan. Made from the corpus's photos, cropped square.
large="$work/large444"
if Wants large && [[ $(ls "$large"/*.jpg 2>/dev/null | wc -l) -ne 8 ]]; then
  rm -rf "$large"
  mkdir -p "$large"
  i=0
  for f in "$corpus"/*_1.jpg; do
    ((i < 8)) || break
    i=$((i + 1))
    vips thumbnail "$f" "$large/seed.v" 4096 --height 4096 --size both --crop centre
    vips jpegsave "$large/seed.v" "$large/large$i.jpg" --Q 92 --interlace --subsample-mode off
  done
  rm -f "$large/seed.v"
fi
# Large camera photos, 4 of 48 MP (8000x6000, from the corpus's 4:3 photos) and 4 of 20 MP (5472x3648, from
# its 3:2 ones, one of them upright), enlarged with a little seeded grain so that they hold a sensor's detail
# rather than an enlargement's smoothness, and saved as a camera does: baseline, 4:2:0, quality 92.
largeOut="$work/largeout"
if Wants largeout && [[ $(ls "$largeOut"/*.jpg 2>/dev/null | wc -l) -ne 8 ]]; then
  rm -rf "$largeOut"
  mkdir -p "$largeOut"
  i=0
  while read -r seed width height; do
    i=$((i + 1))
    vips thumbnail "$corpus/${seed}_1.jpg" "$largeOut/up.v" "$width" --height "$height" --size both --crop centre
    vips gaussnoise "$largeOut/grain.v" "$width" "$height" --sigma 3 --mean 0 --seed $i
    vips add "$largeOut/up.v" "$largeOut/grain.v" "$largeOut/sum.v"
    vips cast "$largeOut/sum.v" "$largeOut/photo.v" uchar
    vips jpegsave "$largeOut/photo.v" "$largeOut/${seed}_$(((width * height + 500000) / 1000000))mp.jpg" --Q 92 \
      --subsample-mode on
  done <<<"dragonfly 8000 6000
picos 8000 6000
analogpattern 8000 6000
infinitesea 8000 6000
sunset 5472 3648
life 5472 3648
aitzgorri 5472 3648
wine 3648 5472"
  rm -f "$largeOut"/*.v
fi
linear="$work/linear400"
if Wants linear && [[ $(ls "$linear"/*.jpg 2>/dev/null | wc -l) -ne 400 ]]; then
  rm -rf "$linear"
  mkdir -p "$linear"
  for c in $(seq 0 9); do for f in "$corpus"/*.jpg; do ln "$f" "$linear/c${c}_$(basename "$f")"; done; done
fi
# A folder's photos and their sizes come from one dry run (one process, headers only): "SOURCE WxH NEW_WxH
# NEW_FILE" lines, tab-separated.
Megapixels() { # DRY-RUN-FILE
  awk -F'\t' '{split($2, s, "x"); t += s[1] * s[2]} END {printf "%.0f", t / 1e6}' "$1"
}
# The least resize a JPEG is left with after its DCT scaling (decoding at 1/2, 1/4 or 1/8): the program
# decodes at the smallest scale that leaves at least this factor on both axes. Keep it equal to the
# program's own (kMinResizeLeft in imaging/Scaling.h). 2, chosen with the guard: at 1.8 and 1.6 a corpus photo
# loses more JPEG SSIM against the truth than the guard allows (0.0029 and 0.0081 below the Pillow pool's).
decodeFactor=2
# The DCT scale zorvanta-cli decodes each photo at: the smallest of 1/8, 1/4, 1/2 that leaves at least
# decodeFactor times the new size on both axes, else 1/1. One "SCALE PATH" line a photo.
DecodeScales() { # DRY-RUN-FILE
  awk -F'\t' -v factor=$decodeFactor '
    function Scale(f,   d) {
      for (d = 8; d >= 2; d /= 2) if (int(s[1] / d) >= f * n[1] && int(s[2] / d) >= f * n[2]) return d
      return 1
    }
    { split($2, s, "x"); split($3, n, "x"); scale = Scale(factor)
      print "1/" scale, $1 }' "$1"
}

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
  pillow) /usr/bin/python3 "$here/pil_resize.py" "$work/sizes.txt" 2 "$out" ;; # the sizes of Batch's dry run
  vipsthumbnail) VIPS_CONCURRENCY=2 vipsthumbnail --size 800x600 -o "$out/%s_t.jpg[Q=90]" "$dir"/*.jpg ;;
  imagemagick)
    ls "$dir"/*.jpg | xargs -P 2 -n 20 mogrify -path "$out" -define jpeg:size=1600x1200 -filter Catrom \
      -resize 800x600 -quality 90 ;;
  graphicsmagick)
    # gm appends the path as given to the output directory: give it bare names.
    cd "$dir" && ls *.jpg | xargs -P 2 -n 20 gm mogrify -output-directory "$out" -size 1600x1200 \
      -filter Catrom -resize 800x600 -quality 90 ;;
  djpeg-limit) xargs -P 2 -L 1 djpeg -outfile /dev/null -scale <"$work/scales.txt" ;;
  zorvanta-cli-1) "$cli" --size 800x600 --jobs 1 --out "$out" "$dir" ;;
  window) QT_QPA_PLATFORM=offscreen HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
    "$windowBench" 800x600 "$out" "$dir" ;;
  # Large outputs: half the size; vipsthumbnail gets each photo's new size from Largeout's dry run and runs
  # on one core a process, as zorvanta-cli's jobs do.
  zorvanta-cli-half-1) "$cli" --percent 50 --jobs 1 --out "$out" "$dir" ;;
  zorvanta-cli-half-2) "$cli" --percent 50 --jobs 2 --out "$out" "$dir" ;;
  vipsthumbnail-half-1 | vipsthumbnail-half-2)
    VIPS_CONCURRENCY=1 xargs -P "${1##*-}" -L 1 vipsthumbnail -o "$out/%s_t.jpg[Q=90]" <"$work/halfsizes.txt" ;;
  esac
}
export -f Task
export cli here out work windowBench
processesOf() {
  case $1 in zorvanta-cli* | vipsthumbnail | vipsthumbnail-half-1 | window) echo 1 ;; *) echo 2 ;; esac
}
describe() {
  case $1 in
  zorvanta-cli) echo "zorvanta-cli --size 800x600 --jobs 2" ;;
  zorvanta-cli-1) echo "zorvanta-cli --size 800x600 --jobs 1" ;;
  window) echo "the window's batch (window_batch_bench, off-screen, one job a core)" ;;
  pillow) echo "Pillow, 2 processes, draft mode" ;;
  vipsthumbnail) echo "vipsthumbnail, 1 process, 2 threads" ;;
  imagemagick) echo "ImageMagick mogrify, 2 processes, jpeg:size" ;;
  graphicsmagick) echo "GraphicsMagick mogrify, 2 processes, -size" ;;
  djpeg-limit) echo "limit: djpeg at zorvanta-cli's DCT scale, decode only, 2 processes" ;;
  zorvanta-cli-half-1) echo "zorvanta-cli --percent 50 --jobs 1" ;;
  zorvanta-cli-half-2) echo "zorvanta-cli --percent 50 --jobs 2" ;;
  vipsthumbnail-half-1) echo "vipsthumbnail, the same sizes, a process a photo, one at a time, 1 thread" ;;
  vipsthumbnail-half-2) echo "vipsthumbnail, the same sizes, a process a photo, two at a time, 1 thread each" ;;
  esac
}
tools=(zorvanta-cli zorvanta-cli-1 pillow vipsthumbnail imagemagick graphicsmagick djpeg-limit)
# BENCH_TOOLS="zorvanta-cli pillow ..." runs the batches with fewer tools (zorvanta-cli, the ratio base, is
# always run).
if [[ -n "${BENCH_TOOLS:-}" ]]; then
  read -r -a tools <<<"$BENCH_TOOLS"
  [[ " ${tools[*]} " == *" zorvanta-cli "* ]] || tools=(zorvanta-cli "${tools[@]}")
fi

Median() { sort -g | awk '{v[NR] = $1} END {print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2}'; }

# Medians (seconds) and peaks (kB) of every timed command, by "PART TOOL", for the goals at the end.
declare -A medianOf=() peakOf=()

# Runs the tools round after round in turn on the folder and prints the table. TOOLS defaults to all.
Batch() { # PART TITLE FOLDER [TOOL...]
  local part=$1 title=$2 dir=$3 round tool
  local -a run=("${@:4}")
  ((${#run[@]})) || run=("${tools[@]}")
  "$cli" --dry-run --size 800x600 "$dir" >"$work/sizes.txt"
  [[ " ${run[*]} " == *" djpeg-limit "* ]] && DecodeScales "$work/sizes.txt" >"$work/scales.txt"
  local photos megapixels
  photos=$(ls "$dir"/*.jpg | wc -l)
  megapixels=$(Megapixels "$work/sizes.txt")
  declare -A times=() rss=()
  for ((round = 1; round <= rounds; ++round)); do
    for tool in "${run[@]}"; do
      read -r t k < <(Timed "$tool" bash -c "Task $tool '$dir'")
      times[$tool]+="$t "
      rss[$tool]+="$k "
    done
  done
  echo
  echo "### $title ($photos photos, $megapixels MP, median of $rounds interleaved rounds)"
  echo
  echo "| tool and mode | wall time | spread (min-max) | photos/s | peak memory (largest process) | all processes (bound) | time ratio to zorvanta-cli |"
  echo "|---|---|---|---|---|---|---|"
  local base=${times[zorvanta-cli]:-${times[${run[0]}]}}
  base=$(tr ' ' '\n' <<<"$base" | grep . | Median)
  for tool in "${run[@]}"; do
    local med mem n lo hi
    med=$(tr ' ' '\n' <<<"${times[$tool]}" | grep . | Median)
    lo=$(tr ' ' '\n' <<<"${times[$tool]}" | grep . | sort -g | head -n 1)
    hi=$(tr ' ' '\n' <<<"${times[$tool]}" | grep . | sort -g | tail -n 1)
    mem=$(tr ' ' '\n' <<<"${rss[$tool]}" | grep . | sort -g | tail -n 1)
    n=$(processesOf "$tool")
    medianOf["$part $tool"]=$med
    peakOf["$part $tool"]=$mem
    printf '| %s | %.2f s | %.2f-%.2f s | %.1f | %.0f MB | %.0f MB | %.2f |\n' "$(describe "$tool")" "$med" "$lo" \
      "$hi" "$(echo "$photos / $med" | bc -l)" "$(echo "$mem / 1024" | bc -l)" "$(echo "$n * $mem / 1024" | bc -l)" \
      "$(echo "$med / $base" | bc -l)"
  done
}

Baseline() { Batch baseline "Baseline JPEGs into 800x600, JPEG q90" "$corpus"; }
Progressive() { Batch progressive "Progressive JPEGs (jpegtran -progressive) into 800x600, JPEG q90" "$progressive"; }
Large() { Batch large "Large progressive JPEGs (4096x4096, 4:4:4) into 800x600, JPEG q90" "$large"; }
Window() { Batch window "The window's batch against the command line (baseline JPEGs)" "$corpus" zorvanta-cli window; }
Linear() {
  # The same command on the corpus and on ten times the corpus, interleaved (the 40 photos' table is
  # printed with the 400's).
  local r
  declare -A lin=()
  for ((r = 1; r <= rounds; ++r)); do
    for dir in "$corpus" "$linear"; do
      read -r t k < <(Timed zorvanta-cli bash -c "Task zorvanta-cli '$dir'")
      lin[$dir]+="$t "
    done
  done
  local t40 t400
  t40=$(tr ' ' '\n' <<<"${lin[$corpus]}" | grep . | Median)
  t400=$(tr ' ' '\n' <<<"${lin[$linear]}" | grep . | Median)
  medianOf["linear 40"]=$t40
  medianOf["linear 400"]=$t400
  echo
  echo "### Linearity: zorvanta-cli --jobs 2 on 40 and on 400 baseline photos (median of $rounds interleaved rounds)"
  echo
  printf '40 photos: %.2f s; 400 photos: %.2f s; 400 / (10 x 40) = %.3f\n' "$t40" "$t400" \
    "$(echo "$t400 / (10 * $t40)" | bc -l)"
}

Largeout() {
  # vipsthumbnail is given each photo's new size from zorvanta-cli's own dry run: "--size WxH PATH" lines.
  "$cli" --dry-run --percent 50 "$largeOut" | awk -F'\t' '{print "--size", $3, $1}' >"$work/halfsizes.txt"
  Batch largeout "Large outputs: 48 MP and 20 MP camera JPEGs at --percent 50, JPEG q90" "$largeOut" \
    zorvanta-cli-half-2 zorvanta-cli-half-1 vipsthumbnail-half-2 vipsthumbnail-half-1
}

Guard() {
  # ---- the quality guard: zorvanta-cli's and the Pillow pool's outputs against the truth ----
  # The JPEG q90 outputs are written by the batch's own commands; the PNG ones show the resize alone, where
  # JPEG's own loss hides nothing. Both tools write each photo at zorvanta-cli's size.
  local dir name outputs
  local -a corpora=()
  for dir in "$corpus" "$progressive"; do
    name=baseline
    [[ "$dir" == "$progressive" ]] && name=progressive
    outputs="$work/guard/$name"
    rm -rf "$outputs" && mkdir -p "$outputs"
    "$cli" --dry-run --size 800x600 "$dir" >"$work/sizes.txt"
    out=$outputs Task zorvanta-cli "$dir"
    out=$outputs Task pillow "$dir"
    "$cli" --size 800x600 --jobs 2 --format png --out "$outputs" "$dir"
    /usr/bin/python3 "$here/pil_resize.py" "$work/sizes.txt" 2 "$outputs" png
    corpora+=("$name=$dir:$outputs")
  done
  echo
  echo "### Quality against the truth: a float Lanczos-3 resize of the full decode to the same size"
  /usr/bin/python3 "$here/quality.py" guard "$work/guard/summary.txt" "${corpora[@]}"
  while read -r metric difference where; do guardOf[$metric]="$difference $where"; done <"$work/guard/summary.txt"
}
declare -A guardOf=()

ScaleStudy() {
  echo
  echo "### Decode-scale study (the bench's decodeFactor is $decodeFactor)"
  /usr/bin/python3 "$here/quality.py" study "$corpus"/*_1.jpg # the 13 pictures (the copies are the same)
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
  bench=${RECALC_BENCH:-$root/build/tests/photolist/recalculation_bench}
  echo
  echo "### Recalculating 100,000 entries"
  echo
  if [[ -x "$bench" ]]; then "$bench" | sed 's/^/    /'; else echo "(recalculation_bench not built)"; fi
}

Ratio() { # A B: A / B, or nothing when either is missing
  if [[ -n "${1:-}" && -n "${2:-}" ]]; then echo "$1 / $2" | bc -l; fi
}
Row() { # GOAL FIGURE-TEXT MET(1/0/empty)
  local result="not run"
  if [[ -n "$3" ]]; then if (($3)); then result=met; else result="**missed**"; fi; fi
  echo "| $1 | $2 | $result |"
}
Check() { # VALUE OP LIMIT: 1 or 0, empty without a value
  if [[ -n "${1:-}" ]]; then echo "$1 $2 $3" | bc -l; fi
}
Goals() {
  local mb=1024 r f
  echo
  echo "### Goals"
  echo
  echo "| goal | figure | result |"
  echo "|---|---|---|"
  r=$(Ratio "${medianOf[baseline zorvanta-cli]:-}" "${medianOf[baseline pillow]:-}")
  Row "baseline: at most 0.75 x the Pillow pool" "$(printf '%.2f x' "${r:-0}")" "$(Check "$r" "<=" 0.75)"
  r=$(Ratio "${medianOf[baseline zorvanta-cli]:-}" "${medianOf[baseline djpeg-limit]:-}")
  Row "baseline: at most 1.3 x the decode limit" "$(printf '%.2f x' "${r:-0}")" "$(Check "$r" "<=" 1.3)"
  f=${peakOf[baseline zorvanta-cli]:-}
  Row "baseline: at most 100 MB" "$(printf '%.0f MB' "$(echo "${f:-0} / $mb" | bc -l)")" "$(Check "$f" "<=" $((100 * mb)))"
  for part in progressive large; do
    r=$(Ratio "${medianOf[$part zorvanta-cli]:-}" "${medianOf[$part pillow]:-}")
    Row "$part: at most 0.9 x the Pillow pool" "$(printf '%.2f x' "${r:-0}")" "$(Check "$r" "<=" 0.9)"
    f=${peakOf[$part zorvanta-cli]:-}
    Row "$part: at most 250 MB for the whole process at 2 jobs" "$(printf '%.0f MB' "$(echo "${f:-0} / $mb" | bc -l)")" \
      "$(Check "$f" "<=" $((250 * mb)))"
  done
  local jobs vips
  for jobs in 1 2; do
    vips="vipsthumbnail-half-$jobs"
    r=$(Ratio "${medianOf[largeout zorvanta-cli-half-$jobs]:-}" "${medianOf[largeout $vips]:-}")
    Row "large outputs, $jobs job(s): at most 1.5 x vipsthumbnail's time ($jobs at a time)" \
      "$(printf '%.2f x' "${r:-0}")" "$(Check "$r" "<=" 1.5)"
    # Against vipsthumbnail's processes together: the largest one's peak times the processes at a time.
    f=
    if [[ -n "${peakOf[largeout $vips]:-}" ]]; then f=$((jobs * ${peakOf[largeout $vips]})); fi
    r=$(Ratio "${peakOf[largeout zorvanta-cli-half-$jobs]:-}" "$f")
    Row "large outputs, $jobs job(s): at most 2 x vipsthumbnail's peak memory" \
      "$(printf '%.0f MB against %.0f MB: %.2f x' "$(echo "${peakOf[largeout zorvanta-cli-half-$jobs]:-0} / $mb" | bc -l)" \
        "$(echo "${f:-0} / $mb" | bc -l)" "${r:-0}")" "$(Check "$r" "<=" 2)"
  done
  for part in baseline progressive; do
    r=$(Ratio "${medianOf[$part zorvanta-cli-1]:-}" "${medianOf[$part zorvanta-cli]:-}")
    Row "$part: 2 jobs at least 1.7 x faster than 1" "$(printf '%.2f x' "${r:-0}")" "$(Check "$r" ">=" 1.7)"
  done
  r=$(Ratio "${medianOf[window window]:-}" "${medianOf[window zorvanta-cli]:-}")
  Row "the window's batch within 10 % of zorvanta-cli" "$(printf '%.2f x' "${r:-0}")" "$(Check "$r" "<=" 1.1)"
  r=
  if [[ -n "${medianOf[linear 40]:-}" ]]; then
    r=$(Ratio "${medianOf[linear 400]}" "$(echo "10 * ${medianOf[linear 40]}" | bc -l)")
  fi
  Row "400 photos take 10 x the time of 40, within 10 %" "$(printf '%.3f' "${r:-0}")" \
    "$(if [[ -n "$r" ]]; then echo "$r >= 0.9 && $r <= 1.1" | bc -l; fi)"
  # The guard's rows: the worst difference (zorvanta-cli minus Pillow) over both corpora.
  local metric limit text difference where failed=${guardOf[failed]:-0}
  while read -r metric limit text; do
    read -r difference where <<<"${guardOf[$metric]:-}"
    Row "quality: $text at most $limit below Pillow's" "${difference:+$difference ($where)}" \
      "$(if [[ -n "$difference" ]]; then echo "$difference >= -$limit && ${failed%% *} == 0" | bc -l; fi)"
  done <<<"jpeg-psnr 0.3 PSNR of the JPEG q90 outputs (dB)
jpeg-ssim 0.002 SSIM of the JPEG q90 outputs
png-ssim 0.004 SSIM of the PNG outputs"
}

loadStart=$(cut -d' ' -f1 /proc/loadavg)
echo "## zorvanta-cli benchmark, $(date -u +%Y-%m-%d), $(getconf _NPROCESSORS_ONLN) cores," \
  "$(vips --version | head -n 1), load average $(cut -d' ' -f1-3 /proc/loadavg) at the start"
echo "(bash bench/run.sh $rounds ${parts[*]})"
for part in "${parts[@]}"; do
  case $part in
  baseline) Baseline ;;
  progressive) Progressive ;;
  large) Large ;;
  largeout) Largeout ;;
  guard) Guard ;;
  window) Window ;;
  linear) Linear ;;
  preview) Preview ;;
  add) Add ;;
  recalc) Recalc ;;
  scale-study) ScaleStudy ;;
  esac
done
Goals
# The parts' own work holds the 1-minute average near the number of busy cores; after a minute idle it has
# decayed to about a third of that, so what is left above 1 is other work sharing the machine.
sleep 60
loadEnd=$(cut -d' ' -f1 /proc/loadavg)
echo
echo "(load average $(cut -d' ' -f1-3 /proc/loadavg) at the end)"
if (($(echo "$loadStart <= 1 && $loadEnd <= 1" | bc -l))); then
  echo "Quiet run: the 1-minute load average was $loadStart at the start and $loadEnd at the end."
else
  echo "NOT a quiet run: the 1-minute load average was $loadStart at the start and $loadEnd at the end" \
    "(above 1): other work shared the cores, so these figures are indicative only."
fi
