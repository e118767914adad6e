#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test: the full build, then the core and the
# command line again under AddressSanitizer and UndefinedBehaviorSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)

bash scripts/build.sh
(cd build && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j"$jobs" --timeout 600)

[[ -f build-sanitize/CMakeCache.txt ]] || cmake --preset sanitize >/dev/null
cmake --build build-sanitize -j"$jobs"
(cd build-sanitize &&
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --output-on-failure -j"$jobs" --timeout 900)

# The fuzz targets, briefly: they build and run clean (scripts/fuzz.sh runs them longer).
bash scripts/fuzz.sh 5

# The Debian package: built, installed, run and removed again (needs root for dpkg).
if [[ $(id -u) -eq 0 ]]; then
  bash scripts/package-test.sh
else
  echo "package test skipped: it installs a package with dpkg and needs root"
fi
