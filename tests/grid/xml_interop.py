#!/usr/bin/python3
"""python's xml.etree as the grid's peer.

read FILE OUT  -- parses the grid's XML list and writes "record field-name hex-utf8" lines
write FILE     -- writes an indented UTF-8 list of records (Korean texts, an entity)
"""
import sys
import xml.etree.ElementTree as ET


def main():
    if sys.argv[1] == "read":
        root = ET.parse(sys.argv[2]).getroot()
        with open(sys.argv[3], "w") as out:
            out.write("list %s\n" % root.tag)
            for i, rec in enumerate(root):
                for field in rec:
                    out.write("%d %s %s\n" % (i, field.tag, (field.text or "").encode("utf-8").hex()))
    else:
        root = ET.Element("students")
        for name, age in (("김철수", "15"), ("이영희 & co", "14"), ("박<민>", "16")):
            rec = ET.SubElement(root, "student")
            ET.SubElement(rec, "name").text = name
            ET.SubElement(rec, "age").text = age
        ET.indent(root)
        ET.ElementTree(root).write(sys.argv[2], encoding="utf-8", xml_declaration=True)


main()
