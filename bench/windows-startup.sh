#!/usr/bin/env bash
# Start-up on Linux and under Wine, side by side on one private X server without a window manager:
# from the start of the process to its main window on the screen, for the Linux build's portable
# folder and the Windows build's (Wine's server already running, its prefix made). Prints each run and
# the median. Informative only: Wine is not Windows.
#   bench/windows-startup.sh BUILD/app build-windows/build/app [runs]
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: bench/windows-startup.sh LINUX_APP WINDOWS_APP [runs]" >&2; exit 2; }
linux_app=$(cd "$1" && pwd)
windows_app=$(cd "$2" && pwd)
runs=${3:-5}
title="Mevra ～ Corvane(www.corvane.example)"
# xdotool takes a regular expression: the title matched literally.
pattern="^$(printf '%s' "$title" | sed 's/[][\\.^$*+?(){}|]/\\&/g')\$"
work=$(mktemp -d)
display=:$((300 + RANDOM % 100))
# -noreset: the server would start over whenever the last program on it ends.
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display WINEDEBUG=-all LANG=zh_CN.UTF-8
export WINEPREFIX=${WINEPREFIX:-$(cd "$(dirname "$0")/.." && pwd)/build-windows/wine}
trap 'wineserver -k 2>/dev/null || true; kill $xvfb 2>/dev/null || true; rm -rf "$work"' EXIT
sleep 1
wineboot --init >/dev/null 2>&1
wineserver -w

time_once() { # time_once <command...>: seconds from the start to the window shown
    local start end i pid
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1 &
    pid=$!
    for i in $(seq 600); do
        xdotool search --onlyvisible --name "$pattern" >/dev/null 2>&1 && break
        sleep 0.05
    done
    end=$(date +%s.%N)
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    echo "$end - $start" | bc
}

measure() { # measure <name> <folder> <command...>
    local name=$1 folder=$2 times=() i
    shift 2
    # A folder of its own each run: a killed copy's lock may name a process id Wine hands out again.
    for i in $(seq "$runs"); do
        rm -rf "$work/app"
        cp -a "$folder" "$work/$name$i"
        ln -s "$work/$name$i" "$work/app"
        times+=("$(time_once "$@")")
    done
    printf '%s: %s s; median %s s\n' "$name" "${times[*]}" \
        "$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")"
}

measure Linux "$linux_app" "$work/app/Lorvo"
measure Wine "$windows_app" wine "$work/app/Lorvo.exe"
