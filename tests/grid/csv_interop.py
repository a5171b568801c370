#!/usr/bin/python3
"""Python's csv as the grid's peer, in code page 949.

read FILE DELIM OUT   -- reads FILE with csv and writes one line per field to OUT:
                         "row col hex-of-cp949-bytes"
write OUT DELIM CELLS -- writes the cells of CELLS (lines "row col hex") as a CSV file
                         with csv.writer (multi-line fields kept raw inside quotes)
"""
import csv
import sys


def delim(arg):
    return "\t" if arg == "TAB" else arg


def main():
    mode, path, d = sys.argv[1], sys.argv[2], delim(sys.argv[3])
    if mode == "read":
        with open(path, newline="", encoding="cp949") as f, open(sys.argv[4], "w") as out:
            for r, row in enumerate(csv.reader(f, delimiter=d)):
                for c, field in enumerate(row):
                    out.write("%d %d %s\n" % (r, c, field.encode("cp949").hex()))
    elif mode == "write":
        rows = {}
        with open(sys.argv[4]) as f:
            for line in f:
                r, c, h = (line.rstrip("\n").split(" ") + [""])[:3]
                rows.setdefault(int(r), {})[int(c)] = bytes.fromhex(h).decode("cp949")
        with open(path, "w", newline="", encoding="cp949") as f:
            w = csv.writer(f, delimiter=d, lineterminator="\r\n")
            for r in sorted(rows):
                cells = rows[r]
                w.writerow([cells.get(c, "") for c in range(max(cells) + 1)])
    else:
        sys.exit("unknown mode " + mode)


main()
