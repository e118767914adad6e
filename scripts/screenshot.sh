#!/usr/bin/env bash
# Makes docs/main-window.png: builds, starts Zorvanta on a virtual display, pictures its main window and
# closes it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
build=${BUILD_DIR:-build}
xvfb-run -a -s "-screen 0 1024x768x24" bash tests/app/MainWindowUnderXvfb.sh \
  "$build/zorvanta" "$build/tests/app/CloseWindow" docs/main-window.png
