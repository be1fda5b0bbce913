#!/usr/bin/env python3
"""The streets kit: what the street and rooftop missions add to the city.

    python3 tools/kits/make_streets.py      (from the repository root)

Writes assets/models/kits/streets/*.mesh.json, assets/textures/kits/streets/*.png and
assets/templates/kits/streets/*.json:
  rooftop props    water_tank, ac_unit, antenna, skylight, roof_hut (a stair housing)
  restaurant       awning (striped, 6 wide), terrace_table, terrace_chair, parasol, menu_board
  street           phone_box, dumpster
  hostile fire     enemy_bullet (homes on the player), sniper_rifle (held, no collider)
  miss backstop    backstop (an unseen slab that marks a miss), miss_mark (what it leaves)

Props stand on their origin, front toward +z, and carry a collider tagged "scene" with a hit
receiver, like the city's. A backstop is a box collider with a hit receiver whose impact is a
miss_mark: a small moving collider tagged "NotHit" that lives a second where the bullet struck,
so the trigger volume watching for misses around a rooftop sniper sees it enter.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, ".."))
sys.path.insert(0, os.path.join(HERE, "..", "city"))
import artkit as K  # noqa: E402
from make_city import box_collider, impact, mat  # noqa: E402

TEX = "textures/kits/streets/"
MOD = "models/kits/streets/"
TPL = "templates/kits/streets/"


# ---- Textures --------------------------------------------------------------------------------
def tex_stripes(name, a, b, stripes=8, size=64):
    img = K.Image(size, size)
    ca, cb = K.hexrgb(a) + [1.0], K.hexrgb(b) + [1.0]
    noise = K.value_noise(71, size, 8)
    img.shade(lambda x, y, p: [c * (0.92 + 0.08 * noise[y][x]) for c in
                               (ca if (x * stripes // size) % 2 == 0 else cb)[:3]] + [1.0])
    return img.write(TEX + name + ".png")


def tex_metal(name, base, seed, size=64):
    img = K.Image(size, size)
    noise = K.fractal_noise(seed, size)
    col = K.hexrgb(base)
    img.shade(lambda x, y, p: [c * (0.8 + 0.3 * noise[y][x]) for c in col] + [1.0])
    # Rust streaks running down from a few rivet lines.
    for y in (8, 40):
        for x in range(0, size, 8):
            img.blend(x, y, (0.2, 0.2, 0.2), 0.7)
    return img.write(TEX + name + ".png")


# ---- Writers ---------------------------------------------------------------------------------
def prop(name, m, materials, collider, sound="sounds/impact_metal.wav", shadows=True, extra=None, children=None):
    mesh = m.write(MOD + name + ".mesh.json")
    r = {"type": "MeshRenderer", "mesh": mesh, "materials": materials}
    if not shadows:
        r["castShadows"] = False
    comps = [r]
    if collider:
        comps += [box_collider(*collider), impact(sound)]
    comps += extra or []
    root = {"name": name, "tag": "scene", "static": True, "components": comps}
    if children:
        root["children"] = children
    K.write_template(TPL + name + ".json", root)


def rooftop():
    # Water tank on a steel stand: a wooden drum with a conical lid.
    m = K.Mesh(slots=2)
    steel = "#3a3835"
    for lx in (-1.0, 1.0):
        for lz in (-1.0, 1.0):
            m.box([lx, 1.1, lz], [0.14, 2.2, 0.14], steel, 0)
    m.box([0, 2.25, 0], [2.4, 0.12, 2.4], steel, 0)
    m.box([0, 1.0, 1.0], [2.0, 0.08, 0.08], steel, 0)
    m.box([0, 1.0, -1.0], [2.0, 0.08, 0.08], steel, 0)
    m.cylinder([0, 2.3, 0], [0, 1, 0], 1.4, 2.6, slot=1, segments=16)
    m.cylinder([0, 4.9, 0], [0, 1, 0], 1.45, 0.7, "#4c3d30", 0, segments=16, radius_end=0.15)
    for y in (2.8, 3.7, 4.5):
        m.cylinder([0, y, 0], [0, 1, 0], 1.43, 0.08, "#2b2a28", 0, segments=16, caps=False)
    prop("water_tank", m, [mat(), mat("textures/city/wood.png")], ([0, 2.8, 0], [2.9, 5.6, 2.9]),
         "sounds/impact_wood.wav")

    # Air-conditioning unit: a grey cabinet with a fan grille on top.
    m = K.Mesh(slots=1)
    m.box([0, 0.55, 0], [1.6, 1.1, 1.1], "#9aa0a5")
    m.box([0, 0.04, 0], [1.7, 0.08, 1.2], "#5d6165")
    m.cylinder([0, 1.1, 0], [0, 1, 0], 0.42, 0.05, "#2a2d30", segments=14)
    for i in range(5):
        m.box([0, 0.55, 0.56], [1.4, 0.05, 0.02], "#6b7075")
        m.box([0, 0.25 + i * 0.15, 0.56], [1.4, 0.04, 0.02], "#70757a")
    prop("ac_unit", m, [mat()], ([0, 0.6, 0], [1.7, 1.2, 1.2]))

    # Antenna mast with cross bars and a dish.
    m = K.Mesh(slots=1)
    m.box([0, 0.1, 0], [0.6, 0.2, 0.6], "#44474a")
    m.cylinder([0, 0.2, 0], [0, 1, 0], 0.05, 5.8, "#8b9095", segments=6)
    for y, w in ((3.2, 1.6), (4.2, 1.2), (5.1, 0.8)):
        m.box([0, y, 0], [w, 0.04, 0.04], "#8b9095")
    m.cylinder([0.05, 2.2, 0.1], [0, 0.2, 1], 0.45, 0.12, "#c8cacc", segments=14, radius_end=0.1)
    prop("antenna", m, [mat()], ([0, 3.0, 0], [0.6, 6.0, 0.6]), shadows=True)

    # Skylight: a glazed ridge on a low curb.
    m = K.Mesh(slots=2)
    m.box([0, 0.2, 0], [2.4, 0.4, 1.6], "#7c7f82", 0)
    m.prism([(-0.8, 0.4), (0.8, 0.4), (0.0, 1.0)], -1.2, 1.2, "#ffffff", 1, axis="x")
    prop("skylight", m, [mat(), mat("textures/city/window_dark.png")], ([0, 0.5, 0], [2.4, 1.0, 1.6]),
         "sounds/impact_metal.wav")

    # A stair housing that stands alone on a roof (the door faces +z).
    m = K.Mesh(slots=2)
    m.box([0, 1.45, 0], [3.0, 2.9, 3.4], slot=0, uv_scale=2.0, faces="+x-x+z-z")
    m.box([0, 2.95, 0], [3.2, 0.1, 3.6], "#5b5550", 1)
    m.box([0, 1.05, 1.71], [1.0, 2.1, 0.03], "#3d4247", 1)
    prop("roof_hut", m, [mat("textures/city/plaster.png", "#b9b1a5"), mat()], ([0, 1.5, 0], [3.0, 3.0, 3.4]),
         "sounds/impact_concrete.wav")


def restaurant():
    # Awning: a striped canopy sloping out from the wall (at z = 0) over 2.2, with a valance.
    m = K.Mesh(slots=2)
    w, out, top, low = 6.0, 2.2, 3.3, 2.6
    a, b = [-w / 2, top, 0.0], [w / 2, top, 0.0]
    c, d = [w / 2, low, out], [-w / 2, low, out]
    m.quad(d, c, b, a, slot=0, uvs=[(0, 1), (1, 1), (1, 0), (0, 0)], outward=[0, 0.95, 0.3])
    m.quad(a, b, c, d, slot=0, uvs=[(0, 0), (1, 0), (1, 1), (0, 1)], outward=[0, -0.95, -0.3])
    m.quad([-w / 2, low - 0.3, out], [w / 2, low - 0.3, out], c, d, slot=0,
           uvs=[(0, 1), (1, 1), (1, 0.8), (0, 0.8)], outward=[0, 0, 1])
    for x in (-w / 2, w / 2):
        m.box([x, (top + low) / 2, out / 2], [0.04, 0.04, out], "#2a2a2a", 1)
    prop("awning", m, [mat(TEX + "awning_red.png", double=True), mat()], None, shadows=True)

    # Round terrace table on one foot, and a bistro chair.
    m = K.Mesh(slots=1)
    m.cylinder([0, 0.0, 0], [0, 1, 0], 0.25, 0.04, "#2b2b2b", segments=12)
    m.cylinder([0, 0.04, 0], [0, 1, 0], 0.04, 0.68, "#2b2b2b", segments=8)
    m.cylinder([0, 0.72, 0], [0, 1, 0], 0.4, 0.03, "#e9e4da", segments=16)
    m.cylinder([0.1, 0.75, 0.05], [0, 1, 0], 0.05, 0.1, "#f5f5f5", segments=8)
    prop("terrace_table", m, [mat()], ([0, 0.38, 0], [0.8, 0.76, 0.8]), shadows=True)
    m = K.Mesh(slots=1)
    for x in (-0.18, 0.18):
        for z in (-0.18, 0.18):
            m.box([x, 0.22, z], [0.03, 0.44, 0.03], "#3a3a3a")
    m.box([0, 0.45, 0], [0.42, 0.04, 0.42], "#8a5a33")
    for x in (-0.18, 0.18):
        m.box([x, 0.68, -0.19], [0.03, 0.46, 0.03], "#3a3a3a")
    m.box([0, 0.82, -0.19], [0.4, 0.14, 0.03], "#8a5a33")
    prop("terrace_chair", m, [mat()], ([0, 0.45, 0], [0.45, 0.9, 0.45]), "sounds/impact_wood.wav")

    # Parasol: a pole and an eight-sided cone.
    m = K.Mesh(slots=2)
    m.cylinder([0, 0.0, 0], [0, 1, 0], 0.03, 2.3, "#d8d2c4", 1, segments=6)
    m.cylinder([0, 1.85, 0], [0, 1, 0], 1.3, 0.45, slot=0, segments=8, radius_end=0.05)
    prop("parasol", m, [mat(TEX + "awning_green.png", double=True), mat()], ([0, 2.0, 0], [2.4, 0.5, 2.4]),
         "sounds/impact_wood.wav")

    # A chalk menu board on an easel.
    m = K.Mesh(slots=1)
    m.box([0, 0.55, 0], [0.6, 0.9, 0.04], "#1d2421")
    m.box([0, 0.55, -0.025], [0.66, 0.96, 0.02], "#6d4a2e")
    m.box([0, 0.5, -0.3], [0.04, 1.0, 0.04], "#6d4a2e")
    for i in range(4):
        m.box([0, 0.8 - i * 0.15, 0.022], [0.4 - 0.06 * (i % 2), 0.02, 0.005], "#d9d6cf")
    prop("menu_board", m, [mat()], ([0, 0.5, 0], [0.66, 1.0, 0.4]), "sounds/impact_wood.wav")


def street():
    # A lit phone box and a skip-sized dumpster.
    m = K.Mesh(slots=2)
    m.box([0, 1.2, 0], [1.0, 2.4, 1.0], "#1f3f63", 0, faces="+x-x-z")
    m.box([0, 1.2, 0.49], [0.8, 1.8, 0.02], "#ffffff", 1)
    m.box([0, 2.45, 0], [1.05, 0.1, 1.05], "#18324f", 0)
    prop("phone_box", m, [mat(), mat(color=[0.9, 0.95, 1.0, 1], lit=False)], ([0, 1.2, 0], [1.0, 2.4, 1.0]))
    m = K.Mesh(slots=1)
    m.box([0, 0.7, 0], [2.2, 1.2, 1.3], slot=0, uv_scale=1.0)
    m.box([0, 1.33, 0], [2.3, 0.06, 1.4], "#2d3a2e")
    for x in (-0.8, 0.8):
        m.cylinder([x, 0.0, 0.4], [0, 1, 0], 0.07, 0.12, "#111111", segments=8)
        m.cylinder([x, 0.0, -0.4], [0, 1, 0], 0.07, 0.12, "#111111", segments=8)
    prop("dumpster", m, [mat(TEX + "metal_green.png")], ([0, 0.7, 0], [2.2, 1.4, 1.3]))


def hostile():
    # The attackers' bullet: a bright tracer with a trigger ball, homing on the player.
    K.write_template(TPL + "enemy_bullet.json", {
        "name": "EnemyBullet", "tag": "EnemyBullet", "layer": 2, "components": [
            {"type": "SphereCollider", "radius": 0.25, "isTrigger": True},
            {"type": "EnemyBullet", "bulletSpeed": 70}],
        "children": [{"name": "Tracer", "scale": [0.06, 0.06, 0.9], "components": [
            {"type": "MeshRenderer", "mesh": "builtin:box", "castShadows": False,
             "material": {"color": [1.0, 0.5, 0.3, 1], "lit": False, "emission": [1.0, 0.45, 0.2]}}]}]})
    # A long rifle held across the body (no collider: it is not a target).
    m = K.Mesh(slots=1)
    m.box([0, 0, 0.1], [0.06, 0.1, 0.9], "#3b2a1e")
    m.box([0, 0.02, 0.85], [0.03, 0.03, 0.7], "#1b1c1e")
    m.cylinder([0, 0.1, 0.35], [0, 0, 1], 0.03, 0.34, "#111214", segments=8)
    mesh = m.write(MOD + "sniper_rifle.mesh.json")
    K.write_template(TPL + "sniper_rifle.json", {
        "name": "SniperRifle", "components": [{"type": "MeshRenderer", "mesh": mesh, "materials": [mat()],
                                               "castShadows": False}]})


def backstop():
    # What a miss leaves behind: dust, and a small moving collider for the sniper's volume.
    K.write_template(TPL + "miss_mark.json", {
        "name": "MissMark", "tag": "NotHit", "components": [
            {"type": "RigidBody", "kinematic": True, "hasGravity": False},
            {"type": "SphereCollider", "radius": 0.2},
            {"type": "ParticleEffect", "burstCount": 24, "lifetime": 0.9, "speed": 1.8, "spreadAngle": 70,
             "startSize": 0.1, "endSize": 0.3, "startColor": [0.62, 0.58, 0.52, 0.9],
             "endColor": [0.6, 0.57, 0.52, 0], "gravity": 0.2, "drag": 2}]})
    # An unseen slab (a unit box: scale it) in front of the real surfaces round the sniper.
    K.write_template(TPL + "backstop.json", {
        "name": "Backstop", "tag": "scene", "components": [
            {"type": "BoxCollider", "size": [1, 1, 1]},
            {"type": "Hit_Normal", "ParticleHit": "template:" + TPL + "miss_mark.json", "ParticleLifeTime": 1,
             "DecayFX": "template:templates/bullet_decal.json", "DecayDuration": 10,
             "Sounds": ["sounds/impact_concrete.wav"]}]})


def main():
    tex_stripes("awning_red", "#b3261e", "#efe6d2")
    tex_stripes("awning_green", "#2f6b3a", "#ece6d6", stripes=6)
    tex_metal("metal_green", "#3f5e45", 72)
    rooftop()
    restaurant()
    street()
    hostile()
    backstop()
    print("streets kit: 12 props, the enemy bullet, the sniper's rifle, the miss backstop")


if __name__ == "__main__":
    main()
