#!/usr/bin/python3
"""Reference passes for the pass predictor: the sample keps of
tests/data/keps/verbose-week1.txt (as the keps store holds them, no drag
term) over a fixed station for 24 hours from 1994-12-07 00:00 UTC, computed
with Debian's python3-sgp4 and a plain look-angle computation of its own
(WGS-84 station, IAU-82 mean sidereal time, south-east-zenith frame).

Writes passes_reference.txt, one line per pass in AOS order:
  NAME AOS MAXTIME MAXEL LOS AOSAZ LOSAZ      (unix seconds, degrees)
Run: ./make_pass_reference.py
"""
import math
import os

from sgp4.api import Satrec, WGS72
from sgp4.propagation import gstime

LAT, LON, HEIGHT = 52.37, 4.89, 10.0  # the station of the test's CORVAN.INI
START = 786758400.0                    # 1994-12-07 00:00:00 UTC
HOURS = 24
A, F = 6378.137, 1.0 / 298.257223563
OMEGA = 7.292115146706979e-5

LABELS = {"Satellite:": "name", "Catalog number:": "catalog", "Epoch time:": "epoch",
          "Inclination:": "incl", "RA of node:": "raan", "Eccentricity:": "ecc",
          "Arg of perigee:": "argp", "Mean anomaly:": "ma", "Mean motion:": "mm",
          "Decay rate:": "ndot"}


def blocks(path):
    found = []
    for line in open(path):
        for label, key in LABELS.items():
            if line.startswith(label):
                value = line[len(label):].strip()
                if key == "name":
                    found.append({"name": value[:12]})
                else:
                    found[-1][key] = value.split()[0]
    return found


def satrec(b):
    e = float(b["epoch"])
    yy = int(e / 1000)
    year = 2000 + yy if yy < 57 else 1900 + yy
    y = year - 1
    jd = 1721425.5 + 365 * y + y // 4 - y // 100 + y // 400 + (e - 1000 * yy) - 1.0
    xpdotp = 1440.0 / (2.0 * math.pi)
    s = Satrec()
    s.sgp4init(WGS72, "i", int(b["catalog"]), jd - 2433281.5, 0.0, float(b["ndot"]) / (xpdotp * 1440.0), 0.0,
               float(b["ecc"]), math.radians(float(b["argp"])), math.radians(float(b["incl"])),
               math.radians(float(b["ma"])), float(b["mm"]) / xpdotp, math.radians(float(b["raan"])))
    return s


def look(sat, t):
    jd = t / 86400.0 + 2440587.5
    err, r, v = sat.sgp4(math.floor(jd), jd - math.floor(jd))
    assert err == 0
    g = gstime(jd)
    # The satellite in the earth-fixed frame.
    c, s = math.cos(g), math.sin(g)
    x, y, z = c * r[0] + s * r[1], -s * r[0] + c * r[1], r[2]
    vx = c * v[0] + s * v[1] + OMEGA * y
    vy = -s * v[0] + c * v[1] - OMEGA * x
    vz = v[2]
    lat, lon = math.radians(LAT), math.radians(LON)
    e2 = F * (2 - F)
    n = A / math.sqrt(1 - e2 * math.sin(lat) ** 2)
    h = HEIGHT / 1000.0
    sx = (n + h) * math.cos(lat) * math.cos(lon)
    sy = (n + h) * math.cos(lat) * math.sin(lon)
    sz = (n * (1 - e2) + h) * math.sin(lat)
    dx, dy, dz = x - sx, y - sy, z - sz
    rng = math.sqrt(dx * dx + dy * dy + dz * dz)
    east = -math.sin(lon) * dx + math.cos(lon) * dy
    north = (-math.sin(lat) * math.cos(lon) * dx - math.sin(lat) * math.sin(lon) * dy + math.cos(lat) * dz)
    up = (math.cos(lat) * math.cos(lon) * dx + math.cos(lat) * math.sin(lon) * dy + math.sin(lat) * dz)
    el = math.degrees(math.asin(up / rng))
    az = math.degrees(math.atan2(east, north)) % 360.0
    rate = (dx * vx + dy * vy + dz * vz) / rng
    return az, el, rng, rate


def edge(sat, a, b, rising):
    while b - a > 0.001:
        m = 0.5 * (a + b)
        if (look(sat, m)[1] >= 0) == rising:
            b = m
        else:
            a = m
    return 0.5 * (a + b)


def highest(sat, aos, los):
    return max((look(sat, aos + k * 0.5)[1], aos + k * 0.5) for k in range(int((los - aos) * 2) + 1))


def passes(sat):
    found = []
    t, end, step = START, START + HOURS * 3600, 5.0
    up = look(sat, t)[1] >= 0
    aos = None
    if up:  # a pass under way at the start: followed back to its own AOS
        back = START
        while look(sat, back - step)[1] >= 0:
            back -= step
        aos = edge(sat, back - step, back, True)
    while t < end:
        nxt = t + step
        now = look(sat, nxt)[1] >= 0
        if now and not up:
            aos = edge(sat, t, nxt, True)
        elif up and not now and aos is not None:
            los = edge(sat, t, nxt, False)
            best = highest(sat, aos, los)
            found.append((aos, best[1], best[0], los, look(sat, aos)[0], look(sat, los)[0]))
        up, t = now, nxt
    if up:  # still up at the end: followed on to its own LOS
        while look(sat, t + step)[1] >= 0:
            t += step
        los = edge(sat, t, t + step, False)
        best = highest(sat, aos, los)
        found.append((aos, best[1], best[0], los, look(sat, aos)[0], look(sat, los)[0]))
    return found


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    rows = []
    for b in blocks(os.path.join(here, "..", "keps", "verbose-week1.txt")):
        sat = satrec(b)
        rows += [(p[0], b["name"], p) for p in passes(sat)]
    with open(os.path.join(here, "passes_reference.txt"), "w") as out:
        for _, name, p in sorted(rows):
            out.write("%s %.3f %.1f %.3f %.3f %.3f %.3f\n" % (name, p[0], p[1], p[2], p[3], p[4], p[5]))


main()
