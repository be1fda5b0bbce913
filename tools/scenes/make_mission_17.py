"""Writes assets/scenes/mission_17.json: mission 17, "HITMAN".

A bright afternoon on a hotel avenue. A black car with armoured glass comes down the avenue
toward the player's roof and pulls in at the hotel's square, 175 units out; the hitman gets out
and walks down the right-hand pavement to the side door of the office block where his meeting
is, 100 units out. Shots at the car only spark off it: he must be taken on foot.

Level12 sits on its own object at the meeting door (it measures from there to the hitman) with
a trigger volume reaching out over the car's stop, which the car's "stop" sensor enters.
"""
import math

from scenelib import PAVE, Scene
from warehouse_yard import inline

s = Scene("mission_17.json", seed=1701)
s.look(fogDensity=0.0024, fogColor=(0.70, 0.76, 0.84), ambient=(0.52, 0.54, 0.58), zenith=(0.22, 0.42, 0.78),
       horizon=(0.78, 0.85, 0.92), groundColor=(0.30, 0.29, 0.27), shadowDistance=240)
s.sun(rotation=(48, -35, 0), color=(1.0, 0.96, 0.88), intensity=1.25, strength=0.62)
s.ground((0, 150), (360, 440), color="#3b3a36")

# ---- The avenue ------------------------------------------------------------------------------------
CROSS_Z = [5, 245]
for i, cz in enumerate(CROSS_Z):
    s.crossing("Crossing%d" % i, cz, arms=3)
s.street(12, 232, 0, along="z", prefix="Avenue")
s.street(252, 312, 0, along="z", prefix="AvenueFar")
# The hotel square: paving on the left side facing the hotel (a plaza of 10 x 10 pieces).
for px in (12, 22):
    for pz in (150, 160, 170, 180, 190):
        s.tmpl("templates/city/plaza.json", s.name("Square"), [px, 0, pz])

# ---- Buildings -----------------------------------------------------------------------------------
def row(z0, z1, side, kinds):
    for k, z, w, d in s.fronts(z0, z1, kinds, gap=0.8, stop=True):
        s.building(k, side * (7 + d / 2), z + w / 2, yaw=-90 * side)


# The player's block and its neighbours at the near end.
roof = s.building("building_apartments", 0, -10, name="FiringBlock")
s.blocks_behind(-2, [(-21, "building_office"), (-44, "building_brick_mid"), (21, "building_brick_mid"),
                    (43, "building_tower")])
# Left side (x < 0): a long run of shops and flats.
row(12, 238, -1, ["building_shop", "building_terrace", "building_apartments", "building_shop", "building_brick_mid",
                  "building_terrace", "building_office", "building_shop", "building_apartments", "building_terrace",
                  "building_brick_mid", "building_shop", "building_terrace"])
# Right side: near shops, the meeting office (door at z = 100), the square, the hotel beyond it.
row(12, 86, 1, ["building_terrace", "building_shop", "building_brick_mid", "building_terrace", "building_shop"])
MEET_Z = 100.0
s.building("building_office", 7 + 8, MEET_Z, yaw=-90, name="MeetingOffice")
row(113, 142, 1, ["building_shop", "building_terrace"])
s.building("building_tower", 27 + 10, 170, yaw=-90, name="Hotel")
row(197, 238, 1, ["building_brick_mid", "building_terrace", "building_shop"])
s.building("building_tower", 0, 330, yaw=180)
for x, z, k in [(-55, 70, "building_tower"), (55, 40, "building_office"), (-62, 180, "building_tower"),
                (70, 120, "building_tower"), (-40, 290, "building_tower"), (40, 295, "building_apartments"),
                (-85, 250, "building_office"), (85, 240, "building_tower")]:
    s.building(k, x, z, yaw=s.rnd.choice([0, 90, 180, -90]))

# ---- Street furniture and parked cars ------------------------------------------------------------
for z in range(20, 236, 22):
    s.tmpl("templates/city/street_lamp.json", s.name("Lamp"), [-6.3, PAVE, z], yaw=90)
    if not 140 < z + 11 < 200:
        s.tmpl("templates/city/street_lamp.json", s.name("Lamp"), [6.3, PAVE, z + 11], yaw=-90)
for k, x, z, yaw in [("bench", 14, 158, 0), ("bench", 14, 182, 180), ("bench", 24, 170, 90),
                     ("bin", 9, 165, 0), ("bollard", 7.3, 150, 0), ("bollard", 7.3, 154, 0), ("bollard", 7.3, 186, 0),
                     ("bollard", 7.3, 190, 0), ("bench", -6.2, 60, 90), ("bin", -6.3, 66, 0),
                     ("bin", 6.3, 120, 0), ("crate_stack", -6.4, 140, 0)]:
    s.tmpl("templates/props/%s.json" % k, s.name("Prop"), [x, PAVE, z], yaw=yaw)
for k, x, z, yaw in [("car_silver", -3.0, 40, 0), ("car_silver", -3.0, 47, 0), ("car_taxi", 3.0, 60, 180),
                     ("car_taxi", -3.0, 118, 0), ("car_silver", 3.0, 130, 180), ("car_silver", 3.0, 210, 180),
                     ("car_taxi", -3.0, 200, 0), ("car_taxi", 3.0, 30, 180)]:
    s.tmpl("templates/vehicles/%s.json" % k, s.name("ParkedCar"), [x, 0, z], yaw=yaw,
           components=[{"type": "NavIgnore"}])

# ---- The car, its rider and the hitman ---------------------------------------------------------
STOP_Z = 172.0
CAR_X = 2.6
car_pts = [(CAR_X, 300, 0), (CAR_X, 250, 0), (CAR_X, 200, 0), (CAR_X, STOP_Z - 4, 0), (CAR_X, 110, 0),
           (CAR_X, 20, 0)]
s.route("CarRoute", car_pts)
car = inline("templates/vehicles/car_black.json", "HitmanCar", drop=("Hit_Normal",), position=(CAR_X, 0, 300),
             yaw=180)
car["components"].append({"type": "BezierMover", "waypointscontainer": "CarRoute", "speed": 8})
car["components"].append({"type": "NavIgnore"})
rider = inline("templates/outfits/civilian_4.json", "Rider",
               drop=("DamageManager", "Hit_Body", "Hit_Head", "CapsuleCollider", "SphereCollider"),
               position=(0, -0.5, 0.1), scale=[0.85, 0.85, 0.85], tag="Untagged")
rider["components"] = [dict(c, clip="anim/outfit_idle_look.json") if c["type"] == "AnimationPlayer" else c
                       for c in rider["components"]]
for child in car["children"]:
    if child["name"] == "Seat":
        child["children"] = [rider]
car["children"].append({"name": "StopSensor", "tag": "stop", "position": [0, 0.8, 2.0], "components": [
    {"type": "BoxCollider", "size": [0.6, 0.6, 0.6], "isTrigger": True}]})
s.add(car)

# The hitman: out of the car's kerb-side door, down the pavement, in at the office's side door.
OUT = (4.9, STOP_Z)
DOOR = (7.35, MEET_Z)
s.route("HitmanRoute", [OUT, (5.0, STOP_Z - 6), (5.0, 140), (5.0, MEET_Z + 4), DOOR])
hitman = s.person("civilian_4", "Hitman", [OUT[0], PAVE, OUT[1]], yaw=180, components=[
    {"type": "BezierMover", "waypointscontainer": "HitmanRoute", "speed": 0},
    {"type": "Gait"}, {"type": "NavIgnore"}])
hitman["overrides"] = {"": {"active": False}}

# The script at the meeting door; its trigger volume stands over the car's stop.
stop_at = (CAR_X, STOP_Z - 0.5)
s.add({"name": "MissionScript", "position": [DOOR[0], PAVE, DOOR[1]], "components": [
    {"type": "BoxCollider", "isTrigger": True, "size": [3, 3, 2],
     "center": [round(stop_at[0] - DOOR[0], 3), 1.2, round(stop_at[1] - DOOR[1], 3)]},
    {"type": "Level12", "destination": "Hitman", "Target": "Hitman", "car": "HitmanCar",
     "Dummy": "HitmanCar/Seat/Rider"}]})

# ---- People about on the square and the pavements ------------------------------------------------
loops = {"LeftPave": [(-5.9, 16), (-5.9, 230), (-4.9, 231), (-4.9, 15)],
         "RightPave": [(6.1, 230), (6.1, 196), (6.6, 195), (6.6, 231)],
         "Square": [(10, 148), (26, 148), (26, 192), (10, 192)]}
for n, pts in loops.items():
    s.route(n, pts)
for i, (r, t) in enumerate([("LeftPave", 0.2), ("LeftPave", 0.55), ("LeftPave", 2.3), ("LeftPave", 2.8),
                            ("RightPave", 0.5), ("RightPave", 2.4), ("Square", 0.3), ("Square", 1.4),
                            ("Square", 2.6), ("Square", 3.5)]):
    s.walker(["civilian_1", "civilian_2"][i % 2], "Passerby%02d" % (i + 1), r, loops[r], t)

PLAYER = (0, roof + 1.0, -3.5)
s.rig(list(PLAYER), enemy="Hitman")
eye = (PLAYER[0], PLAYER[1] + 0.7, PLAYER[2])
s.write("stop at %.0f, door at %.0f, walk %.0f" % (math.dist(eye, (OUT[0], 1, OUT[1])), math.dist(eye, (DOOR[0], 1, DOOR[1])),
                                                    (STOP_Z - MEET_Z) + 2.5))
