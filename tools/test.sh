#!/usr/bin/env bash
# Installs what is missing, builds everything and runs every test headless.
# BUILD_DIR and extra CMake options (CMAKE_ARGS) select another build, e.g. the
# sanitizer builds of .ci/run; CTEST_REGEX runs only the tests it matches.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
build_dir=${BUILD_DIR:-build}
# shellcheck disable=SC2086
cmake -S . -B "$build_dir" -DZANDREL_TESTS=ON ${CMAKE_ARGS:-}
cmake --build "$build_dir" -j"$(nproc)"
export QT_QPA_PLATFORM=offscreen
ctest --test-dir "$build_dir" --output-on-failure -j"$(nproc)" ${CTEST_REGEX:+-R "$CTEST_REGEX"}
