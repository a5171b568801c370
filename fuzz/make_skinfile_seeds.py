#!/usr/bin/env python3
"""Seeds of skin_file_fuzzer in corpus-skinfile/, from the sample skin the build writes.
Byte 0 of each seed picks the reader (see FuzzEntries.h).
  make_skinfile_seeds.py <program folder's ini> <corpus folder>"""
import os
import sys
import zlib

ini, out = sys.argv[1], sys.argv[2]
def put(name, first, data):
    open(os.path.join(out, name), 'wb').write(bytes([first]) + data)

files = {ext: open(os.path.join(ini, 'Sample.' + ext), 'rb').read() for ext in ('uskn', 'kskn', 'xskn', 'mskn')}
for i, ext in enumerate(('uskn', 'kskn', 'xskn', 'mskn')):
    put('sample-' + ext, i, files[ext])
put('sample-uskn-cut', 0, files['uskn'][:3000])
put('sample-mskn-as-uskn', 0, files['mskn'])
put('zstream-sample', 4, files['kskn'][4:])
put('zstream-trailing', 4, zlib.compress(b'abc' * 100) + b'garbage after the end')
put('zbuf-sample', 5, files['kskn'][4:])
put('zbuf-truncated', 5, zlib.compress(b'x' * 5000)[:-6])
put('zbuf-bomb', 5, zlib.compress(b'\0' * (80 << 20), 9))
put('text-face', 6, b"object Face: TZoBitmapObject\r\n  Width = 30\r\n  Text = 'a'#39'b' +\r\n    'c'\r\n"
    b"  Font.Style = [fsBold]\r\n  Objects = {\r\n    00000F00}\r\n  object Child: T\r\n  end\r\nend\r\n")
put('text-deep', 6, b"object A: T\r\n" * 80)
compact = zlib.decompress(files['mskn'][4:])
at = compact.find(b'TPF0')
put('record-button', 7, compact[compact.rfind(b'\x00\x00\x00TZo', 0, at) - 1:])
