"""Writes assets/scenes/mission_03.json: mission 3, "Resturant Incident".

Early evening on a street of shops and restaurants. The player holds a roof at the head of the
street. Eighty units down it, under striped awnings, a restaurant's terrace: diners at their
tables, a waiter, and in the doorway the man she stabbed, with people bent over him. The woman
walks away up the right pavement toward a black car waiting at the kerb fifty units on; the
first shot makes the street scatter and, a little later, her run. If she reaches the car she is
in it and away (Level02Walk's escape): the car drives off up the street to its stopper, where
she shows in the passenger seat, and the mission fails.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scenelib import BUILDINGS, CIVILIANS, HARMLESS, PAVE, Scene  # noqa: E402

KIT = "templates/kits/streets/"
s = Scene("mission_03.json", seed=503)

# ---- Look: early evening, the sky going violet, the shop windows lit ------------------------
s.look(fogDensity=0.0042, fogColor=(0.36, 0.33, 0.42), ambient=(0.32, 0.32, 0.42), zenith=(0.07, 0.08, 0.22),
       horizon=(0.72, 0.42, 0.36), groundColor=(0.16, 0.14, 0.17), shadowDistance=160)
s.sun(rotation=(9, -32, 0), color=(1.0, 0.6, 0.42), intensity=0.85, strength=0.6)
s.ground((0, 130), (360, 440), color="#2f2d2c")

# ---- Streets ---------------------------------------------------------------------------------
CROSS_Z = [5, 147]
for cz in CROSS_Z:
    s.crossing(s.name("Crossing"), cz)
s.street(12, 140, 0, "z", "MainStreet")
s.street(154, 254, 0, "z", "FarStreet")

# ---- Buildings -------------------------------------------------------------------------------
PLAYER_ROOF = s.building("building_brick_mid", 0, -2 - 7, 0, name="FiringBlock")
s.blocks_behind(-2, [(-20.5, "building_apartments"), (22.5, "building_terrace")])


def row(z0, z1, side, kinds, skip=()):
    placed = []
    for k, z, w, d in s.fronts(z0, z1, kinds, stop=True):
        if not any(a <= z + w / 2 <= b for a, b in skip):
            s.building(k, side * (7 + d / 2), z + w / 2, -90 * side)
        placed.append((k, z, z + w))
    return placed


LEFT = ["building_terrace", "building_shop", "building_brick_mid", "building_terrace", "building_apartments",
        "building_shop", "building_terrace", "building_brick_mid", "building_shop", "building_terrace"]
RIGHT_NEAR = ["building_shop", "building_terrace", "building_shop", "building_terrace"]
row(12, 140, -1, LEFT)
near = row(12, 70, 1, RIGHT_NEAR)
# The restaurant: a shop front at z 70..82 on the right, its terrace on the pavement.
REST_Z = 76.0
s.building("building_shop", 7 + 5, REST_Z, -90, name="Restaurant")
row(82.6, 140, 1, ["building_brick_mid", "building_terrace", "building_shop", "building_terrace"])
for cz in CROSS_Z[1:]:
    for sx in (-1, 1):
        for x, k in [(31, "building_brick_mid"), (52, "building_apartments")]:
            w, d, _ = BUILDINGS[k]
            s.building(k, sx * x, cz - 7 - d / 2, 0)
            s.building(k, sx * (x + 1), cz + 7 + d / 2, 180)
row(154, 254, -1, ["building_apartments", "building_office", "building_brick_mid", "building_terrace",
                   "building_shop", "building_apartments"])
row(154, 254, 1, ["building_brick_mid", "building_shop", "building_apartments", "building_terrace",
                  "building_office"])
s.building("building_tower", 0, 266, 180)
for x, z, k in [(-50, 70, "building_tower"), (48, 100, "building_tower"), (-46, 200, "building_tower"),
                (52, 220, "building_office"), (-30, 300, "building_tower"), (30, 310, "building_tower")]:
    s.building(k, x, z, s.rnd.choice([0, 90, 180, -90]))

# ---- The restaurant's front and terrace ------------------------------------------------------
for i, dz in enumerate((-3.0, 3.0)):
    s.tmpl(KIT + "awning.json", "Awning%d" % (i + 1), [7.0, 0, REST_Z + dz], yaw=-90)
s.tmpl(KIT + "menu_board.json", "MenuBoard", [4.6, PAVE, REST_Z - 6.4], yaw=-70)
TABLES = [(5.6, REST_Z - 6.5), (5.6, REST_Z + 2.6), (5.6, REST_Z + 5.2)]
for i, (x, z) in enumerate(TABLES):
    s.tmpl(KIT + "terrace_table.json", "Table%d" % (i + 1), [x, PAVE, z])
    for j, (dx, dz, yaw) in enumerate(((0, -0.62, 0), (0, 0.62, 180))):
        s.tmpl(KIT + "terrace_chair.json", "Chair%d%d" % (i + 1, j + 1), [x + dx, PAVE, z + dz], yaw=yaw)
s.tmpl(KIT + "parasol.json", "Parasol", [5.6, PAVE, REST_Z - 6.5])

# ---- Street furniture and traffic ------------------------------------------------------------
n = 0
for z in range(18, 250, 22):
    if any(abs(z - cz) < 9 for cz in CROSS_Z) or abs(z - REST_Z) < 8:
        continue
    n += 1
    s.tmpl("templates/city/street_lamp.json", "LampL%02d" % n, [-6.3, PAVE, z], yaw=90)
    if abs(z + 11 - REST_Z) > 8 and abs(z + 11 - 147) > 9:
        s.tmpl("templates/city/street_lamp.json", "LampR%02d" % n, [6.3, PAVE, z + 11], yaw=-90)
props = [("bench", -6.2, 34, 90), ("bin", -6.3, 40, 0), ("bin", 6.3, 63, 0), ("bench", -6.2, 92, 90),
         ("bollard", 4.6, 140.5, 0), ("bollard", -4.6, 140.5, 0), ("bin", 6.3, 104, 0), ("bench", -6.2, 170, 90)]
for i, (k, x, z, yaw) in enumerate(props):
    s.tmpl("templates/props/%s.json" % k, "Prop%02d" % i, [x, PAVE, z], yaw=yaw)
cars = [("car_red", -3.0, 45, 0), ("car_silver", -3.0, 51, 0), ("car_white", 3.0, 58, 180),
        ("car_blue", -3.0, 98, 0), ("car_taxi", 3.0, 112, 180), ("car_silver", -3.0, 180, 0),
        ("car_red", 3.0, 200, 180)]
for i, (k, x, z, yaw) in enumerate(cars):
    s.tmpl("templates/vehicles/%s.json" % k, "ParkedCar%02d" % i, [x, 0, z], yaw=yaw,
           components=[{"type": "NavIgnore"}])

# ---- The woman, her getaway car, and the script ----------------------------------------------
CAR_Z = 132.0
# She comes out of the door, steps between the tables to the kerb (out from under the awnings,
# so the roof sees her all the way) and walks up the pavement to the car's kerbside door.
WALK = [(6.6, REST_Z + 0.6), (4.4, REST_Z + 1.3), (4.4, REST_Z + 8.0), (5.0, 100.0), (5.0, 122.0),
        (4.6, CAR_Z - 2.5), (4.4, CAR_Z + 0.2)]
s.route("WomanRoute", WALK)
s.person("civilian_2", "Woman", [WALK[0][0], PAVE, WALK[0][1]], yaw=0, components=[
    {"type": "BezierMover", "waypointscontainer": "WomanRoute", "speed": 1.0},
    {"type": "Gait"},
    {"type": "NavIgnore"}])
# The car waits at the kerb with its engine running, nose up the street; once she is in it
# drives off to the far crossing, where it stops with her in the passenger seat.
CAR_ROUTE = [(3.0, CAR_Z), (3.0, 150.0), (2.6, 200.0), (2.6, 236.0), (2.6, 262.0), (-3.0, 262.0), (-3.0, 140.0)]
s.route("GetawayRoute", CAR_ROUTE, y=0.0)
s.tmpl("templates/vehicles/car_black.json", "GetawayCar", [3.0, 0, CAR_Z], components=[
    {"type": "BezierMover", "waypointscontainer": "GetawayRoute", "speed": 0.0, "enabled": False},
    {"type": "BoxCollider", "isTrigger": True, "center": [0, 0.85, 0], "size": [1.6, 1.0, 4.3]},
    {"type": "cars", "vehicel": "GetawayCar", "passenger": "GetawayCar/Passenger"},
    {"type": "NavIgnore"}], children=[
    {"template": "templates/outfits/civilian_2.json", "name": "Passenger", "active": False,
     "position": [0.38, -0.35, -0.1], "overrides": dict(HARMLESS, **{
         "": {"AnimationPlayer": {"clip": "anim/humanoid_idle.json"}}})}])
s.objects[-1]["static"] = False  # it drives off
s.add({"name": "Stopper", "tag": "stopper", "layer": 4, "position": [2.6, 0.5, 236.0], "components": [
    {"type": "BoxCollider", "isTrigger": True, "size": [3.0, 1.0, 1.0]}]})
s.script("MissionScript", {"type": "Level02Walk", "Target": "Woman", "Girl": "Woman"})
s.objects[-1]["position"] = [4.4, PAVE, CAR_Z + 0.2]

# ---- The restaurant's people: diners, a waiter, the victim and those bent over him ------------
# The victim lies on the pavement by the terrace, out from under the awnings, with people
# bent over him (a body that falls once and stays down).
s.tmpl("templates/outfits/civilian_1_dead_0.json", "Victim", [4.6, PAVE, REST_Z - 2.4], yaw=0)
diners = [(TABLES[0], -0.62, 0, "civilian_3"), (TABLES[0], 0.62, 180, "civilian_4"),
          (TABLES[1], -0.62, 0, "civilian_1"), (TABLES[2], 0.62, 180, "civilian_3"),
          (TABLES[2], -0.62, 0, "civilian_4")]
# Each diner runs from the table to the kerb, down the pavement and across the road, clear of
# the parked cars.
for i, ((x, z), dz, yaw, outfit) in enumerate(diners):
    name = "Diner%02d" % (i + 1)
    spot = (x, z + dz * 1.5)
    s.route(name + "Route", [spot, (4.15, spot[1]), (4.15, 64.5), (3.8, 64.4, 0.0), (-3.8, 63.6, 0.0),
                              (-5.5, 63.5), (-5.5, 20), (-6.2, 18), (-6.2, 66), (-3.8, 66.5, 0.0),
                              (3.8, 67.5, 0.0)])
    s.person(outfit, name, [spot[0], PAVE, spot[1]], yaw=yaw + 90, harmless=True, components=[
        {"type": "BezierMover", "waypointscontainer": name + "Route", "speed": 2.0},
        {"type": "Gait", "choosesClip": False},
        {"type": "AiChanger", "People": name},
        {"type": "NavIgnore"}])
helpers = [("civilian_4", 5.4, REST_Z - 3.6, -60), ("civilian_3", 4.2, REST_Z - 4.6, 20),
           ("police", 4.3, REST_Z - 1.0, 170)]
for i, (outfit, x, z, yaw) in enumerate(helpers):
    s.person(outfit, "Helper%02d" % (i + 1), [x, PAVE, z], yaw=yaw, harmless=True, overrides={
        "": {"AnimationPlayer": {"clip": "anim/outfit_idle_look.json"}}})

# Passers-by on both pavements, who run once the shooting starts.
loops = {
    "RouteLeft": [(-5.9, 16), (-5.9, 138), (-4.9, 139), (-4.9, 15)],
    "RouteRight": [(5.2, 138), (5.2, 86), (6.2, 85), (6.2, 139)],
    "RouteRightNear": [(5.2, 66), (5.2, 16), (6.2, 15), (6.2, 67)],
}
for name, pts in loops.items():
    s.route(name, pts)
walkers = [("RouteLeft", 0.3), ("RouteLeft", 0.8), ("RouteLeft", 2.2), ("RouteLeft", 2.7), ("RouteRight", 0.5),
           ("RouteRight", 2.4), ("RouteRightNear", 0.4), ("RouteRightNear", 2.5), ("RouteLeft", 0.55)]
for i, (r, t) in enumerate(walkers):
    s.walker(CIVILIANS[i % 4], "Passerby%02d" % (i + 1), r, loops[r], t)

# ---- The firing position, the HUD --------------------------------------------------------------
PLAYER = [0, PLAYER_ROOF + 1.0, -3.5]
# This mission's HUD shows its counter box (the HUD switches it on here): one woman wanted.
s.rig(PLAYER, enemy="Woman", camera_pos=[0, PLAYER_ROOF + 2, -1], hud_overrides={
    "Safe/EnemyPlate/Caption": {"Text": {"text": "WANTED"}}, "Safe/EnemyPlate/Value": {"Text": {"text": "1"}}})
s.tmpl(KIT + "ac_unit.json", "RoofAC", [-3.8, PLAYER_ROOF, -6.0], yaw=-8)
s.tmpl(KIT + "water_tank.json", "RoofTank", [5.5, PLAYER_ROOF, -11.0])

eye = (PLAYER[0], PLAYER[1] + 1.7, PLAYER[2])
s.write("woman from %.1f to %.1f units, %.0f units to walk" % (
    math.dist(eye, (WALK[0][0], PAVE, WALK[0][1])), math.dist(eye, (WALK[-1][0], PAVE, WALK[-1][1])),
    sum(math.dist(WALK[i], WALK[i + 1]) for i in range(len(WALK) - 1))))
