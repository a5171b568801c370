"""Makes values.xls, the sheet the staging tests read to see each cell given as the value it
holds whatever its number format shows: python3-xlwt, one row per case, column A the case's
name, column B the cell under its format; a merged closing line, so that the engine reads
the cells one by one as it does in a sheet with merges.

Run with /usr/bin/python3 in this folder; needs python3-xlwt.
"""
import datetime

import xlwt

COMMA = '_-* #,##0_-;-* #,##0_-;_-* "-"_-;_-@_-'
CASES = [
    ('round', 95.5, '0'),
    ('one decimal', 7.25, '0.0'),
    ('no leading zero', 0.5, '.00'),
    ('hashes', 0.5, '#.##'),
    ('hashes zero', 0, '#.##'),
    ('comma zero', 0, COMMA),
    ('comma thousands', 1234567, COMMA),
    ('prefix', 85, '"점수 "General'),
    ('negative', -3.5, '0'),
    ('small', 0.000012, '0.00'),
    ('percent', 0.875, '0%'),
    ('text in comma style', '병결', COMMA),
    ('text with prefix', '결석', '"점수 "@'),
    ('postal code', '135-080', '@'),
    ('date', datetime.date(2012, 3, 2), 'yyyy-mm-dd'),
    ('date time', datetime.datetime(2012, 4, 10, 13, 45), 'M/D/YY h:mm'),
    ('truth', True, 'General'),
]

if __name__ == '__main__':
    book = xlwt.Workbook(encoding='utf-8')
    sheet = book.add_sheet('Sheet1')
    for r, (name, value, fmt) in enumerate(CASES):
        sheet.write(r, 0, name)
        sheet.write(r, 1, value, xlwt.easyxf(num_format_str=fmt))
    sheet.write_merge(len(CASES), len(CASES), 0, 2, 'merged')
    book.save('values.xls')
