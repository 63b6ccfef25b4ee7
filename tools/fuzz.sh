#!/usr/bin/env bash
# Fuzzes the photo module's readers with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (clang 14, libclang-rt-14-dev): the PPM header
# and samples, put geometry, and the Base64 byte source.  Not part of the
# test run.  Usage: tools/fuzz.sh [seconds per target, default 60]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
out=build/fuzz
mkdir -p "$out"
cmake -S . -B build >/dev/null
cmake --build build --target qv_vtab_calls >/dev/null
flags=(-std=c++20 -g -O1 -Wno-deprecated-volatile -fsanitize=fuzzer,address,undefined -fno-sanitize-recover=undefined
       -Iinclude -Ibuild/include -Iext/Photo -Ibinding $(perl -MExtUtils::Embed -e ccopts))
clang++-14 "${flags[@]}" tests/fuzz/ppmFuzz.cpp ext/Photo/photoPixels.cpp -o "$out/ppm"
clang++-14 "${flags[@]}" tests/fuzz/putFuzz.cpp ext/Photo/photoPixels.cpp -o "$out/put"
clang++-14 "${flags[@]}" tests/fuzz/base64Fuzz.cpp ext/Photo/photoFormat.cpp ext/Photo/photoPixels.cpp \
    $(perl -MExtUtils::Embed -e ldopts) -o "$out/base64"

# Seeds.
mkdir -p "$out/seeds/ppm" "$out/seeds/put" "$out/seeds/base64"
printf 'P6\n2 1\n255\n\377\0\0\0\0\377' > "$out/seeds/ppm/p6"
printf 'P5\n# comment\n4 1\n15\n\0\1\17\20' > "$out/seeds/ppm/p5"
printf 'P6 99999999999 1 255\n' > "$out/seeds/ppm/wide"
printf '\3\2\7\5\2\3\377\1\4\2\1\1' > "$out/seeds/put/mirror"
printf '\1\1\10\10\1\1\0\0\0\0\0\0' > "$out/seeds/put/one"
printf 'AQUJD RA==' > "$out/seeds/base64/padded"
printf 'GGIF89a' > "$out/seeds/base64/raw"
printf 'A QU\nJD\377' > "$out/seeds/base64/invalid"

status=0
for target in ppm put base64; do
    mkdir -p "$out/corpus/$target"
    "$out/$target" -max_total_time="$seconds" -print_final_stats=1 "$out/corpus/$target" "$out/seeds/$target" || status=1
done
exit $status
