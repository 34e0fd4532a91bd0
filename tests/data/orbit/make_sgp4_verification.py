#!/usr/bin/python3
"""Extracts a few cases of the published SGP4 verification set (the element
sets and the expected TEME states of the revised Spacetrack Report #3, as
Debian's python3-sgp4 ships them) into sgp4_verification.txt.

Output: for each case a line "case NAME", its line 1 and line 2, then rows
"MINUTES X Y Z VX VY VZ" (km, km/s). Run: ./make_sgp4_verification.py
"""
import os

SRC = "/usr/lib/python3/dist-packages/sgp4"
# catalog number -> what the case exercises; rows picked by time (minutes)
CASES = {
    5: ("near-earth, e=0.186", [0.0, 360.0, 4320.0]),
    6251: ("near-earth, moderate drag", [0.0, 1440.0, 2880.0]),
    28057: ("near-earth, e below 1e-4 (drag terms dropped)", [0.0, 720.0, 2880.0]),
    4632: ("deep space, low inclination (Lyddane), before epoch", [-5184.0, -4896.0]),
    8195: ("deep space, 12-hour resonance, e 0.65..0.7", [0.0, 1440.0, 2880.0]),
    9880: ("deep space, 12-hour resonance, e 0.7..0.715", [0.0, 2880.0]),
    11801: ("deep space, original SDP4 case", [0.0, 1440.0]),
    14128: ("deep space, 24-hour resonance, low inclination", [0.0, 1200.0, 2880.0]),
    16925: ("deep space, perigee below 98 km", [0.0, 1440.0]),
    23599: ("deep space, Lyddane node past 280 minutes", [0.0, 300.0, 720.0]),
    28626: ("deep space, 24-hour resonance, inclination goes negative", [0.0, 1200.0, 1440.0]),
}

def main():
    sets = {}
    line1 = None
    with open(os.path.join(SRC, "SGP4-VER.TLE")) as f:
        for line in f:
            if line.startswith("1 "):
                line1 = line[:69]
            elif line.startswith("2 "):
                sets[int(line[2:7])] = (line1, line[:69])
    rows = {}
    cat = None
    with open(os.path.join(SRC, "tcppver.out")) as f:
        for line in f:
            if "xx" in line:
                cat = int(line.split()[0])
                continue
            v = line.split()
            if cat in CASES and float(v[0]) in CASES[cat][1]:
                rows.setdefault(cat, []).append(" ".join(v[:7]))
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "sgp4_verification.txt"), "w") as out:
        for cat, (what, _) in CASES.items():
            out.write("case %05d %s\n%s\n%s\n" % (cat, what, sets[cat][0], sets[cat][1]))
            for r in rows[cat]:
                out.write(r + "\n")

main()
