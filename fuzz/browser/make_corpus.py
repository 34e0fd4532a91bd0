#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpora of the browser's fuzz targets into fuzz/corpus/."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
corpus = os.path.join(here, "..", "corpus")


def item(i, b):
    return struct.pack("<HB", i, len(b)) + b


def record(number, dest=b"ALL", ftype=0):
    return (b"\xaa\x55" + item(1, struct.pack("<I", number)) + item(2, b"NAME    ") + item(3, b"TXT")
            + item(4, struct.pack("<I", 1000)) + item(8, bytes([ftype])) + item(0x10, b"g0abc")
            + item(0x14, dest) + item(0x22, b"Title") + item(0x26, b"C:\\DIR\\USERNAME.TXT") + b"\x00\x00\x00")


def write(target, name, data):
    d = os.path.join(corpus, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


write("browser_store_fuzz", "two_records", record(0x100) + record(0x200, b"G4KLX", 2))
write("browser_store_fuzz", "cut_in_value", record(0x100)[:-9])
write("browser_store_fuzz", "bad_magic", b"\xaa\x54" + record(0x100)[2:])
# A hole list: flags, reserved, size, count, then holes.
write("browser_store_fuzz", "hole_list", b"\x01\x00" + struct.pack("<IH", 1000, 2) + struct.pack("<IIII", 0, 100, 500, 1000))
write("browser_eqn_fuzz", "views", b"[Mine]{STATUS = MINE }\n[Big]{FILESIZE > 50000 & FILETYPE = 0 }\n")
write("browser_eqn_fuzz", "brackets", b"[Y]{ ( STATUS = AUTO | STATUS = AUTO1 ) & PERCENT < 50 }[S]{ FILETYPE = 0 ) }")
write("browser_eqn_fuzz", "quotes", b'[Q]{TITLE = "keps" }[E]{TITLE = "" }[L]{' + b"KEYWORDS = " + b"x" * 60 + b" }")
