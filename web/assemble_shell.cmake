# SPDX-License-Identifier: GPL-2.0-or-later
# Puts the page's script and the sound output's worklet into the page's HTML shell, so the page
# is one file: cmake -DSHELL=... -DPAGE=... -DWORKLET=... -DOUT=... -P assemble_shell.cmake
file(READ "${SHELL}" shell)
file(READ "${PAGE}" page)
file(READ "${WORKLET}" worklet)
string(REPLACE "/*PAGE*/" "${page}" shell "${shell}")
string(REPLACE "/*WORKLET*/" "${worklet}" shell "${shell}")
file(WRITE "${OUT}.tmp" "${shell}")
file(COPY_FILE "${OUT}.tmp" "${OUT}" ONLY_IF_DIFFERENT)
file(REMOVE "${OUT}.tmp")
