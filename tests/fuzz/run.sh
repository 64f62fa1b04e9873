#!/usr/bin/env bash
# Runs every fuzz target of a HEX_FUZZ build tree for a bounded time over its seed corpus:
# the committed seeds of tests/fuzz/seeds/<target> and, for the data files, every JSON file
# of assets/; a preferences database is made on the spot. A crash, a leak, undefined
# behaviour, a time-out or running out of memory fails the run; the input that did it is
# kept in BUILD_DIR/fuzz-work.
#
#   bash tests/fuzz/run.sh BUILD_DIR [SECONDS_PER_TARGET [RUNS_PER_TARGET]]
set -uo pipefail
repo="$(cd "$(dirname "$0")/../.." && pwd)"
build="$(cd "$1" && pwd)"
seconds="${2:-20}"
runs="${3:-100000}"
work="$build/fuzz-work"
rm -rf "$work"
mkdir -p "$work"

corpus() {  # corpus NAME: a fresh working corpus for the target, seeded
  local dir="$work/$1-corpus"
  mkdir -p "$dir"
  if [ -d "$repo/tests/fuzz/seeds/$1" ]; then cp "$repo/tests/fuzz/seeds/$1"/* "$dir"/; fi
  echo "$dir"
}

data_corpus="$(corpus data_files)"
find "$repo/assets" -name '*.json' | while read -r f; do
  cp "$f" "$data_corpus/$(echo "${f#"$repo/assets/"}" | tr / _)"
done
prefs_corpus="$(corpus prefs_file)"
python3 - "$prefs_corpus/prefs.sqlite" <<'PY'
import sqlite3, sys
db = sqlite3.connect(sys.argv[1])
db.execute("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL,"
           " kind TEXT NOT NULL CHECK (kind IN ('int', 'string')), value NOT NULL)")
db.executemany("INSERT INTO prefs VALUES (?, ?, ?)", [
    ("playerData", "string", '{"Core.PlayerData.PlayerMoneyComponent":5}'),
    ("tulvoconsole.size", "int", 2), ("big", "int", 2 ** 40)])
db.commit()
db.close()
PY

passed=0
failed=0
for target in save_data prefs_file data_files console_line input_script; do
  exe="$build/tests/fuzz/fuzz_$target"
  dir="$work/$target-corpus"
  [ -d "$dir" ] || dir="$(corpus "$target")"
  log="$work/$target.log"
  # A fixed seed: the same inputs every run, so a finding is found again.
  if "$exe" -seed=1 -runs="$runs" -max_total_time="$seconds" -max_len=65536 -timeout=10 -rss_limit_mb=2048 \
      -print_final_stats=1 -artifact_prefix="$work/$target-" "$dir" >"$log" 2>&1; then
    execs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')"
    echo "fuzz: $target: ${execs:-?} inputs, nothing found"
    passed=$((passed + 1))
  else
    echo "fuzz: $target FAILED (the input is kept as $work/$target-*; the end of its log follows)"
    tail -n 40 "$log"
    failed=$((failed + 1))
  fi
done
echo "fuzz: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
