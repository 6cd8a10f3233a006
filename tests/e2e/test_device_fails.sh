#!/bin/bash
# SPDX-License-Identifier: GPL-2.0-or-later
# The sound device fails mid-game: SDL's disk driver stands for the device, and its file stops
# growing at the shell's file size limit, so the driver reports the device lost. The game goes on
# through the silent sink at the sound's pace: at speed 0, where the tone queue paces the game, a
# standing player is still caught and the question comes; "n" ends it normally.
source "$(dirname "$0")/lib.sh" "$1"

cat > "$WORK/device.sh" <<DEVICE
#!/bin/bash
ulimit -f 64  # 32 KiB: a fifth of a second of sound
export SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE="$WORK/device.raw"
exec "$WORK/run.sh" "\$@"
DEVICE
chmod +x "$WORK/device.sh"
new_session "$WORK/device.sh $BIN"

pid=$(game_pid)
wait_for "How fast (0-30000)?"
grep -q SDLAudio /proc/"$pid"/task/*/comm || fail "the game did not open the disk device"
tm send-keys 0 Enter

# The device fails during the intro's tune...
device_full() { (($(stat -c %s "$WORK/device.raw" 2>/dev/null || echo 0) >= 32768)); }
device_gone() { ! grep -q SDLAudio /proc/"$pid"/task/*/comm 2>/dev/null; }
wait_until 20 "the device file never reached its limit" device_full
wait_until 10 "the failed device was kept" device_gone
# ...and the game plays on to its end.
wait_for "dots" 30
wait_for "Play again???" 240
tm send-keys -l n
expect_exit 0
wait_for "...Hope you had a good time"
echo PASS
