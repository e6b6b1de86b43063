#!/usr/bin/env bash
# Installs every Debian package the project needs. Idempotent and non-interactive:
# packages already present are left alone, and apt's lists are refreshed only when
# something is missing.
set -euo pipefail

packages=(
    build-essential cmake pkg-config
    juce-modules-source-data        # the VST 3 SDK sources the module compiles
    libgtest-dev libgmock-dev libbenchmark-dev
    libsndfile1-dev                 # the tests read rendered WAV files back
    nlohmann-json3-dev              # JSON output of the command-line host
    libjack-jackd2-dev jackd2       # live play as a JACK client (and its tests' server)
    libcairo2-dev libpango1.0-dev libpng-dev  # drawing the editor's bitmaps at build time
    fonts-liberation                # the editor's Arial, metric-compatible
    libexpat1-dev                   # reading the editor's layout description
    libx11-dev                      # zthost's window and the editor tests' X clients
    libxcb1-dev libxcb-keysyms1-dev libxcb-icccm4-dev x11proto-dev  # the editor's window inside the host's: xcb, key symbols, window manager hints
    xvfb xauth x11-utils            # the editor's tests (Linux and wine) run in a private X server
    libxtst-dev                     # the live-play test clicks the editor like a mouse
    libtoml11-dev                   # preset sources written as TOML
    libtinyxml2-dev                 # the meta info inside .vstpreset files
    sox                             # spectrograms of the preset gallery
    abcmidi midicsv                 # MIDI files written and read by other programs, for zthost's tests
    lv2-dev liblilv-dev lilv-utils sordi  # the LV2 bundle: its headers, the test host, lv2info, sord_validate
    jalv                            # the LV2 bundle played by a JACK host in the smoke test
    xclip                           # the editor tests copy and paste through the X clipboard with another program
    xdotool                         # the LV2 editor inside jalv.gtk3 and the Windows editor under wine played with the mouse
    ardour                          # a headless DAW session (ardour7-lua) saves and reopens the LV2
    dpkg-dev file                   # the Debian package: dpkg-shlibdeps computes Depends, on files told ELF by file
    lintian                         # the Debian package checked as Debian checks packages
    man-db groff-base               # zthost's manual page rendered (man -l) in the package test
    g++-mingw-w64-x86-64-posix mingw-w64-tools  # the Windows module, cross-built (posix threads)
    googletest                      # GoogleTest's sources, built for Windows with the tests
    wine64 wine                     # the Windows module and its tests run under wine
    mesa-vulkan-drivers             # wine's Direct2D draws into the editor's child window through lavapipe
    fonts-wine                      # Tahoma, DirectWrite's last fallback font under wine
    nsis                            # the Windows installer, made by makensis on this machine
)

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done

if [ ${#missing[@]} -gt 0 ]; then
    sudo_cmd=""
    [ "$(id -u)" -ne 0 ] && sudo_cmd="sudo"
    export DEBIAN_FRONTEND=noninteractive
    $sudo_cmd apt-get update -q
    $sudo_cmd apt-get install -y -q --no-install-recommends "${missing[@]}"
fi
