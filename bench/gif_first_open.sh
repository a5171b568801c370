#!/bin/sh
# The first open of a GIF in a fresh process, ours against PIL, measured as whole processes
# side by side by hyperfine (every run a new process, the file in the page cache after the
# warm-up run), then each one's peak resident memory from /usr/bin/time:
#  - a 6000 x 6000 single-frame GIF of 8-bit stripes: gif_first_open (read, decode to the
#    32-bit picture we hold) against PIL's open, load and convert('RGBA');
#  - the same picture with a transparent colour;
#  - a 20,000-frame 16 x 16 animation, every frame decoded and kept, against PIL converting
#    and keeping every frame.
# Usage: bench/gif_first_open.sh BUILD_DIR [RUNS]
set -e
# The pictures are made without a screen.
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
build=${1:?usage: gif_first_open.sh BUILD_DIR [RUNS]}
runs=${2:-10}
ours="$build/bench/gif_first_open"
tmp=${TMPDIR:-/tmp}
big="$tmp/zv_gif_bench_6000x6000.gif"
keyed="$tmp/zv_gif_bench_6000x6000_transparent.gif"
anim="$tmp/zv_gif_bench_20000x16x16.gif"

[ -f "$big" ] && [ -f "$keyed" ] || /usr/bin/python3 - "$big" "$keyed" <<'PY'
import sys
from PIL import Image
w = h = 6000
row = bytes(i % 256 for i in range(w))
im = Image.frombytes('P', (w, h), row * h)
im.putpalette([v for i in range(256) for v in (i, 255 - i, (i * 7) % 256)])
im.save(sys.argv[1])
im.save(sys.argv[2], transparency=0)
PY
[ -f "$anim" ] || /usr/bin/python3 - "$anim" <<'PY'
import sys
from PIL import Image
frames = []
palette = [v for i in range(256) for v in (i, (i * 3) % 256, 255 - i)]
for n in range(20000):
    im = Image.frombytes('P', (16, 16), bytes((n + x * 7 + y * 13) % 256 for y in range(16) for x in range(16)))
    im.putpalette(palette)
    frames.append(im)
frames[0].save(sys.argv[1], save_all=True, append_images=frames[1:], duration=40, loop=0,
               transparency=0, disposal=2, optimize=False)
PY

pil="import sys; from PIL import Image, ImageSequence; im = Image.open(sys.argv[1]); kept = [f.convert('RGBA') for f in ImageSequence.Iterator(im)]"

for f in "$big" "$keyed" "$anim"; do
    hyperfine -N --warmup 1 --runs "$runs" -n ours "$ours $f" -n pil "/usr/bin/python3 -c \"$pil\" $f"
    for name in ours pil; do
        if [ $name = ours ]; then set -- "$ours" "$f"; else set -- /usr/bin/python3 -c "$pil" "$f"; fi
        /usr/bin/time -f "$name $(basename "$f"): peak %M KB, user %U s, system %S s" "$@" >/dev/null
    done
done
