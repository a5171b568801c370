#!/usr/bin/python3
"""python3-xlrd and python3-xlwt as the peers of the grid's worksheet files.

dump FILE OUT   -- reads FILE with xlrd; OUT gets "sheet NAME-HEX" per sheet in order,
                   then "cell SHEET ROW COL KIND VALUE-HEX" per non-empty cell (KIND is
                   text, number, date, bool or error; a date is "yyyy-mm-dd", a number its
                   repr); texts in code page 949
dbf FILE OUT    -- writes with python3-dbf a dBase III table FILE (code page 949) of three
                   fields and four records, then reads it with dbfread: OUT gets the field
                   names on the first line and "ROW COL VALUE-HEX" per field
write FILE      -- writes with xlwt a workbook of two sheets, "성적" and "Other": cells from
                   B2 to D4 of the first (Korean text, a number, a whole number, a date, a
                   truth value, an error, an empty cell) and "x" in A1 of the second
"""
import datetime
import sys


def dump(path, out_path):
    import xlrd
    book = xlrd.open_workbook(path)
    with open(out_path, "w") as out:
        for sheet in book.sheets():
            out.write("sheet %s\n" % sheet.name.encode("cp949").hex())
        for s, sheet in enumerate(book.sheets()):
            for r in range(sheet.nrows):
                for c in range(sheet.ncols):
                    cell = sheet.cell(r, c)
                    if cell.ctype in (xlrd.XL_CELL_EMPTY, xlrd.XL_CELL_BLANK):
                        continue
                    if cell.ctype == xlrd.XL_CELL_TEXT:
                        kind, value = "text", cell.value
                    elif cell.ctype == xlrd.XL_CELL_NUMBER:
                        kind, value = "number", repr(cell.value)
                    elif cell.ctype == xlrd.XL_CELL_DATE:
                        t = xlrd.xldate_as_tuple(cell.value, book.datemode)
                        kind, value = "date", "%04d-%02d-%02d" % t[:3]
                    elif cell.ctype == xlrd.XL_CELL_BOOLEAN:
                        kind, value = "bool", str(bool(cell.value))
                    else:
                        kind, value = "error", xlrd.error_text_from_code.get(cell.value, "?")
                    out.write("cell %d %d %d %s %s\n" % (s, r, c, kind, value.encode("cp949").hex()))


def write(path):
    import xlwt
    book = xlwt.Workbook(encoding="utf-8")
    first = book.add_sheet("성적")
    date_style = xlwt.easyxf(num_format_str="yyyy-mm-dd")
    first.write(1, 1, "이름")
    first.write(1, 2, 3.25)
    first.write(1, 3, 90)
    first.write(2, 1, datetime.date(2024, 3, 15), date_style)
    first.write(2, 2, True)
    first.row(2).set_cell_error(3, "#DIV/0!")
    first.write(3, 1, "끝 줄")
    first.write(3, 3, "z")
    book.add_sheet("Other").write(0, 0, "x")
    book.save(path)


def dbf_table(path, out_path):
    import dbf
    import dbfread
    table = dbf.Table(path, "BAN N(2,0); NAME C(20); NOTE C(10)", codepage="cp949",
                      dbf_type="db3")
    table.open(dbf.READ_WRITE)
    for rec in ((1, "김철수", "a b"), (2, "이영희", ""), (12, "박지성", "끝"), (3, "최", "x")):
        table.append(rec)
    table.close()
    with open(out_path, "w") as out:
        reader = dbfread.DBF(path, encoding="cp949")
        out.write(" ".join(reader.field_names) + "\n")
        for r, rec in enumerate(reader):
            for c, name in enumerate(reader.field_names):
                value = rec[name]
                text = "" if value is None else (str(int(value)) if isinstance(value, (int, float)) else str(value).rstrip())
                out.write("%d %d %s\n" % (r, c, text.encode("cp949").hex()))


def main():
    if sys.argv[1] == "dbf":
        dbf_table(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "dump":
        dump(sys.argv[2], sys.argv[3])
    elif sys.argv[1] == "write":
        write(sys.argv[2])
    else:
        sys.exit("unknown mode " + sys.argv[1])


if __name__ == "__main__":
    main()
