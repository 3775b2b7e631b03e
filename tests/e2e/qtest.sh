#!/usr/bin/env bash
# Runs a Qt Test program on a private X server with a window manager, on the toolkit's X11 platform:
# for what only a real X server shows (global keys, the focus, keys sent to other programs).
source "$(dirname "$0")/x11.sh"
[ $# -ge 1 ] || fail "usage: qtest.sh <test program> [arguments]"
start_x
QT_QPA_PLATFORM=xcb "$@"
