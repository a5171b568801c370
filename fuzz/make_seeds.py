#!/usr/bin/python3
# Writes the hand-made seeds of the fuzz corpora (the files copied from tests/*/data and the
# inputs the fuzzers found are kept as they are). Run from the source folder.
import os
import struct

def write(folder, name, data):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), 'wb') as f:
        f.write(data)

def dbf(fields, records, date_field_width=None):
    """A dBase III table; fields are (name, type, length, decimals)."""
    header_len = 32 + 32 * len(fields) + 1
    rec_len = 1 + sum(f[2] for f in fields)
    out = bytearray(struct.pack('<BBBBIHH20x', 3, 124, 1, 1, len(records), header_len, rec_len))
    for name, typ, length, dec in fields:
        out += struct.pack('<11sc4xBB14x', name.encode(), typ.encode(), length, dec)
    out += b'\r'
    for rec in records:
        out += b' ' + b''.join(v.encode().ljust(f[2])[:f[2]] for v, f in zip(rec, fields))
    return bytes(out + b'\x1a')

# A date field declared 4 bytes wide: reading it read past the record.
write('fuzz/corpus-dbf', 'date-field-4-bytes.dbf',
      dbf([('NAME', 'C', 6, 0), ('BIRTH', 'D', 4, 0)], [('kim', '2024'), ('lee', '1999')]))
write('fuzz/corpus-dbf', 'all-types.dbf',
      dbf([('NAME', 'C', 8, 0), ('HAK', 'N', 2, 0), ('SCORE', 'N', 6, 2), ('BIRTH', 'D', 8, 0), ('OK', 'L', 1, 0)],
          [('kim', ' 1', ' 90.50', '20100301', 'T'), ('', '  ', '      ', '        ', ' ')]))

sql = {
    'select.sql': b'\x01SELECT NAME, HAK FROM t WHERE HAK = 1 AND NAME LIKE \'k%\' ORDER BY SCORE DESC, NAME',
    'update.sql': b'\x03UPDATE "t.dbf" a SET HAK = :h, OK = \'T\' WHERE a.NAME = :n OR BIRTH IS NULL;',
    'filter.sql': b'\x04HAK = \'1\' and NOT (SCORE > 50 or BIRTH IS NOT NULL) and NAME NOT LIKE \'_i%\'',
    # Nested 50,000 deep: the parser recursed once per level and ran the stack out.
    'nested-parentheses.sql': b'\x00' + b'(' * 50000 + b'HAK = 1' + b')' * 50000,
    'nested-not.sql': b'\x01SELECT * FROM t WHERE ' + b'NOT ' * 50000 + b'HAK = 1',
}
for name, data in sql.items():
    write('fuzz/corpus-sql', name, data)

ini = {
    'settings.ini': b'; settings\r\n[year]\r\nyearkind=2014\r\nname = "quoted value"\r\n\r\n[Set]\r\nReader=1\r\n',
    'bom-cr-only.ini': b'\xef\xbb\xbf[a]\rk=1\r[A]\rK=2\rj=3\r',
    'odd-lines.ini': b'k=before any section\n[s\n[s]\n=no name\n;k=comment\n[s]\nk=second section\nk=dup\n[ t ]\n x = y \n',
}
for name, data in ini.items():
    write('fuzz/corpus-ini', name, data)

# Mini-HTML texts: the first byte holds the switches and the point.
minihtml = {
    'styles.html': b'\x01<B>bold</B> <I>it</I> <U>u</U> <S>s</S> <SHAD>sh</SHAD> <E>err</E> <BLINK>b</BLINK> <HI>hi</HI> <Z>z</Z>',
    'fonts.html': b'\x00<FONT face="Arial" color="#FF00" bgcolor="clYellow" size=5>f</FONT><FONT size="99999999999">x</FONT>',
    'lists.html': b'\x11<UL><LI>one<LI>two<UL><LI>deep</UL></UL></UL>\r\nend\n<HR><SUB>2</SUB><SUP>3</SUP>',
    'anchors.html': b'\x03a <A href="Page" title="T">link</A> <ADDRESS href="x">y</ADDRESS><A href="open',
    'paragraph.html': b'\x15<BODY bgcolor="clSilver"><P align="right" indent="9" bgcolor="#0000FF">r</P><IND x="30">i<R a="90">rot</R>',
    'pictures.html': b'\x2b<A href="p"><IMG src="IDX:0" alt="IDX:1" align="middle"></A><IMG src="IDX:9"><IMG src="x://y" width=5 height=5>',
    'controls.html': b'\xc2<CONTROL TYPE="EDIT" ID="a" VALUE="&lt;v&gt;" WIDTH="40"><CONTROL TYPE="COMBO" ID="c" WIDTH="99999999999"><CONTROL TYPE="BUTTON" ID="b" VALUE="Go" WIDTH="30"><CONTROL TYPE="CHECK" ID="k" VALUE="true" WIDTH="1.5"',
    'entities.html': b'\x00&amp;quot;&sect;&permil;&reg;&copy;&para;&trade;&euro;&nbsp;&lt;b&gt;<#1>&',
    'korean.html': '\x01<A href="\ud559\uc0dd.htm">\ud559\uc0dd</A> <IMG src="\ud30c\uc77c">\ud55c<'.encode('cp949'),
    'unclosed.html': b'\x00a<b',
}
for name, data in minihtml.items():
    write('fuzz/corpus-minihtml', name, data)
