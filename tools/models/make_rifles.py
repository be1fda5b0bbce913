#!/usr/bin/env python3
"""Generates the player's rifles and rig: low-poly part meshes, one template per rifle, the
ejected case with its landing sparks, per-rifle bullets, and the rig template.

    python3 tools/models/make_rifles.py      (from the repository root)

Writes
  assets/models/rifles/<rifle>_{stock,body,barrel,scope,bolt,magazine}.mesh.json
  assets/models/rifles/case.mesh.json
  assets/templates/rifle_<rifle>.json         a rifle: Gun, animation player, sound source, parts
  assets/templates/rifle_bullet_<rifle>.json  a variant of the shared bullet (templates/bullet.json)
                                            with the rifle's damage
  assets/templates/shell.json, shell_spark.json
  assets/templates/player_rig.json            view and weapon cameras, holder, mappings, HUD slider

The poses come from tools/anim/make_rifle_clips.py and the artwork from
tools/textures/make_textures.py; run those too after changing rifle_catalog.py.
"""
import json
import math
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import rifle_catalog as S  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

# ---- Mesh building ----------------------------------------------------------------------------
# A part is a list of convex solids, each a list of flat faces (vertex loops) and one colour.
# Four (or n) vertices per face keep the faces flat-shaded.


def box(cx, cy, cz, sx, sy, sz):
    x0, x1, y0, y1, z0, z1 = cx - sx / 2, cx + sx / 2, cy - sy / 2, cy + sy / 2, cz - sz / 2, cz + sz / 2
    return tapered(x0, x1, y0, y1, z0, x0, x1, y0, y1, z1)


def tapered(ax0, ax1, ay0, ay1, z0, bx0, bx1, by0, by1, z1):
    """A solid whose back face (z0) and front face (z1) are axis-aligned rectangles."""
    a = [(ax0, ay0, z0), (ax1, ay0, z0), (ax1, ay1, z0), (ax0, ay1, z0)]
    b = [(bx0, by0, z1), (bx1, by0, z1), (bx1, by1, z1), (bx0, by1, z1)]
    return [a, b[::-1]] + [[a[i], a[(i + 1) % 4], b[(i + 1) % 4], b[i]] for i in range(4)]


def cylinder_z(cx, cy, z0, z1, r0, r1=None, n=8):
    """A prism along z from z0 (radius r0) to z1 (radius r1), n sides."""
    r1 = r0 if r1 is None else r1
    ring0 = [(cx + r0 * math.cos(2 * math.pi * (i + 0.5) / n), cy + r0 * math.sin(2 * math.pi * (i + 0.5) / n), z0)
             for i in range(n)]
    ring1 = [(cx + r1 * math.cos(2 * math.pi * (i + 0.5) / n), cy + r1 * math.sin(2 * math.pi * (i + 0.5) / n), z1)
             for i in range(n)]
    faces = [ring0, ring1[::-1]]
    faces += [[ring0[i], ring0[(i + 1) % n], ring1[(i + 1) % n], ring1[i]] for i in range(n)]
    return faces


def cylinder_x(x0, x1, cy, cz, r, n=6):
    """A prism along x."""
    return [[(p[2], p[1], p[0]) for p in f] for f in cylinder_z(cz, cy, x0, x1, r, r, n)]


def outward(face, center):
    a, b, c = face[0], face[1], face[2]
    u = [b[i] - a[i] for i in range(3)]
    v = [c[i] - a[i] for i in range(3)]
    n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
    m = [sum(p[i] for p in face) / len(face) - center[i] for i in range(3)]
    return sum(n[i] * m[i] for i in range(3)) > 0


def write_mesh(rel, solids):
    """solids: list of (faces, colour hex). Triangles wound so cross(b - a, c - a) points out."""
    positions, colors, indices = [], [], []
    for faces, hexcol in solids:
        rgb = [round(int(hexcol[i:i + 2], 16) / 255.0, 4) for i in (1, 3, 5)]
        pts = [p for f in faces for p in f]
        center = [sum(p[i] for p in pts) / len(pts) for i in range(3)]
        for f in faces:
            if not outward(f, center):
                f = list(reversed(f))
            base = len(positions) // 3
            for p in f:
                positions += [round(x, 5) for x in p]
                colors += rgb + [1.0]
            for k in range(1, len(f) - 1):
                indices += [base, base + k, base + k + 1]
    path = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump({"positions": positions, "colors": colors, "indices": indices}, f, separators=(",", ":"))
        f.write("\n")
    return rel


def shade(hexcol, k):
    rgb = [min(255, max(0, int(int(hexcol[i:i + 2], 16) * k))) for i in (1, 3, 5)]
    return "#%02x%02x%02x" % tuple(rgb)


# ---- The parts of one rifle ---------------------------------------------------------------------
# The parts are meshes in the Model's frame, except the bolt and the magazine, which are meshes
# around their own origins (the clips move those objects).


def stock_solids(r):
    w = r["wood"]
    dark = shade(w, 0.55)
    z0 = S.RECEIVER_Z0
    s = []
    # Fore-end under the barrel.
    fore = 0.20 if r["stock"] != "heavy" else 0.26
    s.append((tapered(-0.026, 0.026, -0.040, 0.004, S.RECEIVER_Z1 - 0.02,
                      -0.020, 0.020, -0.030, 0.002, S.RECEIVER_Z1 + fore), w))
    # Grip, leaning back.
    s.append((tapered(-0.018, 0.018, -0.13, -0.03, z0 - 0.09, -0.018, 0.018, -0.11, -0.03, z0 + 0.01), w))
    if r["stock"] == "thumbhole":
        # An open frame: top bar, butt, and the grip's lower bar.
        s.append((tapered(-0.020, 0.020, -0.02, 0.010, z0 - 0.30, -0.022, 0.022, -0.03, 0.012, z0), w))
        s.append((tapered(-0.022, 0.022, -0.16, 0.010, z0 - 0.36, -0.022, 0.022, -0.13, 0.010, z0 - 0.28), w))
        s.append((tapered(-0.018, 0.018, -0.15, -0.12, z0 - 0.30, -0.018, 0.018, -0.14, -0.11, z0 - 0.08), w))
    else:
        drop = {"classic": 0.0, "cheek": -0.01, "heavy": -0.015}[r["stock"]]
        s.append((tapered(-0.022, 0.022, -0.15 + drop, 0.012, z0 - 0.36,
                          -0.024, 0.024, -0.06, 0.008, z0 - 0.06), w))
        if r["stock"] == "cheek":
            s.append((tapered(-0.018, 0.018, 0.0, 0.035, z0 - 0.30, -0.018, 0.018, 0.0, 0.022, z0 - 0.14), w))
        if r["stock"] == "heavy":
            s.append((box(0.0, 0.030, z0 - 0.22, 0.034, 0.030, 0.14), shade(w, 0.8)))
    # Butt pad.
    s.append((box(0.0, -0.070, z0 - 0.37, 0.048, 0.17, 0.02), dark))
    return s


def body_solids(r):
    m = r["metal"]
    zc = (S.RECEIVER_Z0 + S.RECEIVER_Z1) / 2
    return [
        (box(0.0, 0.0, zc, S.RECEIVER_W, S.RECEIVER_H, S.RECEIVER_Z1 - S.RECEIVER_Z0), m),
        # Trigger guard and trigger.
        (box(0.0, -0.048, S.RECEIVER_Z0 + 0.07, 0.012, 0.006, 0.07), shade(m, 0.8)),
        (box(0.0, -0.040, S.RECEIVER_Z0 + 0.06, 0.004, 0.022, 0.006), shade(m, 1.3)),
        # Scope rail.
        (box(0.0, S.RECEIVER_H / 2 + 0.004, zc, 0.022, 0.008, S.RECEIVER_Z1 - S.RECEIVER_Z0 - 0.02), shade(m, 0.7)),
    ]


def barrel_solids(r):
    m = shade(r["metal"], 0.85)
    z0, z1 = S.RECEIVER_Z1, S.RECEIVER_Z1 + r["barrel_len"]
    s = [(cylinder_z(0.0, S.BORE_Y, z0, z1, r["barrel_r"] * 1.35, r["barrel_r"]), m)]
    if r["muzzle"] == "brake":
        s.append((box(0.0, S.BORE_Y, z1 + 0.04, r["barrel_r"] * 3.0, r["barrel_r"] * 2.2, 0.08), shade(m, 0.7)))
    elif r["muzzle"] == "crown":
        s.append((cylinder_z(0.0, S.BORE_Y, z1, z1 + 0.03, r["barrel_r"] * 1.25), shade(m, 0.7)))
    return s


def scope_solids(r):
    c = r["scope"]
    y = S.RECEIVER_H / 2 + 0.008 + r["bell_r"] + 0.004
    z0 = S.RECEIVER_Z0 + 0.0
    z1 = z0 + r["scope_len"]
    tube = r["scope_r"]
    s = [
        (cylinder_z(0.0, y, z0 + 0.05, z1 - 0.07, tube, tube, 10), c),
        # Eyepiece and objective bell.
        (cylinder_z(0.0, y, z0, z0 + 0.05, tube * 1.35, tube, 10), c),
        (cylinder_z(0.0, y, z1 - 0.07, z1, tube, r["bell_r"], 10), c),
        # Turrets.
        (box(0.0, y + tube + 0.008, (z0 + z1) / 2, 0.018, 0.018, 0.020), shade(c, 1.4)),
        (box(tube + 0.008, y, (z0 + z1) / 2, 0.018, 0.018, 0.020), shade(c, 1.4)),
        # Lenses, a touch of glass blue at both ends.
        (cylinder_z(0.0, y, z1, z1 + 0.002, r["bell_r"] * 0.85, r["bell_r"] * 0.85, 10), "#5f88b8"),
        (cylinder_z(0.0, y, z0 - 0.002, z0, tube * 1.1, tube * 1.1, 10), "#3c5878"),
    ]
    # Rings onto the rail.
    for zr in (z0 + 0.07, z1 - 0.09):
        s.append((box(0.0, (S.RECEIVER_H / 2 + 0.008 + y) / 2, zr, 0.016, y - S.RECEIVER_H / 2 - 0.008, 0.014),
                  shade(c, 1.2)))
    return s


def bolt_solids(r):
    m = shade(r["metal"], 1.5)
    return [
        # Bolt body along the bore, sticking out of the back of the receiver as the shroud.
        (cylinder_z(0.0, 0.0, -0.06, 0.04, 0.011), m),
        # Handle arm to the right and its knob, a little behind and below.
        (cylinder_x(0.0, 0.055, -0.004, -0.035, 0.005), m),
        (cylinder_z(0.058, -0.008, -0.050, -0.022, 0.010, 0.010, 8), shade(m, 0.8)),
    ]


def magazine_solids(r):
    w, h, d = r["mag"]
    m = shade(r["metal"], 0.7)
    return [(box(0.0, -h / 2, 0.0, w * 0.8, h, d), m),
            (box(0.0, -h - 0.004, 0.0, w * 0.9, 0.008, d + 0.006), shade(m, 0.8))]


def case_solids():
    brass = "#c9a443"
    return [(cylinder_z(0.0, 0.0, -0.032, 0.020, 0.011, 0.011, 8), brass),
            (cylinder_z(0.0, 0.0, 0.020, 0.032, 0.011, 0.0065, 8), brass),
            (cylinder_z(0.0, 0.0, 0.032, 0.040, 0.0065, 0.0065, 8), shade(brass, 0.85))]


# ---- Templates -----------------------------------------------------------------------------------


def renderer(mesh):
    # Rifle parts draw for the weapon camera only, and stay out of the sun's shadow map.
    return {"type": "MeshRenderer", "mesh": mesh, "castShadows": False, "receiveShadows": False}


def write_json(rel, doc):
    path = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def bullet_for(r):
    return "template:templates/rifle_bullet_%s.json" % r["id"]


def rifle_template(r):
    rid = r["id"]
    meshes = {part: write_mesh("models/rifles/%s_%s.mesh.json" % (rid, part), solids)
              for part, solids in [("stock", stock_solids(r)), ("body", body_solids(r)),
                                   ("barrel", barrel_solids(r)), ("scope", scope_solids(r)),
                                   ("bolt", bolt_solids(r)), ("magazine", magazine_solids(r))]}
    L = S.WEAPON_LAYER
    gun = {"type": "Gun", "Bullets": bullet_for(r), "LifeTimeBullet": 5,
           "Shell": "template:templates/shell.json", "ShellSpawn": "ShellSpawn",
           "BoltTime": 0.35, "CrosshairImg": "textures/crosshair.png",
           "CrosshairZoom": "textures/scope_overlay.png", "HideGunWhileZooming": True,
           "SoundGunFire": "sounds/shot.wav", "SoundBoltStart": "sounds/bolt_start.wav",
           "SoundBoltEnd": "sounds/bolt_end.wav", "SoundReloadStart": "sounds/reload_start.wav",
           "SoundReloadEnd": "sounds/reload_end.wav", "SemiAuto": False, "InfinityAmmo": True,
           "BulletNum": 1}
    gun.update(r["gun"])
    clip = lambda pose: "anim/rifle_%s_%s.json" % (rid, pose)  # noqa: E731
    root = {
        "name": "Rifle_" + r["title"], "layer": L,
        "components": [
            gun,
            {"type": "AnimationPlayer", "clip": clip("idle"),
             "clips": [clip("idle"), clip("shoot"), clip("reload"), clip("bolt")],
             "playAutomatically": True, "cullingType": "AlwaysAnimate"},
            {"type": "AudioSource", "spatialBlend": 0, "volume": 0.9},
        ],
        "children": [
            {"name": S.MODEL, "layer": L, "children": [
                {"name": "Stock", "layer": L, "components": [renderer(meshes["stock"])]},
                {"name": "Body", "layer": L, "components": [renderer(meshes["body"])]},
                {"name": "Barrel", "layer": L, "components": [renderer(meshes["barrel"])]},
                {"name": "Scope", "layer": L, "components": [renderer(meshes["scope"])]},
                {"name": "Bolt", "layer": L, "position": S.bolt_rest(),
                 "components": [renderer(meshes["bolt"])]},
                {"name": "Magazine", "layer": L, "position": S.magazine_rest(r),
                 "components": [renderer(meshes["magazine"])]},
            ]},
            {"name": "ShellSpawn", "layer": L, "position": S.shell_spawn(r)},
        ],
    }
    write_json("templates/rifle_%s.json" % rid, {"root": root})
    return "templates/rifle_%s.json" % rid


def bullet_variants():
    """The ballistics bullet with each rifle's damage: a variant of templates/bullet.json (which the
    ballistics side owns), so every change there reaches the rifles with no rerun."""
    for r in S.RIFLES:
        write_json("templates/rifle_bullet_%s.json" % r["id"], {"root": {
            "template": "templates/bullet.json", "name": "Bullet_" + r["title"],
            "overrides": {"": {"AS_Bullet": {"Damage": r["damage"]}}}}})


def shell_templates():
    case = write_mesh("models/rifles/case.mesh.json", case_solids())
    write_json("templates/shell.json", {"root": {
        "name": "Shell", "tag": "Shell",
        "components": [
            {"type": "RigidBody", "mass": 0.02, "drag": 0.1, "angularDrag": 0.5, "collisionDetection": 1},
            {"type": "CapsuleCollider", "radius": 0.011, "height": 0.072, "direction": 2, "center": [0, 0, 0.004]},
            {"type": "MeshRenderer", "mesh": case, "castShadows": False,
             "material": {"color": [1, 1, 1, 1], "emission": [0.12, 0.09, 0.02]}},
            {"type": "AudioSource", "spatialBlend": 1, "minDistance": 2, "volume": 0.7},
            {"type": "ShellDrop", "ParticleHit": "template:templates/shell_spark.json",
             "Sounds": ["sounds/case_1.wav", "sounds/case_2.wav", "sounds/case_3.wav"]},
        ]}})
    write_json("templates/shell_spark.json", {"root": {
        "name": "ShellSpark",
        "components": [
            {"type": "ParticleEffect", "burstCount": 10, "lifetime": 0.35, "speed": 1.2, "spreadAngle": 160,
             "startSize": 0.025, "endSize": 0.005, "startColor": [1.0, 0.85, 0.45, 1.0],
             "endColor": [1.0, 0.5, 0.1, 0.0], "gravity": 0.6, "drag": 1.5, "additive": True},
        ]}})


# ---- The rig -------------------------------------------------------------------------------------


def ui(name, anchor_min, anchor_max, size, pos=(0, 0), pivot=(0.5, 0.5), extra=None, children=None):
    obj = {"name": name, "components": [
        {"type": "UIRect", "anchorFrom": list(anchor_min), "anchorTo": list(anchor_max), "pivot": list(pivot),
         "anchorOffset": list(pos), "sizeAdjust": list(size)}] + (extra or [])}
    if children:
        obj["children"] = children
    return obj


def rig(rifles):
    cam = "Head/FPSCamera"
    first = "%s/Guns/Rifle_%s" % (cam, S.RIFLES[0]["title"])
    guns = [{"template": path, "name": "Rifle_" + r["title"], "position": [0.16, -0.20, 0.44]}
            for r, path in zip(S.RIFLES, rifles)]
    # The HUD measures in units of the screen height (1080 a screen), so the side masks meet the
    # rifle's square scope overlay (side H, centred) on any screen shape. The touch mapping shows
    # "ZoomPanel" (masks and slider handle) and the slider's own image while the scope is up.
    mask = {"type": "Image", "color": [0, 0, 0, 1], "raycastTarget": False}
    hud = {"name": "HUD", "components": [{"type": "Canvas", "matchWidthOrHeight": 1, "sortingOrder": 1}],
           "children": [
        ui("ZoomPanel", (0, 0), (1, 1), (0, 0), children=[
            ui("MaskLeft", (0, 0), (0.5, 1), (-540, 0), pivot=(0, 0.5), extra=[dict(mask)]),
            ui("MaskRight", (0.5, 0), (1, 1), (-540, 0), pivot=(1, 0.5), extra=[dict(mask)]),
            ui("ZoomSlider", (0, 0.5), (0, 0.5), (72, 560), pos=(110, 0), extra=[
                {"type": "Image", "sprite": "textures/slider_track.png", "color": [1, 1, 1, 0.85]},
                {"type": "Scrollbar", "handleRect": "HUD/ZoomPanel/ZoomSlider/SlidingArea/Handle",
                 "direction": 2, "size": 0.16, "value": 0}],
               children=[ui("SlidingArea", (0, 0), (1, 1), (-8, -16), children=[
                   ui("Handle", (0, 0), (1, 1), (28, 0), extra=[
                       {"type": "Image", "sprite": "textures/slider_handle.png", "raycastTarget": False}])])]),
        ]),
    ]}
    controls = {"name": "Controls", "children": [
        # The look pad first: the buttons, enabled after it, take the fingers that land on them.
        {"name": "MouseLook", "components": [
            {"type": "TouchPad", "Name": "MouseLook", "Anchor": [0, 0], "Area": [0, 0, 1920, 1080],
             "Sensitivity": 3}]},
        {"name": "Fire", "components": [
            {"type": "TouchButton", "Name": "Fire", "Anchor": [1, 1], "Area": [-70, -70, 230, 230],
             "Artwork": "textures/touch_fire.png"}]},
        {"name": "Zoom", "components": [
            {"type": "TouchButton", "Name": "Zoom", "Anchor": [1, 1], "Area": [-105, -330, 160, 160],
             "Artwork": "textures/touch_zoom.png"}]},
    ]}
    root = {
        # Layer 11: the bullet-time camera's wall and ground rays pass through the player's
        # capsule (it would lift the camera off the muzzle at every shot otherwise).
        "name": "Player", "tag": "Player", "layer": 11,
        "components": [
            {"type": "CharacterController", "radius": 0.3, "height": 1.8},
            {"type": "CharacterMotor"},
            {"type": "FPSController", "FPSCamera": cam, "FPSmain": "Head", "GunView": cam + "/GunCamera"},
            {"type": "GunHanddle", "FPScamera": cam},
            {"type": "FPSInputControllerMobile", "RT_GunScript": first, "zoom": "HUD/ZoomPanel/ZoomSlider",
             "ScrollHandle": "HUD/ZoomPanel",
             "touchZoom": {"Position": 8, "ButtonArea": [-20, -20, 200, 200]}},
            # Desktop plays like the phone: the mouse is one finger on the touch controls. The
            # keyboard-and-mouse mapping stays on the rig switched off, because its left-button
            # fire and pointer lock would fight the touch controls; switch it on to use it.
            {"type": "FPSInputController", "enabled": False},
        ],
        "children": [
            {"name": "Head", "position": [0, 0.7, 0], "children": [
                {"name": "FPSCamera", "tag": "MainCamera", "components": [
                    {"type": "Camera", "fieldOfView": 60, "nearClipPlane": 0.1, "farClipPlane": 800,
                     "cullingMask": ~(1 << S.WEAPON_LAYER), "clearMode": 0},
                    {"type": "AudioListener"}],
                 "children": [
                     {"name": "GunCamera", "components": [
                         {"type": "Camera", "fieldOfView": 55, "nearClipPlane": 0.01, "farClipPlane": 5,
                          "depth": 1, "cullingMask": 1 << S.WEAPON_LAYER, "clearMode": 2}]},
                     {"name": "Guns", "children": guns}]}]},
            hud,
            controls,
        ],
    }
    write_json("templates/player_rig.json", {"root": root})


def main():
    rifles = [rifle_template(r) for r in S.RIFLES]
    shell_templates()
    bullet_variants()
    rig(rifles)
    print("rifles, case, templates and rig written under", ASSETS)


if __name__ == "__main__":
    main()
