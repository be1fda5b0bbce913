"""Writes assets/scenes/mission_09.json: mission 9, "Triple Hunt".

A sunny afternoon on a long high street running north. Three men have just robbed the bank on
its east side: two stand guard at the foot of its steps while the third walks off north along the
pavement with the bag, toward a black car waiting at the far crossing. The player lies on the
roof of a six-storey block closing the street's south end. The first shot sends the runner
running and the guards raise their guns. The runner reaching the car loses the mission; three
kills win it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bank_street as B  # noqa: E402
from scenelib import PAVE  # noqa: E402
from scenelib import Scene  # noqa: E402

s = Scene("mission_09.json", seed=909)

# ---- Look: a clear afternoon, the sun high in the south-west behind the player ----------------
s.look(fogDensity=0.0024, fogColor=(0.70, 0.76, 0.84), ambient=(0.52, 0.54, 0.58),
       zenith=(0.20, 0.40, 0.78), horizon=(0.74, 0.81, 0.90), groundColor=(0.30, 0.29, 0.27),
       shadowDistance=230)
s.sun(rotation=(46, 28, 0), color=(1.0, 0.95, 0.86), intensity=1.25, strength=0.7)
B.ground(s, (0, 110), (300, 420))

# ---- The high street along +z (x = 0), crossings at z = 5 and 199 ------------------------------
CROSS = [5, 199]
for cz in CROSS:
    B.cross_street(s, cz)
B.street_z(s, 12, 192)
B.street_z(s, 206, 266)

# ---- Buildings ---------------------------------------------------------------------------------
# The firing position: a six-storey block closing the street's south end, its front on the crossing.
ROOF = B.firing_block(s, "building_brick_mid", -9, [
    (-21, "building_office"), (-41.5, "building_apartments"), (20.5, "building_apartments"), (41, "building_tower")])
# The bank, the middle of its front at z = 100 on the east side.
BANK_Z = 100.0
door, foot = B.bank(s, 7, BANK_Z, 1)
B.row_z(s, 12, BANK_Z - 16.5, 1, kinds=["building_terrace", "building_shop", "building_brick_mid",
                                          "building_terrace", "building_shop"])
B.row_z(s, BANK_Z + 16.5, 192, 1, kinds=["building_office", "building_shop", "building_terrace",
                                           "building_apartments"])
B.row_z(s, 12, 192, -1)
B.row_z(s, 206, 266, -1)
B.row_z(s, 206, 266, 1)
# The far crossing's corners (the rest of its cross street is out of sight).
B.row_x(s, -40, -8, -1, z0=CROSS[1], kinds=["building_brick_mid"])
B.row_x(s, 8, 40, -1, z0=CROSS[1], kinds=["building_apartments"])
B.row_x(s, -40, -8, 1, z0=CROSS[1], kinds=["building_office"])
B.row_x(s, 8, 40, 1, z0=CROSS[1], kinds=["building_shop"])
B.building(s, "building_tower", 0, 284, 180)  # the street's far end
for x, z, k in [(-48, 60, "building_tower"), (52, 150, "building_tower"), (-60, 250, "building_tower"),
                (70, 40, "building_tower")]:
    B.building(s, k, x, z, s.rnd.choice([0, 90, 180, -90]))

# ---- Street furniture and parked cars ----------------------------------------------------------
B.lamps_z(s, 16, 190, skip=CROSS, clear=[BANK_Z])
for k, x, z, yaw in [("bench", -6.2, 40, 90), ("bin", -6.3, 46, 0), ("bin", 6.3, 128, 0),
                     ("bench", -6.2, 150, 90), ("bollard", 4.6, 86, 0), ("bollard", 4.6, 89, 0),
                     ("bollard", 4.6, 111, 0), ("bollard", 4.6, 114, 0), ("bin", -6.3, 170, 0),
                     ("crate_stack", 6.4, 66, 0), ("bench", 6.2, 180, -90)]:
    B.prop(s, k, x, z, yaw)
for k, x, z, yaw in [("car_silver", 2.8, 30, 0), ("car_blue", -2.8, 58, 180), ("car_white", 2.8, 76, 0),
                     ("car_red", 2.8, 124, 0), ("car_taxi", -2.8, 138, 180), ("car_silver", 2.8, 160, 0),
                     ("car_white", -2.8, 172, 180), ("car_red", 2.8, 214, 0)]:
    B.car(s, k, x, z, yaw)
# The getaway car, engine running short of the far crossing, its door on the pavement side.
CAR = (2.7, 186.5)
B.car(s, "car_black", CAR[0], CAR[1], 0, name="GetawayCar")

# ---- People ------------------------------------------------------------------------------------
loops = {
    "RouteEastNear": [(5.4, 14), (5.4, 84), (4.6, 85), (4.6, 13)],
    "RouteEastFar": [(5.7, 117), (5.7, 180), (4.8, 181), (4.8, 116)],
    "RouteWest": [(-5.6, 14), (-5.6, 190), (-4.7, 191), (-4.7, 13)],
    "RouteCrossing": [(-6, 193.5), (6, 193.5), (6.5, 204.5), (-6.5, 204.5)],
}
B.walkers(s, loops, [("RouteEastNear", 0.3), ("RouteEastNear", 2.5), ("RouteEastFar", 0.6),
                     ("RouteEastFar", 2.2), ("RouteWest", 0.4), ("RouteWest", 2.3), ("RouteCrossing", 0.5)])
B.bystanders(s, [("RouteEastNear", loops["RouteEastNear"], 0.92, "civilian_2"),
                 ("RouteEastFar", loops["RouteEastFar"], 0.05, "civilian_4"),
                 ("RouteWest", loops["RouteWest"], 0.5, "civilian_1")])

# The runner: out of the door, down the steps and north along the east pavement to the car.
rpts = [(door[0] - 0.3, door[2], door[1]), (9.2, BANK_Z, 0.75), (7.8, BANK_Z + 0.5, 0.4),
        (6.6, BANK_Z + 2.0), (6.1, BANK_Z + 7.0), (6.1, BANK_Z + 14.0), (5.6, BANK_Z + 20.0), (5.6, CAR[1] - 6), (4.7, CAR[1] - 1.5),
        (4.2, CAR[1] - 0.8, 0.0)]
s.route("RunnerRoute", rpts)
runner = s.person("terrorist", "Runner", [rpts[0][0], rpts[0][2], rpts[0][1]], yaw=-90, components=[
    {"type": "BezierMover", "waypointscontainer": "RunnerRoute", "speed": 1.1},
    {"type": "Gait"},
    {"type": "NavIgnore"}])
runner["children"] = [{"template": "templates/kits/bank/cash_bag.json", "name": "Bag",
                       "position": [0.32, 0.55, 0.05]}]
# The two guards on the pavement either side of the steps, facing down the street toward the
# player (the row of shops before the bank hides the forecourt from the roof).
GUARDS = [(5.3, PAVE, BANK_Z - 7.5), (4.7, PAVE, BANK_Z + 9.0)]
for i, g in enumerate(GUARDS):
    s.person("terrorist", "Guard%d" % (i + 1), g, yaw=190 - 15 * i, components=[{"type": "NavIgnore"}])

# ---- Rules: the escape point is the getaway car's door ---------------------------------------
s.add({"name": "EscapeWatch", "position": [4.3, PAVE, CAR[1] - 0.6], "components": [
    {"type": "Level6", "destination": "Runner", "person1": "Runner", "delay": 0.5}]})
text = B.readout(s)
s.script("MissionScript", {"type": "Level6_Part2", "target": "Runner", "player": "Player",
                           "soldier": "Guard1", "soldier2": "Guard2", "bulletdistance": text})

# ---- The firing position -----------------------------------------------------------------------
PLAYER = [0.0, ROOF + 1.0, -3.0]
s.rig(PLAYER, enemy="Runner", camera_pos=[0, ROOF + 2, 0])
s.tmpl("templates/props/crate_stack.json", "RoofCrates", [-3.2, ROOF, -5.0], yaw=8)

eye = (PLAYER[0], ROOF + 1.7, PLAYER[2])
s.write("runner from %.1f to %.1f units, guards at %.1f and %.1f" % (
    math.dist(eye, door), math.dist(eye, (4.3, 0, CAR[1])), math.dist(eye, GUARDS[0]), math.dist(eye, GUARDS[1])))
