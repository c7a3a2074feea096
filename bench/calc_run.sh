#!/usr/bin/env bash
# Times `qelvan-cli calc` end to end on demo data for one month (31 days by
# default), on SQLite and PostgreSQL, the first run of the month and a repeat
# (its rows replaced), with peak memory, each run followed at once by its
# floor: the same result rows into the same table and indexes through the
# engine's own C interface (bench_c_floor; a repeat's floor deletes them
# first); on PostgreSQL, which the program sends COPY's binary form, also a
# floor in that form (bfloor, bratio) beside the text one. Every run is
# printed, then the median of the runs.
#   bench/calc_run.sh [EMPLOYEES...]      (default: 1000 10000)
# Environment: RUNS (default 3); ENGINES (default "SQLite PostgreSQL"); FROM, TO and DAYS (default 1403/01/01,
# 1403/01/31, 31); QELVAN_BENCH_BUILD, a build folder to use as it is instead
# of the release build; QELVAN_BENCH_CLI, another qelvan-cli to time (an older
# build, say) against the same floor.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -n "${QELVAN_BENCH_BUILD:-}" ]; then
  build=$QELVAN_BENCH_BUILD
  cmake --build "$build" --target qelvan-cli bench_c_floor >/dev/null
else
  scripts/setup
  cmake --preset release >/dev/null
  cmake --build --preset release --target qelvan-cli bench_c_floor >/dev/null
  build=build/release
fi
cli=${QELVAN_BENCH_CLI:-$build/app/qelvan-cli/qelvan-cli}
floor=$build/bench/bench_c_floor
sizes=("$@")
[ ${#sizes[@]} -eq 0 ] && sizes=(1000 10000)
runs=${RUNS:-3}
from=${FROM:-1403/01/01}
to=${TO:-1403/01/31}
days=${DAYS:-31}

work=$(mktemp -d)
server=$(scripts/pg-test-server)
pgdir=$(sed -n 1p <<<"$server")
pgbase=$(sed -n '$p' <<<"$server")
trap 'scripts/pg-test-server stop "$pgdir"; rm -rf "$work"' EXIT

# Before each timed step the server is brought to rest: the last step's dead
# rows vacuumed, its pages checkpointed and on disk, so no step pays for the
# one before it (on PostgreSQL, through psql; on SQLite only the sync).
quiet() {
  if [[ "$1" == Provider=PostgreSQL* ]]; then
    local port db user password
    port=$(sed -E 's/.*Data Source=[^,;]*,([0-9]+).*/\1/' <<<"$1")
    db=$(sed -E 's/.*Initial Catalog=([^;]*).*/\1/' <<<"$1")
    user=$(sed -E 's/.*User ID=([^;]*).*/\1/' <<<"$1")
    password=$(sed -E 's/.*Password=([^;]*).*/\1/' <<<"$1")
    PGPASSWORD=$password psql -X -q -h 127.0.0.1 -p "$port" -U "$user" -d "$db" \
      -c "VACUUM ANALYZE" -c "CHECKPOINT" >/dev/null 2>&1 || true  # the floor makes its database on its first run
  fi
  sync
}
# The floor's own timing ("N rows in M ms") in seconds; a over b.
floor_seconds() { awk '{ printf "%.3f", $4 / 1000 }' "$1"; }
ratio_of() { awk -v a="$1" -v b="$2" 'BEGIN { printf (b > 0 ? "%.2f" : "-"), (b > 0 ? a / b : 0) }'; }
line() { printf '%-10s %-6s %-7s %-6s %9s %8s %8s %6s %8s %6s %8s\n' "$@"; }
echo "load before: $(uptime)"
line engine staff run n rows calc_s floor_s ratio bfloor_s bratio peak_MB
for n in "${sizes[@]}"; do
  for engine in ${ENGINES:-SQLite PostgreSQL}; do
    if [ "$engine" = SQLite ]; then
      db="Provider=SQLite;Data Source=$work/demo$n.sqlite"
    else
      db="${pgbase/Initial Catalog=qelvan_test/Initial Catalog=bench$n}"
    fi
    "$cli" --quiet --db "$db" demo --employees "$n" --from "$from" --to "$to" --seed 1
    rows=$((n * days))
    fdb="${db/demo$n/floor$n}"
    fdb="${fdb/bench$n/floor$n}"
    : > "$work/all"
    for i in $(seq 1 "$runs"); do
      # A first run finds the month empty; a repeat the rows of the first.
      # The floors start from the same state as the program: emptied and
      # vacuumed, or as their first step left them.
      "$floor" --db "$db" --table results --clear
      "$floor" --db "$fdb" --table results --clear
      [ "$engine" = PostgreSQL ] && "$floor" --db "${fdb/floor$n/bfloor$n}" --table results --clear
      for run in first repeat; do
        quiet "$db"
        /usr/bin/time -f '%e %M' -o "$work/time" "$cli" --quiet --db "$db" calc --from "$from" --to "$to" >/dev/null
        read -r seconds kb < "$work/time"
        replace=()
        [ "$run" = repeat ] && replace=(--replace)
        quiet "$fdb"
        "$floor" --db "$fdb" --rows "$rows" --table results --as-left "${replace[@]}" > "$work/floor"
        fseconds=$(floor_seconds "$work/floor")
        ratio=$(ratio_of "$seconds" "$fseconds")
        bseconds=- bratio=-
        if [ "$engine" = PostgreSQL ]; then
          quiet "${fdb/floor$n/bfloor$n}"
          "$floor" --db "${fdb/floor$n/bfloor$n}" --rows "$rows" --table results --binary --as-left "${replace[@]}" > "$work/floor"
          bseconds=$(floor_seconds "$work/floor")
          bratio=$(ratio_of "$seconds" "$bseconds")
        fi
        line "$engine" "$n" "$run" "$i" "$rows" "$seconds" "$fseconds" "$ratio" "$bseconds" "$bratio" "$((kb / 1024))"
        echo "$run $seconds $fseconds $((kb / 1024)) $bseconds" >> "$work/all"
      done
    done
    for run in first repeat; do
      median() { grep "^$run " "$work/all" | awk -v c="$1" '{ print $c }' | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
      s=$(median 2); f=$(median 3); m=$(median 4); b=$(median 5)
      line "$engine" "$n" "$run" median "$rows" "$s" "$f" "$(ratio_of "$s" "$f")" "$b" "$(ratio_of "$s" "$b")" "$m"
    done
  done
done
echo "load after: $(uptime)"
