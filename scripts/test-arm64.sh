#!/usr/bin/env bash
# Builds the size rules and their tests for arm64 with Debian's cross compiler and runs them under the
# user-mode emulator. arm64's long double has a 113-bit significand (x86-64's has the x87's 64 bits), so
# this shows that the sizes come out the same on both. Not part of scripts/test.sh: it needs the cross
# compiler and the emulator, which it installs when they are missing.
#
#   bash scripts/test-arm64.sh [BUILD_FOLDER]     (default build-arm64)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh g++-aarch64-linux-gnu qemu-user

out=${1:-build-arm64}
mkdir -p "$out"
gtest=/usr/src/googletest/googletest
cxx=(aarch64-linux-gnu-g++ -std=c++20 -O2 -Wall -Wextra -pthread -I. -I"$gtest/include" -I"$gtest")

# GoogleTest from its Debian sources, built once.
for unit in gtest-all gtest_main; do
  [[ -f "$out/$unit.o" ]] || "${cxx[@]}" -c "$gtest/src/$unit.cc" -o "$out/$unit.o"
done

# Static, so the emulator needs no arm64 libraries beside it.
"${cxx[@]}" -static -o "$out/size_rules_tests" \
  sizing/ExtendedFloat.cpp sizing/SizeRules.cpp sizing/NumberText.cpp \
  tests/sizing/ExtendedFloatTest.cpp tests/sizing/SizeRulesTest.cpp tests/sizing/NumberTextTest.cpp \
  "$out/gtest-all.o" "$out/gtest_main.o"

qemu-aarch64 "$out/size_rules_tests" "${@:2}"
