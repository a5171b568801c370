#!/usr/bin/python3
"""Writes pydbf_written.dbf with python3-dbf (Debian's package), a table another program
made, for the database tests to read.  Run it from this folder:
/usr/bin/python3 make_pydbf.py"""
import datetime
import os

import dbf

PATH = 'pydbf_written.dbf'
if os.path.exists(PATH):
    os.remove(PATH)
t = dbf.Table(PATH, 'NAME C(20); HAK N(2,0); SCORE N(8,2); BIRTH D; OK L',
              codepage='cp949', dbf_type='db3')
t.open(dbf.READ_WRITE)
t.append(('홍길동', 1, 85.5, datetime.date(2001, 3, 2), True))
t.append(('김 영희', 3, -12.25, None, False))
t.append(('', None, None, None, None))
t.close()
