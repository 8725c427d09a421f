#!/usr/bin/env bash
# Builds a Release build (build-bench/ or $BUILD_DIR) and runs every benchmark, then prints each
# figure next to its floor (measured in the same run), the ratio and the target. Benchmarks
# measure; they never fail on a slow result. The numbers depend on the machine and its load: the
# load average is printed with them.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${BUILD_DIR:-$root/build-bench}"
BUILD_TYPE=Release BUILD_DIR="$build" "$root/scripts/build.sh"

out="$(mktemp -d)"
trap 'rm -rf "$out"' EXIT
export QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 TZ=Asia/Baku

echo "== $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) cores, load average before: $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo n/a)"
status=0
for exe in "$build"/bench/bench_*; do
  [ -x "$exe" ] && [ -f "$exe" ] || continue
  name="$(basename "$exe")"
  echo
  echo "== $name"
  if ! "$exe" | tee "$out/$name.txt"; then
    echo "!! $name failed"
    status=1
  fi
done
echo
echo "== load average after: $(cut -d' ' -f1-3 /proc/loadavg 2>/dev/null || echo n/a)"

echo
echo "== summary (figure | floor in the same run | ratio | target)"
grep -h '^RESULT ' "$out"/*.txt | sed -e 's/^RESULT //' | while IFS='|' read -r name value floor ratio target; do
  printf '  %-20s %14s  %18s  %9s  %s\n' "$name" "$(echo $value)" "$(echo $floor)" "$(echo $ratio)" "$(echo $target)"
done
grep -h -E 'rows/s|requests/s|per query' "$out"/*.txt | grep -v -E '^(upsert|floor:)' | sed -E -e 's/ *\(check [0-9-]+\)//' -e 's/ +/ /g' | while read -r line; do
  printf '  %s\n' "$line"
done
exit $status
