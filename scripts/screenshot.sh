#!/usr/bin/env bash
# Makes docs/main-window.png: builds, starts Zorvanta on a virtual display, pictures its main window and
# closes it. With --scale N (a whole number) the program runs at QT_SCALE_FACTOR=N, its window is checked
# to be N times the designed size, and the picture goes to docs/main-window-xN.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scale=1
if [[ ${1:-} == --scale ]]; then
  scale=${2:?--scale needs a number}
  [[ $scale =~ ^[1-9]$ ]] || { echo "--scale takes a whole number from 1 to 9" >&2; exit 2; }
fi
bash scripts/deps.sh
bash scripts/build.sh
build=${BUILD_DIR:-build}
picture=docs/main-window.png
screen="1024x768x24"
if [[ $scale -ne 1 ]]; then
  picture=docs/main-window-x$scale.png
  screen="$((1024 * scale))x$((768 * scale))x24"
  export QT_SCALE_FACTOR=$scale ZORVANTA_EXPECTED_GEOMETRY="$((808 * scale))x$((549 * scale))"
fi
xvfb-run -a -s "-screen 0 $screen" bash tests/window/main/MainWindowUnderXvfb.sh \
  "$build/zorvanta" "$build/tests/window/main/CloseWindow" "$picture"
