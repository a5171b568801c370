#!/usr/bin/env python3
"""Names every function the executable runs before main (its .init_array) that comes from
the program's lower layers, and fails when there is one. Each costs every program that links
the layer its pages at start-up, and what it registers runs again at exit; their tables are
constants and their other statics are made on first use. Needs the line tables of a build
with -g or -g1; without them it skips (exit 77)."""
import os
import re
import subprocess
import sys

# The layers whose statics are all constant or made on first use.
CLEAN_LAYERS = {
    "platform/rtl", "platform/classes", "platform/system", "platform/controls",
    "platform/graphics", "graphics", "skin", "controls",
}


def run(*args):
    return subprocess.run(args, check=True, capture_output=True, text=True).stdout


def init_functions(exe):
    """The addresses the dynamic loader calls from .init_array, in order."""
    start = size = None
    for line in run("readelf", "-S", "-W", exe).splitlines():
        m = re.search(r"\]\s+\.init_array\s+INIT_ARRAY\s+([0-9a-f]+)\s+[0-9a-f]+\s+([0-9a-f]+)", line)
        if m:
            start, size = int(m.group(1), 16), int(m.group(2), 16)
    if start is None:
        return []
    targets = {}
    for line in run("readelf", "-r", "-W", exe).splitlines():
        f = line.split()
        if len(f) >= 4 and f[2] == "R_X86_64_RELATIVE":
            off = int(f[0], 16)
            if start <= off < start + size:
                targets[off] = int(f[3], 16)
    return [targets[o] for o in sorted(targets)]


def layer_of(path):
    """platform/x or x: the folder of the source, by the last two parts of its path."""
    parts = os.path.normpath(path).split(os.sep)
    if len(parts) < 3:
        return None
    if parts[-3] == "platform":
        return "platform/" + parts[-2]
    return parts[-2]


def main():
    exe = sys.argv[1]
    addrs = init_functions(exe)
    if not addrs:
        print(f"{exe}: no .init_array")
        return 1
    out = run("addr2line", "-f", "-e", exe, *[hex(a) for a in addrs]).splitlines()
    found = []
    located = 0
    for i, addr in enumerate(addrs):
        func, where = out[2 * i], out[2 * i + 1]
        path = where.rsplit(":", 1)[0]
        if path.startswith("??"):
            continue
        located += 1
        layer = layer_of(path)
        if layer in CLEAN_LAYERS:
            found.append(f"  {func} ({where})")
    if located == 0:
        print(f"{exe}: no line tables, nothing to tell the layers by")
        return 77
    if "-v" in sys.argv:
        print("\n".join(out))
    if found:
        print(f"{exe}: the lower layers run these before main:")
        print("\n".join(found))
        return 1
    print(f"{exe}: {len(addrs)} functions before main, none from the lower layers")
    return 0


if __name__ == "__main__":
    sys.exit(main())
