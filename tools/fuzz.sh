#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) in their own build
# folder and runs each for a bounded time on a copy of its seed corpus
# (fuzz/corpus/<name>). Fails on any crash or broken invariant. FUZZ_SECONDS
# sets the time per target (default 60); CMAKE_ARGS adds CMake options (CI:
# -DZANDREL_WERROR=ON), BUILD_JOBS the build's parallel jobs (default: all CPUs).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
# target:corpus folder:longest input
targets=(
  IniReaderFuzz:ini:65536
  TelnetDecoderFuzz:telnet:4096
  NetAddressFuzz:address:512
  ParmrkDecoderFuzz:parmrk:4096
  PcapngReaderFuzz:pcapng:8192
)
# shellcheck disable=SC2086
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZANDREL_FUZZ=ON -DZANDREL_TESTS=OFF -DZANDREL_BENCH=OFF ${CMAKE_ARGS:-}
cmake --build "$build_dir" -j"${BUILD_JOBS:-$(nproc)}" --target "${targets[@]%%:*}"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for entry in "${targets[@]}"; do
  IFS=: read -r target corpus max_len <<<"$entry"
  mkdir -p "$work/$corpus"
  cp fuzz/corpus/"$corpus"/* "$work/$corpus/"
  echo "== $target ($seconds s)"
  "$build_dir/fuzz/$target" -max_total_time="$seconds" -max_len="$max_len" -timeout=10 \
    -artifact_prefix="$build_dir/$target-" "$work/$corpus"
done
