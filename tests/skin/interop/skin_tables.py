#!/usr/bin/env python3
"""Skin files made and read from the format's tables alone, as another program would.

  skin_tables.py make DIR     writes t.uskn, t.kskn, t.xskn (zlib level 6) and t.mskn
  skin_tables.py parse FILE   prints the file's header, bitmaps and element tree as JSON
"""
import json
import re
import struct
import sys
import zlib

# ---- strings, the component stream and its text form ----------------------------------

def lstr(b):
    return struct.pack('<i', len(b)) + b


def short(s):
    b = s.encode('ascii')
    return bytes([len(b)]) + b


def value(v):
    if isinstance(v, bool):
        return bytes([9 if v else 8])
    if isinstance(v, int):
        if -128 <= v <= 127:
            return bytes([2]) + struct.pack('<b', v)
        if -32768 <= v <= 32767:
            return bytes([3]) + struct.pack('<h', v)
        return bytes([4]) + struct.pack('<i', v)
    if isinstance(v, tuple) and v[0] == 'ident':
        return bytes([7]) + short(v[1])
    if isinstance(v, tuple) and v[0] == 'set':
        return bytes([11]) + b''.join(short(n) for n in v[1]) + b'\x00'
    if isinstance(v, bytes):
        return bytes([10]) + struct.pack('<i', len(v)) + v
    if isinstance(v, str):
        if all(ord(c) < 128 for c in v):
            b = v.encode('ascii')
            return (bytes([6, len(b)]) + b) if len(b) <= 255 else (bytes([12]) + lstr(b))
        u = v.encode('utf-8')
        return bytes([20]) + lstr(u)
    raise ValueError(v)


def component(cls, name, props, children, binary_children):
    out = b'TPF0' + short(cls) + short(name)
    for k, v in props:
        out += short(k) + value(v)
    word = len(children) | (0x000F0000 if binary_children else 0)
    data = struct.pack('<I', word)
    for c in children:
        data += binary_record(*c) if binary_children else text_record(*c)
    out += short('Objects') + value(data) + b'\x00\x00'
    return out


def binary_record(cls, name, props, children):
    body = component(cls, name, props, children, True)
    return lstr(cls.encode()) + struct.pack('<i', len(body)) + body


def text_value(v):
    if isinstance(v, bool):
        return 'True' if v else 'False'
    if isinstance(v, int):
        return str(v)
    if isinstance(v, tuple) and v[0] == 'ident':
        return v[1]
    if isinstance(v, tuple) and v[0] == 'set':
        return '[' + ', '.join(v[1]) + ']'
    if isinstance(v, bytes):
        return '{' + v.hex().upper() + '}'
    out, quoted = '', False
    for ch in v:
        if ord(ch) < 32 or ch == "'" or ord(ch) > 127:
            out += ("'" if quoted else '') + '#%d' % ord(ch)
            quoted = False
        else:
            out += ('' if quoted else "'") + ch
            quoted = True
    return (out + ("'" if quoted else '')) or "''"


def text_record(cls, name, props, children):
    lines = ['object %s: %s' % (name, cls) if name else 'object ' + cls]
    for k, v in props:
        lines.append('  %s = %s' % (k, text_value(v)))
    word = len(children) | 0x000F0000
    data = struct.pack('<I', word) + b''.join(binary_record(*c) for c in children)
    lines.append('  Objects = ' + text_value(data))
    lines.append('end')
    return lstr(cls.encode()) + lstr(('\r\n'.join(lines) + '\r\n').encode('ascii'))

# ---- a skin of our own ----------------------------------------------------------------

def pixels(w, h, f):
    return b''.join(struct.pack('<BBBB', *f(x, y)) for y in range(h) for x in range(w))


def bitmap_record(name, w, h, f):
    return lstr(name.encode()) + struct.pack('<ii', w, h) + pixels(w, h, f)


def bmp24(w, h, f):
    stride = (w * 3 + 3) & ~3
    rows = b''
    for y in range(h - 1, -1, -1):
        row = b''.join(bytes(f(x, y)[:3]) for x in range(w))
        rows += row + b'\x00' * (stride - len(row))
    header = b'BM' + struct.pack('<IHHI', 54 + len(rows), 0, 0, 54)
    info = struct.pack('<IiiHHIIiiII', 40, w, h, 1, 24, 0, len(rows), 2835, 2835, 0, 0)
    return header + info + rows


def tile(x, y):
    # B, G, R, A: a blue tile with a magenta top-left corner
    return (255, 0, 255, 255) if x == 0 and y == 0 else (200, 100, 50, 255)


def dark_tile(x, y):
    return (127, 0, 127, 255) if x == 0 and y == 0 else (200, 100, 50, 255)


ELEMENTS = [
    ('TZoBitmapObject', 'Form', [('Align', ('ident', 'saNone')), ('Color', ('ident', 'clNone')),
                                 ('Kind', ('ident', 'skForm')), ('Left', 0), ('Top', 0),
                                 ('Height', 120), ('Width', 200), ('MarginLeft', 2),
                                 ('MarginTop', 2), ('MarginRight', 2), ('MarginBottom', 2),
                                 ('Font.Name', '굴림'), ('Font.Style', ('set', ['fsBold'])),
                                 ('Bitmap.Name', 'tile'), ('Bitmap.Left', 0), ('Bitmap.Top', 0),
                                 ('Bitmap.Right', 8), ('Bitmap.Bottom', 8),
                                 ('TileStyle', ('ident', 'tsStretch'))],
     [('TZoSysButtonSkinObject', 'Close', [('Action', ('ident', 'sbaClose')), ('Left', 180),
                                           ('Top', 2), ('Width', 16), ('Height', 16),
                                           ('RollPanel', 'x' * 300)], []),
      ('TZoSkinObject', 'Client', [('Kind', ('ident', 'skClient')), ('Align', ('ident', 'saClient')),
                                   ('Color', 0x00336699)], [])]),
    ('TZoTextObject', 'Text', [('FontHot.Color', ('ident', 'clRed')), ('Tag', 7)], []),
]

HEADER = ['Python skin', '0.1', 'a script', 'nobody@example.invalid', 'http://example.invalid/']


def make(folder):
    head = b''.join(lstr(s.encode()) for s in HEADER)
    plain = head + struct.pack('<i', 1) + bitmap_record('tile', 8, 8, tile)
    plain += struct.pack('<i', len(ELEMENTS)) + b''.join(text_record(*e) for e in ELEMENTS)
    compact = head + struct.pack('<i', 1) + lstr(b'tile') + lstr(bmp24(8, 8, dark_tile))
    compact += struct.pack('<i', len(ELEMENTS)) + b''.join(binary_record(*e) for e in ELEMENTS)
    open(folder + '/t.uskn', 'wb').write(plain)
    open(folder + '/t.kskn', 'wb').write(b'ZOLZ' + zlib.compress(plain, 6))
    open(folder + '/t.xskn', 'wb').write(b'ZOLZ' + zlib.compress(plain, 6))
    open(folder + '/t.mskn', 'wb').write(b'ZOLZ' + zlib.compress(compact, 6))

# ---- reading what another program wrote -----------------------------------------------

class Reader:
    def __init__(self, b):
        self.b, self.p = b, 0

    def take(self, n):
        if n < 0 or self.p + n > len(self.b):
            raise ValueError('short data')
        r = self.b[self.p:self.p + n]
        self.p += n
        return r

    def i32(self):
        return struct.unpack('<i', self.take(4))[0]

    def lstr(self):
        return self.take(self.i32())

    def short(self):
        return self.take(self.take(1)[0]).decode('latin-1')


def read_value(r):
    tag = r.take(1)[0]
    if tag == 2: return struct.unpack('<b', r.take(1))[0]
    if tag == 3: return struct.unpack('<h', r.take(2))[0]
    if tag == 4: return r.i32()
    if tag == 6: return r.take(r.take(1)[0]).decode('cp949')
    if tag == 7: return r.short()
    if tag == 8: return False
    if tag == 9: return True
    if tag == 10: return r.lstr()
    if tag == 11:
        names = []
        while True:
            n = r.short()
            if not n:
                return names
            names.append(n)
    if tag == 12: return r.lstr().decode('cp949')
    if tag == 18: return r.take(r.i32() * 2).decode('utf-16-le')
    if tag == 20: return r.lstr().decode('utf-8')
    raise ValueError('tag %d' % tag)


def read_component(b):
    r = Reader(b)
    if r.take(4) != b'TPF0':
        raise ValueError('signature')
    cls, name, props, children = r.short(), r.short(), {}, []
    while r.b[r.p] != 0:
        k = r.short()
        v = read_value(r)
        if k == 'Objects':
            children = read_objects(v)
        else:
            props[k] = v
    r.take(2)
    return {'class': cls, 'name': name, 'props': props, 'children': children}


def read_objects(data):
    r = Reader(data)
    word = struct.unpack('<I', r.take(4))[0]
    binary = word & 0x000F0000 == 0x000F0000
    count = word & ~0x000F0000 if binary else word
    out = []
    for _ in range(count):
        cls = r.lstr().decode()
        out.append(read_component(r.lstr()) if binary else parse_text(r.lstr().decode('cp949')))
    return out


def parse_text(text):
    """The text form: enough of it for element records."""
    lines = text.split('\r\n')
    m = re.match(r'object (?:(\w+): )?(\w+)$', lines[0])
    name, cls = (m.group(1) or ''), m.group(2)
    props, children, i = {}, [], 1
    while lines[i].strip() != 'end':
        k, v = lines[i].strip().split(' = ', 1) if ' = ' in lines[i] else (lines[i].strip()[:-2], '')
        i += 1
        if v.startswith('{') and not v.endswith('}'):
            while not v.endswith('}'):  # hex continued on the following lines
                v += lines[i].strip()
                i += 1
        elif v == '' or v.endswith('+'):
            while True:  # a string cut into lines joined by '+'
                part = lines[i].strip()
                i += 1
                v += part
                if not part.endswith('+'):
                    break
        props[k] = text_to_value(v)
    if 'Objects' in props:
        children = read_objects(props.pop('Objects'))
    return {'class': cls, 'name': name, 'props': props, 'children': children}


def text_to_value(v):
    v = v.strip()
    if v.startswith('{'):
        return bytes.fromhex(v.strip('{}').replace(' ', ''))
    if v.startswith('['):
        return [s.strip() for s in v.strip('[]').split(',') if s.strip()]
    if re.match(r'-?\d+$', v):
        return int(v)
    if v in ('True', 'False'):
        return v == 'True'
    if v[0] in "'#":
        out = ''
        for quoted, code in re.findall(r"'((?:[^']|'')*)'|#(\d+)", v):
            out += chr(int(code)) if code else quoted.replace("''", "'")
        return out
    return v


def parse(path):
    data = open(path, 'rb').read()
    compact = path.endswith('.mskn')
    if not path.endswith('.uskn'):
        data = zlib.decompress(data[4:])
    r = Reader(data)
    head = [r.lstr().decode('cp949') for _ in range(5)]
    bitmaps = []
    for _ in range(r.i32()):
        name = r.lstr().decode('cp949')
        if compact:
            bmp = r.lstr()
            w, h, bits = struct.unpack('<iiH', bmp[18:28])[0:2] + (struct.unpack('<H', bmp[28:30])[0],)
            bitmaps.append({'name': name, 'width': w, 'height': h, 'bits': bits})
        else:
            w, h = r.i32(), r.i32()
            px = r.take(w * h * 4)
            bitmaps.append({'name': name, 'width': w, 'height': h, 'first': list(px[:4])})
    elements = []
    for _ in range(r.i32()):
        cls = r.lstr().decode()
        elements.append(read_component(r.lstr()) if compact else parse_text(r.lstr().decode('cp949')))
    if r.p != len(r.b):
        raise ValueError('bytes after the elements')
    print(json.dumps({'header': head, 'bitmaps': bitmaps, 'elements': elements}, ensure_ascii=True,
                     default=lambda b: b.hex()))


if __name__ == '__main__':
    {'make': make, 'parse': parse}[sys.argv[1]](sys.argv[2])
