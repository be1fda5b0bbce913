"""Writes assets/scenes/mission_11.json: mission 11, "PROTECTOR".

Early morning on a tree-lined avenue. A woman comes out of the bank on the east side with the
cash for her shop and walks north along the pavement; a man on a motorbike pulls out behind her
and creeps after her along the kerb. The player watches over her from the roof of a four-storey
terrace at the avenue's south end. When the shooting starts she runs. Killing the rider wins the
mission (the bike goes down where it is); nothing fails it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bank_street as B  # noqa: E402
import roadside as R  # noqa: E402
from scenelib import PAVE, Scene  # noqa: E402

s = Scene("mission_11.json", seed=1111)

# ---- Look: morning, a low sun in the east, a pale sky with a warm horizon ----------------------
s.look(fogDensity=0.0030, fogColor=(0.80, 0.72, 0.66), ambient=(0.46, 0.45, 0.50),
       zenith=(0.32, 0.46, 0.70), horizon=(0.96, 0.78, 0.62), groundColor=(0.26, 0.24, 0.23),
       shadowDistance=220)
s.sun(rotation=(17, -62, 0), color=(1.0, 0.80, 0.60), intensity=1.1, strength=0.7)
B.ground(s, (0, 110), (260, 360), color="#3a3632")

# ---- The avenue along +z, crossings at z = 5 and 161 ------------------------------------------
CROSS = [5, 161]
for cz in CROSS:
    B.cross_street(s, cz)
B.street_z(s, 12, 152)
B.street_z(s, 168, 248)

# ---- Buildings ---------------------------------------------------------------------------------
# The firing position and its neighbours.
ROOF = B.firing_block(s, "building_terrace", -8, [
    (-14, "building_shop"), (-29.5, "building_brick_mid"), (14, "building_shop"), (31.5, "building_apartments")])
BANK_Z = 70.0
door, foot = B.bank(s, 7, BANK_Z, 1)
B.row_z(s, 12, BANK_Z - 16.5, 1, kinds=["building_shop", "building_terrace", "building_shop",
                                          "building_terrace"])
B.row_z(s, BANK_Z + 16.5, 152, 1, kinds=["building_terrace", "building_shop", "building_brick_mid",
                                           "building_terrace", "building_shop"])
B.row_z(s, 12, 152, -1, kinds=["building_terrace", "building_shop", "building_brick_mid", "building_terrace",
                                "building_apartments", "building_shop", "building_terrace", "building_brick_mid"])
B.row_z(s, 168, 248, -1)
B.row_z(s, 168, 248, 1)
B.row_x(s, -40, -8, 1, z0=161, kinds=["building_brick_mid", "building_shop"])
B.row_x(s, 8, 40, -1, z0=161, kinds=["building_office", "building_terrace"])
B.building(s, "building_tower", 0, 268, 180)
for x, z, k in [(-50, 60, "building_tower"), (48, 120, "building_tower"), (-52, 200, "building_office")]:
    B.building(s, k, x, z, s.rnd.choice([0, 90, 180, -90]))

# ---- Trees, furniture and parked cars ----------------------------------------------------------
for i, z in enumerate(range(18, 150, 16)):
    B.still(s.tmpl(R.ROADS + "tree_%d.json" % (1 + i % 3), s.name("Tree"), [-6.2, PAVE, z], yaw=37 * i))
B.lamps_z(s, 26, 246, skip=CROSS, clear=[BANK_Z], step=32)
for k, x, z, yaw in [("bench", -6.1, 34, 90), ("bin", 6.3, 40, 0), ("bollard", 4.6, 62, 0),
                     ("bollard", 4.6, 78, 0), ("bin", 6.3, 100, 0), ("bench", -6.1, 122, 90)]:
    B.prop(s, k, x, z, yaw)
for k, x, z, yaw in [("car_white", -2.8, 28, 0), ("car_red", -2.8, 84, 0), ("car_silver", -2.8, 112, 0),
                     ("car_blue", -2.8, 140, 0), ("car_taxi", 2.8, 200, 180)]:
    B.car(s, k, x, z, yaw)

# ---- People ------------------------------------------------------------------------------------
loops = {
    "RouteWest": [(-5.0, 14), (-5.0, 152), (-4.4, 153), (-4.4, 13)],
    "RouteEastNear": [(5.5, 14), (5.5, 52), (4.7, 53), (4.7, 13)],
    "RouteEastFar": [(6.3, 120), (6.3, 152), (4.7, 153), (4.7, 119)],
}
B.walkers(s, loops, [("RouteWest", 0.3), ("RouteWest", 0.8), ("RouteWest", 2.4), ("RouteEastNear", 0.5),
                     ("RouteEastNear", 2.5), ("RouteEastFar", 0.4), ("RouteEastFar", 2.6)])
# The woman: out of the door, down the steps, north along the east pavement and round the corner.
wpts = [(door[0] - 0.3, door[2], door[1]), (9.2, BANK_Z, 0.75), (7.8, BANK_Z + 0.4, 0.4), (6.4, BANK_Z + 1.8),
        (5.5, BANK_Z + 6.0), (5.5, 152), (6.2, 156), (20, 156.5), (44, 156.5), (44, 155.5), (20, 155.2),
        (5.0, 154.5), (5.0, BANK_Z + 6.0)]
s.route("WomanRoute", wpts)
s.person("civilian_3", "Woman", [wpts[0][0], wpts[0][2], wpts[0][1]], yaw=-90, harmless=True, components=[
    {"type": "BezierMover", "waypointscontainer": "WomanRoute", "speed": 0.5},
    {"type": "Gait", "choosesClip": False},
    {"type": "Crowd", "crowds": "Woman"},
    {"type": "NavIgnore"}])
# The follower on his motorbike, at the kerb behind her, creeping north after her.
LANE = 2.6
# Back down the inner edge of the other lane, clear of the cars parked along the west kerb.
bpts = [(LANE, BANK_Z - 14, 0.0), (LANE, 150, 0.0), (1.2, 156, 0.0), (-1.0, 150, 0.0), (-1.0, 20, 0.0),
        (0.8, 14, 0.0)]
s.route("BikeRoute", bpts)
rider = R.seated("terrorist", "Biker", R.BIKE_SEAT, pose="rider")
s.tmpl("templates/vehicles/motorbike.json", "Bike", [LANE, 0, BANK_Z - 14], components=[
    {"type": "BezierMover", "waypointscontainer": "BikeRoute", "speed": 0.55},
    {"type": "NavIgnore"}],
    # The body's box leans to the left of the wheels: once the bike has a rigid body it tips
    # onto its side instead of standing on its tyres.
    overrides={"": {"MeshRenderer": {"materials": [{"color": "#7a1010"}, {}, {"color": [1.0, 0.96, 0.82, 1],
                                                                           "lit": False}]},
                    "BoxCollider": {"center": [0.32, 0.6, 0], "size": [0.5, 1.1, 2.1]}}},
    children=[rider])
s.add({"name": "BikeWheels", "components": [
    {"type": "Bike", "bike": "Bike", "tire1": "Bike/Wheel_Front", "tire2": "Bike/Wheel_Back", "rider": "Bike/Biker"}]})

# ---- Rules: the readout (completion at 10) and the watch on the woman --------------------------
# The readout slows time at its creation; the watch, created after it, sets it back to 1.
text = B.readout(s)
s.script("MissionScript", {"type": "Leve1_part2", "target": "Bike/Biker", "player": "Player",
                           "bulletdistance": text})
s.script("WomanWatch", {"type": "LevelCharacters", "characters": "Woman"})

# ---- The firing position -----------------------------------------------------------------------
PLAYER = [0.0, ROOF + 1.0, -3.0]
s.rig(PLAYER, enemy="Bike/Biker", camera_pos=[0, ROOF + 2, 0])
s.tmpl("templates/kits/streets/water_tank.json", "RoofTank", [-2.5, ROOF, -9.0], yaw=0)

eye = (PLAYER[0], ROOF + 1.7, PLAYER[2])
s.write("rider from %.1f to %.1f units (at 150)" % (
    math.dist(eye, (LANE, 1.5, BANK_Z - 14)), math.dist(eye, (LANE, 1.5, 150))))
