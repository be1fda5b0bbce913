"""Writes assets/scenes/mission_01.json: mission 1, "Terrorist Attack".

A city block at dusk seen from a rooftop at the head of the main street; the terrorist walks up
the right pavement toward an office door among passers-by and bystanders."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scenelib import CIVILIANS, PAVE, Scene  # noqa: E402

s = Scene("mission_01.json", seed=301)

# ---- Look: dusk --------------------------------------------------------------------------------
s.look()
# A low sun behind the firing position, along the street: long shadows down it.
s.sun()
s.ground((0, 150), (420, 520))

# ---- Streets -----------------------------------------------------------------------------------
# Main street along +z (x = 0): roads x -4..4, pavements to +-7 (0.15 high).
CROSS_Z = [5, 119, 233]


def street_along_z(z0, z1, prefix):
    z, i = z0 + 10, 0
    while z - 10 < z1 - 0.01:
        s.tmpl("templates/city/street_straight.json", "%s%02d" % (prefix, i), [0, 0, z])
        z += 20
        i += 1


for i, cz in enumerate(CROSS_Z):
    s.tmpl("templates/city/street_crossing.json", "Crossing%d" % i, [0, 0, cz])
    for k, x in enumerate([-17, -37, -57, 17, 37, 57]):
        s.tmpl("templates/city/street_straight.json", "Cross%dStreet%d" % (i, k), [x, 0, cz], yaw=90)
street_along_z(12, 112, "MainStreetA")
street_along_z(126, 226, "MainStreetB")
street_along_z(240, 280, "MainStreetC")

# ---- Buildings ---------------------------------------------------------------------------------
SIZES = {"building_shop": (12, 10), "building_terrace": (9, 12), "building_brick_mid": (18, 14),
         "building_apartments": (18, 16), "building_office": (24, 16), "building_tower": (20, 20)}
ROW = ["building_apartments", "building_shop", "building_brick_mid", "building_terrace",
       "building_office", "building_shop", "building_apartments", "building_terrace", "building_brick_mid"]


building = s.building


def row_along_z(z0, z1, side, first=None):
    """Buildings fronting the main street between z0 and z1 on side -1 (left) or +1 (right)."""
    z = z0 + 0.5
    kinds = ([first] if first else []) + s.rnd.sample(ROW, len(ROW))
    for k in kinds:
        w, d = SIZES[k]
        if z + w > z1 - 0.5:
            continue
        building(k, side * (7 + d / 2), z + w / 2, -90 * side)
        z += w + 0.6


# The firing position: the roof edge of a six-storey block at the head of the main street.
# The firing position stands 0.9 above the height scenelib gives for the block.
PLAYER_ROOF = building("building_brick_mid", 0, -9, 0) + 0.9
for x, k in [(-20, "building_apartments"), (-41, "building_tower"), (23, "building_office"),
             (45.5, "building_apartments")]:
    w, d = SIZES[k]
    building(k, x, -2 - d / 2, 0)
for side in (-1, 1):
    row_along_z(240, 280, side)
    row_along_z(126, 226, side)
row_along_z(12, 112, -1)
# The terrorist's goal: an office at the near corner of the second crossing, door on the street.
row_along_z(12, 87, 1)
dest_z = 87.5 + 12  # the office's door is the middle of its front
building("building_office", 7 + 8, dest_z, -90)
# The far end of the street, and the cross streets' fronts.
building("building_tower", 0, 290 + 10, 180)
for cz in CROSS_Z[1:]:
    for sx in (-1, 1):
        for x, k in [(31, "building_brick_mid"), (52, "building_apartments")]:
            w, d = SIZES[k]
            building(k, sx * x, cz - 7 - d / 2, 0)
            building(k, sx * (x + 1), cz + 7 + d / 2, 180)
# Skyline behind the blocks.
for x, z, k in [(-52, 60, "building_tower"), (50, 85, "building_tower"), (-60, 170, "building_tower"),
                (58, 190, "building_office"), (-35, 320, "building_tower"), (34, 330, "building_tower"),
                (-80, 260, "building_tower"), (80, 280, "building_tower"), (-75, 110, "building_office"),
                (72, 140, "building_tower")]:
    building(k, x, z, s.rnd.choice([0, 90, 180, -90]))

# ---- Street furniture --------------------------------------------------------------------------
n = 0
for z in range(20, 280, 22):
    if any(abs(z - cz) < 9 for cz in CROSS_Z):
        continue
    n += 1
    s.tmpl("templates/city/street_lamp.json", "LampL%02d" % n, [-6.3, 0.15, z], yaw=90)
    s.tmpl("templates/city/street_lamp.json", "LampR%02d" % n, [6.3, 0.15, z + 11], yaw=-90)
props = [("bench", -6.2, 34, 90), ("bin", -6.3, 40, 0), ("bench", 6.2, 58, -90), ("bin", 6.3, 63, 0),
         ("bollard", 4.6, 112.5, 0), ("bollard", 4.6, 125.5, 0), ("bollard", -4.6, 112.5, 0),
         ("bollard", -4.6, 125.5, 0), ("bench", 6.2, 152, -90), ("bin", 6.3, 160, 0),
         ("bench", -6.2, 171, 90), ("crate_stack", 6.4, 204, 0), ("crate", 6.3, 206, 20),
         ("barrier_concrete", -3, 228, 0), ("barrier_concrete", 0, 228.3, 0), ("traffic_cone", 2.5, 228, 0),
         ("bench", -6.2, 92, 90), ("bin", 6.3, 100, 0), ("bin", -6.3, 188, 0)]
for i, (k, x, z, yaw) in enumerate(props):
    s.tmpl("templates/props/%s.json" % k, "Prop%02d" % i, [x, 0.15, z], yaw=yaw)
cars = [("car_red", -3.0, 45, 0), ("car_silver", -3.0, 51, 0), ("car_taxi", 3.0, 76, 180),
        ("car_blue", -3.0, 98, 0), ("car_black", 3.0, 142, 180), ("car_white", -3.0, 160, 0),
        ("car_taxi", -1.2, 119, 90), ("car_silver", 3.0, 188, 180), ("car_red", -3.0, 210, 0),
        ("car_black", 3.0, 30, 180)]
for i, (k, x, z, yaw) in enumerate(cars):
    s.tmpl("templates/vehicles/%s.json" % k, "ParkedCar%02d" % i, [x, 0, z], yaw=yaw,
           components=[{"type": "NavIgnore"}])
# Something of the roof beside the firing position.
s.tmpl("templates/props/crate_stack.json", "RoofCrates", [-2.8, PLAYER_ROOF, -4.2], yaw=12)

# ---- Routes and people -------------------------------------------------------------------------
# Loops along the pavements: up one edge, back along the other.
loops = {
    "RouteLeftNear": [(-5.9, 16), (-5.9, 108), (-4.9, 109), (-4.9, 15)],
    "RouteRightNear": [(5.0, 110), (5.0, 16), (6.0, 15), (6.0, 109)],
    "RouteLeftFar": [(-5.9, 130), (-5.9, 222), (-4.9, 223), (-4.9, 129)],
    "RouteRightFar": [(6.1, 222), (6.1, 150), (6.6, 149), (6.6, 223)],
    "RouteCrossing": [(-6, 113.5), (6, 113.5), (6.5, 124.5), (-6.5, 124.5)],
}
for name, pts in loops.items():
    s.route(name, pts)
walkers = [("RouteLeftNear", 0.2), ("RouteLeftNear", 0.9), ("RouteLeftNear", 2.4), ("RouteRightNear", 0.5),
           ("RouteRightNear", 2.1), ("RouteLeftFar", 0.3), ("RouteLeftFar", 2.2), ("RouteLeftFar", 2.7),
           ("RouteRightFar", 0.6), ("RouteRightFar", 2.5), ("RouteCrossing", 0.4), ("RouteCrossing", 2.3)]
for i, (r, t) in enumerate(walkers):
    x, z = Scene.at(loops[r], t)
    name = "Passerby%02d" % (i + 1)
    s.person(CIVILIANS[i % 4], name, [x, PAVE, z], harmless=True, components=[
        {"type": "BezierMover", "waypointscontainer": r, "speed": 0.5, "time": t},
        {"type": "Gait", "choosesClip": False},
        {"type": "Crowd", "crowds": name},
        {"type": "NavIgnore"}])
# Bystanders: they stand about until the first shot, then run for it a second later.
stands = [("RouteLeftNear", 1.05, "civilian_3"), ("RouteRightNear", 0.1, "civilian_2"),
          ("RouteCrossing", 1.5, "police"), ("RouteCrossing", 3.5, "police"),
          ("RouteLeftFar", 0.6, "civilian_1"), ("RouteRightFar", 0.2, "civilian_4"),
          ("RouteRightNear", 1.3, "civilian_1")]
for i, (r, t, outfit) in enumerate(stands):
    x, z = Scene.at(loops[r], t)
    name = "Bystander%02d" % (i + 1)
    s.person(outfit, name, [x, PAVE, z], yaw=s.rnd.choice([30, 90, -60, 160]), harmless=True, components=[
        {"type": "BezierMover", "waypointscontainer": r, "speed": 2.0, "time": t},
        {"type": "Gait", "choosesClip": False},
        {"type": "AiChanger", "People": name},
        {"type": "NavIgnore"}])

# The terrorist: up the right pavement toward the office's door.
T_START = 172.0
tpts = [(5.0, T_START), (5.0, 126.5), (5.0, 123.5, 0.0), (5.0, 114.5, 0.0), (5.0, 111.5), (5.0, dest_z + 5),
        (7.35, dest_z)]
s.route("TerroristRoute", tpts)
s.add({"name": "TerroristDestination", "position": [7.35, PAVE, round(dest_z, 3)]})
s.person("terrorist", "Terrorist", [5.0, PAVE, T_START], yaw=180, components=[
    {"type": "BezierMover", "waypointscontainer": "TerroristRoute", "speed": 1.05},
    {"type": "Gait"},
    {"type": "NavIgnore"}])
s.script("MissionScript", {"type": "Level1", "target": "Terrorist", "destination": "TerroristDestination"})

# ---- The firing position, the bullet camera, the HUD -------------------------------------------
s.rig([0, PLAYER_ROOF + 1.0, -3.0], enemy="Terrorist", camera_pos=[0, PLAYER_ROOF + 2, 0])

eye = (0, PLAYER_ROOF + 1.7, -3.0)
s.write("destination z %g, start distance %.1f, end distance %.1f" % (
    dest_z, math.dist(eye, (5, PAVE, T_START)), math.dist(eye, (7.35, PAVE, dest_z))))
