# Peer readings for the drawing tests.
#   pictures DIR       writes a.png and b.png (two small pictures) into DIR
#   xls FILE           prints the notes and hyperlinks xlrd reads, one per line
#   media FILE.xlsx N  prints the MD5 of every picture in the package, sorted, and of the
#                      first N bytes of each JPEG (LibreOffice adds 17 bytes to a JPEG it reads
#                      from an XLS file, its own files included)
import hashlib, struct, sys, zipfile, zlib


def png(rgb):
    raw = b''.join(b'\0' + bytes(rgb) * 4 for _ in range(4))
    def chunk(kind, data):
        c = kind + data
        return struct.pack('>I', len(data)) + c + struct.pack('>I', zlib.crc32(c))
    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', 4, 4, 8, 2, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw)) + chunk(b'IEND', b''))


if sys.argv[1] == 'pictures':
    open(sys.argv[2] + '/a.png', 'wb').write(png((200, 30, 30)))
    open(sys.argv[2] + '/b.png', 'wb').write(png((30, 30, 200)))
elif sys.argv[1] == 'xls':
    import xlrd
    book = xlrd.open_workbook(sys.argv[2])
    for s in book.sheets():
        for (r, c), n in sorted(s.cell_note_map.items()):
            print('note', s.name, r, c, n.text)
        for h in s.hyperlink_list:
            print('link', s.name, h.frowx, h.fcolx, h.type, h.url_or_path, h.desc, h.textmark, h.quicktip)
elif sys.argv[1] == 'media':
    z = zipfile.ZipFile(sys.argv[2])
    names = [n for n in z.namelist() if n.startswith('xl/media/')]
    sums = [hashlib.md5(z.read(n)).hexdigest() for n in names]
    sums += ['jpeg-prefix ' + hashlib.md5(z.read(n)[:int(sys.argv[3])]).hexdigest() for n in names if n.endswith('.jpeg')]
    print('\n'.join(sorted(sums)))
elif sys.argv[1] == 'anchors':
    # from/to cells of every picture of the first drawing part: "col row col row"
    import re
    z = zipfile.ZipFile(sys.argv[2])
    xml = z.read('xl/drawings/drawing1.xml').decode()
    for a in re.findall(r'<xdr:twoCellAnchor.*?</xdr:twoCellAnchor>', xml, re.S):
        if '<xdr:pic>' not in a:
            continue
        f = re.search(r'<xdr:from><xdr:col>(\d+)</xdr:col>.*?<xdr:row>(\d+)</xdr:row>', a, re.S)
        t = re.search(r'<xdr:to><xdr:col>(\d+)</xdr:col>.*?<xdr:row>(\d+)</xdr:row>', a, re.S)
        print(f.group(1), f.group(2), t.group(1), t.group(2))
