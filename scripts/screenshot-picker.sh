#!/usr/bin/env bash
# Takes docs/picker.png again: the phrase picker, opened by the global key over a chat window, with a
# pinyin query typed. Runs on a private X server with the built program and its sample phrases.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh --test --screenshot
cmake -S . -B build-test -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON >/dev/null
cmake --build build-test --parallel "$(nproc)" --target Lorvo TextWindow
out="$PWD/docs/picker.png"

source tests/e2e/x11.sh
start_x
title="Mevra ～ Corvane(www.corvane.example)"

# The chat window: a customer's question, the agent about to answer.
start_text_window build-test/tests/TextWindow "$E2E_WORK/chat.txt"
xdotool windowmove --sync "$TEXT_WINDOW" 150 120 windowsize --sync "$TEXT_WINDOW" 980 560
printf '客户 10:02\n  你好，我昨天下的单，请问什么时候发货？\n\n客服 10:03\n  ' | xclip -selection clipboard
xdotool windowactivate --sync "$TEXT_WINDOW" key ctrl+v

app=$(copy_app build-test/app)
start_app "$app"
main=$(wait_window "$title")
xdotool windowminimize --sync "$main"

# The global key in the chat window, then "fahuo" (发货) typed key by key.
xdotool windowactivate --sync "$TEXT_WINDOW"
sleep 0.5
xdotool key ctrl+alt+space
picker=$(wait_window "查找短语")
wait_for '[ "$(xdotool getactivewindow 2>/dev/null)" = "'"$picker"'" ]'
xdotool type --delay 120 "fahuo"
sleep 1

# The chat window and the picker, cut out of the screen.
xwd -root -silent | xwdtopnm 2>/dev/null | pamcut -left 130 -top 80 -width 1020 -height 640 | pnmtopng >"$out"
echo "written: $out"
