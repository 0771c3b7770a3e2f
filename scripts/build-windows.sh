#!/usr/bin/env bash
# Cross-builds Vexlink for 64-bit Windows with Debian's mingw-w64 and packs it:
#   build-windows/vexlink-windows-x64/      gyrodesk.exe, vexlink.exe, vexlink.dll, README.txt,
#                                           include/vexlink/*.h, lib/libvexlink.dll.a
#   build-windows/vexlink-windows-x64.zip   the same, zipped
#   build-windows/vexlink-VERSION-x64.msi   the installer (packaging/windows/vexlink.wxs): the
#                                           programs, the DLL and the README
# The programs and vexlink.dll carry the C++ runtime: they need nothing beside Windows' own DLLs.
# With --tests it also builds the Windows test programs (scripts/test-windows.sh runs them).
set -euo pipefail
cd "$(dirname "$0")/.."

tests=OFF
[[ ${1:-} == --tests ]] && tests=ON

purposes=(windows)
[[ $tests == ON ]] && purposes+=(wintest)
bash scripts/install-deps.sh "${purposes[@]}"

build=build-windows
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/toolchain-mingw-w64-x86_64.cmake \
  -DCMAKE_BUILD_TYPE=Release -DVEXLINK_BUILD_TESTS=$tests \
  --no-warn-unused-cli >/dev/null
cmake --build "$build" -j"$(nproc)"

name=vexlink-windows-x64
dist=$build/$name
rm -rf "$dist" "$build/$name.zip"
mkdir -p "$dist/include/vexlink" "$dist/lib"
cp "$build/tools/vexlink.exe" "$build/gyrodesk/app/gyrodesk.exe" "$build/vexlink/vexlink.dll" "$dist/"
cp "$build/vexlink/libvexlink.dll.a" "$dist/lib/"
cp vexlink/include/vexlink/*.h "$dist/include/vexlink/"
sed 's/$/\r/' packaging/windows/README.txt > "$dist/README.txt"
x86_64-w64-mingw32-strip "$dist/vexlink.exe" "$dist/gyrodesk.exe" "$dist/vexlink.dll"
(cd "$build" && zip -qr "$name.zip" "$name")
echo "$build/$name.zip"

# The installer, with the project's version (CMakeLists.txt) in its name and as its
# ProductVersion.
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
[[ $version =~ ^[0-9]+\.[0-9]+\.[0-9]+$ ]] || { echo "no project version in $build/CMakeCache.txt"; exit 1; }
msi=vexlink-$version-x64.msi
rm -f "$build"/vexlink-*-x64.msi
(cd "$dist" && wixl -a x64 -D Version="$version" -o "../$msi" ../../packaging/windows/vexlink.wxs)
echo "$build/$msi"
