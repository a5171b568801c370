"""Lists a compound document with olefile and dumps every stream, for the storage tests.

Usage: olefile_dump.py FILE OUTDIR
Writes OUTDIR/listing.txt: one line per element, "S<TAB>path<TAB>size<TAB>index" for a
stream (its bytes in OUTDIR/<index>.bin) or "D<TAB>path" for a storage; paths are UTF-8,
'/'-separated. Checks that each storage's children form a red-black tree ordered as the
format orders names and prints "rbtree ok" or the first violation.
"""
import os
import sys

import olefile


def key(name):
    up = name.upper()
    return (len(name), [ord(c) for c in up])


def check_tree(ole):
    entries = ole.direntries
    for e in entries:
        if e is None or e.entry_type not in (olefile.STGTY_STORAGE, olefile.STGTY_ROOT):
            continue
        if e.sid_child == olefile.NOSTREAM:
            continue

        def walk(sid, lo, hi):
            """Returns the black height of the subtree; raises on a violation."""
            if sid == olefile.NOSTREAM:
                return 1
            d = entries[sid]
            k = key(d.name)
            if (lo is not None and not lo < k) or (hi is not None and not k < hi):
                raise ValueError('order broken at %r' % d.name)
            for c in (d.sid_left, d.sid_right):
                if c != olefile.NOSTREAM and d.color == 0 and entries[c].color == 0:
                    raise ValueError('red entry %r has a red child' % d.name)
            left = walk(d.sid_left, lo, k)
            right = walk(d.sid_right, k, hi)
            if left != right:
                raise ValueError('black heights differ under %r' % d.name)
            return left + (1 if d.color == 1 else 0)

        if entries[e.sid_child].color != 1:
            raise ValueError('root of %r children is red' % e.name)
        walk(e.sid_child, None, None)


def main():
    path, out = sys.argv[1], sys.argv[2]
    ole = olefile.OleFileIO(path)
    lines = []
    index = 0
    for parts in ole.listdir(streams=True, storages=True):
        name = '/'.join(parts)
        kind = ole.get_type(parts)
        if kind == olefile.STGTY_STREAM:
            data = ole.openstream(parts).read()
            with open(os.path.join(out, '%d.bin' % index), 'wb') as f:
                f.write(data)
            lines.append('S\t%s\t%d\t%d' % (name, len(data), index))
            index += 1
        else:
            lines.append('D\t%s' % name)
    with open(os.path.join(out, 'listing.txt'), 'w', encoding='utf-8') as f:
        f.write('\n'.join(lines) + '\n')
    try:
        check_tree(ole)
        print('rbtree ok')
    except ValueError as err:
        print('rbtree broken: %s' % err)


if __name__ == '__main__':
    main()
