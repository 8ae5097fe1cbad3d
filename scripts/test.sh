#!/usr/bin/env bash
# Installs what is needed, then builds and runs every test: a normal build, a build
# with AddressSanitizer and UndefinedBehaviorSanitizer (any report fails), a
# ThreadSanitizer build of the threaded network code and the server, a clang build
# of the world's tests, and a bounded fuzz run.
#
# The stages overlap: after the normal build the other builds compile at a lower
# priority while the tests run (the sanitizer build, then the other two side by
# side), and each build's tests start once it is built (the sanitizer build's after
# the normal build's); the ThreadSanitizer tests, the clang build's tests and the
# fuzz targets run beside the sanitizer tests.
# Every test that opens the server's port runs in a network of its own
# (tests/support/isolated.sh), so a server on this machine's port 2009 neither
# disturbs the tests nor is disturbed by them. Each stage's output goes to a log of
# its own, shown when the stage fails; the closing table gives each stage's time, and
# the last line is "tests: N passed, N failed".
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
# Most of the end-to-end scripts' time is waiting for the game on screen: ctest runs
# more tests at once than there are cores.
test_jobs=$((jobs * 2))
fuzz_seconds=${QUORVEX_FUZZ_SECONDS:-60}
# Each stage's log and record, inside the work tree (ignored like the builds), so that
# nothing that clears the machine's /tmp takes them away while the run waits on them.
logs=$root/build-logs
rm -rf "$logs"
mkdir -p "$logs"
started=$(date +%s)

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy
asan_env=(ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:strict_string_checks=1"
    LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
    UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1")
tsan_env=(TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1")

# stage NAME COMMAND...: runs the command with its output in $logs/NAME.log; records
# the stage's start, end and status for the closing table, and says how it ended.
stage() {
    local name=$1 begin status=0
    shift
    begin=$(date +%s)
    printf '==== %s: started at %d s\n' "$name" $((begin - started))
    "$@" >"$logs/$name.log" 2>&1 || status=$?
    echo "$name $((begin - started)) $(($(date +%s) - started)) $status" >"$logs/$name.stage"
    if [ "$status" -eq 0 ]; then
        printf '==== %s: passed in %d s%s\n' "$name" $(($(date +%s) - begin)) \
            "$([ -f "$logs/$name.counts" ] && read -r p _ <"$logs/$name.counts" && echo " ($p tests)")"
    else
        printf '==== %s: FAILED (status %d) in %d s; its output (%s):\n' "$name" "$status" \
            $(($(date +%s) - begin)) "$logs/$name.log"
        tail -n 80 "$logs/$name.log"
    fi
    return "$status"
}

# suite NAME DIR [VARIABLE=value...] [-- ctest args...]: one build's tests, the
# environment given; the counts go to $logs/NAME.counts as "passed failed".
suite() {
    local name=$1 dir=$2 vars=() status=0 summary failed=0 total=0
    shift 2
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        vars+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift
    env "${vars[@]}" ctest --test-dir "$dir" -j "$test_jobs" --output-on-failure --timeout 600 "$@" \
        >"$logs/$name.ctest" 2>&1 || status=$?
    cat "$logs/$name.ctest"
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$logs/$name.ctest" | tail -n 1 || true)
    if [ -n "$summary" ]; then
        failed=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/')
        total=$(echo "$summary" | sed -E 's/.* tests failed out of ([0-9]+).*/\1/')
    fi
    [ "$status" -ne 0 ] && [ "$failed" -eq 0 ] && failed=1
    echo "$((total - failed)) $failed" >"$logs/$name.counts"
    return "$status"
}

# test_stage NAME DIR [VARIABLE=value...] [-- ctest args...]
test_stage() {
    stage "$1" suite "$@"
}

# build NAME DIR [cmake options...] [-- targets...]: configures and builds a tree.
build() {
    local dir=$2 options=() targets=()
    shift 2
    while [ $# -gt 0 ] && [ "$1" != -- ]; do
        options+=("$1")
        shift
    done
    [ $# -gt 0 ] && shift
    targets=("$@")
    # (A stage's command runs where errexit is off: each step's failure is checked.)
    cmake -S "$root" -B "$dir" "${options[@]}" || return 1
    if [ ${#targets[@]} -gt 0 ]; then
        cmake --build "$dir" -j "$jobs" --target "${targets[@]}"
    else
        cmake --build "$dir" -j "$jobs"
    fi
}

build_normal() { build normal "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo; }
build_asan() {
    build asan "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DQUORVEX_BENCH=OFF \
        -DQUORVEX_SANITIZE=address,undefined
}
build_tsan() {
    build tsan "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEX_BENCH=OFF \
        -DQUORVEX_ASSETS=OFF -DQUORVEX_SANITIZE=thread -- quorvex quorvex_net_tests quorvex_server_tests
}
# The clang build: what its stages run, the fuzz targets and the world's tests.
build_fuzz() {
    CC=clang-14 CXX=clang++-14 build fuzz "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DQUORVEX_FUZZ=ON -DQUORVEX_BENCH=OFF -DQUORVEX_ASSETS=OFF -- fuzz_client_line fuzz_server_line \
        quorvex_world_tests
}

# A build that compiles beside running tests yields to them.
yield_cpu() {
    renice -n 10 -p "$BASHPID" >/dev/null
}

# fuzz TARGET: a bounded run of one fuzz target with its seeds and dictionary.
fuzz() {
    local f=$1 name corpus seeds=() dict=()
    name=$(basename "$f")
    corpus="$root/build-fuzz/corpus-$name"
    mkdir -p "$corpus"
    [ -d "$root/fuzz/corpus_${name#fuzz_}" ] && seeds=("$root/fuzz/corpus_${name#fuzz_}")
    [ -f "$root/fuzz/${name#fuzz_}.dict" ] && dict=(-dict="$root/fuzz/${name#fuzz_}.dict")
    "$f" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=1 "${dict[@]}" \
        "$corpus" "${seeds[@]}"
}

# kill_tree PID: ends a background stage and everything it started.
kill_tree() {
    local child
    for child in $(pgrep -P "$1" 2>/dev/null); do
        kill_tree "$child"
    done
    kill "$1" 2>/dev/null || true
}

# A build that fails stops the run: what depends on it cannot run.
abort() {
    local pid
    for pid in $(jobs -p); do
        kill_tree "$pid"
    done
    echo "tests: 0 passed, 1 failed"
    exit 1
}

# wait_stage NAME: waits for a stage run elsewhere to end; its status.
wait_stage() {
    while [ ! -e "$logs/$1.stage" ]; do
        sleep 1
    done
    local code
    read -r _ _ _ code <"$logs/$1.stage"
    return "$code"
}

threaded=
compgen -G "$root/tests/net/*.cpp" >/dev/null && threaded=1

# The builds after the normal one at a lower priority, beside the tests: the
# sanitizer build, then the ThreadSanitizer and clang builds side by side. Each
# build's tests start once it is built (the sanitizer tests after the normal ones;
# the ThreadSanitizer tests, the clang build's tests and the fuzz targets beside the
# sanitizer tests).
later_builds() {
    local status=0 tsan=
    yield_cpu
    stage build-asan build_asan || return 1
    if [ -n "$threaded" ]; then
        stage build-tsan build_tsan &
        tsan=$!
    fi
    stage build-fuzz build_fuzz || status=1
    if [ -n "$tsan" ]; then
        wait "$tsan" || status=1
    fi
    return "$status"
}

fuzz_stages() {
    local status=0 pids=() pid f
    wait_stage build-fuzz || return 1
    test_stage test-clang-world "$root/build-fuzz" -- -L '^world$' &
    pids+=($!)
    for f in $(find "$root/build-fuzz/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x 2>/dev/null | sort); do
        stage "$(basename "$f")" fuzz "$f" &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do
        wait "$pid" || status=1
    done
    return "$status"
}

status=0
stage install bash "$root/scripts/install-deps.sh" || abort
stage build-normal build_normal || abort
later_builds &
builds=$!
test_stage test-normal "$root/build-test" || status=1
wait_stage build-asan || abort
late=()
if [ -n "$threaded" ]; then
    (wait_stage build-tsan && test_stage test-tsan "$root/build-tsan" "${tsan_env[@]}" -- -L '^(net|server)$') &
    late+=($!)
fi
fuzz_stages &
late+=($!)
test_stage test-asan "$root/build-asan" "${asan_env[@]}" || status=1
wait "$builds" || status=1
for pid in "${late[@]}"; do
    wait "$pid" || status=1
done

printf '\n==== stages (seconds from the start; logs in %s)\n' "$logs"
printf '%-22s %6s %6s %6s  %s\n' stage start end time result
sort -k2 -n "$logs"/*.stage | while read -r name begin end code; do
    printf '%-22s %6d %6d %6d  %s\n' "$name" "$begin" "$end" $((end - begin)) \
        "$([ "$code" = 0 ] && echo passed || echo "FAILED ($code)")"
done
echo "total: $(($(date +%s) - started)) s"
# Each failing suite's failed tests and their own failure lines, at the end of the
# run where a reader of its last lines finds them.
for f in "$logs"/*.ctest; do
    grep -q 'The following tests FAILED:' "$f" 2>/dev/null || continue
    echo "==== failed in $(basename "$f" .ctest):"
    sed -n '/The following tests FAILED:/,/Errors while running CTest/p' "$f" | grep -v -e 'The following' -e 'Errors while' || true
    grep -E -A3 '^FAIL: |: Failure$|ERROR: (Address|Leak|Thread)Sanitizer|runtime error:' "$f" | head -n 40 || true
done
passed=0 failed=0
for f in "$logs"/*.stage; do
    read -r name _ _ code <"$f"
    if [ -f "$logs/$name.counts" ]; then
        read -r p n <"$logs/$name.counts"
        passed=$((passed + p))
        failed=$((failed + n))
    elif [ "$code" != 0 ]; then
        # A stage without tests that failed (a fuzz target's find): one failure.
        failed=$((failed + 1))
    fi
done
[ "$status" -eq 0 ] || [ "$failed" -gt 0 ] || failed=1
echo "tests: $passed passed, $failed failed"
[ "$failed" -eq 0 ] || exit 1
