#!/usr/bin/env bash
# Runs one test program for ctest and decides the verdict from everything it did, not from its
# printed lines alone: a test passes only when the program exits 0, ran to GoogleTest's closing
# summary (a program that ends itself in the middle of a test never prints it), and printed no
# sanitizer report anywhere, teardown and static destructors included.
#
#   run-test-program.sh PROGRAM [ARGS...]
#
# GoogleTest's listing of tests (--gtest_list_tests) goes through unchanged.
set -u
program="$1"
shift

listing=0
for arg in "$@"; do
    [ "$arg" = "--gtest_list_tests" ] && listing=1
done
if [ "$listing" = 1 ]; then
    exec "$program" "$@"
fi

log="$(mktemp "${TMPDIR:-/tmp}/wrenfold-test.XXXXXX")" || exit 1
trap 'rm -f "$log"' EXIT
"$program" "$@" >"$log" 2>&1
status=$?
cat "$log"

verdict=0
if [ "$status" -ne 0 ]; then
    echo "run-test-program: the test program exited with status $status" >&2
    verdict=1
fi
if grep -Eq '^(==[0-9]+==ERROR: (Address|Leak|Memory|Thread)Sanitizer|WARNING: ThreadSanitizer|SUMMARY: (Address|Leak|Undefined|Thread)Sanitizer)|: runtime error: ' "$log"; then
    echo "run-test-program: a sanitizer reported a fault" >&2
    verdict=1
fi
if ! grep -Eq '^\[  PASSED  \] [0-9]+ tests?\.' "$log"; then
    echo "run-test-program: the test program ended before GoogleTest's summary" >&2
    verdict=1
fi
exit "$verdict"
