#!/usr/bin/python3
"""Writes form templates and their data tables from a JSON description, independently of the program's own table
layer: dBase III tables, .MEM variable files and single-page NTX indexes, byte by byte from the formats.

usage: form_template_writer.py DESCRIPTION.json

Description: {"files": [ITEM...]}, each ITEM one of
  {"dbf": PATH, "fields": [[NAME, TYPE, LEN, DEC]...], "records": [[VALUE...]...]}
  {"mem": PATH, "vars": [[NAME, TYPE, VALUE]...]}                TYPE "C", "N" (VALUE [number, width, dec]), "L"
  {"ntx": PATH, "key": EXPR, "size": N, "keys": [[KEY, RECNO]...]}
Texts are written in code page 852; a text may carry raw bytes as \\u00XX escapes below 0x20 (control codes).
"""
import json
import struct
import sys


def cp852(text):
    return text.encode("cp852")


def write_dbf(item):
    fields = item["fields"]
    records = item["records"]
    record_len = 1 + sum(f[2] for f in fields)
    header_len = 32 + 32 * len(fields) + 1
    out = bytearray()
    out += struct.pack("<BBBBIHH", 0x03, 124, 12, 1, len(records), header_len, record_len)
    out += bytes(20)
    for name, ftype, flen, fdec in fields:
        out += name.encode("ascii").ljust(11, b"\0")
        out += ftype.encode("ascii")
        out += bytes(4)
        out += struct.pack("<BB", flen, fdec)
        out += bytes(14)
    out += b"\r"
    for rec in records:
        out += b" "
        for (name, ftype, flen, fdec), value in zip(fields, rec):
            if ftype == "C":
                raw = cp852(value)[:flen]
                out += raw.ljust(flen, b" ")
            elif ftype == "N":
                text = "" if value is None else ("%.*f" % (fdec, value))
                out += text.rjust(flen).encode("ascii")[:flen]
            elif ftype == "L":
                out += b"T" if value else b"F"
            elif ftype == "D":
                out += value.encode("ascii").ljust(8)
            else:
                raise ValueError("field type " + ftype)
    out += b"\x1a"
    with open(item["dbf"], "wb") as f:
        f.write(out)


def write_mem(item):
    out = bytearray()
    for name, vtype, value in item["vars"]:
        head = bytearray(32)
        head[0:len(name)] = name.upper().encode("ascii")
        if vtype == "C":
            data = cp852(value) + b"\0"
            head[11] = 0xC3
            head[16] = len(data) & 0xFF
            head[17] = len(data) >> 8
        elif vtype == "N":
            number, width, dec = value
            data = struct.pack("<d", float(number))
            head[11] = 0xCE
            head[16] = width
            head[17] = dec
        elif vtype == "L":
            data = b"\x01" if value else b"\x00"
            head[11] = 0xCC
            head[16] = 1
        else:
            raise ValueError("variable type " + vtype)
        out += head + data
    out += b"\x1a"
    with open(item["mem"], "wb") as f:
        f.write(out)


def write_ntx(item):
    size = item["size"]
    keys = sorted((cp852(k).ljust(size, b" ")[:size], r) for k, r in item["keys"])
    max_items = 1020 // (size + 10) - 1
    max_items -= max_items % 2
    if len(keys) > max_items:
        raise ValueError("more keys than one page holds")
    item_size = size + 8
    head = bytearray(1024)
    struct.pack_into("<HHIIHHHHH", head, 0, 6, 1, 1024, 0, item_size, size, 0, max_items, max_items // 2)
    expr = item["key"].encode("ascii")
    head[22:22 + len(expr)] = expr
    page = bytearray(1024)
    base = 2 + 2 * (max_items + 1)
    struct.pack_into("<H", page, 0, len(keys))
    for i in range(max_items + 1):
        struct.pack_into("<H", page, 2 + 2 * i, base + i * item_size)
    for i, (key, recno) in enumerate(keys):
        at = base + i * item_size
        struct.pack_into("<II", page, at, 0, recno)
        page[at + 8:at + 8 + size] = key
    with open(item["ntx"], "wb") as f:
        f.write(head + page)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        description = json.load(f)
    for item in description["files"]:
        if "dbf" in item:
            write_dbf(item)
        elif "mem" in item:
            write_mem(item)
        elif "ntx" in item:
            write_ntx(item)
        else:
            raise ValueError("unknown item")


if __name__ == "__main__":
    main()
