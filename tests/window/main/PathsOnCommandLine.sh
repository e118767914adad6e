#!/usr/bin/env bash
# The real program (run it under xvfb-run) started with photos and folders on its command line, as a user
# in a terminal, a file manager's context menu and "Open with" (through GIO and the desktop entry) start
# it. The list it fills is seen through the batch: the test clicks "Utwórz zdjęcia" and reads the files
# written into the first photo's folder.
# Usage: PathsOnCommandLine.sh <zorvanta> <CloseWindow> <zorvanta.desktop>
set -euo pipefail
program=$1 closer=$2 desktopEntry=$3
export QT_QPA_PLATFORM=xcb

scratch=$(mktemp -d)
pid=
trap '[[ -n $pid ]] && kill "$pid" 2>/dev/null; rm -rf "$scratch"' EXIT
mkdir "$scratch/bin"
cp "$program" "$scratch/bin/zorvanta" # settings beside it, never in the build
fail() { echo "$*" >&2; exit 1; }

# Photos whose orientation tells them apart (the same output name; the first one in the list writes it).
photo() { convert -size "$1" xc:steelblue "$2"; }

# Waits for the main window; sets $window and, when the program is not our child, $pid.
wait_for_window() {
  window=
  for _ in $(seq 100); do
    window=$(xdotool search --name '^Zorvanta v1\.0\.9$' 2>/dev/null | head -n1 || true)
    [[ -n $window ]] && break
    sleep 0.2
  done
  [[ -n $window ]] || fail "no window titled 'Zorvanta v1.0.9'"
  [[ -n $pid ]] || pid=$(xdotool getwindowpid "$window")
}

# Clicks "Utwórz zdjęcia" (the full-width button along the window's bottom edge) until every expected
# file is there: until the photos are in the list the button is disabled and the click does nothing.
create_until() {
  local folder=$1 file missing
  shift
  for _ in $(seq 40); do
    xdotool mousemove --window "$window" 404 536 click 1
    sleep 0.5
    missing=
    for file in "$@"; do [[ -f $folder/$file ]] || missing+=" $file"; done
    [[ -z $missing ]] && return 0
  done
  fail "not written:$missing; the folder holds: $(ls -A "$folder" | tr '\n' ' ')"
}

# Closes the window as a user does; a close during a batch is refused, so ask until it ends.
close_window() {
  for _ in $(seq 10); do
    "$closer" "$window" 2>/dev/null || true
    for _ in $(seq 10); do
      kill -0 "$pid" 2>/dev/null || { pid=; return 0; }
      sleep 0.2
    done
  done
  fail "the program did not end after its window was closed"
}

# The first of x.png (wide) and x.jpg (tall) wrote x_n.jpg; the later one fails, and the end-of-run
# warning that lists it is closed (its only button is OK).
expect_wide() {
  local size warning
  size=$(identify -format '%wx%h' "$1")
  (( ${size%x*} > ${size#*x} )) || fail "$1 is $size: not the first, wide photo's copy (list order lost)"
  for _ in $(seq 50); do
    warning=$(xdotool search --name '^Ostrzeżenie$' 2>/dev/null | head -n1 || true)
    [[ -n $warning ]] && break
    sleep 0.2
  done
  [[ -n $warning ]] || fail "no end-of-run warning naming the later photo of the same new file"
  "$closer" "$warning"
}

# --- From a terminal: relative paths, a folder, a file URI, Qt's options with their values, and "--". ---
in=$scratch/in
mkdir -p "$in/sub/deeper" "$in/fusion" "$in/xcb"
photo 40x20 "$in/a b.jpg"
photo 30x30 "$in/zdj"$'\xea'"cie.png" # not UTF-8
photo 20x20 "$in/sub/c.gif"
photo 20x20 "$in/sub/deeper/d.bmp"
photo 60x20 "$in/x.png"
photo 20x60 "$in/x.jpg"
photo 20x20 "$in/-x.jpg"
photo 20x20 "$in/-y.jpg"
photo 20x20 "$in/fusion/f.jpg" # named like the value of -style: not a path
photo 20x20 "$in/xcb/g.jpg"    # named like the value of -platform
echo "no photo" >"$in/notes.jpg"
(
  cd "$in"
  exec "$scratch/bin/zorvanta" "a b.jpg" -platform xcb -style fusion sub nie-ma.jpg \
    "file://$in/zdj%EAcie.png" -y.jpg x.png ./x.jpg -reverse -- -x.jpg
) &
pid=$!
wait_for_window
create_until "$in" "a b_n.jpg" "zdj"$'\xea'"cie_n.jpg" c_n.jpg d_n.jpg x_n.jpg -x_n.jpg
expect_wide "$in/x_n.jpg"
close_window
for absent in f_n.jpg g_n.jpg -y_n.jpg notes_n.jpg; do
  [[ ! -e $in/$absent ]] || fail "$absent written: a path that should have been left out was added"
done
echo "terminal: paths added in order, folders walked, options and their values left out"

# --- "Open with" through the desktop entry (GIO expands %F as every GTK file manager does). ---
open=$scratch/"Moje zdjęcia"
mkdir -p "$open/album"
photo 60x20 "$open/x.png"
photo 20x60 "$open/album/x.jpg"
photo 20x20 "$open/it's \"quoted\" \$HOME.jpg"
PATH=$scratch/bin:$PATH gio launch "$desktopEntry" "$open/x.png" "$open/it's \"quoted\" \$HOME.jpg" "$open/album" \
  || fail "gio could not start the desktop entry"
pid=
wait_for_window
create_until "$open" x_n.jpg "it's \"quoted\" \$HOME_n.jpg"
expect_wide "$open/x_n.jpg"
close_window
echo "desktop entry: the files and the folder given by GIO are in the list, in order"
