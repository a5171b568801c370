#!/usr/bin/python3
"""Writes spctype.dbf with python3-dbf (Debian's package): the student-type names as a school's
data folder holds them, for the lookup-field tests.  Run it from this folder:
/usr/bin/python3 make_spctype.py"""
import os

import dbf

PATH = 'spctype.dbf'
if os.path.exists(PATH):
    os.remove(PATH)
t = dbf.Table(PATH, 'CODE N(1,0); NAME C(10)', codepage='cp949', dbf_type='db3')
t.open(dbf.READ_WRITE)
for code, name in [(1, '일반학생'), (2, '체육특기'), (3, '음악특기'), (4, '미술특기'), (6, '기타특기')]:
    t.append((code, name))
t.close()
