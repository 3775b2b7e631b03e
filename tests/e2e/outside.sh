#!/usr/bin/env bash
# A phrase file changed by another program while the program runs: the list takes up the change,
# the user's next change is made on top of it, never over it, and a phrase of the user's that the
# other program's copy lacks is told and kept.
source "$(dirname "$0")/x11.sh"
[ $# -eq 1 ] || fail "usage: outside.sh <built program folder>"
start_x
title="Mevra ～ Corvane(www.corvane.example)"

app=$(copy_app "$1")

start_app "$app"
window=$(wait_window "$title")
read -r height < <(xdotool getwindowgeometry --shell "$window" | awk -F= '/HEIGHT/ {print $2}')
# From the About text to 问候语, the second category.
xdotool mousemove --window "$window" 270 150 click 1
xdotool key ctrl+Tab ctrl+Tab

printf '另一个程序写的\r\n第二句\r\n' >"$app/data/lv_2.txt"
sleep 1 # the user looks at the list before adding

xdotool mousemove --window "$window" 100 $((height - 59)) click 1
xdotool key ctrl+a
xdotool type --delay 30 "typed by hand"
xdotool mousemove --window "$window" 111 $((height - 20)) click 1
expected=$(printf '另一个程序写的\r\n第二句\r\ntyped by hand\r\n')
wait_for '[ "$(cat "$app/data/lv_2.txt")" = "$expected" ]'
echo "ok: the phrase added in the program went after the ones another program wrote"

# Another program writes the file from its older copy, without the phrase just added: the program
# says so, and the phrase waits in the edit box, so that 添加 adds it again.
printf '另一个程序写的\r\n第二句\r\n第三句\r\n' >"$app/data/lv_2.txt"
notice=$(wait_window "Mevra")
xdotool windowactivate --sync "$notice" key Return
xdotool mousemove --window "$window" 111 $((height - 20)) click 1
expected=$(printf '另一个程序写的\r\n第二句\r\n第三句\r\ntyped by hand\r\n')
wait_for '[ "$(cat "$app/data/lv_2.txt")" = "$expected" ]'
echo "ok: the phrase the other program's copy lost was told and added again with one click"

wmctrl -i -c "$window"
wait_exit
[ "$APP_STATUS" = 0 ] || fail "exit status $APP_STATUS"
