#!/usr/bin/env bash
# Times reports to PDF on demo data of one month, as `qelvan-cli report`
# writes them (bench_report_pdf: reading, layout and drawing apart, wall and
# CPU time, peak memory), each beside its floor, the same texts drawn into a
# PDF with QPainter alone: the per-person totals (IOSUMPersonKarkard) of
# 10,000 employees and the daily detail (IOPersonKarkard) of 1,000, on SQLite.
#   bench/report_run.sh [BUILD_DIR]        (default: build/release)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
if [ "$build" = build/release ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target qelvan-cli bench_report_pdf bench_report_pdf_print_forms >/dev/null
fi
cli=$build/app/qelvan-cli/qelvan-cli
bench=$build/bench/bench_report_pdf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
from=1403/07/01
to=1403/07/30
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
for pair in IOSUMPersonKarkard:10000 IOPersonKarkard:1000; do
  report=${pair%%:*}
  n=${pair##*:}
  db="Provider=SQLite;Data Source=$work/demo$n.sqlite"
  if [ ! -f "$work/demo$n.sqlite" ]; then
    "$cli" --quiet --db "$db" demo --employees "$n" --from "$from" --to "$to" --seed 1
    "$cli" --quiet --db "$db" calc --from "$from" --to "$to" >/dev/null
  fi
  echo "-- $report, $n employees"
  "$bench" --db "$db" --report "$report" --from "$from" --to "$to" --out "$work"
done
