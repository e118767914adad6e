#!/usr/bin/env bash
# Builds the two Debian packages with CPack (zorvanta-cli: the command line; zorvanta: the window) and
# checks them before and after installing them on this machine with dpkg:
# - every file of an install is in exactly one package, and no dependency of zorvanta-cli, followed all the
#   way down, is a Qt package;
# - lintian reports no error and no warning, and no info or pedantic tag but those the README explains;
# - a stand-in for the old single package (up to 1.0.9 it held the command line too) is installed first and
#   the two packages take its place;
# - with zorvanta-cli alone installed, it runs a small batch from /usr/bin; its manual page is Polish under a
#   Polish locale and English otherwise; the installed AppStream metadata validates;
# - the installed window starts under Xvfb and closes, its settings in the user's configuration folder;
# - both packages are removed and purged, and nothing of them is left.
# Needs root (dpkg). Usage: BUILD_DIR=build bash scripts/package-test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
[[ $(id -u) -eq 0 ]] || { echo "package-test.sh installs packages: run it as root" >&2; exit 1; }
[[ -x $build/zorvanta && -x $build/tests/window/main/CloseWindow ]] || { echo "build first: $build" >&2; exit 1; }

packages=(zorvanta zorvanta-cli) # removed in this order: the window first
# lintian's infos and pedantic tags that remain, each explained in the README's "Install" section.
accepted_tags=()

fail() { echo "package test: $*" >&2; exit 1; }
is_installed() { dpkg-query -W -f='${Status}' "$1" 2>/dev/null | grep -q 'install ok installed'; }
for p in "${packages[@]}"; do
  is_installed "$p" && fail "the package $p is already installed; remove it first (dpkg -r $p)"
done

work=$(mktemp -d)
touched=
cleanup() {
  if [[ -n $touched ]]; then
    dpkg_locked --purge "${packages[@]}" >/dev/null 2>&1 || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

# Other programs may hold dpkg's lock for a while (an apt run): wait for it rather than fail.
dpkg_locked() {
  local out status
  for _ in $(seq 150); do
    status=0
    out=$(dpkg "$@" 2>&1) || status=$?
    if [[ $status -ne 0 ]] && grep -q 'lock' <<<"$out"; then
      sleep 2
      continue
    fi
    printf '%s\n' "$out"
    return $status
  done
  echo "$out" >&2
  return 1
}

echo "== building the packages"
(cd "$build" && cpack -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb_cli=$(ls "$work"/cpack/zorvanta-cli_*.deb)
deb_gui=$(ls "$work"/cpack/zorvanta_*.deb)
for deb in "$deb_cli" "$deb_gui"; do
  echo "$(basename "$deb"):"
  dpkg-deb -f "$deb" Package Version Section Depends Recommends Replaces | sed 's/^/  /'
done

echo "== contents"
# Files (not folders) of a package or a tree, as /usr/... paths.
deb_files() { dpkg-deb -c "$1" | grep -v '^d' | awk '{ print $6 }' | sed 's#^\./#/#'; }
DESTDIR=$work/all cmake --install "$build" --prefix /usr >/dev/null
(cd "$work/all" && find . ! -type d | sed 's#^\./#/#' | sort) >"$work/all.txt"
{ deb_files "$deb_cli"; deb_files "$deb_gui"; } | sort >"$work/packaged.txt"
[[ -z $(uniq -d "$work/packaged.txt") ]] || fail "files in both packages: $(uniq -d "$work/packaged.txt")"
diff "$work/all.txt" "$work/packaged.txt" >&2 || fail "an install and the two packages differ (an install() without COMPONENT?)"
deb_files "$deb_cli" | grep -E '^/usr/(bin/zorvanta-cli|share/man/(pl/)?man1/zorvanta-cli\.1\.gz)$' | wc -l | grep -qx 3 ||
  fail "zorvanta-cli lacks its program or a manual page"
echo "every installed file is in exactly one package"

echo "== zorvanta-cli's dependencies"
# Every package zorvanta-cli may bring in, alternatives included, from the archive's package lists.
mapfile -t direct < <(dpkg-deb -f "$deb_cli" Depends | tr ',|' '\n\n' | sed 's/([^)]*)//; s/ //g; /^$/d')
grep -qE '^(fonts-|qt6-|libqt6)' < <(printf '%s\n' "${direct[@]}") && fail "zorvanta-cli declares Qt or fonts: ${direct[*]}"
apt-cache depends --recurse --no-recommends --no-suggests --no-conflicts --no-breaks --no-replaces \
  --no-enhances "${direct[@]}" | grep -v '^ ' | sort -u >"$work/closure.txt"
[[ -s $work/closure.txt ]] || fail "apt-cache knows none of zorvanta-cli's dependencies (apt-get update?)"
if grep -E '^(libqt|qt6-)' "$work/closure.txt"; then fail "zorvanta-cli would bring in Qt"; fi
echo "$(wc -l <"$work/closure.txt") packages at most, none of them Qt"

echo "== lintian"
lintian --fail-on none --tag-display-limit 0 -I --pedantic "$deb_cli" "$deb_gui" >"$work/lintian.txt" 2>"$work/lintian.err" ||
  { cat "$work/lintian.err" >&2; fail "lintian did not run"; }
sed 's/^/  /' "$work/lintian.txt"
grep -qE '^[EW]: ' "$work/lintian.txt" && fail "lintian reports errors or warnings"
unexplained=$(grep -E '^[IPX]: ' "$work/lintian.txt" | awk '{ print $3 }' | sort -u |
  grep -vxF -f <(printf '%s\n' "${accepted_tags[@]}") || true)
[[ -z $unexplained ]] || fail "lintian tags the README does not explain: $unexplained"
echo "no error or warning; every info explained"

echo "== the old single package replaced"
# Up to 1.0.9 the package zorvanta held zorvanta-cli and its manual page: a stand-in with those files.
old=$work/old
mkdir -p "$old/DEBIAN" "$old/usr/bin" "$old/usr/share/man/man1"
printf '#!/bin/sh\nexit 0\n' >"$old/usr/bin/zorvanta-cli"
cp "$old/usr/bin/zorvanta-cli" "$old/usr/bin/zorvanta"
chmod 755 "$old/usr/bin/zorvanta-cli" "$old/usr/bin/zorvanta"
echo old | gzip -9n >"$old/usr/share/man/man1/zorvanta-cli.1.gz"
printf 'Package: zorvanta\nVersion: 1.0.9\nArchitecture: all\nMaintainer: test <test@example.org>\nDescription: stand-in\n' \
  >"$old/DEBIAN/control"
dpkg-deb --root-owner-group -b "$old" "$work/old.deb" >/dev/null
touched=1
dpkg_locked -i "$work/old.deb" >/dev/null || fail "could not install the stand-in for the old package"

echo "== zorvanta-cli alone"
install_deb() {
  if ! dpkg_locked -i "$1" >"$work/dpkg.log"; then
    echo "dependencies missing: apt-get -f install"
    apt-get -o DPkg::Lock::Timeout=300 -f install -y -qq >/dev/null || { cat "$work/dpkg.log" >&2; fail "could not install $1"; }
  fi
}
install_deb "$deb_cli"
is_installed zorvanta-cli || fail "zorvanta-cli not installed"
[[ $(dpkg-query -S /usr/bin/zorvanta-cli) == "zorvanta-cli: /usr/bin/zorvanta-cli" ]] ||
  fail "/usr/bin/zorvanta-cli still belongs to the old package"
/usr/bin/zorvanta-cli --version | grep -q '^zorvanta-cli (Zorvanta) 1\.0\.9$' || fail "zorvanta-cli --version"
# Read whole: a reader that stops at the first line could end the program with SIGPIPE.
help=$(LC_ALL=C.UTF-8 LANGUAGE=pl /usr/bin/zorvanta-cli --help)
[[ $help == "Użycie: zorvanta-cli"* ]] || fail "zorvanta-cli --help in Polish (its catalogue in /usr/share/locale)"
help=$(LC_ALL=C /usr/bin/zorvanta-cli --help)
[[ $help == "Usage: zorvanta-cli"* ]] || fail "zorvanta-cli --help in English"
mkdir -p "$work/photos" "$work/out"
vips black "$work/photos/landscape.jpg" 320 240 --bands 3
vips black "$work/photos/portrait.png" 200 400 --bands 3
/usr/bin/zorvanta-cli --size 100x100 --out "$work/out" "$work/photos" >/dev/null 2>"$work/cli.err" ||
  { cat "$work/cli.err" >&2; fail "zorvanta-cli batch failed"; }
size() { echo "$(vipsheader -f width "$1")x$(vipsheader -f height "$1")"; }
[[ $(size "$work/out/landscape_n.jpg") == 100x75 ]] || fail "landscape_n.jpg has the wrong size"
[[ $(size "$work/out/portrait_n.jpg") == 50x100 ]] || fail "portrait_n.jpg has the wrong size"
echo "batch of 2 photos written at their new sizes"

# man-db looks in share/man/<language>/ first under a language's locale, in share/man/ otherwise.
man_shows() { # <program> <locale> <expected folder under /usr/share/man/>
  local shown
  shown=$(man -L "$2" -w "$1")
  [[ $shown == /usr/share/man/$3man1/$1.1.gz ]] || fail "man $1 under $2 shows $shown"
}
for case in pl_PL.UTF-8:pl/ pl:pl/ C: en_US.UTF-8: de_DE.UTF-8:; do
  man_shows zorvanta-cli "${case%%:*}" "${case#*:}"
done
man -L pl_PL.UTF-8 zorvanta-cli 2>/dev/null | grep -q '^NAZWA' || fail "the Polish manual page does not render"
man -L C zorvanta-cli 2>/dev/null | grep -q '^NAME' || fail "the English manual page does not render"
echo "manual page: Polish under pl_PL.UTF-8 and pl, English under C, en_US and de_DE"

echo "== the window"
install_deb "$deb_gui"
is_installed zorvanta || fail "zorvanta not installed"
man_shows zorvanta pl_PL.UTF-8 pl/
man_shows zorvanta C ""
metainfo=(/usr/share/metainfo/org.example.zorvanta.metainfo.xml /usr/share/metainfo/org.example.zorvanta.cli.metainfo.xml)
appstreamcli validate --no-net "${metainfo[@]}" | sed 's/^/  /' || fail "AppStream metadata not valid"
# A home of its own, so the user's settings file lands in the scratch folder.
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config \
  xvfb-run -a -s "-screen 0 1024x768x24" bash tests/window/main/MainWindowUnderXvfb.sh \
  /usr/bin/zorvanta "$build/tests/window/main/CloseWindow" "$work/window.png"
[[ -f $work/home/.config/Zorvanta/vindoral.ini ]] || fail "no settings file in the user's configuration folder"
[[ ! -e /usr/bin/vindoral.ini ]] || fail "settings file written into /usr/bin"

echo "== removing"
files=$(dpkg -L "${packages[@]}")
dpkg_locked -r "${packages[@]}" >/dev/null || fail "dpkg -r failed"
for p in "${packages[@]}"; do
  is_installed "$p" && fail "$p still installed after dpkg -r"
done
# dpkg -r keeps the packages' records; purging drops them too.
dpkg_locked --purge "${packages[@]}" >/dev/null || fail "dpkg --purge failed"
touched=
left=0
while IFS= read -r f; do
  # Shared folders (/usr, /usr/share/icons/...) stay; anything of the packages' own must be gone.
  [[ -e $f && ! -d $f ]] && { echo "left behind: $f" >&2; left=1; }
done <<<"$files"
for d in /usr/lib/zorvanta /usr/libexec/zorvanta /usr/share/doc/zorvanta /usr/share/doc/zorvanta-cli; do
  [[ -e $d ]] && { echo "left behind: $d" >&2; left=1; }
done
[[ $left -eq 0 ]] || fail "the packages left files behind"
echo "both packages installed, ran and removed cleanly"
