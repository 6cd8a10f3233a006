# SPDX-License-Identifier: GPL-2.0-or-later
# Generates the VGA 8 x 16 font table (C++) from the installed console font at build time, so the
# repository holds this generator and not the font. Runs as `cmake -P` with nothing but gzip on
# the build machine, so a cross build (the WebAssembly page) generates the same table.
#
#   cmake -DFONT=/usr/share/consolefonts/default8x16.psf.gz -DGZIP=/usr/bin/gzip
#         -DOUT=<build>/vga_font.cpp -P font_table.cmake
#
# The font is default8x16 of Debian's console-data package, GPL-2.0 (see
# /usr/share/doc/console-data/copyright): all 256 code page 437 glyphs in VGA form, stored in code
# page 437 order as a PSF (version 1) file, gzip-compressed.

foreach(var FONT GZIP OUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "font_table.cmake: -D${var}=... is required")
  endif()
endforeach()
if(NOT EXISTS "${FONT}")
  message(FATAL_ERROR "font_table.cmake: ${FONT} is missing; install the console-data package")
endif()

set(psf "${OUT}.psf")
execute_process(COMMAND "${GZIP}" -dc "${FONT}" OUTPUT_FILE "${psf}" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "font_table.cmake: ${GZIP} -dc ${FONT} failed (${status})")
endif()
file(READ "${psf}" hex HEX)
file(REMOVE "${psf}")
string(TOLOWER "${hex}" hex)

# PSF 1 header: magic 36 04, mode, bytes per glyph. Mode bit 0 would mean 512 glyphs.
string(LENGTH "${hex}" hex_length)
if(hex_length LESS 8200)
  message(FATAL_ERROR "font_table.cmake: ${FONT} is too short for a 256-glyph 8 x 16 font")
endif()
string(SUBSTRING "${hex}" 0 4 magic)
string(SUBSTRING "${hex}" 4 2 mode)
string(SUBSTRING "${hex}" 6 2 height)
if(NOT magic STREQUAL "3604" OR NOT height STREQUAL "10")
  message(FATAL_ERROR "font_table.cmake: ${FONT} is not an 8 x 16 PSF 1 font")
endif()
math(EXPR glyph_count_bit "0x${mode} & 1")
if(NOT glyph_count_bit EQUAL 0)
  message(FATAL_ERROR "font_table.cmake: ${FONT} holds 512 glyphs, not the 256 of code page 437")
endif()

set(body "")
foreach(code RANGE 255)
  math(EXPR offset "8 + ${code} * 32")
  string(SUBSTRING "${hex}" ${offset} 32 rows)
  string(REGEX REPLACE "([0-9a-f][0-9a-f])" "0x\\1, " rows "${rows}")
  string(REGEX REPLACE ", $" "" rows "${rows}")
  string(APPEND body "    {{${rows}}},  // ${code}\n")
endforeach()

file(WRITE "${OUT}.tmp" "// SPDX-License-Identifier: GPL-2.0-only
// Generated at build time by console/pixels/font_table.cmake from
// ${FONT}:
// the font default8x16 of Debian's console-data package, GPL-2.0 (see
// /usr/share/doc/console-data/copyright). Do not edit.
#include \"console/pixels/font.hpp\"

namespace console::pixels {

const std::array<GlyphRows, 256> vga_font = {{
${body}}};

}  // namespace console::pixels
")
# Only a changed table rebuilds what depends on it.
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
