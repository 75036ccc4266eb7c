#!/usr/bin/env python3
"""Samples a geographic land grid at the centre of every map pixel and writes the land mask PNG.

usage: landmask.py grid.bin west east south north inc_minutes out.png

grid.bin holds one signed byte per node, top row first (GMT grd2xyz -ZTLc, pixel registration),
1 = land. The output is 8-bit greyscale, 2048 x 1478, 0 = water, 255 = land.
"""
import math
import struct
import sys
import zlib

# Projection of the theatre: equidistant conic, one standard parallel. Keep in step with
# the projection section of data/battlesets/VEMO/battleset.yaml.
PHI1_DEG = 49.0
NM_PER_PIXEL = 0.8
ORIGIN_LON_DEG = 0.0
ORIGIN_X17 = 65536
ORIGIN_Y17 = 48180
MAP_W = 2048
MAP_H = 1478
UNITS_PER_PIXEL = 64


def main():
    grid_path, west, east, south, north, inc_min, out_path = sys.argv[1:8]
    west, east, south, north = float(west), float(east), float(south), float(north)
    inc = float(inc_min) / 60.0
    nx = int(round((east - west) / inc))
    ny = int(round((north - south) / inc))
    grid = open(grid_path, "rb").read()
    if len(grid) != nx * ny:
        sys.exit(f"landmask.py: grid has {len(grid)} bytes, expected {nx} x {ny}")

    phi1 = math.radians(PHI1_DEG)
    n = math.sin(phi1)
    s = UNITS_PER_PIXEL / NM_PER_PIXEL            # map units per nm
    r_rad = s * 60.0 * 180.0 / math.pi            # map units per radian of latitude
    rho0 = r_rad * (1.0 / math.tan(phi1) + phi1)  # rho at the equator
    p0 = r_rad / math.tan(phi1)                   # rho at the origin latitude (= phi1)

    rows = []
    land = 0
    for py in range(MAP_H):
        y = ORIGIN_Y17 - (py * UNITS_PER_PIXEL + UNITS_PER_PIXEL / 2)
        row = bytearray(MAP_W)
        for px in range(MAP_W):
            x = px * UNITS_PER_PIXEL + UNITS_PER_PIXEL / 2 - ORIGIN_X17
            yy = p0 - y
            r = math.hypot(x, yy)
            t = math.atan2(x, yy)
            lon = ORIGIN_LON_DEG + math.degrees(t) / n
            lat = math.degrees((rho0 - r) / r_rad)
            gx = int((lon - west) / inc)
            gy = int((north - lat) / inc)
            if 0 <= gx < nx and 0 <= gy < ny and grid[gy * nx + gx] == 1:
                row[px] = 255
                land += 1
        rows.append(bytes(row))

    raw = b"".join(b"\x00" + r for r in rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", MAP_W, MAP_H, 8, 0, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    open(out_path, "wb").write(png)
    print(f"land pixels: {land} of {MAP_W * MAP_H}")


if __name__ == "__main__":
    main()
