#!/usr/bin/env bash
# Installs what is missing, builds the program and starts it. Arguments go to
# the program (a session name).
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh
cmake -S . -B build
cmake --build build -j"$(nproc)" --target zandrel
exec ./build/zandrel "$@"
