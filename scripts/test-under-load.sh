#!/usr/bin/env bash
# Runs the test suites again and again beside a CPU hog on every core, to find the
# tests that fail only on a busy machine; not part of CI. Builds as scripts/test.sh
# does (same build directories and settings): the normal build, the AddressSanitizer
# and UndefinedBehaviorSanitizer build, and the ThreadSanitizer build of the network
# code and the server. Each suite (a ctest label) runs on its own, and the closing
# table gives the clean runs of every suite in every build and the tests that failed.
#
#   bash scripts/test-under-load.sh [repetitions] [label regex]
#
#   repetitions   runs of every suite (default 20)
#   label regex   the suites to run (default every suite of each build), e.g. '^(net|server)$'
#   QUORVEX_LOAD_BUILDS   builds to use, out of "normal asan tsan" (default all three)
#   QUORVEX_LOAD_JOBS     parallel jobs for building and for ctest (default: the cores)
#   QUORVEX_LOAD_HOG      the load command (default: stress-ng on every core)
#
# stress-ng is not in scripts/packages.txt, since CI does not need it; this script
# installs it when it is missing, the way scripts/install-deps.sh installs the rest.
# Every test that opens port 2009 runs in a private network of its own
# (tests/support/isolated.sh), so the suites' tests run side by side, the end-to-end
# scripts all at once, each on its own display. Failing outputs are kept in a
# directory named at the end.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
repetitions=${1:-20}
labels=${2:-}
builds=${QUORVEX_LOAD_BUILDS:-normal asan tsan}
jobs=${QUORVEX_LOAD_JOBS:-$(nproc)}
hog=${QUORVEX_LOAD_HOG:-stress-ng --cpu 0 --quiet}

bash "$root/scripts/install-deps.sh"
if ! command -v stress-ng >/dev/null 2>&1 && [ -z "${QUORVEX_LOAD_HOG:-}" ]; then
    sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null 2>&1 || { echo "test-under-load: install stress-ng, or run as root" >&2; exit 1; }
        sudo=sudo
    fi
    echo "Installing stress-ng"
    export DEBIAN_FRONTEND=noninteractive
    $sudo apt-get update -qq
    $sudo apt-get install -y -qq --no-install-recommends stress-ng >/dev/null
fi

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
asan_env=(ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:strict_string_checks=1"
    LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")
tsan_env=(TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1")

build_dir() {
    case $1 in
    normal) echo "$root/build-test" ;;
    asan) echo "$root/build-asan" ;;
    tsan) echo "$root/build-tsan" ;;
    *) echo "test-under-load: unknown build '$1'" >&2; exit 2 ;;
    esac
}

# Built without load, as scripts/test.sh builds them.
for build in $builds; do
    dir=$(build_dir "$build")
    printf '\n==== building %s in %s\n' "$build" "$dir"
    case $build in
    normal)
        cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
        cmake --build "$dir" -j "$jobs" ;;
    asan)
        cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DQUORVEX_BENCH=OFF \
            -DQUORVEX_SANITIZE=address,undefined >/dev/null
        cmake --build "$dir" -j "$jobs" ;;
    tsan)
        cmake -S "$root" -B "$dir" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEX_BENCH=OFF \
            -DQUORVEX_ASSETS=OFF -DQUORVEX_SANITIZE=thread >/dev/null
        cmake --build "$dir" -j "$jobs" --target quorvex quorvex_net_tests quorvex_server_tests ;;
    esac
done

# The suites of a build: its ctest labels (the ThreadSanitizer build has only the
# network and server tests built).
suites_of() {
    local build=$1 dir
    dir=$(build_dir "$build")
    if [ "$build" = tsan ]; then
        printf '%s\n' net server
    else
        ctest --test-dir "$dir" --print-labels | sed -n 's/^  *//p' | grep -v '^$'
    fi | { if [ -n "$labels" ]; then grep -E "$labels" || true; else cat; fi; }
}

# ctest's parallel jobs for a suite: the end-to-end scripts all at once (most of
# their time is waiting for the game on screen), the others one a core.
jobs_of() {
    local build=$1 suite=$2 n
    if [ "$suite" = e2e ]; then
        n=$(ctest --test-dir "$(build_dir "$build")" -N -L '^e2e$' | grep -c 'Test #' || true)
        [ "$n" -gt "$jobs" ] && echo "$n" && return 0
    fi
    echo "$jobs"
}

# The failed tests that ctest lists at the end of its output.
failed_in() { sed -nE 's/^[[:space:]]*[0-9]+ - (.*) \([^)]*\)$/\1/p' "$1"; }

logs=$(mktemp -d /tmp/quorvex-under-load-XXXXXX)
$hog &
hog_pid=$!
trap 'kill "$hog_pid" 2>/dev/null || true; wait "$hog_pid" 2>/dev/null || true' EXIT
sleep 1
kill -0 "$hog_pid" 2>/dev/null || { echo "test-under-load: the load command '$hog' did not start" >&2; exit 1; }
echo "load: $hog (pid $hog_pid); $repetitions runs of every suite; outputs of failures in $logs"

declare -A runs clean
for ((run = 1; run <= repetitions; run++)); do
    for build in $builds; do
        dir=$(build_dir "$build")
        env_vars=()
        [ "$build" = asan ] && env_vars=("${asan_env[@]}")
        [ "$build" = tsan ] && env_vars=("${tsan_env[@]}")
        for suite in $(suites_of "$build"); do
            key="$build $suite"
            out="$logs/$build-$suite-$run.log"
            runs[$key]=$((${runs[$key]:-0} + 1))
            if env "${env_vars[@]}" ctest --test-dir "$dir" -L "^$suite\$" -j "$(jobs_of "$build" "$suite")" \
                --output-on-failure --timeout 600 >"$out" 2>&1; then
                clean[$key]=$((${clean[$key]:-0} + 1))
                rm -f "$out"
                status=clean
            else
                status="FAILED: $(failed_in "$out" | tr '\n' ' ')"
            fi
            printf 'run %d  %-6s %-7s %s\n' "$run" "$build" "$suite" "$status"
        done
    done
done

printf '\n==== clean runs under load (%s)\n' "$hog"
for key in "${!runs[@]}"; do
    printf '%-14s %3d of %d\n' "$key" "${clean[$key]:-0}" "${runs[$key]}"
done | sort
# No failure left a log when every run was clean: nothing to read is no failure.
failed_tests=$(cat "$logs"/*.log 2>/dev/null | failed_in - | sort | uniq -c | sort -rn || true)
if [ -n "$failed_tests" ]; then
    printf '\ntests that failed (times):\n%s\noutputs: %s\n' "$failed_tests" "$logs"
    exit 1
fi
rmdir "$logs" 2>/dev/null || true
echo "every run clean"
