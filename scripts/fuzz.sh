#!/usr/bin/env bash
# Builds the clang fuzz tree (build-fuzz/ or $BUILD_DIR) and runs every fuzz target for the given
# number of seconds each (60 when not given), then prints the executions per target. Fails when a
# target crashes (the input that did it is kept as build-fuzz/crash-<target>-*).
#   bash scripts/fuzz.sh [seconds-per-target]
# Each target's corpus grows in build-fuzz/corpus/<target> from run to run, starting from the
# seeds in fuzz/seeds/<target> when there are any.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
build="${BUILD_DIR:-$root/build-fuzz}"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

targets=()
for src in "$root"/fuzz/fuzz_*.cpp; do
  targets+=("$(basename "$src" .cpp)")
done

# -O1: fast enough to fuzz, and assertions stay on.
CXX="${CXX:-clang++-14}" cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
  -DDERSOVA_BUILD_FUZZ=ON -DDERSOVA_BUILD_TESTS=OFF -DDERSOVA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target "${targets[@]}"

export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 TZ=Asia/Baku
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
status=0
summary=()
for name in "${targets[@]}"; do
  corpus="$build/corpus/$name"
  mkdir -p "$corpus"
  seeds=()
  [ -d "$root/fuzz/seeds/$name" ] && seeds=("$root/fuzz/seeds/$name")
  echo "== $name ($seconds s)"
  result="ok"
  if ! "$build/fuzz/$name" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/crash-$name-" "$corpus" ${seeds[@]+"${seeds[@]}"} >"$logs/$name.log" 2>&1; then
    result="FAILED"
    status=1
    tail -n 60 "$logs/$name.log"
  fi
  execs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$name.log" | grep -o '[0-9]*$' || echo '?')"
  summary+=("$(printf '  %-22s %12s executions  %s' "$name" "$execs" "$result")")
done
echo
echo "== executions per target ($seconds s each)"
printf '%s\n' "${summary[@]}"
exit $status
