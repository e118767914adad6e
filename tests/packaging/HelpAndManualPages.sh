#!/usr/bin/env bash
# The programs' own documentation agrees with them: every line of zorvanta-cli --help fits a terminal of 80
# columns in English and in Polish; each manual page renders without a groff warning; the Polish pages have
# the English ones' sections; and every option that a program's --help lists, with its short form, is in
# both languages' manual pages of that program. The version is the project's everywhere: both programs'
# --version, the manual pages, the AppStream metadata, the changelog's first entry and the README's examples.
# Usage: HelpAndManualPages.sh <manual pages folder of the build> <zorvanta-cli> <zorvanta> <version> <source folder>
set -euo pipefail
export LC_ALL=C.UTF-8 # lengths in characters
pages=$1 cli=$2 window=$3 version=$4 source=$5
failed=0
fail() { echo "$*" >&2; failed=1; }

for language in '' pl; do
  help=$(LANGUAGE=$language "$cli" --help)
  while IFS= read -r line; do
    (( ${#line} <= 80 )) || fail "zorvanta-cli --help (LANGUAGE=$language) has a line of ${#line} characters: $line"
  done <<<"$help"
done

for page in "$pages"/man1/*.1 "$pages"/pl/man1/*.1; do
  warnings=$(groff -man -ww -z -Tutf8 -k "$page" 2>&1)
  [[ -z $warnings ]] || fail "$page: $warnings"
done

# "-s, --size" and "--shrink-only" lines of --help; in a page's source a dash is "\-".
options_of() { LANGUAGE= "$1" --help | grep -oE '^ +(-[A-Za-z], )?--[a-z-]+' | sed 's/^ *//' | awk '!seen[$0]++'; }
for program in zorvanta-cli zorvanta; do
  binary=$cli
  [[ $program == zorvanta ]] && binary=$window
  english=$pages/man1/$program.1 polish=$pages/pl/man1/$program.1
  [[ $(grep -c '^\.SH' "$english") == $(grep -c '^\.SH' "$polish") ]] ||
    fail "$polish has not the sections of $english"
  options=$(options_of "$binary")
  [[ $options == *--help* ]] || fail "no options read from $program --help"
  for page in "$english" "$polish"; do
    text=$(sed 's/\\-/-/g' "$page")
    while IFS= read -r option; do
      long=${option##* } short=
      [[ $option == *,* ]] && short=${option%%,*}
      pattern="(^|[^a-z-])${short:+$short[^a-z-].*}$long([^a-z-]|\$)"
      grep -qE -- "$pattern" <<<"$text" || fail "$page does not describe $option"
    done <<<"$options"
    grep -qE "^\.TH ${program^^} 1 \"[^\"]*\" \"Zorvanta ${version//./\\.}\" " "$page" ||
      fail "$page does not name version $version: $(grep '^\.TH' "$page")"
  done
  shown=$(LANGUAGE= "$binary" --version)
  [[ $shown == "$program (Zorvanta) $version" ]] || fail "$program --version printed: $shown"
done

# The version of the build's metadata, of the changelog's first entry, and of every example in the README
# that shows one (what --version prints, the package files, the container image's tag).
for metainfo in "$pages"/../*.metainfo.xml; do
  grep -qE "<release version=\"${version//./\\.}\" date=\"[0-9]{4}-[0-9]{2}-[0-9]{2}\"/>" "$metainfo" ||
    fail "$metainfo does not release version $version"
done
first=$(head -n1 "$source/packaging/changelog")
[[ $first == "zorvanta ($version) "* ]] || fail "the changelog's first entry is not version $version: $first"
examples=$(grep -oE '\(Zorvanta\) [0-9][0-9.]*[0-9]|zorvanta-cli:[0-9][0-9.]*[0-9]|_[0-9][0-9.]*[0-9]_amd64\.deb' "$source/README.md")
[[ -n $examples ]] || fail "no version examples found in the README"
while IFS= read -r example; do
  [[ $example =~ [0-9][0-9.]*[0-9] && ${BASH_REMATCH[0]} == "$version" ]] ||
    fail "the README shows version ${BASH_REMATCH[0]} in '$example', the project is $version"
done <<<"$examples"
(( failed == 0 )) || exit 1
echo "--help fits 80 columns in both languages; the manual pages render cleanly and describe every option;"
echo "version $version in --version, the manual pages, the metadata, the changelog and the README's examples"
