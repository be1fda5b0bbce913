#!/usr/bin/env python3
"""The bank kit: the bank and the vehicles of the bank-street missions.

    python3 tools/kits/make_bank.py      (from the repository root)

Writes assets/models/kits/bank/*.mesh.json, assets/textures/kits/bank/*.png and
assets/templates/kits/bank/*.json:
  bank_front    a stone bank of three floors with a portico of six columns, a pediment, the
                sign "BANK" in gilt letters, a bronze door, steps and a paved forecourt
  police_car    the saloon in white with a blue stripe, a light bar and "POLICE" doors
  getaway_van   a dark panel van
  cash_bag      a canvas money sack (no collider)

The bank's origin is the middle of its footprint on the ground; its front faces +z. The forecourt
runs from z = 6 (the front wall) to z = 10.5, its top at the pavement's height (0.15), so the bank
stands 10.5 back from the kerb line of the pavement it faces. The door is at (0, 0.75, 6.1): the
portico's floor. Vehicles stand on their origin facing +z with their wheels as children
("Wheel_FL", ...), like the city's cars.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "city"))
sys.path.insert(0, os.path.join(HERE, "..", "vehicles"))
import artkit as K  # noqa: E402
from make_city import box_collider, impact, mat  # noqa: E402
import make_vehicles as V  # noqa: E402

TEX = "textures/kits/bank/"
MOD = "models/kits/bank/"
TPL = "templates/kits/bank/"

W, FRONT, BACK = 28.0, 6.0, -10.0   # the main block's width and its front and back faces
HEIGHT = 13.0                       # top of the cornice
PORTICO = 0.75                      # the portico's floor
PAVE = 0.15


# ---- Textures --------------------------------------------------------------------------------
def tex_stone(size=64):
    """Pale limestone in courses of blocks with fine joints."""
    img = K.Image(size, size)
    noise = K.fractal_noise(91, size)
    base = K.hexrgb("#d9d0bf")

    def px(x, y, _):
        course = y // 16
        joint = (y % 16 == 0) or ((x + (course % 2) * 16) % 32 == 0)
        k = 0.86 + 0.16 * noise[y][x]
        if joint:
            k *= 0.78
        return [c * k for c in base] + [1.0]

    img.shade(px)
    return img.write(TEX + "stone.png")


# ---- The bank --------------------------------------------------------------------------------
# Block letters on a 3 x 5 grid, one string a row from the top.
LETTERS = {
    "B": ["##.", "#.#", "##.", "#.#", "##."],
    "A": [".#.", "#.#", "###", "#.#", "#.#"],
    "N": ["#.#", "###", "###", "#.#", "#.#"],
    "K": ["#.#", "##.", "#..", "##.", "#.#"],
    "P": ["##.", "#.#", "##.", "#..", "#.."],
    "O": ["###", "#.#", "#.#", "#.#", "###"],
    "L": ["#..", "#..", "#..", "#..", "###"],
    "I": ["###", ".#.", ".#.", ".#.", "###"],
    "C": ["###", "#..", "#..", "#..", "###"],
    "E": ["###", "#..", "##.", "#..", "###"],
}


def lettering(m, text, centre, cell, depth, color, slot, face="+z"):
    """Raised block letters on a plane facing +z (or +x / -x), centred at `centre`, reading left
    to right for someone facing the plane."""
    n = len(text)
    width = (n * 4 - 1) * cell
    for i, ch in enumerate(text):
        rows = LETTERS[ch]
        for r, row in enumerate(rows):
            for c, on in enumerate(row):
                if on != "#":
                    continue
                s = -width / 2 + (i * 4 + c + 0.5) * cell
                y = centre[1] + (2 - r) * cell
                if face == "+z":
                    m.box([centre[0] - s, y, centre[2] + depth / 2], [cell, cell, depth], color, slot,
                          faces="+x-x+y-y+z")
                else:
                    sx = 1 if face == "+x" else -1
                    m.box([centre[0] + sx * depth / 2, y, centre[2] + sx * s], [depth, cell, cell], color, slot,
                          faces="+y-y+z-z" + face)


def bank_front():
    # Sub-meshes: 0 stone (texture), 1 dark windows, 2 lit windows (unlit), 3 trim (vertex
    # colours), 4 roof, 5 paving.
    m = K.Mesh(slots=6)
    depth = FRONT - BACK
    zc = (FRONT + BACK) / 2
    # The block: a rusticated base (a shade darker) and the walls above it.
    m.box([0, HEIGHT / 2, zc], [W, HEIGHT, depth], "#ffffff", 0, uv_scale=2.0, faces="+x-x+z-z")
    m.box([0, 0.6, zc], [W + 0.3, 1.2, depth + 0.3], "#b9b0a0", 0, uv_scale=2.0, faces="+x-x+z-z+y")
    # Cornice and a band at the first floor line.
    m.box([0, HEIGHT + 0.25, zc], [W + 0.8, 0.5, depth + 0.8], "#e4dccb", 3, faces="+x-x-y+z-z")
    m.box([0, 5.4, zc], [W + 0.2, 0.3, depth + 0.2], "#cfc6b4", 3, faces="+x-x+y-y+z-z")
    # Roof and a low parapet.
    m.box([0, HEIGHT + 0.5, zc], [W + 0.8, 0.0, depth + 0.8], slot=4, uv_scale=4.0, faces="+y")
    for c, s in (([0, HEIGHT + 0.95, FRONT + 0.25], [W + 0.8, 0.9, 0.3]),
                 ([0, HEIGHT + 0.95, BACK - 0.25], [W + 0.8, 0.9, 0.3]),
                 ([W / 2 + 0.25, HEIGHT + 0.95, zc], [0.3, 0.9, depth + 0.2]),
                 ([-W / 2 - 0.25, HEIGHT + 0.95, zc], [0.3, 0.9, depth + 0.2])):
        m.box(c, s, "#ffffff", 0, uv_scale=2.0, faces="+x-x+z-z+y")
    # Windows: tall ones on the ground floor, two rows above; the front's middle is the portico.
    def windows(face_z, sign, xs):
        for x in xs:
            for y0, h, lit in ((1.8, 3.0, True), (6.4, 2.2, False), (9.6, 2.2, x % 7 < 2)):
                slot = 2 if lit else 1
                z = face_z + sign * 0.04
                m.quad([x - 0.8, y0, z], [x + 0.8, y0, z], [x + 0.8, y0 + h, z], [x - 0.8, y0 + h, z], slot=slot,
                       uvs=[(0, 1), (1, 1), (1, 0), (0, 0)], outward=[0, 0, sign])
                m.box([x, y0 - 0.1, face_z + sign * 0.1], [1.9, 0.15, 0.2], "#e4dccb", 3)
                m.box([x, y0 + h + 0.15, face_z + sign * 0.08], [1.9, 0.3, 0.16], "#e4dccb", 3)
    windows(FRONT, 1, [-12, -9.5, 9.5, 12])
    windows(BACK, -1, [-12, -8, -4, 0, 4, 8, 12])
    for sx in (-1, 1):
        x = sx * W / 2
        for z in (-7.5, -3.5, 0.5, 4.0):
            for y0, h, lit in ((1.8, 3.0, True), (6.4, 2.2, False), (9.6, 2.2, z < 0)):
                slot = 2 if lit else 1
                xx = x + sx * 0.04
                m.quad([xx, y0, z + 0.8], [xx, y0, z - 0.8], [xx, y0 + h, z - 0.8], [xx, y0 + h, z + 0.8],
                       slot=slot, uvs=[(0, 1), (1, 1), (1, 0), (0, 0)], outward=[sx, 0, 0])
    # The door: bronze leaves standing proud of a stone frame, a lit fanlight over them.
    m.box([0, PORTICO + 3.0, FRONT + 0.1], [3.8, 6.0, 0.2], "#cfc6b4", 3, faces="+z+x-x+y")
    m.box([0, PORTICO + 2.4, FRONT + 0.23], [3.0, 4.8, 0.06], "#4a3a24", 3)
    m.box([0, PORTICO + 2.4, FRONT + 0.27], [0.08, 4.6, 0.02], "#a88a4a", 3)
    m.quad([-1.5, PORTICO + 4.95, FRONT + 0.22], [1.5, PORTICO + 4.95, FRONT + 0.22],
           [1.5, PORTICO + 5.75, FRONT + 0.22], [-1.5, PORTICO + 5.75, FRONT + 0.22], slot=2,
           uvs=[(0, 1), (1, 1), (1, 0.6), (0, 0.6)], outward=[0, 0, 1])
    # Forecourt: paving across the whole front, at the pavement's height.
    m.box([0, PAVE / 2, 8.25], [W + 4.0, PAVE, 4.5], slot=5, uv_scale=2.0, faces="+y+z+x-x")
    # Steps up to the portico and its floor.
    steps = [(9.4, 10.3, 0.35), (8.8, 9.4, 0.55), (FRONT, 8.8, PORTICO)]
    for z0, z1, top in steps:
        m.box([0, (PAVE + top) / 2, (z0 + z1) / 2], [17.0, top - PAVE, z1 - z0], "#ddd5c4", 3,
              faces="+x-x+y+z")
    # Six columns with bases and capitals, the entablature and the pediment.
    col_top = 9.4
    for i in range(6):
        x = -7.0 + i * 2.8
        m.box([x, PORTICO + 0.15, 8.1], [1.2, 0.3, 1.2], "#e4dccb", 3)
        m.cylinder([x, PORTICO + 0.3, 8.1], [0, 1, 0], 0.45, col_top - PORTICO - 0.6, "#e8e1d2", 3,
                   segments=12, caps=False, radius_end=0.4)
        m.box([x, col_top - 0.15, 8.1], [1.1, 0.3, 1.1], "#e4dccb", 3)
    m.box([0, col_top + 0.7, 7.35], [17.0, 1.4, 2.9], "#ffffff", 0, uv_scale=2.0, faces="+x-x+y-y+z")
    m.box([0, col_top + 1.5, 7.4], [17.4, 0.2, 3.1], "#e4dccb", 3)
    # The pediment: a triangle in the x-y plane, extruded along z.
    tri = [[-8.7, col_top + 1.6], [8.7, col_top + 1.6], [0.0, col_top + 3.4]]
    for z, sgn in ((8.9, 1), (FRONT, -1)):
        a, b, c = ([p[0], p[1], z] for p in tri)
        i0, i1, i2 = (m.vertex(q, [0, 0, sgn], (0, 0), "#e8e1d2") for q in (a, b, c))
        m.tris[3] += [i0, i1, i2] if sgn > 0 else [i0, i2, i1]
    for (x0, y0), (x1, y1) in ((tri[0], tri[2]), (tri[2], tri[1])):
        ln = math.hypot(x1 - x0, y1 - y0)
        nx, ny = -(y1 - y0) / ln, (x1 - x0) / ln
        if ny < 0:
            nx, ny = -nx, -ny
        m.quad([x0, y0, FRONT], [x1, y1, FRONT], [x1, y1, 8.95], [x0, y0, 8.95], "#d7cfbe", 3,
               outward=[nx, ny, 0])
    # The sign on the frieze, in gilt.
    lettering(m, "BANK", [0, col_top + 0.7, 8.8], 0.22, 0.06, "#c9a43a", 3)
    # A clock over the sign would need a face; a plaque with the year does the same job.
    m.box([0, col_top + 2.35, 8.92], [1.4, 0.6, 0.04], "#8c7a52", 3)
    mesh = m.write(MOD + "bank_front.mesh.json")
    materials = [mat(TEX + "stone.png"), mat("textures/city/window_dark.png"),
                 mat("textures/city/window_lit.png", lit=False), mat(), mat("textures/city/roof.png"),
                 mat("textures/city/paving.png")]
    colliders = [
        box_collider([0, (HEIGHT + 1.4) / 2, zc], [W + 0.8, HEIGHT + 1.4, depth]),
        box_collider([0, PAVE / 2, 8.25], [W + 4.0, PAVE, 4.5]),
        box_collider([0, 0.35 / 2, 9.85], [17.0, 0.35, 0.9]),
        box_collider([0, 0.55 / 2, 9.1], [17.0, 0.55, 0.6]),
        box_collider([0, PORTICO / 2, 7.4], [17.0, PORTICO, 2.8]),
        box_collider([0, col_top + 1.6, 7.45], [17.4, 3.6, 2.9]),
    ]
    for i in range(6):
        colliders.append(box_collider([-7.0 + i * 2.8, (PORTICO + col_top) / 2, 8.1],
                                      [0.85, col_top - PORTICO, 0.85]))
    K.write_template(TPL + "bank_front.json", {
        "name": "BankFront", "tag": "scene",
        "components": [{"type": "MeshRenderer", "mesh": mesh, "materials": materials}] + colliders + [impact()]})


# ---- Vehicles --------------------------------------------------------------------------------
def wheels(mesh, track, base, radius):
    return [{"name": n, "position": [x, radius, z], "components": [{"type": "MeshRenderer", "mesh": mesh}]}
            for n, x, z in (("Wheel_FL", -track, base), ("Wheel_FR", track, base), ("Wheel_RL", -track, -base),
                            ("Wheel_RR", track, -base))]


def police_car():
    body = "models/vehicles/car_body.mesh.json"
    wheel = "models/vehicles/car_wheel.mesh.json"
    # Livery and the light bar: a child mesh over the saloon's body.
    m = K.Mesh(slots=2)  # 0 lit paint and trim (vertex colours), 1 the lamps (unlit)
    for x in (-0.9, 0.9):
        m.box([x, 0.62, 0.1], [0.012, 0.14, 3.6], "#1b3f8f", 0)
        lettering(m, "POLICE", [x, 0.78, -0.15], 0.045, 0.008, "#1b2a55", 0, face="+x" if x > 0 else "-x")
    m.box([0, 1.47, -0.35], [1.1, 0.08, 0.28], "#1f2124", 0)
    m.box([-0.3, 1.56, -0.35], [0.5, 0.12, 0.24], [0.95, 0.1, 0.08, 1], 1)
    m.box([0.3, 1.56, -0.35], [0.5, 0.12, 0.24], [0.1, 0.3, 1.0, 1], 1)
    m.box([0, 1.445, -0.45], [1.3, 0.012, 1.1], "#1b3f8f", 0, faces="+y")
    livery = m.write(MOD + "police_livery.mesh.json")
    K.write_template(TPL + "police_car.json", {
        "name": "PoliceCar", "tag": "scene", "components": [
            {"type": "MeshRenderer", "mesh": body,
             "materials": [{"color": "#eceeef"}, V.GLASS, V.TRIM, V.HEADLIGHT, V.TAILLIGHT]},
            {"type": "BoxCollider", "center": [0, 0.85, 0], "size": [1.8, 1.15, 4.5]},
            V.impact()],
        "children": wheels(wheel, 0.8, 1.35, 0.33) + [
            {"name": "Livery", "components": [{"type": "MeshRenderer", "mesh": livery, "castShadows": False,
                                                "materials": [{}, {"lit": False}]}]},
            {"name": "Seat", "position": [-0.38, 0.55, 0.0]}]})


def getaway_van():
    m = K.Mesh(slots=5)  # 0 paint, 1 glass, 2 trim, 3 headlights, 4 tail lights
    # The load box and the cab in one side outline, extruded across.
    side = [(-2.6, 0.35), (2.35, 0.35), (2.45, 0.6), (2.4, 1.05), (1.6, 1.25), (1.2, 2.2), (-2.6, 2.3)]
    m.prism(side, -0.98, 0.98, "#ffffff", 0, axis="x")
    # Windscreen and the cab's side windows.
    m.quad([-0.86, 1.3, 1.58], [0.86, 1.3, 1.58], [0.86, 2.1, 1.24], [-0.86, 2.1, 1.24], "#ffffff", 1,
           outward=[0, 0.4, 1])
    for x in (-0.99, 0.99):
        m.quad([x, 1.3, 0.6], [x, 1.3, 1.45], [x, 2.0, 1.2], [x, 2.0, 0.6], "#ffffff", 1, outward=[x, 0, 0])
        m.box([x, 0.4, 0], [0.04, 0.12, 4.6], "#1a1b1d", 2)
        m.box([x, 1.2, 0.45], [0.02, 1.5, 0.03], "#1a1b1d", 2)   # the cab door's back edge
        m.box([x, 1.2, -0.9], [0.02, 1.6, 0.03], "#1a1b1d", 2)   # the sliding door
    m.box([0, 0.45, 2.42], [1.9, 0.22, 0.12], "#1a1b1d", 2)
    m.box([0, 0.45, -2.62], [1.9, 0.22, 0.12], "#1a1b1d", 2)
    m.box([0, 1.4, -2.61], [0.03, 1.7, 0.02], "#1a1b1d", 2)      # the rear doors' join
    for z in (1.5, -1.6):
        for x in (-0.86, 0.86):
            m.box([x, 0.42, z], [0.14, 0.32, 0.9], "#0c0c0d", 2)
    m.box([0, 0.62, 2.46], [0.5, 0.12, 0.02], "#f0f0ea", 2)
    for x in (-0.7, 0.7):
        m.box([x, 0.82, 2.4], [0.34, 0.16, 0.1], "#ffffff", 3)
        m.box([x, 1.0, -2.62], [0.16, 0.36, 0.04], "#ffffff", 4)
    body = m.write(MOD + "getaway_van.mesh.json")
    wheel = "models/vehicles/car_wheel.mesh.json"
    K.write_template(TPL + "getaway_van.json", {
        "name": "Van", "tag": "scene", "components": [
            {"type": "MeshRenderer", "mesh": body,
             "materials": [{"color": "#2c3035"}, V.GLASS, V.TRIM, V.HEADLIGHT, V.TAILLIGHT]},
            {"type": "BoxCollider", "center": [0, 1.3, -0.1], "size": [1.96, 1.95, 5.1]},
            V.impact()],
        "children": wheels(wheel, 0.86, 1.5, 0.33) + [{"name": "Seat", "position": [-0.45, 0.6, 0.9]}]})


def cash_bag():
    m = K.Mesh(slots=1)
    m.cylinder([0, 0, 0], [0, 1, 0], 0.2, 0.32, "#8a7b5a", segments=8, radius_end=0.12)
    m.cylinder([0, 0.32, 0], [0, 1, 0], 0.06, 0.1, "#5a4e36", segments=6)
    m.box([0, 0.16, 0.19], [0.14, 0.1, 0.01], "#2e6b3a")
    mesh = m.write(MOD + "cash_bag.mesh.json")
    K.write_template(TPL + "cash_bag.json", {
        "name": "CashBag", "components": [{"type": "MeshRenderer", "mesh": mesh, "materials": [mat()],
                                           "castShadows": False}]})


def main():
    tex_stone()
    bank_front()
    police_car()
    getaway_van()
    cash_bag()
    print("bank kit: the bank front, a police car, a getaway van, a cash bag")


if __name__ == "__main__":
    main()
