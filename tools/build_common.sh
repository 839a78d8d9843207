#!/usr/bin/env bash
# Shared build steps of ./test.sh and ./play.sh (sourced, never copied): the build folder, the
# job count, and a Release configuration made once.

brickhop_build_dir=${BRICKHOP_BUILD_DIR:-build}
brickhop_jobs=$(nproc 2>/dev/null || echo 2)

# Configures the build folder the first time; later builds reuse it.
brickhop_configure() {
    local werror=OFF
    [[ -n "${CI:-}" ]] && werror=ON
    if [[ ! -f "$brickhop_build_dir/CMakeCache.txt" ]]; then
        cmake -S . -B "$brickhop_build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
            -DBRICKHOP_WERROR="$werror" ${BRICKHOP_CMAKE_ARGS:-}
    fi
}
