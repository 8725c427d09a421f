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
# On a virtual display nobody can answer the desktop keyring's "new keyring password" prompt,
# which would hold the program on its start page. DERSOVA_NO_KEYRING=1 (the default under the
# Xvfb started here) hides the session bus from the program: it then keeps the sign-in for
# this run only, in memory, and says so on the sign-in page.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "No display found: starting the program under Xvfb." >&2
  no_keyring="${DERSOVA_NO_KEYRING:-1}"
  launcher=(xvfb-run -a -s "-screen 0 1600x1000x24")
else
  no_keyring="${DERSOVA_NO_KEYRING:-0}"
  launcher=()
fi
if [ "$no_keyring" = "1" ]; then
  export DBUS_SESSION_BUS_ADDRESS="disabled:"
fi
${launcher[@]+"${launcher[@]}"} "$build/src/dersova"

