#!/usr/bin/env bash
# Configures and builds into build/ (or $BUILD_DIR). Extra arguments go to CMake's configure step.
#   BUILD_TYPE=Release     the build type (Debug when unset)
#   BUILD_TARGETS="a b"    build only these targets (everything when unset)
#   STRICT_WARNINGS=1      fail when the compiler printed a warning
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build}"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-Debug}" "$@" >/dev/null
targets=()
if [ -n "${BUILD_TARGETS:-}" ]; then
  read -r -a names <<<"$BUILD_TARGETS"
  targets=(--target "${names[@]}")
fi
log="$(mktemp)"
trap 'rm -f "$log"' EXIT
cmake --build "$build" -j"$(nproc)" ${targets[@]+"${targets[@]}"} 2>&1 | tee "$log"
if [ "${STRICT_WARNINGS:-0}" = "1" ] && grep -q 'warning:' "$log"; then
  echo "The build printed compiler warnings:" >&2
  grep 'warning:' "$log" >&2
  exit 1
fi
