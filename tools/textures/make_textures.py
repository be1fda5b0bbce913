#!/usr/bin/env python3
"""Generates the weapon's screen artwork and the test range's surfaces as PNG files.

    python3 tools/textures/make_textures.py      (from the repository root)

Writes into assets/textures/:
  crosshair.png       64 x 64, drawn at its own size while the scope is down
  scope_overlay.png   1024 x 1024 black mask with a round clear lens and a fine reticle; the
                      rifle stretches it over an H x H square in the middle of the screen
  scope_surround.png  1024 x 1024 black with a clear disc; drawn over a 1.8 H square it hides
                      what lies beside the rifle's square overlay
  touch_fire.png, touch_zoom.png, slider_track.png, slider_handle.png   touch artwork
  range_ground.png, range_target.png, range_crate.png                   test range surfaces
  bullet_hole.png     64 x 64 bullet mark for the decal a strike leaves
  panel_button.png, panel_card.png, hud_plate.png, hud_pause.png        mission HUD and panels:
                      white rounded shapes that the HUD tints, each made at the aspect it is
                      drawn at so the corners stay round
Pure Python (zlib + struct); no packages needed. Every image is RGBA with straight alpha.
"""
import math
import os
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
OUT = os.path.join(ROOT, "assets", "textures")

# Radius of the scope's clear lens as a fraction of the overlay's side.
LENS = 0.47
# Radius of the surround's clear disc as a fraction of its side: it must lie between
# LENS / 1.8 (so it never cuts into the lens) and 0.5 / 1.8 (so it covers the sides).
SURROUND = 0.272


def write_png(name, w, h, pixel):
    """pixel(x, y) -> (r, g, b, a) in 0..255, y from the top."""
    rows = bytearray()
    for y in range(h):
        rows.append(0)
        for x in range(w):
            rows.extend(bytes(max(0, min(255, int(round(c)))) for c in pixel(x, y)))

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9)) + chunk(b"IEND", b"")
    os.makedirs(OUT, exist_ok=True)
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(png)


def smooth(edge0, edge1, v):
    t = max(0.0, min(1.0, (v - edge0) / (edge1 - edge0)))
    return t * t * (3 - 2 * t)


def crosshair(x, y):
    # Four short bars around a gap and a centre dot, white with a dark outline.
    c = 31.5
    dx, dy = abs(x - c), abs(y - c)
    bar = (dx <= 1.0 and 6 <= dy <= 20) or (dy <= 1.0 and 6 <= dx <= 20)
    dot = dx * dx + dy * dy <= 2.0
    if bar or dot:
        return (255, 255, 255, 255)
    outline = (dx <= 2.0 and 5 <= dy <= 21) or (dy <= 2.0 and 5 <= dx <= 21) or dx * dx + dy * dy <= 6.0
    return (0, 0, 0, 150) if outline else (0, 0, 0, 0)


def scope_overlay(x, y, n=1024):
    u = (x + 0.5) / n - 0.5
    v = (y + 0.5) / n - 0.5
    r = math.hypot(u, v)
    # Outside the lens: black, with a soft dark rim just inside it.
    edge = 1.5 / n
    outside = smooth(LENS - edge, LENS + edge, r)
    rim = smooth(LENS - 0.05, LENS, r) * 0.55
    alpha = max(outside, rim)
    # Reticle: thin cross hairs that thicken toward the rim and stop short of an open centre (a
    # man at the first zoom level is a dozen pixels tall: nothing may sit on him), stadia ticks.
    au, av = abs(u), abs(v)
    line = 0.0
    thick = 1.2 / n if r < 0.2 else 5.0 / n
    if (au <= thick and r < LENS) or (av <= thick and r < LENS):
        if r > 0.016:
            line = 1.0
    for k in range(1, 8):
        t = k * 0.025
        if abs(av - t) <= 1.0 / n and au <= (0.012 if k % 2 else 0.02) and v > 0:
            line = 1.0
        if abs(au - t) <= 1.0 / n and av <= (0.012 if k % 2 else 0.02):
            line = 1.0
    a = max(alpha, line * 0.95)
    return (0, 0, 0, a * 255)


def scope_surround(x, y, n=1024):
    r = math.hypot((x + 0.5) / n - 0.5, (y + 0.5) / n - 0.5)
    return (0, 0, 0, 255 * smooth(SURROUND - 1.0 / n, SURROUND + 1.0 / n, r))


def round_button(icon):
    def px(x, y, n=160):
        c = (n - 1) / 2
        r = math.hypot(x - c, y - c) / c
        if r > 1.0:
            return (0, 0, 0, 0)
        ring = smooth(0.84, 0.88, r) * (1 - smooth(0.96, 1.0, r))
        fill = 1 - smooth(0.84, 0.88, r)
        base = (255, 255, 255, 230 * ring + 70 * fill)
        if icon(x / n, y / n) and r < 0.84:
            return (255, 255, 255, 235)
        return base
    return px


def fire_icon(u, v):
    # A reticle: ring and cross.
    r = math.hypot(u - 0.5, v - 0.5)
    ring = 0.22 <= r <= 0.26
    cross = (abs(u - 0.5) < 0.02 or abs(v - 0.5) < 0.02) and 0.08 < r < 0.34
    return ring or cross


def zoom_icon(u, v):
    # A magnifier: lens ring and handle.
    r = math.hypot(u - 0.45, v - 0.45)
    ring = 0.13 <= r <= 0.17
    d = (u - 0.45 + v - 0.45) / math.sqrt(2)
    across = abs((u - 0.45) - (v - 0.45)) / math.sqrt(2)
    handle = 0.17 < d < 0.34 and across < 0.035
    plus = (abs(u - 0.45) < 0.018 and abs(v - 0.45) < 0.08) or (abs(v - 0.45) < 0.018 and abs(u - 0.45) < 0.08)
    return ring or handle or plus


def slider_track(x, y, w=64, h=512):
    # A rounded bar with level marks at the five zoom steps.
    cx = (w - 1) / 2
    inside = abs(x - cx) <= 10 and 20 <= y <= h - 20
    cap = math.hypot(x - cx, y - 20) <= 10 or math.hypot(x - cx, y - (h - 20)) <= 10
    for k in range(5):
        my = 20 + (h - 40) * (k + 0.5) / 5
        if abs(y - my) <= 2 and abs(x - cx) <= 26:
            return (255, 255, 255, 200)
    if inside or cap:
        return (20, 20, 20, 170)
    return (0, 0, 0, 0)


def slider_handle(x, y, w=96, h=48):
    u, v = abs(x - (w - 1) / 2), abs(y - (h - 1) / 2)
    if u <= w / 2 - 2 and v <= h / 2 - 2:
        edge = u > w / 2 - 6 or v > h / 2 - 6
        return (40, 40, 40, 230) if edge else (235, 235, 235, 235)
    return (0, 0, 0, 0)


def rounded(w, h, radius, border, fill_alpha=255, border_alpha=255, shade=0.0):
    # A rounded rectangle: a light fill that darkens by `shade` towards the bottom and an
    # opaque rim `border` pixels wide, with a one-pixel soft edge.
    def px(x, y):
        qx = abs(x + 0.5 - w / 2) - (w / 2 - radius)
        qy = abs(y + 0.5 - h / 2) - (h / 2 - radius)
        d = math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - radius
        if d > 1:
            return (0, 0, 0, 0)
        edge = 1 - smooth(-1, 1, d)
        rim = smooth(-border - 1, -border + 1, d)
        v = 255 * (1 - shade * y / h)
        a = fill_alpha * (1 - rim) + border_alpha * rim
        return (v, v, v, a * edge)
    return px


def pause_icon(x, y, n=128):
    c = (n - 1) / 2
    r = math.hypot(x - c, y - c) / c
    if r > 1.0:
        return (0, 0, 0, 0)
    ring = smooth(0.86, 0.9, r) * (1 - smooth(0.96, 1.0, r))
    bar = 0.24 < y / n < 0.76 and (0.33 < x / n < 0.45 or 0.55 < x / n < 0.67)
    if bar:
        return (255, 255, 255, 240)
    return (255, 255, 255, 230 * ring + 60 * (1 - smooth(0.86, 0.9, r)))


def ground(x, y, n=256):
    # Two tones of dry grass in big squares, with a little noise: motion and range read at once.
    check = ((x // 64) + (y // 64)) % 2
    h = (x * 73856093 ^ y * 19349663) & 0xFF
    k = 0.92 + 0.08 * (h / 255.0)
    base = (118, 128, 78) if check else (104, 116, 70)
    return tuple(c * k for c in base) + (255,)


def target(x, y, n=256):
    # Rings on a white board.
    r = math.hypot(x - (n - 1) / 2, y - (n - 1) / 2) / (n / 2)
    if r > 0.98:
        return (40, 40, 40, 255)
    ring = int(r * 10)
    if r < 0.1:
        return (210, 40, 30, 255)
    return (30, 30, 30, 255) if ring % 2 else (235, 235, 230, 255)


def crate(x, y, n=128):
    # Planks with a frame.
    frame = x < 10 or y < 10 or x >= n - 10 or y >= n - 10 or abs(x - y) < 7
    plank = (y // 22) % 2
    h = (x * 2654435761 ^ y * 40503) & 0x1F
    if frame:
        return (110 - h, 78 - h // 2, 44, 255)
    return ((150 if plank else 140) - h, (108 if plank else 100) - h // 2, 60, 255)


def bullet_hole(x, y, n=64):
    """A bullet's mark: a dark hole in a pale ring of chipped surface with a ragged edge, so it
    reads on dark asphalt as well as on a pale wall (the material is drawn unlit and blended)."""
    c = (n - 1) / 2.0
    u, v = (x - c) / c, (y - c) / c
    r = math.hypot(u, v)
    a = math.atan2(v, u)
    # Ragged edge: a few fixed lobes, the same on every run.
    edge = 0.66 + 0.05 * math.sin(5 * a + 0.7) + 0.04 * math.sin(9 * a + 2.1) + 0.03 * math.sin(17 * a)
    if r > edge + 0.06:
        return (0, 0, 0, 0)
    outer = 1 - smooth(edge - 0.06, edge + 0.06, r)
    hole = 1 - smooth(0.16, 0.24, r)
    # Cracks: darker rays through the ring.
    crack = 0.35 if abs(math.sin(3.5 * a + 0.4)) < 0.08 and r < edge else 0.0
    shade = 150 + 40 * (1 - r) - 90 * crack
    grey = shade * (1 - hole) + 18 * hole
    return (grey, grey * 0.97, grey * 0.92, 255 * max(outer * 0.85, hole))


def main():
    write_png("crosshair.png", 64, 64, crosshair)
    write_png("scope_overlay.png", 1024, 1024, scope_overlay)
    write_png("scope_surround.png", 1024, 1024, scope_surround)
    write_png("touch_fire.png", 160, 160, round_button(fire_icon))
    write_png("touch_zoom.png", 160, 160, round_button(zoom_icon))
    write_png("slider_track.png", 64, 512, slider_track)
    write_png("slider_handle.png", 96, 48, slider_handle)
    write_png("range_ground.png", 256, 256, ground)
    write_png("range_target.png", 256, 256, target)
    write_png("range_crate.png", 128, 128, crate)
    write_png("bullet_hole.png", 64, 64, bullet_hole)
    write_ui_textures()


def write_ui_textures():
    # Half the canvas size they are drawn at: buttons 320 x 150, cards 1120 x 740, plates
    # 300 x 112 units.
    write_png("panel_button.png", 320, 150, rounded(320, 150, 28, 4, 235, 255, 0.18))
    write_png("panel_card.png", 560, 370, rounded(560, 370, 22, 2, 255, 255, 0.0))
    write_png("hud_plate.png", 300, 112, rounded(300, 112, 22, 2, 150, 220, 0.0))
    write_png("hud_pause.png", 128, 128, pause_icon)
    print("textures written under", OUT)


if __name__ == "__main__":
    main()
