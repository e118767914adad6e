#!/usr/bin/env bash
# Starts the real program (run it under xvfb-run) with Qt's own command-line options: none of them takes
# effect, since the program reads no arguments. The window keeps its title and size, and its layout runs
# left to right.
# Usage: QtOptionsIgnored.sh <zorvanta> <CloseWindow>
set -euo pipefail
program=$1 closer=$2

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$program" "$folder/"
bash "$(dirname "$0")/MainWindowUnderXvfb.sh" "$folder/zorvanta" "$closer" "$folder/window.png" \
  -reverse -qwindowtitle Obca -geometry 300x200+5+5 -style windows
# The list pane ($00FDFFFD) stays on the left; mirrored, the preview's black frame would stand there.
pixel=$(convert "$folder/window.png" -format '%[pixel:p{100,200}]' info:)
[[ $pixel == "srgb(253,255,253)" ]] || { echo "the window's left part shows $pixel, not the list" >&2; exit 1; }
echo "Qt's options ignored: title, size and left-to-right layout as designed"
