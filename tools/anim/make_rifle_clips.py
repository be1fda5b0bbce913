#!/usr/bin/env python3
"""Generates the four poses of every rifle as animation clips of its parts.

    python3 tools/anim/make_rifle_clips.py      (from the repository root)

Writes assets/anim/rifle_<rifle>_{idle,shoot,reload,bolt}.json, named "Idle", "Shoot",
"Reload" and "Bolt" (the rifle's default pose names). The clips move "Model" (kick and tilt),
"Model/Bolt" and "Model/Magazine" below the rifle object, never the rifle object itself, which
the weapon sway moves. Every clip starts and ends at the rest pose of what it moves.

Timing the rifle relies on: the case leaves at 35 % of the bolt pose (the bolt is fully back by
then), the bolt cycle ends past 90 %, and a reload ends past 80 % (the magazine is back in by
then).
"""
import json
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "models"))
import rifle_catalog as S  # noqa: E402

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
ASSETS = os.path.join(ROOT, "assets")


def pos_keys(rest, keys):
    """keys: [(t, dx, dy, dz)] offsets from the rest position."""
    return [[round(t, 4)] + [round(rest[i] + d[i], 5) for i in range(3)] for t, *d in keys]


def rot_keys(keys):
    return [[round(t, 4), x, y, z] for t, x, y, z in keys]


def write_clip(rifle, pose, name, length, wrap, curves):
    rel = "anim/rifle_%s_%s.json" % (rifle["id"], pose)
    doc = {"name": name, "length": round(length, 4), "wrapMode": wrap, "curves": curves}
    path = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        json.dump(doc, f, indent=1)
        f.write("\n")


def idle(r):
    # A slow breath: the model rises and settles by a few millimetres.
    write_clip(r, "idle", "Idle", 2.4, "Loop", [
        {"path": S.MODEL, "interpolation": "hermite",
         "position": pos_keys([0, 0, 0], [(0, 0, 0, 0), (1.2, 0, 0.004, 0), (2.4, 0, 0, 0)]),
         "rotation": rot_keys([(0, 0, 0, 0), (1.2, -0.4, 0, 0.3), (2.4, 0, 0, 0)])},
    ])


def shoot(r):
    back, pitch = r["kick"]
    # Recoil: straight back and muzzle up in a few hundredths of a second, then settle.
    write_clip(r, "shoot", "Shoot", 0.45, "Once", [
        {"path": S.MODEL, "interpolation": "hermite",
         "position": pos_keys([0, 0, 0], [(0, 0, 0, 0), (0.04, 0, 0.012, -back), (0.18, 0, 0.004, -back * 0.3),
                                          (0.45, 0, 0, 0)]),
         "rotation": rot_keys([(0, 0, 0, 0), (0.04, -pitch, 0, 1.5), (0.2, -pitch * 0.3, 0, 0.4),
                               (0.45, 0, 0, 0)])},
    ])


def bolt(r):
    T = r["bolt_time"]
    throw = r["bolt_throw"]
    rest = S.bolt_rest()
    # Handle up (a turn about the bore), back, forward, down; the rifle cants a little toward the
    # hand working it. The bolt is fully back from 0.28 T to 0.42 T, when the case flies out.
    write_clip(r, "bolt", "Bolt", T, "Once", [
        {"path": S.BOLT, "interpolation": "linear",
         "position": pos_keys(rest, [(0, 0, 0, 0), (0.12 * T, 0, 0, 0), (0.28 * T, 0, 0, -throw),
                                     (0.42 * T, 0, 0, -throw), (0.62 * T, 0, 0, 0), (T, 0, 0, 0)]),
         "rotation": rot_keys([(0, 0, 0, 0), (0.12 * T, 0, 0, 65), (0.62 * T, 0, 0, 65), (0.76 * T, 0, 0, 0),
                               (T, 0, 0, 0)])},
        {"path": S.MODEL, "interpolation": "hermite",
         "position": pos_keys([0, 0, 0], [(0, 0, 0, 0), (0.3 * T, -0.01, 0.01, -0.01), (0.7 * T, -0.01, 0.01, -0.01),
                                          (T, 0, 0, 0)]),
         "rotation": rot_keys([(0, 0, 0, 0), (0.3 * T, -2, -4, 12), (0.7 * T, -2, -4, 12), (T, 0, 0, 0)])},
    ])


def reload(r):
    T = r["reload_time"]
    rest = S.magazine_rest(r)
    # Cant the rifle, drop the magazine out, bring a full one up and in, level the rifle again.
    # The magazine is home at 0.72 T; the reload counts as done past 0.8 T.
    write_clip(r, "reload", "Reload", T, "Once", [
        {"path": S.MAGAZINE, "interpolation": "linear",
         "position": pos_keys(rest, [(0, 0, 0, 0), (0.18 * T, 0, 0, 0), (0.30 * T, 0, -0.06, 0.01),
                                     (0.40 * T, 0.02, -0.30, 0.05), (0.55 * T, 0.02, -0.30, 0.05),
                                     (0.65 * T, 0, -0.06, 0.01), (0.72 * T, 0, 0, 0), (T, 0, 0, 0)]),
         "rotation": rot_keys([(0, 0, 0, 0), (0.30 * T, 0, 0, 0), (0.40 * T, 25, 0, 10), (0.55 * T, 25, 0, 10),
                               (0.65 * T, 0, 0, 0), (T, 0, 0, 0)])},
        {"path": S.MODEL, "interpolation": "hermite",
         "position": pos_keys([0, 0, 0], [(0, 0, 0, 0), (0.18 * T, -0.02, 0.03, 0), (0.78 * T, -0.02, 0.03, 0),
                                          (T, 0, 0, 0)]),
         "rotation": rot_keys([(0, 0, 0, 0), (0.18 * T, -8, -10, 28), (0.78 * T, -8, -10, 28), (T, 0, 0, 0)])},
    ])


def main():
    for r in S.RIFLES:
        idle(r)
        shoot(r)
        bolt(r)
        reload(r)
    print("rifle clips written under", os.path.join(ASSETS, "anim"))


if __name__ == "__main__":
    main()
