#!/usr/bin/env bash
# icona.sh SVG ICO: the Windows icon drawn from the program's one SVG, as an
# .ico holding PNG images (16 to 256 pixels), which Windows reads since Vista.
set -euo pipefail
svg=$1 ico=$2
tmp=$(mktemp -d); trap 'rm -rf "$tmp"' EXIT
lati=(16 24 32 48 64 256)
le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $(($1 >> 8 & 255)))"; }
le32() { le16 $(($1 & 65535)); le16 $(($1 >> 16 & 65535)); }
posizione=$((6 + 16 * ${#lati[@]}))
{
  printf '\x00\x00\x01\x00'; le16 ${#lati[@]}
  for l in "${lati[@]}"; do
    rsvg-convert -w "$l" -h "$l" -o "$tmp/$l.png" "$svg"
    n=$(stat -c %s "$tmp/$l.png")
    printf "\\x$(printf %02x $((l & 255)))\\x$(printf %02x $((l & 255)))"   # 256 is written 0
    printf '\x00\x00'; le16 1; le16 32; le32 "$n"; le32 "$posizione"
    posizione=$((posizione + n))
  done
  for l in "${lati[@]}"; do cat "$tmp/$l.png"; done
} > "$ico.tmp"
mv "$ico.tmp" "$ico"
