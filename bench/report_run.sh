#!/usr/bin/env bash
# Times `qelvan-cli report` to PDF on demo data of one month, with peak
# memory: the per-person totals (IOSUMPersonKarkard) of 10,000 employees and
# the daily detail (IOPersonKarkard) of 1,000, on SQLite.
#   bench/report_run.sh [BUILD_DIR]        (default: build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
if [ "$build" = build/release ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target qelvan-cli >/dev/null
fi
cli=$build/app/qelvan-cli/qelvan-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
from=1403/07/01
to=1403/07/30
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-20s %8s %8s %8s %8s %10s\n' report staff pages wall_s cpu_s peak_MB
for pair in IOSUMPersonKarkard:10000 IOPersonKarkard:1000; do
  report=${pair%%:*}
  n=${pair##*:}
  db="Provider=SQLite;Data Source=$work/demo$n.sqlite"
  if [ ! -f "$work/demo$n.sqlite" ]; then
    "$cli" --quiet --db "$db" demo --employees "$n" --from "$from" --to "$to" --seed 1
    "$cli" --quiet --db "$db" calc --from "$from" --to "$to" >/dev/null
  fi
  /usr/bin/time -v -o "$work/time" "$cli" --db "$db" report "$report" --from "$from" --to "$to" \
    --out "$work/$report.pdf" >"$work/out" 2>/dev/null
  pages=$(grep -o '^[0-9]*' "$work/out" | head -1)
  secs=$(awk -F': ' '/Elapsed \(wall clock\)/ {n = split($2, p, ":"); s = 0; for (i = 1; i <= n; i++) s = s * 60 + p[i]; print s}' "$work/time")
  cpu=$(awk -F': ' '/User time|System time/ {s += $2} END {printf "%.1f", s}' "$work/time")
  peak=$(awk -F': ' '/Maximum resident set size/ {printf "%.0f", $2 / 1024}' "$work/time")
  printf '%-20s %8d %8s %8s %8s %10s\n' "$report" "$n" "$pages" "$secs" "$cpu" "$peak"
done
