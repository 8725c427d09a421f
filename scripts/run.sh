#!/usr/bin/env bash
# Installs what is missing, builds the program and the development server (Release, nothing
# else), starts the server with demo data, waits until it answers, then starts the program.
#
#   bash scripts/run.sh           as above; the server keeps its data in $DERSOVA_DEV_DATA
#                                 (default ~/.local/share/dersova-devserver) and stops with the program
#   bash scripts/run.sh --check   the same start with a throw-away server store and home folder; the
#                                 program quits once its sign-in screen has painted its first frame,
#                                 and the run fails unless /health answered and both ended cleanly
set -euo pipefail
check=0
case "${1:-}" in
  "") ;;
  --check) check=1 ;;
  *) echo "usage: $0 [--check]" >&2; exit 2 ;;
esac
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-run}"
port=8471  # the development server's address in the program's default build settings

"$root/scripts/setup.sh"
BUILD_TYPE="${BUILD_TYPE:-Release}" BUILD_DIR="$build" BUILD_TARGETS="dersova dersova-devserver" \
  "$root/scripts/build.sh"

scratch=""
server_pid=""
cleanup() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  [ -z "$scratch" ] || rm -rf "$scratch"
}
trap cleanup EXIT

server_args=(--port "$port")
if [ "$check" = "1" ]; then
  scratch="$(mktemp -d)"
  data="$scratch/server"
  server_args+=(--quiet)
else
  data="${DERSOVA_DEV_DATA:-$HOME/.local/share/dersova-devserver}"
fi
mkdir -p "$data"
"$build/server/dersova-devserver" "${server_args[@]}" --db "$data/dev.sqlite" &
server_pid=$!

# Wait until the server answers /health (a second server on the port, or a crash, ends here).
health="http://127.0.0.1:$port/api/v1/health"
for _ in $(seq 1 100); do
  if curl -fsS -o /dev/null --max-time 2 "$health"; then
    break
  fi
  if ! kill -0 "$server_pid" 2>/dev/null; then
    server_pid=""
    echo "The development server did not start (is port $port in use?)." >&2
    exit 1
  fi
  sleep 0.2
done
curl -fsS -o /dev/null --max-time 2 "$health" || { echo "The development server does not answer $health." >&2; exit 1; }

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

if [ "$check" = "0" ]; then
  ${launcher[@]+"${launcher[@]}"} "$build/src/dersova"
  exit $?
fi

# The check: a fresh home folder, so no stored sign-in, theme or local cache is used or left behind.
mkdir -p "$scratch/home"
status=0
HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share" \
  timeout 120 ${launcher[@]+"${launcher[@]}"} "$build/src/dersova" --quit-at-sign-in || status=$?
if [ "$status" -ne 0 ]; then
  echo "The program did not reach its sign-in screen (exit status $status)." >&2
  exit 1
fi
kill -TERM "$server_pid"
server_status=0
wait "$server_pid" || server_status=$?
server_pid=""
if [ "$server_status" -ne 0 ]; then
  echo "The development server did not end cleanly (exit status $server_status)." >&2
  exit 1
fi
echo "Run check passed: the server answered /health, the program reached its sign-in screen, both ended cleanly."
