"""Makes the student-register lists the NEIS import tests read: one grade's register status
list, exported per class in the national system's report layout (title, merged header cells,
blank rows, the name cell merged over two columns).

register_1_1.xls         class 1, written by python3-xlwt
register_1_2.xls         class 2, written by LibreOffice from a flat ODS
register_1_2_norows.xls  the same file with its ROW records taken out (olefile, same
                         stream size: the bytes freed are zeros after the last record)
register_1_3_gnumeric.xls  class 3 of 30, written by LibreOffice and saved again by gnumeric's
                         ssconvert; the name of number 2 has two fonts (a bold family name),
                         which gnumeric writes as a cell of its own text (RSTRING)
register_1_4_dates.xls   class 4, its change dates date cells of several formats (the short
                         date, format 14, a date-time, a Korean long date), one a text; xlwt
register_1_4_dates1904.xls  the same in the 1904 date system
register_1_4_dates_lo.xls   the same list as a CSV of date texts that LibreOffice turned into
                         date cells

Run with /usr/bin/python3 in this folder; needs python3-xlwt, python3-olefile, soffice and
ssconvert.
"""
import csv
import datetime
import os
import shutil
import struct
import subprocess
import tempfile

import olefile
import xlwt

HEADER = ['재학구분', '학적변동', '변동일자', '학년', '반', '번호', '성명', '', '우편번호', '주소']

# status, change, date, grade, class, number, name, postal code, address
CLASS1 = [
    ('재학', '입학', '2012.03.02', 1, 1, 1, '김가람', '135-080', '서울특별시 강남구 역삼동 1'),
    ('재학', '전입', '2012.04.10', 1, 1, 2, '이나래', '', '서울특별시 중구 태평로 2'),
    ('재학', '편입학', '2012.05.01', 1, 1, 3, '박다솜', '12', '부산'),
    ('재학아님', '전출', '2012.06.01', 1, 1, 4, '최라온', '100-011', '서울특별시 중구 명동 4'),
    ('재학', '입학', '2012.03.02', 1, 1, 5, '정마루', '100-012', '서울특별시 중구 명동 5'),
]
CLASS2 = [
    ('재학', '입학', '2012.03.02', 1, 2, 1, '강바다', '121-010', '서울특별시 마포구 아현동 1'),
    ('재학아님', '자퇴', '2012.07.01', 1, 2, 2, '조사랑', '121-011', '서울특별시 마포구 공덕동 2'),
    ('재학', '재입학', '2012.09.01', 1, 2, 3, '윤아라', '121-012', '서울특별시 마포구 도화동 3'),
    ('재학', '입학', '2012.03.02', 1, 2, 80, '장하늘', '121-013', '서울특별시 마포구 신수동 80'),
]

FAMILY = '김이박최정강조윤장임한오서신권황안송류홍'
GIVEN = '가나다라마바사아자차카타파하누리온솔빛별'
STREETS = ['서초동', '반포동', '잠원동', '방배동', '양재동']
CLASS3 = [('재학' if n % 9 else '재학아님', '입학' if n % 9 else '전출', '2012.03.%02d' % (2 + n % 20), 1, 3, n,
           FAMILY[n % len(FAMILY)] + GIVEN[(n * 3) % len(GIVEN)] + GIVEN[(n * 7 + 1) % len(GIVEN)],
           '137-%03d' % (40 + n), '서울특별시 서초구 %s %d' % (STREETS[n % len(STREETS)], n))
          for n in range(1, 31)]

# Change dates as date cells: the date, and the format xlwt writes it in (M/D/YY is the
# built-in short date, format 14). The fourth keeps its date as a text.
DATE = datetime.date
CLASS4 = [
    ('재학', '입학', DATE(2012, 3, 2), 'M/D/YY', 1, 4, 1, '한가람', '135-081', '서울특별시 강남구 역삼동 11'),
    ('재학', '전입', datetime.datetime(2012, 4, 10, 13, 45), 'M/D/YY h:mm', 1, 4, 2, '오나래', '', '서울특별시 중구 태평로 12'),
    ('재학', '편입학', DATE(2012, 5, 1), 'YYYY"년" M"월" D"일"', 1, 4, 3, '서다솜', '137-010', '서울특별시 서초구 서초동 13'),
    ('재학아님', '전출', '2012.06.01', None, 1, 4, 4, '신라온', '100-014', '서울특별시 중구 명동 14'),
    ('재학', '복학', DATE(2012, 12, 31), 'D-MMM-YY', 1, 4, 5, '권마루', '100-015', '서울특별시 중구 명동 15'),
]


def rows_of(klass, students):
    """The sheet as rows of cells (None for an empty cell): title, blank, caption, header,
    the students with a blank row after the third, and a closing line."""
    rows = [['학적현황조회'] + [None] * 9, [None] * 10,
            ['2012학년도 1학년 %d반' % klass] + [None] * 9, HEADER[:]]
    for i, s in enumerate(students):
        rows.append([s[0], s[1], s[2], s[3], s[4], s[5], s[6], None, s[7] or None, s[8]])
        if i == 2:
            rows.append([None] * 10)
    rows.append(['계', '%d명' % len(students)] + [None] * 8)
    return rows


def write_xlwt(path, klass, students):
    book = xlwt.Workbook(encoding='utf-8')
    sh = book.add_sheet('학적현황')
    rows = rows_of(klass, students)
    sh.write_merge(0, 0, 0, 9, rows[0][0])
    for r, row in enumerate(rows[1:], start=1):
        for c, v in enumerate(row):
            if c == 6 and r >= 3 and v is not None:
                sh.write_merge(r, r, 6, 7, v)
            elif c == 7 and r >= 3:
                continue
            elif v is not None:
                sh.write(r, c, v)
    book.save(path)


def write_xlwt_dates(path, klass, students, dates_1904=False):
    """The list in the report layout, each change date in its own format."""
    book = xlwt.Workbook(encoding='utf-8')
    book.set_dates_1904(dates_1904)
    sh = book.add_sheet('학적현황')
    rows = rows_of(klass, [s[:3] + s[4:] for s in students])
    formats = {}
    row_of_student = [r for r, row in enumerate(rows) if row[0] in ('재학', '재학아님')]
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if v is None:
                continue
            if c == 2 and r in row_of_student and students[row_of_student.index(r)][3]:
                fmt = students[row_of_student.index(r)][3]
                style = formats.setdefault(fmt, xlwt.easyxf(num_format_str=fmt))
                sh.write(r, c, v, style)
            else:
                sh.write(r, c, v)
    book.save(path)


def write_libreoffice_csv(path, klass, students):
    """The list as a CSV whose dates are texts in the forms a spreadsheet program reads as
    dates, converted by LibreOffice."""
    def shown(v):
        if isinstance(v, datetime.datetime):
            return v.strftime('%Y-%m-%d %H:%M')
        if isinstance(v, datetime.date):
            return v.strftime('%m/%d/%Y')
        return v
    work = tempfile.mkdtemp()
    try:
        src = os.path.join(work, 'list.csv')
        with open(src, 'w', encoding='utf-8', newline='') as f:
            w = csv.writer(f)
            for row in rows_of(klass, [s[:2] + (shown(s[2]),) + s[4:] for s in students]):
                w.writerow(['' if v is None else v for v in row])
        subprocess.run(['soffice', '-env:UserInstallation=file://' + work + '/profile', '--headless',
                        '--infilter=CSV:44,34,76', '--convert-to', 'xls:MS Excel 97', '--outdir', work, src],
                       check=True, stdout=subprocess.DEVNULL)
        shutil.copy(os.path.join(work, 'list.xls'), path)
    finally:
        shutil.rmtree(work)


def fods(klass, students, rich_names=()):
    """The list as a flat ODS; the names in rich_names have a bold first syllable."""
    def cell(v, span=1):
        attrs = ' table:number-columns-spanned="%d"' % span if span > 1 else ''
        if v is None:
            return '<table:table-cell%s/>' % attrs
        if isinstance(v, int):
            return ('<table:table-cell office:value-type="float" office:value="%d"%s><text:p>%d</text:p>'
                    '</table:table-cell>' % (v, attrs, v))
        if v in rich_names:
            v = '<text:span text:style-name="T1">%s</text:span>%s' % (v[0], v[1:])
        return '<table:table-cell office:value-type="string"%s><text:p>%s</text:p></table:table-cell>' % (attrs, v)

    body = []
    for r, row in enumerate(rows_of(klass, students)):
        cells = []
        c = 0
        while c < 10:
            if r == 0 and c == 0:
                cells.append(cell(row[0], 10) + '<table:covered-table-cell table:number-columns-repeated="9"/>')
                c = 10
                continue
            if c == 6 and r >= 3 and row[6] is not None:
                cells.append(cell(row[6], 2) + '<table:covered-table-cell/>')
                c = 8
                continue
            cells.append(cell(row[c]))
            c += 1
        body.append('<table:table-row>%s</table:table-row>' % ''.join(cells))
    return ('<?xml version="1.0" encoding="UTF-8"?>\n'
            '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
            'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
            'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
            'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
            'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
            'office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
            '<office:automatic-styles><style:style style:name="T1" style:family="text">'
            '<style:text-properties fo:font-weight="bold"/></style:style></office:automatic-styles>'
            '<office:body><office:spreadsheet><table:table table:name="학적현황">'
            '<table:table-column table:number-columns-repeated="10"/>%s'
            '</table:table></office:spreadsheet></office:body></office:document>' % ''.join(body))


def write_libreoffice(path, klass, students):
    work = tempfile.mkdtemp()
    try:
        src = os.path.join(work, 'list.fods')
        with open(src, 'w', encoding='utf-8') as f:
            f.write(fods(klass, students))
        subprocess.run(['soffice', '-env:UserInstallation=file://' + work + '/profile', '--headless',
                        '--convert-to', 'xls:MS Excel 97', '--outdir', work, src],
                       check=True, stdout=subprocess.DEVNULL)
        shutil.copy(os.path.join(work, 'list.xls'), path)
    finally:
        shutil.rmtree(work)


def write_gnumeric(path, klass, students, rich_names):
    """LibreOffice's file of the list (ODS: its XLS would drop the runs), saved again by
    ssconvert."""
    work = tempfile.mkdtemp()
    try:
        src = os.path.join(work, 'list.fods')
        with open(src, 'w', encoding='utf-8') as f:
            f.write(fods(klass, students, rich_names))
        subprocess.run(['soffice', '-env:UserInstallation=file://' + work + '/profile', '--headless',
                        '--convert-to', 'ods', '--outdir', work, src],
                       check=True, stdout=subprocess.DEVNULL)
        subprocess.run(['ssconvert', '-T', 'Gnumeric_Excel:excel_biff8', os.path.join(work, 'list.ods'), path],
                       check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    finally:
        shutil.rmtree(work)


def without_rows(src, dst):
    """The workbook with every ROW record (0x0208) taken out of the Workbook stream."""
    ole = olefile.OleFileIO(src)
    data = ole.openstream('Workbook').read()
    ole.close()
    out = bytearray()
    pos = 0
    while pos + 4 <= len(data):
        rid, size = struct.unpack_from('<HH', data, pos)
        if rid != 0x0208:
            out += data[pos:pos + 4 + size]
        pos += 4 + size
    out += data[pos:]
    removed = len(data) - len(out)
    assert removed > 0, 'no ROW records'
    out += b'\0' * removed
    # The sheets' BOUNDSHEET offsets point before the ROW records, so they stay right.
    shutil.copy(src, dst)
    ole = olefile.OleFileIO(dst, write_mode=True)
    ole.write_stream('Workbook', bytes(out))
    ole.close()


if __name__ == '__main__':
    write_xlwt('register_1_1.xls', 1, CLASS1)
    write_libreoffice('register_1_2.xls', 2, CLASS2)
    without_rows('register_1_2.xls', 'register_1_2_norows.xls')
    write_gnumeric('register_1_3_gnumeric.xls', 3, CLASS3, {CLASS3[1][6]})
    write_xlwt_dates('register_1_4_dates.xls', 4, CLASS4)
    write_xlwt_dates('register_1_4_dates1904.xls', 4, CLASS4, dates_1904=True)
    write_libreoffice_csv('register_1_4_dates_lo.xls', 4, CLASS4)
