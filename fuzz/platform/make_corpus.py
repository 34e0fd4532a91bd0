#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpora of the platform fuzz targets into fuzz/corpus/."""
import os
import struct

top = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "corpus")


def write(target, name, data):
    d = os.path.join(top, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


# Profiles: a plain file, CRLF, duplicate sections and keys, hostile lines.
write("platform_profile_fuzz", "plain",
      b"[General]\nSatellites=2\n\n[Satellite 1]\nName=AO-16\nCallsign = \"PACSAT-11\"\n")
write("platform_profile_fuzz", "crlf", b"[General]\r\nSatellites=70000\r\n[TAVO]\r\nLeft=-5")
write("platform_profile_fuzz", "duplicates",
      b"[satellite 1]\nname=first\nNAME=second\n[Satellite 1]\nName=third\n")
write("platform_profile_fuzz", "hostile",  # unclosed section, '=' only, NUL, lone CR
      b"[Satellite 1\n=\nName\x00=x\r\r\n;[General]\n[]\n  [ TAVO ]  x\n")


def bus_frame(kind, seq, msg, wparam, lparam, payload=b""):
    if kind == 3:
        body = struct.pack("<BIi", 3, seq, lparam)
    else:
        body = struct.pack("<BIIIiI", kind, seq, msg, wparam, lparam, len(payload)) + payload
    return struct.pack("<I", len(body)) + body


write("platform_bus_frame_fuzz", "send", bus_frame(1, 1, 0x400 + 1000, 0, 0))
write("platform_bus_frame_fuzz", "post_entry", bus_frame(2, 2, 0x400 + 1002, 0, 0, bytes(range(183))))
write("platform_bus_frame_fuzz", "reply_then_partial", bus_frame(3, 7, 0, 0, -1) + b"\x20\x00\x00")
write("platform_bus_frame_fuzz", "payload_length_lies",  # says 255 bytes, carries 2
      struct.pack("<I", 23) + struct.pack("<BIIIiI", 1, 1, 2, 3, 4, 255) + b"ab")


def s(text):
    return struct.pack("<H", len(text)) + text


def dde_frame(body):
    return struct.pack("<I", len(body)) + body


write("platform_dde_frame_fuzz", "connect_request",
      dde_frame(b"\x01" + s(b"Receive")) + dde_frame(b"\x04" + s(b"TLM") + s(b"AX25KISS")))
write("platform_dde_frame_fuzz", "advise",
      dde_frame(b"\x11" + s(b"TLM") + s(b"AX25KISS") + struct.pack("<I", 5) + b"\xc0\x00\xdb\xdc\xc0"))
write("platform_dde_frame_fuzz", "reply", dde_frame(b"\x10\x03" + struct.pack("<I", 1) + b"x"))
write("platform_dde_frame_fuzz", "string_too_long", dde_frame(b"\x01" + struct.pack("<H", 900) + b"Rec"))
