"""Writes assets/scenes/mission_04.json: mission 4, "Pick Pocketer".

Late at night on a street of bars and late shops under a run of street lamps. The player holds
a roof at the head of the street. Down it, a crowd loiters on the left pavement by the far
crossing, and among them the robber, in his dark jacket, working his way out of it. He walks
back up the pavement toward the player, to the mouth of a dark passage between two blocks,
where he would be gone (Level3's escape). The first shot sends the crowd running and him with
them, at a run. The crowd's people carry hit receivers that do no harm.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scenelib import BUILDINGS, CIVILIANS, PAVE, Scene  # noqa: E402

KIT = "templates/kits/streets/"
s = Scene("mission_04.json", seed=604)

# ---- Look: night; the lamps and the lit windows carry the street ----------------------------
s.look(fogDensity=0.005, fogColor=(0.1, 0.11, 0.16), ambient=(0.22, 0.23, 0.33), zenith=(0.01, 0.02, 0.07),
       horizon=(0.14, 0.13, 0.2), groundColor=(0.06, 0.06, 0.07), shadowDistance=140)
s.sun(rotation=(48, -150, 0), color=(0.6, 0.68, 0.9), intensity=0.42, strength=0.45)
s.ground((0, 120), (340, 420), color="#232325")

# ---- Streets ---------------------------------------------------------------------------------
CROSS_Z = [5, 133]
for cz in CROSS_Z:
    s.crossing(s.name("Crossing"), cz)
s.street(12, 126, 0, "z", "MainStreet")
s.street(140, 220, 0, "z", "FarStreet")

# ---- Buildings ---------------------------------------------------------------------------------
PLAYER_ROOF = s.building("building_brick_mid", 0, -2 - 7, 0, name="FiringBlock")
s.blocks_behind(-2, [(-20.5, "building_office"), (22.5, "building_terrace")])


def row(z0, z1, side, kinds):
    for k, z, w, d in s.fronts(z0, z1, kinds, stop=True):
        s.building(k, side * (7 + d / 2), z + w / 2, -90 * side)


# The passage: a four-unit gap in the left row at z 68..72, closed at its back by a wall.
PASSAGE_Z = 70.0
row(12, PASSAGE_Z - 2, -1, ["building_shop", "building_terrace", "building_brick_mid", "building_shop"])
row(PASSAGE_Z + 2, 126, -1, ["building_terrace", "building_shop", "building_brick_mid", "building_shop"])
s.tmpl("templates/surface.json", "PassageWall", [-19, 3, PASSAGE_Z], scale=[0.4, 6, 4.4],
       overrides={"": {"MeshRenderer": {"material": {"color": "#2a2624"}}}})
s.tmpl("templates/surface.json", "PassageFloor", [-13, 0.05, PASSAGE_Z], scale=[12, 0.2, 4],
       overrides={"": {"MeshRenderer": {"material": {"color": "#1e1d1c"}}}})
row(12, 126, 1, ["building_terrace", "building_shop", "building_shop", "building_terrace", "building_brick_mid",
                 "building_shop", "building_terrace", "building_shop", "building_shop"])
for sx in (-1, 1):
    for x, k in [(31, "building_brick_mid"), (52, "building_apartments")]:
        w, d, _ = BUILDINGS[k]
        s.building(k, sx * x, 133 - 7 - d / 2, 0)
        s.building(k, sx * (x + 1), 133 + 7 + d / 2, 180)
row(140, 220, -1, ["building_apartments", "building_brick_mid", "building_shop", "building_terrace",
                   "building_office"])
row(140, 220, 1, ["building_brick_mid", "building_terrace", "building_apartments", "building_shop"])
s.building("building_tower", 0, 232, 180)
for x, z, k in [(-48, 60, "building_tower"), (50, 90, "building_tower"), (-50, 190, "building_tower"),
                (55, 200, "building_office")]:
    s.building(k, x, z, s.rnd.choice([0, 90, 180, -90]))

# ---- Lamps, street furniture, parked cars --------------------------------------------------------
n = 0
for z in range(16, 220, 14):
    if any(abs(z - cz) < 9 for cz in CROSS_Z):
        continue
    n += 1
    s.tmpl("templates/city/street_lamp.json", "LampL%02d" % n, [-6.3, PAVE, z], yaw=90)
    if abs(z + 7 - 133) > 9:
        s.tmpl("templates/city/street_lamp.json", "LampR%02d" % n, [6.3, PAVE, z + 7], yaw=-90)
props = [("bench", 6.2, 40, -90), ("bin", 6.3, 46, 0), ("bin", -6.3, 52, 0), ("bollard", -4.6, 126.5, 0),
         ("bollard", 4.6, 126.5, 0), ("bench", 6.2, 100, -90)]
for i, (k, x, z, yaw) in enumerate(props):
    s.tmpl("templates/props/%s.json" % k, "Prop%02d" % i, [x, PAVE, z], yaw=yaw)
s.tmpl(KIT + "phone_box.json", "PhoneBox", [-6.2, PAVE, 96], yaw=90)
s.tmpl(KIT + "dumpster.json", "PassageDumpster", [-15.5, 0.1, PASSAGE_Z + 0.6], yaw=90)
cars = [("car_taxi", 3.0, 30, 180), ("car_black", -3.0, 44, 0), ("car_silver", 3.0, 62, 180),
        ("car_red", -3.0, 88, 0), ("car_taxi", -3.0, 120, 0), ("car_blue", 3.0, 150, 180)]
for i, (k, x, z, yaw) in enumerate(cars):
    s.tmpl("templates/vehicles/%s.json" % k, "ParkedCar%02d" % i, [x, 0, z], yaw=yaw,
           components=[{"type": "NavIgnore"}])

# ---- The robber, the crowd and the script ---------------------------------------------------------
# Out of the crowd by the far crossing along the kerb, back up the pavement (wide of the phone
# box) and into the passage.
ROB = [(-4.4, 118.0), (-4.4, 104.0), (-5.3, 92.0), (-5.4, 78.0), (-6.2, PASSAGE_Z + 1.0), (-9.5, PASSAGE_Z),
       (-14.0, PASSAGE_Z)]
s.route("RobberRoute", ROB)
s.person("terrorist", "Robber", [ROB[0][0], PAVE, ROB[0][1]], yaw=180, components=[
    {"type": "BezierMover", "waypointscontainer": "RobberRoute", "speed": 1.1},
    {"type": "Gait"},
    {"type": "NavIgnore"}])

# The crowd loiters in two loose files along the left pavement by the crossing, each person on
# the first stretch of the way they will run once the shooting starts: up the street and round
# the block, or across the crossing and along the cross street. Nobody stands by a lamp post.
FLEE = {
    # Points on the road (crossing it, or along the cross street) are at its level, y 0.
    "FleeUp": [(-6.1, 104), (-6.1, 128.6), (-6.0, 129.4, 0.0), (-5.8, 136.6, 0.0), (-5.7, 137.4), (-5.5, 160),
               (-5.0, 215), (-3.9, 215, 0.0), (3.9, 215, 0.0), (5.0, 215), (5.2, 137.4), (5.3, 136.6, 0.0),
               (5.5, 129.4, 0.0), (5.6, 128.6), (6.0, 100), (3.9, 100, 0.0), (-3.9, 100, 0.0), (-6.1, 100)],
    "FleeRound": [(-5.1, 104), (-5.1, 125), (-2.5, 131.5, 0.0), (-30, 131.5, 0.0), (-30, 136.5, 0.0),
                  (-2, 136.5, 0.0), (-3.6, 127, 0.0), (-4.6, 124), (-4.6, 100)],
}
for name, pts in FLEE.items():
    s.route(name, pts)
CLEAR = {"FleeUp": [(111.2, 112.8), (113.2, 114.8), (127.2, 128.8)], "FleeRound": [(125.9, 127.1)]}
outfits = CIVILIANS + ["police"]
i = 0
for r, fracs in (("FleeUp", (0.06, 0.14, 0.22, 0.3, 0.43, 0.52, 0.61, 0.7, 0.86)),
                 ("FleeRound", (0.08, 0.2, 0.33, 0.47, 0.6, 0.74, 0.9))):
    for f in fracs:
        x, z = Scene.at(FLEE[r], f)
        if any(lo <= z <= hi for lo, hi in CLEAR[r]):
            continue
        i += 1
        name = "Crowd%02d" % i
        comps = [{"type": "BezierMover", "waypointscontainer": r, "speed": 2.0, "time": f},
                 {"type": "Gait", "choosesClip": False},
                 {"type": "NavIgnore"}]
        if i == 1:
            comps[0]["enabled"] = False  # Level3's own: it stands until the first shot
        else:
            comps.append({"type": "AiChanger", "People": name})
        s.person(outfits[i % 5], name, [x, PAVE, z], yaw=s.rnd.choice([20, 70, 110, 160, 200, 250, 300, 340]),
                 harmless=True, components=comps)
# Night walkers on the right pavement, who hurry off at the first shot.
RIGHT_LOOP = [(5.2, 124), (5.2, 16), (6.2, 15), (6.2, 125)]
s.route("RightLoop", RIGHT_LOOP)
for i, t in enumerate((0.2, 0.55, 0.8, 2.3, 2.7)):
    s.walker(CIVILIANS[(i + 2) % 4], "Walker%02d" % (i + 1), "RightLoop", RIGHT_LOOP, t)
s.script("MissionScript", {"type": "Level3", "target": "Robber", "there": "Robber", "crowd1": "Crowd01"})
s.objects[-1]["position"] = [-9.5, PAVE, PASSAGE_Z]

# ---- The firing position, the HUD --------------------------------------------------------------
PLAYER = [0, PLAYER_ROOF + 1.0, -3.5]
s.rig(PLAYER, enemy="Robber", camera_pos=[0, PLAYER_ROOF + 2, -1])
s.tmpl(KIT + "ac_unit.json", "RoofAC", [4.2, PLAYER_ROOF, -6.5], yaw=6)
s.tmpl(KIT + "antenna.json", "RoofAntenna", [-6.5, PLAYER_ROOF, -10])

eye = (PLAYER[0], PLAYER[1] + 1.7, PLAYER[2])
s.write("robber from %.1f to %.1f units, %.0f units to walk" % (
    math.dist(eye, (ROB[0][0], PAVE, ROB[0][1])), math.dist(eye, (-9.5, PAVE, PASSAGE_Z)),
    sum(math.dist(ROB[i], ROB[i + 1]) for i in range(4))))
