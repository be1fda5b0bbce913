#!/usr/bin/env python3
"""Plays the menu offscreen through taps on its buttons and writes frames to look at.

    python3 tools/frontend/menu_frames.py BUILD_DIR OUT_DIR [WxH ...]

BUILD_DIR holds src/app/quorvex. For each screen size (default 1920x1080 and 2400x1080) and
each scene of the list below, it prepares a data folder (a preference store with the values
the scene needs), writes an input file of taps at the centres of the named buttons (their
rectangles computed from the menu template with the canvas layout rule), runs the game
headless and keeps the captured frame as OUT_DIR/<W>x<H>-<scene>.png.
"""
import json
import os
import sqlite3
import subprocess
import sys

ROOT = os.path.normpath(os.path.join(os.path.dirname(__file__), "..", ".."))
MENU = os.path.join(ROOT, "assets", "templates", "frontend", "menu.json")
FPS = 60


def layout(w, h):
    """Path (from the template root, e.g. "MainUI/Safe/PlayButton") -> screen rect (x, y, w, h)."""
    s = h / 1080.0
    doc = json.load(open(MENU))
    rects = {}

    def walk(n, path, parent):
        ui = next((c for c in n.get("components", []) if c["type"] == "UIRect"), None)
        r = parent
        if ui:
            px, py, pw, ph = parent
            ax0, ay0 = px + ui["anchorFrom"][0] * pw, py + ui["anchorFrom"][1] * ph
            ax1, ay1 = px + ui["anchorTo"][0] * pw, py + ui["anchorTo"][1] * ph
            sw, sh = (ax1 - ax0) + ui["sizeAdjust"][0], (ay1 - ay0) + ui["sizeAdjust"][1]
            pvx = ax0 + ui["pivot"][0] * (ax1 - ax0) + ui["anchorOffset"][0]
            pvy = ay0 + ui["pivot"][1] * (ay1 - ay0) + ui["anchorOffset"][1]
            r = (pvx - ui["pivot"][0] * sw, pvy - ui["pivot"][1] * sh, sw, sh)
        rects[path] = r
        for ch in n.get("children", []):
            walk(ch, (path + "/" if path else "") + ch["name"], r)

    walk(doc["root"], "", (0, 0, w / s, h / s))
    return {k: (x * s, y * s, rw * s, rh * s) for k, (x, y, rw, rh) in rects.items()}


def centre(rects, path):
    x, y, w, h = rects[path]
    return x + w / 2, y + h / 2


# Scenes: (name, scene file, store values, steps). A step is a button path to tap, ("wait", s),
# ("scroll", ...) or ("capture",). Taps take 3 frames.
SCENES = [
    ("splash", "scenes/menu.json", {}, [("wait", 1.0), ("capture",)]),
    ("main", "scenes/menu.json", {"firsttimer": 1, "cash": 12450}, [("wait", 0.5), ("capture",)]),
    ("mode", "scenes/menu.json", {"firsttimer": 1, "FreeScore": 3120, "Timer": 125.6},
     [("wait", 0.3), "MainUI/Safe/PlayButton", "ModeUI/Safe/SurvivalButton", ("wait", 0.2), ("capture",)]),
    ("missions", "scenes/menu.json", {"firsttimer": 1, "Level2": 0},
     [("wait", 0.3), "MainUI/Safe/PlayButton", "ModeUI/Safe/LevelsButton", "ModeUI/Safe/NextButton",
      "FG/LevelsUI/Safe/List/Content/Mission1", ("wait", 0.2), ("capture",)]),
    ("mission2-locked", "scenes/menu.json", {"firsttimer": 1},
     [("wait", 0.3), "MainUI/Safe/PlayButton", "ModeUI/Safe/LevelsButton", "ModeUI/Safe/NextButton",
      "FG/LevelsUI/Safe/List/Content/Mission2", ("wait", 0.2), ("capture",)]),
    ("briefing-mission5", "scenes/menu.json", {"firsttimer": 1, "Level2": 1, "Level3": 1, "Level4": 1, "Level5": 1},
     [("wait", 0.3), "MainUI/Safe/PlayButton", "ModeUI/Safe/LevelsButton", "ModeUI/Safe/NextButton",
      "FG/LevelsUI/Safe/List/Content/Mission5", ("wait", 0.2), ("capture",)]),
] + [
    ("shop-rifle%d" % r, "scenes/menu.json", {"firsttimer": 1, "cash": 26000, "gun3": 1},
     [("wait", 0.3), "MainUI/Safe/PlayButton", "ModeUI/Safe/FreeButton", "ModeUI/Safe/NextButton"]
     + ["gunsui/Safe/NextButton"] * (r - 1) + [("wait", 0.6), ("capture",)])
    for r in range(1, 5)
] + [
    ("free-cash", "scenes/menu.json", {"firsttimer": 1, "statictimer": -1.0, "rewardedtimer": 42.0,
                                       "time": "12/24/2026 6:12:00 PM", "timeHr": "12/24/2026 3:00:00 PM"},
     [("wait", 0.3), "MainUI/Safe/FreeCashButton", ("wait", 0.2), ("capture",)]),
    ("wheel-spinning", "scenes/menu.json", {"firsttimer": 1, "timeHr": "1/1/2020 1:00:00 AM"},
     [("wait", 0.3), "MainUI/Safe/FreeCashButton", "freecashpanel/Card/Wheel/SpinButton",
      "SPinPanel/Card/SpinButton", ("wait", 0.9), ("capture",)]),
    ("wheel-reward", "scenes/menu.json", {"firsttimer": 1, "timeHr": "1/1/2020 1:00:00 AM", "_seed": 1},
     [("wait", 0.3), "MainUI/Safe/FreeCashButton", "freecashpanel/Card/Wheel/SpinButton",
      "SPinPanel/Card/SpinButton", ("wait", 30.0), ("capture",)]),
    ("house-ad", "scenes/menu.json", {"firsttimer": 1, "rewardedtimer": -1.0},
     [("wait", 0.3), "MainUI/Safe/FreeCashButton", "freecashpanel/Card/Video/RewardedButton", ("wait", 6.0),
      ("capture",)]),
    ("loading-half", "scenes/loading.json", {}, [("wait", 2.5), ("capture",)]),
]


# Every menu scene but the splash starts after it has gone (4 s on the first menu of a run).
SCENES = [(n, f, v, steps if n in ("splash", "loading-half") else [("wait", 4.2)] + steps) for n, f, v, steps in SCENES]


def prepare_store(data, values):
    os.makedirs(data, exist_ok=True)
    path = os.path.join(data, "prefs.sqlite")
    if os.path.exists(path):
        os.remove(path)
    db = sqlite3.connect(path)
    db.execute("CREATE TABLE prefs (key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL CHECK (type IN (0, 1, 2)),"
               " int_value INTEGER, real_value REAL, text_value TEXT)")
    for k, v in values.items():
        if k.startswith("_"):
            continue
        if isinstance(v, str):
            db.execute("INSERT INTO prefs VALUES (?, 2, NULL, NULL, ?)", (k, v))
        elif isinstance(v, float):
            db.execute("INSERT INTO prefs VALUES (?, 1, NULL, ?, NULL)", (k, v))
        else:
            db.execute("INSERT INTO prefs VALUES (?, 0, ?, NULL, NULL)", (k, v))
    db.commit()
    db.close()


def run(build, out, w, h):
    rects = layout(w, h)
    exe = os.path.join(build, "src", "app", "quorvex")
    for name, scene, values, steps in SCENES:
        data = os.path.join(out, "data", "%dx%d-%s" % (w, h, name))
        prepare_store(data, values)
        frame, lines, capture = 0, [], None
        for step in steps:
            if isinstance(step, str):
                x, y = centre(rects, step)
                lines.append("%d down 0 %.1f %.1f" % (frame + 1, x, y))
                lines.append("%d up 0" % (frame + 2))
                frame += 4
            elif step[0] == "wait":
                frame += int(step[1] * FPS)
            elif step[0] == "capture":
                capture = frame
        inp = os.path.join(data, "input.txt")
        open(inp, "w").write("\n".join(lines) + "\n")
        png = os.path.abspath(os.path.join(out, "%dx%d-%s.png" % (w, h, name)))
        env = dict(os.environ, SDL_VIDEODRIVER="offscreen")
        cmd = [exe, "--headless", "--scene-file", scene, "--screen", "%dx%d" % (w, h), "--data-dir", data,
               "--input", inp, "--frames", str(capture + 2), "--capture", "%d:%s" % (capture, png),
               "--log", os.path.join(data, "game.log"), "--seed", str(values.get("_seed", 12345))]
        r = subprocess.run(cmd, env=env, capture_output=True, text=True)
        print(("ok  " if r.returncode == 0 and os.path.exists(png) else "FAIL") + " " + png)
        if r.returncode != 0:
            print(r.stdout[-2000:], r.stderr[-2000:])


def main():
    build, out = sys.argv[1], sys.argv[2]
    sizes = [a for a in sys.argv[3:] if "x" in a] or ["1920x1080", "2400x1080"]
    only = os.environ.get("QV_FRAMES_ONLY")
    if only:
        global SCENES
        SCENES = [s for s in SCENES if s[0] in only.split(",")]
    os.makedirs(out, exist_ok=True)
    for s in sizes:
        w, h = (int(v) for v in s.split("x"))
        run(build, out, w, h)


if __name__ == "__main__":
    main()
