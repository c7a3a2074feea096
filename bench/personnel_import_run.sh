#!/usr/bin/env bash
# Times `qelvan-cli personnel import` of a generated CSV file of employees on
# SQLite and on a throw-away PostgreSQL server, with peak memory, beside the
# floor: the same stored rows written again through sqlite3 or libpq
# (bench_c_floor --table personnel) into a second database made the same way.
#   bench/personnel_import_run.sh [EMPLOYEES]     (default: 1000)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup
cmake --preset release >/dev/null
cmake --build build/release -j2 --target qelvan-cli bench_c_floor >/dev/null
employees=${1:-1000}
work=$(mktemp -d)
server=$(scripts/pg-test-server)
pgdir=$(echo "$server" | head -n1)
pgbase=$(echo "$server" | tail -n1)
trap 'scripts/pg-test-server stop "$pgdir"; rm -rf "$work"' EXIT
cli=build/release/app/qelvan-cli/qelvan-cli

{
  printf 'PERSONELSCODE,PERSONELSFIRSTNAME,PERSONELSLASTNAMES,GROUPSCODE,SHIFT_NO,PERSONELSTARIKHESTEKHDAM,PERSONELSMOB\r\n'
  awk -v n="$employees" 'BEGIN { for (i = 1; i <= n; ++i)
    printf "%d,نام %d,نام خانوادگي %d,B1,1,1402/01/%02d,0912%07d\r\n", 100000 + i, i, i, 1 + i % 28, i }'
} > "$work/staff.csv"

prepare() {
  "$cli" --quiet --db "$1" shift add 1 --name "اداري"
  "$cli" --quiet --db "$1" group add --name "بنچ" --code B1
}

run() {
  local db=$1 floor=$2
  prepare "$db"
  prepare "$floor"
  echo -n "program: "
  /usr/bin/time -f "%e s, %M KB peak" "$cli" --db "$db" personnel import --file "$work/staff.csv"
  echo -n "floor:   "
  /usr/bin/time -f "%e s, %M KB peak" build/release/bench/bench_c_floor --db "$floor" --table personnel --from "$db"
}

echo "== SQLite, $employees employees"
run "Provider=SQLite;Data Source=$work/staff.sqlite" "Provider=SQLite;Data Source=$work/floor.sqlite"
echo "== PostgreSQL, $employees employees"
run "${pgbase/Initial Catalog=qelvan_test/Initial Catalog=staff}" \
  "${pgbase/Initial Catalog=qelvan_test/Initial Catalog=staff_floor}"
