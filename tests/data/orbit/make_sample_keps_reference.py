#!/usr/bin/python3
"""Reference positions of the suite's sample keps (tests/data/keps/*.txt, the
Verbose layout) computed with Debian's python3-sgp4 (WGS-72, improved mode),
written to sample_keps_reference.txt.

The elements go into the model exactly as the keps store holds them (no
drag term: the store has none, so bstar is 0). Rows: "NAME CATALOG MINUTES
X Y Z" (km, TEME) at the epoch and seven days after it.
Run: ./make_sample_keps_reference.py
"""
import glob
import math
import os

from sgp4.api import Satrec, WGS72

LABELS = {
    "Satellite:": "name", "Catalog number:": "catalog", "Epoch time:": "epoch",
    "Inclination:": "incl", "RA of node:": "raan", "Eccentricity:": "ecc",
    "Arg of perigee:": "argp", "Mean anomaly:": "ma", "Mean motion:": "mm",
    "Decay rate:": "ndot",
}

def blocks(path):
    found = []
    cur = None
    for line in open(path):
        line = line.rstrip("\r\n")
        for label, key in LABELS.items():
            if line.startswith(label):
                value = line[len(label):].strip()
                if key == "name":
                    cur = {"name": value[:12]}
                    found.append(cur)
                elif cur is not None:
                    cur[key] = value.split()[0]
    return found

def julian_jan1(year):
    y = year - 1
    return 1721425.5 + 365 * y + y // 4 - y // 100 + y // 400

def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = open(os.path.join(here, "sample_keps_reference.txt"), "w")
    seen = set()
    for path in sorted(glob.glob(os.path.join(here, "..", "keps", "*.txt"))):
        for b in blocks(path):
            if b["name"] in seen:
                continue
            seen.add(b["name"])
            e = float(b["epoch"])
            yy = int(e / 1000)
            day = e - 1000 * yy
            year = 2000 + yy if yy < 57 else 1900 + yy
            jd = julian_jan1(year) + day - 1.0
            xpdotp = 1440.0 / (2.0 * math.pi)
            sat = Satrec()
            sat.sgp4init(WGS72, "i", int(b["catalog"]), jd - 2433281.5, 0.0,
                         float(b["ndot"]) / (xpdotp * 1440.0), 0.0, float(b["ecc"]),
                         math.radians(float(b["argp"])), math.radians(float(b["incl"])),
                         math.radians(float(b["ma"])), float(b["mm"]) / xpdotp,
                         math.radians(float(b["raan"])))
            for minutes in (0.0, 10080.0):
                err, r, v = sat.sgp4_tsince(minutes)
                assert err == 0, (b["name"], err)
                out.write("%s %s %.1f %.6f %.6f %.6f\n" % (b["name"], b["catalog"], minutes, *r))

main()
