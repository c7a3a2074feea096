#!/usr/bin/env bash
# Runs bench_import on SQLite and on a throw-away PostgreSQL server.
#   bench/import_run.sh [PUNCHES]     (default: 1000000)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
punches=${1:-1000000}
work=$(mktemp -d)
server=$(scripts/pg-test-server)
pgdir=$(echo "$server" | head -n1)
pgbase=$(echo "$server" | tail -n1)
trap 'scripts/pg-test-server stop "$pgdir"; rm -rf "$work"' EXIT
echo "== SQLite"
build/release/bench/bench_import --punches "$punches" --db "Provider=SQLite;Data Source=$work/import.sqlite" \
  --floor-db "Provider=SQLite;Data Source=$work/floor.sqlite"
echo "C floor: $(build/release/bench/bench_c_floor --table punches --rows "$punches" \
  --db "Provider=SQLite;Data Source=$work/cfloor.sqlite")"
echo "== PostgreSQL"
build/release/bench/bench_import --punches "$punches" --db "${pgbase/Initial Catalog=qelvan_test/Initial Catalog=import}" \
  --floor-db "${pgbase/Initial Catalog=qelvan_test/Initial Catalog=floor}"
echo "C floor (COPY): $(build/release/bench/bench_c_floor --table punches --rows "$punches" \
  --db "${pgbase/Initial Catalog=qelvan_test/Initial Catalog=cfloor}")"
