"""Makes the fixtures of the text-cell and date-system tests, from flat ODS files that
LibreOffice turns into ODS and XLS:

gnm_rich_sheets.xls  three sheets of text cells, some with formatting runs (bold, italic) in
                     a different pattern on each sheet, written by gnumeric's ssconvert: each
                     such cell is an RSTRING record among the LABELSST cells
lo_1904.xls          dates, date-times, a time, a length of time and a plain number in a
                     workbook of the 1904 date system, written by LibreOffice
gnm_1904.xls         the same written by ssconvert

Run with /usr/bin/python3 in this folder; needs soffice and ssconvert.
"""
import os
import shutil
import subprocess
import tempfile

HEAD = ('<?xml version="1.0" encoding="UTF-8"?>\n'
        '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
        'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
        'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
        'xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0" '
        'xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0" '
        'xmlns:fo="urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0" '
        'office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">')

FAMILY = '김이박최정강조윤장임한오서신권황안송류홍'
GIVEN = '가나다라마바사아자차카타파하누리온솔빛별'


def name(k):
    # Names of two to four syllables, so that their sizes in the string table differ.
    n = 1 + k % 3
    return FAMILY[k % len(FAMILY)] + ''.join(GIVEN[(k * 7 + i * 3) % len(GIVEN)] for i in range(n))


def rich_sheets():
    # (sheet name, rows, which cells (row, col) carry runs)
    sheets = [
        ('처음', 40, lambda r, c: (r * 3 + c) % 7 == 2),
        ('둘째', 35, lambda r, c: r == 0 or (c == 1 and r % 5 == 4)),
        ('Last', 30, lambda r, c: (r, c) in ((15, 0), (29, 2))),
    ]
    styles = ('<office:automatic-styles>'
              '<style:style style:name="T1" style:family="text"><style:text-properties fo:font-weight="bold"/></style:style>'
              '<style:style style:name="T2" style:family="text"><style:text-properties fo:font-style="italic"/></style:style>'
              '</office:automatic-styles>')
    body = []
    k = 0
    for title, rows, rich in sheets:
        out = ['<table:table table:name="%s">' % title]
        for r in range(rows):
            cells = []
            for c in range(3):
                k += 1
                text = [name(k), '%d학년 %d반' % (1 + k % 3, 1 + k % 12), 'row %d of %s' % (r, title)][c]
                if rich(r, c):
                    cut = 1 + k % 2
                    p = '<text:span text:style-name="T%d">%s</text:span>%s' % (1 + k % 2, text[:cut], text[cut:])
                else:
                    p = text
                cells.append('<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % p)
            out.append('<table:table-row>%s</table:table-row>' % ''.join(cells))
        out.append('</table:table>')
        body.append(''.join(out))
    return HEAD + styles + '<office:body><office:spreadsheet>' + ''.join(body) + \
        '</office:spreadsheet></office:body></office:document>'


def dates_1904():
    styles = (
        '<office:automatic-styles>'
        '<number:date-style style:name="N1"><number:year number:style="long"/><number:text>-</number:text>'
        '<number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/></number:date-style>'
        '<number:date-style style:name="N2"><number:year number:style="long"/><number:text>-</number:text>'
        '<number:month number:style="long"/><number:text>-</number:text><number:day number:style="long"/>'
        '<number:text> </number:text><number:hours number:style="long"/><number:text>:</number:text>'
        '<number:minutes number:style="long"/></number:date-style>'
        '<number:time-style style:name="N3"><number:hours number:style="long"/><number:text>:</number:text>'
        '<number:minutes number:style="long"/></number:time-style>'
        '<number:time-style style:name="N4" number:truncate-on-overflow="false"><number:hours/><number:text>:</number:text>'
        '<number:minutes number:style="long"/></number:time-style>'
        '<style:style style:name="ce1" style:family="table-cell" style:data-style-name="N1"/>'
        '<style:style style:name="ce2" style:family="table-cell" style:data-style-name="N2"/>'
        '<style:style style:name="ce3" style:family="table-cell" style:data-style-name="N3"/>'
        '<style:style style:name="ce4" style:family="table-cell" style:data-style-name="N4"/>'
        '</office:automatic-styles>')
    rows = [
        ('ce1', 'office:value-type="date" office:date-value="2017-10-13"', '날짜'),
        ('ce2', 'office:value-type="date" office:date-value="2026-03-02T14:30:00"', '날짜와 시각'),
        ('ce3', 'office:value-type="time" office:time-value="PT18H00M00S"', '시각'),
        ('ce4', 'office:value-type="time" office:time-value="PT36H00M00S"', '시간'),
        ('ce1', 'office:value-type="date" office:date-value="1904-01-02"', '첫날 다음'),
        ('ce1', 'office:value-type="date" office:date-value="2000-02-29"', '윤일'),
        (None, 'office:value-type="float" office:value="41559"', '수'),
    ]
    cells = []
    for style, value, label in rows:
        s = ' table:style-name="%s"' % style if style else ''
        cells.append('<table:table-row><table:table-cell%s %s/>'
                     '<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>'
                     '</table:table-row>' % (s, value, label))
    return HEAD + styles + '<office:body><office:spreadsheet>' \
        '<table:calculation-settings><table:null-date table:date-value="1904-01-01"/></table:calculation-settings>' \
        '<table:table table:name="Dates">' + ''.join(cells) + '</table:table>' \
        '</office:spreadsheet></office:body></office:document>'


def convert(work, fods_name, text, target):
    src = os.path.join(work, fods_name + '.fods')
    with open(src, 'w', encoding='utf-8') as f:
        f.write(text)
    profile = '-env:UserInstallation=file://' + work + '/profile'
    subprocess.run(['soffice', profile, '--headless', '--convert-to', target, '--outdir', work, src],
                   check=True, stdout=subprocess.DEVNULL)
    return os.path.join(work, fods_name + '.' + target.split(':')[0])


def ssconvert(src, dst):
    subprocess.run(['ssconvert', '-T', 'Gnumeric_Excel:excel_biff8', src, dst], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)


if __name__ == '__main__':
    here = os.path.dirname(os.path.abspath(__file__))
    work = tempfile.mkdtemp()
    try:
        ssconvert(convert(work, 'rich', rich_sheets(), 'ods'), os.path.join(here, 'gnm_rich_sheets.xls'))
        shutil.copy(convert(work, 'd1904', dates_1904(), 'xls:MS Excel 97'), os.path.join(here, 'lo_1904.xls'))
        ssconvert(convert(work, 'g1904', dates_1904(), 'ods'), os.path.join(here, 'gnm_1904.xls'))
    finally:
        shutil.rmtree(work)
