#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seeds of shared_filing_fuzz into fuzz/corpus/shared_filing_fuzz/.

Each seed is a download: a PACSAT file header, then a short body. The names
and addresses in the headers are the hostile part, named next to each.
Run from anywhere: python3 fuzz/filing/make_corpus.py
"""
import os
import struct

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "corpus", "shared_filing_fuzz")


def item(ident, value):
    return struct.pack("<HB", ident, len(value)) + value


def num(ident, value, length=4):
    return item(ident, value.to_bytes(8, "little")[:length])


def text(ident, value, length=None):
    raw = value.encode("latin-1")
    return item(ident, raw.ljust(length, b" ") if length else raw)


def download(number, name, ext, file_type, destination, title, user_name=None, body=b"Hello from the air\r\n"):
    items = [num(0x01, number), text(0x02, name, 8), text(0x03, ext, 3), num(0x04, 0), num(0x08, file_type, 1),
             text(0x10, "G4ABC"), text(0x14, destination), text(0x22, title)]
    if user_name is not None:
        items.append(text(0x26, user_name))
    header = b"\xAA\x55" + b"".join(items)
    # The body offset counts its own item and the terminator.
    header += num(0x0B, len(header) + 5 + 3, 2) + b"\x00\x00\x00"
    return header + body


SEEDS = {
    # a plain message to this station, to ALL, a BBS message (type 0 with a BBS name)
    "mine": download(0x1A2, "HELLO", "TXT", 0, "N0CALL", "hi"),
    "to_all": download(0x1A3, "NEWS", "TXT", 2, "ALL", "bulletin"),
    "keps": download(0x1A4, "AMSAT", "2LN", 8, "KEPS", "elements"),
    "picture": download(0x1A5, "PIC1", "GIF", 15, "ALL", "a picture", body=b"GIF89a" + bytes(40)),
    "bbs": download(0x1A6, "BBS", "MSG", 0, "N0CALL@GB7XYZ", "via bbs"),
    # names that must not be used as they stand
    "dotdot": download(0x1A7, "..", "", 0, "N0CALL", "x", user_name="../../.bashrc"),
    "station_own": download(0x1A8, "TAVO", "INF", 0, "ALL", "x", user_name="tavo.inf"),
    "other_number": download(0x1A9, "1B0", "GIF", 15, "ALL", "x", user_name="1B0.GIF"),
    "control_byte": download(0x1AA, "A\x01B", "TXT", 0, "ALL", "x", user_name="a\x01b.txt"),
    "slash": download(0x1AB, "A/B", "TXT", 0, "N0CALL", "x", user_name="dir/file.txt"),
    "long": download(0x1AC, "LONG", "TXT", 0, "ALL", "x", user_name="L" * 120),
    "leading_dash": download(0x1AD, "-RF", "", 0, "ALL", "x", user_name="-rf"),
    "suite_kind": download(0x1AE, "MAIL", "OUT", 0, "ALL", "x", user_name="mail.out"),
    # a header cut short of its terminator
    "cut": download(0x1AF, "CUT", "TXT", 0, "ALL", "x")[:30],
}

os.makedirs(OUT, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
