#!/usr/bin/python3
"""Writes grown_lo.csv: a 7-record, 4-field sheet saved as CSV by LibreOffice.

Run from this folder: /usr/bin/python3 make_grown_csv.py
The sheet is written as a flat document, and soffice converts it headless; the texts are
NEWr_c (record r, field c), and the last record leaves its third field empty.
"""
import os
import shutil
import subprocess
import tempfile

ROWS, COLS = 7, 4


def cell(r, c):
    return "" if (r == ROWS - 1 and c == 2) else "NEW%d_%d" % (r, c)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "grown_lo.fods")
        rows = []
        for r in range(ROWS):
            cells = []
            for c in range(COLS):
                t = cell(r, c)
                cells.append('<table:table-cell office:value-type="string"><text:p>%s</text:p></table:table-cell>' % t
                             if t else "<table:table-cell/>")
            rows.append("<table:table-row>%s</table:table-row>" % "".join(cells))
        with open(src, "w", encoding="utf-8") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                    '<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0" '
                    'xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0" '
                    'xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0" '
                    'office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">'
                    '<office:body><office:spreadsheet><table:table table:name="Sheet1">'
                    + "".join(rows) +
                    '</table:table></office:spreadsheet></office:body></office:document>\n')
        profile = "file://" + os.path.join(tmp, "profile")
        subprocess.run(["soffice", "-env:UserInstallation=" + profile, "--headless", "--convert-to",
                        "csv:Text - txt - csv (StarCalc):44,34,76", "--outdir", tmp, src],
                       check=True, stdout=subprocess.DEVNULL)
        shutil.copy(os.path.join(tmp, "grown_lo.csv"), os.path.join(here, "grown_lo.csv"))


main()
