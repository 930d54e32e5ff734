#!/usr/bin/env bash
# Sets up, builds and runs every test: the normal build, the sanitizer build, and the
# 32-bit Windows cross-build (PE32 i386 programs, the game folder and its zip, and the
# programs run under wine where it is installed).
set -euo pipefail
cd "$(dirname "$0")/.."

./scripts/setup.sh
jobs=$(nproc)

run_suite() {  # dir, extra cmake args...
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
  cmake --build "$dir" -j "$jobs"
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 600
}

# Every program the Windows build defines must be a 32-bit PE (i386) that needs nothing beside
# it but DLLs every Windows has.
check_windows_programs() {  # build dir
  local dir=$1 objdump=i686-w64-mingw32-objdump exe path header bad status=0
  # The C runtime, winpthread, libstdc++ and zlib are linked in; only these come from the system.
  local allowed='^(kernel32|user32|gdi32|winmm|ole32|oleaut32|comctl32|comdlg32|shell32|advapi32|msvcrt)\.dll$'
  local programs
  mapfile -t programs < <(ninja -C "$dir" -t targets all |
    sed -n -E 's/^(.*\.exe): C(XX)?_EXECUTABLE_LINKER.*/\1/p' | sort -u)
  if [ ${#programs[@]} -eq 0 ]; then
    echo "no Windows programs defined yet"
    return 0
  fi
  for exe in "${programs[@]}"; do
    path=$dir/$exe
    if [ ! -f "$path" ]; then
      echo "FAIL $exe: not built"; status=1; continue
    fi
    header=$("$objdump" -f "$path" 2>/dev/null || true)
    if ! grep -q 'file format pei-i386' <<<"$header" || ! grep -q 'architecture: i386' <<<"$header"; then
      echo "FAIL $exe: not a 32-bit PE executable"; status=1; continue
    fi
    bad=$("$objdump" -p "$path" | sed -n 's/^[[:space:]]*DLL Name: //p' | tr 'A-Z' 'a-z' | grep -Ev "$allowed" || true)
    if [ -n "$bad" ]; then
      echo "FAIL $exe: needs" $bad; status=1; continue
    fi
    echo "ok   $exe (PE32 i386)"
  done
  return $status
}

# The Windows game folder holds the Linux build's content byte for byte beside the three
# programs, and the package is its zip.
check_windows_folder() {  # linux build dir, windows build dir
  local linux=$1 windows=$2 exe
  for exe in Quintalis.exe Scenewick.exe QuilmarImage.exe; do
    [ -f "$windows/game/$exe" ] || { echo "FAIL game/$exe missing"; return 1; }
  done
  # The memory card and its set-aside copies are written by playing, not by the build.
  if ! diff -r -x Quintalis -x Scenewick -x QuilmarImage -x '*.exe' -x '0.qmc*' "$linux/game" "$windows/game"; then
    echo "FAIL the Windows game folder's content differs from the Linux build's"; return 1
  fi
  rm -f "$windows"/Quintalis-*-win32.zip
  cmake --build "$windows" --target package >/dev/null
  local zip entry listing
  zip=$(ls "$windows"/Quintalis-*-win32.zip 2>/dev/null | head -n 1)
  [ -n "$zip" ] || { echo "FAIL no Quintalis-<version>-win32.zip"; return 1; }
  listing=$(cmake -E tar tf "$zip")
  for entry in Quintalis.exe Scenewick.exe QuilmarImage.exe 说明.txt README.txt Config.fbl Misc/ Config/ \
               Skin/Default/Index.fbl Data/Game/Books/; do
    grep -qx "Quintalis-[^/]*-win32/$entry" <<<"$listing" || { echo "FAIL $entry is not in $(basename "$zip")"; return 1; }
  done
  if grep -q '/Misc/0\.qmc' <<<"$listing"; then echo "FAIL $(basename "$zip") holds a memory card"; return 1; fi
  echo "ok   game folder and $(basename "$zip")"
}

echo "== build and test (Release: gcc's -O3 warnings are errors too)"
run_suite build -DCMAKE_BUILD_TYPE=Release
echo "== sanitizer build and test"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  run_suite build-asan -DCMAKE_BUILD_TYPE=Debug -DQW_SANITIZE=ON -DQW_BENCHMARKS=OFF
echo "== fuzz targets: every seed and regression replayed, then a few seconds of fuzzing each"
./scripts/fuzz.sh 5 4
echo "== Windows cross-build"
cmake -S . -B build-win -G Ninja -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build-win -j "$jobs"
check_windows_programs build-win
check_windows_folder build build-win
echo "== Windows programs under wine"
./scripts/wine_tests.sh build build-win
echo "all suites passed"
