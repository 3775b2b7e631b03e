#!/usr/bin/env bash
# Cross-builds Mevra for Windows x86_64 on Debian 12, with mingw-w64 (posix threads) against Qt 6.4 built
# for Windows. Makes the portable folder build-windows/build/app (Lorvo.exe, the Qt and mingw DLLs it
# loads, platforms/qwindows.dll, the style and icon plugins, data/, Lorvo.ini) and its zip
# build-windows/Mevra-<version>-win64-portable.zip; with --tests also the tests for Windows (run under
# Wine by tests/windows/run.sh); with --installer also the installer Mevra-<version>-win64.exe (NSIS).
#
# Qt for Windows comes from, in this order: an unpacked Qt at $LORVO_QT_MINGW; the tarball at
# $LORVO_QT_MINGW_TARBALL; ../shared/windows/qt6.4.2-mingw-w64-x86_64.tar.xz beside the repository;
# else scripts/windows/build-qt-mingw.sh builds that tarball from Debian's Qt source (about 35 minutes,
# as root) into build-windows/qt-build.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-windows
tests=OFF
installer=0
for option in "$@"; do
    case "$option" in
    --tests) tests=ON ;;
    --installer) installer=1 ;;
    *) echo "usage: $0 [--tests] [--installer]" >&2; exit 2 ;;
    esac
done

scripts/install-deps.sh --windows

mkdir -p "$out"
qt=${LORVO_QT_MINGW:-}
if [ -z "$qt" ]; then
    tarball=${LORVO_QT_MINGW_TARBALL:-$root/../shared/windows/qt6.4.2-mingw-w64-x86_64.tar.xz}
    if [ ! -f "$tarball" ]; then
        # None at hand: made once from Debian's Qt source, about 35 minutes, and kept in build-windows.
        tarball=$out/qt-build/qt6.4.2-mingw-w64-x86_64.tar.xz
        if [ ! -f "$tarball" ]; then
            echo "Qt for Windows not found (LORVO_QT_MINGW, LORVO_QT_MINGW_TARBALL, ../shared/windows/):" \
                 "building it with scripts/windows/build-qt-mingw.sh" >&2
            WORK=$out/qt-build scripts/windows/build-qt-mingw.sh
        fi
    fi
    qt=$out/qt6-mingw
    # Unpacked again only when the tarball changes.
    stamp="$(readlink -f "$tarball") $(stat -c %Y "$tarball")"
    if [ "$(cat "$out/qt6-mingw.stamp" 2>/dev/null)" != "$stamp" ]; then
        rm -rf "$qt"
        tar -C "$out" -xJf "$tarball"
        echo "$stamp" > "$out/qt6-mingw.stamp"
    fi
fi

cmake -S . -B "$out/build" -DCMAKE_TOOLCHAIN_FILE="$qt/lib/cmake/Qt6/qt.toolchain.cmake" \
    -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING="$tests"
cmake --build "$out/build" --parallel "$(nproc)"

version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$out/build/CMakeCache.txt")
portable=Mevra-$version-win64-portable
rm -rf "${out:?}/$portable" "$out/$portable.zip"
cp -r "$out/build/app" "$out/$portable"
# Without their symbols, as the installer has them: a third of the size.
find "$out/$portable" -name '*.exe' -o -name '*.dll' | xargs x86_64-w64-mingw32-strip
(cd "$out" && zip -qr "$portable.zip" "$portable")
rm -rf "${out:?}/$portable"
echo "$out/$portable.zip"

if [ "$installer" = 1 ]; then
    (cd "$out/build" && cpack -G NSIS)
    echo "$out/build/Mevra-$version-win64.exe"
fi
