#!/usr/bin/env bash
# Kills the program's push and pull engines at their dangerous moments and checks that nothing
# is lost, doubled or damaged. Runs the real engines (tests/crash/crash_driver) against the real
# development server, each round in a fresh local database file:
#   1. queues 4 creates, an update and a delete of students, pushes, and SIGKILLs the driver
#      right after the N-th successful answer, before the row leaves the queue; a restarted
#      driver checks the file and that the answered row and those after it are still queued,
#      pushes the rest and checks the server (every change there once, with its values; the
#      deleted record gone; the queue empty);
#   2. pulls once, changes two students on the server, pulls again and SIGKILLs the driver at
#      the N-th row written or just before the N-th commit of that pull; a restarted driver
#      checks the file and that no pull time went back or moved past data it did not apply,
#      then pulls again and checks that the changes arrived, and that a change the cut pull
#      had committed was not written a second time.
#   Every planned kill must happen: a kill phase that ends by itself fails the run.
#   bash scripts/crash_test.sh [rounds]      (20 when not given; build/ or $BUILD_DIR)
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
rounds="${1:-20}"
build="${BUILD_DIR:-$root/build}"
BUILD_DIR="$build" BUILD_TARGETS="crash_driver dersova-devserver" \
  "$root/scripts/build.sh" -DDERSOVA_SANITIZE=ON -DDERSOVA_BUILD_BENCH=OFF >/dev/null

export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 TZ=Asia/Baku
export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:print_stacktrace=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$root/scripts/sanitizers/lsan.supp:print_suppressions=0"
work="$(mktemp -d)"
server_pid=""
cleanup() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT

"$build/server/dersova-devserver" --port 0 --db "$work/server.sqlite" --quiet --password-iterations 1000 \
  >"$work/server.out" 2>"$work/server.err" &
server_pid=$!
url=""
for _ in $(seq 1 100); do
  url="$(grep -o 'http://[^ ]*/api/v1' "$work/server.out" 2>/dev/null | head -n 1 || true)"
  [ -n "$url" ] && break
  kill -0 "$server_pid" 2>/dev/null || { cat "$work/server.err" >&2; echo "The development server did not start." >&2; exit 1; }
  sleep 0.2
done
[ -n "$url" ] || { echo "The development server did not say its address." >&2; exit 1; }
token="$(curl -fsS -H 'Content-Type: application/json' \
  -d '{"login":"admin@demo.dersova","password":"demo12345","device_name":"crash-test"}' "$url/auth/login" | jq -r .token)"
[ -n "$token" ] && [ "$token" != "null" ] || { echo "Cannot sign in to the development server." >&2; exit 1; }

kills=0 planned=0 missed=0 lost=0 twice=0 integrity=0 pulltime=0 pending=0 queued=0 failures=0
started=$SECONDS
# Runs one phase; a kill point makes a SIGKILL (status 137) the expected end.
phase() {
  local name="$1" round="$2" kill_at="$3" status=0
  # In a subshell (not replaced by the driver), whose own report of the kill goes nowhere.
  (DERSOVA_CRASH_KILL="$kill_at" "$build/tests/crash_driver" "$name" "$url" "$token" "$work/round$round" "$round" \
    >"$work/out" 2>"$work/err"; exit $?) 2>/dev/null || status=$?
  [ -z "$kill_at" ] || planned=$((planned + 1))
  if [ "$status" -eq 137 ]; then
    kills=$((kills + 1))
  elif [ -n "$kill_at" ]; then
    echo "round $round, $name: ended with status $status without the kill at $kill_at" >&2
    head -n 5 "$work/out" "$work/err" >&2
    missed=$((missed + 1))
  elif [ "$status" -ne 0 ] && ! grep -q '^result ' "$work/out"; then
    echo "round $round, $name: ended with status $status" >&2
    head -n 40 "$work/err" >&2
    failures=$((failures + 1))
  fi
  if line="$(grep '^result ' "$work/out")"; then
    for field in lost twice integrity pulltime pending queued; do
      value="$(sed -E "s/.*$field=([0-9-]+).*/\1/" <<<"$line")"
      eval "$field=\$(( $field + value ))"
    done
    [ "$status" -eq 0 ] || { echo "round $round, $name: $line" >&2; grep -v "^result " "$work/err" | head -n 5 >&2 || true; }
  fi
}

for round in $(seq 1 "$rounds"); do
  mkdir -p "$work/round$round"
  # 6 queued writes: the kill comes after each of them in turn.
  phase push "$round" "push-answer:$(( (round - 1) % 6 + 1 ))"
  phase verify-push "$round" ""
  # The second pull writes 2 students and 6 pull times in 6 transactions.
  if [ $((round % 2)) -eq 1 ]; then
    phase pull "$round" "pull-write:$(( (round / 2) % 8 + 1 ))"
  else
    phase pull "$round" "pull-commit:$(( (round / 2 - 1) % 6 + 1 ))"
  fi
  phase verify-pull "$round" ""
done

echo "== crash test: $rounds rounds in $((SECONDS - started)) s"
echo "  kills:                  $kills of $planned planned"
echo "  kills that did not come: $missed"
echo "  rows lost:              $lost"
echo "  rows applied twice:     $twice"
echo "  integrity failures:     $integrity"
echo "  pull-time faults:       $pulltime"
echo "  rows left in the queue: $pending"
echo "  answered rows not queued at the kill: $queued"
echo "  phases that failed:     $failures"
[ $((missed + lost + twice + integrity + pulltime + pending + queued + failures)) -eq 0 ] && [ "$kills" -eq "$planned" ]
