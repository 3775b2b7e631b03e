#!/usr/bin/env bash
# Renders the menu icons in hicolor/ from the window's icon: 16 and 32 pixels as drawn in
# src/ui/icons/lorvo.ico, the other sizes from the same drawing made scalable,
# hicolor/scalable/apps/example.corvane.Mevra.svg.
# Run after changing either; needs icoutils and librsvg2-bin.
set -euo pipefail
cd "$(dirname "$0")"
name=example.corvane.Mevra
for size in 16 32; do
    mkdir -p "hicolor/${size}x${size}/apps"
    icotool --extract --width="$size" --output="hicolor/${size}x${size}/apps/$name.png" ../../src/ui/icons/lorvo.ico
done
for size in 24 48 64 128 256; do
    mkdir -p "hicolor/${size}x${size}/apps"
    rsvg-convert --width="$size" --height="$size" "hicolor/scalable/apps/$name.svg" --output="hicolor/${size}x${size}/apps/$name.png"
done
