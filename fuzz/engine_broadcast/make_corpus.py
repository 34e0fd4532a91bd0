#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed inputs of engine_reception_fuzz into fuzz/corpus/engine_reception_fuzz/.

Each seed names the hostile part it carries."""
import os
import struct

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "..", "corpus", "engine_reception_fuzz")
os.makedirs(out, exist_ok=True)


def item(i, v):
    return struct.pack("<HB", i, len(v)) + v


def header(number, title=b"T", extra=b"", destination=b"ALL"):
    return (b"\xaa\x55" + item(1, struct.pack("<I", number)) + item(4, struct.pack("<I", 900)) +
            item(0x10, b"AB1CD") + item(0x14, destination) + item(0x22, title) + extra + b"\0\0\0")


def dir_frame(flags, number, offset, t_old, t_new, fragment):
    return struct.pack("<BIIII", flags, number, offset, t_old, t_new) + fragment + b"\0\0"


def file_frame(flags, number, offset, data):
    return struct.pack("<BIBHB", flags, number, 0, offset & 0xFFFF, offset >> 16) + data + b"\0\0"


def frames(*fs):
    body = b""
    for kind, f in fs:
        body += struct.pack("<H", len(f) | (0x8000 if kind == "file" else 0)) + f
    return b"\x02" + body


now = 1000000000
seeds = {
    # A good entry, then one whose span runs backwards.
    "dir_entries": frames(("dir", dir_frame(0x20, 0x100, 0, now - 500, now - 400, header(0x100))),
                          ("dir", dir_frame(0x20, 0x101, 0, now - 100, now - 900, header(0x101)))),
    # A gateway entry whose index records run out of order.
    "gateway_entry": frames(("dir", dir_frame(0x20, 0x102, 0, now - 50, now - 40, header(
        0x102, destination=b"GATEWAY", extra=item(8, b"\x12") + item(0x28, b"G0ABC \x00\x10\x00\x00G0ABC \x00\x08\x00\x00"))))),
    # A file's header with a size, then a length field that lies.
    "file_frames": frames(("file", file_frame(0x02, 0x200, 0, header(0x200))),
                          ("file", file_frame(0x03, 0x200, 300, struct.pack("<H", 400 << 3) + b"x" * 20))),
    # A hole list with a count of 3 and one hole, holes backwards.
    "short_hol": b"\x00" + struct.pack("<BBIH", 1, 0, 900, 3) + struct.pack("<II", 800, 100),
    # A directory hole list that claims 65535 holes.
    "huge_dhl": b"\x01" + struct.pack("<H", 0xFFFF) + struct.pack("<II", 5, 1),
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
