#!/usr/bin/env bash
# Times `qelvan-cli personnel import` of a generated CSV file of employees on
# SQLite and on a throw-away PostgreSQL server, with peak memory, beside the
# floor: the same stored rows written again through sqlite3 or libpq
# (bench_c_floor --table personnel) into a second database made the same way.
# The program's figure is its whole run (start, file, checks, write); the
# floor's its write alone. Each run imports into new databases; every run is
# printed, then the medians.
#   bench/personnel_import_run.sh [EMPLOYEES]     (default: 1000)
# Environment: RUNS (default 3); ENGINES (default "SQLite PostgreSQL");
# QELVAN_BENCH_BUILD, a build folder to use as it is instead of the release build.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${QELVAN_BENCH_BUILD:-}" ]; then
  build=$QELVAN_BENCH_BUILD
else
  scripts/setup
  cmake --preset release >/dev/null
  build=build/release
fi
cmake --build "$build" -j2 --target qelvan-cli bench_c_floor >/dev/null
employees=${1:-1000}
runs=${RUNS:-3}
work=$(mktemp -d)
server=$(scripts/pg-test-server)
pgdir=$(echo "$server" | head -n1)
pgbase=$(echo "$server" | tail -n1)
trap 'scripts/pg-test-server stop "$pgdir"; rm -rf "$work"' EXIT
cli=$build/app/qelvan-cli/qelvan-cli
floor=$build/bench/bench_c_floor

{
  printf 'PERSONELSCODE,PERSONELSFIRSTNAME,PERSONELSLASTNAMES,GROUPSCODE,SHIFT_NO,PERSONELSTARIKHESTEKHDAM,PERSONELSMOB\r\n'
  awk -v n="$employees" 'BEGIN { for (i = 1; i <= n; ++i)
    printf "%d,نام %d,نام خانوادگي %d,B1,1,1402/01/%02d,0912%07d\r\n", 100000 + i, i, i, 1 + i % 28, i }'
} > "$work/staff.csv"

prepare() {
  "$cli" --quiet --db "$1" shift add 1 --name "اداري"
  "$cli" --quiet --db "$1" group add --name "بنچ" --code B1
}

line() { printf '%-10s %-6s %-6s %9s %9s %6s %8s %8s\n' "$@"; }
echo "load before: $(uptime)"
line engine rows run import_s floor_s ratio peak_MB floor_MB
for engine in ${ENGINES:-SQLite PostgreSQL}; do
  : > "$work/all"
  for i in $(seq 1 "$runs"); do
    if [ "$engine" = SQLite ]; then
      db="Provider=SQLite;Data Source=$work/staff$i.sqlite"
      fdb="Provider=SQLite;Data Source=$work/floor$i.sqlite"
    else
      db="${pgbase/Initial Catalog=qelvan_test/Initial Catalog=staff$i}"
      fdb="${pgbase/Initial Catalog=qelvan_test/Initial Catalog=staff_floor$i}"
    fi
    prepare "$db"
    prepare "$fdb"
    sync
    /usr/bin/time -f '%e %M' -o "$work/time" "$cli" --quiet --db "$db" personnel import --file "$work/staff.csv" >/dev/null
    read -r seconds kb < "$work/time"
    sync
    /usr/bin/time -f '%e %M' -o "$work/ftime" "$floor" --db "$fdb" --table personnel --from "$db" > "$work/floor"
    read -r _ fkb < "$work/ftime"
    fseconds=$(sed -E 's/.* in ([0-9]+) ms.*/\1/' "$work/floor" | awk '{ printf "%.3f", $1 / 1000 }')
    ratio=$(awk -v a="$seconds" -v b="$fseconds" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
    line "$engine" "$employees" "$i" "$seconds" "$fseconds" "$ratio" "$((kb / 1024))" "$((fkb / 1024))"
    echo "$seconds $fseconds $((kb / 1024)) $((fkb / 1024))" >> "$work/all"
  done
  median() { awk -v c="$1" '{ print $c }' "$work/all" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
  s=$(median 1); f=$(median 2)
  line "$engine" "$employees" median "$s" "$f" "$(awk -v a="$s" -v b="$f" 'BEGIN { printf "%.2f", a / b }')" "$(median 3)" "$(median 4)"
done
echo "load after: $(uptime)"
