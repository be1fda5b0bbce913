"""Writes assets/scenes/mission_14.json: mission 14, "Survival".

Someone told the local thugs where the player hides: a low corner shop on the south side of a
market square, late on a hazy golden afternoon. Three avenues fan out from the square; the thugs
come down them, one every five seconds (Level9: the first from the middle avenue, then in turn
from six more points 110 to 190 units out), cross the square and make for the shop's door,
firing once within about 30 units. A police helicopter circles the square: help is on the way.
Ten kills complete the mission; the player's health running out fails it.
"""
import math

from scenelib import PAVE, Scene
import fortify_scenes as F

s = Scene("mission_14.json", seed=1414)

# ---- Look: a warm, hazy late afternoon --------------------------------------------------------
s.look(fogDensity=0.0038, fogColor=(0.74, 0.62, 0.48), ambient=(0.50, 0.46, 0.42),
       zenith=(0.26, 0.40, 0.62), horizon=(0.95, 0.74, 0.50), groundColor=(0.30, 0.26, 0.22),
       shadowDistance=200)
s.sun(rotation=(24, -130, 0), color=(1.0, 0.80, 0.58), intensity=1.2, strength=0.7)
F.ground(s, (0, 100), (340, 320), color="#3b3731")

# ---- The square and the three avenues ----------------------------------------------------------
HUB = (0.0, -5.0)           # the shop's roof: the avenues point back at it
SQ_X, SQ_Z0, SQ_Z1 = 46.0, 0.0, 56.0
# The square's paving sits a hair above the pavements so the avenues' first pieces run under it.
F.kit(s, "paved_92x56", "Square", [0, 0, (SQ_Z0 + SQ_Z1) / 2])
AVENUES = [(-33.0, "AvenueWest"), (0.0, "AvenueNorth"), (33.0, "AvenueEast")]
for yaw, name in AVENUES:
    start = (SQ_Z1 - HUB[1]) / math.cos(math.radians(yaw)) - 8
    F.street_dir(s, HUB, yaw, start, start + 160, name)
    F.lamps_dir(s, HUB, yaw, start + 12, start + 130, step=40)

# ---- Buildings ---------------------------------------------------------------------------------
SHOP = "building_shop"
F.building(s, SHOP, 0, -5, 0)
ROOF = F.ROOFS[SHOP]
# The south side of the square: the shop between taller neighbours.
for x, k in [(-13.5, "building_terrace"), (-28.5, "building_brick_mid"), (-46, "building_shop"),
             (14.5, "building_terrace"), (29.5, "building_apartments"), (47, "building_shop")]:
    F.building(s, k, x, -0.5 - F.SIZES[k][1] / 2, 0)
# East and west sides of the square, fronts inward.
for side in (-1, 1):
    z = 4.0
    for k in ["building_brick_mid", "building_terrace", "building_shop"]:
        w, d = F.SIZES[k]
        F.building(s, k, side * (SQ_X + 0.5 + d / 2), z + w / 2, -90 * side)
        z += w + 0.6
# The avenues' sides, and the wedges between them at the square's north edge.
for yaw, name in AVENUES:
    start = (SQ_Z1 - HUB[1]) / math.cos(math.radians(yaw))
    for side in (-1, 1):
        outer = (yaw < 0 and side < 0) or (yaw > 0 and side > 0)
        t0 = start + (2 if outer else 22)
        F.row_dir(s, HUB, yaw, t0, start + 130, side)
for yaw, name in AVENUES:
    # Each avenue closes on a block across its far end.
    start = (SQ_Z1 - HUB[1]) / math.cos(math.radians(yaw)) - 8
    x, z = F.along(HUB, yaw, start + 170)
    F.building(s, "building_apartments", x, z, yaw + 180)
for yaw in (-16.5, 16.5):
    x, z = F.along(HUB, yaw, 74)
    F.building(s, "building_terrace", x, z, yaw + 180)
for yaw, t, k in [(-16.5, 120, "building_tower"), (16.5, 130, "building_office"), (0, 235, "building_tower"),
                  (-33, 235, "building_tower"), (48, 215, "building_apartments"), (-60, 150, "building_tower"),
                  (60, 140, "building_office")]:
    x, z = F.along(HUB, yaw, t)
    F.building(s, k, x, z, yaw + 180)

# ---- The square's furniture: a market packed up, cars, lamps -----------------------------------
for i, (x, z) in enumerate([(-38, 8), (-38, 30), (38, 10), (38, 32), (-14, 52), (14, 52)]):
    s.tmpl("templates/city/street_lamp.json", s.name("Lamp"), [x, 0.16, z], yaw=90 if x < 0 else -90)
for k, x, z, yaw in [("crate_stack", -20, 24, 10), ("crate", -18.6, 24.4, 35), ("crate", -21, 26, 0),
                     ("crate_stack", 22, 34, -20), ("crate", 23.5, 33, 5), ("barrier_crowd", -6, 18, 0),
                     ("barrier_crowd", -3.6, 18, 0), ("barrier_crowd", 8, 40, 90), ("bench", -30, 44, 180),
                     ("bench", 30, 44, 180), ("bin", -31.5, 44, 0), ("bin", 31.5, 44.4, 0),
                     ("barrier_concrete", 3, 12, 15), ("traffic_cone", -9, 10, 0), ("traffic_cone", -10.5, 11, 0)]:
    F.prop(s, k, x, z, yaw, y=0.16)
for k, x, z, yaw in [("car_white", -30, 14, 90), ("car_red", -30, 19, 92), ("car_taxi", 31, 22, -88),
                     ("car_black", 12, 28, 30), ("car_silver", -10, 38, -70)]:
    s.tmpl("templates/vehicles/%s.json" % k, s.name("ParkedCar"), [x, 0.16, z], yaw=yaw)
F.car(s, "car_blue", *F.along(HUB, 33, 118, -3), yaw=33 + 180)
F.car(s, "car_silver", *F.along(HUB, -33, 132, 3), yaw=-33)
F.car(s, "car_black", *F.along(HUB, 0, 150, -3), yaw=0)

# ---- The roof: sandbags at the front and the corners -------------------------------------------
FRONT = -0.35 - 0.3
F.kit(s, "sandbags_low", "SandbagsFront", [-1.6, ROOF, FRONT])
F.kit(s, "sandbags_low", "SandbagsFront2", [1.6, ROOF, FRONT])
F.kit(s, "sandbags", "SandbagsLeft", [-5.6, ROOF, -2.0], yaw=90)
F.kit(s, "sandbags", "SandbagsRight", [5.6, ROOF, -2.0], yaw=-90)
F.kit(s, "roof_hut", "RoofHut", [-3.4, ROOF, -8.0])
F.kit(s, "ac_unit", "RoofAC", [3.6, ROOF, -7.8])
s.tmpl("templates/props/crate.json", "AmmoCrate", [2.6, ROOF, -3.0], yaw=-8)

# ---- The police helicopter circling the square --------------------------------------------------
HELI_C, HELI_R, HELI_Y = (0.0, 70.0), 60.0, 46.0
s.route("HelicopterCircuit", [(HELI_C[0] + HELI_R * math.sin(math.radians(a)), HELI_C[1] + HELI_R * math.cos(math.radians(a)),
                               HELI_Y + 4 * math.sin(math.radians(2 * a))) for a in range(0, 360, 45)])
F.kit(s, "helicopter_circling", "PoliceHelicopter", [0, HELI_Y, HELI_C[1] + HELI_R], components=[
    {"type": "BezierMover", "waypointscontainer": "HelicopterCircuit", "speed": 15, "tangentLengths": 18}])

# ---- Stallholders packing up: they freeze, then run at the first shot ---------------------------
F.bystanders(s, "StallholdersRoute", [(-25, 44), (25, 44), (25, 50), (-25, 50)],
             [(0.2, "civilian_3"), (0.7, "civilian_1"), (2.3, "civilian_4"), (2.8, "civilian_2")], y=0.16)

# ---- The thugs ----------------------------------------------------------------------------------
F.destination(s, (0, 0.16, 4.0))
pts = [(0, 150, 0)]
for yaw, t, off in [(33, 170, -2), (-33, 160, 2.5), (0, 190, 2), (33, 120, 3), (-33, 130, -2.5), (0, 112, -2.2)]:
    pts.append((yaw, t, off))
spawns = []
for yaw, t, off in pts:
    x, z = F.along(HUB, yaw, t, off)
    spawns.append((x, 0, z, yaw + 180))
points = F.spawn_points(s, "SpawnPoints", spawns)
s.script("MissionScript", {"type": "Level9", "killers": "template:templates/kits/fortify/attacker_thug_1.json",
                           "points": points})

# ---- The player ---------------------------------------------------------------------------------
PLAYER = [0, ROOF + 1.0, -2.2]
F.rig_with_health(s, PLAYER, pitch=-8)
s.write("roof %.1f; spawns at %s" % (ROOF, ", ".join(
    "%.0f" % math.dist((0, ROOF + 1.7, -2.2), (p[0], 0, p[2])) for p in spawns)))
