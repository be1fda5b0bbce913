"""Writes assets/scenes/mission_20.json: mission 20, "The Last Strike".

Dawn over the rail freight yard behind the industrial estate. The last terrorist bolts out of
his hideout's side door, 165 units out, and runs for his life along the estate's roads: west to
east along the yard's far side, down the east road and along the south road to a car waiting
for him by the depot gate, 150 units out. He is hard to stop: his own bar on the HUD shows what
he has left, and he slows as it drops.

Level15 sits on its own object at the waiting car (it measures from there to him).
"""
import math

from scenelib import Scene
from warehouse_yard import KIT

s = Scene("mission_20.json", seed=2001)
s.look(fogDensity=0.0040, fogColor=(0.66, 0.56, 0.58), ambient=(0.44, 0.43, 0.52), zenith=(0.20, 0.26, 0.46),
       horizon=(0.98, 0.70, 0.52), groundColor=(0.24, 0.21, 0.22), shadowDistance=240)
# The sun just up in the east, ahead and to the right of the player.
s.sun(rotation=(7, 75, 0), color=(1.0, 0.74, 0.55), intensity=1.1, strength=0.65)
s.ground((40, 80), (380, 320), color="#4b453e", y=-0.25)

# ---- The estate's roads ------------------------------------------------------------------------
s.tmpl("templates/city/street_crossing.json", "CrossingNE", [70, 0, 140])
s.tmpl("templates/city/street_crossing.json", "CrossingSE", [70, 0, 40])
s.street(-120, 63, 140, along="x", prefix="NorthRoad")
s.street(77, 137, 140, along="x", prefix="NorthRoadEast")
s.street(47, 133, 70, along="z", prefix="EastRoad")
s.street(77, 177, 40, along="x", prefix="SouthRoad")
s.street(-3, 33, 70, along="z", prefix="EastRoadSouth")

# ---- Sheds along the roads' far sides; the hideout is the west one ---------------------------------
s.tmpl(KIT + "warehouse_shed_closed.json", "Hideout", [-70, 0, 167.2], yaw=180)
s.tmpl(KIT + "warehouse_shed.json", "DepotShed", [-20, 0, 167.2], yaw=180)
s.tmpl(KIT + "warehouse_shed_closed.json", "ShedNorth", [32, 0, 167.2], yaw=180)
s.tmpl(KIT + "warehouse_shed_closed.json", "ShedEast", [97.2, 0, 95], yaw=-90)
s.tmpl(KIT + "warehouse_shed.json", "ShedSouthEast", [140, 0, 67.2], yaw=180)
for x in (-95, -45, 7, 58):
    s.tmpl(KIT + "yard_lamp.json", s.name("RoadLamp"), [x, 0.15, 146.3], yaw=180)
for z in (60, 100, 125):
    s.tmpl(KIT + "yard_lamp.json", s.name("RoadLamp"), [76.3, 0.15, z], yaw=-90)
for x in (95, 125, 160):
    s.tmpl(KIT + "yard_lamp.json", s.name("RoadLamp"), [x, 0.15, 46.3], yaw=180)
for x, z, k in [(-60, 230, "building_tower"), (20, 240, "building_office"), (90, 220, "building_tower"),
                (170, 140, "building_tower"), (190, 60, "building_office"), (-130, 190, "building_tower")]:
    s.building(k, x, z, yaw=s.rnd.choice([0, 90, 180, -90]))

# ---- The freight yard between the player and the roads: tracks, wagons of containers -------------
for z in (60, 75, 90, 105):
    for k in range(8):
        s.tmpl(KIT + "rail_track.json", s.name("Track"), [-80 + 10 + 20 * k, 0, z])
colours = ["red", "blue", "green", "orange", "grey"]
for i, (x0, z, n) in enumerate([(-70, 60, 6), (-20, 90, 5), (-60, 105, 4)]):
    for k in range(n):
        s.tmpl(KIT + "container_%s.json" % colours[(i + k * 2) % 5], s.name("Wagon"), [x0 + k * 6.6, 0.3, z])
for x in range(-80, 60, 4):
    s.tmpl(KIT + "fence.json", s.name("YardFence"), [x + 2, 0, 128])
for x, z in [(-5, 20), (-9, 24), (25, 28)]:
    s.tmpl(KIT + "pallet_stack.json", s.name("Pallets"), [x, 0, z], yaw=20)

# ---- The runner ----------------------------------------------------------------------------------
pts = [(-78, 154.5, 0.0), (-72, 145.5, 0.15), (-40, 143.0, 0.0), (40, 143.0, 0.0), (67, 137, 0.0), (67, 100, 0.0),
       (67, 48, 0.0), (75, 43, 0.0), (120, 42.5, 0.0), (146, 42.5, 0.0)]
s.route("RunnerRoute", pts, y=0.0)
ESCAPE = (146.0, 42.5)
s.person("terrorist", "LastTerrorist", [pts[0][0], 0.0, pts[0][1]], yaw=180,
         overrides={"": {"DamageManager": {"hp": 500}}},
         components=[{"type": "BezierMover", "waypointscontainer": "RunnerRoute", "speed": 4},
                     {"type": "Gait"}, {"type": "NavIgnore"}])
s.tmpl("templates/vehicles/car_black.json", "GetawayCar", [149, 0, 45.3], yaw=90)
s.add({"name": "MissionScript", "position": [ESCAPE[0], 0, ESCAPE[1]], "components": [
    {"type": "Level15", "destination": "LastTerrorist", "target": "LastTerrorist",
     "EnemyHealth": "MissionHUD/TargetBar/Fill"}]})

# A few early workers about the depot, who run when the shooting starts.
loops = {"DepotWalk": [(-30, 145.2), (10, 145.2), (10, 146.0), (-30, 146.0)],
         "SouthWalk": [(90, 35.0), (130, 35.0), (130, 34.2), (90, 34.2)]}
for n, lp in loops.items():
    s.route(n, lp)
for i, (r, t) in enumerate([("DepotWalk", 0.2), ("DepotWalk", 2.4), ("SouthWalk", 0.6), ("SouthWalk", 2.1)]):
    s.walker(["civilian_1", "civilian_2"][i % 2], "Worker%02d" % (i + 1), r, loops[r], t, y=0.15, crowd=False)

# ---- The player and the HUD with the target's bar -----------------------------------------------
roof = s.building("building_office", 0, -13, name="FiringBlock")
for x, k in [(-25, "building_brick_mid"), (24, "building_apartments"), (-48, "building_tower")]:
    s.building(k, x, -5 - {"building_brick_mid": 14, "building_apartments": 16, "building_tower": 20}[k] / 2)
PLAYER = (0, roof + 1.0, -6.0)
hud = s.rig(list(PLAYER), enemy="LastTerrorist", look_yaw=-15)
hud["children"] = [{"name": "TargetBar", "components": [
    {"type": "UIRect", "anchorFrom": [0.5, 0], "anchorTo": [0.5, 0], "pivot": [0.5, 0], "anchorOffset": [0, 150],
     "sizeAdjust": [620, 40]},
    {"type": "Image", "color": [0.04, 0.05, 0.07, 0.7], "raycastTarget": False}], "children": [
    {"name": "Fill", "components": [
        {"type": "UIRect", "anchorFrom": [0, 0], "anchorTo": [1, 1], "pivot": [0.5, 0.5], "anchorOffset": [0, 0],
         "sizeAdjust": [-10, -10]},
        {"type": "Image", "color": [0.95, 0.55, 0.12, 0.95], "raycastTarget": False, "imageType": 1,
         "fillMethod": 0, "fillOrigin": 0}]},
    {"name": "Caption", "components": [
        {"type": "UIRect", "anchorFrom": [0, 0], "anchorTo": [1, 1], "pivot": [0.5, 0.5], "anchorOffset": [0, 0],
         "sizeAdjust": [0, 0]},
        {"type": "Text", "text": "TARGET", "fontSize": 24, "fontStyle": 1, "alignment": 4,
         "color": [1, 1, 1, 0.9], "wrap": False}]}]}]
eye = (PLAYER[0], PLAYER[1] + 0.7, PLAYER[2])
length = sum(math.dist(a[:2], b[:2]) for a, b in zip(pts, pts[1:]))
s.write("run %.0f units (%.0f s at 4), distances %s" % (length, length / 4, ", ".join(
    "%.0f" % math.dist(eye, (p[0], 1, p[1])) for p in pts)))
