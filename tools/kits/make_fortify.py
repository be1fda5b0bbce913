#!/usr/bin/env python3
"""The fortify kit: what the assault and score scenes need beyond the city.

    python3 tools/kits/make_fortify.py      (from the repository root)

Writes:
  assets/textures/kits/fortify/*.png        sackcloth, stone
  assets/models/kits/fortify/*.mesh.json    sandbag walls, roof furniture, a fountain, a monument,
                                            a tracer
  assets/templates/kits/fortify/*.json      the pieces above; the enemy bullet; the attackers
                                            (outfits that run at the player on the navigation
                                            mesh and fire in range); a circling helicopter

Pieces stand on their origin and face +z, like the city's. Everything a bullet can strike carries
a collider tagged "scene" and a hit receiver with its impact sound.
"""
import math
import os
import random
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import artkit as K  # noqa: E402
from city import make_city as city  # noqa: E402
from city.make_city import mat  # noqa: E402

TEX = "textures/kits/fortify/"
MOD = "models/kits/fortify/"
TPL = "templates/kits/fortify/"

# ---- Textures --------------------------------------------------------------------------------


def tex_sackcloth():
    n = K.fractal_noise(71, 128, (8, 16, 32))
    img = K.Image(128, 128)

    def px(x, y, _):
        # A coarse weave over a mottled khaki.
        weave = 0.92 if (x // 2 + y // 2) % 2 else 1.0
        v = (0.78 + 0.22 * n[y][x]) * weave
        return (0.64 * v, 0.57 * v, 0.41 * v, 1)

    img.shade(px)
    return img.write(TEX + "sackcloth.png")


def tex_stone():
    n = K.fractal_noise(73, 128, (4, 16, 32))
    img = K.Image(128, 128)

    def px(x, y, _):
        # Dressed blocks of 0.5 x 0.25 m (the texture covers 1 m) with thin joints.
        row = y // 32
        bx = (x + (32 if row % 2 else 0)) % 64
        if y % 32 < 1 or bx < 1:
            v = 0.55
        else:
            v = 0.78 + 0.16 * n[y][x]
        return (v * 0.93, v * 0.9, v * 0.84, 1)

    img.shade(px)
    return img.write(TEX + "stone.png")


def piece(name, m, materials, colliders, sound="sounds/impact_concrete.wav", shadows=True, extra=None):
    mesh = m.write(MOD + name + ".mesh.json")
    r = {"type": "MeshRenderer", "mesh": mesh, "materials": materials}
    if not shadows:
        r["castShadows"] = False
    comps = [r] + [city.box_collider(c, s) for c, s in colliders] + [city.impact(sound)]
    root = {"name": name, "tag": "scene", "static": True, "components": comps}
    if extra:
        root.update(extra)
    K.write_template(TPL + name + ".json", root)


# ---- Sandbags --------------------------------------------------------------------------------


def sandbag_wall(name, length, rows, seed):
    """A wall of sandbags `length` long (along x), `rows` courses high, laid in a running bond."""
    rnd = random.Random(seed)
    m = K.Mesh(slots=1)
    bag_l, bag_h, depth = 0.6, 0.2, 0.5
    for r in range(rows):
        y = r * (bag_h - 0.02) + bag_h / 2
        off = 0 if r % 2 == 0 else bag_l / 2
        x = -length / 2 + off
        while x < length / 2 - 0.05:
            x1 = min(x + bag_l, length / 2)
            w = x1 - x
            if w > 0.12:
                inset = 0.03 + 0.02 * r
                c = 0.88 + 0.12 * rnd.random()
                col = "#%02x%02x%02x" % tuple(int(255 * c * k) for k in (0.95, 0.92, 0.86))
                m.box([(x + x1) / 2, y, rnd.uniform(-0.02, 0.02)], [w - 0.03, bag_h, depth - 2 * inset], col,
                      uv_scale=0.6)
                # A rounded shoulder each side: a narrower box just proud of the face.
                m.box([(x + x1) / 2, y, 0], [w - 0.1, bag_h - 0.07, depth - 2 * inset + 0.06], col,
                      faces="+z-z", uv_scale=0.6)
            x = x1
    height = rows * (bag_h - 0.02) + 0.02
    piece(name, m, [mat(TEX + "sackcloth.png")], [([0, height / 2, 0], [length, height, depth])],
          "sounds/impact_wood.wav")
    return height


# ---- Roof furniture --------------------------------------------------------------------------


def roof_pieces():
    # Stair housing: the roof door of a block, a small hut with a door on +z.
    m = K.Mesh(slots=2)
    m.box([0, 1.3, 0], [3.0, 2.6, 2.6], "#b9b2a6", 0, uv_scale=2.0)
    m.box([0, 2.65, 0], [3.2, 0.1, 2.8], "#4a4a4a", 1)
    m.box([0.6, 1.05, 1.31], [0.9, 2.1, 0.04], "#5b4032", 1, faces="+z")
    piece("roof_hut", m, [mat(city.TEX + "plaster.png"), mat()], [([0, 1.35, 0], [3.0, 2.7, 2.6])])

    # Air-conditioning unit on a frame.
    m = K.Mesh(slots=1)
    m.box([0, 0.55, 0], [1.4, 0.9, 0.8], "#c9ccce")
    m.cylinder([0, 1.0, 0], [0, 1, 0], 0.32, 0.03, "#3a3d40", segments=14)
    for x in (-0.6, 0.6):
        m.box([x, 0.05, 0], [0.08, 0.1, 0.9], "#4a4d50")
    piece("ac_unit", m, [mat()], [([0, 0.5, 0], [1.4, 1.0, 0.8])], "sounds/impact_metal.wav")

    # Water tank on legs.
    m = K.Mesh(slots=1)
    for x, z in ((-0.7, -0.7), (0.7, -0.7), (-0.7, 0.7), (0.7, 0.7)):
        m.box([x, 0.6, z], [0.1, 1.2, 0.1], "#3c3f42")
    m.cylinder([0, 1.2, 0], [0, 1, 0], 1.0, 1.6, "#5d6f73", segments=16)
    m.cylinder([0, 2.8, 0], [0, 1, 0], 1.0, 0.3, "#4e5f63", segments=16, radius_end=0.15)
    piece("water_tank", m, [mat()], [([0, 1.5, 0], [2.0, 3.0, 2.0])], "sounds/impact_metal.wav")


# ---- Square: a fountain and a monument -------------------------------------------------------


def fountain():
    m = K.Mesh(slots=3)  # 0 stone, 1 water (a faint sheen of its own), 2 trim
    # A square basin: a floor, the water a little below the coping, four walls with a coping.
    m.box([0, 0.15, 0], [8.0, 0.3, 8.0], slot=0, uv_scale=1.0)
    m.box([0, 0.56, 0], [7.3, 0.04, 7.3], "#ffffff", 1, faces="+y")
    for sx, sz, w, d in ((0, 3.825, 8.0, 0.35), (0, -3.825, 8.0, 0.35), (3.825, 0, 0.35, 7.3), (-3.825, 0, 0.35, 7.3)):
        m.box([sx, 0.375, sz], [w, 0.75, d], slot=0, uv_scale=1.0)
        m.box([sx, 0.8, sz], [w + 0.1, 0.1, d + 0.1], "#d9d2c4", 2)
    # The column and its two bowls.
    m.cylinder([0, 0.7, 0], [0, 1, 0], 0.45, 1.6, slot=0, segments=10)
    m.cylinder([0, 2.3, 0], [0, 1, 0], 1.6, 0.25, slot=0, segments=14, radius_end=1.8)
    m.cylinder([0, 2.32, 0], [0, 1, 0], 1.5, 0.24, "#ffffff", 1, segments=14)
    m.cylinder([0, 2.55, 0], [0, 1, 0], 0.22, 1.0, slot=0, segments=8)
    m.cylinder([0, 3.5, 0], [0, 1, 0], 0.8, 0.18, slot=0, segments=12, radius_end=0.95)
    m.cylinder([0, 3.68, 0], [0, 1, 0], 0.12, 0.5, "#d9d2c4", 2, segments=8, radius_end=0.04)
    piece("fountain", m, [mat(TEX + "stone.png"), mat(color=[0.36, 0.55, 0.66, 1], emission=[0.05, 0.09, 0.12, 1]),
                          mat()],
          [([0, 0.42, 0], [8.1, 0.85, 8.1]), ([0, 2.1, 0], [1.0, 2.8, 1.0])])


def monument():
    m = K.Mesh(slots=2)  # 0 stone, 1 bronze
    m.box([0, 0.25, 0], [4.4, 0.5, 4.4], slot=0, uv_scale=1.0)
    m.box([0, 0.75, 0], [3.6, 0.5, 3.6], slot=0, uv_scale=1.0)
    m.box([0, 2.5, 0], [2.2, 3.0, 2.2], slot=0, uv_scale=1.0)
    m.box([0, 4.1, 0], [2.6, 0.2, 2.6], "#d9d2c4", 0, uv_scale=1.0)
    # A figure on a horse, reduced to blocks: it reads at distance as a bronze on a plinth.
    bronze = "#ffffff"
    m.box([0, 5.2, 0], [0.9, 1.0, 2.4], bronze, 1)
    m.box([0, 6.0, 1.2], [0.5, 1.1, 0.6], bronze, 1)
    for x, z in ((-0.3, -0.9), (0.3, -0.9), (-0.3, 0.9), (0.3, 0.9)):
        m.box([x, 4.5, z], [0.2, 0.8, 0.2], bronze, 1)
    m.box([0, 6.1, -0.2], [0.45, 0.9, 0.4], bronze, 1)
    m.box([0, 6.75, -0.2], [0.3, 0.35, 0.3], bronze, 1)
    piece("monument", m, [mat(TEX + "stone.png"), mat(color=[0.33, 0.42, 0.36, 1])],
          [([0, 2.1, 0], [4.4, 4.2, 4.4]), ([0, 5.6, 0], [1.0, 3.0, 2.6])])


# ---- Paved squares ---------------------------------------------------------------------------


def paved(name, w, d):
    """A paved square w x d, its top 0.16 above the road: a hair over the city's pavements, so the
    first pieces of the streets that leave it can run under its edge. It stands on its middle."""
    m = K.Mesh(slots=1)
    m.box([0, 0.01, 0], [w, 0.3, d], slot=0, uv_scale=city.PAVING_REP, faces="+y+x-x+z-z")
    piece(name, m, [mat(city.TEX + "paving.png", color="#d9d3ca")], [([0, 0.01, 0], [w, 0.3, d])],
          shadows=False)


def square_wall(name, w, d, height=0.75, thick=0.45):
    """A low stone wall round a square of w x d (inside measure), standing on its middle."""
    m = K.Mesh(slots=2)
    boxes = [([0, height / 2, d / 2 + thick / 2], [w + 2 * thick, height, thick]),
             ([0, height / 2, -d / 2 - thick / 2], [w + 2 * thick, height, thick]),
             ([w / 2 + thick / 2, height / 2, 0], [thick, height, d]),
             ([-w / 2 - thick / 2, height / 2, 0], [thick, height, d])]
    for c, sz in boxes:
        m.box(c, sz, slot=0, uv_scale=1.0, faces="+x-x+z-z")
        m.box([c[0], height + 0.04, c[2]], [sz[0] + 0.08, 0.08, sz[2] + 0.08], "#d9d2c4", 1)
    piece(name, m, [mat(TEX + "stone.png"), mat()], boxes)


# ---- The enemy's bullet ----------------------------------------------------------------------


def enemy_bullet():
    """A glowing tracer that homes on the player: a trigger sphere carrying EnemyBullet. It sits
    on layer 2 so the player's own shots pass through it."""
    m = K.Mesh(slots=1)
    m.box([0, 0, 0], [0.06, 0.06, 0.7], "#ffffff")
    mesh = m.write(MOD + "tracer.mesh.json")
    K.write_template(TPL + "enemy_bullet.json", {
        "name": "EnemyBullet", "layer": 2, "components": [
            {"type": "MeshRenderer", "mesh": mesh, "castShadows": False,
             "materials": [mat(color=[1.0, 0.78, 0.35, 1], lit=False)]},
            {"type": "SphereCollider", "radius": 0.2, "isTrigger": True},
            {"type": "EnemyBullet", "bulletSpeed": 45}]})


# ---- Attackers -------------------------------------------------------------------------------

ATTACKERS = [
    # template name, outfit, running speed
    ("attacker_terrorist", "terrorist", 3.2),
    ("attacker_thug_1", "civilian_2", 3.4),
    ("attacker_thug_2", "civilian_4", 3.0),
]


def attackers():
    """Variants of the outfits that run at the player over the navigation mesh (to the object
    tagged "destination") and stand and fire from about 30 units. The rifle's hit receivers and
    the damage manager come with the outfit; a kill scores 10."""
    for name, outfit, speed in ATTACKERS:
        K.write_template(TPL + name + ".json", {
            "template": "templates/outfits/%s.json" % outfit, "name": name.title().replace("_", ""),
            "components": [
                {"type": "Attackers", "enemy": ".", "rayCastEmitter": "Hips/Spine/UpperArm.R/LowerArm.R",
                 "bullet": "template:" + TPL + "enemy_bullet.json", "fireRate": 1.4},
                {"type": "NavAgent", "speed": speed, "acceleration": 10, "angularSpeed": 360, "radius": 0.35},
                {"type": "Mover"}]})


# ---- Wanderers --------------------------------------------------------------------------------

WANDERERS = [
    # template name, outfit, component (twins)
    ("wanderer_gang_1", "terrorist", "Enemy"),
    ("wanderer_gang_2", "terrorist", "Enemy1"),
]


def wanderers():
    """Gang members loitering in a square: they stroll toward a goal drawn every few seconds or
    stand about, walking with a character controller (so walls and the fountain stop them). The
    controller's own object sits on layer 2 so the rifle's ray meets the body's hit volumes, not
    the capsule. A kill scores 10."""
    for name, outfit, kind in WANDERERS:
        K.write_template(TPL + name + ".json", {
            "template": "templates/outfits/%s.json" % outfit, "name": name.title().replace("_", ""),
            "layer": 2,
            "components": [
                {"type": "CharacterController", "radius": 0.3, "height": 1.8, "center": [0, 0.9, 0]},
                {"type": kind, "Myself": ".", "RunPose": "walk", "IdlePose": "Idle", "Speed": 1.3},
                {"type": "Gait", "choosesClip": False}]})


# ---- The helicopter that circles --------------------------------------------------------------


def circling_helicopter():
    """The helicopter with its rotor turning (Rotate_helicoptor spins its object about its own z,
    so the rotor sits on a hub tilted to put that axis upright). The scene gives it its route."""
    K.write_template(TPL + "helicopter_circling.json", {
        "template": "templates/vehicles/helicopter.json", "name": "Helicopter",
        "overrides": {"Rotor": {"active": False}},
        "components": [{"type": "NavIgnore"}],
        "children": [
            {"name": "RotorHub", "position": [0, 2.95, 0], "rotation": [-90, 0, 0],
             "components": [{"type": "Rotate_helicoptor"}],
             "children": [{"name": "Blades", "rotation": [90, 0, 0], "components": [
                 {"type": "MeshRenderer", "mesh": "models/vehicles/helicopter_rotor.mesh.json"}]}]}]})


def main():
    tex_sackcloth()
    tex_stone()
    sandbag_wall("sandbags", 3.0, 5, 801)
    sandbag_wall("sandbags_long", 6.0, 5, 802)
    sandbag_wall("sandbags_low", 3.0, 3, 803)
    roof_pieces()
    fountain()
    monument()
    paved("paved_92x56", 92, 56)
    paved("paved_80x80", 80, 80)
    paved("paved_96x84", 96, 84)
    enemy_bullet()
    attackers()
    wanderers()
    square_wall("square_wall_96x84", 96, 84)
    circling_helicopter()


if __name__ == "__main__":
    main()
