#!/usr/bin/env python3
"""Generates the menu's artwork as PNG files into assets/textures/frontend/.

    python3 tools/frontend/make_menu_art.py      (from the repository root)

  button.png     400 x 150 white rounded button with a lighter top edge (tinted by the menu)
  card.png       600 x 400 white rounded card with a thin border (tinted dark by the menu)
  tile.png       400 x 320 slate rounded tile with a light rim: the mode and mission buttons,
                 which the menu tints (white when idle, its chosen and selected colours)
  round.png      160 x 160 white disc with a rim (arrow and icon buttons)
  wheel.png      512 x 512 the reward wheel: twelve segments at the angles the wheel pays by
  pointer.png    96 x 120 the wheel's pointer, pointing down
  flare.png      256 x 256 soft rays (the title's turning flare)
  ring.png       256 x 256 a reticle ring with ticks (the title's turning rings)
  lock.png       96 x 96 a padlock badge
  backdrop.png   960 x 540 a city skyline at dusk seen through a scope's haze
  stripe.png     64 x 64 diagonal stripes (the mission list's backdrop, tiled)
Pure Python (zlib + struct); no packages needed. RGBA with straight alpha.
"""
import math
import os
import random
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "textures", "frontend")

# The wheel's segments: (from, to, kind) in degrees clockwise from the top of the texture;
# the wheel turned counter-clockwise by z shows the segment at z under the pointer. Bounds are
# the middles of the gaps between the paying ranges.
SEGMENTS = [
    (-15.5, 14.5, "cash5"), (14.5, 35.5, "again"), (35.5, 66.5, "cash10"), (66.5, 97.5, "empty"),
    (97.5, 128.5, "cash15"), (128.5, 159.5, "again"), (159.5, 190.5, "cash20"), (190.5, 221.5, "empty"),
    (221.5, 252.5, "cash25"), (252.5, 283.5, "again"), (283.5, 314.5, "cash30"), (314.5, 344.5, "empty"),
]
COLORS = {
    "cash5": (214, 52, 46), "cash10": (236, 160, 32), "cash15": (214, 52, 46), "cash20": (236, 160, 32),
    "cash25": (214, 52, 46), "cash30": (236, 160, 32), "again": (38, 120, 200), "empty": (52, 56, 64),
}


def write_png(name, w, h, pixel):
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            rows.extend(bytes(max(0, min(255, int(round(c)))) for c in pixel(x, y)))

    def chunk(tag, data):
        c = tag + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(png)


def smooth(e0, e1, v):
    t = max(0.0, min(1.0, (v - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def rounded_sdf(x, y, w, h, r):
    qx = abs(x - w / 2) - (w / 2 - r)
    qy = abs(y - h / 2) - (h / 2 - r)
    return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r


def button(x, y, w=400, h=150, r=40):
    d = rounded_sdf(x + 0.5, y + 0.5, w, h, r)
    a = 1 - smooth(-1.0, 0.5, d)
    rim = 1 - smooth(3.0, 5.0, -d)
    top = 1.0 - 0.22 * (y / h)
    v = 255 * (top * (1 - 0.25 * rim) + 0.25 * rim)
    return (v, v, v, 255 * a)


def tile(x, y, w=400, h=320, r=30):
    d = rounded_sdf(x + 0.5, y + 0.5, w, h, r)
    a = 1 - smooth(-1.0, 0.5, d)
    rim = 1 - smooth(3.0, 6.0, -d)
    t = 1.0 - 0.25 * (y / h)
    base = (112 * t, 124 * t, 146 * t)
    return tuple(b + (235 - b) * 0.8 * rim for b in base) + (255 * a,)


def card(x, y, w=600, h=400, r=30):
    d = rounded_sdf(x + 0.5, y + 0.5, w, h, r)
    a = 1 - smooth(-1.0, 0.5, d)
    rim = 1 - smooth(1.5, 3.0, -d)
    return (255, 255, 255, 255 * a * (0.93 + 0.07 * rim))


def disc(x, y, n=160):
    c = n / 2
    d = math.hypot(x + 0.5 - c, y + 0.5 - c) - (c - 2)
    a = 1 - smooth(-1.0, 0.5, d)
    rim = 1 - smooth(4.0, 6.0, -d)
    v = 255 * (1 - 0.2 * (y / n)) * (1 - 0.2 * rim) + 0.2 * rim * 255
    return (v, v, v, 255 * a)


def wheel(x, y, n=512):
    c = n / 2
    dx, dy = x + 0.5 - c, y + 0.5 - c
    r = math.hypot(dx, dy) / c
    if r > 1.0:
        return (0, 0, 0, 0)
    ang = math.degrees(math.atan2(dx, -dy)) % 360  # clockwise from the top
    a = 1 - smooth(0.985, 1.0, r)
    if r > 0.93:  # golden rim with studs
        stud = 1 - smooth(0.012, 0.02, math.hypot(r - 0.965, math.radians((ang % 15) - 7.5) * 0.965))
        base = (196, 150, 50)
        return tuple(b + (255 - b) * 0.7 * stud for b in base) + (255 * a,)
    if r < 0.16:  # hub
        hub = 1 - 0.3 * r / 0.16
        return (60 * hub, 62 * hub, 70 * hub, 255)
    if r < 0.18:
        return (196, 150, 50, 255)
    kind = "empty"
    edge = 99.0
    for lo, hi, k in SEGMENTS:
        a2 = ang if ang < 344.5 else ang - 360
        if lo <= a2 < hi:
            kind = k
        edge = min(edge, abs(((ang - lo + 180) % 360) - 180), abs(((ang - hi + 180) % 360) - 180))
    col = COLORS[kind]
    shade = 0.82 + 0.18 * (1 - r)
    line = 1 - smooth(0.4, 0.9, edge * math.radians(1) * r * c)
    return tuple(cc * shade * (1 - line) + 235 * line for cc in col) + (255,)


def pointer(x, y, w=96, h=120):
    u = (x + 0.5) / w - 0.5
    v = (y + 0.5) / h
    half = 0.46 * (1 - v)
    d = (abs(u) - half) * w
    a = (1 - smooth(-1, 0.5, d)) * (1 - smooth(0.97, 1.0, v))
    shade = 255 * (1 - 0.25 * v)
    return (shade, shade * 0.96, shade * 0.9, 255 * a)


def flare(x, y, n=256):
    c = n / 2
    dx, dy = x + 0.5 - c, y + 0.5 - c
    r = math.hypot(dx, dy) / c
    ang = math.atan2(dy, dx)
    rays = (0.5 + 0.5 * math.cos(ang * 12)) ** 6
    glow = max(0.0, 1 - r) ** 2
    a = min(1.0, glow * (0.35 + 0.65 * rays) + max(0.0, 1 - r * 4) * 0.6)
    return (255, 240, 210, 255 * a)


def ring(x, y, n=256):
    c = n / 2
    dx, dy = x + 0.5 - c, y + 0.5 - c
    r = math.hypot(dx, dy) / c
    ang = math.degrees(math.atan2(dy, dx)) % 360
    band = 1 - smooth(0.012, 0.03, abs(r - 0.9))
    tick = (1 - smooth(0.6, 1.2, abs((ang % 15) - 7.5) * r * c * math.radians(1))) * (1 - smooth(0.0, 0.02, abs(r - 0.8) - 0.05))
    major = (1 - smooth(1.0, 2.0, abs((ang % 90) - 45) * r * c * math.radians(1))) * (1 - smooth(0.0, 0.02, abs(r - 0.72) - 0.12))
    a = max(band, tick * 0.8, major)
    return (255, 255, 255, 255 * a)


def lock(x, y, n=96):
    u, v = (x + 0.5) / n, (y + 0.5) / n
    body = rounded_sdf(u * n, v * n - 20, n * 0.7, n * 0.5, 8) if False else None
    # body: rounded rect 0.18..0.82 x 0.45..0.9
    bx = rounded_sdf((u - 0.18) * n, (v - 0.45) * n, 0.64 * n, 0.45 * n, 8)
    # shackle: ring arc above the body
    sr = math.hypot(u - 0.5, (v - 0.45) * 1.0)
    shackle = abs(sr - 0.2) - 0.05
    shackle_d = shackle * n if v < 0.5 else 99
    d = min(bx, shackle_d)
    a = 1 - smooth(-1.0, 0.5, d)
    hole = 1 - smooth(2.0, 3.0, math.hypot((u - 0.5) * n, (v - 0.64) * n))
    v2 = 235 * (1 - hole * 0.8)
    return (v2, v2 * 0.93, v2 * 0.8, 255 * a)


def make_backdrop(w=960, h=540):
    rnd = random.Random(7)
    # Skyline: three layers of buildings, nearer ones darker and taller.
    layers = []
    for depth, (count, hmin, hmax) in enumerate([(34, 0.36, 0.6), (26, 0.24, 0.46), (18, 0.12, 0.3)]):
        xs = []
        x = -20
        while x < w + 20:
            bw = rnd.randint(28, 70) + depth * 10
            bh = rnd.uniform(hmin, hmax) * h
            xs.append((x, x + bw, h - bh, rnd.random()))
            x += bw + rnd.randint(-6, 8)
        layers.append(xs)
    windows = {}

    def pixel(x, y):
        v = y / h
        # Dusk sky: deep blue at the top to a warm orange band over the horizon.
        top = (14, 22, 44)
        mid = (64, 52, 86)
        low = (222, 112, 58)
        if v < 0.55:
            t = v / 0.55
            col = [top[i] + (mid[i] - top[i]) * t for i in range(3)]
        else:
            t = min(1.0, (v - 0.55) / 0.3)
            col = [mid[i] + (low[i] - mid[i]) * t for i in range(3)]
        # The sun low behind the city.
        sd = math.hypot(x - w * 0.68, (y - h * 0.78) * 1.0) / h
        glow = max(0.0, 1 - sd * 2.2) ** 2
        col = [c + (255 - c) * glow * 0.75 for c in col]
        for depth, xs in reversed(list(enumerate(layers))):
            for x0, x1, ytop, seed in xs:
                if x0 <= x < x1 and y >= ytop:
                    fog = [0.62, 0.38, 0.0][depth]
                    base = [(40, 36, 58), (24, 22, 36), (10, 10, 16)][depth]
                    col = [base[i] + (col[i] - base[i]) * fog * 0.6 for i in range(3)]
                    # Lit windows on the two nearer layers.
                    if depth >= 1 and (x - x0) % 9 in (3, 4, 5) and (y - int(ytop)) % 12 in (4, 5, 6, 7) and y > ytop + 6:
                        key = (depth, x0, (x - x0) // 9, (y - int(ytop)) // 12)
                        if key not in windows:
                            windows[key] = rnd.random() < 0.28
                        if windows[key]:
                            warm = (255, 206, 120) if depth == 2 else (200, 170, 120)
                            col = [col[i] * 0.3 + warm[i] * 0.7 for i in range(3)]
                    break
        # A soft vignette.
        vx, vy = (x / w - 0.5) * 2, (v - 0.5) * 2
        vig = 1 - 0.45 * min(1.0, (vx * vx + vy * vy) * 0.5)
        return (col[0] * vig, col[1] * vig, col[2] * vig, 255)

    write_png("backdrop.png", w, h, pixel)


def stripe(x, y, n=64):
    s = 1 - smooth(0.0, 1.5, abs(((x + y) % 32) - 16) - 12)
    return (255, 255, 255, 255 * (0.05 + 0.07 * s))


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png("button.png", 400, 150, button)
    write_png("card.png", 600, 400, card)
    write_png("tile.png", 400, 320, tile)
    write_png("round.png", 160, 160, disc)
    write_png("wheel.png", 512, 512, wheel)
    write_png("pointer.png", 96, 120, pointer)
    write_png("flare.png", 256, 256, flare)
    write_png("ring.png", 256, 256, ring)
    write_png("lock.png", 96, 96, lock)
    write_png("stripe.png", 64, 64, stripe)
    make_backdrop()


if __name__ == "__main__":
    main()
