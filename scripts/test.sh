#!/usr/bin/env bash
# Installs what is needed, then builds and runs every test: a normal build, a build
# with AddressSanitizer and UndefinedBehaviorSanitizer (any report fails), a
# ThreadSanitizer build of the threaded network code and the server, a clang build
# of the world's tests, and a bounded fuzz run.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
jobs=$(nproc)
fuzz_seconds=${QUORVEX_FUZZ_SECONDS:-60}

bash "$root/scripts/install-deps.sh"

export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy

step() { printf '\n==== %s\n' "$*"; }

total_passed=0
total_failed=0
run_suite() {  # run_suite BUILD_DIR [ctest args...]
    local dir=$1 out status=0 summary
    shift
    out=$(mktemp)
    ctest --test-dir "$dir" -j "$jobs" --output-on-failure --timeout 600 "$@" 2>&1 | tee "$out" || status=$?
    summary=$(grep -E '^[0-9]+% tests passed, [0-9]+ tests failed out of [0-9]+' "$out" | tail -n 1)
    rm -f "$out"
    if [ -n "$summary" ]; then
        local failed total
        failed=$(echo "$summary" | sed -E 's/.* ([0-9]+) tests failed out of ([0-9]+).*/\1/')
        total=$(echo "$summary" | sed -E 's/.* tests failed out of ([0-9]+).*/\1/')
        total_passed=$((total_passed + total - failed))
        total_failed=$((total_failed + failed))
    fi
    if [ "$status" -ne 0 ]; then
        echo "tests: $total_passed passed, $((total_failed > 0 ? total_failed : 1)) failed"
        exit "$status"
    fi
}

step "normal build"
cmake -S "$root" -B "$root/build-test" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$root/build-test" -j "$jobs"
run_suite "$root/build-test"

step "AddressSanitizer and UndefinedBehaviorSanitizer build"
export ASAN_OPTIONS="detect_leaks=1:halt_on_error=1:abort_on_error=0:strict_string_checks=1"
export LSAN_OPTIONS="suppressions=$root/tests/sanitizer/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
cmake -S "$root" -B "$root/build-asan" -DCMAKE_BUILD_TYPE=Debug -DQUORVEX_BENCH=OFF \
    -DQUORVEX_SANITIZE=address,undefined >/dev/null
cmake --build "$root/build-asan" -j "$jobs"
run_suite "$root/build-asan"
unset ASAN_OPTIONS LSAN_OPTIONS UBSAN_OPTIONS

step "ThreadSanitizer build (threaded network code and the server)"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1"
cmake -S "$root" -B "$root/build-tsan" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEX_BENCH=OFF \
    -DQUORVEX_ASSETS=OFF -DQUORVEX_SANITIZE=thread >/dev/null
if compgen -G "$root/tests/net/*.cpp" >/dev/null; then
    cmake --build "$root/build-tsan" -j "$jobs" --target quorvex quorvex_net_tests quorvex_server_tests
    run_suite "$root/build-tsan" -L '^(net|server)$'
fi
unset TSAN_OPTIONS

step "clang build: the world's tests (the galaxy must not depend on the compiler), then fuzzing (${fuzz_seconds} s a target)"
CC=clang-14 CXX=clang++-14 cmake -S "$root" -B "$root/build-fuzz" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DQUORVEX_FUZZ=ON -DQUORVEX_BENCH=OFF -DQUORVEX_ASSETS=OFF >/dev/null
cmake --build "$root/build-fuzz" -j "$jobs"
run_suite "$root/build-fuzz" -L '^world$'
fuzzers=$(find "$root/build-fuzz/fuzz" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x 2>/dev/null | sort)
for f in $fuzzers; do
    name=$(basename "$f")
    corpus="$root/build-fuzz/corpus-$name"
    mkdir -p "$corpus"
    seeds=() dict=()
    [ -d "$root/fuzz/corpus_${name#fuzz_}" ] && seeds=("$root/fuzz/corpus_${name#fuzz_}")
    [ -f "$root/fuzz/${name#fuzz_}.dict" ] && dict=(-dict="$root/fuzz/${name#fuzz_}.dict")
    "$f" -max_total_time="$fuzz_seconds" -rss_limit_mb=2048 -print_final_stats=1 "${dict[@]}" \
        "$corpus" "${seeds[@]}" 2>&1 | tail -n 12
done

step "all test builds passed"
echo "tests: $total_passed passed, $total_failed failed"
