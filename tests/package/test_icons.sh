#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The icons the build draws: each a valid PNG of its size (pngcheck, and a zlib reader that
# checks every CRC and the Adler-32), stored compressed, showing the face glyph of the VGA font
# file itself in grey, every font pixel in place, drawn taller than wide as on the PC's 4:3
# screen, centred, black only inside its outline and transparent around it.
source "$(dirname "$0")/lib.sh" "$1" "$2"
need_tools pngcheck perl

font=${3:-/usr/share/consolefonts/default8x16.psf.gz}
# collapse: a picture of '#' and '.' lines with its empty border rows and columns cut off and
# each run of equal rows, then of equal columns, kept once: what is left is the font's pixels,
# whatever the scale.
transpose() { awk '{ for (i = 1; i <= length($0); i++) col[i] = col[i] substr($0, i, 1) } END { for (i = 1; i <= length(col); i++) print col[i] }'; }
collapse() { grep '#' | uniq | transpose | grep '#' | uniq | transpose; }

# Glyph 1 straight from the PSF font file (a 4-byte header, then 16 bytes a glyph).
glyph=$(zcat "$font" | od -An -v -tu1 -j $((4 + 16)) -N 16 | tr -s ' ' '\n' | grep . |
    while read -r byte; do
        line=""
        for bit in 7 6 5 4 3 2 1 0; do (((byte >> bit) & 1)) && line+="#" || line+="."; done
        echo "$line"
    done)
expected=$(collapse <<<"$glyph")
[ -n "$expected" ] || fail "no glyph 1 in $font"

sizes=$(grep -o 'icons/hicolor/[0-9]*x' <<<"$install_files" | grep -o '[0-9]*')
[ -n "$sizes" ] || fail "no icon in the list of installed files"
for size in $sizes; do
    png=$BUILD/packaging/icons/${size}x$size/apps/dotvore.png
    [ -f "$png" ] || fail "no icon of size $size: $png"
    pngcheck -q "$png" >"$WORK/check" 2>&1 || fail "pngcheck $png: $(cat "$WORK/check")"
    perl "$(dirname "$0")/png_pixels.pl" "$png" aaaaaa 000000 >"$WORK/pixels" 2>&1 ||
        fail "reading $png: $(cat "$WORK/pixels")"
    [[ $(head -n 1 "$WORK/pixels") == "$size $size" ]] ||
        fail "$png is $(head -n 1 "$WORK/pixels"), not $size x $size"
    # Stored compressed: far smaller than its pixels (stored blocks would be larger).
    (($(stat -c %s "$png") * 4 < size * size * 4)) ||
        fail "$png takes $(stat -c %s "$png") bytes for $((size * size * 4)) bytes of pixels"
    # Transparent around the face, black only inside it: no black pixel has a transparent
    # neighbour across or down, and the border is transparent.
    tail -n +2 "$WORK/pixels" | awk -v png="$png" '{ row[NR] = $0 } END {
        for (y = 1; y <= NR; y++) for (x = 1; x <= length(row[y]); x++) {
            c = substr(row[y], x, 1)
            if ((y == 1 || y == NR || x == 1 || x == length(row[y])) && c != " ")
                { print png ": pixel " x "," y " on the border is not transparent"; exit 1 }
            if (c == "." && (substr(row[y], x - 1, 1) == " " || substr(row[y], x + 1, 1) == " " ||
                             substr(row[y - 1], x, 1) == " " || substr(row[y + 1], x, 1) == " "))
                { print png ": black pixel " x "," y " lies outside the face"; exit 1 } } }' \
        >"$WORK/around" || fail "$(cat "$WORK/around")"
    # Centred: the margins left and right, and above and below, differ by at most a pixel.
    read -r left right top bottom < <(tail -n +2 "$WORK/pixels" | awk '/[#.]/ {
        if (!top) top = NR; bottom = NR; match($0, /[#.].*[#.]/)
        if (!left || RSTART < left) left = RSTART; if (RSTART + RLENGTH - 1 > right) right = RSTART + RLENGTH - 1
        w = length($0) } END { print left - 1, w - right, top - 1, NR - bottom }')
    ((left - right <= 1 && right - left <= 1 && top - bottom <= 1 && bottom - top <= 1)) ||
        fail "the face at $size is off-centre: margins $left left, $right right, $top top, $bottom bottom"
    got=$(tail -n +2 "$WORK/pixels" | tr " " "." | collapse)
    [[ $got == "$expected" ]] ||
        fail "$png does not show the face glyph; it shows"$'\n'"$got"$'\n'"instead of"$'\n'"$expected"
    # The face's height over its width: 10 font rows by 8 columns, each row 1.35 times as tall.
    read -r w h < <(tail -n +2 "$WORK/pixels" | awk '/#/ { if (!top) top = NR; bottom = NR
        l = index($0, "#"); r = length($0) - index(reverse($0), "#") + 1
        if (!left || l < left) left = l; if (r > right) right = r }
        function reverse(s,  t, i) { t = ""; for (i = length(s); i > 0; i--) t = t substr(s, i, 1); return t }
        END { print right - left + 1, bottom - top + 1 }')
    # Rounding to whole pixels may cost each side up to one pixel.
    awk -v w="$w" -v h="$h" 'BEGIN { d = h - w * 10 * 1.35 / 8; exit !(d > -2 && d < 2) }' ||
        fail "the face at $size is $w x $h, not as tall for its width as the PC's 4:3 screen shows it"
done
echo PASS
