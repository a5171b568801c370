#!/usr/bin/python3
"""Writes ColorTable.inc: the integer colour routines' results for a spread of inputs,
computed here straight from their formulas, independently of the C++ code."""
import random

random.seed(4049)

def clamp(v):
    return 255 if v > 255 else (0 if v < 0 else v)

def ch(c, s):
    return (c >> s) & 0xFF

def pack(r, g, b, a):
    return (a & 0xFF) << 24 | (r & 0xFF) << 16 | (g & 0xFF) << 8 | (b & 0xFF)

def blend(s, d):
    a = s >> 24
    if a == 255:
        return s
    if a == 0:
        return d
    out = 0
    for sh in (0, 8, 16, 24):
        out |= ((((ch(s, sh) * a + 128) >> 8) + ((ch(d, sh) * (255 - a) + 128) >> 8)) & 0xFF) << sh
    return out

def raised(c, dr, dg, db, da):
    return pack(clamp(ch(c, 16) + dr), clamp(ch(c, 8) + dg), clamp(ch(c, 0) + db), ch(c, 24) + da)

def sunken(c, dr, dg, db, da):
    return pack(clamp(ch(c, 16) - dr), clamp(ch(c, 8) - dg), clamp(ch(c, 0) - db), ch(c, 24) - da)

def s16(v):
    v &= 0xFFFF
    return v - 0x10000 if v >= 0x8000 else v

def brightness(c, step):
    d = s16(step)
    return pack(clamp(s16(ch(c, 16) + d)), clamp(s16(ch(c, 8) + d)), clamp(s16(ch(c, 0) + d)), 255)

def swap(c):
    return 0xFF000000 | (c & 0xFF) << 16 | (c & 0xFF00) | ((c >> 16) & 0xFF)

def colour():
    pick = random.random()
    a = random.choice([0, 1, 127, 128, 254, 255, random.randrange(256)])
    if pick < 0.2:
        return pack(random.choice([0, 255]), random.choice([0, 255]), random.choice([0, 255]), a)
    return pack(random.randrange(256), random.randrange(256), random.randrange(256), a)

rows = []
for _ in range(300):
    s, d = colour(), colour()
    dr, dg, db, da = (random.randrange(256) for _ in range(4))
    step = random.choice([random.randrange(-300, 300), random.randrange(-70000, 70000)])
    a, b = random.randrange(65536), random.randrange(65536)
    c = random.randrange(1, 65536)
    while a * b // c >= 65536:
        c = random.randrange(1, 65536)
    rows.append("{0x%08X, 0x%08X, %d, %d, %d, %d, %d, %d, %d, %d, 0x%08X, 0x%08X, 0x%08X, 0x%08X, 0x%08X, %d}," % (
        s, d, dr, dg, db, da, step, a, b, c,
        blend(s, d), raised(s, dr, dg, db, da), sunken(s, dr, dg, db, da), brightness(s, step),
        swap(s), a * b // c))

with open(__file__.replace("make_color_table.py", "ColorTable.inc"), "w") as f:
    f.write("// Made by make_color_table.py; do not edit.\n")
    f.write("// src, dst, dR, dG, dB, dA, step, a, b, c, blend, raised, sunken, brightness, swap, muldiv16\n")
    f.write("\n".join(rows) + "\n")
