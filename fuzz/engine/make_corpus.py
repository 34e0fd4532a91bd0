#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpus of engine_kiss_dispatch_fuzz: KISS streams of the
frames the dispatch routes (the first byte of each file is the option byte)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'corpus', 'engine_kiss_dispatch_fuzz')


def addr(call, ssid=0, last=False):
    c = call.ljust(6)[:6]
    return bytes(ord(ch) << 1 for ch in c) + bytes([0x60 | (ssid << 1) | (1 if last else 0)])


def kiss(frame, kind=0):
    out = bytearray([0xC0, kind])
    for b in frame:
        out += {0xC0: b'\xdb\xdc', 0xDB: b'\xdb\xdd'}.get(b, bytes([b]))
    return bytes(out + b'\xc0')


def xmodem(data):
    crc = 0
    for b in data:
        crc ^= b << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else crc << 1
            crc &= 0xFFFF
    return data + struct.pack('>H', crc)


def arc(data):
    crc = 0
    for b in data:
        crc ^= b
        for _ in range(8):
            crc = (crc >> 1) ^ 0xA001 if crc & 1 else crc >> 1
    return data + struct.pack('<H', crc)


def ui(dst, dssid, src, sssid, pid, payload):
    return addr(dst, dssid) + addr(src, sssid, True) + bytes([0x03, pid]) + payload


seeds = {
    'file_broadcast': (0, kiss(ui('QST', 1, 'SAT1', 11, 0xBB, xmodem(bytes(range(64))))) ),
    'directory_broadcast': (1, kiss(ui('QST', 1, 'SAT1', 11, 0xBD, xmodem(b'\xaa\x55' + bytes(40))))),
    'status': (8, kiss(ui('STATUS', 0, 'SAT1', 12, 0xF0, b'B:12345 Open ABCD\r\n'))),
    'telemetry_clock': (2, kiss(ui('TLM', 0, 'SAT1', 12, 0xF0, struct.pack('<I', 1000000030) + b'\x01\x02'))),
    'keps': (0, kiss(ui('KEPSET', 0, 'SAT1', 12, 0xF0, b'1 20437U 90005D\x1a'))),
    'smack': (4, bytes([0xC0]) + arc(b'\x80' + ui('PBLIST', 0, 'SAT1', 11, 0xF0, b'PB: Empty.')) + b'\xc0'),
    'foreign': (16, b''.join(kiss(ui('QST', 1, 'N0CALL', 2, 0xF0, b'x')) for _ in range(6))),
    'unknown_type': (0, kiss(b'\x01\x02\x03', 0x10) + kiss(b'\x01', 0x06)),
    'oversized': (255, b'\xc0\x00' + bytes(2100) + b'\xc0'),
}

os.makedirs(OUT, exist_ok=True)
for name, (option, body) in seeds.items():
    with open(os.path.join(OUT, name), 'wb') as f:
        f.write(bytes([option]) + body)
