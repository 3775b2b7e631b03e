#!/usr/bin/env bash
# The global key on a real Wayland desktop: KDE's compositor (KWin) run headless with the desktop
# portal and its KDE backend, on a private session bus, with a private home and runtime folder. The
# built program runs there as a native Wayland client beside a native text window; keys are typed
# through KWin's fake-input protocol by a small client of ours (tests/wayland/fake_keys.c), as a
# keyboard would; what KWin calls the active window is read through its scripting interface.
# Installs what it needs; builds the program in build-test unless that is built already.
set -euo pipefail
cd "$(dirname "$0")/../.."
scripts/install-deps.sh --test --wayland

build=${LORVO_BUILD:-build-test}
[ -f "$build/CMakeCache.txt" ] || cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON
cmake --build "$build" --parallel "$(nproc)" --target Lorvo TextWindow

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
protocol=/usr/share/plasma-wayland-protocols/fake-input.xml
wayland-scanner client-header "$protocol" "$work/fake-input-client.h"
wayland-scanner private-code "$protocol" "$work/fake-input.c"
cc -O1 -Wall -Wextra -I"$work" -o "$work/fake_keys" tests/wayland/fake_keys.c "$work/fake-input.c" -lwayland-client

dbus-run-session -- bash tests/wayland/session.sh "$work" "$build/app" "$build/tests/TextWindow"
