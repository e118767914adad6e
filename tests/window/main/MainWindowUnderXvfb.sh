#!/usr/bin/env bash
# Starts the real program on the X display of this session (run it under xvfb-run), waits for the main
# window, takes a picture of it, and closes it as a user does (the close box's WM_DELETE_WINDOW). Passes
# when the window appears and the program then ends with 0.
# Usage: MainWindowUnderXvfb.sh <zorvanta> <CloseWindow> <picture.png> [arguments for the program...]
# The expected size is 808x549 unless ZORVANTA_EXPECTED_GEOMETRY says otherwise (a scaled window).
set -euo pipefail
program=$1 closer=$2 picture=$3
shift 3
export QT_QPA_PLATFORM=xcb  # the real display, whatever the test run sets

"$program" "$@" &
pid=$!
trap 'kill "$pid" 2>/dev/null || true' EXIT

window=
for _ in $(seq 100); do
  window=$(xdotool search --name '^Zorvanta v1\.0\.9$' 2>/dev/null | head -n1 || true)
  [[ -n "$window" ]] && break
  kill -0 "$pid" 2>/dev/null || { echo "the program ended before its window appeared" >&2; exit 1; }
  sleep 0.2
done
[[ -n "$window" ]] || { echo "no window titled 'Zorvanta v1.0.9'" >&2; exit 1; }

geometry=$(xdotool getwindowgeometry "$window" | sed -n 's/.*Geometry: //p')
expected=${ZORVANTA_EXPECTED_GEOMETRY:-808x549}
[[ "$geometry" == "$expected" ]] || { echo "window is $geometry, not $expected" >&2; exit 1; }

sleep 1  # let the first paint finish
mkdir -p "$(dirname "$picture")"
import -window "$window" "$picture"

"$closer" "$window"
for _ in $(seq 50); do
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
if kill -0 "$pid" 2>/dev/null; then
  echo "the program did not end after its window was closed" >&2
  exit 1
fi
trap - EXIT
status=0
wait "$pid" || status=$?
[[ $status -eq 0 ]] || { echo "the program ended with $status" >&2; exit 1; }
echo "window shown, pictured in $picture, closed; exit status 0"
