#!/bin/sh
# Valid GIFs of every writer the picture classes meet, in valid/: a logo on a large canvas,
# optimised animations at 1280 x 1024 and 1920 x 1080 (PIL, ImageMagick's -layers Optimize,
# gifsicle -O1 and -O3), a sprite that ImageMagick's -layers Optimize restores to the frame
# before it (disposal Previous), sparse and trimmed animations, interlaced frames of every
# height from 1 to 9; and valid/expected.txt, what PIL draws for each of their frames (valid_gifs.py).
# Needs imagemagick, gifsicle and python3-pil.
set -e
here=$(cd "$(dirname "$0")" && pwd)
out="$here/valid"
rm -f "$out"/*.gif "$out"/expected.txt
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
cd "$tmp"

# Six frames of a red square moving over a still picture (no smoothing: few colours).
frames() {
  convert -size "$1x$2" xc:'#3060a0' +antialias -fill '#f0d020' -draw "circle $(($1/2)),$(($2/2)) $(($1/2)),$(($2/2+150))" \
    -fill '#208040' -draw "rectangle 0,$(($2-100)) $1,$2" base.png
  for i in 0 1 2 3 4 5; do
    convert base.png +antialias -fill '#e02020' -draw "rectangle $((100+i*40)),100 $((160+i*40)),160" \
      -fill white -draw "rectangle $((110+i*40)),110 $((120+i*40)),120" "$3$i.png"
  done
}
frames 1280 1024 a
frames 1920 1080 b
convert -delay 10 a?.png -layers Optimize "$out/im-layers-optimize-1280x1024.gif"
convert -delay 10 b?.png -layers Optimize "$out/im-layers-optimize-1920x1080.gif"
convert -delay 10 a?.png plain-a.gif
convert -delay 10 b?.png plain-b.gif
gifsicle -O1 plain-a.gif -o "$out/gifsicle-O1-1280x1024.gif"
gifsicle -O3 plain-b.gif -o "$out/gifsicle-O3-1920x1080.gif"

# A sprite moving across a still picture after it alone: ImageMagick's -layers Optimize gives
# each sprite frame alone with disposal Previous (identify -verbose shows "Dispose: Previous").
convert -size 160x120 xc:'#3060a0' +antialias -fill '#208040' -draw "rectangle 0,70 160,120" still.png
cp still.png c0.png
for i in 1 2 3 4 5; do
  convert still.png +antialias -fill '#e02020' -draw "rectangle $((i*24)),$((20+i*10)) $((i*24+17)),$((37+i*10))" \
    -fill white -draw "rectangle $((i*24+4)),$((24+i*10)) $((i*24+8)),$((28+i*10))" "c$i.png"
done
convert -delay 10 c?.png -layers Optimize "$out/im-layers-optimize-previous-160x120.gif"

# A logo on a 1280 x 1024 canvas, by ImageMagick and by gifsicle.
convert -size 60x30 gradient:red-blue +antialias -fill yellow -draw "rectangle 10,10 20,20" -colors 16 logo.gif
convert logo.gif -page 1280x1024+610+497 "$out/im-logo-on-canvas.gif"
gifsicle --logical-screen 1280x1024 --position 300,700 logo.gif -o "$out/gifsicle-logo-on-canvas.gif"

# Sparse: sprites on a clear 1280 x 1024 screen, each cleared after it is shown (ImageMagick);
# trimmed: an animation on a clear background whose frames are cut to what they draw
# (ImageMagick's -trim, and gifsicle -O2 after a first full frame).
convert -size 24x24 xc:none +antialias -fill '#c02080' -draw "circle 12,12 12,2" sprite.png
convert -dispose Background -delay 10 -page 1280x1024+30+40 sprite.png -page 1280x1024+700+300 sprite.png \
  -page 1280x1024+1200+900 sprite.png -page 1280x1024+80+990 sprite.png "$out/im-sparse-1280x1024.gif"
for i in 0 1 2 3; do
  convert -size 1280x1024 xc:none +antialias -fill '#2040c0' -draw "rectangle $((200+i*150)),$((300+i*60)) $((260+i*150)),$((330+i*60))" "t$i.png"
done
convert -dispose Background -delay 10 t?.png -trim "$out/im-trimmed-1280x1024.gif"
convert -dispose Background -delay 10 t?.png whole.gif
gifsicle -O2 whole.gif -o "$out/gifsicle-O2-trimmed-1280x1024.gif"

# Interlaced frames of every height from 1 to 9 on a 9 x 9 screen (ImageMagick).
set --
for h in 1 2 3 4 5 6 7 8 9; do set -- "$@" -page 9x9+0+0 -size 9x$h gradient:"#ff0000-#0000ff"; done
convert -delay 10 "$@" -interlace GIF "$out/im-interlaced-heights.gif"

/usr/bin/python3 "$here/valid_gifs.py" write "$out"
/usr/bin/python3 "$here/valid_gifs.py" expect "$out" > "$out/expected.txt"
