"""Writes assets/scenes/mission_15.json: mission 15, "Drugs".

Dusk on the highway into town. The firing position is the roof of a roadside block beside the
road; the drug lord's convoy has just passed below it on the near carriageway, heading south for
the town: a black saloon in front, the open-top car with the drug lord in the back behind it,
another saloon at the rear. At the sign gantry by the town's first junction (the destination;
Level7 on the middle car, 15 units in this scene) they are gone. The first shot makes all three
speed up (Level10).
"""
import math

from scenelib import Scene
import roadside as R

s = Scene("mission_15.json", seed=1515)
R.no_navigation(s)
ROADS = R.ROADS

# ---- Look: dusk, the sun just down behind the firing position -----------------------------
s.look(fogDensity=0.0046, fogColor=(0.46, 0.36, 0.40), ambient=(0.34, 0.33, 0.44), zenith=(0.08, 0.10, 0.24),
       horizon=(0.84, 0.44, 0.30), groundColor=(0.16, 0.14, 0.15), shadowDistance=110)
s.sun(rotation=(9, 100, 0), color=(1.0, 0.56, 0.36), intensity=0.9, strength=0.65)
s.ground([0, 60], [700, 800], color="#3c4630")

# ---- The highway ----------------------------------------------------------------------------
Z0, Z1 = -320, 480
R.highway(s, 0, Z0, Z1, lamp_every=1, trees=False)
s.tmpl(ROADS + "sign_gantry.json", "Gantry", [0, 0, 10], yaw=180)
s.tmpl(ROADS + "sign_speed.json", "SpeedSign", [14.2, 0, 90])
s.tmpl(ROADS + "sign_exit.json", "ExitSign", [-14.4, 0, -40], yaw=180)
s.tmpl(ROADS + "sign_warning.json", "WarningSign", [14.2, 0, 40])
# Trees: a belt along the far verge, and clumps on the near side kept out of the line of fire.
for side, band in ((1, (18, 40)), (-1, (18, 26))):
    z = -150.0
    while z < 330:
        if side < 0 and -90 < z < 200:
            z += 30
            continue
        for k in range(s.rnd.randint(1, 3)):
            x = side * s.rnd.uniform(*band)
            s.tmpl(ROADS + "tree_%d.json" % s.rnd.randint(1, 3), s.name("Tree"), [x, 0, z + s.rnd.uniform(-5, 5)],
                   yaw=s.rnd.choice([0, 70, 140, 210]))
        z += s.rnd.uniform(12, 26)

# ---- The roadside blocks and the town beyond the junction ----------------------------------
FIRING = (-26.0, 210.0)
R.building(s, "building_brick_mid", FIRING[0] - 7, FIRING[1], 90)
ROOF = R.HEIGHTS["building_brick_mid"] + R.PARAPET
for x, z, k, yaw in [(-40, 184, "building_terrace", 90), (-42, 236, "building_apartments", 90),
                     (-38, 258, "building_shop", 90), (-48, 160, "building_office", 90),
                     (-60, -110, "building_tower", 0), (-30, -150, "building_office", 0),
                     (40, -130, "building_tower", 0), (70, -95, "building_apartments", -90),
                     (-34, -80, "building_brick_mid", 90), (34, -60, "building_terrace", -90),
                     (-110, 110, "building_brick_mid", 90), (90, 160, "building_terrace", -90)]:
    R.building(s, k, x, z, yaw)
# Cars parked in front of the blocks.
for k, x, z, yaw in [("car_white", -22.5, 190, 180), ("car_red", -22.5, 228, 180)]:
    s.tmpl("templates/vehicles/%s.json" % k, s.name("ParkedCar"), [x, 0, z], yaw=yaw,
           components=[{"type": "NavIgnore"}])

# ---- Traffic: northbound on the far carriageway, round and back southbound behind the convoy --
loop = R.traffic_loop(s, "TrafficFar", R.lane_x(1, 2), R.lane_x(-1, 2), Z0 + 20, Z1 - 20)
for i, t in enumerate((0.1, 0.35, 0.62, 0.88, 3.05)):
    seg = int(t)
    a, b = loop[seg], loop[(seg + 1) % len(loop)]
    f = t - seg
    R.vehicle(s, "templates/vehicles/%s.json" % ["car_silver", "car_blue", "car_white", "car_taxi", "car_red"][i],
              s.name("Traffic"), [a[0] + (b[0] - a[0]) * f, 0, a[1] + (b[1] - a[1]) * f], "TrafficFar",
              speed=3.3, time=t, yaw=0 if seg < 2 else 180)

# ---- The convoy -------------------------------------------------------------------------------
LANE = R.lane_x(-1, 1)
TOP, BOTTOM = 440.0, -280.0
MIDDLE_Z = 150.0
GAP = 11.0
s.route("ConvoyRoute", [(LANE, TOP, 0.0), (LANE, BOTTOM, 0.0), (LANE - 30, BOTTOM - 40, 0.0),
                        (LANE - 30, TOP + 40, 0.0)])
DEST = (LANE, 0.0)
s.add({"name": "ConvoyDestination", "position": [DEST[0], 0.0, DEST[1]]})


def convoy_car(template, name, z, children=None):
    # A route segment with short tangent handles eases in and out: the share of its length
    # reached at parameter t is 3t^2 - 2t^3. Solve for the parameter that puts the car at z.
    f = (TOP - z) / (TOP - BOTTOM)
    lo, hi = 0.0, 1.0
    for _ in range(40):
        t = (lo + hi) / 2
        lo, hi = (t, hi) if 3 * t * t - 2 * t ** 3 < f else (lo, t)
    return R.vehicle(s, template, name, [LANE, 0, z], "ConvoyRoute", speed=3.0, time=round(t, 5), yaw=180,
                     children=children)


convoy_car("templates/vehicles/car_black.json", "LeadCar", MIDDLE_Z - GAP)
convoy_car(ROADS + "open_car_black.json", "MiddleCar", MIDDLE_Z, children=[
    R.seated("terrorist", "Bodyguard", R.CAR_SEATS["driver"], harmless=True),
    R.seated("civilian_3", "DrugLord", R.CAR_SEATS["rear_right"], damage={"car": "MiddleCar"}),
    # Level7 rides with the car it watches: it measures from its own object to the destination.
    {"name": "MissionScript", "components": [
        {"type": "Level7", "destination": "ConvoyDestination", "car": "MiddleCar"}]}])
convoy_car("templates/vehicles/car_black.json", "RearCar", MIDDLE_Z + GAP)
s.script("ConvoyScript", {"type": "Level10", "Destinaton": "ConvoyDestination", "car1": "LeadCar",
                          "car2": "MiddleCar", "car3": "RearCar"})

# ---- The firing position -----------------------------------------------------------------
PLAYER = [FIRING[0] - 1.0, ROOF + 1.0, FIRING[1] - 7.6]
s.rig(PLAYER, enemy="MiddleCar/DrugLord", camera_pos=[FIRING[0] - 4.0, ROOF + 2.0, FIRING[1] - 4.0])
R.aim_view(s, yaw=165, down=9)

eye = (PLAYER[0], PLAYER[1] + 0.7, PLAYER[2])
s.write("start %.0f, escape at about %.0f" % (
    math.dist(eye, (LANE, 1.2, MIDDLE_Z)),
    math.dist(eye, (LANE, 1.2, DEST[1] + 15))))
