#!/usr/bin/env python3
"""Dresses the humanoid in outfits and adds the clips the scripts ask for by name.

    python3 tools/humanoid/make_outfits.py      (from the repository root; after make_humanoid.py)

Reads what tools/humanoid/make_humanoid.py writes (its body-part meshes, clips and the
target_humanoid and dead_body_N templates) and writes
  assets/models/outfits/parts/*.mesh.json         the body parts every outfit shares: white, one
                                                  sub-mesh per colour of the humanoid's own
and, for every outfit:
  assets/models/outfits/<outfit>/*.mesh.json      the body parts recoloured (for the kits that
                                                  seat or mount a person from their own meshes)
  assets/templates/outfits/<outfit>.json          the living template, with its own dead bodies
  assets/templates/outfits/<outfit>_dead_<N>.json the three posed dead bodies in the same clothes
and the extra clips
  assets/anim/outfit_idle_look.json   "Idle1": standing, looking round
  assets/anim/outfit_idle_shift.json  "Idle2": standing, shifting weight, arms crossed low
  assets/anim/outfit_idle_aim.json    "IdleAim": holding the aim of the fire pose, breathing
The outfit templates list every clip name the game's scripts play: "idle", "Idle", "Idle1",
"Idle2", "IdleAim", "walk", "run", "Run", "RunForward", "FireGun" (the humanoid's own clips
under the names it gives them, the rest added here).

The templates draw the shared parts with the outfit's colours in their materials, so every
person of a frame, whatever the clothes, draws one call per part region and pass: the renderer
gives each instance its material's colour. Vertex colour white times the material colour is the
pixel the recoloured mesh drew.

Colours are found by value: the humanoid's SKIN, SHIRT, TROUSERS and HAIR constants are read
from make_humanoid.py's source, so a change there carries over on the next run.
"""
import copy
import math
import json
import os
import re
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import artkit as K  # noqa: E402

HUMANOID_SRC = os.path.join(os.path.dirname(os.path.abspath(__file__)), "make_humanoid.py")
SHOES = "#1b1b1b"

# Outfit: replacement colours for the humanoid's own. "HEAD_SKIN" is the skin of the head only
# (a balaclava), so hands keep theirs.
OUTFITS = {
    "terrorist": {"SHIRT": "#a38844", "TROUSERS": "#2a2a2d", "HAIR": "#1c1c1c", "HEAD_SKIN": "#262626",
                  "SHOES": "#3a2e22"},
    "police": {"SHIRT": "#1e3766", "TROUSERS": "#141d33", "HAIR": "#121a2e", "SHOES": "#0e0e0e"},
    "civilian_1": {"SHIRT": "#a8322f", "TROUSERS": "#3a4e6c"},
    "civilian_2": {"SHIRT": "#d9d8cf", "TROUSERS": "#56595f", "HAIR": "#a8803f", "SKIN": "#e5b896"},
    "civilian_3": {"SHIRT": "#3e6a3a", "TROUSERS": "#8a7a58", "SKIN": "#8c5a3a", "HAIR": "#151010"},
    "civilian_4": {"SHIRT": "#6b3b7b", "TROUSERS": "#1d1d22", "HAIR": "#5a3420", "SKIN": "#c99470"},
}

# Every name the scripts play, and the clip file each comes from (None: the humanoid's own entry).
EXTRA_CLIPS = {"Idle1": "anim/outfit_idle_look.json", "Idle2": "anim/outfit_idle_shift.json",
               "IdleAim": "anim/outfit_idle_aim.json"}
WANTED = ["idle", "Idle", "Idle1", "Idle2", "IdleAim", "walk", "run", "Run", "RunForward", "FireGun"]


def humanoid_colours():
    text = open(HUMANOID_SRC).read()
    found = dict(re.findall(r'^(SKIN|SHIRT|TROUSERS|HAIR)\s*=\s*"(#[0-9a-fA-F]{6})"', text, re.M))
    found["SHOES"] = SHOES
    return found


def read_json(rel):
    with open(os.path.join(K.ASSETS, rel)) as f:
        return json.load(f)


def recolour(mesh, mapping, head):
    """mapping: list of (rgb from, rgb to); `head` also maps skin by HEAD_SKIN."""
    cols = mesh.get("colors", [])
    out = list(cols)
    for i in range(0, len(cols), 4):
        rgb = cols[i:i + 3]
        for src, dst in mapping:
            if all(abs(a - b) < 2e-3 for a, b in zip(rgb, src)):
                out[i:i + 3] = [K.num(v) for v in dst]
                break
    mesh = dict(mesh)
    mesh["colors"] = out
    return mesh


def regions(mesh):
    """The mesh's triangles by vertex colour, in order of first use: [(rgba, [index, ...])]."""
    cols, idx = mesh.get("colors", []), mesh["indices"]
    found = {}
    for t in range(0, len(idx), 3):
        tri = idx[t:t + 3]
        keys = {tuple(cols[4 * v:4 * v + 4]) for v in tri}
        if len(keys) != 1:
            sys.exit("make_outfits: a triangle of a body part mixes colours")
        found.setdefault(keys.pop(), []).extend(tri)
    return list(found.items())


def shared_part(mesh):
    """The part with white vertices and one sub-mesh per colour region."""
    part = {k: v for k, v in mesh.items() if k not in ("colors", "indices", "submeshes")}
    part["colors"] = [1] * (len(mesh["positions"]) // 3 * 4)
    part["indices"], part["submeshes"] = [], []
    for _, tris in regions(mesh):
        part["submeshes"].append({"first": len(part["indices"]), "count": len(tris)})
        part["indices"] += tris
    return part


def part_materials(base_mesh, dressed_mesh):
    """One material per region of the shared part: the colour the dressed mesh gives it."""
    out = []
    for _, tris in regions(base_mesh):
        v = tris[0]
        out.append({"color": dressed_mesh["colors"][4 * v:4 * v + 4]})
    return out


def dress(node, materials):
    """Points the body parts' mesh renderers at the shared parts, coloured by `materials`."""
    if isinstance(node, dict):
        if node.get("type") == "MeshRenderer" and str(node.get("mesh", "")).startswith("models/humanoid/"):
            f = node["mesh"].split("/")[-1]
            node["mesh"] = "models/outfits/parts/" + f
            node["materials"] = copy.deepcopy(materials[f])
        for v in node.values():
            dress(v, materials)
    elif isinstance(node, list):
        for v in node:
            dress(v, materials)


def clip_name(entry):
    if isinstance(entry, dict):
        return entry.get("name") or os.path.splitext(os.path.basename(entry["clip"]))[0].replace("humanoid_", "")
    # A bare path names its state after the clip's own "name" (make_humanoid gives the stem).
    return read_json(entry).get("name", os.path.splitext(os.path.basename(entry))[0])


def write_clip(rel, name, length, curves):
    K.write_json(rel, {"name": name, "length": length, "wrapMode": "Loop", "curves": curves})


def extra_clips():
    """Idle variants made from the humanoid's own clips: the bone paths come from its idle and
    fire clips, so they follow its skeleton."""
    idle = read_json("anim/humanoid_idle.json")
    fire = read_json("anim/humanoid_fire_gun.json")
    paths = {c["path"].split("/")[-1]: c["path"] for c in idle["curves"] + fire["curves"]}

    def swing(bone, amp, phase_keys, length, bias=0.0, axis=0, steps=8):
        keys = []
        for i in range(steps + 1):
            t = length * i / steps
            a = bias + amp * math.sin(2 * math.pi * t / length + phase_keys)
            rot = [0.0, 0.0, 0.0]
            rot[axis] = K.num(a, 3)
            keys.append([K.num(t)] + rot)
        return {"path": paths[bone], "interpolation": "hermite", "rotation": keys}

    look = [swing("Head", 35, 0, 6.0, axis=1, steps=12), swing("Spine", 1.2, 0, 3.0, bias=2),
            swing("UpperArm.L", 2, 0, 3.0, axis=2), swing("UpperArm.R", 2, 3.14159, 3.0, axis=2),
            swing("LowerArm.L", 2, 0, 3.0, bias=-10), swing("LowerArm.R", 2, 0, 3.0, bias=-10)]
    write_clip(EXTRA_CLIPS["Idle1"], "Idle1", 6.0, look)
    shift = [swing("Spine", 3, 0, 4.0, bias=1, axis=2), swing("Head", 4, 1.0, 4.0, axis=2),
             swing("UpperArm.L", 3, 0, 4.0, bias=-25), swing("UpperArm.R", 3, 0, 4.0, bias=-25),
             swing("LowerArm.L", 2, 0, 4.0, bias=-75), swing("LowerArm.R", 2, 0, 4.0, bias=-75)]
    if "UpperLeg.L" in paths:
        shift += [swing("UpperLeg.L", 2, 0, 4.0, axis=2), swing("UpperLeg.R", 2, 0, 4.0, axis=2)]
    write_clip(EXTRA_CLIPS["Idle2"], "Idle2", 4.0, shift)
    # The aim: the fire clip's first pose held, with slow breathing instead of the kick.
    aim = []
    for c in fire["curves"]:
        if "rotation" not in c:
            continue
        first = c["rotation"][0][1:]
        keys = [[0.0] + first, [1.5] + [K.num(v + (0.8 if i == 0 else 0.0), 3) for i, v in enumerate(first)],
                [3.0] + first]
        aim.append({"path": c["path"], "interpolation": "hermite", "rotation": keys})
    write_clip(EXTRA_CLIPS["IdleAim"], "IdleAim", 3.0, aim)


def retarget(node, outfit):
    """Rewrites mesh paths and dead-body references inside a template tree, in place."""
    if isinstance(node, dict):
        for k, v in node.items():
            if isinstance(v, str):
                if v.startswith("models/humanoid/"):
                    node[k] = v.replace("models/humanoid/", "models/outfits/%s/" % outfit)
                elif re.fullmatch(r"template:templates/dead_body_(\d+)\.json", v):
                    n = re.fullmatch(r"template:templates/dead_body_(\d+)\.json", v).group(1)
                    node[k] = "template:templates/outfits/%s_dead_%s.json" % (outfit, n)
            else:
                retarget(v, outfit)
    elif isinstance(node, list):
        for i, v in enumerate(node):
            if isinstance(v, str) and re.fullmatch(r"template:templates/dead_body_(\d+)\.json", v):
                n = re.fullmatch(r"template:templates/dead_body_(\d+)\.json", v).group(1)
                node[i] = "template:templates/outfits/%s_dead_%s.json" % (outfit, n)
            else:
                retarget(v, outfit)


def with_all_clips(template):
    for comp in template["root"].get("components", []):
        if comp.get("type") != "AnimationPlayer":
            continue
        clips = comp.setdefault("clips", [])
        # An extra clip stands in for an entry that only renames the plain idle (the humanoid
        # gives "IdleAim" that way); one with a clip of its own is kept.
        idle_paths = {"anim/humanoid_idle.json"}
        clips[:] = [e for e in clips if not (isinstance(e, dict) and e.get("name") in EXTRA_CLIPS
                                             and e["clip"] in idle_paths)]
        have = {clip_name(e) for e in clips}
        for name in WANTED:
            if name in have:
                continue
            if name in EXTRA_CLIPS:
                clips.append({"clip": EXTRA_CLIPS[name], "name": name})
            elif name.lower() in have:
                # "Idle" for "idle" and the like: the same clip under the other spelling.
                src = next(e for e in clips if clip_name(e) == name.lower())
                clips.append({"clip": src if isinstance(src, str) else src["clip"], "name": name})
            else:
                sys.exit("make_outfits: the humanoid has no clip for '%s'" % name)
    return template


def main():
    base = humanoid_colours()
    extra_clips()
    mesh_dir = os.path.join(K.ASSETS, "models", "humanoid")
    meshes = sorted(f for f in os.listdir(mesh_dir) if f.endswith(".mesh.json"))
    living = read_json("templates/target_humanoid.json")
    dead = sorted(f for f in os.listdir(os.path.join(K.ASSETS, "templates")) if re.fullmatch(r"dead_body_\d+\.json", f))
    base_meshes = {f: read_json("models/humanoid/" + f) for f in meshes}
    for f, mesh in base_meshes.items():
        K.write_json("models/outfits/parts/" + f, shared_part(mesh), compact=True)
    for outfit, colours in OUTFITS.items():
        mapping = [(K.hexrgb(base[k]), K.hexrgb(v)) for k, v in colours.items() if k in base]
        materials = {}
        for f in meshes:
            mesh = base_meshes[f]
            m = mapping
            if f == "head.mesh.json" and "HEAD_SKIN" in colours:
                m = [(K.hexrgb(base["SKIN"]), K.hexrgb(colours["HEAD_SKIN"]))] + mapping
            dressed = recolour(mesh, m, f == "head.mesh.json")
            K.write_json("models/outfits/%s/%s" % (outfit, f), dressed, compact=True)
            materials[f] = part_materials(mesh, dressed)
        t = copy.deepcopy(living)
        dress(t, materials)
        retarget(t, outfit)
        t["root"]["name"] = outfit.replace("_", " ").title().replace(" ", "")
        K.write_json("templates/outfits/%s.json" % outfit, with_all_clips(t))
        for f in dead:
            d = copy.deepcopy(read_json("templates/" + f))
            dress(d, materials)
            retarget(d, outfit)
            n = re.fullmatch(r"dead_body_(\d+)\.json", f).group(1)
            K.write_json("templates/outfits/%s_dead_%s.json" % (outfit, n), d)
    print("outfits: %d outfits, %d meshes each, 3 clips" % (len(OUTFITS), len(meshes)))


if __name__ == "__main__":
    main()
