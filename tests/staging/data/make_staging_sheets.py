"""Makes the workbooks the staging tests read through the workbook engine.

summed.xls  LibreOffice, from a flat ODS: a header, two score rows whose last cell sums the
            two before it (a formula with its cached value)

Run with /usr/bin/python3 in this folder; needs soffice.
"""
import os
import shutil
import subprocess
import tempfile

FODS = '''<?xml version="1.0" encoding="UTF-8"?>
<office:document xmlns:office="urn:oasis:names:tc:opendocument:xmlns:office:1.0"
 xmlns:table="urn:oasis:names:tc:opendocument:xmlns:table:1.0"
 xmlns:text="urn:oasis:names:tc:opendocument:xmlns:text:1.0"
 xmlns:of="urn:oasis:names:tc:opendocument:xmlns:of:1.2"
 office:version="1.2" office:mimetype="application/vnd.oasis.opendocument.spreadsheet">
<office:body><office:spreadsheet><table:table table:name="성적">
<table:table-row>
 <table:table-cell office:value-type="string"><text:p>성명</text:p></table:table-cell>
 <table:table-cell office:value-type="string"><text:p>지필</text:p></table:table-cell>
 <table:table-cell office:value-type="string"><text:p>수행</text:p></table:table-cell>
 <table:table-cell office:value-type="string"><text:p>합계</text:p></table:table-cell>
</table:table-row>
<table:table-row>
 <table:table-cell office:value-type="string"><text:p>김가람</text:p></table:table-cell>
 <table:table-cell office:value-type="float" office:value="70"><text:p>70</text:p></table:table-cell>
 <table:table-cell office:value-type="float" office:value="25"><text:p>25</text:p></table:table-cell>
 <table:table-cell table:formula="of:=[.B2]+[.C2]" office:value-type="float" office:value="95"><text:p>95</text:p></table:table-cell>
</table:table-row>
<table:table-row>
 <table:table-cell office:value-type="string"><text:p>이나래</text:p></table:table-cell>
 <table:table-cell office:value-type="float" office:value="60.5"><text:p>60.5</text:p></table:table-cell>
 <table:table-cell office:value-type="float" office:value="30"><text:p>30</text:p></table:table-cell>
 <table:table-cell table:formula="of:=[.B3]+[.C3]" office:value-type="float" office:value="90.5"><text:p>90.5</text:p></table:table-cell>
</table:table-row>
</table:table></office:spreadsheet></office:body></office:document>
'''

if __name__ == '__main__':
    work = tempfile.mkdtemp()
    try:
        src = os.path.join(work, 'summed.fods')
        with open(src, 'w', encoding='utf-8') as f:
            f.write(FODS)
        subprocess.run(['soffice', '-env:UserInstallation=file://' + work + '/profile', '--headless',
                        '--convert-to', 'xls:MS Excel 97', '--outdir', work, src],
                       check=True, stdout=subprocess.DEVNULL)
        shutil.copy(os.path.join(work, 'summed.xls'), 'summed.xls')
    finally:
        shutil.rmtree(work)
