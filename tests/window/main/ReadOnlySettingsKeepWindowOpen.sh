#!/usr/bin/env bash
# Starts the real program (run it under xvfb-run) from a folder of its own whose "vindoral.ini" is
# read-only. Closing the window brings the error box "Zorvanta", and after OK the window is still there; the
# user makes the file writable and closes again: the program ends with 0 and the file holds the window.
# Usage: ReadOnlySettingsKeepWindowOpen.sh <zorvanta> <CloseWindow>
set -euo pipefail
program=$1 closer=$2
folder=$(mktemp -d)
source "$(dirname "$0")/UnderXvfb.sh"
trap '[[ -n $pid ]] && kill "$pid" 2>/dev/null; rm -rf "$folder"' EXIT
cp "$program" "$folder/"
ini=$folder/vindoral.ini
printf '[Look]\r\nWidth2=300\r\n' >"$ini"
chmod 444 "$ini" # no write permission at all: refused even to root

start_program
window=$(wait_for_window '^Zorvanta v1\.0\.9$')
"$closer" "$window"
box=$(wait_for_window '^Zorvanta$')
"$closer" "$box" # its only button, OK
wait_for_no_window '^Zorvanta$'
kill -0 "$pid" 2>/dev/null || { echo "the program ended after the error box" >&2; exit 1; }
xdotool search --onlyvisible --name '^Zorvanta v1\.0\.9$' >/dev/null || { echo "the main window is gone" >&2; exit 1; }
grep -q Width1 "$ini" && { echo "the read-only file was written" >&2; exit 1; }

chmod 644 "$ini"
"$closer" "$window"
wait_for_end
grep -q $'^Width1=808\r$' "$ini" || { echo "the second close did not write the file:" >&2; cat "$ini" >&2; exit 1; }
echo "a read-only settings file kept the window open; once writable, the close wrote it and ended the program"
