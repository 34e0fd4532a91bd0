#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Writes the seed corpora of the shared fuzz targets into fuzz/corpus/<target>/.

Each seed is small and most carry one hostile byte, named in the comment next
to it, so that the fuzzer starts from both the good path and the edge.
Run from anywhere: python3 fuzz/shared/make_corpus.py
"""
import os
import struct

TOP = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "corpus")


def item(ident, value):
    return struct.pack("<HB", ident, len(value)) + value


def pfh(items, body=b""):
    return b"\xAA\x55" + b"".join(items) + b"\x00\x00\x00" + body


def num(ident, value, length=4):
    return item(ident, value.to_bytes(8, "little")[:length])


def write(target, name, data):
    folder = os.path.join(TOP, target)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, name), "wb") as f:
        f.write(data)


good = pfh([
    num(1, 0x1234), item(2, b"REPORT  "), item(3, b"TXT"), num(4, 0x0140),
    num(5, 700000000), num(6, 700000001), num(7, 0, 1), num(8, 0, 1),
    num(9, 0, 2), num(10, 0, 2), num(11, 0, 2), item(0x10, b"G0ABC"),
    num(0x12, 800000000), item(0x14, b"ALL"), item(0x22, b"Weekly report"),
    item(0x26, b"c:\\out\\report.txt"),
])
gateway = pfh([num(1, 0x99), num(8, 18, 1), item(0x14, b"GATEWAY"),
               item(0x28, b"G0ABC \x10\x00\x00\x00W1XY  \x00\x01\x00\x00")])

# --- header scanner -------------------------------------------------------
write("shared_pfh_scan_fuzz", "good_header", good)
write("shared_pfh_scan_fuzz", "gateway_header", gateway)
write("shared_pfh_scan_fuzz", "file_number_only", bytes.fromhex("AA55 0100 042A000000 000000"))
# Hostile byte: the title's length 0xFF runs past the end of the data.
write("shared_pfh_scan_fuzz", "length_past_end", bytes.fromhex("AA55 0100 0405000000 2200 FF4142"))
# Hostile byte: the second magic byte 0x56.
write("shared_pfh_scan_fuzz", "bad_magic", bytes.fromhex("AA56 0100 0405000000 000000"))
# Hostile bytes: a header ending in the middle of an item id.
write("shared_pfh_scan_fuzz", "cut_in_id", bytes.fromhex("AA55 0100 0405000000 22"))
# Hostile byte: an embedded zero inside the source text.
write("shared_pfh_scan_fuzz", "zero_in_text", pfh([num(1, 7), item(0x10, b"AB\x00CD")]))

# --- incremental size finder (first byte: frame length - 1) ---------------
write("shared_pfh_size_fuzz", "good_split_3", b"\x02" + good + b"body bytes")
# Hostile: frame length 1 cuts every item header and the size value apart.
write("shared_pfh_size_fuzz", "good_bytewise", b"\x00" + good)
# Hostile byte: the size item's length 6 (only 4 bytes count).
write("shared_pfh_size_fuzz", "long_size", b"\x04" + bytes.fromhex("AA55 0400 06 010203040506"))
# Hostile byte: the terminator comes before any size item.
write("shared_pfh_size_fuzz", "no_size", b"\x07" + bytes.fromhex("AA55 0100 0401000000 000000 0400 0409090909"))
# Hostile byte: a 0xFF length to skip across many frames.
write("shared_pfh_size_fuzz", "long_skip", b"\x05" + b"\xAA\x55\x02\x00\xFF" + b"x" * 255 + bytes.fromhex("0400 0400100000"))

# --- equation bodies (first byte: bit 0 chooses the browser's dialect) ----
E, B = b"\x00", b"\x01"
write("shared_equation_fuzz", "engine_mixed", E + b'FILESIZE < 5000 & SOURCE = "AB1CD" | FILETYPE = 0 }')
write("shared_equation_fuzz", "engine_brackets", E + b"( FILETYPE = 1 | FILETYPE = 2 ) & DESTINATION != ALL }")
# Hostile byte: '<' right behind the field name.
write("shared_equation_fuzz", "engine_no_space", E + b"FILESIZE<100 }")
# Hostile byte: the closing quote missing at the end of the text.
write("shared_equation_fuzz", "engine_open_quote", E + b'TITLE = "never closed')
write("shared_equation_fuzz", "browser_views", B + b"( STATUS = AUTO | STATUS = AUTO1 ) & PERCENT < 50 }")
write("shared_equation_fuzz", "browser_join", B + b"FILESIZE > 10 0 & TITLE = keps }")
# Hostile byte: ')' with no '(' open.
write("shared_equation_fuzz", "browser_no_brackets", B + b"STATUS = MINE ) }")
# Hostile bytes: brackets nested deeper than allowed.
write("shared_equation_fuzz", "deep_brackets", E + b"(" * 80 + b"TITLE = A" + b")" * 80 + b" }")

# --- TAVO.INF --------------------------------------------------------------
records = b"".join(struct.pack("<IIB", 0x100 + i, 1000 + i, s) for i, s in enumerate([0x84, 0x98, 0x83, 0x9A]))
write("shared_tavo_inf_fuzz", "four_records", records)
# Hostile: a file cut in the middle of its third record.
write("shared_tavo_inf_fuzz", "short_file", records[:22])
# Hostile byte: status 0xFF (code 15 with every flag set) on a downloaded file's record.
write("shared_tavo_inf_fuzz", "odd_status", struct.pack("<IIB", 0x200, 5, 0x83) + struct.pack("<IB", 0x200, 0xFF))
write("shared_tavo_inf_fuzz", "full_table", b"".join(struct.pack("<IIB", i + 1, 50000 - i, 0x84) for i in range(1000)))

# --- AX.25 address fields and callsign texts --------------------------------
def addr(call, ssid, last=False, c=False):
    b = bytes((ord(ch) << 1) for ch in call.ljust(6))
    return b + bytes([(ssid << 1) | 0x60 | (0x80 if c else 0) | (1 if last else 0)])

write("shared_ax25_address_fuzz", "command_field", addr("QST", 1, c=True) + addr("PACSAT", 11, last=True))
write("shared_ax25_address_fuzz", "callsign_text", b"n0call-11")
# Hostile byte: SSID 16 in the text.
write("shared_ax25_address_fuzz", "ssid_16", b"N0CALL-16")
# Hostile byte: 0xFF inside the callsign bytes (shifted right it is no letter).
write("shared_ax25_address_fuzz", "high_byte", b"\x9c\xff\x86\x82\x98\x98\x64")
# Hostile: six bytes only, one short of an address.
write("shared_ax25_address_fuzz", "short_field", b"\x9c\x60\x86\x82\x98\x98")

# --- Two-line element sets and keps store records for the orbit model --------
L1 = b"1 06251U 62025E   06176.82412014  .00008885  00000-0  12808-3 0  3985"
L2 = b"2 06251  58.0579  54.0425 0030035 139.1568 221.1854 15.56387291  6774"
write("shared_orbit_fuzz", "named_set", b"DELTA 1 DEB\r\n" + L1 + b"\r\n" + L2 + b"\r\n")
write("shared_orbit_fuzz", "deep_space", b"1 11801U          80230.29629788  .01431103  00000-0  14311-1      13\n"
      b"2 11801  46.7916 230.4354 7318036  47.4722  10.4117  2.28537848    13\n")
def tle_checksum(line):
    return sum(int(c) if c.isdigit() else c == "-" for c in line[:68]) % 10


def tle(number, inclination, node, eccentricity, perigee, anomaly, motion):
    """A set with the drag terms of L1, its check digits made good."""
    one = b"1 %05dU" % number + L1[8:68]
    two = b"2 %05d %8.4f %8.4f %07d %8.4f %8.4f %11.8f%5d" % (number, inclination, node, eccentricity, perigee,
                                                              anomaly, motion, 1234)
    return b"".join(l + b"%d\n" % tle_checksum(l.decode()) for l in (one, two))


# The deep-space model's two resonances: a geostationary orbit (one day) and
# a Molniya orbit (half a day, eccentricity 0.73).
write("shared_orbit_fuzz", "resonance_one_day", tle(26038, 0.05, 270.0, 2000, 100.0, 260.0, 1.0027))
write("shared_orbit_fuzz", "resonance_half_day", tle(7276, 62.8, 100.0, 7300000, 280.0, 15.0, 2.0056))

# Hostile: eccentricity 0.9999999, the model's edge.
write("shared_orbit_fuzz", "edge_eccentricity", L1 + b"\n" + L2[:26] + b"9999999" + L2[33:] + b"\n")
# Hostile: an exponent sign with no digit after it in the drag term.
write("shared_orbit_fuzz", "bad_exponent", L1[:53] + b" 12808- " + L1[61:] + b"\n" + L2 + b"\n")
rec = bytearray(166)
rec[0:6] = b"AO-16\0"
struct.pack_into("<HiidddddddddhhH", rec, 13, 20439, 631, 25106, 340.2183741, 2.13e-7, 98.5784, 67.9021,
                 0.0011482, 213.447, 146.5981, 14.29836527, 0.0, 94, 9999, 9999)
write("shared_orbit_fuzz", "keps_store_record", bytes(rec))
# Hostile: a mean motion of 0.00001 revolutions a day (no orbit the model can place).
struct.pack_into("<d", rec, 79, 0.00001)
write("shared_orbit_fuzz", "keps_store_slow", bytes(rec))
# keps_store_overflow (kept beside these, not written here): found by libFuzzer, a
# record with a mean motion of 0.00001 revolutions a day and denormal angles,
# whose states overflow days after the epoch; the model must refuse them.

# --- Pool payloads: version, heard time, callsign, AX.25 frame ---------------
import binascii


def broadcast_frame(pid, body):
    data = body + binascii.crc_hqx(body, 0).to_bytes(2, "big")
    return addr("QST", 1) + addr("PACSIM", 11, last=True) + bytes([0x03, pid]) + data


def pool(call, frame, version=1, heard=1700000000):
    return bytes([version]) + struct.pack("<I", heard) + bytes([len(call)]) + call + frame


FILE_FRAME = broadcast_frame(0xBB, bytes([0x00]) + struct.pack("<I", 0x101) + b"\x00\x00\x00\x00" + b"hello")
write("shared_pool_payload_fuzz", "file_frame", pool(b"N0AAA-7", FILE_FRAME))
write("shared_pool_payload_fuzz", "directory_frame", pool(b"G4XYZ", broadcast_frame(0xBD, b"\x00" * 24)))
# Hostile byte: version 2, which no station knows yet.
write("shared_pool_payload_fuzz", "version_2", pool(b"N0AAA", FILE_FRAME, version=2))
# Hostile byte: a callsign length of 200 in a payload far shorter.
write("shared_pool_payload_fuzz", "call_too_long", b"\x01\x00\x00\x00\x00\xc8N0AAA" + FILE_FRAME)
# Hostile: "-16" is no SSID.
write("shared_pool_payload_fuzz", "ssid_16", pool(b"N0AAA-16", FILE_FRAME))
# Hostile: a frame one byte longer than the longest broadcast.
write("shared_pool_payload_fuzz", "frame_too_long", pool(b"N0AAA", FILE_FRAME[:16] + b"\x00" * 512))
