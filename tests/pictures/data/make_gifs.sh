#!/bin/sh
# Animated GIFs made by ImageMagick for the picture tests: frame offsets, delays and
# disposal methods differ from frame to frame. The tests compare what they read with what
# `identify` reports at test time.
set -e
cd "$(dirname "$0")"
convert -loop 0 \
  -delay 10 -dispose None -page 40x30+0+0 -size 40x30 xc:white \
  -delay 20 -dispose Background -page 40x30+3+4 -size 10x8 xc:red \
  -delay 30 -dispose Previous -page 40x30+20+10 -size 12x6 xc:blue \
  loop3.gif
convert -delay 5 -dispose None -page 16x16+0+0 -size 16x16 xc:lime \
  -delay 7 -page 16x16+2+2 -size 4x4 xc:black once2.gif
