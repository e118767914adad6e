#!/usr/bin/env bash
# A user's session with the real program (run it under xvfb-run), in the window of its designed size:
# - 20 photos added at once (the open dialog): the list gets its vertical scroll bar and no horizontal one;
# - scrolled to its end, a width confirmed with Enter recalculates and keeps the first visible row;
# - a width typed and directly followed by a click on "Utwórz zdjęcia" whose press and release come at
#   once (xdotool sends them so, as automation and tap devices do) is confirmed, and the batch writes every
#   photo at that width.
# Usage: ListAndQuickClickUnderXvfb.sh <zorvanta> <CloseWindow>
set -euo pipefail
program=$1 closer=$2
folder=$(mktemp -d)
source "$(dirname "$0")/UnderXvfb.sh"
trap '[[ -n $pid ]] && kill "$pid" 2>/dev/null; rm -rf "$folder"' EXIT
cp "$program" "$folder/"
mkdir "$folder/photos"
vips black "$folder/black.v" 400 300 --bands 3
vips linear "$folder/black.v" "$folder/red.v" "1 1 1" "200 30 30" --uchar
for i in $(seq -w 0 19); do vips copy "$folder/red.v" "$folder/photos/p$i.png"; done

# Window coordinates of the designed layout: the middle of the list's visible row N, the width field, the
# create button, and a point of the preview frame that a 100 pixels wide preview covers and a 60 pixels
# wide one leaves black.
row_y() { echo $((17 + $1 * 18 + 9)); }
edit1=(116 457)
create=(400 536)
preview=(658 178)
even_row='#F9FBF9' odd_row='#FDFFFD' red='#C81E1E'

start_program
window=$(wait_for_window '^Zorvanta v1\.0\.9$')
# Keys go to the focused window as typed (XTest); without a window manager the test gives the focus.
xdotool windowfocus --sync "$window"
xdotool key Insert # the list has the keyboard focus at start
dialog=$(wait_for_window '^Otw')
xdotool windowfocus --sync "$dialog"
xdotool type "$folder/photos/"
xdotool key Return
xdotool type "$(printf '"p%s.png" ' $(seq -w 0 19))"
xdotool key Return
wait_for_no_window '^Otw'
wait_for_pixel "$window" 220 "$(row_y 18)" "$even_row"
# Below the 19th row the 20th, cut by the list's edge: no horizontal scroll bar takes the place.
[[ $(pixel "$window" 220 362) == "$odd_row" ]] ||
  { echo "the list's bottom shows $(pixel "$window" 220 362), not its last row: a horizontal scroll bar" >&2; exit 1; }

# To the end of the list, previewed at the designed 100 x 75.
xdotool windowfocus --sync "$window"
xdotool key End
wait_for_pixel "$window" "${preview[@]}" "$red"
top=$(pixel "$window" 220 "$(row_y 0)")
xdotool mousemove --window "$window" "${edit1[@]}" click 1
xdotool key ctrl+a
xdotool type 60
xdotool key Return
wait_for_pixel "$window" "${preview[@]}" '#000000' # the recalculation previewed 60 x 45
[[ $(pixel "$window" 220 "$(row_y 0)") == "$top" ]] ||
  { echo "the recalculation moved the first visible row" >&2; exit 1; }

xdotool key ctrl+a
xdotool type 40
xdotool mousemove --window "$window" "${create[@]}" click 1
for _ in $(seq 150); do
  [[ $(find "$folder/photos" -name '*_n.jpg' | wc -l) -eq 20 ]] && break
  sleep 0.2
done
written=$(find "$folder/photos" -name '*_n.jpg' | wc -l)
[[ $written -eq 20 ]] || { echo "the quick click wrote $written photos, not 20" >&2; exit 1; }
size=$(vipsheader -f width "$folder/photos/p07_n.jpg")x$(vipsheader -f height "$folder/photos/p07_n.jpg")
[[ $size == 40x30 ]] || { echo "written at $size, not at the typed width (40x30)" >&2; exit 1; }

"$closer" "$window"
wait_for_end
echo "20 photos listed without a horizontal scroll bar, the first visible row kept, the quick click wrote all"
