#!/usr/bin/env bash
# Builds the clang fuzz tree (build-fuzz/ or $BUILD_DIR) and runs every fuzz target for the given
# number of seconds each (60 when not given), then prints the executions per target. Fails when a
# target crashes (the input that did it is kept as build-fuzz/crash-<target>-*).
#   bash scripts/fuzz.sh [seconds-per-target]
#   bash scripts/fuzz.sh --ci [seconds-per-target]
# Each target's corpus grows in build-fuzz/corpus/<target> from run to run, starting from the
# seeds in fuzz/seeds/<target>.
# --ci (15 s when no time is given) installs clang 14 and its fuzzer runtime when they are
# missing, requires seeds for every target, replays each seed once and then runs each target for
# the short time from its seeds alone (a fresh corpus, so every run starts from the same inputs).
# FUZZ_JOBS sets the build's parallel jobs (all cores by default).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
ci=0
if [ "${1:-}" = "--ci" ]; then
  ci=1
  shift
fi
seconds="${1:-$([ $ci = 1 ] && echo 15 || echo 60)}"
build="${BUILD_DIR:-$root/build-fuzz}"
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1

fuzzer_packages=(clang-14 libclang-rt-14-dev)
installed="$(dpkg-query -W -f='${Status}\n' "${fuzzer_packages[@]}" 2>/dev/null | grep -c 'install ok installed' || true)"
if [ $ci = 1 ] && [ "$installed" -lt ${#fuzzer_packages[@]} ]; then
  sudo_cmd=""
  [ "$(id -u)" -eq 0 ] || sudo_cmd="sudo"
  echo "Installing ${fuzzer_packages[*]}"
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo_cmd apt-get install -y -qq --no-install-recommends "${fuzzer_packages[@]}" >/dev/null
fi

targets=()
for src in "$root"/fuzz/fuzz_*.cpp; do
  targets+=("$(basename "$src" .cpp)")
done

# -O1: fast enough to fuzz, and assertions stay on.
started=$SECONDS
CXX="${CXX:-clang++-14}" cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
  -DDERSOVA_BUILD_FUZZ=ON -DDERSOVA_BUILD_TESTS=OFF -DDERSOVA_BUILD_BENCH=OFF >/dev/null
cmake --build "$build" -j"${FUZZ_JOBS:-$(nproc)}" --target "${targets[@]}"
echo "== built in $((SECONDS - started)) s"

export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 TZ=Asia/Baku
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
logs="$(mktemp -d)"
trap 'rm -rf "$logs"' EXIT
status=0
summary=()
for name in "${targets[@]}"; do
  target="$build/fuzz/$name"
  seeds=()
  [ -d "$root/fuzz/seeds/$name" ] && seeds=("$root/fuzz/seeds/$name")
  result="ok"
  seedCount="$(find "$root/fuzz/seeds/$name" -type f 2>/dev/null | wc -l)"
  if [ $ci = 1 ]; then
    if [ "$seedCount" -eq 0 ]; then
      echo "== $name: no seeds in fuzz/seeds/$name"
      summary+=("$(printf '  %-22s %6s seeds %12s executions  %s' "$name" 0 - "NO SEEDS")")
      status=1
      continue
    fi
    echo "== $name: replaying $seedCount seeds"
    if ! "$target" -timeout=30 -rss_limit_mb=2048 "$root/fuzz/seeds/$name"/* >"$logs/$name.replay.log" 2>&1; then
      tail -n 60 "$logs/$name.replay.log"
      summary+=("$(printf '  %-22s %6s seeds %12s executions  %s' "$name" "$seedCount" - "SEED FAILED")")
      status=1
      continue
    fi
    corpus="$logs/corpus-$name"
  else
    corpus="$build/corpus/$name"
  fi
  mkdir -p "$corpus"
  echo "== $name ($seconds s)"
  if ! "$target" -max_total_time="$seconds" -timeout=30 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/crash-$name-" "$corpus" ${seeds[@]+"${seeds[@]}"} >"$logs/$name.log" 2>&1; then
    result="FAILED"
    status=1
    tail -n 60 "$logs/$name.log"
  fi
  execs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$name.log" | grep -o '[0-9]*$' || echo '?')"
  summary+=("$(printf '  %-22s %6s seeds %12s executions  %s' "$name" "$seedCount" "$execs" "$result")")
done
echo
echo "== executions per target ($seconds s each)"
printf '%s\n' "${summary[@]}"
echo "== total $((SECONDS - started)) s"
exit $status
