#!/usr/bin/env bash
# Installs the build into a scratch prefix and checks the layout: both programs in bin/, the updater in the
# program's library folder and its caller in the helper folder (libexec/), the icon at every size, the
# desktop entry, the AppStream metadata, each program's documents and manual pages. Then starts the
# installed program with the update check switched on (it only gets to its window if it finds its updater
# and its caller) and closes it:
# its settings file must be in the user's configuration folder, none beside the executable.
# Run under xvfb-run. Usage: InstalledLayout.sh <build dir> <CloseWindow> <MainWindowUnderXvfb.sh>
set -euo pipefail
build=$1 closer=$2 runWindow=$3
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
prefix=$scratch/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null

fail() { echo "$*" >&2; exit 1; }
for f in bin/zorvanta bin/zorvanta-cli libexec/zorvanta/zorvanta-update-check; do [[ -x $prefix/$f ]] || fail "missing $f"; done
for f in lib/zorvanta/update.dll share/applications/zorvanta.desktop share/icons/hicolor/scalable/apps/zorvanta.svg \
  share/metainfo/org.example.zorvanta.metainfo.xml share/metainfo/org.example.zorvanta.cli.metainfo.xml \
  share/kio/servicemenus/zorvanta-resize.desktop share/nemo/actions/zorvanta-resize.nemo_action \
  share/locale/pl/LC_MESSAGES/zorvanta.mo share/bash-completion/completions/zorvanta-cli \
  share/zsh/vendor-completions/_zorvanta-cli; do
  [[ -f $prefix/$f ]] || fail "missing $f"
done
for program in zorvanta zorvanta-cli; do
  for f in share/doc/$program/copyright share/doc/$program/changelog.gz share/man/man1/$program.1.gz \
    share/man/pl/man1/$program.1.gz; do
    [[ -f $prefix/$f ]] || fail "missing $f"
  done
done
# Executables belong in libexec/: the library folder holds the updater library only.
[[ $(ls "$prefix/lib/zorvanta") == update.dll ]] || fail "lib/zorvanta holds more than update.dll"
# The installed command line finds its Polish catalogue in share/locale, beside its bin/.
help=$(LC_ALL=C.UTF-8 LANGUAGE=pl "$prefix/bin/zorvanta-cli" --help)
[[ $help == "Użycie: zorvanta-cli"* ]] || fail "the installed zorvanta-cli does not speak Polish with LANGUAGE=pl"
help=$(LC_ALL=C.UTF-8 LANGUAGE= "$prefix/bin/zorvanta-cli" --help)
[[ $help == "Usage: zorvanta-cli"* ]] || fail "the installed zorvanta-cli does not speak English by default"
for size in 16 22 24 32 48 64 128 256; do
  png=$prefix/share/icons/hicolor/${size}x$size/apps/zorvanta.png
  [[ -f $png ]] || fail "missing $png"
  [[ $(identify -format '%wx%h' "$png") == "${size}x$size" ]] || fail "$png is not ${size}x$size"
done
# Rendered, not blank: the 256 icon has many colours.
colours=$(identify -format '%k' "$prefix/share/icons/hicolor/256x256/apps/zorvanta.png")
(( colours > 50 )) || fail "the 256 icon has only $colours colours"

export HOME=$scratch/home XDG_CONFIG_HOME=$scratch/home/.config
config=$XDG_CONFIG_HOME/Zorvanta
mkdir -p "$config"
printf '[Ustawienia]\nWersja=1\n' > "$config/vindoral.ini"
bash "$runWindow" "$prefix/bin/zorvanta" "$closer" "$scratch/window.png" >/dev/null \
  || fail "the installed program did not show its window and end (updater not found?)"
grep -q '^Width1=' "$config/vindoral.ini" || fail "settings not written to $config/vindoral.ini"
grep -q '^Wersja=1$' "$config/vindoral.ini" || fail "update switch lost"
[[ ! -e $prefix/bin/vindoral.ini ]] || fail "settings file left beside the installed executable"
echo "installed layout complete; installed program found its updater, settings in $config"
