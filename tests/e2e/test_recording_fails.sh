#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# A recording that fails during play (here the file outgrows the shell's file size limit): the
# game plays on, and once it ends the terminal is given back and the failure is told, status 1.
source "$(dirname "$0")/lib.sh" "$1"

cat > "$WORK/limited.sh" <<LIMIT
#!/bin/bash
ulimit -f 64  # 32 KiB, a third of a second of sound
exec "$WORK/run.sh" "\$@"
LIMIT
chmod +x "$WORK/limited.sh"
new_session "$WORK/limited.sh $BIN --mute --wav $WORK/big.wav"

type_speed 30000
# The recording failed during the intro; the game goes on: the chasers move on the playfield.
first=$(screen)
moved_on() { [[ "$(screen)" != "$first" ]]; }
wait_until 10 "the game stopped when the recording failed" moved_on
screen | grep -q "╔" || fail "the game stopped when the recording failed"
tm send-keys C-c
expect_exit 1
wait_for "dotvore: cannot write $WORK/big.wav: File too large"
echo PASS
