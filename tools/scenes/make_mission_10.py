"""Writes assets/scenes/mission_10.json: mission 10, "Cop Hunt".

Night on a boulevard of the old town. Two corrupt policemen stand by their patrol car in front of
the bank on the west side, guarding the criminal they are paid to protect while he waits at the
foot of the bank's steps with the takings. The player is on the roof of a nine-storey block at
the boulevard's south end. The first shot turns the two policemen from standing easy to aiming;
three kills win the mission, and nothing fails it.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bank_street as B  # noqa: E402
from scenelib import PAVE, Scene  # noqa: E402

s = Scene("mission_10.json", seed=1010)

# ---- Look: night, a moon high in the east, the shops and lamps lit -----------------------------
s.look(fogDensity=0.0040, fogColor=(0.07, 0.08, 0.14), ambient=(0.30, 0.32, 0.44),
       zenith=(0.01, 0.015, 0.05), horizon=(0.09, 0.10, 0.19), groundColor=(0.05, 0.05, 0.07),
       shadowDistance=200)
s.sun(rotation=(38, -35, 0), color=(0.62, 0.70, 0.95), intensity=0.55, strength=0.55)
B.ground(s, (0, 110), (260, 360), color="#1f1e1d")

# ---- The boulevard along +z, crossings at z = 5, 121 and 221 -----------------------------------
CROSS = [5, 121, 221]
for cz in CROSS:
    B.cross_street(s, cz)
B.street_z(s, 12, 112)
B.street_z(s, 128, 208)
B.street_z(s, 228, 268)

# ---- Buildings ---------------------------------------------------------------------------------
# The firing position and its neighbours.
ROOF = B.firing_block(s, "building_apartments", -10, [
    (-21.5, "building_terrace"), (-38, "building_office"), (19.5, "building_brick_mid"), (39.5, "building_office")])
# The bank on the west side, the middle of its front at z = 150.
BANK_Z = 150.0
door, foot = B.bank(s, -7, BANK_Z, -1)
B.row_z(s, 12, 112, -1)
B.row_z(s, 12, 112, 1)
B.row_z(s, 128, BANK_Z - 16.5, -1, kinds=["building_shop"])
B.row_z(s, BANK_Z + 16.5, 208, -1, kinds=["building_terrace", "building_brick_mid", "building_shop"])
B.row_z(s, 128, 208, 1)
B.row_z(s, 228, 268, -1, kinds=["building_office", "building_apartments"])
B.row_z(s, 228, 268, 1, kinds=["building_apartments", "building_office"])
for cz in CROSS[1:]:
    B.row_x(s, -40, -8, 1, z0=cz, kinds=["building_brick_mid"])
    B.row_x(s, 8, 40, -1, z0=cz, kinds=["building_apartments"])
B.building(s, "building_tower", 0, 288, 180)
for x, z, k in [(-55, 80, "building_tower"), (50, 175, "building_tower"), (-45, 235, "building_tower"),
                (62, 60, "building_office")]:
    B.building(s, k, x, z, s.rnd.choice([0, 90, 180, -90]))

# ---- Street furniture and cars -----------------------------------------------------------------
B.lamps_z(s, 16, 266, skip=CROSS, clear=[BANK_Z], step=20)
for k, x, z, yaw in [("bench", 6.2, 44, -90), ("bin", 6.3, 50, 0), ("bin", -6.3, 96, 0),
                     ("bench", -6.2, 182, 90), ("bin", 6.3, 160, 0), ("phone_box", 6.45, 140, -90),
                     ("bollard", -4.6, 142, 0), ("bollard", -4.6, 158, 0)]:
    if k == "phone_box":
        B.still(s.tmpl("templates/kits/streets/phone_box.json", s.name("Prop"), [x, PAVE, z], yaw=yaw))
    else:
        B.prop(s, k, x, z, yaw)
for k, x, z, yaw in [("car_black", -2.8, 36, 0), ("car_silver", 2.8, 64, 180), ("car_taxi", -2.8, 92, 0),
                     ("car_blue", 2.8, 170, 180), ("car_white", -2.8, 196, 0), ("car_red", 2.8, 246, 180)]:
    B.car(s, k, x, z, yaw)
# The patrol car, pulled up at the kerb beside the bank's steps.
B.car(s, "kits/bank/police_car", -2.7, BANK_Z - 5.5, 0, name="PatrolCar")

# ---- People ------------------------------------------------------------------------------------
loops = {
    "RouteWestNear": [(-5.9, 14), (-5.9, 110), (-4.9, 111), (-4.9, 13)],
    "RouteEast": [(5.5, 130), (5.5, 208), (4.6, 209), (4.6, 129)],
    "RouteEastNear": [(4.7, 110), (4.7, 14), (5.5, 13), (5.5, 111)],
}
B.walkers(s, loops, [("RouteWestNear", 0.4), ("RouteWestNear", 2.6), ("RouteEast", 0.3), ("RouteEast", 2.4),
                     ("RouteEastNear", 0.6), ("RouteEastNear", 2.2)], speed=0.45)
B.bystanders(s, [("RouteEast", loops["RouteEast"], 0.35, "civilian_2"),
                 ("RouteWestNear", loops["RouteWestNear"], 1.05, "civilian_4")])
# The criminal at the foot of the steps with a bag, the two policemen either side of him on the
# pavement, all facing the street.
CRIMINAL = (-5.0, PAVE, BANK_Z - 1.0)
COPS = [(-4.6, PAVE, BANK_Z - 3.6), (-5.4, PAVE, BANK_Z + 2.2)]
crim = s.person("terrorist", "Criminal", CRIMINAL, yaw=150, components=[{"type": "NavIgnore"}])
crim["children"] = [{"template": "templates/kits/bank/cash_bag.json", "name": "Bag", "position": [0.32, 0.55, 0.05]}]
for i, c in enumerate(COPS):
    s.person("police", "Cop%d" % (i + 1), c, yaw=[170, 125][i], components=[{"type": "NavIgnore"}])

# ---- Rules: the readout counts the bullet and raises completion at 30 --------------------------
text = B.readout(s)
s.script("MissionScript", {"type": "Level6_Part2", "target": "Cop1", "player": "Player",
                           "soldier": "Cop1", "soldier2": "Cop2", "bulletdistance": text})

# ---- The firing position -----------------------------------------------------------------------
PLAYER = [0.0, ROOF + 1.0, -3.0]
s.rig(PLAYER, enemy="Cop1", camera_pos=[0, ROOF + 2, 0])
s.tmpl("templates/kits/streets/ac_unit.json", "RoofPlant", [3.5, ROOF, -6.0], yaw=0)

eye = (PLAYER[0], ROOF + 1.7, PLAYER[2])
s.write("cops at %.1f and %.1f, criminal at %.1f units" % (
    math.dist(eye, COPS[0]), math.dist(eye, COPS[1]), math.dist(eye, CRIMINAL)))
