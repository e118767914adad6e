#!/usr/bin/env bash
# Gathers every message of the program's sources with xgettext (N_, Tr and Polish mark them) and checks that
# po/pl.po translates each one: not missing, not empty, not fuzzy.
# Usage: EveryMessageTranslated.sh <source folder> <folder of the program's sources>...
set -euo pipefail
source=$1
shift
cd "$source"
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mapfile -t files < <(find "$@" -name '*.cpp' -o -name '*.h' | sort)
xgettext --language=C++ --from-code=UTF-8 --keyword=N_ --keyword=Tr --keyword=Polish \
  -o "$scratch/zorvanta.pot" "${files[@]}"
if ! msgcmp po/pl.po "$scratch/zorvanta.pot" 2>"$scratch/msgcmp.log"; then
  echo "Messages without their Polish in po/pl.po:" >&2
  grep -v "warning: this message is not used" "$scratch/msgcmp.log" >&2
  exit 1
fi
echo "all $(($(grep -c '^msgid ' "$scratch/zorvanta.pot") - 1)) messages of ${#files[@]} files have their Polish"
