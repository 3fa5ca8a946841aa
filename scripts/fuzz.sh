#!/usr/bin/env bash
# Builds the libFuzzer targets and their seeds with clang and runs each target for a bounded
# number of inputs: from the seeds the build wrote (build/fuzz/seeds/<target>, only read) and
# the corpus earlier runs grew (build/fuzz/corpus/<target>, where new inputs go), with the
# target's dictionary (fuzz/<target>.dict) where it has one. Prints a line per target: runs,
# the coverage and features it ended with, and the grown corpus.
# FUZZ_RUNS sets the count (default 200000 per target), FUZZ_JOBS the build's jobs (default 2).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=${FUZZ_RUNS:-200000}
cmake -S . -B build/fuzz -G Ninja -DVF_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz -j"${FUZZ_JOBS:-2}"
shopt -s nullglob
for f in build/fuzz/fuzz/*_fuzzer; do
  name=$(basename "$f")
  seeds=build/fuzz/seeds/$name
  corpus=build/fuzz/corpus/$name
  if [ -z "$(ls -A "$seeds" 2>/dev/null)" ]; then
    echo "fuzz: $name has no seeds (fuzz/seeds/ writes each target's)" >&2
    exit 1
  fi
  mkdir -p "$corpus"
  dict=()
  [ -f "fuzz/$name.dict" ] && dict=("-dict=fuzz/$name.dict")
  log=build/fuzz/$name.log
  # An input that fails is kept beside the log, never in the source tree.
  if ! "$f" -runs="$runs" -max_len=65536 -timeout=10 -rss_limit_mb=1024 -print_final_stats=1 "${dict[@]}" \
      -artifact_prefix="build/fuzz/$name-" \
      "$corpus" "$seeds" >"$log" 2>&1; then
    tail -40 "$log" >&2
    echo "fuzz: $name failed" >&2
    exit 1
  fi
  # libFuzzer's last status line ("#<n> DONE cov: <c> ft: <f> corp: ...") has the final figures.
  last=$(grep -E '^#[0-9]+[[:space:]]' "$log" | tail -1 || true)
  figure() { sed -nE "s/.* $1: ([0-9]+).*/\\1/p" <<<"$last"; }
  finished=$(sed -nE 's/^Done ([0-9]+) runs in ([0-9]+) second.*/\1 runs in \2 s/p' "$log")
  grown=$(find "$corpus" -type f -printf '%s\n' | awk '{n++; s += $1} END {print n + 0 " files, " s + 0 " bytes"}')
  echo "fuzz: $name: $finished, cov $(figure cov), ft $(figure ft), corpus $grown," \
    "from $(ls -A "$seeds" | wc -l) seeds"
done
