#!/usr/bin/env python3
"""Generates the UI skin: a button, a panel and the icons, as PNG files in assets/textures/ui/.

    python3 tools/ui/make_ui_skin.py      (from the repository root)

  button.png        256 x 96   white rounded button, lighter top edge, soft drop shadow
  panel.png         256 x 256  white rounded panel with a thin rim (drawn stretched; tint it)
  icon_pause.png, icon_play.png, icon_cash.png, icon_lock.png, icon_shop.png,
  icon_settings.png, icon_arrow_left.png, icon_arrow_right.png
                    128 x 128  white shapes with a dark outline on clear, so they read on any
                               tint and background
Shapes are drawn from signed distances (pixels), so every edge is anti-aliased the same way.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import artkit as K  # noqa: E402

OUT = "textures/ui/"
N = 128


def box_sd(px, py, cx, cy, hw, hh, r=0.0):
    dx, dy = abs(px - cx) - hw + r, abs(py - cy) - hh + r
    return math.hypot(max(dx, 0), max(dy, 0)) + min(max(dx, dy), 0) - r


def circle_sd(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def tri_sd(px, py, pts):
    """Signed distance to a convex polygon (negative inside)."""
    d = -1e9
    n = len(pts)
    inside_all = True
    best = 1e9
    for i in range(n):
        ax, ay = pts[i]
        bx, by = pts[(i + 1) % n]
        ex, ey = bx - ax, by - ay
        ln = math.hypot(ex, ey)
        nx, ny = ey / ln, -ex / ln
        side = (px - ax) * nx + (py - ay) * ny
        d = max(d, side)
        t = max(0.0, min(1.0, ((px - ax) * ex + (py - ay) * ey) / (ln * ln)))
        best = min(best, math.hypot(px - ax - ex * t, py - ay - ey * t))
        if side > 0:
            inside_all = False
    # Orientation may be either way round: pick the sign from containment.
    return -best if inside_all else best


def polygon_sd(px, py, pts):
    a = tri_sd(px, py, pts)
    b = tri_sd(px, py, list(reversed(pts)))
    return min(a, b) if (a < 0 or b < 0) else max(a, b)


def icon(name, sd):
    """sd(x, y) in pixels; white fill with a 4 px dark outline and a soft shadow."""
    img = K.Image(N, N)

    def px(x, y, _):
        d = sd(x + 0.5, y + 0.5)
        ds = sd(x + 0.5 - 2, y + 0.5 - 3)
        fill = max(0.0, min(1.0, 0.5 - d))
        outline = max(0.0, min(1.0, 0.5 - (d - 4)))
        shadow = max(0.0, min(1.0, 0.5 - (ds - 6) / 4)) * 0.35
        a = max(outline, shadow)
        if a <= 0:
            return (0, 0, 0, 0)
        # White over a dark rim; the shadow is black at partial alpha.
        c = fill + (1 - fill) * 0.08
        if outline < shadow and fill <= 0:
            c = 0.0
        return (c, c, c, max(a, fill))

    img.shade(px)
    return img.write(OUT + "icon_" + name + ".png")


def pause(x, y):
    return min(box_sd(x, y, 46, 64, 11, 34, 4), box_sd(x, y, 82, 64, 11, 34, 4))


def play(x, y):
    return polygon_sd(x, y, [(42, 28), (98, 64), (42, 100)]) - 3


def cash(x, y):
    # A banknote with a coin stacked over its corner: the outline of both, a "$" cut through.
    note = box_sd(x, y, 58, 58, 42, 26, 6)
    coin = circle_sd(x, y, 86, 82, 28)
    shape = min(note, coin)
    # The dollar sign on the coin: an S of two arcs and a bar, cut out.
    dx, dy = x - 86, y - 82
    ring_top = abs(math.hypot(dx, dy + 7) - 8) - 3
    ring_bot = abs(math.hypot(dx, dy - 7) - 8) - 3
    s_top = ring_top if not (dx > 0 and dy > -7) else 99
    s_bot = ring_bot if not (dx < 0 and dy < 7) else 99
    bar = box_sd(x, y, 86, 82, 2.5, 19)
    glyph = min(s_top, s_bot, bar)
    cut_note = -min(-shape, glyph) if glyph < 0 else shape
    eye = abs(circle_sd(x, y, 44, 58, 12)) - 3  # the note's medallion
    return max(cut_note, -eye) if note < 0 and coin > 0 else cut_note


def lock(x, y):
    body = box_sd(x, y, 64, 80, 34, 26, 6)
    shackle = abs(math.hypot(x - 64, y - 50) - 20) - 6
    if y > 50:
        shackle = box_sd(x, y, 64 - 20, 58, 6, 8) if x < 64 else box_sd(x, y, 64 + 20, 58, 6, 8)
    keyhole = min(circle_sd(x, y, 64, 76, 7), box_sd(x, y, 64, 88, 3, 10))
    return max(min(body, shackle), -keyhole)


def shop(x, y):
    # A shopping cart: basket, handle and two wheels.
    basket = polygon_sd(x, y, [(30, 40), (104, 40), (94, 78), (40, 78)])
    handle = min(box_sd(x, y, 22, 32, 12, 4, 2), box_sd(x, y, 31, 50, 4, 20, 2))
    rails = box_sd(x, y, 68, 88, 30, 4, 2)
    wheels = min(circle_sd(x, y, 46, 102, 9), circle_sd(x, y, 88, 102, 9))
    slots = min(box_sd(x, y, 52, 59, 3, 12), box_sd(x, y, 67, 59, 3, 12), box_sd(x, y, 82, 59, 3, 12))
    return min(max(basket, -slots), handle, rails, wheels)


def settings(x, y):
    # A gear of eight teeth with a hole.
    dx, dy = x - 64, y - 64
    r = math.hypot(dx, dy)
    a = math.atan2(dy, dx)
    tooth = 0.5 + 0.5 * math.cos(8 * a)
    tooth = 1.0 if tooth > 0.55 else (0.0 if tooth < 0.25 else (tooth - 0.25) / 0.3)
    outer = r - (34 + 12 * tooth)
    hole = 14 - r
    return max(outer, hole)


def arrow(direction):
    def sd(x, y):
        if direction < 0:
            x = N - x
        head = polygon_sd(x, y, [(96, 64), (58, 26), (58, 102)])
        shaft = box_sd(x, y, 46, 64, 20, 11, 3)
        return min(head, shaft)

    return sd


def button():
    w, h = 256, 96
    img = K.Image(w, h)

    def px(x, y, _):
        d = box_sd(x + 0.5, y + 0.5, w / 2, h / 2 - 3, w / 2 - 6, h / 2 - 9, 22)
        ds = box_sd(x + 0.5, y + 0.5, w / 2, h / 2 + 1, w / 2 - 6, h / 2 - 9, 22)
        fill = max(0.0, min(1.0, 0.5 - d))
        shadow = max(0.0, min(1.0, 0.5 - ds / 3)) * 0.4
        if fill <= 0 and shadow <= 0:
            return (0, 0, 0, 0)
        v = 1.0 - 0.14 * (y / h)
        if y < 16 and d < -2:
            v = min(1.0, v + 0.06)
        if -4 < d < 0:
            v *= 0.85
        return (v * fill, v * fill, v * fill, max(fill, shadow))

    img.shade(px)
    return img.write(OUT + "button.png")


def panel():
    n = 256
    img = K.Image(n, n)

    def px(x, y, _):
        d = box_sd(x + 0.5, y + 0.5, n / 2, n / 2, n / 2 - 4, n / 2 - 4, 28)
        fill = max(0.0, min(1.0, 0.5 - d))
        if fill <= 0:
            return (0, 0, 0, 0)
        rim = -6 < d < -1.5
        v = 1.0 if rim else 0.82 - 0.06 * (y / n)
        return (v, v, v, fill * (1.0 if rim else 0.92))

    img.shade(px)
    return img.write(OUT + "panel.png")


def main():
    button()
    panel()
    for name, sd in (("pause", pause), ("play", play), ("cash", cash), ("lock", lock), ("shop", shop),
                     ("settings", settings), ("arrow_left", arrow(-1)), ("arrow_right", arrow(1))):
        icon(name, sd)
    print("ui skin: a button, a panel, 8 icons")


if __name__ == "__main__":
    main()
