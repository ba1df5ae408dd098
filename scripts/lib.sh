# Shared by the scripts in this folder (sourced, not run).

# The repository root, whatever the caller's working directory.
# shellcheck disable=SC2034
SUNDOWN_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

# Build jobs: one a core, but no more than free memory carries (~1.5 GiB for a sanitised C++ compile).
# SUNDOWN_JOBS overrides.
sundown_jobs() {
    if [[ -n "${SUNDOWN_JOBS:-}" ]]; then
        echo "$SUNDOWN_JOBS"
        return
    fi
    local jobs mem_kb by_mem
    jobs=$(nproc 2>/dev/null || echo 2)
    mem_kb=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null || true)
    if [[ -n "$mem_kb" ]]; then
        by_mem=$((mem_kb / (1536 * 1024)))
        ((by_mem < 1)) && by_mem=1
        ((by_mem < jobs)) && jobs=$by_mem
    fi
    echo "$jobs"
}

# Tests and benchmarks run without an audio device; a caller's own setting wins.
sundown_headless_env() {
    export ALSOFT_DRIVERS="${ALSOFT_DRIVERS:-null}"
    export SDL_AUDIODRIVER="${SDL_AUDIODRIVER:-dummy}"
}

# Configures build/<preset> from CMakePresets.json, showing CMake's output only if it fails.
sundown_configure() {
    local out
    if ! out=$(cd "$SUNDOWN_ROOT" && cmake --preset "$1" 2>&1); then
        echo "$out" >&2
        echo "configuring the $1 preset failed (output above)" >&2
        return 1
    fi
}

# Where the browser build keeps the libraries it builds (outside the repository, so they outlive
# clean clones).
sundown_web_cache() {
    echo "${SUNDOWN_WEB_CACHE:-${XDG_CACHE_HOME:-$HOME/.cache}/sundown-web}"
}

# Debian's emcc runs its JavaScript tools with the node on PATH, which finds their modules (acorn)
# only through NODE_PATH.
sundown_web_env() {
    export NODE_PATH="${NODE_PATH:-/usr/share/nodejs}"
    export SUNDOWN_WEB_ROOT="${SUNDOWN_WEB_ROOT:-$(sundown_web_cache)/current}"
}
