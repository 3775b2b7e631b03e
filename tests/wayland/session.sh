#!/usr/bin/env bash
# Inside a private session bus (see run.sh): session.sh <work folder with fake_keys> <built program
# folder> <text window program>. With LORVO_KEEP=<folder>, a failed run's work folder, logs and
# process list are kept there.
set -euo pipefail
work=$1 built=$2 textwindow=$3
pids=()
stop() {
    local pid
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
}
trap stop EXIT
fail() {
    set +e
    echo "FAIL: $*" >&2
    [ -f "${text:-}" ] && echo "==== the text window holds: $(cat "$text")" >&2
    [ -n "${LORVO_KEEP:-}" ] && { ps aux > "$work/ps.txt"; cp -a "$work" "$LORVO_KEEP"; }
    for log in "$work"/*.log; do echo "==== $log" >&2; grep -v '^$' "$log" | tail -20 >&2; done
    echo "==== what the compositor's scripts saw" >&2
    grep -E '^js:|kwin_scripting' "$work/kwin.log" | uniq -c | tail -20 >&2
    exit 1
}
wait_for() { # wait_for <what> <command...>: up to 10 s
    local what=$1 i
    shift
    for i in $(seq 100); do "$@" && return 0; sleep 0.1; done
    fail "$what"
}

export XDG_RUNTIME_DIR=$work/run HOME=$work/home XDG_CURRENT_DESKTOP=KDE XDG_SESSION_TYPE=wayland
export XDG_DATA_HOME=$work/home/.local/share XDG_CONFIG_HOME=$work/home/.config XDG_STATE_HOME=$work/home/.local/state
unset DISPLAY QT_QPA_PLATFORM KDE_SESSION_VERSION
mkdir -p -m 700 "$XDG_RUNTIME_DIR"
mkdir -p "$XDG_DATA_HOME/applications"
# KWin offers its fake input only to a program whose desktop entry asks for it.
printf '[Desktop Entry]\nType=Application\nName=Mevra test keys\nExec=%s\nNoDisplay=true\nX-KDE-Wayland-Interfaces=org_kde_kwin_fake_input\n' \
    "$work/fake_keys" >"$XDG_DATA_HOME/applications/mevra-test-keys.desktop"

# The installed compositor carries a file capability that a process run by root cannot take up; a
# plain copy runs.
cp /usr/bin/kwin_wayland "$work/kwin_wayland"
"$work/kwin_wayland" --virtual --width 1280 --height 800 --no-lockscreen --socket wayland-mevra >"$work/kwin.log" 2>&1 &
pids+=($!)
wait_for "the compositor did not start" test -S "$XDG_RUNTIME_DIR/wayland-mevra"
export WAYLAND_DISPLAY=wayland-mevra
dbus-update-activation-environment WAYLAND_DISPLAY XDG_CURRENT_DESKTOP XDG_SESSION_TYPE XDG_RUNTIME_DIR HOME
QT_QPA_PLATFORM=wayland /usr/lib/x86_64-linux-gnu/libexec/xdg-desktop-portal-kde >"$work/portal-kde.log" 2>&1 &
pids+=($!)
/usr/libexec/xdg-desktop-portal -r >"$work/portal.log" 2>&1 &
pids+=($!)
portal_has() {
    dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop \
        org.freedesktop.DBus.Properties.Get "string:$1" string:version >/dev/null 2>&1
}
wait_for "the portal offers no global shortcuts" portal_has org.freedesktop.portal.GlobalShortcuts
dbus-monitor --session "interface='org.freedesktop.portal.RemoteDesktop'" >"$work/remote-desktop.log" 2>&1 &
pids+=($!)

# What KWin calls the active window, by a script run in it.
echo 'print("ACTIVE:" + (workspace.activeClient ? workspace.activeClient.caption : ""));' >"$work/active.js"
kwin_script() {
    local id
    id=$(dbus-send --session --print-reply --dest=org.kde.KWin /Scripting org.kde.kwin.Scripting.loadScript \
        "string:$1" "string:mevra$RANDOM" | awk '/int32/ {print $2}')
    dbus-send --session --print-reply --dest=org.kde.KWin "/$id" org.kde.kwin.Script.run >/dev/null
}
active() {
    local before
    before=$(grep -c 'ACTIVE:' "$work/kwin.log" || true)
    kwin_script "$work/active.js"
    for _ in $(seq 50); do
        [ "$(grep -c 'ACTIVE:' "$work/kwin.log" || true)" -gt "$before" ] && break
        sleep 0.05
    done
    grep 'ACTIVE:' "$work/kwin.log" | tail -1 | sed 's/.*ACTIVE://'
}
is_active() { [ "$(active)" = "$1" ]; }
keys() { "$work/fake_keys" "$@" || fail "no keys typed: $*"; }

app="$work/app"
cp -a "$built/." "$app/"
printf '您好，请问有什么可以帮您？\r\n请稍等\r\n' >"$app/data/lv_1.txt"
printf '谢谢惠顾，欢迎下次光临\r\n' >"$app/data/lv_4.txt"
printf '{?称呼}您的快递到了\r\n' >"$app/data/lv_5.txt"
"$app/Lorvo" >"$work/app.log" 2>&1 &
pids+=($!)
title="Mevra ～ Corvane(www.corvane.example)"
wait_for "the program's window did not show" is_active "$title"

# The route is chosen at start-up and written to the log: Plasma 5.27's portal takes the shortcut
# and binds nothing, so the key goes through KDE's global-accelerator service.
routed() { grep -q "Global key and typing: Wayland" "$work/app.log" && grep -q "KDE's global-accelerator service is used" "$work/app.log"; }
wait_for "no route to the global key (see app.log)" routed
echo "ok: the route chosen and logged: $(grep -A1 'Global key and typing' "$work/app.log" | tr '\n' ' ')"
# The user keeps the main window out of the way, as in the tray.
echo 'var c = workspace.clientList(); for (var i = 0; i < c.length; ++i) if (c[i].caption.indexOf("Mevra") == 0) c[i].minimized = true;' >"$work/minimize.js"
kwin_script "$work/minimize.js"

# The user works in a native Wayland window.
start_text_window() { # start_text_window [--terminal] <file>
    (QT_QPA_PLATFORM=wayland "$textwindow" "$@" >>"$work/textwindow.log" 2>&1
     echo "text window ended: $?" >>"$work/textwindow.log") &
    pids+=($!)
    wait_for "the text window did not get the focus" is_active "Text window"
}
text="$work/text.txt"
text_is() { [ "$(cat "$text" 2>/dev/null)" = "$1" ]; }
empty_text() { keys ctrl+a backspace; wait_for "the text window was not emptied" text_is ""; }
# Types a search into the open picker, gives the results a moment to come, and presses Enter.
answer_picker() { keys "$@"; sleep 1; keys return; }
start_text_window "$text"
keys a
wait_for "the text window took no typing" text_is a
keys backspace

# The global key, typed as the user would, opens the picker with the focus.
keys ctrl+alt+space
wait_for "the global key did not open the picker with the focus" is_active "查找短语"
echo "ok: the global key opened the picker over a native Wayland window, with the focus"
answer_picker x x h g
wait_for "the picker did not close" eval '! is_active 查找短语'

# The paste keystroke goes through the portal's remote desktop: a session with the keyboard, started
# once, and Ctrl+V pressed and let go.
sent() { grep -q 'member=NotifyKeyboardKeycode' "$work/remote-desktop.log"; }
wait_for "no paste keystroke sent through the portal" sent
keystrokes() {
    grep -A5 'member=NotifyKeyboardKeycode' "$work/remote-desktop.log" | grep -E 'int32|uint32' | awk '{print $2}' \
        | paste -sd' '
}
ctrl_v_sent() { [ "$(keystrokes)" = "29 1 47 1 47 0 29 0" ]; }
wait_for "not Ctrl+V pressed and let go (see remote-desktop.log)" ctrl_v_sent
echo "ok: Ctrl+V sent through the portal's remote desktop"

phrase=谢谢惠顾，欢迎下次光临
wait_for "the phrase did not reach the text window" text_is "$phrase"
is_active "Text window" || fail "the focus is not back in the text window but in: $(active)"
echo "ok: the phrase pasted into the native window, which has the focus back"
# Another program finds the phrase on the clipboard.
clipboard=$(timeout 5 wl-paste --no-newline 2>"$work/wl-paste.log") || fail "the clipboard could not be read: $(cat "$work/wl-paste.log")"
[ "$clipboard" = "$phrase" ] || fail "the clipboard holds \"$clipboard\", not the phrase"
echo "ok: another program reads the phrase from the clipboard"

# Where the desktop hands out no global key, the user binds "Lorvo --picker" in its keyboard settings:
# the command opens the running copy's picker over the window the user is in, and Enter pastes.
empty_text
"$app/Lorvo" --picker >>"$work/app.log" 2>&1 || fail "Lorvo --picker failed"
wait_for "the command did not open the picker with the focus" is_active "查找短语"
answer_picker q s d
wait_for "the command's picker did not paste" text_is 请稍等
is_active "Text window" || fail "after the command's picker the focus is in: $(active)"
echo "ok: the picker opened by the command pasted into the native window"

# A phrase with a field: the form for it takes the focus from the picker, and the phrase as filled in
# is pasted.
empty_text
keys ctrl+alt+space
wait_for "the global key did not open the picker again" is_active "查找短语"
answer_picker k d d l
wait_for "the form for the phrase's field did not take the focus" is_active 填写短语
keys w a n g return
wait_for "the filled-in phrase was not pasted" text_is wang您的快递到了
is_active "Text window" || fail "after the form the focus is in: $(active)"
echo "ok: a phrase filled in through its form pasted into the native window"

# A terminal, known by its app id, gets Ctrl+Shift+V: Ctrl+V belongs to the program running in it.
pkill -f -- "$text" || fail "the text window could not be closed"
text="$work/terminal.txt"
start_text_window --terminal "$text"
keys ctrl+alt+space
wait_for "the global key did not open the picker over the terminal" is_active "查找短语"
answer_picker q s d
wait_for "the terminal did not get the phrase by Ctrl+Shift+V" text_is 请稍等
echo "ok: the terminal got the phrase by Ctrl+Shift+V"
echo "8 passed, 0 failed"
