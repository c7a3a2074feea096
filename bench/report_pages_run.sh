#!/usr/bin/env bash
# Every report of the catalogue written to PDF by `qelvan-cli report` over a
# demo month of 1,000 employees on SQLite: its pages and the wall time of the
# whole command (reading, laying out, drawing); the detailed report also with
# a page per person, and the payroll slips 1, 2 and 4 to an A4 sheet.
#   bench/report_pages_run.sh [BUILD_DIR] [EMPLOYEES]   (default: build/release 1000)
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build/release}
n=${2:-1000}
if [ "$build" = build/release ]; then
  cmake --preset release >/dev/null
  cmake --build --preset release --target qelvan-cli qelvan-cli_print_forms >/dev/null
fi
cli=$build/app/qelvan-cli/qelvan-cli
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
from=1403/07/01
to=1403/07/30
db="Provider=SQLite;Data Source=$work/demo.sqlite"
"$cli" --quiet --db "$db" demo --employees "$n" --from "$from" --to "$to" --seed 1
"$cli" --quiet --db "$db" calc --from "$from" --to "$to" >/dev/null
"$cli" --quiet --db "$db" hourly --from "$from" --to "$to" >/dev/null
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg); $n employees, $from to $to"
printf '%-24s %8s %8s\n' report pages wall_s
run() { # name, then the command's arguments
  local name=$1
  shift
  local start end
  start=$(date +%s.%N)
  if "$cli" --db "$db" "$@" >"$work/out" 2>"$work/err"; then
    end=$(date +%s.%N)
    pages=$(grep -o '^[0-9]*' "$work/out" | head -1)
    [ -n "$pages" ] || pages=$(grep -c '/Type */Page[^s]' "$work/$name.pdf" || true)
    printf '%-24s %8s %8.1f\n' "$name" "$pages" "$(echo "$end - $start" | bc)"
  else
    printf '%-24s %8s %8s  %s\n' "$name" - - "$(grep -v XDG_RUNTIME_DIR "$work/err" | head -1)"
  fi
}
for report in $("$cli" --db "$db" report list | cut -f1 | grep -v attendance-tsv); do
  run "$report" report "$report" --from "$from" --to "$to" --out "$work/$report.pdf"
done
run IOPersonKarkard-per-person report IOPersonKarkard --from "$from" --to "$to" --page-per-person \
  --out "$work/IOPersonKarkard-per-person.pdf"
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
  run "slips-$k-per-sheet" payroll --from "$from" --to "$to" --per-page "$k" --out "$work/slips-$k-per-sheet.pdf"
done
