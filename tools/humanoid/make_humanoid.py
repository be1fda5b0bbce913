#!/usr/bin/env python3
"""Generates the target humanoid: low-poly body-part meshes, walk and idle clips, the living
template with its hit receivers and damage manager, and three posed dead bodies.

    python3 tools/humanoid/make_humanoid.py      (from the repository root)

Writes assets/models/humanoid/*.mesh.json, assets/anim/humanoid_{walk,run,idle,fire_gun,fall_*}.json and
assets/templates/{target_humanoid,dead_body_0,dead_body_1,dead_body_2}.json. Units are metres;
the model stands on its origin facing +z, about 1.8 tall.
"""
import json
import math
import os

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")

SKIN = "#d9a77f"
SHIRT = "#3b5f8a"
TROUSERS = "#2e2e33"
HAIR = "#2b1d14"

# ---- Meshes ----------------------------------------------------------------------------------
# A part is a box tapered from its top face (at y0) to its bottom face (at y1), in the bone's own
# axes. Four vertices per face keep the faces flat-shaded.


def tapered_box(top_w, top_d, bot_w, bot_d, y0, y1, z_off=0.0):
    t = [(-top_w / 2, y0, -top_d / 2 + z_off), (top_w / 2, y0, -top_d / 2 + z_off),
         (top_w / 2, y0, top_d / 2 + z_off), (-top_w / 2, y0, top_d / 2 + z_off)]
    b = [(-bot_w / 2, y1, -bot_d / 2 + z_off), (bot_w / 2, y1, -bot_d / 2 + z_off),
         (bot_w / 2, y1, bot_d / 2 + z_off), (-bot_w / 2, y1, bot_d / 2 + z_off)]
    top, bot = (t, b) if y0 > y1 else (b, t)
    faces = [
        [top[0], top[3], top[2], top[1]],  # up
        [bot[0], bot[1], bot[2], bot[3]],  # down
        [bot[3], bot[2], top[2], top[3]],  # +z (front)
        [bot[1], bot[0], top[0], top[1]],  # -z
        [bot[2], bot[1], top[1], top[2]],  # +x
        [bot[0], bot[3], top[3], top[0]],  # -x
    ]
    return faces


def outward(face, center):
    a, b, c = face[0], face[1], face[2]
    u = [b[i] - a[i] for i in range(3)]
    v = [c[i] - a[i] for i in range(3)]
    n = [u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2], u[0] * v[1] - u[1] * v[0]]
    m = [sum(p[i] for p in face) / 4 - center[i] for i in range(3)]
    return sum(n[i] * m[i] for i in range(3)) > 0


def write_mesh(name, parts):
    """parts: list of (faces, colour hex). Triangles wound clockwise seen from outside."""
    positions, colors, indices = [], [], []
    for faces, hexcol in parts:
        rgb = [int(hexcol[i:i + 2], 16) / 255.0 for i in (1, 3, 5)]
        pts = [p for f in faces for p in f]
        center = [sum(p[i] for p in pts) / len(pts) for i in range(3)]
        for f in faces:
            # The mesh format wants cross(b - a, c - a) pointing out of the surface.
            if not outward(f, center):
                f = list(reversed(f))
            base = len(positions) // 3
            for p in f:
                positions += [round(x, 4) for x in p]
                colors += rgb + [1.0]
            indices += [base, base + 1, base + 2, base, base + 2, base + 3]
    path = os.path.join(ASSETS, "models", "humanoid", name + ".mesh.json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump({"positions": positions, "colors": colors, "indices": indices}, f, separators=(",", ":"))
        f.write("\n")
    return "models/humanoid/" + name + ".mesh.json"


MESHES = {
    "pelvis": write_mesh("pelvis", [(tapered_box(0.34, 0.2, 0.3, 0.2, 0.12, -0.08), TROUSERS)]),
    "torso": write_mesh("torso", [(tapered_box(0.44, 0.24, 0.34, 0.2, 0.56, 0.0), SHIRT)]),
    "head": write_mesh("head", [(tapered_box(0.2, 0.23, 0.17, 0.2, 0.26, 0.0), SKIN),
                                (tapered_box(0.21, 0.24, 0.21, 0.24, 0.28, 0.22), HAIR)]),
    "upper_arm": write_mesh("upper_arm", [(tapered_box(0.1, 0.11, 0.08, 0.09, 0.02, -0.3), SHIRT)]),
    "lower_arm": write_mesh("lower_arm", [(tapered_box(0.08, 0.09, 0.06, 0.07, 0.0, -0.22), SHIRT),
                                          (tapered_box(0.07, 0.08, 0.06, 0.05, -0.22, -0.3), SKIN)]),
    "upper_leg": write_mesh("upper_leg", [(tapered_box(0.15, 0.16, 0.11, 0.12, 0.02, -0.45), TROUSERS)]),
    "lower_leg": write_mesh("lower_leg", [(tapered_box(0.11, 0.12, 0.09, 0.1, 0.0, -0.42), TROUSERS),
                                          (tapered_box(0.1, 0.24, 0.1, 0.24, -0.42, -0.5, 0.05), "#1b1b1b")]),
}

# ---- Skeleton --------------------------------------------------------------------------------
# (name, local position, mesh, children). Paths below the root name the animated bones.
# Standing, the soles (0.5 below the knee) touch the ground: hip joints 0.03 below the Hips bone,
# thigh 0.45, shin and foot 0.5.
HIP_Y = 0.98
THIGH = 0.45
SHIN = 0.5
SKELETON = ("Hips", [0, HIP_Y, 0], "pelvis", [
    ("Spine", [0, 0.1, 0], "torso", [
        ("Head", [0, 0.6, 0], "head", []),
        ("UpperArm.L", [-0.25, 0.52, 0], "upper_arm", [("LowerArm.L", [0, -0.3, 0], "lower_arm", [])]),
        ("UpperArm.R", [0.25, 0.52, 0], "upper_arm", [("LowerArm.R", [0, -0.3, 0], "lower_arm", [])]),
    ]),
    ("UpperLeg.L", [-0.1, -0.03, 0], "upper_leg", [("LowerLeg.L", [0, -0.45, 0], "lower_leg", [])]),
    ("UpperLeg.R", [0.1, -0.03, 0], "upper_leg", [("LowerLeg.R", [0, -0.45, 0], "lower_leg", [])]),
])

PATHS = {}


def collect_paths(node, prefix=""):
    name, _, _, kids = node
    path = prefix + name
    PATHS[name] = path
    for k in kids:
        collect_paths(k, path + "/")


collect_paths(SKELETON)


def bone_object(node, extra):
    name, pos, mesh, kids = node
    obj = {"name": name, "position": pos,
           "components": [{"type": "MeshRenderer", "mesh": MESHES[mesh]}] + extra.get(name, []),
           "children": [bone_object(k, extra) for k in kids]}
    return obj


# ---- Clips -----------------------------------------------------------------------------------


def write_clip(name, length, wrap, curves):
    path = os.path.join(ASSETS, "anim", "humanoid_" + name + ".json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump({"name": name, "length": length, "wrapMode": wrap, "curves": curves}, f, indent=1)
        f.write("\n")
    return "anim/humanoid_" + name + ".json"


def swing(bone, amplitude, phase, length=1.0, bias=0.0, steps=8, axis=0):
    keys = []
    for i in range(steps + 1):
        t = length * i / steps
        a = bias + amplitude * math.sin(2 * math.pi * (t / length) + phase)
        rot = [0.0, 0.0, 0.0]
        rot[axis] = round(a, 3)
        keys.append([round(t, 4)] + rot)
    return {"path": PATHS[bone], "interpolation": "hermite", "rotation": keys}


# A positive turn about x tilts a limb's far end backward, so a leg swings forward with a
# negative angle; knees bend with positive angles only.
#
# The legs of the walk and run are solved from where the feet should be: in stance a sole stays
# on the ground and moves backward at a constant pace (so a body carried at STRIDE / length per
# second keeps its planted foot still), in swing it lifts and comes forward. STRIDE is the
# distance one cycle carries the body; the game scales the playback rate with the walker's speed.


# The sole's centre sits 0.5 below the knee and 0.05 forward (the foot box), so the shin's
# reach is a little longer than 0.5 and points a little forward of its bone.
SOLE = (-SHIN, 0.05)
SHIN_REACH = math.hypot(*SOLE)
SHIN_OFFSET = math.atan2(-SOLE[1], -SOLE[0])  # how far the sole points back of the bone


def leg_angles(fy, fz):
    """Thigh and knee angles (degrees) that put the sole at (fy, fz) from the hip joint."""
    d = math.hypot(fy, fz)
    d = min(d, THIGH + SHIN_REACH - 1e-4)
    phi = math.atan2(-fz, -fy)  # direction of the hip-to-sole line, 0 straight down
    alpha = math.acos((THIGH * THIGH + d * d - SHIN_REACH * SHIN_REACH) / (2 * THIGH * d))
    beta = math.acos((SHIN_REACH * SHIN_REACH + d * d - THIGH * THIGH) / (2 * SHIN_REACH * d))
    thigh = phi - alpha  # the knee points forward of the line
    shin = phi + beta - SHIN_OFFSET  # the shin bone's own angle
    return math.degrees(thigh), math.degrees(shin - thigh)


def gait(length, stride, stance, hip_y, bob, lift, arm_swing, elbow, lean, steps=48):
    """Keys of a two-legged cycle; `stance` is the fraction of the cycle a foot is planted."""
    sweep = stride * stance  # how far a planted foot moves back relative to the body
    curves = {b: [] for b in ("UpperLeg.L", "LowerLeg.L", "UpperLeg.R", "LowerLeg.R",
                              "UpperArm.L", "UpperArm.R", "LowerArm.L", "LowerArm.R", "Spine")}
    hips = []
    for i in range(steps + 1):
        u = i / steps
        t = round(length * u, 4)
        # Lowest as a foot lands (both legs spread), highest over the planted foot.
        hy = hip_y - bob * math.cos(4 * math.pi * u)
        hips.append([t, 0, round(hy, 4), 0])
        for side, shift in (("L", 0.0), ("R", 0.5)):
            p = (u + shift) % 1.0
            if p < stance:  # planted: front to back at a constant pace
                q = p / stance
                fz = sweep / 2 - sweep * q
                fy = 0.0
            else:  # swing: lifted, back to front
                q = (p - stance) / (1 - stance)
                e = q * q * (3 - 2 * q)
                fz = -sweep / 2 + sweep * e
                fy = lift * math.sin(math.pi * q)
            a, k = leg_angles(fy - (hy - 0.03), fz)
            curves["UpperLeg." + side].append([t, round(a, 3), 0.0, 0.0])
            curves["LowerLeg." + side].append([t, round(k, 3), 0.0, 0.0])
            # The arm swings with the opposite leg: forward while that leg is planted.
            arm = -arm_swing * math.cos(2 * math.pi * (p - stance / 2))
            curves["UpperArm." + ("R" if side == "L" else "L")].append([t, round(arm, 3), 0.0, 0.0])
            curves["LowerArm." + ("R" if side == "L" else "L")].append(
                [t, round(-elbow - 0.3 * arm_swing * (1 + math.cos(2 * math.pi * (p - stance / 2))), 3), 0.0, 0.0])
        curves["Spine"].append([t, round(lean, 3), round(3 * math.sin(2 * math.pi * u), 3), 0.0])
    out = [{"path": PATHS[b], "interpolation": "linear", "rotation": keys} for b, keys in curves.items()]
    out.append({"path": "Hips", "interpolation": "linear", "position": hips})
    return out


WALK_LENGTH, WALK_STRIDE = 1.0, 1.2  # 1.2 units per second at the clip's own pace
RUN_LENGTH, RUN_STRIDE = 0.7, 2.1    # 3 units per second
walk = gait(WALK_LENGTH, WALK_STRIDE, 0.6, 0.91, 0.012, 0.09, 20, 12, 2)
run = gait(RUN_LENGTH, RUN_STRIDE, 0.38, 0.9, 0.025, 0.2, 45, 60, 10)
idle = [
    swing("Spine", 1.5, 0, length=2.0, bias=2),
    swing("UpperArm.L", 2, 0, length=2.0, bias=0, axis=2), swing("UpperArm.R", 2, math.pi, length=2.0, axis=2),
    swing("LowerArm.L", 2, 0, length=2.0, bias=-8), swing("LowerArm.R", 2, 0, length=2.0, bias=-8),
    swing("Head", 2, math.pi / 3, length=2.0, axis=1),
]
# Standing and aiming forward, the rifle arm kicking back at each of two shots a second.
fire_gun = [
    swing("UpperArm.R", 4, 0, length=0.5, bias=-80), swing("LowerArm.R", 3, 0, length=0.5, bias=-5),
    {"path": PATHS["UpperArm.L"], "interpolation": "linear",
     "rotation": [[0, -70, 0, -25], [0.5, -70, 0, -25]]},
    {"path": PATHS["LowerArm.L"], "interpolation": "linear", "rotation": [[0, -30, 0, 0], [0.5, -30, 0, 0]]},
    swing("Spine", 1.5, 0, length=0.5, bias=-3),
]
WALK = write_clip("walk", WALK_LENGTH, "Loop", walk)
RUN = write_clip("run", RUN_LENGTH, "Loop", run)
IDLE = write_clip("idle", 2.0, "Loop", idle)
FIRE_GUN = write_clip("fire_gun", 0.5, "Loop", fire_gun)

# Falls: only the hips move, so every bone below keeps the pose copied from the living model at
# the moment of death. The first key is the standing hips pose.
FALLS = {
    0: ("fall_back", [0, 0.18, -0.35], [-90, 0, 0]),
    1: ("fall_forward", [0, 0.16, 0.4], [90, 0, 0]),
    2: ("fall_side", [0.3, 0.16, 0], [0, 0, 88]),
}
FALL_CLIPS = {}
for idx, (name, end_pos, end_rot) in FALLS.items():
    # Eased toward the ground: slow first, then fast, with a small bounce at the end.
    steps = [0, 0.15, 0.3, 0.42, 0.5, 0.56, 0.62]
    fr = [0, 0.08, 0.3, 0.62, 0.9, 1.04, 1.0]
    pos_keys, rot_keys = [], []
    for t, f in zip(steps, fr):
        p = [0 + (end_pos[0]) * f, HIP_Y + (end_pos[1] - HIP_Y) * min(f, 1.0), end_pos[2] * f]
        r = [end_rot[0] * f, end_rot[1] * f, end_rot[2] * f]
        pos_keys.append([t] + [round(x, 4) for x in p])
        rot_keys.append([t] + [round(x, 3) for x in r])
    FALL_CLIPS[idx] = write_clip(name, steps[-1], "ClampForever",
                                 [{"path": "Hips", "interpolation": "linear", "position": pos_keys,
                                   "rotation": rot_keys}])

# ---- Templates -------------------------------------------------------------------------------


def write_template(name, root):
    path = os.path.join(ASSETS, "templates", name + ".json")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump({"root": root}, f, indent=1)
        f.write("\n")


receivers = {
    "Spine": [
        {"type": "CapsuleCollider", "center": [0, 0.18, 0], "radius": 0.24, "height": 1.05},
        {"type": "Hit_Body", "RootObject": ".", "Suffix": 2, "DamageMult": 3,
         "ParticleHit": "template:templates/bullet_blood.json", "ParticleLifeTime": 2,
         "DecayFX": None, "Sounds": ["sounds/impact_flesh.wav"]},
    ],
    "Head": [
        {"type": "SphereCollider", "center": [0, 0.13, 0], "radius": 0.14},
        {"type": "Hit_Head", "RootObject": ".", "Suffix": 0, "DamageMult": 3,
         "ParticleHit": "template:templates/bullet_blood.json", "ParticleLifeTime": 2,
         "Sounds": ["sounds/impact_flesh.wav"]},
    ],
}

write_template("target_humanoid", {
    "name": "Target",
    "tag": "Enemy",
    "components": [
        {"type": "DamageManager", "hp": 100,
         "deadbody": ["template:templates/dead_body_%d.json" % i for i in range(3)]},
        # The clips under the names the game's walkers, crowds and attackers play.
        {"type": "AnimationPlayer", "clip": WALK,
         "clips": [WALK, RUN, IDLE, {"clip": RUN, "name": "Run"}, {"clip": IDLE, "name": "Idle"},
                   {"clip": RUN, "name": "RunForward"}, {"clip": FIRE_GUN, "name": "FireGun"},
                   {"clip": IDLE, "name": "IdleAim"}],
         "playAutomatically": True, "cullingType": "AlwaysAnimate"},
    ],
    "children": [bone_object(SKELETON, receivers)],
})

for idx in range(3):
    write_template("dead_body_%d" % idx, {
        "name": "DeadBody",
        "components": [
            {"type": "AnimationPlayer", "clip": FALL_CLIPS[idx], "clips": [FALL_CLIPS[idx]],
             "playAutomatically": True, "cullingType": "AlwaysAnimate"},
        ],
        "children": [bone_object(SKELETON, {})],
    })

print("humanoid: %d meshes, %d clips, 4 templates" % (len(MESHES), 4 + len(FALL_CLIPS)))
