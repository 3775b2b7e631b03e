#!/usr/bin/env bash
# The global key to the picker shown and focused, on Xvfb with openbox, the program on 7 × 100,000
# phrases: hotkey_latency presses the key through XTest and waits for the window manager to make
# the picker the active window. Prints the median and the range of 20 runs, in ms.
#   bench/hotkey.sh BUILD/bench BUILD/app
set -euo pipefail
bench=$(cd "${1:?usage: bench/hotkey.sh BUILD/bench BUILD/app}" && pwd)
app_built=$(cd "${2:?usage: bench/hotkey.sh BUILD/bench BUILD/app}" && pwd)
source "$(dirname "$0")/../tests/e2e/x11.sh"
start_x
app=$(copy_app "$app_built")
"$bench/make_phrase_folder" "$app" 100000 utf8 >/dev/null
start_app "$app"
window=$(wait_window "Mevra ～ Corvane(www.corvane.example)")
xdotool windowactivate --sync "$window"
sleep 1
"$bench/hotkey_latency" 20 >"$E2E_WORK/times"
python3 - "$E2E_WORK/times" <<'PY'
import statistics, sys
times = [float(t) for t in open(sys.argv[1])]
print(f"global key to the picker focused: median {statistics.median(times):.1f} ms ({min(times):.1f}–{max(times):.1f}), {len(times)} runs")
PY
