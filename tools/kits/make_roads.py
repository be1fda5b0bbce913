#!/usr/bin/env python3
"""The roads kit: a dual-carriageway highway, the overpass that crosses it, highway lamps, sign
gantries and roadside signs, trees for the verges, an open-top car, and seated people for the
bike and car missions.

    python3 tools/kits/make_roads.py      (from the repository root)

Writes assets/models/kits/roads/*.mesh.json, assets/textures/kits/roads/*.png and
assets/templates/kits/roads/*.json.

Layout of a highway piece (40 long along z, centred on its origin, road surface at y = 0): the
central barrier on x = 0, each carriageway from |x| = 0.8 to 12.4 with three 3.5-wide lanes
whose centres are at |x| = 2.75, 6.25 and 9.75, a hard shoulder out to 12.4 and a guard rail at
|x| = 13.0. Traffic keeps to the right: the +x carriageway runs towards +z.

The overpass runs along x at deck height 9 (its walkway top), 60 long and 8 wide, on piers
clear of both carriageways; its parapets are 0.86 high, low enough to shoot over.

Scenery is marked static (the renderer merges it with its neighbours); the open-top cars are not,
since the missions drive them. Seated people are copies of the outfit templates with the legs bent at the hips and knees and
the animation player left out, so the pose holds; their bone names match the outfits' dead
bodies, so a kill poses the body as the person sat.
"""
import copy
import json
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import artkit as K  # noqa: E402
from city.make_city import box_collider, impact, mat  # noqa: E402

MOD = "models/kits/roads/"
TEX = "textures/kits/roads/"
TPL = "templates/kits/roads/"

PIECE = 40.0
LANE = 3.5
INNER = 0.8      # carriageway edge beside the barrier
OUTER = 12.4     # carriageway's outer edge
RAIL_X = 13.0
DECK_TOP = 9.0   # overpass walkway top
ASPHALT_REP = 4.0


# ---- Textures ----------------------------------------------------------------------------------

def tex_asphalt():
    """Darker and coarser than the city streets' asphalt: worn highway tarmac."""
    n = K.fractal_noise(71, 256, octaves=(8, 16, 32, 64))
    img = K.Image(256, 256)
    for y in range(256):
        for x in range(256):
            v = n[y][x]
            g = 0.18 + 0.12 * v
            img.set(x, y, (g, g, g * 1.03, 1.0))
    return img.write(TEX + "asphalt.png")


def tex_concrete():
    n = K.fractal_noise(72, 128, octaves=(4, 8, 16, 32))
    img = K.Image(128, 128)
    for y in range(128):
        for x in range(128):
            g = 0.59 + 0.16 * n[y][x]
            # Formwork joints every 32 pixels.
            if y % 32 == 0:
                g -= 0.12
            img.set(x, y, (g, g * 0.98, g * 0.94, 1.0))
    return img.write(TEX + "concrete.png")


# ---- Highway -----------------------------------------------------------------------------------

def jersey(m, x, z0, z1, colour="#b4b0a8"):
    """A concrete safety barrier along z: wide foot, slanted face, narrow top."""
    outline = [(x - 0.3, 0.0), (x + 0.3, 0.0), (x + 0.3, 0.08), (x + 0.12, 0.3), (x + 0.1, 0.85),
               (x - 0.1, 0.85), (x - 0.12, 0.3), (x - 0.3, 0.08)]
    # prism along z: build it with quads.
    for i in range(len(outline)):
        a, b = outline[i], outline[(i + 1) % len(outline)]
        if a[1] == 0 and b[1] == 0:
            continue
        mid = [(a[0] + b[0]) / 2 - x, (a[1] + b[1]) / 2 - 0.4, 0]
        m.quad([a[0], a[1], z0], [b[0], b[1], z0], [b[0], b[1], z1], [a[0], a[1], z1], colour, 1, outward=mid)


def guard_rail(m, side, z0, z1):
    x = side * RAIL_X
    m.box([x, 0.62, (z0 + z1) / 2], [0.06, 0.32, z1 - z0], "#9ea3a6", 1)
    m.box([x - side * 0.03, 0.62, (z0 + z1) / 2], [0.02, 0.1, z1 - z0], "#c5c9cb", 1)
    z = z0 + 2.0
    while z < z1:
        m.box([x + side * 0.12, 0.38, z], [0.12, 0.76, 0.12], "#6d7275", 1)
        z += 4.0


def highway_straight():
    m = K.Mesh(slots=3)  # 0 asphalt, 1 concrete and metal (vertex colours), 2 markings
    L = PIECE
    for side in (-1, 1):
        cx = side * (INNER + OUTER) / 2
        m.box([cx, -0.05, 0], [OUTER - INNER, 0.1, L], slot=0, uv_scale=ASPHALT_REP, faces="+y")
        # Verge strip of gravel out past the rail, a little below the road.
        m.box([side * (OUTER + 1.6), -0.04, 0], [3.2, 0.08, L], "#5d5a50", 1, faces="+y")
        guard_rail(m, side, -L / 2, L / 2)
        # Edge lines: solid by the barrier and by the shoulder.
        for ex in (INNER + 0.25, INNER + 0.45 + 3 * LANE):
            m.box([side * ex, 0.006, 0], [0.15, 0.01, L], "#e6e3da", 2, faces="+y")
        # Lane lines: 4.5 m dashes with 7.5 m gaps (a 12 m rhythm; 40 m pieces start on a dash).
        for k in (1, 2):
            lx = side * (INNER + 0.35 + k * LANE)
            z = -L / 2
            while z < L / 2 - 0.01:
                z1 = min(z + 4.5, L / 2)
                m.box([lx, 0.006, (z + z1) / 2], [0.13, 0.01, z1 - z], "#e6e3da", 2, faces="+y")
                z += 10.0
    # The median: a strip of concrete with the barrier on it.
    m.box([0, 0.0, 0], [2 * INNER, 0.02, L], "#8f8b83", 1, faces="+y")
    jersey(m, 0.0, -L / 2, L / 2)
    mesh = m.write(MOD + "highway_straight.mesh.json")
    K.write_template(TPL + "highway_straight.json", {
        "name": "HighwayStraight", "tag": "scene", "static": True, "components": [
            {"type": "MeshRenderer", "mesh": mesh, "castShadows": False,
             "materials": [mat(TEX + "asphalt.png"), mat(), mat(lit=True)]},
            box_collider([0, -0.25, 0], [2 * (OUTER + 3.2), 0.5, L]),
            box_collider([0, 0.42, 0], [0.4, 0.85, L]),
            box_collider([-RAIL_X, 0.5, 0], [0.2, 1.0, L]),
            box_collider([RAIL_X, 0.5, 0], [0.2, 1.0, L]),
            impact()]})


# ---- Overpass ----------------------------------------------------------------------------------

def overpass():
    m = K.Mesh(slots=2)  # 0 concrete (texture), 1 trim (vertex colours)
    half = 30.0
    top = DECK_TOP
    # Deck: a 1.2-deep beam, the walkway on it, the parapets on its edges.
    m.box([0, top - 0.7, 0], [2 * half, 1.2, 8.0], slot=0, uv_scale=4.0)
    m.box([0, top - 0.05, 0], [2 * half, 0.1, 7.2], "#7b7872", 1, faces="+y")
    for side in (-1, 1):
        m.box([0, top + 0.4, side * 3.8], [2 * half, 0.8, 0.3], slot=0, uv_scale=4.0)
        m.box([0, top + 0.83, side * 3.8], [2 * half, 0.06, 0.4], "#8a867e", 1)
        # A lamp post each end of each parapet.
        for x in (-half + 4, half - 4):
            m.cylinder([x, top + 0.86, side * 3.8], [0, 1, 0], 0.07, 4.0, "#3a3e42", 1, segments=8)
            m.box([x, top + 4.9, side * 3.5], [0.3, 0.14, 0.8], "#3a3e42", 1)
    # Piers outside the carriageways and in the median, with a cross-head under the deck.
    for x in (-(RAIL_X + 3.0), 0.0, RAIL_X + 3.0):
        for z in (-2.4, 2.4):
            m.cylinder([x, 0, z], [0, 1, 0], 0.55, top - 1.3, "#a9a49b", 1, segments=12)
        m.box([x, top - 1.6, 0], [1.4, 0.6, 6.8], slot=0, uv_scale=4.0)
    # Abutments: the deck ends on earth banks (their slopes run down from the deck's ends).
    for sx in (-1, 1):
        x0 = sx * half
        m.box([x0 + sx * 1.0, (top - 1.3) / 2, 0], [2.0, top - 1.3, 8.4], slot=0, uv_scale=4.0)
        bank = [(0.0, 0.0), (sx * 22.0, 0.0), (sx * 22.0, 0.1), (0.0, top)]
        pts = [(x0 + sx * 2.0 + p[0], p[1]) for p in bank]
        for z0, z1 in ((-6.0, 6.0),):
            for i in range(len(pts)):
                a, b = pts[i], pts[(i + 1) % len(pts)]
                mid = [(a[0] + b[0]) / 2 - (x0 + sx * 8), (a[1] + b[1]) / 2 - 2.0, 0]
                m.quad([a[0], a[1], z0], [b[0], b[1], z0], [b[0], b[1], z1], [a[0], a[1], z1], "#4a5a34", 1,
                       outward=mid)
            for z, sgn in ((z0, -1), (z1, 1)):
                m.quad([pts[0][0], 0, z], [pts[1][0], 0, z], [pts[2][0], pts[2][1], z], [pts[3][0], pts[3][1], z],
                       "#43522f", 1, outward=[0, 0, sgn])
    mesh = m.write(MOD + "overpass.mesh.json")
    slope = math.degrees(math.atan2(top, 22.0))
    cols = [box_collider([0, top - 0.6, 0], [2 * half + 4, 1.2, 8.0]),
            box_collider([0, top + 0.43, 3.8], [2 * half, 0.86, 0.3]),
            box_collider([0, top + 0.43, -3.8], [2 * half, 0.86, 0.3])]
    for x in (-(RAIL_X + 3.0), 0.0, RAIL_X + 3.0):
        cols.append(box_collider([x, (top - 1.3) / 2, 0], [1.2, top - 1.3, 6.0]))
    K.write_template(TPL + "overpass.json", {
        "name": "Overpass", "tag": "scene", "static": True, "components": [
            {"type": "MeshRenderer", "mesh": mesh, "materials": [mat(TEX + "concrete.png"), mat()]}]
        + cols + [impact()],
        "children": [{"name": "BankEast", "position": [half + 2.0 + 11.0, top / 2 - 0.3, 0],
                      "rotation": [0, 0, round(slope, 3)],
                      "components": [box_collider([0, 0, 0], [23.7, 0.6, 12.0])]},
                     {"name": "BankWest", "position": [-(half + 2.0 + 11.0), top / 2 - 0.3, 0],
                      "rotation": [0, 0, round(-slope, 3)],
                      "components": [box_collider([0, 0, 0], [23.7, 0.6, 12.0])]}]})


# ---- Lamps, gantries and signs -----------------------------------------------------------------

def highway_lamp():
    """A tall column for the central barrier with an arm over each carriageway."""
    m = K.Mesh(slots=2)  # 0 metal, 1 lens (unlit)
    grey = "#7c8084"
    m.box([0, 0.45, 0], [0.5, 0.9, 0.5], "#a39f97", 0)
    m.cylinder([0, 0.9, 0], [0, 1, 0], 0.14, 10.6, grey, 0, segments=10, radius_end=0.08)
    for side in (-1, 1):
        m.cylinder([0, 11.2, 0], [side, 0.12, 0], 0.06, 2.6, grey, 0, segments=6)
        m.box([side * 2.75, 11.5, 0], [0.9, 0.16, 0.36], grey, 0)
        m.box([side * 2.75, 11.415, 0], [0.8, 0.02, 0.3], "#ffffff", 1, faces="-y+x-x+z-z")
    mesh = m.write(MOD + "highway_lamp.mesh.json")
    K.write_template(TPL + "highway_lamp.json", {
        "name": "HighwayLamp", "tag": "scene", "static": True, "components": [
            {"type": "MeshRenderer", "mesh": mesh,
             "materials": [mat(), mat(color=[1.0, 0.84, 0.58, 1], lit=False)]},
            box_collider([0, 5.5, 0], [0.35, 11.0, 0.35]), impact("sounds/impact_metal.wav")]})


def letters(m, cx, cy, z, width, rows, seed, facing=-1, slot=1, size=1.0):
    """Rows of white strokes that read as lettering from a distance."""
    import random
    rnd = random.Random(seed)
    for r in range(rows):
        y = cy + ((rows - 1) * 0.3 - r * 0.6) * size
        x = cx - width / 2
        while x < cx + width / 2 - 0.2 * size:
            w = rnd.choice([0.16, 0.22, 0.3]) * size
            if rnd.random() < 0.15:
                x += 0.25 * size
                continue
            m.box([x + w / 2, y, z + facing * 0.03], [w, 0.36 * size, 0.02], "#f2f2ee", slot)
            x += w + 0.07 * size


def sign_gantry():
    """A truss over one carriageway (x 0..13) with two direction boards facing -z."""
    m = K.Mesh(slots=2)  # 0 frame, 1 boards (vertex colours)
    grey = "#8a8f93"
    for x in (0.6, RAIL_X + 0.6):
        m.box([x, 3.8, 0], [0.3, 7.6, 0.3], grey, 0)
    for y in (6.4, 7.4):
        m.box([(0.6 + RAIL_X + 0.6) / 2, y, 0], [RAIL_X + 0.3, 0.14, 0.14], grey, 0)
    for k in range(9):
        x = 0.8 + k * 1.5
        m.box([x, 6.9, 0], [0.08, 1.0, 0.08], grey, 0)
    for i, (cx, w) in enumerate(((3.6, 5.6), (9.9, 5.2))):
        m.box([cx, 6.7, -0.25], [w, 2.0, 0.08], "#1f6b3a", 1)
        m.box([cx, 6.7, -0.21], [w - 0.1, 1.9, 0.02], "#f2f2ee", 1, faces="-z")
        m.box([cx, 6.7, -0.30], [w - 0.22, 1.78, 0.02], "#1f6b3a", 1, faces="-z")
        letters(m, cx, 6.85, -0.30, w - 1.0, 2, 90 + i)
        # An arrow down to the lane.
        m.box([cx, 5.95, -0.32], [0.14, 0.3, 0.02], "#f2f2ee", 1)
    mesh = m.write(MOD + "sign_gantry.mesh.json")
    K.write_template(TPL + "sign_gantry.json", {
        "name": "SignGantry", "tag": "scene", "static": True, "components": [
            {"type": "MeshRenderer", "mesh": mesh, "materials": [mat(), mat()]},
            box_collider([0.6, 3.8, 0], [0.3, 7.6, 0.3]), box_collider([RAIL_X + 0.6, 3.8, 0], [0.3, 7.6, 0.3]),
            box_collider([(RAIL_X + 1.2) / 2, 6.7, -0.2], [RAIL_X, 2.2, 0.5]),
            impact("sounds/impact_metal.wav")]})


def road_sign(name, board):
    m = K.Mesh(slots=1)
    m.cylinder([0, 0, 0], [0, 1, 0], 0.05, 2.4, "#8a8f93", 0, segments=6)
    board(m)
    mesh = m.write(MOD + name + ".mesh.json")
    K.write_template(TPL + name + ".json", {
        "name": name, "tag": "scene", "static": True, "components": [
            {"type": "MeshRenderer", "mesh": mesh, "materials": [mat()]},
            box_collider([0, 1.5, 0], [0.8, 3.0, 0.2]), impact("sounds/impact_metal.wav")]})


def signs():
    def speed(m):
        # A round limit sign: red ring, white face, a black number's worth of strokes; faces -z.
        m.cylinder([0, 2.6, 0.0], [0, 0, -1], 0.42, 0.04, "#c01818", 0, segments=20)
        m.cylinder([0, 2.6, -0.04], [0, 0, -1], 0.33, 0.01, "#f4f4f0", 0, segments=20)
        for x in (-0.1, 0.1):
            m.box([x, 2.6, -0.055], [0.1, 0.3, 0.01], "#111111", 0)

    def exit_sign(m):
        m.box([0, 2.9, 0], [1.8, 1.0, 0.06], "#1f6b3a", 0)
        m.box([0, 2.9, -0.035], [1.7, 0.9, 0.01], "#f2f2ee", 0)
        m.box([0, 2.9, -0.045], [1.6, 0.8, 0.01], "#1f6b3a", 0)
        letters(m, 0, 2.9, -0.05, 1.3, 2, 7, slot=0, size=0.55)
        m.cylinder([0.7, 0, 0], [0, 1, 0], 0.05, 2.4, "#8a8f93", 0, segments=6)

    def warning(m):
        # A triangular warning sign: red edge, white face.
        for r, col, z in ((0.5, "#c01818", 0.0), (0.38, "#f4f4f0", -0.03)):
            pts = [[r * math.sin(a), 2.7 + r * math.cos(a), z] for a in (0, 2 * math.pi / 3, 4 * math.pi / 3)]
            m.quad(pts[0], pts[1], pts[2], pts[2], col, 0, outward=[0, 0, -1])
        m.box([0, 2.66, -0.04], [0.06, 0.26, 0.01], "#111111", 0)

    road_sign("sign_speed", speed)
    road_sign("sign_exit", exit_sign)
    road_sign("sign_warning", warning)


def tree(name, seed, h):
    import random
    rnd = random.Random(seed)
    m = K.Mesh(slots=1)
    m.cylinder([0, 0, 0], [0, 1, 0], 0.18, h * 0.45, "#4a3828", 0, segments=7, radius_end=0.12)
    greens = ["#2f4a26", "#35522a", "#3d5c2e"]
    for k in range(3):
        y = h * (0.3 + 0.2 * k)
        r = h * (0.34 - 0.08 * k) * rnd.uniform(0.9, 1.1)
        m.cylinder([0, y, 0], [0, 1, 0], r, h * 0.42, greens[k], 0, segments=9, radius_end=0.05)
    mesh = m.write(MOD + name + ".mesh.json")
    K.write_template(TPL + name + ".json", {
        "name": name, "tag": "scene", "static": True, "components": [
            {"type": "MeshRenderer", "mesh": mesh, "materials": [mat()]},
            box_collider([0, h * 0.4, 0], [0.5, h * 0.8, 0.5]), impact("sounds/impact_wood.wav")]})


# ---- The open-top car --------------------------------------------------------------------------

OPEN_COLOURS = [("black", "#15161a"), ("red", "#a8141b"), ("white", "#e4e4df"), ("silver", "#9ba1a7")]
# Where people sit, relative to the car's origin (hip height of the seat cushion).
CAR_SEATS = {"Seat_Driver": [-0.38, 0.7, 0.12], "Seat_Passenger": [0.38, 0.7, 0.12],
             "Seat_RearLeft": [-0.4, 0.72, -0.95], "Seat_RearRight": [0.4, 0.72, -0.95]}


def open_car_body():
    m = K.Mesh(slots=5)  # 0 paint, 1 glass, 2 trim, 3 headlights, 4 tail lights
    lower = [(-2.2, 0.28), (2.2, 0.28), (2.27, 0.5), (2.2, 0.78), (1.0, 0.9), (-1.9, 0.92), (-2.22, 0.88),
             (-2.27, 0.55)]
    # The tub: the body's sides and ends, open over the cabin.
    for x0, x1 in ((-0.88, -0.74), (0.74, 0.88)):
        m.prism(lower, x0, x1, "#ffffff", 0, axis="x")
    m.box([0, 0.62, 1.6], [1.5, 0.56, 1.2], "#ffffff", 0)      # bonnet block
    m.box([0, 0.62, -1.85], [1.5, 0.56, 0.7], "#ffffff", 0)    # boot block
    m.box([0, 0.36, -0.2], [1.5, 0.1, 2.4], "#2a2624", 2)       # floor
    # Seats: cushions and backs in dark leather.
    for x in (-0.38, 0.38):
        m.box([x, 0.52, 0.1], [0.55, 0.16, 0.6], "#3a2a22", 2)
        m.box([x, 0.74, -0.25], [0.55, 0.4, 0.14], "#3a2a22", 2)
    m.box([0, 0.54, -0.95], [1.35, 0.16, 0.55], "#3a2a22", 2)
    m.box([0, 0.75, -1.3], [1.35, 0.4, 0.14], "#3a2a22", 2)
    # Dashboard, steering wheel, windscreen in its frame.
    m.box([0, 0.88, 0.85], [1.5, 0.16, 0.3], "#1e1f21", 2)
    m.cylinder([-0.38, 0.95, 0.68], [0, 0.45, -1], 0.17, 0.03, "#111213", 2, segments=10)
    m.quad([-0.76, 0.95, 0.98], [0.76, 0.95, 0.98], [0.74, 1.35, 0.78], [-0.74, 1.35, 0.78], "#ffffff", 1,
           outward=[0, 0.4, 1])
    m.quad([-0.76, 0.95, 0.98], [0.76, 0.95, 0.98], [0.74, 1.35, 0.78], [-0.74, 1.35, 0.78], "#ffffff", 1,
           outward=[0, -0.4, -1])
    for x in (-0.77, 0.77):
        m.box([x, 1.15, 0.88], [0.04, 0.45, 0.04], "#1e1f21", 2)
    m.box([0, 1.36, 0.78], [1.56, 0.04, 0.05], "#1e1f21", 2)
    # Bumpers, grille, sills, plates, lights.
    m.box([0, 0.4, 2.22], [1.82, 0.2, 0.14], "#1e1f21", 2)
    m.box([0, 0.4, -2.22], [1.82, 0.2, 0.14], "#1e1f21", 2)
    m.box([0, 0.64, 2.24], [0.8, 0.16, 0.06], "#101112", 2)
    for x in (-0.89, 0.89):
        m.box([x, 0.33, 0], [0.04, 0.08, 2.2], "#1e1f21", 2)
    for z in (1.35, -1.35):
        for x in (-0.8, 0.8):
            m.box([x, 0.42, z], [0.12, 0.3, 0.85], "#0c0c0d", 2)
    m.box([0, 0.44, 2.3], [0.52, 0.12, 0.02], "#f0f0ea", 2)
    m.box([0, 0.6, -2.29], [0.52, 0.12, 0.02], "#f0f0ea", 2)
    for x in (-0.62, 0.62):
        m.box([x, 0.68, 2.2], [0.38, 0.14, 0.12], "#ffffff", 3)
        m.box([x, 0.74, -2.22], [0.36, 0.14, 0.1], "#ffffff", 4)
    return m.write(MOD + "open_car_body.mesh.json")


def open_cars():
    body = open_car_body()
    wheel = "models/vehicles/car_wheel.mesh.json"  # the saloon's wheel
    for name, colour in OPEN_COLOURS:
        wheels = [{"name": n, "position": [x, 0.33, z], "components": [{"type": "MeshRenderer", "mesh": wheel}]}
                  for n, x, z in (("Wheel_FL", -0.8, 1.35), ("Wheel_FR", 0.8, 1.35), ("Wheel_RL", -0.8, -1.35),
                                  ("Wheel_RR", 0.8, -1.35))]
        seats = [{"name": n, "position": p} for n, p in CAR_SEATS.items()]
        K.write_template(TPL + "open_car_" + name + ".json", {
            "name": "OpenCar", "tag": "scene", "components": [
                {"type": "MeshRenderer", "mesh": body,
                 "materials": [{"color": colour}, {"color": [0.55, 0.62, 0.68, 1]}, {},
                               {"color": [1.0, 0.96, 0.82, 1], "lit": False},
                               {"color": [0.85, 0.08, 0.06, 1], "lit": False}]},
                # Only the sills and the floor pan stop a bullet: a shot at the people in the car
                # passes over the doors and the boot (a bullet is spent by the first thing it
                # strikes, and the boot is a physics step's flight in front of the back seat). No
                # hit receiver on the bodywork either: a shot led ahead of the people would lock
                # its homing onto the car and never reach them.
                box_collider([0, 0.42, 0], [1.8, 0.3, 4.5])],
            "children": wheels + seats})


# ---- Seated people -----------------------------------------------------------------------------

HIP = 0.98  # the outfits' hip height above their origin
POSES = {
    # Astride a motorbike: thighs forward and apart, shins down, arms reaching for the bar.
    "rider": {"Hips/UpperLeg.L": [-75, 0, -12], "Hips/UpperLeg.R": [-75, 0, 12],
              "Hips/UpperLeg.L/LowerLeg.L": [95, 0, 0], "Hips/UpperLeg.R/LowerLeg.R": [95, 0, 0],
              "Hips/Spine": [14, 0, 0],
              "Hips/Spine/UpperArm.L": [-62, 0, -8], "Hips/Spine/UpperArm.R": [-62, 0, 8],
              "Hips/Spine/UpperArm.L/LowerArm.L": [-18, 0, 0], "Hips/Spine/UpperArm.R/LowerArm.R": [-18, 0, 0]},
    # On a car seat: thighs level, shins down, hands in the lap (or on the wheel).
    "seated": {"Hips/UpperLeg.L": [-88, 0, 0], "Hips/UpperLeg.R": [-88, 0, 0],
               "Hips/UpperLeg.L/LowerLeg.L": [80, 0, 0], "Hips/UpperLeg.R/LowerLeg.R": [80, 0, 0],
               "Hips/Spine": [-6, 0, 0],
               "Hips/Spine/UpperArm.L": [-35, 0, 0], "Hips/Spine/UpperArm.R": [-35, 0, 0],
               "Hips/Spine/UpperArm.L/LowerArm.L": [-45, 0, 0], "Hips/Spine/UpperArm.R/LowerArm.R": [-45, 0, 0]},
}
SEATED_OUTFITS = ["civilian_1", "civilian_2", "civilian_3", "civilian_4", "terrorist", "police"]


def seated_people():
    for outfit in SEATED_OUTFITS:
        with open(os.path.join(K.ASSETS, "templates", "outfits", outfit + ".json")) as f:
            base = json.load(f)["root"]
        for pose, bones in POSES.items():
            root = copy.deepcopy(base)
            # Without the animation player nothing overrides the pose.
            root["components"] = [c for c in root.get("components", []) if c.get("type") != "AnimationPlayer"]

            def visit(o, path):
                for c in o.get("children", []):
                    p = (path + "/" if path else "") + c["name"]
                    if p in bones:
                        c["rotation"] = bones[p]
                    visit(c, p)

            visit(root, "")
            root["name"] = root["name"] + pose.capitalize()
            K.write_template(TPL + "%s_%s.json" % (pose, outfit), root)
            # The same person out of harm's way (a hostage, a driver): no damage manager and no hit
            # receivers, so a shot strikes the body like any surface and the bullet's look-ahead
            # never takes them for a target.
            safe = copy.deepcopy(root)
            strip(safe)
            safe["name"] = root["name"] + "Bystander"
            K.write_template(TPL + "%s_%s_bystander.json" % (pose, outfit), safe)


def strip(o):
    o["components"] = [c for c in o.get("components", [])
                       if c.get("type") not in ("DamageManager", "Hit_Body", "Hit_Head")]
    if o.get("tag") == "Enemy":
        del o["tag"]
    for c in o.get("children", []):
        strip(c)


def main():
    tex_asphalt()
    tex_concrete()
    highway_straight()
    overpass()
    highway_lamp()
    sign_gantry()
    signs()
    for i, h in enumerate((7.0, 9.5, 12.0)):
        tree("tree_%d" % (i + 1), 500 + i, h)
    open_cars()
    seated_people()
    print("roads kit written")


if __name__ == "__main__":
    main()
