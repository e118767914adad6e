#!/usr/bin/env bash
# Installs what is missing, builds, and starts Zorvanta.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
bash scripts/build.sh
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  cat >&2 <<'MSG'
Zorvanta is a desktop program and there is no display here (DISPLAY is not set).
Start it on a desktop, or under a virtual display:
    xvfb-run -a -s "-screen 0 1280x1024x24" build/zorvanta
MSG
  exit 1
fi
exec build/zorvanta
