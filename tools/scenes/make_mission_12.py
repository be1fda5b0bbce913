"""Writes assets/scenes/mission_12.json: mission 12, "Cleaning up the city".

Early evening on the boulevard along the city park. The firing position is the roof of the
office block across the boulevard's west end; the park lies to the right of the boulevard, and
on its left stands the hotel where the two brothers are expected. Their open-top car has just
turned onto the boulevard below and drives east with the two of them in front; when it draws up
at the hotel door (Level7 on the car, 2 units from the door) they are out of reach. The first
shot makes the driver hurry. Both must die: 20 points.
"""
import math

from scenelib import Scene, PAVE
import roadside as R

s = Scene("mission_12.json", seed=1212)
R.no_navigation(s)
ROADS = R.ROADS

# ---- Look: early evening, the sun low in the west, lamps coming on -------------------------
s.look(fogDensity=0.0040, fogColor=(0.55, 0.47, 0.50), ambient=(0.38, 0.38, 0.47), zenith=(0.12, 0.16, 0.34),
       horizon=(0.90, 0.56, 0.38), groundColor=(0.18, 0.16, 0.17), shadowDistance=130)
s.sun(rotation=(14, 62, 0), color=(1.0, 0.68, 0.45), intensity=1.05, strength=0.7)
s.ground([0, 60], [520, 460], color="#33312e")
LAWN_Y, PATH_Y = -0.11, -0.07  # the tops of the lawn and of its paths
# The park: a lawn a little above the ground, inside the streets round it.
s.tmpl("templates/surface.json", "Park", [0, -0.36, 47], scale=[300, 0.5, 68],
       overrides={"": {"MeshRenderer": {"material": {"color": "#3f5230"}}}})["static"] = True

# ---- Streets ---------------------------------------------------------------------------------
# The near street along x at z = 6 (in front of the tower row) and the boulevard at z = 90.
NEAR_Z, BLVD_Z = 6, 90
R.street_along_x(s, NEAR_Z, -180, 180, "NearStreet")
R.street_along_x(s, BLVD_Z, -110, 190, "Boulevard")
for x in (-90, 0, 90):
    # Paths across the park from the near street to the boulevard, people on them.
    s.tmpl("templates/surface.json", s.name("ParkPath"), [x, -0.32, 47], scale=[3.0, 0.5, 68],
           overrides={"": {"MeshRenderer": {"material": {"color": "#8d8575"}}}})["static"] = True

# ---- Buildings -------------------------------------------------------------------------------
TOWER = (0, -12)
R.building(s, "building_tower", TOWER[0], TOWER[1], 0)
# The firing position: the roof of an office block across the boulevard's west end.
FIRING = (-128.0, BLVD_Z)
R.building(s, "building_office", FIRING[0], FIRING[1], 90)
FIRING_ROOF = R.HEIGHTS["building_office"] + R.PARAPET
x = -12.0
for k in ["building_office", "building_apartments", "building_brick_mid", "building_tower", "building_office"]:
    w, d = R.SIZES[k]
    R.building(s, k, x - w / 2, NEAR_Z - 7 - d / 2, 0)
    x -= w + 1.0
x = 12.0
for k in ["building_apartments", "building_office", "building_tower", "building_brick_mid", "building_apartments"]:
    w, d = R.SIZES[k]
    R.building(s, k, x + w / 2, NEAR_Z - 7 - d / 2, 0)
    x += w + 1.0
# The far side of the boulevard: the hotel, with its neighbours either side.
HOTEL_X = 60.0
R.building(s, "building_office", HOTEL_X, BLVD_Z + 7 + 8, 180)
far = ["building_brick_mid", "building_shop", "building_apartments", "building_terrace", "building_office",
       "building_shop", "building_brick_mid", "building_tower"]
x = HOTEL_X - 12 - 1.0
for k in s.rnd.sample(far, len(far)) + s.rnd.sample(far, len(far)):
    w, d = R.SIZES[k]
    if x - w < -106:
        break
    R.building(s, k, x - w / 2, BLVD_Z + 7 + d / 2, 180)
    x -= w + 0.8
x = HOTEL_X + 12 + 1.0
for k in s.rnd.sample(far, len(far)):
    w, d = R.SIZES[k]
    if x + w > 170:
        break
    R.building(s, k, x + w / 2, BLVD_Z + 7 + d / 2, 180)
    x += w + 0.8
for x, z, k in [(-40, 150, "building_tower"), (20, 160, "building_tower"), (90, 150, "building_tower"),
                (-110, 140, "building_office"), (140, 170, "building_tower"), (-160, 60, "building_tower"),
                (170, 50, "building_tower")]:
    R.building(s, k, x, z, s.rnd.choice([0, 90, 180, -90]))

# ---- The park: trees, benches, lamps ---------------------------------------------------------
for i in range(34):
    tx = s.rnd.uniform(-140, 140)
    tz = s.rnd.uniform(20, 76)
    if any(abs(tx - px) < 4 for px in (-90, 0, 90)):
        continue
    s.tmpl(ROADS + "tree_%d.json" % s.rnd.randint(1, 3), s.name("ParkTree"), [tx, LAWN_Y, tz],
           yaw=s.rnd.choice([0, 70, 140, 210]))
for x in (-90, 0, 90):
    for z in (30, 52, 70):
        s.tmpl("templates/props/bench.json", s.name("Bench"), [x + 2.6, LAWN_Y, z], yaw=-90)
    s.tmpl("templates/props/bin.json", s.name("Bin"), [x - 2.4, LAWN_Y, 41], yaw=0)
# Lamps along the boulevard's near pavement and the hotel's side.
for x in range(-100, 160, 26):
    s.tmpl("templates/city/street_lamp.json", s.name("Lamp"), [x, PAVE, BLVD_Z - 6.3], yaw=0)
    s.tmpl("templates/city/street_lamp.json", s.name("Lamp"), [x + 13, PAVE, BLVD_Z + 6.3], yaw=180)
# The hotel's door: bollards and a planter of crates, cars of the people already there.
for dx in (-5, -3, 3, 5):
    s.tmpl("templates/props/bollard.json", s.name("Bollard"), [HOTEL_X + dx, PAVE, BLVD_Z + 4.6])
parked = [("car_black", HOTEL_X - 12, BLVD_Z + 3.1, 90), ("car_silver", HOTEL_X + 14, BLVD_Z + 3.1, 90),
          ("car_white", -40, BLVD_Z + 3.1, 90), ("car_red", -70, NEAR_Z - 3.1, -90),
          ("car_taxi", 30, NEAR_Z - 3.1, -90), ("car_blue", 110, BLVD_Z + 3.1, 90)]
for k, x, z, yaw in parked:
    s.tmpl("templates/vehicles/%s.json" % k, s.name("ParkedCar"), [x, 0, z], yaw=yaw,
           components=[{"type": "NavIgnore"}])

# ---- Traffic on the boulevard's far lane (westbound), round behind the hotel row ------------
far_lane = BLVD_Z + 2.0
WEST = -112.0  # the gap between the firing block and the hotel row
s.route("WestboundLoop", [(190, far_lane, 0.0), (WEST, far_lane, 0.0), (WEST, 150, 0.0), (200, 150, 0.0)])
for i, t in enumerate((0.15, 0.5, 0.85, 2.4)):
    a, b = ((190, far_lane), (WEST, far_lane)) if t < 1 else ((WEST, 150), (200, 150))
    f = t - int(t)
    R.vehicle(s, "templates/vehicles/%s.json" % ["car_taxi", "car_blue", "car_silver", "car_white"][i],
              s.name("Traffic"), [a[0] + (b[0] - a[0]) * f, 0, a[1] + (b[1] - a[1]) * f], "WestboundLoop",
              speed=2.6, time=t, yaw=-90)

# ---- People -----------------------------------------------------------------------------------
loops = {
    "ParkPathWest": [(-90.6, 14), (-90.6, 82), (-89.4, 82), (-89.4, 14)],
    "ParkPathMid": [(-0.6, 82), (-0.6, 14), (0.6, 14), (0.6, 82)],
    "ParkPathEast": [(89.4, 14), (89.4, 82), (90.6, 82), (90.6, 14)],
    "HotelPavement": [(20, BLVD_Z + 5.2), (110, BLVD_Z + 5.2), (110, BLVD_Z + 6.2), (20, BLVD_Z + 6.2)],
    "NearPavement": [(-60, BLVD_Z - 5.4), (40, BLVD_Z - 5.4), (40, BLVD_Z - 6.0), (-60, BLVD_Z - 6.0)],
}
for name, pts in loops.items():
    s.route(name, pts, y=PATH_Y if name.startswith("Park") else PAVE)
park_walkers = [("ParkPathWest", 0.3), ("ParkPathWest", 2.2), ("ParkPathMid", 0.6), ("ParkPathMid", 2.5),
                ("ParkPathEast", 0.4), ("ParkPathEast", 2.7)]
for i, (r, t) in enumerate(park_walkers):
    s.walker(R.CIVILIANS[i % 4], s.name("Stroller"), r, loops[r], t, y=PATH_Y)
R.walkers(s, loops, [("HotelPavement", 0.2), ("HotelPavement", 2.4), ("NearPavement", 0.5), ("NearPavement", 0.9),
                     ("NearPavement", 2.3)])
# The people waiting for them at the hotel door scatter at the first shot.
R.bystanders(s, loops, [("civilian_3", "HotelPavement", 0.44, 180), ("civilian_1", "HotelPavement", 0.47, 150),
                        ("police", "HotelPavement", 0.36, 200)])

# ---- The brothers' car --------------------------------------------------------------------
LANE_Z = BLVD_Z - 2.0
START_X = -62.0
DOOR = (HOTEL_X, LANE_Z)
car_route = [(START_X, LANE_Z, 0.0), (0, LANE_Z, 0.0), (HOTEL_X, LANE_Z, 0.0), (150, LANE_Z, 0.0),
             (196, LANE_Z, 0.0), (205, 150, 0.0), (WEST, 150, 0.0), (WEST, LANE_Z, 0.0)]
s.route("BrothersRoute", car_route)
s.add({"name": "HotelDoor", "position": [DOOR[0], 0.0, DOOR[1]]})
brothers = [R.seated("civilian_3", "Driver", R.CAR_SEATS["driver"], damage={"car": "BrothersCar"}),
            R.seated("civilian_1", "Brother", R.CAR_SEATS["passenger"], damage={"car": "BrothersCar"}),
            # The script rides with the car: Level7 measures from its own object to the door.
            {"name": "MissionScript", "components": [
                {"type": "Level7", "destination": "HotelDoor", "car": "BrothersCar"}]}]
R.vehicle(s, ROADS + "open_car_black.json", "BrothersCar", [START_X, 0, LANE_Z], "BrothersRoute", speed=2.0,
          yaw=90, children=brothers)

# ---- The firing position -----------------------------------------------------------------
PLAYER = [FIRING[0] + 6.5, FIRING_ROOF + 1.0, FIRING[1]]
s.rig(PLAYER, enemy="BrothersCar/Driver", camera_pos=[FIRING[0] + 3.0, FIRING_ROOF + 2.0, FIRING[1]])
R.aim_view(s, yaw=90, down=14)

eye = (PLAYER[0], PLAYER[1] + 0.7, PLAYER[2])
s.write("start %.0f, door %.0f" % (math.dist(eye, (START_X, 1.2, LANE_Z)), math.dist(eye, (DOOR[0], 1.2, DOOR[1]))))
