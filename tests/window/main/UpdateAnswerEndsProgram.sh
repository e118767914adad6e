#!/usr/bin/env bash
# Starts the real program (under xvfb-run) with the update check switched on and an updater library that
# answers true: the program ends by itself with status 0, and its settings file is left as it was.
# Usage: UpdateAnswerEndsProgram.sh <zorvanta> <zorvanta-update-check> <update.dll that answers true>
set -euo pipefail
program=$1 caller=$2 updater=$3
export QT_QPA_PLATFORM=xcb

folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
cp "$program" "$caller" "$folder/"
cp "$updater" "$folder/update.dll"
printf '[Ustawienia]\r\nWersja=1\r\n\r\n[Look]\r\nTop=40\r\nLeft=30\r\n' >"$folder/vindoral.ini"
cp "$folder/vindoral.ini" "$folder/before.ini"

status=0
timeout 30 "$folder/zorvanta" || status=$?
[[ $status -eq 0 ]] || { echo "the program ended with $status (124: it did not end by itself)" >&2; exit 1; }
cmp -s "$folder/before.ini" "$folder/vindoral.ini" || { echo "the settings file was changed" >&2; exit 1; }
echo "the updater's true answer ended the program; settings file untouched"
