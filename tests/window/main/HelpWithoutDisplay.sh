#!/usr/bin/env bash
# --help and --version answer on a machine without a display: the program prints and ends with 0 before
# any part of Qt that needs a display starts (with the X11 platform asked for and no X display, starting
# one would abort the program).
# Usage: HelpWithoutDisplay.sh <zorvanta>
set -euo pipefail
program=$1
fail() { echo "$*" >&2; exit 1; }
ulimit -c 0 # the last case aborts on purpose
run() { env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb "$program" "$@"; }

status=0
help=$(run photo.jpg --help 2>&1) || status=$?
(( status == 0 )) || fail "--help ended with $status: $help"
for word in 'zorvanta [' --help --version '--  '; do
  [[ $help == *"$word"* ]] || fail "--help does not mention '$word': $help"
done
status=0
version=$(run --version -platform xcb 2>&1) || status=$?
(( status == 0 )) || fail "--version ended with $status: $version"
[[ $version == "zorvanta (Zorvanta) 1.0.9" ]] || fail "--version printed: $version"
# After "--" the same words are paths: the program then wants its window, which it cannot have here.
status=0
run -- --help >/dev/null 2>&1 || status=$?
(( status != 0 )) || fail "'-- --help' printed help instead of taking --help for a path"
echo "--help and --version answered without a display"
