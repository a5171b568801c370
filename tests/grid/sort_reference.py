#!/usr/bin/python3
"""Checks the grid's sorts against Python's sorted() with the same keys.

Usage: sort_reference.py MANIFEST
Each manifest line: style direction ignore_blanks blank_pos column original sorted
(direction asc|desc, ignore_blanks 0|1, blank_pos first|last). The grid files hold one
row per line, cells as hex of their bytes, separated by tabs. Prints one line per case,
"OK ..." or "FAIL ..."; exits 1 when any case fails.
"""
import collections
import datetime
import math
import re
import sys

BLANKS = bytes(range(33))
NUMBER = re.compile(rb'[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?')
WHOLE = re.compile(rb'([+-]?)(\d+)')
EPOCH = datetime.date(1899, 12, 30)


def read_grid(path):
    with open(path, 'rb') as f:
        return [tuple(bytes.fromhex(c.decode()) for c in line.rstrip(b'\n').split(b'\t'))
                for line in f if line.strip()]


def fold_char(c):
    # The locale order's case folding: a letter's upper case when that is one character of
    # the BMP (any script with letter case; Hangul and ideographs have none).
    u = c.upper()
    return u if len(u) == 1 and ord(u) <= 0xFFFF and ord(c) <= 0xFFFF else c


def fold(s):
    return ''.join(fold_char(c) for c in s)


def is_lower(c):
    return c.islower() and fold_char(c) != c


def number(b, financial=False):
    if financial:
        b = b.replace(b',', b'')
    t = b.strip(BLANKS)
    if not NUMBER.fullmatch(t):
        return 0.0
    v = float(t)
    return 0.0 if math.isinf(v) else v


def short_date(b, month_first):
    sep = b'/' if b'/' in b else b'.' if b'.' in b else b'-'
    parts = b.split(sep)
    if len(parts) != 3:
        return 0
    v = []
    for p in parts:
        m = WHOLE.fullmatch(p.strip(BLANKS))
        if not m or int(m.group(2)) > 0x7FFFFFFF:
            return 0
        v.append(-int(m.group(2)) if m.group(1) == b'-' else int(m.group(2)))
    year = v[2]
    if 0 <= year <= 25:
        year += 2000
    elif 25 < year < 100:
        year += 1900
    month, day = (v[0], v[1]) if month_first else (v[1], v[0])
    try:
        return (datetime.date(year, month, day) - EPOCH).days
    except (ValueError, OverflowError):
        return 0


def wide(b):
    if b[:2] == b'|\\':
        return b[2:].decode('utf-16-be', 'surrogatepass')
    return b.decode('cp949')


def upper_ascii(b):
    s = b.decode('cp949')
    return ''.join(c.upper() if 'a' <= c <= 'z' else c for c in s).encode('cp949')


KEYS = {
    'Alphabetic': lambda b: b,
    'AlphaCase': lambda b: b,
    'AlphaNoCase': upper_ascii,
    'Numeric': number,
    'Financial': lambda b: number(b, True),
    'ShortDateEU': lambda b: short_date(b, False),
    'ShortDateUS': lambda b: short_date(b, True),
    'AnsiAlphaCase': lambda b: (fold(b.decode('cp949')),
                                tuple(0 if is_lower(c) else 1 for c in b.decode('cp949'))),
    'AnsiAlphaNoCase': lambda b: fold(b.decode('cp949')),
    'Unicode': lambda b: fold(wide(b)),
}
# Styles under which different texts never tie: the sorted texts themselves must match.
INJECTIVE = {'Alphabetic', 'AlphaCase', 'AnsiAlphaCase'}


def check(style, direction, ignore, pos, col, original, result):
    desc = direction == 'desc'
    key = KEYS[style]
    if ignore:
        # Blanks first (or last) in either direction: reverse=True flips the rank too.
        blank_rank = 0 if (pos == 'first') != desc else 1
    rank = lambda b: (blank_rank if b == b'' else 1 - blank_rank) if ignore else 0

    def row_key(row):
        return tuple((rank(row[c]), key(row[c])) for c in range(col, len(row)))

    expected = sorted(original, key=row_key, reverse=desc)
    if collections.Counter(original) != collections.Counter(result):
        return 'rows changed'
    for i, (e, r) in enumerate(zip(expected, result)):
        if row_key(e) != row_key(r):
            return 'row %d: expected %r, got %r' % (i, e[col:], r[col:])
        if style in INJECTIVE and e[col:] != r[col:]:
            return 'row %d: texts %r, got %r' % (i, e[col:], r[col:])
    return None


def main():
    failed = False
    with open(sys.argv[1]) as f:
        cases = [line.rstrip('\n').split('\t') for line in f if line.strip()]
    grids = {}
    for style, direction, ignore, pos, col, original, result in cases:
        if original not in grids:
            grids[original] = read_grid(original)
        why = check(style, direction, ignore == '1', pos, int(col), grids[original], read_grid(result))
        name = ' '.join((style, direction, ignore, pos, col))
        print(('FAIL %s: %s' % (name, why)) if why else ('OK %s' % name))
        failed = failed or bool(why)
    sys.exit(1 if failed else 0)


if __name__ == '__main__':
    main()
