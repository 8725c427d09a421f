#!/usr/bin/env bash
# Installs what is missing, builds, starts the development server with demo data and then the program.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
"$root/scripts/setup.sh"
BUILD_TYPE="${BUILD_TYPE:-Release}" BUILD_DIR="${BUILD_DIR:-$root/build-run}" "$root/scripts/build.sh"
build="${BUILD_DIR:-$root/build-run}"
data="${DERSOVA_DEV_DATA:-$HOME/.local/share/dersova-devserver}"
mkdir -p "$data"
server_pid=""
if [ -x "$build/server/dersova-devserver" ]; then
  "$build/server/dersova-devserver" --port 8471 --db "$data/dev.sqlite" &
  server_pid=$!
  trap '[ -n "$server_pid" ] && kill "$server_pid" 2>/dev/null' EXIT
  sleep 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting the program under Xvfb." >&2
  xvfb-run -a -s "-screen 0 1600x1000x24" "$build/src/dersova"
else
  "$build/src/dersova"
fi
