"""Writes assets/scenes/survival.json: the survival mode (build index 1).

A last stand at night. The player holds the sandbagged roof of a six-storey block on the south
side of a paved square with a bronze horseman in its middle; four streets run into the square
between the blocks. Every five seconds a gunman comes from one of five points 110 to 200 units
out and runs for the block's door, firing from about 30 units. Kills give cash and, while the
player is hurt, health; nothing completes the mode: the clock counts the time survived until the
player falls, and the best time is kept.
"""
import math

from scenelib import PAVE, Scene
import fortify_scenes as F

s = Scene("survival.json", seed=101)

# ---- Look: night, a cold moon, the lamps doing the work ----------------------------------------
# A bright moon: a gunman 200 units out must still read through the scope.
s.look(fogDensity=0.0034, fogColor=(0.13, 0.15, 0.22), ambient=(0.44, 0.47, 0.60),
       zenith=(0.02, 0.03, 0.09), horizon=(0.15, 0.18, 0.28), groundColor=(0.06, 0.06, 0.08),
       shadowDistance=160)
s.sun(rotation=(38, 150, 0), color=(0.66, 0.74, 0.96), intensity=0.8, strength=0.55)
F.ground(s, (0, 110), (340, 320), color="#26262a")

# ---- The plaza and the four streets ------------------------------------------------------------
HUB = (0.0, -4.0)
PLAZA_C, PLAZA_R = (0.0, 46.0), 40.0
F.kit(s, "paved_80x80", "Plaza", [PLAZA_C[0], 0, PLAZA_C[1]])
F.kit(s, "monument", "Horseman", [PLAZA_C[0], 0.16, PLAZA_C[1]], yaw=180)
STREETS = [(-40.0, "StreetWest"), (-12.0, "StreetNorthWest"), (14.0, "StreetNorthEast"), (42.0, "StreetEast")]
for yaw, name in STREETS:
    # From the plaza's far rim outward.
    start = 72.0 if abs(yaw) < 30 else 62.0
    F.street_dir(s, HUB, yaw, start, start + 140, name)
    F.lamps_dir(s, HUB, yaw, start + 10, start + 120, step=44)
# The road in front of the block, along the plaza's south rim.
F.street_x(s, -60, 60, 3.0, "FrontRoad")

# ---- Buildings ---------------------------------------------------------------------------------
BLOCK = "building_brick_mid"
F.building(s, BLOCK, 0, -11, 0)
ROOF = F.ROOFS[BLOCK]
for x, k in [(-22, "building_office"), (-43, "building_apartments"), (19.5, "building_apartments"),
             (40.5, "building_shop"), (-64, "building_tower"), (58, "building_brick_mid")]:
    F.building(s, k, x, -4 - F.SIZES[k][1] / 2, 0)
# Round the plaza: blocks between the streets, fronts on the plaza.
for yaw, t, k in [(-58, 64, "building_brick_mid"), (-26, 80, "building_terrace"), (1, 92, "building_apartments"),
                  (28, 80, "building_terrace"), (58, 64, "building_brick_mid"), (-78, 52, "building_shop"),
                  (78, 52, "building_shop")]:
    x, z = F.along(HUB, yaw, t + 8)
    F.building(s, k, x, z, yaw + 180)
for yaw, name in STREETS:
    start = 72.0 if abs(yaw) < 30 else 62.0
    for side in (-1, 1):
        F.row_dir(s, HUB, yaw, start + 18, start + 125, side)
for yaw, name in STREETS:
    # Each street closes on a block across its far end.
    start = 72.0 if abs(yaw) < 30 else 62.0
    x, z = F.along(HUB, yaw, start + 150)
    F.building(s, "building_apartments", x, z, yaw + 180)
for yaw, t, k in [(-26, 175, "building_tower"), (0, 230, "building_tower"), (28, 190, "building_tower"),
                  (-60, 160, "building_office"), (62, 150, "building_tower"), (-40, 240, "building_tower"),
                  (42, 240, "building_office")]:
    x, z = F.along(HUB, yaw, t)
    F.building(s, k, x, z, yaw + 180)

# ---- The plaza's furniture: lamps round the rim, benches, barricades ----------------------------
for a in range(-150, 180, 40):
    x = PLAZA_C[0] + (PLAZA_R - 4) * math.sin(math.radians(a))
    z = PLAZA_C[1] + (PLAZA_R - 4) * math.cos(math.radians(a))
    if z < 12:
        continue
    s.tmpl("templates/city/street_lamp.json", s.name("Lamp"), [x, 0.16, z], yaw=a + 180)
for k, x, z, yaw in [("bench", -8, 38, 0), ("bench", 8, 38, 0), ("bench", -8, 54, 180), ("bench", 8, 54, 180),
                     ("barrier_concrete", -14, 22, 20), ("barrier_concrete", 12, 24, -15), ("barrier_crowd", -2, 20, 0),
                     ("barrier_crowd", 0.3, 20, 0), ("crate_stack", 24, 30, 12), ("crate", 25.4, 31, 40),
                     ("traffic_cone", -18, 16, 0), ("bin", -11, 46, 0), ("bin", 11, 46, 0)]:
    F.prop(s, k, x, z, yaw, y=0.16)
for k, x, z, yaw in [("car_black", -26, 30, 70), ("car_white", 20, 52, -110), ("car_red", -32, 8, 90)]:
    s.tmpl("templates/vehicles/%s.json" % k, s.name("ParkedCar"), [x, 0.16 if z > 10 else 0, z], yaw=yaw)
for yaw, t, k in [(-40, 110, "car_silver"), (14, 120, "car_taxi"), (42, 150, "car_blue")]:
    x, z = F.along(HUB, yaw, t, 3)
    F.car(s, k, x, z, yaw)

# ---- The roof: a sandbagged position, the stair hut, a tank -----------------------------------
FRONT = -4 - 0.35
for i, x in enumerate((-4.6, -1.6, 1.6, 4.6)):
    F.kit(s, "sandbags_low", "SandbagsFront%d" % i, [x, ROOF, FRONT])
F.kit(s, "sandbags", "SandbagsLeft", [-8.6, ROOF, -6.0], yaw=90)
F.kit(s, "sandbags", "SandbagsRight", [8.6, ROOF, -6.0], yaw=-90)
F.kit(s, "water_tank", "RoofTank", [6.0, ROOF, -15.0])
s.tmpl("templates/props/crate_stack.json", "AmmoCrates", [-3.5, ROOF, -7.0], yaw=20)

# ---- A few out late by the horseman: they freeze, then run at the first shot --------------------
F.bystanders(s, "NightOwlsRoute", [(PLAZA_C[0] + 15 * math.sin(math.radians(a)), PLAZA_C[1] + 15 * math.cos(math.radians(a)))
                                   for a in range(0, 360, 45)],
             [(1.3, "civilian_2"), (4.6, "civilian_4"), (6.2, "civilian_1")], y=0.16)

# ---- The gunmen --------------------------------------------------------------------------------
F.destination(s, (0, 0, 1.5))
spawns = []
for yaw, t, off in [(-40, 170, 2), (-12, 200, -2.5), (14, 185, 2.5), (42, 150, -2), (-12, 120, 2.5)]:
    x, z = F.along(HUB, yaw, t, off)
    spawns.append((x, 0, z, yaw + 180))
points = F.spawn_points(s, "SpawnPoints", spawns)
s.add({"name": "Spawner", "components": [{
    "type": "spawner", "enemyspawn": "template:templates/kits/fortify/attacker_thug_2.json", "points": points}]})

# ---- The player --------------------------------------------------------------------------------
PLAYER = [0, ROOF + 1.0, -6.0]
F.rig_with_health(s, PLAYER, counter=False, pitch=-10)
s.write("roof %.1f; spawns at %s" % (ROOF, ", ".join(
    "%.0f" % math.dist((0, ROOF + 1.7, -6.0), (p[0], 0, p[2])) for p in spawns)))
