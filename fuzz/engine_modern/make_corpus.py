#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Seeds for engine_modern_fuzz: what a modern server sends, each seed valid
so the fuzzer starts from frames the station takes, in the input format of
modern_fuzz.cpp. Writes into fuzz/corpus/engine_modern_fuzz."""
import os
import struct
import sys

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "corpus", "engine_modern_fuzz")


def address(call, last=False):
    name, _, ssid = call.partition("-")
    b = bytes((ord(c) << 1) for c in name.ljust(6)[:6])
    # Both command/response bits and the reserved bits 0, as these servers send.
    return b + bytes([(int(ssid or 0) << 1) | (1 if last else 0)])


def frame(to, frm, control, rest=b""):
    return address(to) + address(frm, True) + bytes([control]) + rest


def crc(data):
    c = 0
    for byte in data:
        c ^= byte << 8
        for _ in range(8):
            c = ((c << 1) ^ 0x1021) if c & 0x8000 else (c << 1)
            c &= 0xFFFF
    return c


def broadcast(pid, info):
    return frame("QST-1", "SAT1-11", 0x03, bytes([pid]) + info + struct.pack(">H", crc(info)))


def item(ident, value):
    return struct.pack("<HB", ident, len(value)) + value


def pfh(number, upload, body=b"Hello\r\n"):
    items = [item(1, struct.pack("<I", number)), item(2, b"NOTE    "), item(3, b"TXT"),
             item(4, struct.pack("<I", 0)), item(5, struct.pack("<I", upload)), item(6, struct.pack("<I", upload)),
             item(7, b"\0"), item(8, b"\0"), item(9, b"\0\0"), item(10, b"\0\0"), item(11, b"\0\0"),
             item(16, b"W1AW"), item(17, b"W1AW  "), item(18, struct.pack("<I", upload)), item(20, b"G0ABC"),
             item(34, b"A note for the fuzzer, long enough to need two fragments " * 2)]
    header = b"\xaa\x55" + b"".join(items) + b"\0\0\0"
    size = len(header) + len(body)
    header = header.replace(item(4, struct.pack("<I", 0)), item(4, struct.pack("<I", size)), 1)
    header = header.replace(item(11, b"\0\0"), item(11, struct.pack("<H", len(header))), 1)
    return header, header + body


def directory(flags, number, offset, t_old, t_new, fragment):
    return broadcast(0xBD, struct.pack("<BIIII", flags, number, offset, t_old, t_new) + fragment)


def file_piece(flags, number, offset, data):
    return broadcast(0xBB, struct.pack("<BIB", flags, number, 0) + struct.pack("<I", offset)[:3] + data)


def records(frames, wait=False):
    out = b""
    for f in frames:
        out += struct.pack("<H", len(f) | (0x8000 if wait else 0)) + f
    return bytes([1]) + out


def main():
    os.makedirs(OUT, exist_ok=True)
    up = 1750000000 - 600
    header, whole = pfh(0x123, up)
    half = len(header) // 2
    seeds = {
        "readers": bytes([0]) + header,
        "queue_text": bytes([0]) + b"PB G0ABC W1AW/D\0",
        "directory_two_fragments": records([directory(0, 0x123, 0, 0, up, header[:half]),
                                            directory(0, 0x123, half, 0, up, header[half:])]),
        "file_pieces": records([file_piece(0, 0x123, 0, whole[:191]), file_piece(0x20, 0x123, 191, whole[191:])]),
        "texts": records([frame("PBLIST", "SAT1-11", 0x03, b"\xf0PB Empty\0"),
                          frame("PBLIST", "SAT1-11", 0x03, b"\xf0PB G0ABC W1AW/D\0"),
                          frame("PBSHUT", "SAT1-11", 0x03, b"\xf0PB Closed.\0"),
                          frame("BBSTAT", "SAT1-12", 0x03, b"\xf0Open: A\0"),
                          frame("G0ABC", "SAT1-11", 0x03, b"\xbbNO -2 G0ABC\0")], wait=True),
        "link": records([frame("BBSTAT", "SAT1-12", 0x03, b"\xf0Open: A\0"),
                         frame("G0ABC", "SAT1-12", 0x73),
                         frame("G0ABC", "SAT1-12", 0x10, b"\xf0" + bytes([8, 2]) + struct.pack("<I", 1750000000)
                               + b"\x07\0\0\0"),
                         frame("G0ABC", "SAT1-12", 0x31)], wait=True),
    }
    for name, data in seeds.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)
    return 0


if __name__ == "__main__":
    sys.exit(main())
