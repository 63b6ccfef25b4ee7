#!/usr/bin/env bash
# Fuzzes the photo module's readers with libFuzzer, AddressSanitizer and
# UndefinedBehaviorSanitizer (clang 14, libclang-rt-14-dev): the PPM header
# and samples, put geometry, the Base64 byte source, the GIF, BMP, XPM and
# XBM readers, and their writers read back (seeds made by ImageMagick,
# netpbm and giflib when they are installed).  Not part of the test run.
# Usage: tools/fuzz.sh [seconds per target, default 60]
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
formatSources=(ext/Photo/photoFormat.cpp ext/Photo/photoCodec.cpp ext/Photo/photoPixels.cpp ext/Photo/photoGif.cpp
               ext/Photo/photoBmp.cpp ext/Photo/photoXpm.cpp ext/Photo/photoXbm.cpp binding/rt/zelHash.cpp
               binding/rt/zelAlloc.cpp)
for f in Gif Bmp Xpm Xbm; do
    clang++-14 "${flags[@]}" -DFORMAT=PhotoFormat$f tests/fuzz/formatFuzz.cpp "${formatSources[@]}" \
        $(perl -MExtUtils::Embed -e ldopts) -o "$out/${f,,}"
done
clang++-14 "${flags[@]}" -DROUND_TRIP tests/fuzz/formatFuzz.cpp "${formatSources[@]}" \
    $(perl -MExtUtils::Embed -e ldopts) -o "$out/roundtrip"

# Seeds.
mkdir -p "$out/seeds/ppm" "$out/seeds/put" "$out/seeds/base64" "$out/seeds/gif" "$out/seeds/bmp" "$out/seeds/xpm" \
    "$out/seeds/xbm" "$out/seeds/roundtrip"
printf 'P6\n2 1\n255\n\377\0\0\0\0\377' > "$out/seeds/ppm/p6"
printf 'P5\n# comment\n4 1\n15\n\0\1\17\20' > "$out/seeds/ppm/p5"
printf 'P6 99999999999 1 255\n' > "$out/seeds/ppm/wide"
printf '\3\2\7\5\2\3\377\1\4\2\1\1' > "$out/seeds/put/mirror"
printf '\1\1\10\10\1\1\0\0\0\0\0\0' > "$out/seeds/put/one"
printf 'AQUJD RA==' > "$out/seeds/base64/padded"
printf 'GGIF89a' > "$out/seeds/base64/raw"
printf 'A QU\nJD\377' > "$out/seeds/base64/invalid"

printf '\3\17\10\377\1\2\3\4\5\6\7' > "$out/seeds/roundtrip/colours"
printf '\0\5\2\4\0\1\0\1' > "$out/seeds/roundtrip/gif"
six="$out/seeds/six.ppm"
printf 'P6 5 3 255\n\377\0\0\0\377\0\0\0\377\377\377\0\0\0\0\377\0\0\0\377\0\0\0\377\377\377\0\0\0\0%s' \
    "$(printf '\377%.0s' $(seq 15))" > "$six"
if command -v convert >/dev/null && command -v ppmtobmp >/dev/null; then
    convert "$six" "$out/seeds/gif/plain.gif"
    convert "$six" -interlace GIF -transparent blue "$out/seeds/gif/interlaced.gif"
    convert -size 3x2 xc:red xc:blue "$out/seeds/gif/frames.gif"
    ppmtopgm "$six" | pgmtopbm 2>/dev/null | ppmtobmp -bpp 1 > "$out/seeds/bmp/b1.bmp" 2>/dev/null
    for bpp in 4 8 24; do ppmtobmp -bpp $bpp "$six" > "$out/seeds/bmp/b$bpp.bmp" 2>/dev/null; done
    ppmtobmp -os2 -bpp 8 "$six" > "$out/seeds/bmp/os2.bmp" 2>/dev/null
    ppmtoxpm "$six" > "$out/seeds/xpm/six.xpm" 2>/dev/null
    ppmtopgm "$six" | pgmtopbm 2>/dev/null | pbmtoxbm > "$out/seeds/xbm/six.xbm"
fi
printf '/* XPM */\n{\n"2 1 2 1",\n"a c #ff0000",\n"b c None",\n"ab"};\n' > "$out/seeds/xpm/hand.xpm"
printf '#define a_width 10\n#define a_height 2\nstatic char a_bits[] = { 0x05, 0x02, 0xff,0x03 };\n' > "$out/seeds/xbm/hand.xbm"
printf 'GIF87a\2\0\2\0\221\0\0\377\0\0\0\0\377\377\377\377\377\377\377,\0\0\0\0\2\0\2\0\0\2\3D\2\5\0;' \
    > "$out/seeds/gif/hand.gif"

status=0
for target in ppm put base64 gif bmp xpm xbm roundtrip; do
    mkdir -p "$out/corpus/$target"
    "$out/$target" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$out/$target-" \
        "$out/corpus/$target" "$out/seeds/$target" || status=1
done
exit $status
