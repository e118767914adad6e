#!/bin/sh
# Runs a command as "nobody" when started by root (as itself otherwise). Exits 77 (skipped) when root
# can't hand the command to nobody: no setpriv, or a build folder that nobody may not enter.
if [ "$(id -u)" -ne 0 ]; then
  exec "$@"
fi
as_nobody="setpriv --reuid=nobody --regid=nogroup --clear-groups"
command -v setpriv >/dev/null || { echo "no setpriv"; exit 77; }
$as_nobody test -x "$1" || { echo "nobody may not run $1"; exit 77; }
exec $as_nobody "$@"
