#!/usr/bin/env bash
# The run command installs only what running needs, the test command everything: both scripts
# are run from the source tree with apt-get, dpkg-query and cmake replaced by stand-ins that
# write down what they were asked for (no package is installed, nothing is built).
#   run-deps-test.sh SOURCE_DIR
set -euo pipefail
src=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/bin"
cat >"$work/bin/dpkg-query" <<'STUB'
#!/bin/sh
exit 1
STUB
cat >"$work/bin/apt-get" <<'STUB'
#!/bin/sh
[ "$1" = install ] && echo "$@" >>"$RECORD/apt"
exit 0
STUB
cat >"$work/bin/cmake" <<'STUB'
#!/bin/sh
echo "$@" >>"$RECORD/cmake"
case " $* " in *" --build "*) exit 3 ;; esac
[ -n "${CMAKE_FAILS_AT_ONCE:-}" ] && exit 3
exit 0
STUB
chmod +x "$work/bin/"*

fail() { echo "FAIL: $*"; exit 1; }
# The packages of the recorded install commands: their words but options (and -o's value).
installed() {
  awk '{ for (i = 2; i <= NF; ++i) { if ($i == "-o") ++i; else if ($i !~ /^-/) print $i } }' \
    "$1/apt" | sort -u
}

# What the list says: the run set, and what only other purposes need.
bash "$src/scripts/install-deps.sh" --list run | sort -u >"$work/run"
bash "$src/scripts/install-deps.sh" --list | sort -u >"$work/all"
comm -13 "$work/run" "$work/all" >"$work/test-only"
# The heavy ones a newcomer should not wait for are in the list, and not for running.
for p in wine wine64 g++-mingw-w64-x86-64-posix clang lintian debhelper dh-python appstream \
  librsvg2-bin libgtest-dev; do
  grep -qx "$p" "$work/test-only" || fail "$p is not a test-only package of install-deps.sh"
done

# The run command.
mkdir "$work/runcmd"
RECORD=$work/runcmd PATH=$work/bin:$PATH bash "$src/scripts/run-gyrodesk.sh" >/dev/null 2>&1 &&
  fail "run-gyrodesk.sh went on past the stand-in build"
installed "$work/runcmd" >"$work/run-asked"
diff -u "$work/run" "$work/run-asked" || fail "run-gyrodesk.sh does not install exactly the run set"
asked_test_only=$(comm -12 "$work/run-asked" "$work/test-only")
[[ -z $asked_test_only ]] || fail "run-gyrodesk.sh installs test-only packages: $asked_test_only"
grep -q -- "--no-install-recommends" "$work/runcmd/apt" || fail "the run set comes with recommends"
build=$(grep -- "--build" "$work/runcmd/cmake") || fail "run-gyrodesk.sh builds nothing"
for target in gyrodesk korvisor-sim vexlink_cli gyrodesk-render; do
  [[ " $build " == *" $target "* ]] || fail "run-gyrodesk.sh does not build $target: $build"
done
[[ $build == *--target* ]] || fail "run-gyrodesk.sh builds every target: $build"

# The test command asks for everything.
mkdir "$work/testcmd"
RECORD=$work/testcmd CMAKE_FAILS_AT_ONCE=1 PATH=$work/bin:$PATH \
  bash "$src/scripts/test-all.sh" >/dev/null 2>&1 && fail "test-all.sh went on past the stand-in cmake"
installed "$work/testcmd" >"$work/test-asked"
diff -u "$work/all" "$work/test-asked" || fail "test-all.sh does not install every package"
echo "ok: the run command installs $(wc -l <"$work/run") packages, none for tests only; the test command all $(wc -l <"$work/all")"
