#!/bin/sh
# Runs one fuzz target for a bounded time on its seed and regression corpora.
#   run-fuzz.sh BINARY NAME SECONDS FUZZ_SOURCE_DIR ARTIFACT_DIR [extra libFuzzer flags]
# New inputs go to a scratch directory, never into the repository. Exits
# non-zero on any finding; the input that caused it is kept in ARTIFACT_DIR.
set -eu
binary=$1
name=$2
seconds=$3
source_dir=$4
artifacts=$5
shift 5
work=$(mktemp -d "${TMPDIR:-/tmp}/zelfuzz-$name-XXXXXX")
trap 'rm -rf "$work"' EXIT INT TERM
mkdir -p "$artifacts"
seeds="$source_dir/corpus/$name"
regressions="$source_dir/regression/$name"
mkdir -p "$work/new"
# -timeout: one input taking longer than 10 s is a finding (a hang);
# -rss_limit_mb: a process above 2 GiB is a finding (unbounded memory).
ASAN_OPTIONS="${ASAN_OPTIONS:-}:detect_leaks=1:abort_on_error=0" \
LSAN_OPTIONS="suppressions=$source_dir/lsan-fuzz.supp:print_suppressions=0" \
UBSAN_OPTIONS="${UBSAN_OPTIONS:-}:print_stacktrace=1:halt_on_error=1" \
"$binary" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$artifacts/$name-" "$@" \
    "$work/new" "$seeds" "$regressions"
