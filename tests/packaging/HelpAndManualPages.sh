#!/usr/bin/env bash
# The programs' own documentation agrees with them: every line of zorvanta-cli --help fits a terminal of 80
# columns in English and in Polish; each manual page renders without a groff warning; the Polish pages have
# the English ones' sections; and every option that a program's --help lists, with its short form, is in
# both languages' manual pages of that program.
# Usage: HelpAndManualPages.sh <packaging folder> <zorvanta-cli> <zorvanta>
set -euo pipefail
export LC_ALL=C.UTF-8 # lengths in characters
pages=$1 cli=$2 window=$3
failed=0
fail() { echo "$*" >&2; failed=1; }

for language in '' pl; do
  help=$(LANGUAGE=$language "$cli" --help)
  while IFS= read -r line; do
    (( ${#line} <= 80 )) || fail "zorvanta-cli --help (LANGUAGE=$language) has a line of ${#line} characters: $line"
  done <<<"$help"
done

for page in "$pages"/*.1 "$pages"/pl/*.1; do
  warnings=$(groff -man -ww -z -Tutf8 -k "$page" 2>&1)
  [[ -z $warnings ]] || fail "$page: $warnings"
done

# "-s, --size" and "--shrink-only" lines of --help; in a page's source a dash is "\-".
options_of() { LANGUAGE= "$1" --help | grep -oE '^ +(-[A-Za-z], )?--[a-z-]+' | sed 's/^ *//' | awk '!seen[$0]++'; }
for program in zorvanta-cli zorvanta; do
  binary=$cli
  [[ $program == zorvanta ]] && binary=$window
  english=$pages/$program.1 polish=$pages/pl/$program.1
  [[ $(grep -c '^\.SH' "$english") == $(grep -c '^\.SH' "$polish") ]] ||
    fail "$polish has not the sections of $english"
  options=$(options_of "$binary")
  [[ $options == *--help* ]] || fail "no options read from $program --help"
  for page in "$english" "$polish"; do
    source=$(sed 's/\\-/-/g' "$page")
    while IFS= read -r option; do
      long=${option##* } short=
      [[ $option == *,* ]] && short=${option%%,*}
      pattern="(^|[^a-z-])${short:+$short[^a-z-].*}$long([^a-z-]|\$)"
      grep -qE -- "$pattern" <<<"$source" || fail "$page does not describe $option"
    done <<<"$options"
  done
done
(( failed == 0 )) || exit 1
echo "--help fits 80 columns in both languages; the manual pages render cleanly and describe every option"
