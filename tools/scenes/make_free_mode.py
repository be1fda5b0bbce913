"""Writes assets/scenes/free_mode.json: the free mode (build index 2).

A bright day over the old town's square: a fountain in its middle, cafes and shops round it, a
low stone wall along its edge, townspeople strolling. A gang has taken to loitering there; from
the roof of an office block across the road the player picks them off against the clock (two
minutes, a minute more for every ten kills). More of them drift in every five seconds from the
square's corners and side streets. Nothing hurts the player; when the clock runs out the best
score is kept.
"""
import math

from scenelib import CIVILIANS, Scene
import fortify_scenes as F

s = Scene("free_mode.json", seed=202)

# ---- Look: a clear, bright early afternoon ------------------------------------------------------
s.look(fogDensity=0.0030, fogColor=(0.70, 0.77, 0.85), ambient=(0.55, 0.58, 0.62),
       zenith=(0.22, 0.42, 0.78), horizon=(0.78, 0.84, 0.90), groundColor=(0.32, 0.30, 0.27),
       shadowDistance=180)
s.sun(rotation=(52, -35, 0), color=(1.0, 0.96, 0.88), intensity=1.25, strength=0.65)
F.ground(s, (0, 80), (300, 300), color="#3a3834")

# ---- The square, its wall and the road in front of the office -----------------------------------
SQ_C, SQ_W, SQ_D = (0.0, 72.0), 96.0, 84.0
SQ_TOP = 0.16
x0, x1, z0, z1 = -SQ_W / 2, SQ_W / 2, SQ_C[1] - SQ_D / 2, SQ_C[1] + SQ_D / 2
F.kit(s, "paved_96x84", "Square", [SQ_C[0], 0, SQ_C[1]])
F.kit(s, "square_wall_96x84", "SquareWall", [SQ_C[0], SQ_TOP, SQ_C[1]])
F.kit(s, "fountain", "Fountain", [SQ_C[0], SQ_TOP, SQ_C[1]])
F.street_x(s, -80, 80, 23.0, "FrontRoad")   # z 16..30, between the office and the square

# ---- Buildings ---------------------------------------------------------------------------------
OFFICE = "building_office"
F.building(s, OFFICE, 0, 8, 0)
ROOF = F.ROOFS[OFFICE]
for x, k in [(-21.5, "building_brick_mid"), (-40, "building_terrace"), (-56, "building_apartments"),
             (21.5, "building_apartments"), (40, "building_shop"), (57, "building_brick_mid")]:
    F.building(s, k, x, 16 - F.SIZES[k][1] / 2, 0)
# The square's three other sides: cafes and shops at the front, taller blocks behind.
F.row_x(s, x0 - 2, x1 + 2, 1, z1 + 1 - 7, kinds=["building_shop", "building_terrace", "building_brick_mid",
                                                 "building_shop", "building_terrace", "building_shop",
                                                 "building_brick_mid"])
for side in (-1, 1):
    z = z0 - 1
    for k in ["building_shop", "building_terrace", "building_brick_mid", "building_shop", "building_terrace",
              "building_apartments"]:
        w, d = F.SIZES[k]
        if z + w > z1 + 1:
            continue
        F.building(s, k, side * (x1 + 1 + d / 2), z + w / 2, -90 * side)
        z += w + 0.4
for x, z, k in [(-30, 150, "building_tower"), (25, 155, "building_office"), (-85, 90, "building_tower"),
                (88, 70, "building_tower"), (70, 140, "building_apartments"), (-75, 140, "building_office"),
                (0, 175, "building_tower")]:
    F.building(s, k, x, z, s.rnd.choice([0, 90, 180, -90]))

# ---- Furniture: benches round the fountain, lamps, cafe tables (crates), parked cars ------------
for a in range(0, 360, 45):
    r = 9.0
    x, z = SQ_C[0] + r * math.sin(math.radians(a)), SQ_C[1] + r * math.cos(math.radians(a))
    s.tmpl("templates/props/bench.json", s.name("Bench"), [x, SQ_TOP, z], yaw=a + 180)
for x, z in [(-46, 32), (46, 32), (-46, 111), (46, 111), (-20, 72), (20, 72), (0, 50), (0, 96)]:
    s.tmpl("templates/city/street_lamp.json", s.name("Lamp"), [x, SQ_TOP, z], yaw=90 if x <= 0 else -90)
for k, x, z, yaw in [("bin", -12, 60, 0), ("bin", 12, 84, 0), ("crate", -38, 100, 10), ("crate_stack", 39, 60, 0),
                     ("bollard", -6, 31, 0), ("bollard", 6, 31, 0), ("barrier_crowd", 30, 95, 90)]:
    F.prop(s, k, x, z, yaw, y=SQ_TOP)
for k, x, z, yaw in [("car_red", -30, 19.5, 90), ("car_taxi", -12, 26.5, -90), ("car_white", 18, 19.5, 90),
                     ("car_blue", 44, 26.5, -90), ("car_black", -52, 26.5, -90)]:
    F.car(s, k, x, z, yaw)

# ---- Townspeople: strolling loops round the fountain and along the square's sides ---------------
loops = {
    "RouteFountain": [(SQ_C[0] + 13 * math.sin(math.radians(a)), SQ_C[1] + 13 * math.cos(math.radians(a)), SQ_TOP)
                      for a in range(0, 360, 45)],
    "RouteWest": [(-42, 36, SQ_TOP), (-42, 106, SQ_TOP), (-36, 108, SQ_TOP), (-36, 38, SQ_TOP)],
    "RouteEast": [(42, 108, SQ_TOP), (42, 38, SQ_TOP), (36, 36, SQ_TOP), (36, 106, SQ_TOP)],
    "RouteNorth": [(-40, 110, SQ_TOP), (40, 110, SQ_TOP), (38, 104, SQ_TOP), (-38, 104, SQ_TOP)],
    "RouteFront": [(-44, 34, SQ_TOP), (44, 34, SQ_TOP), (42, 38, SQ_TOP), (-42, 38, SQ_TOP)],
}
for name, pts in loops.items():
    s.route(name, pts)
walkers = [("RouteFountain", 0.3), ("RouteFountain", 2.6), ("RouteFountain", 5.1), ("RouteWest", 0.4),
           ("RouteWest", 2.3), ("RouteEast", 0.8), ("RouteEast", 2.7), ("RouteNorth", 0.2), ("RouteNorth", 1.9),
           ("RouteFront", 0.5), ("RouteFront", 2.2), ("RouteFountain", 6.6)]
for i, (r, t) in enumerate(walkers):
    s.walker(CIVILIANS[i % 4], "Townsperson%02d" % (i + 1), r, loops[r], t, speed=1.1 + 0.1 * (i % 3), y=SQ_TOP)

# ---- The gang: loiterers at the start, and more drifting in ---------------------------------------
GANG = ["templates/kits/fortify/wanderer_gang_1.json", "templates/kits/fortify/wanderer_gang_2.json"]
for i, (x, z) in enumerate([(-18, 58), (16, 64), (-6, 90), (24, 96), (-30, 80), (8, 44)]):
    s.tmpl(GANG[i % 2], "Gang%02d" % (i + 1), [x, SQ_TOP, z], yaw=s.rnd.choice([0, 60, 150, -120]))
points = F.spawn_points(s, "SpawnPoints", [
    (-44, SQ_TOP, 108, 135), (44, SQ_TOP, 108, -135), (-44, SQ_TOP, 40, 45), (44, SQ_TOP, 40, -45), (0, SQ_TOP, 110, 180)])
s.add({"name": "Spawner", "components": [{
    "type": "spawnerstatic", "enemyspawn": "template:" + GANG[0], "points": points}]})

# ---- The player --------------------------------------------------------------------------------
PLAYER = [0, ROOF + 1.0, 14.0]
s.rig(PLAYER, hud_overrides={"Safe/RangePlate/Value": {"Text": {"enabled": False}},
                             "Safe/EnemyPlate/Value": {"Text": {"enabled": False}}}, gated=True)
player = next(o for o in s.objects if o.get("name") == "Player")
player["overrides"] = {"": {"FPSController": {"rotationY": -14}}}
s.write("roof %.1f; square centre at %.0f, far corners at %.0f" % (
    ROOF, math.dist((0, ROOF + 1.7, 14), (0, 0, SQ_C[1])), math.dist((0, ROOF + 1.7, 14), (x1, 0, z1))))
