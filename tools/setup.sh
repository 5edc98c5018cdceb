#!/usr/bin/env bash
# Brings a fresh Debian 12 machine to where the project builds and tests: the packages, and a
# Wine prefix for the tests. Idempotent: a second run installs nothing and reuses the prefix.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"

packages=(
    wine64 wine fonts-wine
    g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix
    xvfb xauth x11-xserver-utils libgl1-mesa-dri
    cmake ninja-build g++ googletest
    clang libclang-rt-14-dev
    xdotool imagemagick
)
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" ||
        missing+=("$package")
done
if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    sudo_cmd=()
    [ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends \
        "${missing[@]}"
fi

source "$here/wine-env.sh"
if [ ! -f "$WINEPREFIX/.vantor-ready" ]; then
    echo "setup: creating the Wine prefix $WINEPREFIX"
    mkdir -p "$WINEPREFIX"
    # Without a display Wine can still make the prefix; keep it off any X server the caller has,
    # since every Wine run of a prefix must use one X server (tools/test-session.sh).
    DISPLAY= wineboot -i >/dev/null 2>&1 || true
    DISPLAY= wine regedit /S "$here/wine-prefix.reg" >/dev/null 2>&1
    mkdir -p "$WINEPREFIX/drive_c/windows/Fonts"
    cp -n /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/" 2>/dev/null || true
    wineserver -w
    touch "$WINEPREFIX/.vantor-ready"
fi
