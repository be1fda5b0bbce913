#!/usr/bin/env python3
"""The art pipeline: runs every generator in tools/ in order and checks that the committed
files in assets/ are exactly what the generators make.

    python3 tools/make_assets.py            regenerate everything into assets/
    python3 tools/make_assets.py --check    regenerate into a scratch copy of the tree and compare
                                            byte for byte; exit 1 naming every file that differs,
                                            is missing or that no generator writes any more
    python3 tools/make_assets.py --list     print the generators and the files they own
    python3 tools/make_assets.py --only NAME[,NAME]   run (or check) some generators only

Every generator is deterministic (fixed seeds, sorted keys, fixed float formatting), so a run on
an unchanged tree leaves `git status` clean. A generator owns the files its patterns match: in a
check those are removed from the scratch copy first, so a committed file that nothing makes any
more shows up as "stale". Generators run from the root of the tree they write into; the Python
ones find that root from their own location, which is why a check copies tools/ as well.
"""
import argparse
import filecmp
import fnmatch
import os
import shutil
import subprocess
import sys
import tempfile

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
SOUNDS_BUILD = os.path.join(ROOT, "build", "sounds")


def sounds_program():
    """Builds the sound synthesiser (C++, standalone) and returns its path."""
    subprocess.run(["cmake", "-S", os.path.join(ROOT, "tools", "sounds"), "-B", SOUNDS_BUILD, "-G", "Ninja"],
                   check=True, stdout=subprocess.DEVNULL)
    subprocess.run(["cmake", "--build", SOUNDS_BUILD], check=True, stdout=subprocess.DEVNULL)
    return os.path.join(SOUNDS_BUILD, "make_sounds")


def py(script):
    return lambda tree: [sys.executable, os.path.join(tree, script)]


# Runs each script named on the command line in turn, each with its own folder importable (the
# scene generators share tools/scenes/scenelib.py).
RUN_ALL = ("import os, runpy, sys\n"
           "for p in sys.argv[1:]:\n"
           "    sys.path.insert(0, os.path.dirname(p)); runpy.run_path(p, run_name='__main__'); sys.path.pop(0)")


def scripts_in(tree, folder):
    """Every make_*.py in a folder of the tree, sorted: dropping a generator there adds it."""
    d = os.path.join(tree, folder)
    return [os.path.join(d, f) for f in sorted(os.listdir(d)) if f.startswith("make_") and f.endswith(".py")] \
        if os.path.isdir(d) else []


# (name, command for a tree, owned output patterns relative to the tree). Order matters: a later
# generator may read what an earlier one wrote (the outfits read the humanoid).
GENERATORS = [
    ("sounds", lambda tree: [sounds_program(), os.path.join(tree, "assets", "sounds")],
     ["assets/sounds/*.wav"]),
    ("textures", py("tools/textures/make_textures.py"),
     ["assets/textures/crosshair.png", "assets/textures/scope_*.png", "assets/textures/touch_*.png",
      "assets/textures/slider_*.png", "assets/textures/range_*.png", "assets/textures/panel_*.png",
      "assets/textures/hud_*.png", "assets/textures/bullet_*.png"]),
    ("rifles", py("tools/models/make_rifles.py"),
     ["assets/models/rifles/*.mesh.json", "assets/templates/rifle_*.json", "assets/templates/shell.json",
      "assets/templates/shell_spark.json", "assets/templates/player_rig.json"]),
    ("rifle clips", py("tools/anim/make_rifle_clips.py"), ["assets/anim/rifle_*.json"]),
    ("humanoid", py("tools/humanoid/make_humanoid.py"),
     ["assets/models/humanoid/*.mesh.json", "assets/anim/humanoid_*.json",
      "assets/templates/target_humanoid.json", "assets/templates/dead_body_*.json"]),
    ("outfits", py("tools/humanoid/make_outfits.py"),
     ["assets/models/outfits/*/*.mesh.json", "assets/anim/outfit_*.json", "assets/templates/outfits/*.json"]),
    ("city", py("tools/city/make_city.py"),
     ["assets/models/city/*.mesh.json", "assets/textures/city/*.png", "assets/templates/city/*.json",
      "assets/templates/props/*.json"]),
    ("vehicles", py("tools/vehicles/make_vehicles.py"),
     ["assets/models/vehicles/*.mesh.json", "assets/textures/vehicles/*.png", "assets/templates/vehicles/*.json"]),
    ("ui skin", py("tools/ui/make_ui_skin.py"), ["assets/textures/ui/*.png"]),
    ("menu art", py("tools/frontend/make_menu_art.py"), ["assets/textures/frontend/*.png"]),
    ("menu templates", py("tools/frontend/make_menu_templates.py"), ["assets/templates/frontend/*.json"]),
    ("scene kits", lambda tree: [sys.executable, "-c", RUN_ALL] + scripts_in(tree, "tools/kits"),
     ["assets/models/kits/*/*.mesh.json", "assets/textures/kits/*/*.png", "assets/templates/kits/*/*.json"]),
    ("scenes", lambda tree: [sys.executable, "-c", RUN_ALL] + scripts_in(tree, "tools/scenes"),
     ["assets/scenes/mission_*.json", "assets/scenes/survival.json", "assets/scenes/free_mode.json",
      "assets/scenes/crowd_bench.json"]),
]


def owned_files(tree, patterns):
    """Files under `tree` matching any of the patterns (relative, '/'-separated), sorted."""
    out = set()
    for pat in patterns:
        folder = os.path.dirname(pat)
        # Patterns may have one wildcard folder level ("models/outfits/*/x").
        parts = folder.split("/")
        dirs = [tree]
        for part in parts:
            nxt = []
            for d in dirs:
                if any(c in part for c in "*?["):
                    if os.path.isdir(d):
                        nxt += [os.path.join(d, e) for e in sorted(os.listdir(d)) if fnmatch.fnmatch(e, part)]
                else:
                    nxt.append(os.path.join(d, part))
            dirs = nxt
        for d in dirs:
            if not os.path.isdir(d):
                continue
            for e in os.listdir(d):
                p = os.path.join(d, e)
                if os.path.isfile(p) and fnmatch.fnmatch(e, os.path.basename(pat)):
                    out.add(os.path.relpath(p, tree).replace(os.sep, "/"))
    return sorted(out)


def run(generators, tree):
    for name, command, _ in generators:
        print("== %s" % name, flush=True)
        result = subprocess.run(command(tree), cwd=tree, stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                                text=True)
        if result.returncode != 0:
            sys.stdout.write(result.stdout)
            sys.exit("make_assets: generator '%s' failed with status %d" % (name, result.returncode))
        lines = result.stdout.strip().splitlines()
        if lines:
            print("   " + lines[-1])


def check(generators):
    scratch = tempfile.mkdtemp(prefix="qv_assets_check_")
    try:
        for folder in ("tools", "assets"):
            shutil.copytree(os.path.join(ROOT, folder), os.path.join(scratch, folder),
                            ignore=shutil.ignore_patterns("__pycache__"))
        committed = {}
        for name, _, patterns in generators:
            for rel in owned_files(ROOT, patterns):
                committed[rel] = name
                os.remove(os.path.join(scratch, rel))
        before = {}
        for dirpath, _, files in os.walk(os.path.join(scratch, "assets")):
            for f in files:
                before[os.path.join(dirpath, f)] = os.stat(os.path.join(dirpath, f)).st_mtime_ns
        run(generators, scratch)
        made = {}
        for name, _, patterns in generators:
            for rel in owned_files(scratch, patterns):
                made.setdefault(rel, name)
        problems = []
        for rel in sorted(set(committed) | set(made)):
            if rel not in made:
                problems.append("stale      %s (committed, but '%s' no longer writes it)" % (rel, committed[rel]))
            elif rel not in committed:
                problems.append("missing    %s (written by '%s', not in assets/)" % (rel, made[rel]))
            elif not filecmp.cmp(os.path.join(ROOT, rel), os.path.join(scratch, rel), shallow=False):
                problems.append("differs    %s (from '%s')" % (rel, made[rel]))
        # A generator writing outside what it owns would go unchecked: name such files too.
        for dirpath, _, files in os.walk(os.path.join(scratch, "assets")):
            for f in files:
                p = os.path.join(dirpath, f)
                rel = os.path.relpath(p, scratch).replace(os.sep, "/")
                if rel in made:
                    continue
                if before.get(p) != os.stat(p).st_mtime_ns:
                    problems.append("unowned    %s (written by a generator outside its patterns)" % rel)
        if problems:
            print("make_assets --check: %d file(s) do not match a fresh run:" % len(problems))
            for p in problems:
                print("  " + p)
            return 1
        print("make_assets --check: %d generated files match the committed ones" % len(made))
        return 0
    finally:
        shutil.rmtree(scratch, ignore_errors=True)


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--check", action="store_true", help="regenerate into a scratch copy and compare")
    ap.add_argument("--list", action="store_true", help="list the generators and their files")
    ap.add_argument("--only", help="comma-separated generator names")
    args = ap.parse_args()
    generators = GENERATORS
    if args.only:
        wanted = [w.strip() for w in args.only.split(",") if w.strip()]
        known = [g[0] for g in GENERATORS]
        unknown = [w for w in wanted if w not in known]
        if unknown:
            sys.exit("make_assets: unknown generator(s) %s; known: %s" % (", ".join(unknown), ", ".join(known)))
        generators = [g for g in GENERATORS if g[0] in wanted]
    if args.list:
        for name, _, patterns in generators:
            files = owned_files(ROOT, patterns)
            print("%-15s %4d files  %s" % (name, len(files), "  ".join(patterns)))
        return 0
    if args.check:
        return check(generators)
    run(generators, ROOT)
    return 0


if __name__ == "__main__":
    sys.exit(main())
