#!/usr/bin/env bash
# Packs two PCM WAV files written here into a bank, lists it, and checks that damaged input and a
# damaged bank are refused.
set -euo pipefail
tool="$1"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# A mono 16-bit WAV at 8000 Hz of 800 frames, and a stereo one at 22050 Hz of 441 frames.
wav() { # path rate channels frames
  local bytes=$(( $4 * $3 * 2 ))
  le32() { printf "\\x$(printf %02x $(( $1 & 255 )))\\x$(printf %02x $(( ($1 >> 8) & 255 )))\\x$(printf %02x $(( ($1 >> 16) & 255 )))\\x$(printf %02x $(( ($1 >> 24) & 255 )))"; }
  le16() { printf "\\x$(printf %02x $(( $1 & 255 )))\\x$(printf %02x $(( ($1 >> 8) & 255 )))"; }
  { printf 'RIFF'; le32 $(( 36 + bytes )); printf 'WAVEfmt '; le32 16; le16 1; le16 "$3"; le32 "$2"
    le32 $(( $2 * $3 * 2 )); le16 $(( $3 * 2 )); le16 16; printf 'data'; le32 "$bytes"
    head -c "$bytes" /dev/urandom; } > "$1"
}
wav "$work/a.wav" 8000 1 800
wav "$work/b.wav" 22050 2 441
"$tool" pack "$work/bank.vxsb" "$work/a.wav" "$work/b.wav"
"$tool" list "$work/bank.vxsb" | tee "$work/list.txt"
grep -q "^0 encoded offset=64 size=1644 channels=1 rate=8000 frames=800$" "$work/list.txt"
grep -q "^1 encoded offset=1708 size=1808 channels=2 rate=22050 frames=441$" "$work/list.txt"
head -c 100 /dev/urandom > "$work/junk.wav"
if "$tool" pack "$work/bad.vxsb" "$work/a.wav" "$work/junk.wav" 2>"$work/err.txt"; then exit 1; fi
grep -q "junk.wav does not decode" "$work/err.txt"
test ! -e "$work/bad.vxsb"
head -c 40 "$work/bank.vxsb" > "$work/short.vxsb"
if "$tool" list "$work/short.vxsb" 2>"$work/err.txt"; then exit 1; fi
grep -q "header is damaged" "$work/err.txt"
echo "sound bank tool: pack and list agree"
