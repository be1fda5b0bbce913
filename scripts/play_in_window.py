#!/usr/bin/env python3
"""Plays the game's whole loop in a real window with the mouse as the finger.

    python3 scripts/play_in_window.py [--game build/release/src/app/quorvex] [--out out/look]

It starts a virtual X screen (Xvfb) of the window's size, starts the game in it with a fresh data
folder, and plays with real X pointer events (xdotool), as a player with a mouse would:

    menu -> PLAY -> Contracts -> NEXT -> Mission 1 -> PLAY -> the shop -> PLAY -> loading ->
    mission 1 -> scope, aim, fire -> bullet camera -> kill -> complete panel -> Next -> the menu
    on the mission list with mission 2 unlocked and the cash stored

then closes the game in the middle of mission 1, starts it again and checks that what was stored
is still there, and plays the failure path (the target escapes -> fail panel -> Restart). Along
the way it tries what a mouse does that a finger does not: hovering, dragging off a button
before letting go, leaving the window with the button held, and the window losing focus.

The game tells it what is on screen through its debug option --layout-file (the buttons' screen
rectangles by name, the zoom bar, the target's screen point with the hold-over); the script
moves the real pointer onto a button by name and aims by dragging the look pad in a closed loop
on that feedback. A screenshot of every step goes to --out as NN_step.png (X screen grabs,
what a player sees). It exits 1 naming the step that failed.

Needs: Xvfb, xdotool, xwd and xclock, and ImageMagick's convert (apt-get install xvfb xdotool
x11-apps imagemagick).
"""
import argparse
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


class StepFailed(Exception):
    pass


class Player:
    def __init__(self, args):
        self.args = args
        self.game_bin = args.game
        self.out = args.out
        self.w, self.h = args.size
        self.display = ":%d" % args.display
        self.data = args.data_dir or tempfile.mkdtemp(prefix="quorvex-window-")
        self.layout_file = os.path.join(self.data, "layout.json")
        self.log_file = os.path.join(self.data, "game.log")
        self.xvfb = None
        self.game = None
        self.shot_no = 0
        self.window = None
        self.origin = (0, 0)
        self.held = False
        self.step = "start"
        self.env = dict(os.environ, DISPLAY=self.display)
        self.notes = []
        self.aim_offset = (0, 0)  # screen pixels beside the target to aim at (a miss on purpose)
        self.converting = {}  # PNG path -> (its conversion, the raw grab)

    # ---- processes ------------------------------------------------------------------------------
    def start_x(self):
        self.xvfb = subprocess.Popen(["Xvfb", self.display, "-screen", "0", "%dx%dx24" % (self.w, self.h),
                                      "-nolisten", "tcp"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for _ in range(100):
            if subprocess.run(["xdotool", "getmouselocation"], env=self.env, capture_output=True).returncode == 0:
                return
            time.sleep(0.05)
        raise StepFailed("Xvfb did not start on %s" % self.display)

    def start_game(self, extra=()):
        if os.path.exists(self.layout_file):
            os.remove(self.layout_file)
        cmd = [self.game_bin, "--screen", "%dx%d" % (self.w, self.h), "--data-dir", self.data,
               "--layout-file", self.layout_file, "--log", self.log_file] + list(extra)
        self.game = subprocess.Popen(cmd, env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        self.wait("the game's first report", lambda l: l is not None, 60)
        out = subprocess.run(["xdotool", "search", "--sync", "--onlyvisible", "--pid", str(self.game.pid)],
                             env=self.env, capture_output=True, text=True, timeout=20).stdout.split()
        self.window = out[0] if out else None
        if self.window:
            g = subprocess.run(["xdotool", "getwindowgeometry", "--shell", self.window], env=self.env,
                               capture_output=True, text=True).stdout
            v = dict(line.split("=", 1) for line in g.split() if "=" in line)
            self.origin = (int(v.get("X", 0)), int(v.get("Y", 0)))
            self.win_size = (int(v.get("WIDTH", self.w)), int(v.get("HEIGHT", self.h)))
        else:
            self.win_size = (self.w, self.h)

    def stop_game(self, sig=signal.SIGTERM):
        if self.game and self.game.poll() is None:
            self.game.send_signal(sig)
            try:
                self.game.wait(30)
            except subprocess.TimeoutExpired:
                self.game.kill()
                self.game.wait()
        code = self.game.returncode if self.game else None
        self.game = None
        return code

    def close(self):
        if self.game and self.game.poll() is None:
            self.game.kill()
            self.game.wait()
        if self.xvfb:
            self.xvfb.terminate()
            self.xvfb.wait()

    # ---- what is on screen ----------------------------------------------------------------------
    def layout(self):
        if self.game and self.game.poll() is not None:
            err = self.game.stderr.read().decode(errors="replace")[-2000:] if self.game.stderr else ""
            raise StepFailed("the game exited with status %s\n%s" % (self.game.returncode, err))
        try:
            with open(self.layout_file) as f:
                return json.load(f)
        except (OSError, ValueError):
            return None

    def wait(self, what, cond, timeout=20.0):
        end = time.time() + timeout
        last = None
        while time.time() < end:
            last = self.layout()
            if cond(last):
                return last
            time.sleep(0.05)
        raise StepFailed("%s: waited %g s for %s" % (self.step, timeout, what))

    @staticmethod
    def find(layout, name):
        """A pressable button or touch control by name, or by the end of its path."""
        if not layout:
            return None
        for b in layout.get("buttons", []):
            if b["path"] == name or b["path"].endswith("/" + name) or b["name"] == name:
                return b
        for c in layout.get("controls", []):
            if c["name"] == name and c.get("interactable", True):
                return c
        return None

    # ---- the pointer ----------------------------------------------------------------------------
    def to_x(self, p):
        sx = self.win_size[0] / float(self.layout()["screen"][0])
        sy = self.win_size[1] / float(self.layout()["screen"][1])
        return int(round(self.origin[0] + p[0] * sx)), int(round(self.origin[1] + p[1] * sy))

    def xdo(self, *a):
        subprocess.run(["xdotool"] + [str(x) for x in a], env=self.env, check=True)

    def move(self, p):
        x, y = self.to_x(p)
        self.xdo("mousemove", "--sync", x, y)

    def down(self):
        self.xdo("mousedown", 1)
        self.held = True

    def up(self):
        self.xdo("mouseup", 1)
        self.held = False

    @staticmethod
    def centre(r):
        return (r[0] + r[2] / 2.0, r[1] + r[3] / 2.0)

    def click(self, name, timeout=20.0, hover=0.15):
        b = self.wait("a button \"%s\" that can be pressed" % name, lambda l: self.find(l, name), timeout)
        b = self.find(b, name)
        self.move(self.centre(b["rect"]))
        time.sleep(hover)  # the pointer rests on it first, as a hand does
        self.down()
        time.sleep(0.08)
        self.up()
        time.sleep(0.15)

    # ---- screenshots ----------------------------------------------------------------------------
    def shot(self, name):
        """Grabs the X screen now (a raw dump is quick enough for the bullet camera's slow motion)
        and turns it into NN_name.png in the background."""
        self.shot_no += 1
        path = os.path.join(self.out, "%02d_%s.png" % (self.shot_no, name))
        raw = path[:-4] + ".xwd"
        with open(raw, "wb") as f:
            subprocess.run(["xwd", "-root", "-silent"], env=self.env, stdout=f, check=True)
        self.converting[path] = (subprocess.Popen(["convert", "xwd:" + raw, path]), raw)
        print("  screenshot", os.path.relpath(path, ROOT))
        return path

    def png(self, path):
        """Waits for a grab's PNG."""
        job = self.converting.pop(path, None)
        if job:
            job[0].wait()
            os.remove(job[1])
        return path

    def finish_grabs(self):
        for path in list(self.converting):
            self.png(path)

    def closeup(self, path, at, name, w=320, h=180):
        """A three times enlarged crop of `path` around the GUI point `at` (a strike)."""
        self.shot_no += 1
        out = os.path.join(self.out, "%02d_%s.png" % (self.shot_no, name))
        x = int(max(0, min(self.w - w, at[0] - w / 2)))
        y = int(max(0, min(self.h - h, at[1] - h / 2)))
        subprocess.run(["convert", self.png(path), "-crop", "%dx%d+%d+%d" % (w, h, x, y), "+repage", "-scale", "300%", out],
                       check=True)
        print("  close-up", os.path.relpath(out, ROOT))

    # ---- playing --------------------------------------------------------------------------------
    def run_step(self, name, fn, *a, **k):
        self.step = name
        print("step:", name)
        return fn(*a, **k)

    def scene_is(self, n, timeout=30.0):
        return self.wait("scene %d on screen" % n, lambda l: l and l["scene"] == n, timeout)

    def look_pad_point(self, l, prefer):
        """A point on the look pad, on no button or other control, near `prefer`."""
        pad = self.find(l, "MouseLook")
        r = pad["rect"] if pad else [0, 0, l["screen"][0], l["screen"][1]]
        blocked = [b["rect"] for b in l.get("buttons", [])] + \
                  [c["rect"] for c in l.get("controls", []) if c["name"] != "MouseLook"]
        if l.get("zoomBar"):
            blocked.append(l["zoomBar"]["rect"])
        best = None
        for i in range(1, 10):
            for j in range(1, 10):
                p = (r[0] + r[2] * i / 10.0, r[1] + r[3] * j / 10.0)
                if any(b[0] - 20 <= p[0] <= b[0] + b[2] + 20 and b[1] - 20 <= p[1] <= b[1] + b[3] + 20
                       for b in blocked):
                    continue
                d = (p[0] - prefer[0]) ** 2 + (p[1] - prefer[1]) ** 2
                if best is None or d < best[0]:
                    best = (d, p)
        return best[1] if best else None

    def fresh(self, after_frame, timeout=5.0):
        """The first report drawn after frame `after_frame` (what the pointer's last move did)."""
        return self.wait("a frame after %d" % after_frame, lambda l: l and l["frame"] > after_frame, timeout)

    def aim(self, timeout=40.0, point="aim", tolerance=None):
        """Drags the look pad until the target's aim point sits under the crosshair.

        A closed loop on what the game reports: every move waits for two frames drawn after it,
        and the response (screen pixels the target moves per pixel of drag, which changes with
        the zoom) is learnt from the moves already made."""
        end = time.time() + timeout
        gain = [1.0, 1.0]
        last_drag = None
        last_err = None
        near_before = False
        pos = None
        moves = 0
        acted = self.layout()["frame"]
        while time.time() < end:
            l = self.fresh(acted + 1)
            if "crosshair" not in l:
                acted = l["frame"]
                continue
            t = l.get("target")
            if not t or not t["alive"]:
                break
            a = t[point]
            a = (a[0] + self.aim_offset[0], a[1] + self.aim_offset[1], a[2])
            cx, cy = l["crosshair"]
            if a[2] <= 0:
                err = (l["screen"][0] * 0.25, 0.0)
            else:
                err = (a[0] - cx, a[1] - cy)
            # Within a third of the body point to the head point (the body's half width), at least
            # 2 px: a walking man drifts between two reads of a slow software-drawn window.
            size = abs(t["head"][1] - t["body"][1]) if t["head"][2] > 0 else 0.0
            tol = tolerance or max(2.0, 0.3 * size)
            if last_drag is not None and last_err is not None:
                for k in range(2):
                    if abs(last_drag[k]) >= 2:
                        seen = (last_err[k] - err[k]) / last_drag[k]
                        if 0.05 < seen < 50:
                            gain[k] = 0.5 * gain[k] + 0.5 * seen
            last_drag = None
            if os.environ.get("PLAY_IN_WINDOW_VERBOSE"):
                print("    aim: frame %d error %.1f %.1f (within %.1f), gain %.2f %.2f" % (
                    l["frame"], err[0], err[1], tol, gain[0], gain[1]))
            # On him now, and near him in the read before: steady enough to shoot.
            on = abs(err[0]) <= tol and abs(err[1]) <= tol
            if on and near_before:
                if self.held:
                    self.up()
                return True
            near_before = abs(err[0]) <= 2 * tol and abs(err[1]) <= 2 * tol
            if on:
                acted = l["frame"]
                continue
            if not self.held:
                w, h = l["screen"]
                prefer = (w * (0.3 if err[0] > 0 else 0.7), h * (0.3 if err[1] > 0 else 0.7))
                pos = self.look_pad_point(l, prefer)
                if pos is None:
                    raise StepFailed("%s: no free spot on the look pad" % self.step)
                self.move(pos)
                self.down()
                acted = l["frame"]
                continue
            # Small first moves while the response is learnt, then up to a long stroke.
            moves += 1
            lim = 40.0 if moves <= 2 else 0.15 * l["screen"][0]
            drag = [max(-lim, min(lim, 0.7 * err[k] / gain[k])) for k in range(2)]
            nxt = (pos[0] + drag[0], pos[1] + drag[1])
            if not (5 < nxt[0] < l["screen"][0] - 5 and 5 < nxt[1] < l["screen"][1] - 5):
                self.up()  # out of room: lift and put the finger down again
                acted = l["frame"]
                continue
            self.move(nxt)
            pos = nxt
            last_drag, last_err = drag, err
            acted = l["frame"]
        if self.held:
            self.up()
        l = self.layout()
        if l and l.get("target") and not l["target"]["alive"]:
            return False
        raise StepFailed("%s: the target never settled under the crosshair" % self.step)

    def zoom_to(self, level):
        l = self.layout()
        if not l["rifle"]["scope"]:
            self.click("Zoom")
            l = self.wait("the scope up", lambda l: l and l.get("rifle", {}).get("scope"), 5)
        if l["rifle"]["zoom"] == level:
            return
        l = self.wait("the zoom bar", lambda l: l and l.get("zoomBar"), 5)
        bar = l["zoomBar"]
        hx, hy = self.centre(bar["handle"])
        self.move((hx, hy))
        self.down()
        # Direction 0 left to right, 1 right to left, 2 bottom to top, 3 top to bottom.
        d = {0: (1, 0), 1: (-1, 0), 2: (0, -1), 3: (0, 1)}[bar["direction"]]
        r = bar["rect"]
        travel = (abs(d[0]) * r[2] + abs(d[1]) * r[3]) * (1 - bar["size"])
        end = time.time() + 10
        acted = l["frame"]
        while time.time() < end:
            l = self.fresh(acted + 1)
            if l["rifle"]["zoom"] == level:
                break
            want = (level + 0.5) / 5.0
            step = (want - l["zoomBar"]["value"]) * travel
            hx, hy = hx + d[0] * step, hy + d[1] * step
            self.move((hx, hy))
            acted = l["frame"]
        self.up()
        self.wait("zoom level %d" % level, lambda l: l and l["rifle"]["zoom"] == level, 3)

    def fire(self):
        self.wait("the rifle ready", lambda l: l and l.get("rifle", {}).get("ready"), 10)
        self.click("Fire", hover=0.02)

    # ---- the loop -------------------------------------------------------------------------------
    def menu_to_mission(self, shots=True):
        s = self.shot if shots else (lambda n: None)
        self.scene_is(0, 60)
        self.run_step("the menu after the splash", self.wait, "PLAY on the menu",
                      lambda l: self.find(l, "MainUI/Safe/PlayButton"), 30)
        time.sleep(0.5)
        s("menu")
        self.run_step("PLAY", self.click, "MainUI/Safe/PlayButton")
        self.wait("the modes", lambda l: self.find(l, "LevelsButton"), 10)
        time.sleep(0.4)
        s("modes")
        self.run_step("Contracts", self.click, "LevelsButton")
        self.run_step("NEXT", self.click, "ModeUI/Safe/NextButton")
        time.sleep(0.4)
        s("mission_list")
        self.run_step("Mission 1", self.click, "Mission1")
        time.sleep(0.4)
        s("mission_1_selected")
        self.run_step("the briefing's PLAY", self.click, "Briefing/PlayButton")
        time.sleep(0.8)
        s("shop")
        self.run_step("the shop's PLAY", self.click, "gunsui/Safe/PlayButton")
        self.scene_is(21, 10)
        time.sleep(2.2)
        s("loading")
        self.run_step("loading, then mission 1", self.scene_is, 3, 30)
        a = self.wait("the target walking", lambda l: l and l.get("target", {}).get("alive"), 20)
        time.sleep(2.0)
        b = self.layout()
        print("  mission 1 runs at %.1f frames a second in this window" % (
            (b["frame"] - a["frame"]) / max(1e-3, b["realTime"] - a["realTime"])))

    def kill_target(self):
        self.shot("mission_1")
        self.run_step("the scope up", self.zoom_to, 0)
        time.sleep(0.6)
        self.run_step("aim at zoom level 1", self.aim, 20.0, "aim", 8.0)
        time.sleep(0.3)
        self.shot("scope_zoom_1")
        self.run_step("zoom level 2", self.zoom_to, 1)
        time.sleep(0.6)
        self.run_step("aim at zoom level 2", self.aim)
        self.shot("scope_zoom_2")
        for n in range(10):
            l = self.layout()
            if not l.get("target", {}).get("alive"):
                break
            self.step = "shot %d" % (n + 1)
            if n:
                self.run_step("aim, shot %d" % (n + 1), self.aim)
            self.run_step("fire, shot %d" % (n + 1), self.fire)
            # The bullet camera early in the flight, and late: the strike (blood, the body).
            end = time.time() + 1.5
            seen = False
            while time.time() < end:
                l = self.layout()
                if l and l.get("bulletCamera"):
                    seen = True
                    break
                time.sleep(0.02)
            if seen:
                self.shot("bullet_camera_early")
                # Later in the flight, as long as the bullet camera holds the view.
                for _ in range(2):
                    time.sleep(0.25)
                    l = self.layout()
                    if not l.get("bulletCamera") or l.get("bulletCameraStrike"):
                        break
                    self.shot("bullet_camera_late")
                l = self.wait("the strike", lambda l: l and (l.get("bulletCameraStrike") or
                                                             not l.get("bulletCamera")), 10)
                if l.get("bulletCamera"):
                    alive = l.get("target", {}).get("alive")
                    path = self.shot("bullet_camera_late" if alive else "bullet_camera_late_dead_body")
                    time.sleep(0.3)
                    l = self.layout()
                    blood = [s["at"] for s in l.get("strikes", []) if s["kind"] == "blood"]
                    if blood:
                        self.closeup(self.shot("bullet_camera_blood"), blood[-1], "blood_closeup")
            l = self.wait("the shot over", lambda l: l and (not l.get("target", {}).get("alive") or (
                not l.get("bulletCamera") and l.get("bullets", 0) == 0)), 15)
            if not l.get("target", {}).get("alive"):
                # The kill: the dead body where he fell, before the panels come up.
                path = self.shot("dead_body")
                t = l.get("target")
                if t and t["body"][2] > 0:
                    self.closeup(path, t["body"], "dead_body_closeup")
                    time.sleep(1.2)  # the body's fall
                    self.closeup(self.shot("dead_body_fallen"), t["body"], "dead_body_fallen_closeup")
                self.wait("the shot over", lambda l: l and not l.get("bulletCamera") and l.get("bullets", 0) == 0, 15)
            if n == 0 and not seen:
                self.shot("after_first_shot")
        l = self.layout()
        if l.get("target", {}).get("alive"):
            raise StepFailed("the target still walks after 10 shots")
        print("  the target is down; score", l["score"])
        time.sleep(0.5)

    def complete_and_next(self, cash_before):
        self.run_step("the complete panel", self.wait, "the complete panel",
                      lambda l: l and l.get("panels", {}).get("complete"), 30)
        time.sleep(0.5)
        self.shot("complete_panel_counting")
        self.run_step("Next", self.click, "CompletePanel/Card/NextButton", 60)
        l = self.run_step("the menu on the mission list", self.scene_is, 0, 30)
        time.sleep(1.0)
        self.shot("menu_after_next")
        l = self.layout()
        if l["stored"]["Level2"] != 1:
            raise StepFailed("mission 2 is not unlocked after the kill (\"Level2\" is %s)" % l["stored"]["Level2"])
        if l["stored"]["cash"] <= cash_before:
            raise StepFailed("no pay stored: \"cash\" %s, %s before" % (l["stored"]["cash"], cash_before))
        if not self.find(l, "Mission2"):
            raise StepFailed("the mission list does not offer mission 2 after Next")
        print("  stored: cash %d (was %d), Level2 %d" % (l["stored"]["cash"], cash_before, l["stored"]["Level2"]))
        return l["stored"]

    def misses(self):
        self.zoom_to(1)
        for name, off in (("impact_wall", (60, -60)), ("impact_road", (-90, 30))):
            self.aim_offset = off
            try:
                self.aim(20.0, "aim", 3.0)
            finally:
                self.aim_offset = (0, 0)
            self.fire()
            l = self.wait("the strike's dust on screen",
                          lambda l: l and any(s["kind"] == "dust" for s in l.get("strikes", [])), 10)
            path = self.shot(name)
            at = [s["at"] for s in l["strikes"] if s["kind"] == "dust"][-1]
            self.closeup(path, at, name + "_closeup")
            # The view's kick settles back onto the aim: the mark is in the open centre.
            time.sleep(2.5)
            l = self.layout()
            decals = [s["at"] for s in l.get("strikes", []) if s["kind"] == "decal"]
            if decals:
                path = self.shot(name + "_decal")
                self.closeup(path, decals[-1], name + "_decal_closeup")
            self.wait("the bullet gone", lambda l: l and l.get("bullets", 0) == 0 and not l.get("bulletCamera"), 10)

    def mouse_trials(self):
        """What a mouse does that a finger does not, on the menu."""
        self.scene_is(0, 30)
        l = self.wait("PLAY on the menu", lambda l: self.find(l, "MainUI/Safe/PlayButton"), 30)
        play = self.find(l, "MainUI/Safe/PlayButton")
        # Hovering over a button and moving away presses nothing.
        self.move(self.centre(play["rect"]))
        time.sleep(0.4)
        self.move((5, 5))
        time.sleep(0.3)
        if self.layout()["scene"] != 0 or not self.find(self.layout(), "MainUI/Safe/PlayButton"):
            raise StepFailed("hovering over PLAY did something")
        # Down on PLAY, dragged off it and let go: no press.
        self.move(self.centre(play["rect"]))
        self.down()
        time.sleep(0.1)
        r = play["rect"]
        self.move((r[0] + r[2] + 150, r[1] + r[3] / 2))
        time.sleep(0.1)
        self.up()
        time.sleep(0.4)
        if not self.find(self.layout(), "MainUI/Safe/PlayButton"):
            raise StepFailed("a press dragged off PLAY still pressed it")
        # Down on PLAY, out of the window with the button held, back in, let go off it.
        self.move(self.centre(play["rect"]))
        self.down()
        self.xdo("mousemove", "--sync", self.w - 1, self.h - 1)
        time.sleep(0.2)
        self.move((20, 20))
        self.up()
        time.sleep(0.4)
        if not self.find(self.layout(), "MainUI/Safe/PlayButton"):
            raise StepFailed("a press taken out of the window pressed PLAY")
        self.notes.append("hover, a press dragged off a button and a press taken out of the window press nothing")

    def focus_trial(self):
        """Another window takes the focus in the middle of a mission and gives it back."""
        other = subprocess.Popen(["xclock", "-geometry", "120x120+10+10"], env=self.env,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        try:
            wid = subprocess.run(["xdotool", "search", "--sync", "--pid", str(other.pid)], env=self.env,
                                 capture_output=True, text=True, timeout=10).stdout.split()
            if not wid or not self.window:
                self.notes.append("focus trial skipped (no second window)")
                return
            self.xdo("windowfocus", "--sync", wid[0])
            time.sleep(0.5)
            start = self.layout()
            time.sleep(2.0)
            paused = self.layout()
            self.shot("focus_lost")
            self.xdo("windowfocus", "--sync", self.window)
            time.sleep(1.5)
            after = self.layout()
            if paused["frame"] != start["frame"]:
                raise StepFailed("the game ran on without the focus (frames %d -> %d in 2 s)" % (
                    start["frame"], paused["frame"]))
            if after["frame"] <= paused["frame"]:
                raise StepFailed("the game did not come back with the focus")
            self.notes.append("without the focus the game stood still for 2 s (frame %d) and ran on with it "
                              "(frame %d)" % (paused["frame"], after["frame"]))
        finally:
            other.terminate()
            other.wait()

    def play(self):
        os.makedirs(self.out, exist_ok=True)
        for f in os.listdir(self.out):
            if f.endswith(".png"):
                os.remove(os.path.join(self.out, f))
        self.start_x()
        self.start_game()
        print("game: window %s at %s, size %s; data folder %s" % (self.window, self.origin, self.win_size,
                                                                   self.data))
        self.run_step("mouse trials on the menu", self.mouse_trials)
        cash_before = self.layout()["stored"]["cash"]
        self.menu_to_mission()
        self.kill_target()
        stored = self.complete_and_next(cash_before)

        # Into mission 1 again and close the game in the middle of it.
        self.step = "to mission 1 again"
        self.run_step("Mission 1 again", self.click, "Mission1")
        self.run_step("the briefing's PLAY", self.click, "Briefing/PlayButton")
        self.run_step("the shop's PLAY", self.click, "gunsui/Safe/PlayButton")
        self.scene_is(3, 30)
        time.sleep(1.0)
        self.run_step("focus lost and back", self.focus_trial)
        self.shot("mission_1_before_closing")
        code = self.run_step("close the game mid-mission", self.stop_game)
        print("  the game closed with status", code)
        if code != 0:
            raise StepFailed("closing the window mid-mission ended the game with status %s" % code)
        self.start_game()
        l = self.scene_is(0, 60)
        if l["stored"] != stored:
            raise StepFailed("after a restart the store reads %s, %s before" % (l["stored"], stored))
        print("  after the restart: stored", l["stored"])

        # The failure path: two misses on purpose (the wall beside him and the road: their
        # decals), then hold fire until the terrorist reaches his door.
        self.menu_to_mission(shots=False)
        self.run_step("misses on purpose", self.misses)
        self.run_step("the target escapes", self.wait, "the fail panel",
                      lambda l: l and l.get("panels", {}).get("fail"), 240)
        time.sleep(0.8)
        self.shot("fail_panel")
        l = self.layout()
        if l["stored"] != stored:
            raise StepFailed("a failure changed the store: %s, %s before" % (l["stored"], stored))
        self.run_step("Restart", self.click, "FailPanel/Card/RestartButton")
        time.sleep(1.5)
        l = self.wait("mission 1 again, the target walking",
                      lambda l: l and l["scene"] == 3 and l.get("target", {}).get("alive") and
                      not l.get("panels", {}).get("fail"), 30)
        self.shot("after_restart")
        self.stop_game()
        for n in self.notes:
            print("note:", n)
        print("played: the whole loop in a real window; screenshots in", os.path.relpath(self.out, ROOT))


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    default_game = os.path.join(ROOT, "build", "release", "src", "app", "quorvex")
    ap.add_argument("--game", default=default_game, help="the game binary (default %(default)s)")
    ap.add_argument("--out", default=os.path.join(ROOT, "out", "look"), help="screenshot folder")
    ap.add_argument("--size", default="1920x1080", help="window size WxH (default %(default)s)")
    ap.add_argument("--display", type=int, default=97, help="X display number for Xvfb (default %(default)s)")
    ap.add_argument("--data-dir", help="data folder (default: a fresh temporary folder)")
    args = ap.parse_args()
    try:
        args.size = tuple(int(v) for v in args.size.split("x"))
    except ValueError:
        ap.error("--size: '%s' is not WxH" % args.size)
    for tool in ("Xvfb", "xdotool", "xwd", "convert", "xclock"):
        if not shutil.which(tool):
            print("play_in_window: %s is missing (apt-get install xvfb xdotool x11-apps imagemagick)" % tool)
            return 2
    if not os.access(args.game, os.X_OK):
        print("play_in_window: no game binary at %s (build it, or give --game)" % args.game)
        return 2
    p = Player(args)
    try:
        p.play()
        p.finish_grabs()
    except StepFailed as e:
        print("play_in_window: failed at step '%s': %s" % (p.step, e))
        try:
            p.shot("failed")
            p.finish_grabs()
        except Exception:
            pass
        print("play_in_window: the game's log is", p.log_file)
        return 1
    finally:
        p.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
