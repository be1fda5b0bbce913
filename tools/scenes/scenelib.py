"""What every play-scene generator shares: the object list, templates placed by name, routes, the
look of the sky, and the player's rig with the bullet camera and the mission HUD.

    from scenelib import Scene
    s = Scene("mission_02.json", seed=402)
    s.look(...); s.sun(...); s.ground(...)
    s.tmpl("templates/city/building_shop.json", "Shop", [x, 0, z], yaw=90)
    s.route("Route", [(x, z), (x, z, y), ...])
    s.rig(player_pos, enemy="Target")
    s.write()

Output is deterministic: fixed seeds, rounded positions, json with a fixed indent.
"""
import json
import math
import os
import random

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
PAVE = 0.15  # pavement height of the city street templates

# Hits on these people do no damage: bystanders and passers-by.
HARMLESS = {"Hips/Spine": {"Hit_Body": {"DamageMult": 0}}, "Hips/Spine/Head": {"Hit_Head": {"DamageMult": 0}}}
CIVILIANS = ["civilian_1", "civilian_2", "civilian_3", "civilian_4"]

# The city's buildings: footprint (width along the front, depth) and the top of the roof's
# collider (the parapet's top, 0.9 above the roof surface), from tools/city/make_city.py.
BUILDINGS = {"building_shop": (12, 10, 11.5), "building_terrace": (9, 12, 14.7),
             "building_brick_mid": (18, 14, 21.1), "building_apartments": (18, 16, 30.7),
             "building_office": (24, 16, 27.5), "building_tower": (20, 20, 49.9)}
SIZES = {k: v[:2] for k, v in BUILDINGS.items()}
ROOFS = {k: v[2] for k, v in BUILDINGS.items()}
# A mixed city row, shuffled per street where a scene gives no kinds of its own.
ROW = ["building_apartments", "building_shop", "building_brick_mid", "building_terrace",
       "building_office", "building_shop", "building_apartments", "building_terrace", "building_brick_mid"]


def r3(v):
    return [round(float(x), 3) for x in v]


def piece_centres(a, b, length=20):
    """The centres of straight pieces `length` long laid end to end from a until they reach b."""
    out, c = [], a + length / 2
    while c - length / 2 < b - 0.01:
        out.append(c)
        c += length
    return out


class Scene:
    def __init__(self, filename, seed):
        self.out = os.path.join(ROOT, "assets", "scenes", filename)
        self.objects = []
        self.rnd = random.Random(seed)
        self.counts = {}

    def add(self, o):
        self.objects.append(o)
        return o

    def name(self, prefix):
        """prefix01, prefix02, ... : a fresh name per call."""
        self.counts[prefix] = self.counts.get(prefix, 0) + 1
        return "%s%02d" % (prefix, self.counts[prefix])

    def tmpl(self, t, name, pos, yaw=0.0, overrides=None, components=None, scale=None, children=None,
             rotation=None):
        o = {"template": t, "name": name, "position": r3(pos)}
        if rotation:
            o["rotation"] = rotation
        elif yaw:
            o["rotation"] = [0, yaw, 0]
        if scale:
            o["scale"] = scale
        if components:
            o["components"] = components
        if overrides:
            o["overrides"] = overrides
        if children:
            o["children"] = children
        return self.add(o)

    # ---- look -----------------------------------------------------------------------------------
    def look(self, fog=True, fogDensity=0.0036, fogColor=(0.5, 0.41, 0.42), ambient=(0.4, 0.4, 0.5),
             zenith=(0.1, 0.13, 0.28), horizon=(0.86, 0.5, 0.33), groundColor=(0.2, 0.17, 0.19),
             shadowDistance=220, **extra):
        c = {"type": "LookSettings", "fog": fog, "fogMode": 2, "fogDensity": fogDensity,
             "fogColor": list(fogColor) + [1], "ambientColor": list(ambient) + [1],
             "skyZenithColor": list(zenith) + [1], "skyHorizonColor": list(horizon) + [1],
             "skyGroundColor": list(groundColor) + [1], "shadowDistance": shadowDistance}
        c.update(extra)
        return self.add({"name": "Look", "components": [c]})

    def sun(self, rotation=(11, 3, 0), color=(1.0, 0.66, 0.42), intensity=1.15, shadows=True, strength=0.72):
        return self.add({"name": "Sun", "rotation": list(rotation), "components": [{
            "type": "Light", "lightType": 0, "color": list(color) + [1], "intensity": intensity,
            "shadows": shadows, "shadowStrength": strength}]})

    def ground(self, center, size, color="#34322f", name="Ground", walked=True, y=-0.4):
        """The ground plane, a slab 0.5 thick whose middle is at y; `walked=False` keeps it out of
        the navigation mesh (and static)."""
        over = {"": {"MeshRenderer": {"material": {"color": color}}}}
        g = self.tmpl("templates/surface.json", name, [center[0], y, center[1]],
                      scale=[size[0], 0.5, size[1]], overrides=over)
        if not walked:
            g["components"] = [{"type": "NavIgnore"}]
            g["static"] = True
        return g

    def building(self, kind, x, z, yaw=0.0, name=None):
        """A city building standing on its footprint's middle; returns the roof collider's top."""
        self.tmpl("templates/city/%s.json" % kind, name or self.name("Building"), [x, 0, z], yaw=yaw)
        return BUILDINGS[kind][2]

    def blocks_behind(self, front, spots):
        """City buildings facing +z with their fronts on the line z = `front`: spots are (x, kind)."""
        for x, k in spots:
            self.building(k, x, front - SIZES[k][1] / 2, 0)

    def street(self, a, b, fixed, along="z", prefix="Street"):
        """Straight street pieces (20 long) from a to b along x or z, centred on `fixed`."""
        for c in piece_centres(a, b):
            pos = [fixed, 0, c] if along == "z" else [c, 0, fixed]
            self.tmpl("templates/city/street_straight.json", self.name(prefix), pos, yaw=0 if along == "z" else 90)

    def crossing(self, name, z, arms=2, x=0.0, prefix="CrossStreet"):
        """A crossing at z on a street along z (centred on x), and `arms` straight pieces of the
        cross street out from each side of it: the -x side first, each side outward."""
        self.tmpl("templates/city/street_crossing.json", name, [x, 0, z])
        for side in (-1, 1):
            for i in range(arms):
                self.tmpl("templates/city/street_straight.json", self.name(prefix), [x + side * (17 + 20 * i), 0, z],
                          yaw=90)

    def lamps_z(self, z0, z1, x0=0.0, step=24, skip=()):
        """Street lamps in staggered pairs on both pavements of a street along z (centred on x0),
        every `step` from z0 to z1; none within 9 of a `skip` point (the crossings)."""
        for z in range(int(z0), int(z1), step):
            if any(abs(z - c) < 9 for c in skip):
                continue
            self.tmpl("templates/city/street_lamp.json", self.name("Lamp"), [x0 - 6.3, PAVE, z], yaw=90)
            self.tmpl("templates/city/street_lamp.json", self.name("Lamp"), [x0 + 6.3, PAVE, z + step / 2], yaw=-90)

    def fronts(self, t0, t1, kinds=None, gap=0.6, stop=False):
        """Buildings side by side along a street from t0 to t1 (0.5 in from each end, `gap`
        apart), in the order of `kinds` (a shuffled ROW if none): (kind, start, width, depth) for
        each that fits. One too long for what is left is passed over, or with `stop` ends the row."""
        kinds = kinds or self.rnd.sample(ROW, len(ROW))
        out, t = [], t0 + 0.5
        for k in kinds:
            w, d = SIZES[k]
            if t + w > t1 - 0.5:
                if stop:
                    break
                continue
            out.append((k, t, w, d))
            t += w + gap
        return out

    # ---- routes ---------------------------------------------------------------------------------
    def route(self, name, pts, y=PAVE):
        """A waypoint container: pts are (x, z) or (x, z, y)."""
        kids = [{"name": "P%d" % i, "position": [round(p[0], 3), p[2] if len(p) > 2 else y, round(p[1], 3)]}
                for i, p in enumerate(pts)]
        return self.add({"name": name, "components": [{"type": "AIWayPoints",
                        "waypoints": ["%s/P%d" % (name, i) for i in range(len(pts))]}], "children": kids})

    @staticmethod
    def at(pts, t):
        """The point a fraction t along a closed loop of (x, z) points (t in segments)."""
        i = int(t) % len(pts)
        a, b = pts[i], pts[(i + 1) % len(pts)]
        f = t - int(t)
        return (a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f)

    def person(self, outfit, name, pos, yaw=0.0, components=None, harmless=False, overrides=None):
        over = dict(HARMLESS) if harmless else {}
        if overrides:
            over.update(overrides)
        return self.tmpl("templates/outfits/%s.json" % outfit, name, pos, yaw=yaw,
                         overrides=over or None, components=components)

    def walker(self, outfit, name, route, pts, t, speed=0.5, y=PAVE, yaw=0.0, crowd=True):
        """A harmless person on the loop `pts` (the route `route`), t along it, moving at `speed`.
        At the first shot a `crowd` walker joins the crowd's run; any other runs on along the
        loop (AiChanger) a second later."""
        x, z = self.at(pts, t)
        react = {"type": "Crowd", "crowds": name} if crowd else {"type": "AiChanger", "People": name}
        return self.person(outfit, name, [x, y, z], yaw=yaw, harmless=True, components=[
            {"type": "BezierMover", "waypointscontainer": route, "speed": speed, "time": t},
            {"type": "Gait", "choosesClip": False},
            react,
            {"type": "NavIgnore"}])

    def bystander(self, outfit, name, route, pts, t, yaw, y=PAVE):
        """A harmless person standing at t along the loop `pts` who runs along it (the route
        `route`) a second after the first shot."""
        return self.walker(outfit, name, route, pts, t, speed=2.0, y=y, yaw=yaw, crowd=False)

    # ---- the player's side ----------------------------------------------------------------------
    def rig(self, player_pos, enemy=None, camera_pos=None, hud_overrides=None, player_yaw=0.0,
            player_components=None, gated=False, look_yaw=0.0):
        """The player's rig standing at player_pos (feet), the bullet camera with its presets, and
        the mission HUD (General, GuiScript, LevelTimer and the panels). `enemy` names the object
        the range plate measures to; `player_components` are added to the rig's root (the
        player's health and the camera shake of scenes where enemies shoot back). `gated`: the
        scenes where the bullet camera stays off keep to the follow preset, the one that knows it.
        `look_yaw` turns the view at the start (degrees, as the look pad turns it); a turned rig
        (`player_yaw`) turns the view twice over, since the aim controller turns the head by the
        rig's own rotation again."""
        cam = camera_pos or [player_pos[0], player_pos[1] + 1.0, player_pos[2] + 3.0]
        presets = {"RandomIndex": False, "PresetIndex": 0} if gated else {"RandomIndex": True}
        self.tmpl("templates/action_camera.json", "ActionCamera", cam,
                  overrides={"": {"AS_ActionCamera": presets}})
        p = {"template": "templates/player_rig.json", "name": "Player", "position": r3(player_pos)}
        if player_yaw:
            p["rotation"] = [0, player_yaw, 0]
        if player_components:
            p["components"] = player_components
        if look_yaw:
            p["overrides"] = {"": {"FPSController": {"rotationX": look_yaw}}}
        self.add(p)
        over = {"": {"General": {"Enemy": enemy}}} if enemy else {}
        if hud_overrides:
            for k, v in hud_overrides.items():
                over.setdefault(k, {}).update(v)
        h = {"template": "templates/mission_hud.json", "name": "MissionHUD"}
        if over:
            h["overrides"] = over
        return self.add(h)

    def bullet_readout(self, name="BulletReadout", order=1):
        """A plate under the range plate for a bullet-distance readout; returns its text's path.
        `order` is its canvas's sorting order."""
        def rect(a0, a1, pivot, off, size):
            return {"type": "UIRect", "anchorFrom": a0, "anchorTo": a1, "pivot": pivot, "anchorOffset": off,
                    "sizeAdjust": size}

        def text(t, size, color):
            return {"type": "Text", "text": t, "fontSize": size, "fontStyle": 1, "alignment": 4, "color": color,
                    "wrap": False}
        self.add({"name": name, "components": [{"type": "Canvas", "matchWidthOrHeight": 1, "sortingOrder": order,
                                                "overGuiPass": True}],
                  "children": [{"name": "Plate", "components": [
                      rect([0.955, 0], [0.955, 0], [1, 0], [-168, 144], [300, 86]),
                      {"type": "Image", "color": [0.04, 0.05, 0.07, 0.62], "raycastTarget": False,
                       "sprite": "textures/hud_plate.png"}], "children": [
                      {"name": "Caption", "components": [rect([0, 0], [1, 0], [0.5, 0], [0, 6], [0, 26]),
                                                         text("BULLET", 20, [0.72, 0.76, 0.8, 1])]},
                      {"name": "Value", "components": [rect([0, 0], [1, 1], [0.5, 1], [0, -4], [0, -32]),
                                                       text("0.00", 40, [1, 1, 1, 1])]}]}]})
        return name + "/Plate/Value"

    def script(self, name, *components):
        """Mission scripts sit on an object of their own that no kill deactivates."""
        return self.add({"name": name, "components": list(components)})

    def write(self, note=""):
        with open(self.out, "w") as f:
            json.dump({"objects": self.objects}, f, indent=1)
            f.write("\n")
        print(os.path.basename(self.out), "objects", len(self.objects), note)


def dist(a, b):
    return math.dist(a, b)
