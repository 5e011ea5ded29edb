#!/usr/bin/env python3
"""Writes data/Sternkat.dat: a small invented catalogue with objects of all nine kinds.

Each object is a 48-byte record: X, Y, Z (signed 32-bit), kind, planets or stars, moons
(signed 16-bit), name length and 30 name bytes in code page 437, all little-endian.
"""
import struct
import sys

PS, OP, BH, SN, NE, GS, UM, US, MH = range(9)

OBJECTS = [
    (PS, 1200, -340, 880, 7, 12, "Aldebrin"),
    (PS, -2500, 120, 410, 3, 1, "Kessarin"),
    (PS, 640, 15, -1290, 11, 27, "Nordwacht"),
    (PS, 3300, -75, 2210, 0, 0, "noch kein Name"),
    (PS, -880, 990, -2950, 5, 8, "Gr\u00f6\u00dfere W\u00fcste"),
    (PS, 150, -20, 300, 9, 14, "Tavor Prime"),
    (PS, -4100, 300, 1800, 2, 0, "\u00c4lmhaven"),
    (PS, 2750, 410, -600, 14, 40, "Sirrah-Ost"),
    (OP, 450, 60, -90, 2, 0, ""),
    (OP, -1700, -220, -1100, 3, 0, ""),
    (OP, 2100, 5, 1350, 1, 0, ""),
    (OP, -300, 700, 2600, 4, 0, ""),
    (BH, 900, -500, -2200, 0, 0, ""),
    (BH, -3600, 80, -400, 0, 0, ""),
    (SN, 1800, 250, 3100, 0, 0, ""),
    (SN, -1200, -60, 950, 0, 0, ""),
    (NE, 3900, -310, -1750, 0, 0, ""),
    (NE, -600, 40, -600, 0, 0, ""),
    (GS, 0, 0, 1500, 0, 0, ""),
    (GS, -2200, 150, 2900, 0, 0, ""),
    (GS, 1350, -900, -350, 0, 0, ""),
    (UM, 500, 500, 500, 0, 0, ""),
    (UM, -4400, -100, -2500, 0, 0, ""),
    (UM, 2600, 60, 600, 0, 0, ""),
    (US, -900, 10, 200, 0, 0, ""),
    (US, 1100, -70, -1600, 0, 0, ""),
    (US, -2900, 330, -2000, 0, 0, ""),
    (US, 4200, 20, 4100, 0, 0, ""),
    (US, 75, -5, -75, 0, 0, ""),
    (MH, -5000, 0, 5000, 0, 0, ""),
    (MH, 6000, -1000, -4500, 0, 0, ""),
    (PS, 420, -12, 1750, 6, 3, "Orvanis Tor"),
]


def record(kind, x, y, z, counts, moons, name):
    raw = name.encode("cp437")[:30]
    return struct.pack("<iiiBhhB30s", x, y, z, kind, counts, moons, len(raw), raw)


def main(path):
    with open(path, "wb") as out:
        for kind, x, y, z, counts, moons, name in OBJECTS:
            data = record(kind, x, y, z, counts, moons, name)
            assert len(data) == 48
            out.write(data)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "data/Sternkat.dat")
