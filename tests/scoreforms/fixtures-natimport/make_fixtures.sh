#!/bin/sh
# Makes the national-system export fixtures of the import forms, each sheet once with
# python3-xlwt and once with LibreOffice from a flat ODS file: a subject's written scores of
# 12 classes in two heading groups, a performance list with its area line, and two semester
# lists (title on the fifth line with three lines per student; title early with two).
# Run from anywhere; writes beside this script.
set -e
here=$(cd "$(dirname "$0")" && pwd)
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

/usr/bin/python3 - "$here" "$tmp" <<'PY'
import sys, xlwt
from xml.sax.saxutils import escape
out, tmp = sys.argv[1], sys.argv[2]

# A sheet: rows of cells (str, number, or (number, format)), merges (r1, r2, c1, c2), and
# the row and column the first cell goes to.
def written():
    rows = [['2012학년도 1학기 2학년 지필평가 교과목별 일람표'], [],
            ['교과목 : 수학    고사 : 1학기 중간고사'],
            ['번호', '1반', '2반', '3반', '4반', '5반', '6반']]
    for n in range(1, 13):
        rows.append([n] + [(60 + n + c + 0.5, '0.0') for c in range(1, 7)])
    rows[4 + 11] = [12, 72.5, 73.5, 85, '병결', '무단결', '']
    rows += [[], ['번호', '7반', '8반', '9반', '10반', '11반', '12반'],
             [1, 91, 92, 93, 94, 95, (96.25, '0.00')], [2, '', 81, '', '', '', ''],
             ['3/12', '', '', '', '', '', 77], [], ['담임 확인']]
    return rows, [(0, 0, 0, 6), (2, 2, 0, 6)], 0, 0

def performance():
    rows = [['2012학년도 1학기 2학년 수행평가 교과목별 일람표'], [],
            ['교과목 : 국어 영역 : 말하기 영역만점 : 20'],
            ['번호', '1반', '2반', '3반'],
            [1, 10, '(12)', '결석'], [2, (7.5, '0.0'), '', 18], ['3/15', '', '', 20]]
    return rows, [(0, 0, 0, 3), (2, 2, 0, 3)], 0, 0

SUBJECTS = ['국어', '수학', '음악', '미술', '체육', '기술·가정', '진로[재량]']

def semester3():
    # Grade 2 of 2012: score, achievement and rank line per student; arts by achievement.
    rows = [['가나중학교'], [], ['학기말성적종합일람표'], [],
            ['2012학년도 1학기 2학년 3반 학기말성적 '], [],
            ['', '번호', '성명', '교과목'] + SUBJECTS]
    students = [(1, '김하나', [(85.5, '0.0'), 90, '', '', '', 77, 88], ['우', '수', '우수', '보통', '미흡', '미', '수'],
                 ['5(2)/30', '1/30', '', '', '', '12/30', '3(3)/30']),
                (2, '이두리', [70, (66.25, '0.00'), '', '', '', 59, 91], ['미', '양', '보통', '', '우수', '가', '  수 '],
                 ['20/30', '25/30', '', '', '', '28/30', '2/30'])]
    for n, name, scores, levels, ranks in students:
        rows.append(['', n, name, '점수'] + scores)
        rows.append(['', '', '', '성취도'] + levels)
        rows.append(['', '', '', '석차'] + ranks)
    rows += [[], ['', '', '', '', '담임', '', '', '교장']]
    return rows, [(2, 2, 0, 6)], 1, 1

def semester2():
    # Grade 1 of 2012: score and rank line per student; the title on the second line.
    rows = [['가나중학교'], ['2012학년도 2학기 1학년 2반 학기말성적 '], [],
            ['번호', '성명', '교과목', '국어', '수학', '기술·가정'],
            [1, '박세나', '점수', 95, (80.125, '0.000'), 60],
            ['', '', '석차', '1(2)/28', '4/28', '10/28'],
            [2, '최네모', '점수', 95, 70, ''],
            ['', '', '석차', '1(2)/28', '9/28', '']]
    return rows, [(0, 0, 0, 5)], 0, 0

SHEETS = {'written': written, 'performance': performance, 'semester3': semester3, 'semester2': semester2}

def xls(name, rows, merges, top, left):
    wb = xlwt.Workbook(encoding='utf-8')
    ws = wb.add_sheet('Sheet1')
    done = set()
    for r1, r2, c1, c2 in merges:
        v = rows[r1][c1] if c1 < len(rows[r1]) else ''
        ws.write_merge(top + r1, top + r2, left + c1, left + c2, v)
        done |= {(r, c) for r in range(r1, r2 + 1) for c in range(c1, c2 + 1)}
    for r, row in enumerate(rows):
        for c, v in enumerate(row):
            if (r, c) in done or v == '':
                continue
            if isinstance(v, tuple):
                ws.write(top + r, left + c, v[0], xlwt.easyxf(num_format_str=v[1]))
            else:
                ws.write(top + r, left + c, v)
    wb.save('%s/%s_xlwt.xls' % (out, name))

def fods(name, rows, merges, top, left):
    styles, body = {}, []
    cover = {}
    for r1, r2, c1, c2 in merges:
        for r in range(r1, r2 + 1):
            for c in range(c1, c2 + 1):
                cover[(r, c)] = (r, c) == (r1, c1) and (r2 - r1 + 1, c2 - c1 + 1)
    width = max(len(r) for r in rows) + left
    for _ in range(top):
        body.append('<table:table-row><table:table-cell/></table:table-row>')
    for r, row in enumerate(rows):
        cells = ['<table:table-cell/>'] * left
        for c in range(max(len(row), max([c2 + 1 for r1, r2, c1, c2 in merges if r1 <= r <= r2] or [0]))):
            v = row[c] if c < len(row) else ''
            span = cover.get((r, c))
            if span is False:
                cells.append('<table:covered-table-cell/>')
                continue
            attrs = ''
            if span:
                attrs = ' table:number-rows-spanned="%d" table:number-columns-spanned="%d"' % span
            fmt = None
            if isinstance(v, tuple):
                v, fmt = v
            if fmt:
                styles.setdefault(fmt, 'N%d' % len(styles))
                attrs += ' table:style-name="c%s"' % styles[fmt]
            if v == '':
                cells.append('<table:table-cell%s/>' % attrs)
            elif isinstance(v, str):
                cells.append('<table:table-cell%s office:value-type="string"><text:p>%s</text:p></table:table-cell>'
                             % (attrs, escape(v)))
            else:
                cells.append('<table:table-cell%s office:value-type="float" office:value="%r"><text:p>%r</text:p>'
                             '</table:table-cell>' % (attrs, v, v))
        body.append('<table:table-row>%s</table:table-row>' % ''.join(cells))
    numstyles = ''.join(
        '<number:number-style style:name="%s"><number:number number:decimal-places="%d" number:min-integer-digits="1"/>'
        '</number:number-style><style:style style:name="c%s" style:family="table-cell" style:data-style-name="%s"/>'
        % (sn, len(f.split('.')[1]) if '.' in f else 0, sn, sn) for f, sn in styles.items())
    doc = '''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:style="urn:oasis:names:tc:opendocument:xmlns:style:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:number="urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:automatic-styles>%s</office:automatic-styles>
<office:body><office:spreadsheet><table:table table:name="Sheet1">
<table:table-column table:number-columns-repeated="%d"/>
%s
</table:table></office:spreadsheet></office:body></office:document>
''' % (numstyles, width, '\n'.join(body))
    open('%s/%s_lo.fods' % (tmp, name), 'w', encoding='utf-8').write(doc)

for name, make in SHEETS.items():
    xls(name, *make())
    fods(name, *make())
PY
(cd "$tmp" && soffice --headless -env:UserInstallation=file://$tmp/profile --convert-to xls:"MS Excel 97" *.fods >/dev/null 2>&1)
for f in "$tmp"/*_lo.xls; do cp "$f" "$here/"; done
