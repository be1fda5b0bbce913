#!/usr/bin/env python3
"""Generates the warehouse kit: a steel shed with roller doors, shipping containers, yard fences
and a sliding gate, yard flood lamps, pallets, a loading dock, railway track and the attackers' homing bullet.

    python3 tools/kits/make_warehouse.py      (from the repository root)

Writes:
  assets/textures/kits/warehouse/*.png        corrugated cladding, container ribs, concrete (128-256 px)
  assets/models/kits/warehouse/*.mesh.json    one mesh per piece
  assets/templates/kits/warehouse/*.json      the pieces, ready to place

Every piece but the bullet is static scenery and stands on its origin (the middle of its footprint) with its front facing +z. Solid
pieces carry a collider tagged "scene" with a hit receiver and its impact sound. The fences and
the gate are open mesh: their colliders sit on layer 4, which the bullet's strike ray leaves out
(a shot passes through the wire) while the navigation mesh and walkers still treat them as walls.
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import artkit as K  # noqa: E402
from city.make_city import box_collider, impact, mat  # noqa: E402

TEX = "textures/kits/warehouse/"
MOD = "models/kits/warehouse/"
TPL = "templates/kits/warehouse/"

# ---- Textures --------------------------------------------------------------------------------


def tex_cladding():
    """Corrugated steel sheet, 2 m a repeat: vertical ribs every 0.125 m, rust and grime low down."""
    n = K.fractal_noise(501, 256, (4, 8, 16, 64))
    img = K.Image(256, 256)

    def px(x, y, _):
        rib = 0.5 + 0.5 * math.cos(x * 2 * math.pi / 16)
        v = 0.62 + 0.22 * rib + 0.12 * n[y][x]
        grime = max(0.0, (y - 170) / 86.0) * 0.25 * (0.6 + 0.8 * n[x][y])
        seam = 0.75 if (y % 128) < 2 else 1.0
        v = (v - grime) * seam
        return (v, v, v, 1)

    img.shade(px)
    return img.write(TEX + "cladding.png")


def tex_container():
    """Container side, 2.4 m a repeat: deep trapezoid ribs and a worn paint texture (tinted per box)."""
    n = K.fractal_noise(511, 128, (4, 16, 32))
    img = K.Image(128, 128)

    def px(x, y, _):
        ph = x % 16
        rib = 1.0 if ph < 6 else (0.72 if ph < 9 else (0.88 if ph < 14 else 0.72))
        v = (0.7 + 0.3 * n[y][x]) * rib
        if y < 3 or y > 124:
            v *= 0.6
        return (v, v, v, 1)

    img.shade(px)
    return img.write(TEX + "container.png")


def tex_concrete():
    n = K.fractal_noise(521, 256, (8, 16, 32, 128))
    rnd = random.Random(522)
    img = K.Image(256, 256)

    def px(x, y, _):
        joint = (x % 128) < 2 or (y % 128) < 2
        v = 0.52 + 0.14 * n[y][x] + rnd.uniform(-0.02, 0.02)
        if joint:
            v *= 0.7
        return (v, v * 0.99, v * 0.96, 1)

    img.shade(px)
    return img.write(TEX + "concrete.png")


def tex_roller():
    """Roller door slats, 1 m a repeat."""
    n = K.fractal_noise(531, 128, (4, 16, 64))
    img = K.Image(128, 128)

    def px(x, y, _):
        slat = (y % 16)
        v = 0.78 + 0.1 * n[y][x] - (0.3 if slat < 2 else 0.0) + (0.06 if slat > 12 else 0.0)
        return (v, v, v, 1)

    img.shade(px)
    return img.write(TEX + "roller.png")


# ---- Materials and parts ----------------------------------------------------------------------


def solid(name, mesh, materials, colliders, sound="sounds/impact_metal.wav", shadows=True, children=None):
    r = {"type": "MeshRenderer", "mesh": mesh.write(MOD + name + ".mesh.json"), "materials": materials}
    if not shadows:
        r["castShadows"] = False
    root = {"name": name, "tag": "scene", "static": True,
            "components": [r] + [box_collider(c, s) for c, s in colliders] + [impact(sound)]}
    if children:
        root["children"] = children
    K.write_template(TPL + name + ".json", root)


# ---- The shed ----------------------------------------------------------------------------------

SHED_W, SHED_D, SHED_H, RIDGE = 40.0, 24.0, 8.0, 2.4
DOOR_W, DOOR_H = 5.0, 5.2
DOORS_X = (-12.0, 0.0, 12.0)


def shed(name, open_door):
    """A portal-frame steel shed: cladding walls, a shallow pitched roof, three roller doors on the
    front (the one at `open_door` rolled up on a dark, lit bay), a side office door, a strip of
    roof lights and a sign band. Sub-meshes: 0 cladding, 1 trim (vertex colours), 2 roller doors,
    3 the dark inside of an open bay, 4 glowing lamps."""
    m = K.Mesh(slots=5)
    w, d, h = SHED_W, SHED_D, SHED_H
    # Walls (front cut round the doors).
    m.box([0, h / 2, -d / 2 + 0.05], [w, h, 0.1], "#9aa3a8", 0, uv_scale=2.0, faces="-z")
    m.box([w / 2 - 0.05, h / 2, 0], [0.1, h, d], "#9aa3a8", 0, uv_scale=2.0, faces="+x")
    m.box([-w / 2 + 0.05, h / 2, 0], [0.1, h, d], "#9aa3a8", 0, uv_scale=2.0, faces="-x")
    # Front: the wall above the doors and the piers between them.
    edges = [-w / 2] + [x for dx in DOORS_X for x in (dx - DOOR_W / 2, dx + DOOR_W / 2)] + [w / 2]
    for a, b in zip(edges[0::2], edges[1::2]):
        m.box([(a + b) / 2, DOOR_H / 2, d / 2 - 0.05], [b - a, DOOR_H, 0.1], "#9aa3a8", 0, uv_scale=2.0, faces="+z")
    m.box([0, (DOOR_H + h) / 2, d / 2 - 0.05], [w, h - DOOR_H, 0.1], "#9aa3a8", 0, uv_scale=2.0, faces="+z")
    # Gable ends: triangles over the side walls.
    for sx in (-1, 1):
        x = sx * (w / 2 - 0.05)
        a, b, c = [x, h, -d / 2], [x, h, d / 2], [x, h + RIDGE, 0]
        nrm = [sx, 0, 0]
        ia = m.vertex(a, nrm, (0, 1), "#9aa3a8")
        ib = m.vertex(b, nrm, (d / 2, 1), "#9aa3a8")
        ic = m.vertex(c, nrm, (d / 4, 1 - RIDGE / 2), "#9aa3a8")
        f = K.cross(K.sub(b, a), K.sub(c, a))
        m.tris[0] += [ia, ib, ic] if K.dot(f, nrm) > 0 else [ia, ic, ib]
    # Roof: two sloping planes with an overhang, and a ridge cap.
    ov = 0.4
    for sz in (-1, 1):
        lo = [0, h - 0.15, sz * (d / 2 + ov)]
        hi = [0, h + RIDGE, 0]
        m.quad([-w / 2 - ov, lo[1], lo[2]], [w / 2 + ov, lo[1], lo[2]], [w / 2 + ov, hi[1], 0],
               [-w / 2 - ov, hi[1], 0], "#6f7a80", 1, outward=[0, 1, sz * 0.2])
        m.quad([-w / 2 - ov, lo[1], lo[2]], [w / 2 + ov, lo[1], lo[2]], [w / 2 + ov, hi[1], 0],
               [-w / 2 - ov, hi[1], 0], "#3b3f42", 1, outward=[0, -1, -sz * 0.2])
        # Roof lights: pale strips.
        for i in range(5):
            x = -w / 2 + 4 + i * 8
            t0, t1 = 0.3, 0.7
            p0 = [x - 1.2, lo[1] + (hi[1] - lo[1]) * t0 + 0.03, lo[2] * (1 - t0)]
            p1 = [x + 1.2, p0[1], p0[2]]
            p2 = [x + 1.2, lo[1] + (hi[1] - lo[1]) * t1 + 0.03, lo[2] * (1 - t1)]
            p3 = [x - 1.2, p2[1], p2[2]]
            m.quad(p0, p1, p2, p3, "#c9d3d6", 1, outward=[0, 1, sz * 0.2])
    m.box([0, h + RIDGE, 0], [w + 2 * ov, 0.12, 0.5], "#55606a", 1)
    # Corner trims and a base plinth.
    for sx in (-1, 1):
        for sz in (-1, 1):
            m.box([sx * (w / 2 - 0.1), h / 2, sz * (d / 2 - 0.1)], [0.3, h, 0.3], "#3c4a56", 1)
    m.box([0, 0.3, 0], [w + 0.1, 0.6, d + 0.1], "#6b6b66", 1, faces="+x-x+z-z")
    # Doors: frames, roller curtains, one rolled up on a dark bay with a lamp inside.
    for i, dx in enumerate(DOORS_X):
        z = d / 2
        m.box([dx - DOOR_W / 2 - 0.12, DOOR_H / 2, z + 0.08], [0.24, DOOR_H, 0.16], "#d6a21e", 1)
        m.box([dx + DOOR_W / 2 + 0.12, DOOR_H / 2, z + 0.08], [0.24, DOOR_H, 0.16], "#d6a21e", 1)
        m.box([dx, DOOR_H + 0.3, z + 0.15], [DOOR_W + 0.5, 0.6, 0.3], "#4a5560", 1)
        if i == open_door:
            # Rolled up: a dark bay inside, its floor and side walls, a lamp over it.
            m.box([dx, DOOR_H / 2, z - 6], [DOOR_W, DOOR_H, 0.1], "#ffffff", 3, faces="+z")
            m.box([dx - DOOR_W / 2, DOOR_H / 2, z - 3], [0.1, DOOR_H, 6], "#ffffff", 3, faces="+x")
            m.box([dx + DOOR_W / 2, DOOR_H / 2, z - 3], [0.1, DOOR_H, 6], "#ffffff", 3, faces="-x")
            m.box([dx, DOOR_H, z - 3], [DOOR_W, 0.1, 6], "#ffffff", 3, faces="-y")
            m.box([dx, 0.01, z - 3], [DOOR_W, 0.02, 6], "#6d6a64", 1, faces="+y")
            m.box([dx, DOOR_H - 0.2, z - 2.5], [1.2, 0.1, 0.3], "#ffffff", 4, faces="-y+x-x+z-z")
        else:
            m.box([dx, DOOR_H / 2, z], [DOOR_W, DOOR_H, 0.06], "#b9bfc2", 2, uv_scale=1.0, faces="+z")
    # A side office door with a lamp and a sign band over the middle door.
    m.box([w / 2 - 3.5, 1.1, d / 2 + 0.02], [1.0, 2.2, 0.05], "#3a4d5e", 1, faces="+z")
    m.box([w / 2 - 3.5, 2.45, d / 2 + 0.15], [0.35, 0.18, 0.25], "#ffffff", 4)
    m.box([0, h - 0.9, d / 2 + 0.08], [14.0, 1.2, 0.14], "#1f4e79", 1)
    m.box([0, h - 0.9, d / 2 + 0.16], [12.6, 0.5, 0.02], "#e8e2d0", 1, faces="+z")
    # Down pipes.
    for sx in (-1, 1):
        m.cylinder([sx * (w / 2 - 0.6), 0, d / 2 + 0.12], [0, 1, 0], 0.07, h, "#4d575e", 1, segments=6)
    mats = [mat(TEX + "cladding.png"), mat(), mat(TEX + "roller.png"), mat(color="#17181a"),
            mat(color=[1.0, 0.9, 0.7, 1], lit=False)]
    # Colliders: the walls as one box behind the bay's depth, the front band round the open bay
    # (which stays free to walk and shoot into), and the roof's middle.
    bay = 6.0
    cols = [([0, h / 2, -bay / 2], [w, h, d - bay]), ([0, h + RIDGE / 2, 0], [w, RIDGE, d * 0.6])]
    front = [-w / 2] + ([DOORS_X[open_door] - DOOR_W / 2, DOORS_X[open_door] + DOOR_W / 2] if open_door is not None
                        else []) + [w / 2]
    for a, b in zip(front[0::2], front[1::2]):
        cols.append(([(a + b) / 2, h / 2, d / 2 - bay / 2], [b - a, h, bay]))
    if open_door is not None:
        cols.append(([DOORS_X[open_door], (DOOR_H + h) / 2, d / 2 - bay / 2], [DOOR_W, h - DOOR_H, bay]))
    kids = []
    if open_door is not None:
        kids.append({"name": "BayLight", "position": [DOORS_X[open_door], DOOR_H - 0.3, d / 2 - 2.5],
                     "rotation": [90, 0, 0], "components": [
                         {"type": "Light", "lightType": 1, "color": [1.0, 0.86, 0.62, 1], "intensity": 1.6,
                          "range": 12, "spotAngle": 120, "shadows": False}]})
    solid(name, m, mats, cols, children=kids or None)


# ---- Containers ------------------------------------------------------------------------------

CONTAINER = (6.06, 2.59, 2.44)  # length (x), height, width (z)
CONTAINER_COLOURS = {"red": "#9c2f24", "blue": "#1f4f8a", "green": "#2f6b3f", "orange": "#c56a1c",
                     "grey": "#7d8589"}


def container(colour):
    L, H, W = CONTAINER
    m = K.Mesh(slots=2)
    m.box([0, H / 2, 0], [L - 0.2, H - 0.2, W], "#ffffff", 0, uv_scale=[0.3, H], faces="+z-z")
    m.box([0, H / 2, 0], [L, H - 0.2, W - 0.2], "#ffffff", 0, uv_scale=[0.3, H], faces="+x-x")
    m.box([0, H - 0.05, 0], [L, 0.1, W], "#ffffff", 0, faces="+y")
    # Corner posts and rails.
    dark = "#2b2b2b"
    for sx in (-1, 1):
        for sz in (-1, 1):
            m.box([sx * (L / 2 - 0.08), H / 2, sz * (W / 2 - 0.08)], [0.16, H, 0.16], dark, 1)
    for y in (0.08, H - 0.08):
        for sz in (-1, 1):
            m.box([0, y, sz * (W / 2 - 0.06)], [L, 0.16, 0.12], dark, 1)
    # Door bars at the +x end.
    for s in (-0.6, -0.25, 0.25, 0.6):
        m.box([L / 2 + 0.02, H / 2, s], [0.04, H - 0.4, 0.05], "#3a3a3a", 1)
    c = CONTAINER_COLOURS[colour]
    solid("container_" + colour, m, [mat(TEX + "container.png", c), mat()], [([0, H / 2, 0], [L, H, W])])


# ---- Fences and gate -------------------------------------------------------------------------

FENCE_L, FENCE_H = 4.0, 2.4


def fence():
    """A 4 m welded-mesh panel between posts, with a barbed top strand: collider on layer 4."""
    m = K.Mesh(slots=1)
    steel, post = "#8e979c", "#5b6368"
    for x in (-FENCE_L / 2, FENCE_L / 2):
        m.box([x, FENCE_H / 2, 0], [0.08, FENCE_H, 0.08], post)
        m.box([x, FENCE_H + 0.15, 0.1], [0.04, 0.35, 0.04], post)
    for y in (0.15, FENCE_H * 0.5, FENCE_H - 0.05):
        m.box([0, y, 0], [FENCE_L, 0.05, 0.04], steel)
    m.box([0, FENCE_H + 0.3, 0.17], [FENCE_L, 0.02, 0.02], "#6a6f72")
    for i in range(1, 20):
        x = -FENCE_L / 2 + i * FENCE_L / 20
        m.box([x, FENCE_H / 2, 0], [0.018, FENCE_H - 0.1, 0.018], steel)
    r = {"type": "MeshRenderer", "mesh": m.write(MOD + "fence.mesh.json"), "materials": [mat()]}
    K.write_template(TPL + "fence.json", {"name": "fence", "tag": "scene", "static": True, "layer": 4, "components": [
        r, box_collider([0, FENCE_H / 2, 0], [FENCE_L, FENCE_H, 0.1])]})


def gate():
    """A 8 m sliding gate on a low track, its frame braced, with a yellow-black warning board."""
    m = K.Mesh(slots=1)
    frame = "#6e777c"
    L = 8.0
    for x in (-L / 2, L / 2):
        m.box([x, 1.1, 0], [0.1, 2.2, 0.1], frame)
    for y in (0.12, 1.1, 2.15):
        m.box([0, y, 0], [L, 0.08, 0.08], frame)
    for i in range(1, 16):
        x = -L / 2 + i * L / 16
        m.box([x, 1.1, 0], [0.03, 2.0, 0.03], frame)
    m.box([0, 1.5, 0.07], [1.6, 0.4, 0.02], "#e3b21c")
    for i in range(4):
        m.box([-0.6 + i * 0.4, 1.5, 0.085], [0.14, 0.4, 0.01], "#161616", faces="+z")
    for x in (-L / 2 - 0.3, L / 2 + 0.3):
        m.box([x, 1.3, 0], [0.2, 2.6, 0.2], "#4e565b")
    r = {"type": "MeshRenderer", "mesh": m.write(MOD + "gate.mesh.json"), "materials": [mat()]}
    K.write_template(TPL + "gate.json", {"name": "gate", "tag": "scene", "static": True, "layer": 4, "components": [
        r, box_collider([0, 1.1, 0], [L, 2.2, 0.15])]})


# ---- Yard lamp, pallets, dock ----------------------------------------------------------------


def yard_lamp():
    """A 9 m mast with two floodlights facing +z."""
    m = K.Mesh(slots=2)
    dark = "#3a3f43"
    m.box([0, 0.2, 0], [0.5, 0.4, 0.5], "#77756f", 0)
    m.cylinder([0, 0.4, 0], [0, 1, 0], 0.12, 8.8, dark, 0, segments=8, radius_end=0.08)
    m.box([0, 9.1, 0.1], [1.4, 0.1, 0.1], dark, 0)
    for x in (-0.5, 0.5):
        m.box([x, 9.0, 0.35], [0.5, 0.32, 0.3], dark, 0)
        m.box([x, 8.96, 0.51], [0.42, 0.24, 0.02], "#ffffff", 1, faces="+z-y")
    r = {"type": "MeshRenderer", "mesh": m.write(MOD + "yard_lamp.mesh.json"),
         "materials": [mat(), mat(color=[1.0, 0.93, 0.78, 1], lit=False)]}
    K.write_template(TPL + "yard_lamp.json", {
        "name": "yard_lamp", "tag": "scene", "static": True, "components": [
            r, box_collider([0, 4.6, 0], [0.3, 9.2, 0.3]), impact("sounds/impact_metal.wav")],
        "children": [{"name": "Light", "position": [0, 8.9, 0.6], "rotation": [60, 0, 0], "components": [
            {"type": "Light", "lightType": 1, "color": [1.0, 0.9, 0.72, 1], "intensity": 2.0, "range": 24,
             "spotAngle": 110, "shadows": False}]}]})


def pallets():
    """A stack of three wooden pallets carrying shrink-wrapped boxes."""
    m = K.Mesh(slots=1)
    wood, wrap = "#8a6b45", "#c8c3b5"
    for i in range(3):
        y = i * 0.15
        m.box([0, y + 0.13, 0], [1.2, 0.03, 1.0], wood)
        for x in (-0.5, 0, 0.5):
            m.box([x, y + 0.05, 0], [0.1, 0.1, 1.0], wood)
    m.box([0, 0.45 + 0.55, 0], [1.15, 1.1, 0.95], wrap)
    m.box([0.0, 1.56, 0], [0.7, 0.02, 0.96], "#a8402f", faces="+y")
    solid("pallet_stack", m, [mat()], [([0, 0.78, 0], [1.2, 1.56, 1.0])], "sounds/impact_wood.wav")


def dock():
    """A concrete loading dock 12 m long, 1.2 m high, 3 m deep, with rubber bumpers and steps at +x."""
    m = K.Mesh(slots=2)
    m.box([0, 0.6, 0], [12.0, 1.2, 3.0], "#ffffff", 0, uv_scale=2.0)
    for x in (-4, 0, 4):
        m.box([x, 0.8, 1.55], [0.35, 0.5, 0.12], "#1c1c1c", 1)
    for i in range(4):
        m.box([6.35 + i * 0.0, 0.15 + i * 0.3, 0.9 - i * 0.0], [0.7, 0.3, 1.0], "#8c8a84", 1)
    m.box([0, 1.21, 1.4], [12.0, 0.02, 0.2], "#d8b224", 1, faces="+y")
    solid("loading_dock", m, [mat(TEX + "concrete.png"), mat()], [([0, 0.6, 0], [12.0, 1.2, 3.0])],
          "sounds/impact_concrete.wav")


def yard_slab():
    """A 20 m square concrete yard slab (0.1 thick, top at 0.02)."""
    m = K.Mesh(slots=1)
    m.box([0, -0.03, 0], [20.0, 0.1, 20.0], "#ffffff", 0, uv_scale=4.0, faces="+y")
    r = {"type": "MeshRenderer", "mesh": m.write(MOD + "yard_slab.mesh.json"),
         "materials": [mat(TEX + "concrete.png")], "castShadows": False}
    K.write_template(TPL + "yard_slab.json", {"name": "yard_slab", "tag": "scene", "static": True, "components": [
        r, box_collider([0, -0.03, 0], [20.0, 0.1, 20.0]), impact("sounds/impact_concrete.wav")]})


def rail_track():
    """20 m of railway on its ballast: two rails on sleepers, running along x."""
    m = K.Mesh(slots=1)
    m.box([0, 0.06, 0], [20.0, 0.12, 3.0], "#3a3631", faces="+y+z-z")
    for i in range(29):
        m.box([-10 + 0.35 + i * 0.7, 0.15, 0], [0.22, 0.06, 2.5], "#4b3b2c", faces="+y+z-z+x-x")
    for z in (-0.72, 0.72):
        m.box([0, 0.24, z], [20.0, 0.12, 0.07], "#8f8b84", faces="+y+z-z")
    r = {"type": "MeshRenderer", "mesh": m.write(MOD + "rail_track.mesh.json"), "materials": [mat()],
         "castShadows": False}
    K.write_template(TPL + "rail_track.json", {"name": "rail_track", "tag": "scene", "static": True, "components": [
        r, box_collider([0, 0.15, 0], [20.0, 0.3, 3.0]), impact("sounds/impact_concrete.wav")]})


def enemy_bullet():
    """What an attacker fires: a glowing tracer homing on the player; its trigger sphere touches
    the player's contact."""
    m = K.Mesh(slots=1)
    m.box([0, 0, 0], [0.05, 0.05, 0.6], "#ffffff")
    r = {"type": "MeshRenderer", "mesh": m.write(MOD + "enemy_tracer.mesh.json"),
         "materials": [mat(color=[1.0, 0.85, 0.45, 1], lit=False)], "castShadows": False}
    K.write_template(TPL + "enemy_bullet.json", {"name": "EnemyBullet", "layer": 2, "components": [
        {"type": "SphereCollider", "radius": 0.15, "isTrigger": True},
        {"type": "EnemyBullet", "bulletSpeed": 40}, r]})


def main():
    for f in (tex_cladding, tex_container, tex_concrete, tex_roller):
        f()
    shed("warehouse_shed", 1)
    shed("warehouse_shed_closed", None)
    for c in CONTAINER_COLOURS:
        container(c)
    fence()
    gate()
    yard_lamp()
    pallets()
    dock()
    yard_slab()
    rail_track()
    enemy_bullet()
    print("warehouse kit: 2 sheds, %d containers, fence, gate, lamp, pallets, dock, slab, track, bullet"
          % len(CONTAINER_COLOURS))


if __name__ == "__main__":
    main()
