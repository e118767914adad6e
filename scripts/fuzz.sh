#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each for SECONDS (default 300).
# Usage: bash scripts/fuzz.sh [SECONDS] [TARGET...]   (targets: PhotoRecord IniFile NumberText OutputNaming
# ImageLoad ModernImageLoad). The corpora grow in build-fuzz/corpus/; a crash leaves its input in
# build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
seconds=${1:-300}
shift || true
targets=("$@")
[[ ${#targets[@]} -eq 0 ]] && targets=(PhotoRecord IniFile NumberText OutputNaming ImageLoad ModernImageLoad)
build=build-fuzz

if [[ ! -f $build/CMakeCache.txt ]]; then
  CC=clang CXX=clang++ cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORVANTA_FUZZ=ON \
    -DZORVANTA_BUILD_GUI=OFF -DZORVANTA_BUILD_TESTS=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target make-fixtures "${targets[@]/#/fuzz_}"

# Leaks are not looked for: libx265, which writes the HEIC fixtures, keeps some of its memory to the end.
export ASAN_OPTIONS=detect_leaks=0:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

# The fixture set seeds the image corpora (two leading bytes pick the render size and method); the HEIF,
# AVIF, WebP and JPEG XL fixtures seed the second image target.
if [[ ! -d $build/corpus/ImageLoad || ! -d $build/corpus/ModernImageLoad ]]; then
  rm -rf "$build/seeds"
  mkdir -p "$build/corpus/ImageLoad" "$build/corpus/ModernImageLoad" "$build/seeds"
  "$build/fuzz/fixtures/make-fixtures" "$build/seeds" >/dev/null
  for f in "$build"/seeds/*; do
    [[ -f $f ]] || continue # not the named pipe of the set: reading it would block
    corpus=ImageLoad
    case $f in *.heic | *.avif | *.webp | *.jxl) corpus=ModernImageLoad ;; esac
    printf '\x08\x01' | cat - "$f" >"$build/corpus/$corpus/$(basename "$f" | md5sum | cut -c1-16)"
  done
fi

for t in "${targets[@]}"; do
  mkdir -p "$build/corpus/$t" "$build/findings"
  log="$build/fuzz-$t.log"
  if ! "$build/fuzz/fuzz_$t" "$build/corpus/$t" -max_total_time="$seconds" -rss_limit_mb=2048 -max_len=65536 \
    -artifact_prefix="$build/findings/$t-" >"$log" 2>&1; then
    tail -n 40 "$log" >&2
    echo "fuzz_$t found a fault; its input is in $build/findings/" >&2
    exit 1
  fi
  echo "fuzz_$t: $(grep -E '^Done [0-9]+ runs' "$log" | tail -n 1)"
done
