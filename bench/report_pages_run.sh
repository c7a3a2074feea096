#!/usr/bin/env bash
# Every report of the catalogue written to PDF over a demo month of 1,000
# employees on SQLite, as `qelvan-cli report` writes it (bench_report_pdf):
# its pages, the wall time of reading, laying out and drawing, and beside it
# the floor, the same texts drawn into a PDF with QPainter alone; the
# detailed report also with a page per person, and the payroll slips 1, 2 and
# 4 to an A4 sheet.
#   bench/report_pages_run.sh [BUILD_DIR] [EMPLOYEES]   (default: build/release 1000)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
n=${2:-1000}
if [ "$build" = build/release ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target qelvan-cli qelvan-cli_print_forms bench_report_pdf bench_report_pdf_print_forms >/dev/null
fi
cli=$build/app/qelvan-cli/qelvan-cli
bench=$build/bench/bench_report_pdf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
from=1403/07/01
to=1403/07/30
db="Provider=SQLite;Data Source=$work/demo.sqlite"
"$cli" --quiet --db "$db" demo --employees "$n" --from "$from" --to "$to" --seed 1
"$cli" --quiet --db "$db" calc --from "$from" --to "$to" >/dev/null
"$cli" --quiet --db "$db" hourly --from "$from" --to "$to" >/dev/null
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); $n employees, $from to $to"
printf '%-26s %7s %8s %8s %8s %8s %8s\n' report pages wall_s peak_MB floor_s floor_MB ratio
run() { # name, then bench_report_pdf's arguments
  local name=$1
  shift
  if "$bench" --db "$db" --from "$from" --to "$to" --out "$work" "$@" >"$work/out" 2>"$work/err"; then
    awk -v name="$name" '
      / to PDF: / { pages = $4; for (i = 1; i <= NF; ++i) { if ($i == "wall") wall = $(i + 1); if ($i == "peak") peak = $(i + 1) } }
      /^floor/ { for (i = 1; i <= NF; ++i) { if ($i == "wall") fwall = $(i + 1); if ($i == "peak") fpeak = $(i + 1) } }
      END { printf "%-26s %7s %8.1f %8s %8.1f %8s %8.1f\n", name, pages, wall / 1000, peak, fwall / 1000, fpeak, (fwall > 0 ? wall / fwall : 0) }' "$work/out"
  else
    printf '%-26s %7s %8s  %s\n' "$name" - - "$(grep -v XDG_RUNTIME_DIR "$work/err" | head -1)"
  fi
}
for report in $("$cli" --db "$db" report list | cut -f1 | grep -v attendance-tsv); do
  run "$report" --report "$report"
done
run IOPersonKarkard-per-person --report IOPersonKarkard --page-per-person
# Everyone paid by the day worked, with a fixed allowance and a deduction.
sqlite3 "$work/demo.sqlite" <<'SQL'
INSERT INTO FHEzafatKosor (Name, Type) VALUES ('حقوق پايه', 1), ('حق مسکن', 1), ('بيمه', 2);
INSERT INTO FHEzafatMablagh (IOPERSONELSId, FHEzafatKosorId, Mablagh, NesbatKarkard)
  SELECT PERSONELSID, 1, 3000000, 1 FROM IOPERSONELS;
INSERT INTO FHEzafatMablagh (IOPERSONELSId, FHEzafatKosorId, Mablagh, NesbatKarkard)
  SELECT PERSONELSID, 2, 9000000, 0 FROM IOPERSONELS;
INSERT INTO FHEzafatMablagh (IOPERSONELSId, FHEzafatKosorId, Mablagh, NesbatKarkard)
  SELECT PERSONELSID, 3, 4500000, 0 FROM IOPERSONELS;
SQL
for k in 1 2 4; do
  run "slips-$k-per-sheet" --report FishH --per-page "$k"
done
