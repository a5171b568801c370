#!/usr/bin/python3
"""Seeds of the JPEG, BMP and grid settings fuzz targets: small files written by PIL and
ImageMagick, and hostile cases built here (sizes past what the bytes can hold)."""
import io, os, struct, subprocess
from PIL import Image

here = os.path.dirname(os.path.abspath(__file__))

def put(folder, name, b):
    os.makedirs(os.path.join(here, folder), exist_ok=True)
    open(os.path.join(here, folder, name), "wb").write(b)

def picture(mode, fmt, **kw):
    im = Image.new(mode, (16, 12), {"1": 1, "L": 90, "P": 3, "RGB": (200, 40, 10),
                                    "RGBA": (10, 200, 40, 128), "CMYK": (0, 90, 200, 10)}[mode])
    for x in range(16):
        im.putpixel((x, x % 12), {"1": 0, "L": 250, "P": 9, "RGB": (0, 0, 255),
                                  "RGBA": (0, 0, 255, 255), "CMYK": (255, 0, 0, 0)}[mode])
    b = io.BytesIO()
    im.save(b, fmt, **kw)
    return b.getvalue()

def claiming(jpeg, w, h):
    """The JPEG with its frame header claiming w x h."""
    b = bytearray(jpeg)
    i = 2
    while b[i] == 0xFF and b[i + 1] != 0xDA:
        if b[i + 1] in (0xC0, 0xC1, 0xC2):
            b[i + 5:i + 9] = struct.pack(">HH", h, w)
        i += 2 + struct.unpack(">H", b[i + 2:i + 4])[0]
    return bytes(b)

# Byte 0 of a JPEG input: scale (bits 0-1) and grayscale (bit 2).
jpegs = {
    "baseline": picture("RGB", "JPEG", quality=75),
    "progressive": picture("RGB", "JPEG", progressive=True),
    "gray": picture("L", "JPEG"),
    "444": picture("RGB", "JPEG", subsampling=0, quality=95),
    "cmyk": picture("CMYK", "JPEG"),
    "optimized": picture("RGB", "JPEG", optimize=True),
}
for k, (name, b) in enumerate(sorted(jpegs.items())):
    put("corpus-jpeg", name, bytes([k % 8]) + b)
put("corpus-jpeg", "claims-16384-baseline", b"\x00" + claiming(jpegs["baseline"], 16384, 16384))
put("corpus-jpeg", "claims-16384-progressive", b"\x03" + claiming(jpegs["progressive"], 16384, 16384))
put("corpus-jpeg", "claims-65535-side", b"\x00" + claiming(jpegs["baseline"], 65535, 16))
put("corpus-jpeg", "truncated", b"\x04" + jpegs["baseline"][:len(jpegs["baseline"]) // 2])

bmps = {
    "1bit": picture("1", "BMP"),
    "8bit": picture("P", "BMP"),
    "24bit": picture("RGB", "BMP"),
    "32bit": picture("RGBA", "BMP"),
}
for name, b in bmps.items():
    put("corpus-bmp", name, b)
try:
    rle = subprocess.run(["convert", "-size", "16x12", "xc:red", "-fill", "blue", "-draw", "line 0,0 15,11",
                          "-type", "Palette", "-compress", "RLE", "BMP3:-"], capture_output=True, check=True).stdout
    put("corpus-bmp", "rle8", rle)
except (OSError, subprocess.CalledProcessError):
    pass
def bmp_claiming(w, h, bits, compression, data):
    return (b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54) +
            struct.pack("<IiiHHIIiiII", 40, w, h, 1, bits, compression, len(data), 2835, 2835, 0, 0) + data)
put("corpus-bmp", "claims-8000-rows", bmp_claiming(8000, 8000, 32, 0, b"\0" * 64))
put("corpus-bmp", "claims-top-down", bmp_claiming(300, -200, 24, 0, b"\x7f" * 900))
put("corpus-bmp", "claims-rle-runs", bmp_claiming(8000, 8000, 8, 1, b"\0" * 1088))

# Grid fixed-width text: byte 0 the count of positions, then the positions, then the file.
put("corpus-grid-fixed", "three-fields", bytes([4, 1, 5, 12, 20]) + b"abcdefghijklmnopqrstu\r\n  x     y      zz\r\n\r\nshort\n")
put("corpus-grid-fixed", "cp949", bytes([3, 1, 3, 7]) + "가나다라마바사\r\n아자\r\n".encode("cp949"))
put("corpus-grid-fixed", "bad-positions", bytes([3, 5, 2, 9]) + b"abcdefghij\r\n")
put("corpus-grid-fixed", "no-positions", bytes([0]) + b"one\r\ntwo\r\n")

# Grid print settings, as SavePrintSettings writes them, and damaged values.
put("corpus-grid-print", "saved", b"""[Print]\r
ColumnSpacing=20\r
RowSpacing=20\r
TitleSpacing=20\r
FixedHeight=0\r
FixedWidth=0\r
Centered=Y\r
NoAutoSize=N\r
UseFixedHeight=N\r
UseFixedWidth=N\r
RepeatFixedRows=Y\r
RepeatFixedCols=N\r
UseDisplFont=N\r
UseDefOrientation=N\r
Borders=2\r
BorderStyle=0\r
Date=1\r
PageNr=3\r
Title=2\r
Time=0\r
DateFormat=yyyy-mm-dd\r
TitleText=Grades\r
FooterSize=100\r
HeaderSize=100\r
LeftSize=100\r
RightSize=100\r
FitToPage=1\r
Font.Name=Arial\r
Font.Size=10\r
Font.Color=0\r
Font.Style=1\r
PageNumSep=/\r
PageSuffix=p\r
PagePrefix=\r
Orientation=1\r
TitleLines=first\\nsecond\r
""")
put("corpus-grid-print", "damaged", b"[Print]\r\nBorders=99\r\nBorderStyle=-4\r\nFitToPage=2147483647\r\n"
                                     b"Orientation=x\r\nFont.Size=-2147483648\r\nDate=7\r\nTitleLines=\\\r\n")

# Grid column layout values (widths and order), as the grid saves them, and damaged ones.
put("corpus-grid-columns", "saved", b"[Columns]\r\nCol0=64\r\nCol1=30\r\nCol2=120\r\nCol3=0\r\nCol4=64\r\nCol5=77\r\n"
                                    b"Pos0=2\r\nPos1=0\r\nPos2=1\r\nPos3=5\r\nPos4=4\r\nPos5=3\r\n")
put("corpus-grid-columns", "not-a-permutation", b"[Columns]\r\nCol0=-5\r\nCol1=100000\r\nPos0=1\r\nPos1=1\r\n"
                                                b"Pos2=2\r\nPos3=3\r\nPos4=4\r\nPos5=6\r\n")
