#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpus of engine_files_fuzz: one plausible file of each
kind the engine reads back (the first byte of each seed names the kind), and
the damaged forms a crash leaves (cut short, counts beyond the data)."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, '..', 'corpus', 'engine_files_fuzz')
ROOT = os.path.join(HERE, '..', '..')

INI = (b'[General]\r\nSatellites=2\r\nComms Settings=1\r\nAuto Save=30\r\n'
       b'[Station]\r\nCallsign=G0ABC\r\n'
       b'[Satellite 1]\r\nName=PACSIM\r\nSatellite Directory=C:\\SAT\r\nComms Setting=SIM\r\n'
       b'BBS Callsign=PACSIM-12\r\nBdcst Callsign=PACSIM-11\r\nMax Request=-1\r\n'
       b'[Satellite 2]\r\nName=\r\nBBS Callsign=\r\n'
       b'[Comms 1]\r\nName=SIM\r\nPort=99999\r\nTNC Type=77\r\nSpeed=-9600\r\n')
TNC = b'mycall N0CALL\r\n' + b'x' * 250 + b'\r\nkiss on\n\n\rrestart'
TLE = (b'PACSIM\n1 99999U 26001A   26001.50000000  .00000100  00000-0  10000-3 0  9991\n'
       b'2 99999  98.0000 100.0000 0010000  90.0000 270.0000 14.50000000    13\n')


def holes(pairs):
    return b''.join(struct.pack('<II', a, b) for a, b in pairs)


seeds = {
    'ini': (0, INI),
    'ini_cut': (0, INI[:97]),
    'tnc': (1, TNC),
    'eqn_cut': (2, open(os.path.join(ROOT, 'resources', 'TAVO.EQN'), 'rb').read()[:1500]),
    'eqn_bad': (2, b'[PRIORITY]\n{ (TO == "N0CALL") && (SIZE < }\n[NEVER]\n{ ((((((((((( }\n[AUTO'),
    'kep_empty_store': (3, struct.pack('<H', 8300) + bytes(8300) + TLE),
    'kep_short_store': (3, struct.pack('<H', 166) + b'PACSIM'.ljust(166, b'\0') + TLE),
    'inf_cut': (4, bytes([0x7F] * 13)),
    'dhl': (5, struct.pack('<H', 3) + holes([(10, 20), (5, 30), (100, 0xFFFFFFFF)])),
    'dhl_count_beyond': (5, struct.pack('<H', 60000) + holes([(1, 2)])),
    'hol': (6, bytes([1, 0]) + struct.pack('<IH', 5000, 2) + holes([(0, 16), (4000, 5000)])),
    'hol_cut': (6, bytes([0, 0]) + struct.pack('<IH', 0, 400) + holes([(50, 60)])),
}

os.makedirs(OUT, exist_ok=True)
for name, (kind, data) in seeds.items():
    with open(os.path.join(OUT, name), 'wb') as f:
        f.write(bytes([kind]) + data)
