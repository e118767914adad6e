#!/usr/bin/env bash
# Starts the real program twice from a folder of its own (run it under xvfb-run): the first start reads a
# settings file, the user closes the window, and the second start opens with the position, size, list
# pane width and update switch that the first one stored. Then, with a window manager that places new
# windows, a file with an unreadable "Top" keeps the manager's top edge while "Left" and "Width1" apply.
# Usage: SettingsSurviveRestart.sh <zorvanta> <zorvanta-update-check> <update.dll> <CloseWindow> <PlacingWindowManager>
set -euo pipefail
program=$1 caller=$2 updater=$3 closer=$4 manager=$5
export QT_QPA_PLATFORM=xcb

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$program" "$caller" "$updater" "$folder/"
ini="$folder/vindoral.ini"
printf '[Ustawienia]\r\nWersja=1\r\n\r\n[Look]\r\nTop=40\r\nLeft=30\r\nWidth1=900\r\nHeight1=600\r\nWidth2=300\r\n' >"$ini"

# Starts the program, reads its window's rectangle into $shown ("X,Y WxH"; waiting for the expected one
# when given), closes it and waits for a clean end.
shown=
run_once() {
  local expected=$1 pid window=
  "$folder/zorvanta" &
  pid=$!
  for _ in $(seq 100); do
    window=$(xdotool search --name '^Zorvanta v1\.0\.9$' 2>/dev/null | head -n1 || true)
    [[ -n "$window" ]] && break
    sleep 0.2
  done
  [[ -n "$window" ]] || { kill "$pid"; echo "no main window" >&2; return 1; }
  for _ in $(seq 50); do
    sleep 0.2
    shown=$(xdotool getwindowgeometry "$window" | tr -s ' \n' ' ' | sed 's/.*Position: \([0-9]*,[0-9]*\).*Geometry: \([0-9x]*\).*/\1 \2/')
    [[ -z "$expected" || "$shown" == "$expected" ]] && break
  done
  "$closer" "$window"
  wait "$pid"
  [[ -z "$expected" || "$shown" == "$expected" ]] || { echo "window at $shown, expected $expected" >&2; return 1; }
}

run_once "30,40 900x600"
grep -q $'^Width2=300\r$' "$ini" || { echo "list pane width not kept:" >&2; cat "$ini" >&2; exit 1; }
grep -q $'^Wersja=1\r$' "$ini" || { echo "update switch not kept" >&2; exit 1; }
run_once "30,40 900x600"
echo "settings kept across two starts: $(tr -d '\r' <"$ini" | tr '\n' ' ')"

# A window manager that puts new windows at 100,150.
"$manager" 100 150 >"$folder/manager.out" &
manager_pid=$!
trap 'kill "$manager_pid" 2>/dev/null || true; rm -rf "$folder"' EXIT
for _ in $(seq 50); do
  grep -q ready "$folder/manager.out" && break
  sleep 0.1
done
grep -q ready "$folder/manager.out" || { echo "the window manager did not start" >&2; exit 1; }
# An unreadable "Top" keeps the manager's top edge; "Left" and "Width1" still apply, the height stays the
# designed one.
printf '[Look]\r\nTop=abc\r\nLeft=30\r\nWidth1=900\r\n' >"$ini"
run_once "30,150 900x549"
rm "$ini"
run_once "100,150 808x549"
echo "an unreadable Top kept the window manager's top edge"
