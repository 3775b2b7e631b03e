#!/usr/bin/env bash
# A real input method in the picker: fcitx5 with its pinyin engine on the test's X server and a
# session bus of its own. Keys typed into the picker compose pinyin; Space commits 你好 into the
# search line and the results follow it; Enter while a word is composed commits the word and
# chooses nothing. Skipped (77) where fcitx5, its pinyin engine or its toolkit plugin is missing.
source "$(dirname "$0")/x11.sh"
[ $# -eq 1 ] || fail "usage: input-method.sh <built program folder>"
for needed in fcitx5 fcitx5-remote dbus-launch; do
    command -v "$needed" >/dev/null || { echo "SKIP: no $needed"; exit 77; }
done
[ -e /usr/share/fcitx5/addon/pinyin.conf ] || { echo "SKIP: no fcitx5 pinyin engine"; exit 77; }
ls /usr/lib/*/qt6/plugins/platforminputcontexts/libfcitx5platforminputcontextplugin.so >/dev/null 2>&1 \
    || { echo "SKIP: no fcitx5 plugin for Qt 6"; exit 77; }
start_x
title="Mevra ～ Corvane(www.corvane.example)"
picker="查找短语"

# fcitx5's own configuration: US keys, then pinyin, in a folder of the test's.
export XDG_CONFIG_HOME="$E2E_WORK/config"
mkdir -p "$XDG_CONFIG_HOME/fcitx5"
cat >"$XDG_CONFIG_HOME/fcitx5/profile" <<'PROFILE'
[Groups/0]
Name=Default
Default Layout=us
DefaultIM=pinyin

[Groups/0/Items/0]
Name=keyboard-us
Layout=

[Groups/0/Items/1]
Name=pinyin
Layout=

[GroupOrder]
0=Default
PROFILE
eval "$(dbus-launch --sh-syntax)"
E2E_PIDS+=("$DBUS_SESSION_BUS_PID")
fcitx5 -d >"$E2E_WORK/fcitx5.log" 2>&1
wait_for 'fcitx5-remote >/dev/null 2>&1'

app=$(copy_app "$1")
printf '谢谢\r\n你好世界\r\n' >"$app/data/lv_1.txt"
export QT_IM_MODULE=fcitx
start_app "$app"
window=$(wait_window "$title")
xdotool windowactivate --sync "$window"

picker_shown() { xdotool search --onlyvisible --name "^$picker\$" >/dev/null 2>&1; }
# Ctrl+F, the picker focused, then pinyin switched on.
open_picker() {
    xdotool key ctrl+f
    wait_for picker_shown
    wait_for '[ "$(xdotool getactivewindow getwindowname 2>/dev/null)" = "$picker" ]'
    # The picker's input context reaches the input method some time after the picker has the focus
    # (long under the sanitizers on a busy machine): pinyin is asked for until it is on.
    local i
    for i in $(seq 600); do
        fcitx5-remote -o 2>/dev/null
        [ "$(fcitx5-remote 2>/dev/null)" = 2 ] && return 0
        sleep 0.1
    done
    fail "pinyin did not come on in the picker"
}

# nihao composed, Space commits 你好; the results follow, and Enter chooses 你好世界.
printf 'before' | xclip -selection clipboard
open_picker
xdotool type --delay 80 nihao
sleep 0.5
[ "$(clipboard)" = before ] || fail "typing chose something: $(clipboard)"
xdotool key space
sleep 0.5
xdotool key Return
wait_for '[ "$(clipboard)" = "你好世界" ]'
wait_for '! picker_shown'
echo "ok: nihao, Space commits 你好, Enter chooses 你好世界"

# Enter while the word is composed belongs to the input method: the picker stays, nothing chosen.
printf 'before' | xclip -selection clipboard
xdotool windowactivate --sync "$window"
open_picker
xdotool type --delay 80 xiexie
sleep 0.5
xdotool key Return
sleep 0.8
picker_shown || fail "Enter while composing closed the picker"
[ "$(clipboard)" = before ] || fail "Enter while composing chose: $(clipboard)"
# The input method committed the letters themselves; as pinyin they find 谢谢.
xdotool key Return
wait_for '[ "$(clipboard)" = "谢谢" ]'
echo "ok: Enter while composing commits the word, chooses nothing; the next Enter chooses"

fcitx5-remote -e 2>/dev/null || true
wmctrl -i -c "$window"
wait_exit
[ "$APP_STATUS" = 0 ] || fail "exit status $APP_STATUS"
