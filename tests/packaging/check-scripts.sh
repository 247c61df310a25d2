#!/usr/bin/env bash
# What the two commands install: scripts/run.sh only what building and running Wrenfold need,
# and says so; scripts/install-deps.sh with no argument (scripts/test.sh) everything the test
# suite uses; the package set what CPack needs besides. The scripts run on a copy of scripts/
# with apt-get, dpkg-query and the build replaced by stand-ins that record what they are asked.
# And the program alone configures with none of the test tools' packages.
#   check-scripts.sh <build folder> <version>
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# shellcheck source=common.sh
. "$here/common.sh"
source_dir="$(cd "$here/../.." && pwd)"

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

root="$work/root"
mkdir -p "$root" "$work/bin" "$work/home"
cp -a "$source_dir/scripts" "$root/scripts"
# The build: records the preset and leaves a program that tells where it runs.
cat >"$root/scripts/build.sh" <<EOF
#!/usr/bin/env bash
echo "build \$*" >>"$work/log"
mkdir -p "$root/build/\$1/src"
printf '#!/bin/sh\necho "started in \$(pwd)"\n' >"$root/build/\$1/src/wrenfold"
chmod 755 "$root/build/\$1/src/wrenfold"
EOF
# Nothing is installed; apt-get records what it is asked to install.
cat >"$work/bin/dpkg-query" <<'EOF'
#!/bin/sh
exit 1
EOF
cat >"$work/bin/apt-get" <<EOF
#!/bin/sh
echo "apt-get \$*" >>"$work/log"
EOF
cat >"$work/bin/sudo" <<'EOF'
#!/bin/sh
exec "$@"
EOF
chmod 755 "$root/scripts/build.sh" "$work/bin/"*

# The packages that only the tests, the benchmarks and the checks use.
test_only=(clang libclang-rt-14-dev libgtest-dev googletest libbenchmark-dev xvfb xdotool openbox
    imagemagick python3-nacl python3-pyatspi at-spi2-core desktop-file-utils appstream
    appstream-util lintian python3-markdown pandoc)
# What building and running need in any case.
needed=(cmake g++ qt6-base-dev libsodium-dev libunistring-dev fonts-liberation2)

# Runs a command with the stand-ins first on PATH; what it printed goes to $work/out.
run() {
    : >"$work/log"
    (cd "$work" && env -i PATH="$work/bin:$PATH" HOME="$work/home" "$@") >"$work/out" 2>&1
}
installed() {
    sed -n 's/^apt-get install -y -qq --no-install-recommends //p' "$work/log" | tr ' ' '\n'
}
has() { installed | grep -qx -- "$1"; }

# scripts/run.sh in a graphical session.
run DISPLAY=:9 bash "$root/scripts/run.sh"
status=$?
if [ "$status" -ne 0 ]; then
    cat "$work/out" >&2
    fail "run.sh ended with status $status"
fi
for p in "${needed[@]}"; do
    has "$p" || fail "run.sh does not install $p"
done
for p in "${test_only[@]}"; do
    ! has "$p" || fail "run.sh installs the test tool $p"
done
grep -q "only what building and running Wrenfold need" "$work/out" ||
    fail "run.sh does not say that it installs only what building and running need: $(cat "$work/out")"
grep -qx "build run" "$work/log" || fail "run.sh builds '$(grep ^build "$work/log")', not the program alone"
grep -qx "started in $work/home/.local/share/wrenfold" "$work/out" ||
    fail "run.sh did not start the program in the data folder: $(cat "$work/out")"
[ "$failures" -eq 0 ] && pass "run.sh installs $(installed | wc -l) packages for building and running, no test tool"

# Without a graphical session it says so before installing or building anything.
run bash "$root/scripts/run.sh"
status=$?
if [ "$status" -eq 0 ] || ! grep -q "needs a graphical session" "$work/out" || [ -s "$work/log" ]; then
    fail "run.sh without a display: status $status, said '$(cat "$work/out")', did '$(cat "$work/log")'"
else
    pass "run.sh without a display says so and does nothing"
fi

# Everything (what scripts/test.sh installs), and the package's set.
run bash "$root/scripts/install-deps.sh"
for p in "${needed[@]}" "${test_only[@]}" dpkg-dev file; do
    has "$p" || fail "install-deps.sh installs no $p for the tests"
done
grep -q "install-deps.sh all" "$source_dir/scripts/test.sh" || fail "test.sh does not install everything"
run bash "$root/scripts/install-deps.sh" package
for p in "${needed[@]}" dpkg-dev file; do
    has "$p" || fail "install-deps.sh package installs no $p"
done
for p in "${test_only[@]}"; do
    ! has "$p" || fail "install-deps.sh package installs the test tool $p"
done
run bash "$root/scripts/install-deps.sh" tests
[ $? -eq 2 ] && [ ! -s "$work/log" ] || fail "install-deps.sh takes an unknown set"

# The program alone configures without the test tools' CMake packages.
if cmake --preset run -S "$source_dir" -B "$work/configure" -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON \
    -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON -DCMAKE_DISABLE_FIND_PACKAGE_Python3=ON \
    >"$work/configure.log" 2>&1; then
    pass "the program alone configures without GoogleTest, Google Benchmark or Python"
else
    cat "$work/configure.log" >&2
    fail "the run preset does not configure without the test tools"
fi

finish
