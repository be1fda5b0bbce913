"""Writes assets/scenes/mission_06.json: mission 6, "Theif".

A shopping avenue on a bright afternoon. The thief has just ridden off on a stolen motorbike
from the kerb below the firing position; the owner stands where the bike was parked, people
about him turn to look. The bike rides down the avenue's right lane, 66 units out at the start,
to the far crossing, where he would turn off into the side street and be gone (Level9a's escape,
10 units from the corner). After the first shot he opens the throttle; once he is hit the bike
goes down where it is and its wheels spin on.
"""
import math

from scenelib import Scene, PAVE
import roadside as R

s = Scene("mission_06.json", seed=622)
R.no_navigation(s)

# ---- Look: afternoon, a clear sky, a light haze down the avenue -------------------------------
s.look(fogDensity=0.0022, fogColor=(0.70, 0.76, 0.82), ambient=(0.52, 0.55, 0.60), zenith=(0.22, 0.42, 0.78),
       horizon=(0.78, 0.84, 0.90), groundColor=(0.30, 0.29, 0.27), shadowDistance=130)
# High sun from the front right: the facades on the left are lit, shadows fall across the street.
s.sun(rotation=(48, -35, 0), color=(1.0, 0.95, 0.86), intensity=1.25, strength=0.6)
s.ground([0, 130], [420, 520], color="#3b3a36")

# ---- Streets ---------------------------------------------------------------------------------
# The avenue along +z at x = 0 (road -4..4, pavements to +-7), crossings at z = 65 and 199.
CROSS = [65, 199]
R.street_along_z(s, 0, -2, 58, "Avenue")
R.street_along_z(s, 0, 72, 192, "Avenue")
R.street_along_z(s, 0, 206, 266, "Avenue")
for cz in CROSS:
    s.tmpl("templates/city/street_crossing.json", s.name("Crossing"), [0, 0, cz])
    R.street_along_x(s, cz, 7, 67, "SideStreet")
    R.street_along_x(s, cz, -67, -7, "SideStreet")

# ---- Buildings -------------------------------------------------------------------------------
# The firing position: the roof of an office block at the head of the avenue.
R.building(s, "building_office", 0, -10, 0)
ROOF = R.HEIGHTS["building_office"] + R.PARAPET
s.blocks_behind(-2, [(-22.5, "building_apartments"), (-43, "building_brick_mid"), (24.5, "building_brick_mid"),
                    (45, "building_tower")])
mix = ["building_shop", "building_terrace", "building_shop", "building_brick_mid", "building_apartments",
       "building_shop", "building_terrace", "building_office", "building_shop", "building_brick_mid",
       "building_terrace", "building_apartments"]
for side in (-1, 1):
    R.row_along_z(s, 0, 58, side, s.rnd.sample(mix, len(mix)))
    R.row_along_z(s, 72, 192, side, s.rnd.sample(mix, len(mix)) + s.rnd.sample(mix, len(mix)))
    R.row_along_z(s, 206, 266, side, s.rnd.sample(mix, len(mix)))
# Corner blocks of the side streets and the skyline.
for cz in CROSS:
    for sx in (-1, 1):
        for x, k in [(22, "building_brick_mid"), (44, "building_apartments")]:
            w, d = R.SIZES[k]
            R.building(s, k, sx * (x + 4), cz - 7 - d / 2, 0)
            R.building(s, k, sx * (x + 5), cz + 7 + d / 2, 180)
R.building(s, "building_tower", 0, 290, 180)
for x, z, k in [(-50, 40, "building_tower"), (52, 110, "building_tower"), (-58, 150, "building_office"),
                (60, 240, "building_tower"), (-40, 310, "building_tower"), (36, 320, "building_tower"),
                (-85, 230, "building_tower"), (84, 170, "building_office")]:
    R.building(s, k, x, z, s.rnd.choice([0, 90, 180, -90]))

# ---- Street furniture and parked cars --------------------------------------------------------
s.lamps_z(14, 266, step=24, skip=CROSS)
props = [("bench", -6.2, 24, 90), ("bin", -6.3, 30, 0), ("bench", 6.2, 44, -90), ("bin", 6.3, 50, 0),
         ("bollard", 4.6, 57.5, 0), ("bollard", -4.6, 57.5, 0), ("bollard", 4.6, 72.5, 0),
         ("bollard", -4.6, 72.5, 0), ("crate_stack", -6.4, 96, 0), ("crate", -6.2, 98.5, 15),
         ("crate", -6.3, 100.5, -10), ("bench", 6.2, 120, -90), ("bin", 6.3, 127, 0), ("bench", -6.2, 146, 90),
         ("barrier_crowd", 6.3, 166, 90), ("bin", -6.3, 175, 0), ("bench", 6.2, 184, -90),
         ("traffic_cone", -3.2, 140, 0), ("traffic_cone", -3.2, 143, 0), ("traffic_cone", -3.2, 146, 0),
         ("bollard", 4.6, 191.5, 0), ("bollard", -4.6, 191.5, 0)]
for k, x, z, yaw in props:
    s.tmpl("templates/props/%s.json" % k, s.name("Prop"), [x, PAVE, z], yaw=yaw)
# Parked along the left kerb, and a few on the right clear of the bike's lane (x 1.5).
parked = [("car_red", -3.1, 20, 0), ("car_silver", -3.1, 27, 0), ("car_blue", -3.1, 84, 0),
          ("car_white", -3.1, 108, 0), ("car_black", -3.1, 115, 0), ("car_taxi", -3.1, 160, 0),
          ("car_silver", -3.1, 178, 0), ("car_taxi", 3.1, 34, 180), ("car_black", 3.1, 150, 180),
          ("car_silver", 20, 67.1, 90)]
for k, x, z, yaw in parked:
    s.tmpl("templates/vehicles/%s.json" % k, s.name("ParkedCar"), [x, 0, z], yaw=yaw,
           components=[{"type": "NavIgnore"}])
s.tmpl("templates/props/crate_stack.json", "RoofCrates", [3.5, ROOF - 1.0 + 0.15, -5.5], yaw=8)

# ---- People on the pavements -----------------------------------------------------------------
loops = {
    "WalkLeftNear": [(-5.9, 6), (-5.9, 56), (-5.0, 57), (-5.0, 5)],
    "WalkRightNear": [(5.1, 56), (5.1, 8), (6.0, 7), (6.0, 57)],
    "WalkLeftMid": [(-5.9, 75), (-5.9, 188), (-5.0, 189), (-5.0, 74)],
    "WalkRightMid": [(6.0, 188), (6.0, 76), (6.6, 75), (6.6, 189)],
    # Over the zebra on the near side of the crossing and back along its kerb: the road
    # stretches at road height, the corners at pavement height.
    "WalkCrossing": [(-5.5, 60.2), (-4.6, 61.0), (-4.2, 62.2, 0.0), (4.2, 62.2, 0.0), (4.6, 61.0), (5.5, 60.2),
                     (5.5, 59.6), (4.3, 59.6), (3.9, 59.6, 0.0), (-3.9, 59.6, 0.0), (-4.3, 59.6), (-5.5, 59.6)],
}
for name, pts in loops.items():
    s.route(name, pts)
R.walkers(s, loops, [("WalkLeftNear", 0.3), ("WalkRightNear", 2.2), ("WalkLeftMid", 0.2), ("WalkLeftMid", 2.4),
                     ("WalkRightMid", 0.4), ("WalkRightMid", 2.6), ("WalkCrossing", 1.3)])
# The bike's owner and the people who saw it go, at the kerb where it was parked.
R.bystanders(s, loops, [("civilian_3", "WalkRightNear", 0.05, 10), ("civilian_1", "WalkRightNear", 0.12, -60),
                        ("police", "WalkCrossing", 0.5, 160)])

# ---- The thief on the bike -------------------------------------------------------------------
LANE = 1.5
START_Z = 60.0
DEST = (-4.0, 201.5)  # the corner where he turns off into the side street
bike_route = [(LANE, START_Z, 0.0), (LANE, 110, 0.0), (LANE, 160, 0.0), (LANE, 193, 0.0), (-2.0, 199, 0.0),
              (-20, 201.5, 0.0), (-60, 201.5, 0.0), (-60, 120, 0.0), (-20, 40, 0.0)]
s.route("BikeRoute", bike_route)
s.add({"name": "ThiefDestination", "position": [DEST[0], 0.0, DEST[1]]})
thief = R.seated("civilian_2", "Thief", R.BIKE_SEAT, pose="rider")
s.tmpl("templates/vehicles/motorbike.json", "Bike", [LANE, 0, START_Z], components=[
    {"type": "BezierMover", "waypointscontainer": "BikeRoute", "speed": 3.0},
    {"type": "NavIgnore"}],
    # The body's box leans to the left of the wheels: once the bike has a rigid body it tips
    # onto its side instead of standing on its tyres.
    overrides={"": {"BoxCollider": {"center": [0.32, 0.6, 0], "size": [0.5, 1.1, 2.1]}}},
    children=[thief])
s.add({"name": "BikeWheels", "components": [
    {"type": "Bike", "bike": "Bike", "tire1": "Bike/Wheel_Front", "tire2": "Bike/Wheel_Back", "rider": "Bike/Thief"}]})
s.script("MissionScript", {"type": "Level9a", "target": "Bike/Thief", "destination": "ThiefDestination",
                           "bike": "Bike"})

# ---- The firing position ---------------------------------------------------------------------
PLAYER = [0, ROOF + 1.0, -4.0]
s.rig(PLAYER, enemy="Bike/Thief", camera_pos=[0, ROOF + 2, -1])
R.aim_view(s, down=14)

eye = (PLAYER[0], PLAYER[1] + 0.7, PLAYER[2])
s.write("start %.0f, escape at about %.0f" % (
    math.dist(eye, (LANE, 1.3, START_Z)),
    math.dist(eye, (LANE, 1.3, DEST[1] - 10))))
