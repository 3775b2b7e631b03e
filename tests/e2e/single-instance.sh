#!/usr/bin/env bash
# One copy a data folder: a second start raises the running copy's window and ends with status 0;
# --picker opens the running copy's picker; a copy killed in the middle of its run does not stop the
# next start; a copy of the program in another folder runs beside the first; another user cannot
# reach the running copy's socket.
source "$(dirname "$0")/x11.sh"
[ $# -eq 1 ] || fail "usage: single-instance.sh <built program folder>"
start_x
title="Mevra ～ Corvane(www.corvane.example)"
picker="查找短语"

app=$(copy_app "$1")
copies() { pgrep -f -x "$1/Lorvo.*" | wc -l; }
# Starts the program and waits for it to end; its status goes to STATUS.
run_once() {
    STATUS=0
    timeout 20 "$@" >>"$E2E_WORK/second.log" 2>&1 || STATUS=$?
}

start_app "$app"
window=$(wait_window "$title")
first=$APP_PID
xdotool windowminimize --sync "$window"
run_once "$app/Lorvo"
[ "$STATUS" = 0 ] || fail "the second start ended with status $STATUS"
[ "$(copies "$app")" = 1 ] || fail "$(copies "$app") copies run on one folder"
wait_for '[ "$(xdotool getactivewindow 2>/dev/null)" = "$window" ]'
echo "ok: a second start raises the running copy's window and ends with status 0"

xdotool key Escape
run_once "$app/Lorvo" --picker
[ "$STATUS" = 0 ] || fail "--picker ended with status $STATUS"
wait_for 'xdotool search --onlyvisible --name "^$picker\$" >/dev/null 2>&1'
[ "$(copies "$app")" = 1 ] || fail "--picker started another copy"
xdotool key Escape
wait_for '! xdotool search --onlyvisible --name "^$picker\$" >/dev/null 2>&1'
echo "ok: --picker opens the running copy's picker"

# Only the user who started the copy may talk to it. Tests run as root, whom no permission stops:
# another user is played by a process that drops to "nobody".
# Named after the folder's canonical path, in the user's runtime folder.
socket="${XDG_RUNTIME_DIR:-${TMPDIR:-/tmp}/runtime-$(id -un)}/mevra-$(printf '%s' "$(realpath "$app")" | sha256sum | cut -c1-32)"
[ -S "$socket" ] || fail "no socket of the running copy at $socket"
mode=$(stat -c %a "$socket")
[ $((8#$mode & 8#077)) = 0 ] || fail "the socket is open to others: $mode"
if [ "$(id -u)" = 0 ] && command -v setpriv >/dev/null && [ -x /usr/bin/python3 ]; then
    answer=$(setpriv --reuid=65534 --regid=65534 --clear-groups /usr/bin/python3 -c '
import socket, sys
s = socket.socket(socket.AF_UNIX)
try:
    s.connect(sys.argv[1])
    s.sendall(b"show\n")
    print("answered: %r" % s.recv(16))
except OSError as error:
    print("refused: %s" % error.strerror)
' "$socket" 2>&1)
    [[ "$answer" == refused* ]] || fail "another user reached the running copy: $answer"
    echo "ok: another user cannot connect ($answer)"
fi

other=$(copy_app "$1")
"$other/Lorvo" >"$E2E_WORK/other.log" 2>&1 &
E2E_PIDS+=($!)
wait_for '[ "$(xdotool search --onlyvisible --name "^Mevra ～" 2>/dev/null | wc -l)" = 2 ]'
[ "$(copies "$other")" = 1 ] && [ "$(copies "$app")" = 1 ] || fail "not one copy a folder"
echo "ok: a copy on another folder runs beside the first"

kill -KILL "$first"
wait "$first" 2>/dev/null || true
start_app "$app"
wait_for '[ "$(xdotool search --onlyvisible --name "^Mevra ～" 2>/dev/null | wc -l)" = 2 ]'
sleep 1
kill -0 "$APP_PID" 2>/dev/null || fail "the start after a killed copy ended"
run_once "$app/Lorvo"
[ "$STATUS" = 0 ] && [ "$(copies "$app")" = 1 ] || fail "after a killed copy: status $STATUS, $(copies "$app") copies"
echo "ok: a copy killed in its run does not stop the next start, which again keeps the folder to itself"
