#!/usr/bin/env bash
# The global key on Windows, under Wine on the X server that tests/windows/run.sh started: a text window
# built for Windows has the focus; the key opens the picker over it, a pinyin query and Enter put the
# phrase on the clipboard and paste it into the text window, which writes what it holds to a file.
# Usage: e2e-hotkey.sh <Windows build folder>; WINEPREFIX, WINEPATH and DISPLAY as run.sh sets them.
set -euo pipefail
build=$1
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wineserver -k 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
source "$(dirname "$0")/common.sh"
shown() { xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1; }
exists() { xdotool search --name "^$1\$" >/dev/null 2>&1; }
holds() { [ "$(cat "$text" 2>/dev/null)" = "$1" ]; }

app=$work/app
cp -r "$build/app" "$app"
printf '您好，请问有什么可以帮您？\r\n请稍等\r\n' >"$app/data/lv_1.txt"
printf '谢谢惠顾，欢迎下次光临\r\n' >"$app/data/lv_4.txt"
text=$work/text.txt

wine "$build/tests/TextWindow.exe" "$(winepath -w "$text")" >/dev/null 2>&1 &
pids+=($!)
wait_for "the text window did not show" shown "Text window"
textwindow=$(xdotool search --onlyvisible --name "^Text window\$" | head -1)
wine "$app/Lorvo.exe" --hidden >/dev/null 2>&1 &
pids+=($!)
# In the tray: its icon's window is there once the program has read its settings and taken the key.
wait_for "Mevra did not start" exists "QTrayIconMessageWindow"
sleep 2

# The user clicks into the text window and presses the global key there.
xdotool mousemove --window "$textwindow" 40 40 click 1
sleep 0.5
xdotool type --delay 50 "x"
wait_for "the text window took no typing" holds "x"
xdotool key BackSpace
wait_for "the text window did not empty" holds ""
xdotool key ctrl+alt+space
wait_for "the global key did not open the picker" shown "查找短语"
sleep 1
xdotool type --delay 50 xxhg
sleep 1
xdotool key Return
wait_for "the phrase was not pasted: '$(cat "$text" 2>/dev/null)'" holds "谢谢惠顾，欢迎下次光临"
