#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Seeds for engine_services_fuzz in fuzz/corpus/engine_services_fuzz/.

First byte: 0 keps text, 1 telemetry frame, 2 poke. The hostile part of
each seed is named beside it."""
import os

here = os.path.dirname(os.path.abspath(__file__))
out = os.path.join(here, "..", "corpus", "engine_services_fuzz")
os.makedirs(out, exist_ok=True)

line1 = "1 25544U 98067A   20045.18587073  .00000950  00000-0  25302-4 0  9990"
line2 = "2 25544  51.6443 242.0161 0004885 264.6060 207.3845 15.49165514212791"
seeds = {
    "keps_good": b"\x00" + f"ISS\n{line1}\n{line2}\n".encode(),
    # carriage returns before each line feed
    "keps_crlf": b"\x00" + f"ISS\r\n{line1}\r\n{line2}\r\n".encode(),
    # line 2 cut off in the middle of its columns
    "keps_short_line2": b"\x00" + f"ISS\n{line1}\n{line2[:30]}".encode(),
    # a catalog number beyond 16 bits, an exponent in the decay rate
    "keps_big_catalog": b"\x00" + f"BIG\n{line1.replace('25544', '99999').replace('.00000950', '-1.5e+300')}\n{line2}\n".encode(),
    # a name line with no line feed at all
    "keps_one_line": b"\x00" + b"N" * 200,
    # a telemetry frame full of FEND and FESC bytes
    "tlm_escapes": b"\x01" + bytes([0xA8, 0x98, 0x9A, 0x40, 0x40, 0x40, 0xE0]) + bytes([0xC0, 0xDB] * 40),
    # a frame that fills the slot exactly (345 plain bytes)
    "tlm_limit": b"\x01" + b"A" * 345,
    # a poke with a NUL inside and more than 100 bytes
    "poke_long": b"\x02" + b"hello\x00" + b"p" * 200,
}
for name, data in seeds.items():
    with open(os.path.join(out, name), "wb") as f:
        f.write(data)
