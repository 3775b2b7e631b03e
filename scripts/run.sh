#!/usr/bin/env bash
# Builds Mevra and starts it on the sample phrases in build/app.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --run
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF
cmake --build build --parallel "$(nproc)" --target Lorvo
exec build/app/Lorvo
