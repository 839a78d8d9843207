#!/usr/bin/env bash
# Shared set-up of the build machine: makes sure the Debian packages the project builds and
# tests with are installed. Sourced by ./test.sh (and the game's launcher), never copied.
#
# Installs only what is missing, runs `apt-get update` only when something must be installed,
# and, when not root, prints the exact command to run and stops.

brickhop_packages=(
    cmake
    ninja-build
    g++
    pkg-config
    libsqlite3-dev
    sqlite3
    libgtest-dev
    libgmock-dev
    libbenchmark-dev
    libssl-dev
    nlohmann-json3-dev
    libsdl2-dev
    libsdl2-image-dev
    libsdl2-ttf-dev
    libsdl2-mixer-dev
    libvorbis-dev
    libbox2d-dev
    libzip-dev
    libmimalloc-dev
    fonts-wqy-microhei
    # The packer cuts the game's font from it with HarfBuzz's subsetter.
    libharfbuzz-dev
    # ... and compresses the pictures it ships with libdeflate.
    libdeflate-dev
    librsvg2-bin
    xvfb
    xauth
    # /usr/bin/time, which the size and speed scripts of bench/ measure with.
    time
    # The plots of the balance report (tools/balance), run with Debian's /usr/bin/python3.
    python3-matplotlib
    # The fuzz smoke of CI: clang's libFuzzer and sanitizer runtimes, and the symbolizer that
    # names the frames of a report.
    clang-14
    libclang-rt-14-dev
    llvm-14
)

brickhop_missing_packages() {
    local pkg status
    for pkg in "${brickhop_packages[@]}"; do
        status=$(dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null || true)
        [[ "$status" == "install ok installed" ]] || printf '%s\n' "$pkg"
    done
}

brickhop_install_deps() {
    local missing
    mapfile -t missing < <(brickhop_missing_packages)
    ((${#missing[@]} == 0)) && return 0
    local line="apt-get update && apt-get install -y --no-install-recommends ${missing[*]}"
    if [[ $(id -u) -ne 0 ]]; then
        echo "These packages are missing: ${missing[*]}"
        echo "Install them as root, then run this again:"
        echo "  sudo sh -c '$line'"
        return 1
    fi
    echo "Installing: ${missing[*]}"
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq && apt-get install -y -qq --no-install-recommends "${missing[@]}"
}
