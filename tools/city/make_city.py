#!/usr/bin/env python3
"""Generates the city: buildings, streets with pavements and kerbs, street lamps and props.

    python3 tools/city/make_city.py      (from the repository root)

Writes:
  assets/textures/city/*.png          brick, plaster, asphalt, paving, roof, windows (256 px)
  assets/models/city/*.mesh.json      one mesh per building, street piece, lamp and prop
  assets/templates/city/*.json        buildings, street pieces, the street lamp
  assets/templates/props/*.json       bench, bin, barriers, crates, bollard, cone

Buildings stand on their origin (the middle of their footprint) with the front (shop fronts
and doors) facing +z. Their sub-meshes are: 0 walls (facade texture), 1 dark glass, 2 lit
windows (drawn unlit, so they glow at dusk), 3 trim (vertex colours), 4 roof. Which windows
are lit comes from each building's own seed. Street pieces lie on y = 0 (the road surface);
pavements stand 0.15 above it behind a kerb. Everything a bullet can strike carries a collider
tagged "scene" and a hit receiver with its impact sound. Every template here is marked static
(nothing in it moves), so the renderer merges its meshes with its neighbours'; each building
also has a shadow caster (`*_shadow`) and a far version without frames and sills (`*_far`).
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import artkit as K  # noqa: E402

TEX = "textures/city/"
MOD = "models/city/"

# ---- Textures --------------------------------------------------------------------------------


def tex_brick():
    n = K.fractal_noise(11, 256, (8, 16, 32, 64))
    rnd = random.Random(12)
    rows, cols = 16, 8  # 2 m square: bricks 0.25 x 0.125 m (with mortar)
    tint = {}
    for r in range(rows):
        for c in range(cols + 1):
            tint[(r, c)] = rnd.uniform(0.82, 1.12)
    img = K.Image(256, 256)

    def px(x, y, _):
        r = y // 16
        off = 16 if r % 2 else 0
        c = ((x + off) // 32)
        bx, by = (x + off) % 32, y % 16
        mortar = bx < 2 or by < 2
        g = n[y][x]
        if mortar:
            v = 0.62 + 0.15 * g
            return (v, v * 0.97, v * 0.92, 1)
        t = tint[(r, c % cols)] * (0.85 + 0.3 * g)
        return (min(1, 0.62 * t), 0.30 * t, 0.22 * t, 1)

    img.shade(px)
    return img.write(TEX + "brick.png")


def tex_plaster():
    n = K.fractal_noise(21, 256, (4, 8, 16, 32, 64))
    img = K.Image(256, 256)

    def px(x, y, _):
        g = n[y][x]
        # Rain streaks: darker vertical runs below each 2 m course.
        streak = 0.06 * max(0.0, math.sin(x * 0.21 + 3 * n[0][x])) * (y % 128) / 128
        v = 0.80 + 0.16 * g - streak
        return (v, v, v * 0.98, 1)

    img.shade(px)
    return img.write(TEX + "plaster.png")


def tex_asphalt():
    n = K.fractal_noise(31, 256, (8, 32, 64, 128))
    rnd = random.Random(32)
    img = K.Image(256, 256)

    def px(x, y, _):
        v = 0.20 + 0.10 * n[y][x] + rnd.uniform(-0.015, 0.015)
        return (v, v, v * 1.03, 1)

    img.shade(px)
    return img.write(TEX + "asphalt.png")


def tex_paving():
    n = K.fractal_noise(41, 256, (8, 16, 64))
    rnd = random.Random(42)
    slab = {(i, j): rnd.uniform(0.9, 1.08) for i in range(4) for j in range(4)}
    img = K.Image(256, 256)

    def px(x, y, _):
        # 2 m square, four slabs of 0.5 m a side with dark joints.
        i, j = x // 64, y // 64
        bx, by = x % 64, y % 64
        if bx < 2 or by < 2:
            v = 0.36
        else:
            v = (0.62 + 0.14 * n[y][x]) * slab[(i, j)]
        return (v, v * 0.98, v * 0.94, 1)

    img.shade(px)
    return img.write(TEX + "paving.png")


def tex_roof():
    n = K.fractal_noise(51, 256, (16, 32, 128))
    rnd = random.Random(52)
    img = K.Image(256, 256)

    def px(x, y, _):
        v = 0.30 + 0.12 * n[y][x] + rnd.uniform(-0.05, 0.05)
        return (v, v * 0.98, v * 0.95, 1)

    img.shade(px)
    return img.write(TEX + "roof.png")


def tex_window(lit):
    """One window: a frame round two panes. Dark: glass reflecting a dusk sky. Lit: a warm
    room behind blinds."""
    w, h = 128, 256
    img = K.Image(w, h)
    n = K.fractal_noise(61 if lit else 62, 128, (4, 8))

    def px(x, y, _):
        frame = x < 6 or x >= w - 6 or y < 6 or y >= h - 6 or abs(x - w // 2) < 3 or abs(y - 96) < 3
        if frame:
            return (0.85, 0.84, 0.8, 1) if not lit else (0.55, 0.5, 0.42, 1)
        u, v = x / w, y / h
        g = n[y % 128][x]
        if lit:
            blind = 0.08 if (y // 10) % 2 == 0 and y < 120 else 0.0
            glow = 1.0 - 0.35 * v - blind + 0.1 * g
            return (min(1, 1.0 * glow), 0.78 * glow, 0.45 * glow, 1)
        sky = 0.22 + 0.25 * (1 - v) + 0.08 * g
        streak = 0.12 if abs((u * 2 + v) % 0.7 - 0.2) < 0.05 else 0.0
        return (sky * 0.75 + streak, sky * 0.82 + streak, sky + 0.08 + streak, 1)

    img.shade(px)
    return img.write(TEX + ("window_lit.png" if lit else "window_dark.png"))


def tex_wood():
    n = K.fractal_noise(71, 128, (2, 8, 32))
    img = K.Image(128, 128)

    def px(x, y, _):
        grain = 0.5 + 0.5 * math.sin(y * 0.9 + 6 * n[y][x])
        v = 0.55 + 0.2 * grain
        board = (x % 32) < 1
        k = 0.5 if board else 1.0
        return (v * 0.78 * k, v * 0.55 * k, v * 0.32 * k, 1)

    img.shade(px)
    return img.write(TEX + "wood.png")


def tex_crate():
    n = K.fractal_noise(81, 128, (4, 16, 32))
    img = K.Image(128, 128)

    def px(x, y, _):
        edge = x < 10 or x >= 118 or y < 10 or y >= 118
        diag = abs(x - y) < 7 or abs(x + y - 127) < 7
        plank = (y % 27) < 1
        v = 0.55 + 0.25 * n[y][x]
        if edge or diag:
            v *= 1.12
        if plank and not edge:
            v *= 0.6
        return (v * 0.8, v * 0.6, v * 0.36, 1)

    img.shade(px)
    return img.write(TEX + "crate.png")


# ---- Materials -------------------------------------------------------------------------------


def mat(texture=None, color=None, lit=True, emission=None, tiling=None, double=False):
    m = {}
    if color:
        m["color"] = color
    if texture:
        m["texture"] = texture
    if tiling:
        m["tiling"] = tiling
    if not lit:
        m["lit"] = False
    if emission:
        m["emission"] = emission
    if double:
        m["doubleSided"] = True
    return m


def impact(sound="sounds/impact_concrete.wav"):
    return {"type": "Hit_Normal", "ParticleHit": "template:templates/bullet_impact.json", "ParticleLifeTime": 2,
            "DecayFX": "template:templates/bullet_decal.json", "DecayDuration": 10, "Sounds": [sound]}


def box_collider(center, size):
    return {"type": "BoxCollider", "center": [K.num(v) for v in center], "size": [K.num(v) for v in size]}


# ---- Buildings -------------------------------------------------------------------------------

GROUND_H = 4.2
FLOOR_H = 3.2
STYLES = {
    # wall texture, metres a texture repeat covers, wall tint, trim, bay width, window w x h
    "brick": ("brick.png", 2.0, "#ffffff", "#cfc6b4", 3.0, 1.3, 1.7),
    "plaster": ("plaster.png", 2.0, None, "#e8e2d6", 3.0, 1.4, 1.6),
    "office": ("plaster.png", 2.0, "#6f7884", "#3a3f46", 1.6, 1.45, 2.5),
}
SIGNS = ["#c0392b", "#2e7d32", "#1565c0", "#f9a825", "#6a1b9a", "#00838f"]


def faces_of(w, d):
    """(centre on the ground, outward normal, along-face tangent, face length) of four sides."""
    return [
        ([0, 0, d / 2], [0, 0, 1], [1, 0, 0], w),
        ([0, 0, -d / 2], [0, 0, -1], [-1, 0, 0], w),
        ([w / 2, 0, 0], [1, 0, 0], [0, 0, -1], d),
        ([-w / 2, 0, 0], [-1, 0, 0], [0, 0, 1], d),
    ]


def rect_on_face(m, base, nrm, tan, s0, s1, y0, y1, off, color="#ffffff", slot=0, uvs=None):
    def at(s, y):
        return K.add(K.add(base, K.scale(tan, s)), [nrm[0] * off, y, nrm[2] * off])

    m.quad(at(s0, y0), at(s1, y0), at(s1, y1), at(s0, y1), color=color, slot=slot,
           uvs=uvs or [(0, 1), (1, 1), (1, 0), (0, 0)], outward=nrm)


def slab_on_face(m, base, nrm, tan, s0, s1, y0, y1, depth, color, slot=3):
    """A thin box sticking out of the face by `depth` (sills, bands, sign boards)."""
    c = K.add(K.add(base, K.scale(tan, (s0 + s1) / 2)), [nrm[0] * depth / 2, (y0 + y1) / 2, nrm[2] * depth / 2])
    ln = s1 - s0
    size = [abs(tan[0]) * ln + abs(nrm[0]) * depth, y1 - y0, abs(tan[2]) * ln + abs(nrm[2]) * depth]
    back = "-" if (nrm[0] + nrm[2]) > 0 else "+"
    axis = "x" if nrm[0] else "z"
    faces = "+x-x+y-y+z-z".replace(back + axis, "")
    m.box(c, size, color, slot, faces=faces)


FAR_DISTANCE = 120


class Both:
    """Draws into two meshes at once (a building and its far version)."""

    def __init__(self, *meshes):
        self.meshes = meshes

    def __getattr__(self, name):
        def call(*args, **kwargs):
            for mesh in self.meshes:
                getattr(mesh, name)(*args, **kwargs)
        return call


def building(name, w, d, floors, style, seed, lit_share=0.35):
    rnd = random.Random(seed)
    tex, rep, tint, trim, bay, win_w, win_h = STYLES[style]
    m = K.Mesh(slots=5)
    # The far version: the same without the window frames, sills and roof vents (a tenth of a
    # metre: under a pixel beyond FAR_DISTANCE at a 60 degree view 720 pixels high).
    far = K.Mesh(slots=5)
    mb = Both(m, far)
    # The shadow caster: the same volumes in as few faces as hold their outline, with the long
    # bands but without the windows, frames and sills (each less than a shadow texel).
    sh = K.Mesh(slots=1)
    height = GROUND_H + FLOOR_H * (floors - 1)
    # Walls (no top: the roof is its own sub-mesh).
    mb.box([0, height / 2, 0], [w, height, d], "#ffffff", 0, uv_scale=rep, faces="+x-x+z-z")
    sh.box([0, height / 2, 0], [w, height, d], faces="+x-x+z-z")
    sign = rnd.choice(SIGNS)
    for fi, (base, nrm, tan, length) in enumerate(faces_of(w, d)):
        n_bays = max(1, int(length // bay))
        margin = (length - n_bays * bay) / 2
        # Ground floor: shop windows and a door on the front, small windows elsewhere.
        if fi == 0:
            for b in range(n_bays):
                s0 = -length / 2 + margin + b * bay
                if b == n_bays // 2:  # door
                    rect_on_face(mb, base, nrm, tan, s0 + bay / 2 - 0.6, s0 + bay / 2 + 0.6, 0.0, 2.4, 0.03,
                                 "#3b2a20", 3)
                    continue
                lit = rnd.random() < 0.8
                rect_on_face(mb, base, nrm, tan, s0 + 0.25, s0 + bay - 0.25, 0.5, 3.2, 0.05, slot=2 if lit else 1)
                rect_on_face(m, base, nrm, tan, s0 + 0.15, s0 + bay - 0.15, 0.4, 3.3, 0.025, trim, 3)
            # Sign band over the shops.
            slab_on_face(mb, base, nrm, tan, -length / 2 + margin, length / 2 - margin, 3.45, 4.0, 0.12, sign)
            slab_on_face(sh, base, nrm, tan, -length / 2 + margin, length / 2 - margin, 3.45, 4.0, 0.12, sign, 0)
        # Upper floors.
        for f in range(1, floors):
            y0 = GROUND_H + FLOOR_H * (f - 1) + (0.9 if style != "office" else 0.35)
            for b in range(n_bays):
                s_mid = -length / 2 + margin + (b + 0.5) * bay
                lit = rnd.random() < lit_share
                rect_on_face(mb, base, nrm, tan, s_mid - win_w / 2, s_mid + win_w / 2, y0, y0 + win_h, 0.05,
                             slot=2 if lit else 1)
                if style != "office":
                    rect_on_face(m, base, nrm, tan, s_mid - win_w / 2 - 0.1, s_mid + win_w / 2 + 0.1, y0 - 0.1,
                                 y0 + win_h + 0.1, 0.025, trim, 3)
                    slab_on_face(m, base, nrm, tan, s_mid - win_w / 2 - 0.15, s_mid + win_w / 2 + 0.15, y0 - 0.14,
                                 y0 - 0.04, 0.12, trim)
            if style != "brick" or f == 1:
                # A band at each floor line (offices: the spandrel's edge).
                yb = GROUND_H + FLOOR_H * (f - 1)
                slab_on_face(mb, base, nrm, tan, -length / 2, length / 2, yb - 0.12, yb + 0.06, 0.08, trim)
                slab_on_face(sh, base, nrm, tan, -length / 2, length / 2, yb - 0.12, yb + 0.06, 0.08, trim, 0)
    # Roof: the surface, a parapet, a stair housing, plant boxes and on some a water tank.
    mb.box([0, height, 0], [w, 0.0, d], slot=4, uv_scale=4.0, faces="+y")
    sh.box([0, height, 0], [w, 0.0, d], faces="+y")
    pt, ph = 0.3, 0.9
    for c, s in (([0, height + ph / 2, d / 2 - pt / 2], [w, ph, pt]), ([0, height + ph / 2, -d / 2 + pt / 2], [w, ph, pt]),
                 ([w / 2 - pt / 2, height + ph / 2, 0], [pt, ph, d - 2 * pt]),
                 ([-w / 2 + pt / 2, height + ph / 2, 0], [pt, ph, d - 2 * pt])):
        mb.box(c, s, "#ffffff", 0, uv_scale=rep, faces="+x-x+z-z")
        mb.box([c[0], c[1] + ph / 2 + 0.04, c[2]], [s[0] + 0.1, 0.08, s[2] + 0.1], trim, 3)
        sh.box(c, s, faces="+x-x+z-z")
        sh.box([c[0], c[1] + ph / 2 + 0.04, c[2]], [s[0] + 0.1, 0.08, s[2] + 0.1], faces="+x-x+y-y+z-z")
    hx, hz = rnd.uniform(-w / 4, w / 4), rnd.uniform(-d / 4, d / 4)
    mb.box([hx, height + 1.4, hz], [3.2, 2.8, 3.6], "#ffffff", 0, uv_scale=rep, faces="+x-x+z-z")
    sh.box([hx, height + 1.45, hz], [3.2, 2.9, 3.6], faces="+x-x+y+z-z")
    mb.box([hx, height + 2.85, hz], [3.4, 0.1, 3.8], trim, 3)
    rect_on_face(mb, [hx, height, hz + 1.8], [0, 0, 1], [1, 0, 0], -0.5, 0.5, 0.0, 2.1, 0.02, "#4a4f55", 3)
    for i in range(rnd.randint(2, 4)):
        ax = rnd.uniform(-w / 2 + 1.5, w / 2 - 1.5)
        az = rnd.uniform(-d / 2 + 1.5, d / 2 - 1.5)
        if abs(ax - hx) < 3 and abs(az - hz) < 3:
            continue
        mb.box([ax, height + 0.6, az], [1.4, 1.2, 1.0], "#8d9297", 3)
        sh.box([ax, height + 0.6, az], [1.4, 1.2, 1.0], faces="+x-x+y+z-z")
        m.cylinder([ax, height + 1.2, az], [0, 1, 0], 0.35, 0.06, "#2c2f33", 3, segments=10)
    if rnd.random() < 0.6 and w > 12:
        tx, tz = -hx * 0.8, -hz * 0.8 + (2 if hz < 0 else -2)
        for lx in (-0.9, 0.9):
            for lz in (-0.9, 0.9):
                mb.box([tx + lx, height + 1.0, tz + lz], [0.12, 2.0, 0.12], "#3d3a36", 3)
                sh.box([tx + lx, height + 1.0, tz + lz], [0.12, 2.0, 0.12], faces="+x-x+z-z")
        mb.cylinder([tx, height + 2.0, tz], [0, 1, 0], 1.3, 2.2, "#6b5a48", 3, segments=14)
        mb.cylinder([tx, height + 4.2, tz], [0, 1, 0], 1.3, 0.5, "#57493b", 3, segments=14, radius_end=0.2)
        sh.cylinder([tx, height + 2.0, tz], [0, 1, 0], 1.3, 2.2, segments=10, smooth=False)
        sh.cylinder([tx, height + 4.2, tz], [0, 1, 0], 1.3, 0.5, segments=10, smooth=False, radius_end=0.2)
    mesh = m.write(MOD + name + ".mesh.json")
    shadow = sh.write(MOD + name + "_shadow.mesh.json")
    far_mesh = far.write(MOD + name + "_far.mesh.json")
    wall = mat(TEX + tex, tint)
    materials = [wall, mat(TEX + "window_dark.png"), mat(TEX + "window_lit.png", lit=False), mat(),
                 mat(TEX + "roof.png")]
    K.write_template("templates/city/" + name + ".json", {
        "name": name, "tag": "scene", "static": True, "components": [
            {"type": "MeshRenderer", "mesh": mesh, "materials": materials, "shadowMesh": shadow,
             "farMesh": far_mesh, "farDistance": FAR_DISTANCE},
            box_collider([0, (height + ph) / 2, 0], [w, height + ph, d]),
            impact()]})
    return height


BUILDINGS = [
    # name, width, depth, floors, style, seed
    ("building_shop", 12, 10, 3, "brick", 101),
    ("building_terrace", 9, 12, 4, "plaster", 102),
    ("building_brick_mid", 18, 14, 6, "brick", 103),
    ("building_apartments", 18, 16, 9, "plaster", 104),
    ("building_office", 24, 16, 8, "office", 105),
    ("building_tower", 20, 20, 15, "office", 106),
]

# ---- Streets ---------------------------------------------------------------------------------

ROAD_W = 8.0       # carriageway, two lanes
WALK_W = 3.0       # pavement each side
KERB_W, KERB_H = 0.2, 0.15
PIECE = 20.0       # length of a straight piece
STREET_W = ROAD_W + 2 * WALK_W
ASPHALT_REP = 4.0  # metres a texture repeat covers
PAVING_REP = 2.0


def kerb(m, center, size):
    m.box(center, size, "#a9a7a1", 3)


def street_straight():
    m = K.Mesh(slots=4)  # 0 asphalt, 1 paving, 2 markings, 3 kerb stone
    L = PIECE
    m.box([0, -0.05, 0], [ROAD_W, 0.1, L], slot=0, uv_scale=ASPHALT_REP, faces="+y")
    for side in (-1, 1):
        x = side * (ROAD_W / 2 + KERB_W + (WALK_W - KERB_W) / 2)
        m.box([x, KERB_H / 2, 0], [WALK_W - KERB_W, KERB_H, L], slot=1, uv_scale=PAVING_REP, faces="+y-x+x")
        kerb(m, [side * (ROAD_W / 2 + KERB_W / 2), KERB_H / 2, 0], [KERB_W, KERB_H, L])
        # Edge lines.
        m.box([side * (ROAD_W / 2 - 0.35), 0.006, 0], [0.12, 0.01, L], "#d8d6cf", 2, faces="+y")
    # Centre line: 3 m dashes with 3 m gaps.
    for i in range(int(L // 6)):
        z = -L / 2 + 1.5 + i * 6
        m.box([0, 0.006, z + 1.5], [0.15, 0.01, 3.0], "#e8e6df", 2, faces="+y")
    return m


def street_crossing():
    m = K.Mesh(slots=4)
    S = STREET_W
    m.box([0, -0.05, 0], [S, 0.1, S], slot=0, uv_scale=ASPHALT_REP, faces="+y")
    edge = ROAD_W / 2
    for sx in (-1, 1):
        for sz in (-1, 1):
            # Corner pavement squares with kerbs along both road edges.
            cx, cz = sx * (edge + WALK_W / 2), sz * (edge + WALK_W / 2)
            m.box([cx + sx * KERB_W / 2, KERB_H / 2, cz + sz * KERB_W / 2], [WALK_W - KERB_W, KERB_H, WALK_W - KERB_W],
                  slot=1, uv_scale=PAVING_REP, faces="+y")
            kerb(m, [sx * (edge + KERB_W / 2), KERB_H / 2, cz], [KERB_W, KERB_H, WALK_W])
            kerb(m, [cx + sx * KERB_W / 2, KERB_H / 2, sz * (edge + KERB_W / 2)], [WALK_W - KERB_W, KERB_H, KERB_W])
    # Zebra crossings on the four arms, just inside the square.
    for arm in range(4):
        for i in range(7):
            s = -edge + 0.6 + i * 1.1
            if arm < 2:
                z = (1 if arm == 0 else -1) * (edge - 1.2)
                m.box([s + 0.3, 0.006, z], [0.6, 0.01, 2.0], "#e8e6df", 2, faces="+y")
            else:
                x = (1 if arm == 2 else -1) * (edge - 1.2)
                m.box([x, 0.006, s + 0.3], [2.0, 0.01, 0.6], "#e8e6df", 2, faces="+y")
    return m


def plaza():
    m = K.Mesh(slots=4)
    m.box([0, KERB_H / 2, 0], [10, KERB_H, 10], slot=1, uv_scale=PAVING_REP, faces="+y+x-x+z-z")
    return m


STREET_MATS = [mat(TEX + "asphalt.png"), mat(TEX + "paving.png"), mat(lit=True), mat()]


def write_street(name, m, colliders):
    """colliders: (centre, size) boxes: the road's top at 0, the pavements' at the kerb height."""
    mesh = m.write(MOD + name + ".mesh.json")
    K.write_template("templates/city/" + name + ".json", {
        "name": name, "tag": "scene", "static": True, "components": [
            {"type": "MeshRenderer", "mesh": mesh, "materials": STREET_MATS, "castShadows": False}]
        + [box_collider(c, s) for c, s in colliders] + [impact()]})


def slab(x0, x1, z0, z1, top):
    return [(x0 + x1) / 2, top - 0.25, (z0 + z1) / 2], [x1 - x0, 0.5, z1 - z0]


# ---- Street lamp ---------------------------------------------------------------------------


def street_lamp():
    m = K.Mesh(slots=2)  # 0 painted metal, 1 the glowing lens
    dark = "#2f3337"
    m.cylinder([0, 0, 0], [0, 1, 0], 0.16, 0.5, dark, 0, segments=10)
    m.cylinder([0, 0.5, 0], [0, 1, 0], 0.09, 5.6, dark, 0, segments=10, radius_end=0.06)
    # The arm reaches over the road (+z) and ends in a flat head.
    m.box([0, 6.05, 0.7], [0.08, 0.08, 1.5], dark, 0)
    m.box([0, 6.0, 1.55], [0.34, 0.14, 0.7], dark, 0)
    m.box([0, 5.915, 1.55], [0.28, 0.03, 0.6], "#ffffff", 1, faces="-y+x-x+z-z")
    mesh = m.write(MOD + "street_lamp.mesh.json")
    K.write_template("templates/city/street_lamp.json", {
        "name": "StreetLamp", "tag": "scene", "static": True, "components": [
            {"type": "MeshRenderer", "mesh": mesh,
             "materials": [mat(), mat(color=[1.0, 0.86, 0.6, 1], lit=False)]},
            box_collider([0, 3.0, 0], [0.3, 6.0, 0.3]),
            impact("sounds/impact_metal.wav")],
        "children": [
            {"name": "Light", "position": [0, 5.85, 1.55], "rotation": [90, 0, 0], "components": [
                {"type": "Light", "lightType": 1, "color": [1.0, 0.82, 0.55, 1], "intensity": 1.6, "range": 14,
                 "spotAngle": 120, "shadows": False}]}]})


# ---- Props -----------------------------------------------------------------------------------


def prop(name, m, materials, collider, sound="sounds/impact_concrete.wav", shadows=True):
    mesh = m.write(MOD + name + ".mesh.json")
    r = {"type": "MeshRenderer", "mesh": mesh, "materials": materials}
    if not shadows:
        r["castShadows"] = False
    K.write_template("templates/props/" + name + ".json", {
        "name": name, "tag": "scene", "static": True, "components": [r, box_collider(*collider), impact(sound)]})


def props():
    # Bench: wooden slats on two cast-iron frames, 1.8 long, facing +z.
    m = K.Mesh(slots=2)
    iron = "#26292c"
    for x in (-0.75, 0.75):
        m.box([x, 0.22, 0.05], [0.06, 0.44, 0.5], iron, 0)
        m.box([x, 0.65, -0.2], [0.06, 0.5, 0.06], iron, 0)
    for i in range(3):
        m.box([0, 0.46, 0.22 - i * 0.15], [1.8, 0.04, 0.12], slot=1, uv_scale=0.5)
    for i in range(2):
        m.box([0, 0.62 + i * 0.16, -0.22], [1.8, 0.12, 0.04], slot=1, uv_scale=0.5)
    prop("bench", m, [mat(), mat(TEX + "wood.png")], ([0, 0.45, 0], [1.8, 0.9, 0.6]), "sounds/impact_wood.wav")

    # Litter bin: a green drum on a post with a domed lid.
    m = K.Mesh(slots=1)
    m.cylinder([0, 0.0, 0], [0, 1, 0], 0.06, 0.35, "#2b2e30", segments=8)
    m.cylinder([0, 0.3, 0], [0, 1, 0], 0.26, 0.6, "#2f5d3a", segments=16, radius_end=0.28)
    m.cylinder([0, 0.9, 0], [0, 1, 0], 0.3, 0.12, "#244a2e", segments=16, radius_end=0.18)
    m.box([0, 0.75, 0.27], [0.22, 0.12, 0.04], "#151617")
    prop("bin", m, [mat()], ([0, 0.5, 0], [0.6, 1.0, 0.6]), "sounds/impact_metal.wav")

    # Concrete road barrier, red and white.
    m = K.Mesh(slots=1)
    outline = [(-0.3, 0.0), (0.3, 0.0), (0.3, 0.08), (0.12, 0.3), (0.1, 0.8), (-0.1, 0.8), (-0.12, 0.3),
               (-0.3, 0.08)]
    for i in range(4):
        col = "#c62828" if i % 2 == 0 else "#e9e6df"
        xs = [(x, y) for x, y in outline]
        # The prism helper extrudes (z, y) outlines along x: each block is a quarter of 2 m.
        pm = K.Mesh()
        pm.prism(xs, -1.0 + i * 0.5, -0.5 + i * 0.5, col, axis="x")
        m.p += pm.p
        base = len(m.p) - len(pm.p)
        m.n += pm.n
        m.uv += pm.uv
        m.c += pm.c
        m.tris[0] += [base + t for t in pm.tris[0]]
    prop("barrier_concrete", m, [mat()], ([0, 0.4, 0], [2.0, 0.8, 0.6]))

    # Crowd barrier: a galvanised steel frame with bars, on two flat feet.
    m = K.Mesh(slots=1)
    steel = "#9ea4a9"
    m.cylinder([-1.1, 0.1, 0], [1, 0, 0], 0.025, 2.2, steel, segments=6)
    m.cylinder([-1.1, 1.05, 0], [1, 0, 0], 0.025, 2.2, steel, segments=6)
    for i in range(12):
        x = -1.0 + i * (2.0 / 11)
        m.cylinder([x, 0.1, 0], [0, 1, 0], 0.012, 0.95, steel, segments=5, caps=False)
    for x in (-1.1, 1.1):
        m.cylinder([x, 0.0, 0], [0, 1, 0], 0.025, 1.05, steel, segments=6)
        m.box([x, 0.02, 0], [0.08, 0.04, 0.7], "#6f7478")
    prop("barrier_crowd", m, [mat()], ([0, 0.55, 0], [2.2, 1.1, 0.1]), "sounds/impact_metal.wav")

    # Crates: a wooden crate and a stack of two.
    m = K.Mesh(slots=1)
    m.box([0, 0.5, 0], [1.0, 1.0, 1.0])
    prop("crate", m, [mat(TEX + "crate.png")], ([0, 0.5, 0], [1, 1, 1]), "sounds/impact_wood.wav")
    m = K.Mesh(slots=1)
    m.box([0, 0.5, 0], [1.0, 1.0, 1.0])
    m.box([0.1, 1.35, -0.05], [0.7, 0.7, 0.7])
    prop("crate_stack", m, [mat(TEX + "crate.png")], ([0, 0.85, 0], [1.0, 1.7, 1.0]), "sounds/impact_wood.wav")

    # Bollard and traffic cone.
    m = K.Mesh(slots=1)
    m.cylinder([0, 0, 0], [0, 1, 0], 0.1, 0.9, "#2a2c2e", segments=12)
    m.cylinder([0, 0.75, 0], [0, 1, 0], 0.105, 0.06, "#e0e0d8", segments=12, caps=False)
    prop("bollard", m, [mat()], ([0, 0.45, 0], [0.2, 0.9, 0.2]), "sounds/impact_metal.wav")
    m = K.Mesh(slots=1)
    m.box([0, 0.02, 0], [0.4, 0.04, 0.4], "#d84315")
    m.cylinder([0, 0.04, 0], [0, 1, 0], 0.16, 0.66, "#ef6c00", segments=14, radius_end=0.03)
    m.cylinder([0, 0.3, 0], [0, 1, 0], 0.11, 0.12, "#f2f2ea", segments=14, caps=False, radius_end=0.093)
    prop("traffic_cone", m, [mat()], ([0, 0.35, 0], [0.4, 0.7, 0.4]), "sounds/impact_wood.wav", shadows=False)


def main():
    for f in (tex_brick, tex_plaster, tex_asphalt, tex_paving, tex_roof, tex_wood, tex_crate):
        f()
    tex_window(False)
    tex_window(True)
    for name, w, d, floors, style, seed in BUILDINGS:
        building(name, w, d, floors, style, seed)
    e, h, L = ROAD_W / 2, STREET_W / 2, PIECE / 2
    write_street("street_straight", street_straight(),
                 [slab(-e, e, -L, L, 0.0), slab(e, h, -L, L, KERB_H), slab(-h, -e, -L, L, KERB_H)])
    write_street("street_crossing", street_crossing(),
                 [slab(-h, h, -h, h, 0.0)] + [slab(*(sorted((sx * e, sx * h)) + sorted((sz * e, sz * h))), KERB_H)
                                              for sx in (-1, 1) for sz in (-1, 1)])
    write_street("plaza", plaza(), [slab(-5, 5, -5, 5, KERB_H)])
    street_lamp()
    props()
    print("city: %d buildings, 3 street pieces, a lamp, 8 props" % len(BUILDINGS))


if __name__ == "__main__":
    main()
