#!/usr/bin/env bash
# Times `qelvan-cli calc` end to end on demo data of 1,000 and 10,000 employees
# for one month, on SQLite and PostgreSQL, the first run of the month and a
# repeat (its rows replaced), with peak memory, beside the floor: the same
# number of result rows into the same table through the engine's own C
# interface (bench_c_floor; a repeat's floor deletes them first).
#   bench/calc_run.sh [EMPLOYEES...]      (default: 1000 10000)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup
cmake --preset release >/dev/null
cmake --build --preset release >/dev/null
cli=build/release/app/qelvan-cli/qelvan-cli
floor=build/release/bench/bench_c_floor
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1000 10000)

work=$(mktemp -d)
server=$(scripts/pg-test-server)
pgdir=$(echo "$server" | head -n1)
pgbase=$(echo "$server" | tail -n1)
trap 'scripts/pg-test-server stop "$pgdir"; rm -rf "$work"' EXIT

from=1403/07/01
to=1403/07/30
days=30
printf '%-10s %-6s %-7s %10s %10s %10s %8s %10s\n' engine staff run rows calc_s floor_s ratio peak_MB
for n in "${sizes[@]}"; do
  for engine in SQLite PostgreSQL; do
    if [ "$engine" = SQLite ]; then
      db="Provider=SQLite;Data Source=$work/demo$n.sqlite"
    else
      db="${pgbase/Initial Catalog=qelvan_test/Initial Catalog=bench$n}"
    fi
    "$cli" --quiet --db "$db" demo --employees "$n" --from "$from" --to "$to" --seed 1
    rows=$((n * days))
    fdb="${db/demo$n/floor$n}"
    fdb="${fdb/bench$n/floor$n}"
    for run in first repeat; do
      /usr/bin/time -f '%e %M' -o "$work/time" "$cli" --quiet --db "$db" calc --from "$from" --to "$to" >/dev/null
      read -r seconds kb < "$work/time"
      replace=()
      [ "$run" = repeat ] && replace=(--replace)
      "$floor" --db "$fdb" --rows "$rows" --table results "${replace[@]}" > "$work/floor"
      fseconds=$(awk '{ printf "%.3f", $4 / 1000 }' "$work/floor")
      ratio=$(awk -v a="$seconds" -v b="$fseconds" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }')
      printf '%-10s %-6s %-7s %10s %10s %10s %8s %10s\n' "$engine" "$n" "$run" "$rows" "$seconds" "$fseconds" "$ratio" "$((kb / 1024))"
    done
  done
done
