#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) in their own build
# folder and runs each for a bounded time. Fails on any crash or broken
# invariant. FUZZ_SECONDS sets the time per target (default 60); CMAKE_ARGS
# adds CMake options (CI: -DZANDREL_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${FUZZ_BUILD_DIR:-build-fuzz}
seconds=${FUZZ_SECONDS:-60}
# shellcheck disable=SC2086
CC=clang CXX=clang++ cmake -S . -B "$build_dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DZANDREL_FUZZ=ON -DZANDREL_TESTS=OFF -DZANDREL_BENCH=OFF ${CMAKE_ARGS:-}
cmake --build "$build_dir" -j"$(nproc)" --target IniReaderFuzz
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cp fuzz/corpus/ini/* "$work/"
"$build_dir/fuzz/IniReaderFuzz" -max_total_time="$seconds" -max_len=65536 -timeout=10 \
  -artifact_prefix="$build_dir/" "$work"
