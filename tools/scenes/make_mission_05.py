"""Writes assets/scenes/mission_05.json: mission 5, "Cop Killer".

Night behind the high street. The player holds a roof over an empty car park; beyond it runs a
back street lined with the backs of shops, bins and a dumpster under two lamps. A police
officer who has gone bad stands at the open boot of an unmarked car with the dealer he is
selling to, 75 units off. Both must die (20 completes the mission); the first shot makes the
cop draw and aim (Level4_Part2, whose readout counts the bullet's travel), the dealer stays by
him. Nothing fails the mission: neither of them is going anywhere in a hurry.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scenelib import BUILDINGS, PAVE, Scene  # noqa: E402

KIT = "templates/kits/streets/"
s = Scene("mission_05.json", seed=705)

# ---- Look: night, sodium lamps, a dull orange haze over the city -----------------------------
s.look(fogDensity=0.006, fogColor=(0.12, 0.11, 0.13), ambient=(0.26, 0.27, 0.37), zenith=(0.02, 0.03, 0.08),
       horizon=(0.22, 0.15, 0.14), groundColor=(0.07, 0.07, 0.08), shadowDistance=120)
s.sun(rotation=(38, 140, 0), color=(0.55, 0.62, 0.85), intensity=0.38, strength=0.5)
s.ground((0, 80), (300, 320), color="#242426")

# ---- The back street along x at z = 84, the car park between it and the firing block --------
LANE_Z = 72.0
s.street(-60, 60, LANE_Z, "x", "BackStreet")
s.tmpl("templates/surface.json", "CarPark", [0, -0.25, 36.5], scale=[56, 0.5, 57],
       overrides={"": {"MeshRenderer": {"material": {"color": "#3b3b3e"}}}})
for i, x in enumerate(range(-24, 25, 6)):
    s.tmpl("templates/surface.json", "Bay%02d" % (i + 1), [x, 0.005, 25], scale=[0.12, 0.02, 5],
           overrides={"": {"MeshRenderer": {"material": {"color": "#bdb8a8"}}}})
# The car park's edge along the back street: a low wall with a gap for the way in.
for i, x in enumerate((-20, -14, -8, 8, 14, 20)):
    s.tmpl("templates/props/barrier_concrete.json", "Kerbwall%02d" % (i + 1), [x, 0, LANE_Z - 7.8])

# ---- Buildings ---------------------------------------------------------------------------------
PLAYER_ROOF = s.building("building_apartments", 0, -2 - 8, 0, name="FiringBlock")
s.blocks_behind(-2, [(-21, "building_brick_mid"), (22.5, "building_office")])
# The car park's sides: blank flanks of two blocks.
s.building("building_brick_mid", -35, 36, 90)
s.building("building_office", 37, 38, -90)
# Backs of the shops along the far side of the back street (their fronts face the high street).
x = -55.0
for k in ["building_terrace", "building_shop", "building_brick_mid", "building_shop", "building_terrace",
          "building_shop", "building_brick_mid"]:
    w, d, _ = BUILDINGS[k]
    s.building(k, x + w / 2, LANE_Z + 7 + d / 2, 0)
    x += w + 0.6
for x, z, k in [(-40, 130, "building_tower"), (10, 140, "building_tower"), (55, 125, "building_apartments"),
                (-70, 95, "building_office")]:
    s.building(k, x, z, 0)

# ---- The back street's furniture -------------------------------------------------------------
for i, x in enumerate((-14.0, 12.0)):
    s.tmpl("templates/city/street_lamp.json", "Lamp%d" % (i + 1), [x, PAVE, LANE_Z + 6.3], yaw=180)
s.tmpl(KIT + "dumpster.json", "Dumpster1", [-4.0, PAVE, LANE_Z + 5.9], yaw=180)
s.tmpl(KIT + "dumpster.json", "Dumpster2", [20.5, PAVE, LANE_Z + 5.9], yaw=172)
for i, (k, px, pz, yaw) in enumerate([("bin", -1.4, LANE_Z + 6.3, 0), ("bin", -0.6, LANE_Z + 6.4, 0),
                                      ("crate_stack", 15.6, LANE_Z + 6.2, 8), ("crate", 16.8, LANE_Z + 5.8, 30),
                                      ("traffic_cone", 9.0, LANE_Z - 5.6, 0), ("bollard", -6, LANE_Z - 6.4, 0)]):
    s.tmpl("templates/props/%s.json" % k, "Prop%02d" % (i + 1), [px, PAVE, pz], yaw=yaw)
s.tmpl("templates/vehicles/car_silver.json", "ParkedCar1", [-12, 0, 21], yaw=3)
s.tmpl("templates/vehicles/car_red.json", "ParkedCar2", [18, 0, 21], yaw=-2)
s.tmpl("templates/vehicles/car_white.json", "ParkedCar3", [-28, 0, LANE_Z - 2.2], yaw=90)

# ---- The deal --------------------------------------------------------------------------------
# The unmarked car stands in the lane, boot toward the car park's gap; the two stand behind it.
CAR = (3.5, LANE_Z - 2.0)
s.tmpl("templates/vehicles/car_black.json", "UnmarkedCar", [CAR[0], 0, CAR[1]], yaw=90)
s.tmpl("templates/props/crate.json", "Package", [CAR[0] - 2.9, 0, CAR[1] + 0.2], yaw=14, scale=[0.5, 0.35, 0.4])
COP = (CAR[0] - 3.2, CAR[1] - 1.0)
DEALER = (CAR[0] - 3.6, CAR[1] + 1.2)
# A lamp behind them, across the lane, lights the deal from above.
s.tmpl("templates/city/street_lamp.json", "DealLamp", [CAR[0] - 3.0, PAVE, LANE_Z + 6.3], yaw=180)
# The glow over the deal (the renderer lights with the spot lights nearest the camera only,
# so the lamps far down the lane are left to their lit heads; a point light carries this one).
s.add({"name": "DealLight", "position": [CAR[0] - 3.2, 4.5, LANE_Z - 0.5], "components": [
    {"type": "Light", "lightType": 2, "color": [1.0, 0.78, 0.5, 1], "intensity": 1.6, "range": 11, "shadows": False}]})
s.person("police", "Cop", [COP[0], 0, COP[1]], yaw=-30)
s.person("terrorist", "Dealer", [DEALER[0], 0, DEALER[1]], yaw=160, overrides={
    "": {"AnimationPlayer": {"clip": "anim/outfit_idle_shift.json"}}})

# ---- The firing position, the HUD, the readout -----------------------------------------------
PLAYER = [0, PLAYER_ROOF + 1.0, -4.0]
s.rig(PLAYER, enemy="Cop", camera_pos=[0, PLAYER_ROOF + 2, -1.5])
s.tmpl(KIT + "antenna.json", "RoofAntenna", [-6.0, PLAYER_ROOF, -8.0])
s.tmpl(KIT + "skylight.json", "RoofSkylight", [4.0, PLAYER_ROOF, -12.0])
s.tmpl(KIT + "ac_unit.json", "RoofAC", [5.5, PLAYER_ROOF, -5.0], yaw=180)
readout = s.bullet_readout()
s.script("MissionScript", {"type": "Level4_Part2", "target": "Cop", "player": "Player", "soldier": "Cop",
                           "bulletdistance": readout})

eye = (PLAYER[0], PLAYER[1] + 1.7, PLAYER[2])
s.write("cop at %.1f, dealer at %.1f units" % (math.dist(eye, (COP[0], 1.4, COP[1])),
                                               math.dist(eye, (DEALER[0], 1.4, DEALER[1]))))
