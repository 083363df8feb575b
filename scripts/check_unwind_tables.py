#!/usr/bin/env python3
"""Checks the unwinder's search table (.eh_frame_hdr) of ELF programs.

The unwinder finds the FDE of a code address by a binary search over the table for the last entry that starts at or
before the address. An entry whose FDE covers no bytes (GCC writes one for an empty cold part of a function) hides
any other FDE that starts at the same address; an exception thrown in the code that FDE describes cannot be caught
and ends the program. Some linkers enter such FDEs into the table, or list one in place of the FDE of the code at
its address. This check fails when an FDE of code is not found through the table, when a zero-length entry lies in
the code of another FDE, and when an entry names an FDE of another address.

Usage: check_unwind_tables.py PROGRAM...   (exit status 1 when a program's table is unsafe)
"""

import struct
import sys

DW_EH_PE_omit = 0xFF
DW_EH_PE_absptr = 0x00
DW_EH_PE_uleb128 = 0x01
DW_EH_PE_udata2 = 0x02
DW_EH_PE_udata4 = 0x03
DW_EH_PE_udata8 = 0x04
DW_EH_PE_sleb128 = 0x09
DW_EH_PE_sdata2 = 0x0A
DW_EH_PE_sdata4 = 0x0B
DW_EH_PE_sdata8 = 0x0C
DW_EH_PE_pcrel = 0x10
DW_EH_PE_datarel = 0x30


class Image:
    """The allocated sections of an ELF64 little-endian file, addressed by virtual address."""

    def __init__(self, path):
        with open(path, "rb") as f:
            self.data = f.read()
        d = self.data
        if d[:4] != b"\x7fELF" or d[4] != 2 or d[5] != 1:
            raise ValueError("not an ELF64 little-endian file")
        shoff, = struct.unpack_from("<Q", d, 0x28)
        shentsize, shnum, shstrndx = struct.unpack_from("<HHH", d, 0x3A)
        sections = []
        for i in range(shnum):
            name, stype, flags, addr, off, size = struct.unpack_from("<IIQQQQ", d, shoff + i * shentsize)
            sections.append((name, stype, addr, off, size))
        strtab_off = sections[shstrndx][3]
        self.sections = {}
        for name, stype, addr, off, size in sections:
            end = d.index(b"\0", strtab_off + name)
            self.sections[d[strtab_off + name:end].decode()] = (addr, off, size, stype)

    def offset(self, addr):
        for a, off, size, stype in self.sections.values():
            if a and a <= addr < a + size and stype != 8:  # 8: NOBITS
                return off + addr - a
        raise ValueError("address 0x%x is in no section of the file" % addr)


# struct formats of the pointer encodings of a fixed size
FIXED_SIZE = {
    DW_EH_PE_absptr: "<Q",
    DW_EH_PE_udata8: "<Q",
    DW_EH_PE_sdata8: "<q",
    DW_EH_PE_udata4: "<I",
    DW_EH_PE_sdata4: "<i",
    DW_EH_PE_udata2: "<H",
    DW_EH_PE_sdata2: "<h",
}


def read_leb(d, pos, signed):
    result = shift = 0
    while True:
        b = d[pos]
        pos += 1
        result |= (b & 0x7F) << shift
        shift += 7
        if b < 0x80:
            if signed and b & 0x40:
                result -= 1 << shift
            return result, pos


def read_uleb(d, pos):
    return read_leb(d, pos, False)


def read_encoded(d, pos, enc, pc, datarel):
    """Value and next position of a pointer with a DW_EH_PE encoding; pc is the field's own address."""
    fmt = enc & 0x0F
    if fmt in FIXED_SIZE:
        code = FIXED_SIZE[fmt]
        v, = struct.unpack_from(code, d, pos)
        n = struct.calcsize(code)
    elif fmt in (DW_EH_PE_uleb128, DW_EH_PE_sleb128):
        v, end = read_leb(d, pos, fmt == DW_EH_PE_sleb128)
        n = end - pos
    else:
        raise ValueError("pointer encoding 0x%x" % enc)
    app = enc & 0x70
    if app == DW_EH_PE_pcrel:
        v += pc
    elif app == DW_EH_PE_datarel:
        v += datarel
    elif app != 0:
        raise ValueError("pointer application 0x%x" % enc)
    return v & 0xFFFFFFFFFFFFFFFF, pos + n


def fde_range(img, fde_addr, cie_encodings):
    """Start and length of the code that the FDE at fde_addr describes."""
    d = img.data
    pos = img.offset(fde_addr)
    length, = struct.unpack_from("<I", d, pos)
    if length == 0xFFFFFFFF:
        raise ValueError("64-bit FDE at 0x%x" % fde_addr)
    cie_ptr, = struct.unpack_from("<I", d, pos + 4)
    cie_addr = fde_addr + 4 - cie_ptr
    enc = cie_encodings.get(cie_addr)
    if enc is None:
        enc = cie_encodings[cie_addr] = cie_fde_encoding(img, cie_addr)
    field = pos + 8
    start, field2 = read_encoded(d, field, enc, fde_addr + 8, 0)
    size, _ = read_encoded(d, field2, enc & 0x0F, 0, 0)
    return start, size


def cie_fde_encoding(img, cie_addr):
    d = img.data
    pos = img.offset(cie_addr)
    version = d[pos + 8]
    aug_end = d.index(b"\0", pos + 9)
    aug = d[pos + 9:aug_end].decode()
    p = aug_end + 1
    _, p = read_uleb(d, p)  # code alignment
    _, p = read_leb(d, p, True)  # data alignment
    if version == 1:
        p += 1
    else:
        _, p = read_uleb(d, p)
    enc = DW_EH_PE_absptr
    if aug.startswith("z"):
        _, p = read_uleb(d, p)
        for c in aug[1:]:
            if c == "R":
                enc = d[p]
                p += 1
            elif c == "L":
                p += 1
            elif c == "P":
                # Only the personality pointer's size matters here: read it by its format alone.
                _, p = read_encoded(d, p + 1, d[p] & 0x0F, 0, 0)
            elif c in "SB":
                pass
            else:
                break
    return enc


def all_fdes(img, encodings):
    """Start and length of every FDE in .eh_frame."""
    addr, off, size, _ = img.sections[".eh_frame"]
    d = img.data
    pos = off
    end = off + size
    while pos + 4 <= end:
        length, = struct.unpack_from("<I", d, pos)
        if length == 0:
            break
        if length == 0xFFFFFFFF:
            raise ValueError("64-bit .eh_frame record")
        record_id, = struct.unpack_from("<I", d, pos + 4)
        if record_id != 0:
            yield fde_range(img, addr + pos - off, encodings)
        pos += 4 + length


def check(path):
    img = Image(path)
    if ".eh_frame_hdr" not in img.sections:
        return ["no .eh_frame_hdr"]
    hdr_addr, hdr_off, _, _ = img.sections[".eh_frame_hdr"]
    d = img.data
    version, eh_ptr_enc, count_enc, table_enc = d[hdr_off:hdr_off + 4]
    if version != 1:
        return ["unknown .eh_frame_hdr version %d" % version]
    pos = hdr_off + 4
    _, pos = read_encoded(d, pos, eh_ptr_enc, hdr_addr + (pos - hdr_off), hdr_addr)
    count, pos = read_encoded(d, pos, count_enc, hdr_addr + (pos - hdr_off), hdr_addr)
    if table_enc == DW_EH_PE_omit:
        return ["no search table"]
    entries = []
    for _ in range(count):
        start, pos = read_encoded(d, pos, table_enc, hdr_addr + (pos - hdr_off), hdr_addr)
        fde, pos = read_encoded(d, pos, table_enc, hdr_addr + (pos - hdr_off), hdr_addr)
        entries.append((start, fde))
    encodings = {}
    problems = []
    listed = {}
    for start, fde in entries:
        begin, size = fde_range(img, fde, encodings)
        if begin != start:
            problems.append("entry 0x%x names an FDE that starts at 0x%x" % (start, begin))
        listed[start] = size
    # Every FDE of code must be found: its address listed with an FDE of code, not a zero-length one.
    for start, size in all_fdes(img, encodings):
        if size and listed.get(start, 0) == 0:
            problems.append("the FDE of the code at 0x%x is not found: %s" %
                            (start, "a zero-length FDE is listed there" if start in listed else "not listed"))
    # A zero-length entry inside the code of another FDE hides it from the addresses after it.
    covered_to = 0
    for start in sorted(listed):
        if listed[start] == 0 and start < covered_to:
            problems.append("a zero-length FDE at 0x%x hides the FDE of the code there" % start)
        covered_to = max(covered_to, start + listed[start])
    return problems


def main(argv):
    bad = 0
    for path in argv[1:]:
        try:
            problems = check(path)
        except (OSError, ValueError, IndexError, struct.error) as e:
            problems = ["cannot be read: %s" % e]
        if problems:
            bad += 1
            print("%s: %d unsafe entries of the unwind table" % (path, len(problems)))
            for p in problems[:10]:
                print("  " + p)
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
