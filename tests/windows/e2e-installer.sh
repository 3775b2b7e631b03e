#!/usr/bin/env bash
# The Windows installer under Wine, on the X server that tests/windows/run.sh started: a silent
# install (/S) puts the program and its Start-menu entry in place; the installed program, started,
# makes the user's folder of the samples, where the user adds a phrase; the silent uninstall takes
# away all it installed, and the program's start at logon, and leaves the user's folder as it was.
# Usage: e2e-installer.sh <Windows build folder>; WINEPREFIX and DISPLAY as run.sh sets them.
set -euo pipefail
build=$1
source "$(dirname "$0")/common.sh"
trap 'wineserver -k 2>/dev/null || true' EXIT

installer=$(ls "$build"/Mevra-*-win64.exe)
drive=$WINEPREFIX/drive_c
program="$drive/Program Files/Mevra"
menu="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Mevra"
user=$(winepath -u "$(wine cmd /c echo %APPDATA% 2>/dev/null | tr -d '\r')")/Mevra
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Mevra'
rm -rf "$user"

wine "$(winepath -w "$installer")" /S
wineserver -w
[ -x "$program/Lorvo.exe" ] || fail "Lorvo.exe not installed in $program"
[ -f "$program/platforms/qwindows.dll" ] || fail "the windows platform plugin not installed"
[ -f "$program/share/mevra/data/lv_1.txt" ] || fail "the samples not installed"
[ -f "$menu/Mevra.lnk" ] || fail "no Start-menu entry in $menu"
wine reg query "$key" >/dev/null 2>&1 || fail "the uninstaller is not registered"

# Started from where it was installed, the program makes the user's folder of the samples.
wine "$program/Lorvo.exe" --hidden >/dev/null 2>&1 &
wait_for "the installed program made no user folder" test -f "$user/Lorvo.ini"
wait_for "the samples were not copied" test -f "$user/data/lv_7.txt"
cmp -s "$program/share/mevra/data/lv_1.txt" "$user/data/lv_1.txt" || fail "the user's first list is not the sample"
wineserver -k
printf '我自己的短语\r\n' >>"$user/data/lv_1.txt"
before=$(cd "$user" && find . -type f -exec md5sum {} + | sort)
# The user had the program start at logon (the value the settings page's box writes, see
# TestRunKeyEntry), beside another program's.
run='HKCU\Software\Microsoft\Windows\CurrentVersion\Run'
wine reg add "$run" /v Mevra /d "$(winepath -w "$program/Lorvo.exe") --hidden" /f >/dev/null 2>&1
wine reg add "$run" /v OtherProgram /d 'C:\other.exe' /f >/dev/null 2>&1
wine reg query "$run" /v Mevra >/dev/null 2>&1 || fail "the autostart value could not be set up"

wine "$program/Uninstall.exe" /S
# The uninstaller runs on as a copy of itself in the temporary folder.
wineserver -w
wait_for "the program's folder is still there: $(ls "$program" 2>/dev/null | tr '\n' ' ')" test ! -e "$program"
[ ! -e "$menu" ] || fail "the Start-menu entry is still there"
! wine reg query "$key" >/dev/null 2>&1 || fail "the uninstaller's registry key is still there"
! wine reg query "$run" /v Mevra >/dev/null 2>&1 || fail "the program still starts at logon"
wine reg query "$run" /v OtherProgram >/dev/null 2>&1 || fail "another program's autostart value is gone"
wine reg delete "$run" /v OtherProgram /f >/dev/null 2>&1
after=$(cd "$user" && find . -type f -exec md5sum {} + | sort)
[ "$before" = "$after" ] || fail "the user's folder changed: $after"
grep -q '我自己的短语' "$user/data/lv_1.txt" || fail "the user's phrase is gone"
# The Wine prefix is kept between runs: a user folder left behind would stand in the way of the
# tests that check where a first start makes it.
rm -rf "$user"
