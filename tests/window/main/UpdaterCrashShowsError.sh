#!/usr/bin/env bash
# Starts the real program (under xvfb-run) with the update check switched on and an updater library that
# crashes inside _SprVer: the error box "Zorvanta" comes before the main window, and after OK the program
# starts as usual; closing it ends the program with 0 and keeps the switch on.
# Usage: UpdaterCrashShowsError.sh <zorvanta> <zorvanta-update-check> <crashing update.dll> <CloseWindow>
set -euo pipefail
program=$1 caller=$2 updater=$3 closer=$4
export QT_QPA_PLATFORM=xcb

folder=$(mktemp -d)
pid=
trap '[[ -n $pid ]] && kill "$pid" 2>/dev/null; rm -rf "$folder"' EXIT
cp "$program" "$caller" "$folder/"
cp "$updater" "$folder/update.dll"
ini=$folder/vindoral.ini
printf '[Ustawienia]\r\nWersja=1\r\n' >"$ini"

"$folder/zorvanta" &
pid=$!

# Waits for a visible window whose title matches $1; fails if the program ends first.
wait_for_window() {
  local found=
  for _ in $(seq 150); do
    found=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1 || true)
    [[ -n "$found" ]] && { echo "$found"; return 0; }
    if ! kill -0 "$pid" 2>/dev/null; then
      local status=0
      wait "$pid" || status=$?
      pid=
      echo "the program ended with $status before a window titled $1 appeared" >&2
      return 1
    fi
    sleep 0.2
  done
  echo "no window titled $1" >&2
  return 1
}

box=$(wait_for_window '^Zorvanta$')
if xdotool search --onlyvisible --name '^Zorvanta v1\.0\.9$' >/dev/null 2>&1; then
  echo "the main window showed before the error box was closed" >&2
  exit 1
fi
"$closer" "$box"

window=$(wait_for_window '^Zorvanta v1\.0\.9$')
"$closer" "$window"
status=0
wait "$pid" || status=$?
pid=
[[ $status -eq 0 ]] || { echo "the program ended with $status" >&2; exit 1; }
grep -q $'^Wersja=1\r$' "$ini" || { echo "update switch not kept" >&2; exit 1; }
echo "the crash was shown in the error box; the program started, closed with 0 and kept the switch on"
