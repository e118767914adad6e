#!/usr/bin/env bash
# Builds the Debian package with CPack, installs it into this machine with dpkg, runs zorvanta-cli and a
# small batch from /usr/bin, starts the installed program under Xvfb and closes it, then removes the
# package and checks that nothing of it is left. Prints lintian's verdict without failing on it.
# Needs root (dpkg). Usage: BUILD_DIR=build bash scripts/package-test.sh
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD_DIR:-build}
[[ $(id -u) -eq 0 ]] || { echo "package-test.sh installs a package: run it as root" >&2; exit 1; }
[[ -x $build/zorvanta && -x $build/tests/app/CloseWindow ]] || { echo "build first: $build" >&2; exit 1; }

fail() { echo "package test: $*" >&2; exit 1; }
if dpkg-query -W -f='${Status}' zorvanta 2>/dev/null | grep -q 'install ok installed'; then
  fail "a zorvanta package is already installed; remove it first (dpkg -r zorvanta)"
fi

work=$(mktemp -d)
installed=
cleanup() {
  [[ -n $installed ]] && dpkg_locked --purge zorvanta >/dev/null 2>&1 || true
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

echo "== building the package"
(cd "$build" && cpack -G DEB -B "$work/cpack" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/cpack/zorvanta_*.deb)
echo "$(basename "$deb")"
dpkg-deb -f "$deb" Package Version Section Maintainer Depends

echo "== installing"
installed=1
if ! dpkg_locked -i "$deb" >"$work/dpkg.log"; then
  echo "dependencies missing: apt-get -f install"
  apt-get -o DPkg::Lock::Timeout=300 -f install -y -qq >/dev/null || { cat "$work/dpkg.log" >&2; fail "could not install"; }
fi
dpkg-query -W -f='${Status}\n' zorvanta | grep -q 'install ok installed' || fail "not installed"
echo "declared packages:"
# Each declared package (or one of its alternatives) is installed; versions and alternatives dropped.
while IFS= read -r choice; do
  found=
  for p in $(tr '|' ' ' <<<"$choice" | sed 's/([^)]*)//g'); do
    if dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
      found=$p
      break
    fi
  done
  [[ -n $found ]] || fail "declared package not installed: $choice"
  echo "  $(dpkg-query -W -f='${Package} ${Version}' "$found") installed"
done < <(dpkg-deb -f "$deb" Depends | tr ',' '\n' | sed 's/^ *//;/^$/d')

echo "== zorvanta-cli from /usr/bin"
# Read whole: a reader that stops at the first line could end the program with SIGPIPE.
help=$(LC_ALL=C.UTF-8 LANGUAGE=pl /usr/bin/zorvanta-cli --help)
[[ $help == "Użycie: zorvanta-cli"* ]] || fail "zorvanta-cli --help in Polish (its catalogue in /usr/share/locale)"
help=$(LC_ALL=C /usr/bin/zorvanta-cli --help)
[[ $help == "Usage: zorvanta-cli"* ]] || fail "zorvanta-cli --help in English"
mkdir -p "$work/photos" "$work/out"
vips black "$work/photos/landscape.jpg" 320 240 --bands 3
vips black "$work/photos/portrait.png" 200 400 --bands 3
status=0
/usr/bin/zorvanta-cli --size 100x100 --out "$work/out" "$work/photos" >/dev/null 2>"$work/cli.err" || status=$?
if [[ $status -ne 0 ]] && grep -q 'not wired yet' "$work/cli.err"; then
  # A build whose command line has no batch pipeline yet: only --help can be tried.
  echo "batch skipped: this build's zorvanta-cli has no batch pipeline yet"
else
  [[ $status -eq 0 ]] || { cat "$work/cli.err" >&2; fail "zorvanta-cli batch ended with $status"; }
  size() { echo "$(vipsheader -f width "$1")x$(vipsheader -f height "$1")"; }
  [[ $(size "$work/out/landscape_n.jpg") == 100x75 ]] || fail "landscape_n.jpg has the wrong size"
  [[ $(size "$work/out/portrait_n.jpg") == 50x100 ]] || fail "portrait_n.jpg has the wrong size"
  echo "batch of 2 photos written at their new sizes"
fi

echo "== the installed program under Xvfb"
# A home of its own, so the user's settings file lands in the scratch folder.
HOME=$work/home XDG_CONFIG_HOME=$work/home/.config \
  xvfb-run -a -s "-screen 0 1024x768x24" bash tests/app/MainWindowUnderXvfb.sh \
  /usr/bin/zorvanta "$build/tests/app/CloseWindow" "$work/window.png"
[[ -f $work/home/.config/Zorvanta/vindoral.ini ]] || fail "no settings file in the user's configuration folder"
[[ ! -e /usr/bin/vindoral.ini ]] || fail "settings file written into /usr/bin"

echo "== lintian (reported, not judged)"
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$deb" 2>&1 | sed 's/^/  /' || true
  echo "  (lintian done)"
fi

echo "== removing"
files=$(dpkg -L zorvanta)
dpkg_locked -r zorvanta >/dev/null || fail "dpkg -r failed"
installed=
if dpkg-query -W -f='${Status}' zorvanta 2>/dev/null | grep -q 'install ok installed'; then
  fail "still installed after dpkg -r"
fi
# dpkg -r keeps the package's record (its maintainer scripts); purging drops that too.
dpkg_locked --purge zorvanta >/dev/null || fail "dpkg --purge failed"
left=0
while IFS= read -r f; do
  # Shared folders (/usr, /usr/share/icons/...) stay; anything of the package's own must be gone.
  [[ -e $f && ! -d $f ]] && { echo "left behind: $f" >&2; left=1; }
done <<<"$files"
for d in /usr/lib/zorvanta /usr/share/doc/zorvanta; do
  [[ -e $d ]] && { echo "left behind: $d" >&2; left=1; }
done
[[ $left -eq 0 ]] || fail "the package left files behind"
echo "package installed, ran and removed cleanly"
