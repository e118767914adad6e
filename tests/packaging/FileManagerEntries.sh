#!/usr/bin/env bash
# The entries through which file managers start the program: the menu entry ("Open with"), Dolphin's
# service menu and Nemo's action ("Zmień rozmiar zdjęć"). Each offers itself for every photo the window
# takes, as the system's MIME database names a photo of each accepted extension, and the two context-menu
# actions for folders too; each hands the selection over in a form that keeps every file name whole.
# Usage: FileManagerEntries.sh <packaging folder>
set -euo pipefail
packaging=$1
menu=$packaging/zorvanta.desktop dolphin=$packaging/zorvanta-resize.desktop nemo=$packaging/zorvanta-resize.nemo_action
fail() { echo "$*" >&2; exit 1; }
value() { sed -n "s/^$2=//p" "$1" | head -n1; }

desktop-file-validate "$menu" || fail "the menu entry is not valid"
# A service menu is KDE's own type of entry: the validator knows it only for what it allows applications.
complaints=$(desktop-file-validate "$dolphin" |
  grep -v 'but the type is "Service" while this key is only valid for type "Application"' || true)
[[ -z $complaints ]] || fail "Dolphin's service menu: $complaints"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
for extension in bmp jpg jpeg tif tiff png gif JPG; do
  convert -size 4x4 xc:gray "$scratch/photo.$extension"
  type=$(gio info -a standard::content-type "$scratch/photo.$extension" | sed -n 's/.*content-type: //p')
  for entry in "$menu:MimeType" "$dolphin:MimeType" "$nemo:Mimetypes"; do
    [[ ";$(value "${entry%:*}" "${entry#*:}")" == *";$type;"* ]] || fail "${entry%:*} does not offer itself for $type (.$extension)"
  done
done
for entry in "$dolphin:MimeType" "$nemo:Mimetypes"; do
  [[ $(value "${entry%:*}" "${entry#*:}") == *"inode/directory;"* ]] || fail "${entry%:*} is not offered for folders"
done
[[ $(value "$menu" MimeType) != *inode/directory* ]] || fail "the menu entry would offer to open every folder"

# Launchers give each path of %F as an argument of its own. Nemo writes the selection into the command
# line and splits it again: only double-quoted URIs survive every name (spaces, quotes, '#', '$').
[[ $(value "$menu" Exec) == "zorvanta %F" ]] || fail "menu entry: Exec=$(value "$menu" Exec)"
[[ $(sed -n '/^\[Desktop Action resizePhotos\]/,$p' "$dolphin" | grep '^Exec=') == "Exec=zorvanta %F" ]] ||
  fail "Dolphin's action does not run zorvanta %F"
[[ $(value "$nemo" Exec) == "zorvanta %U" && $(value "$nemo" Quote) == double ]] ||
  fail "Nemo's action must pass double-quoted URIs: Exec=$(value "$nemo" Exec) Quote=$(value "$nemo" Quote)"
for entry in "$dolphin" "$nemo"; do
  grep -qx 'Name=Zmień rozmiar zdjęć' "$entry" || fail "$entry: not named \"Zmień rozmiar zdjęć\""
done
echo "menu entry, Dolphin's and Nemo's actions offered for every accepted photo; selection handed over whole"
