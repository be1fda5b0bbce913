"""Writes assets/scenes/mission_07.json: mission 7, "Hostage Situation".

A highway out of town at midday, traffic crawling in both directions. The firing position is on
the overpass that crosses it. A stolen open-top car pulls away in the middle lane below, the
criminal at the wheel and the owner beside him as his hostage. He is heading for the exit past
the sign gantry; once he is within 10 units of the exit (Level9a) he is gone with her. The first
shot makes him put his foot down. Hits on the hostage do her no harm.
"""
import math

from scenelib import Scene
import roadside as R

s = Scene("mission_07.json", seed=708)
R.no_navigation(s)
ROADS = R.ROADS

# ---- Look: midday under a high, thin overcast ---------------------------------------------
s.look(fogDensity=0.0042, fogColor=(0.72, 0.75, 0.78), ambient=(0.56, 0.58, 0.62), zenith=(0.38, 0.52, 0.74),
       horizon=(0.80, 0.83, 0.86), groundColor=(0.30, 0.33, 0.25), shadowDistance=110)
s.sun(rotation=(58, 150, 0), color=(1.0, 0.97, 0.9), intensity=1.1, strength=0.5)
s.ground([0, 200], [700, 900], color="#4b5a37")

# ---- The highway and the overpass --------------------------------------------------------
Z0, Z1 = -120, 640
R.highway(s, 0, Z0, Z1, lamp_every=2, trees=False)
s.tmpl(ROADS + "overpass.json", "Overpass", [0, 0, 0])
# Trees along both verges where the player can see them, in loose clumps.
for side in (-1, 1):
    z = -30.0
    while z < 420:
        for k in range(s.rnd.randint(1, 3)):
            kind = "tree_%d" % s.rnd.randint(1, 3)
            x = side * (18 + s.rnd.uniform(0, 14))
            s.tmpl(ROADS + kind + ".json", s.name("Tree"), [x, 0, z + s.rnd.uniform(-4, 4)],
                   yaw=s.rnd.choice([0, 70, 140, 210]))
        z += s.rnd.uniform(20, 38)
s.tmpl(ROADS + "sign_gantry.json", "Gantry", [0, 0, 150])
s.tmpl(ROADS + "sign_exit.json", "ExitSign", [14.4, 0, 196])
s.tmpl(ROADS + "sign_speed.json", "SpeedSign", [14.2, 0, 70])
s.tmpl(ROADS + "sign_warning.json", "WarningSign", [-14.2, 0, 120], yaw=180)
s.tmpl(ROADS + "sign_speed.json", "SpeedSignBack", [-14.2, 0, 240], yaw=180)
# The town behind the overpass and farms beyond the fields, to close the horizon.
for x, z, k in [(-70, -40, "building_office"), (-95, -10, "building_tower"), (75, -30, "building_apartments"),
                (100, 10, "building_tower"), (-120, 60, "building_brick_mid"), (130, 90, "building_terrace"),
                (-150, 260, "building_shop"), (160, 300, "building_brick_mid")]:
    R.building(s, k, x, z, s.rnd.choice([0, 90, 180, -90]))

# ---- Traffic: two loops, each out on one carriageway and back on the other ----------------
# The stolen car's lane (+x, middle) has nothing ahead of it.
LOOP_Z0, LOOP_Z1 = Z0 + 20, Z1 - 20
colours = ["car_blue", "car_silver", "car_white", "car_black", "car_taxi", "car_red"]
n = 0
for lane in (0, 2):
    name = "TrafficLane%d" % lane
    pts = R.traffic_loop(s, name, R.lane_x(1, lane), R.lane_x(-1, lane), LOOP_Z0, LOOP_Z1)
    for t in (0.25, 0.62, 3.3, 3.75):
        seg = int(t)
        a, b = pts[seg], pts[(seg + 1) % len(pts)]
        f = t - seg
        x, z = a[0] + (b[0] - a[0]) * f, a[1] + (b[1] - a[1]) * f
        R.vehicle(s, "templates/vehicles/%s.json" % colours[n % len(colours)], s.name("Traffic"), [x, 0, z],
                  name, speed=3.0 if lane == 2 else 3.4, time=t, yaw=0 if seg < 2 else 180)
        n += 1

# ---- The stolen car, the criminal and the hostage ----------------------------------------
LANE = R.lane_x(1, 1)
START_Z = 62.0
EXIT = (LANE + 2.0, 226.0)
car_route = [(LANE, START_Z, 0.0), (LANE, 300, 0.0), (LANE, 600, 0.0), (R.lane_x(-1, 1), 612, 0.0),
             (R.lane_x(-1, 1), -90, 0.0), (LANE, -100, 0.0)]
s.route("StolenCarRoute", car_route)
s.add({"name": "ExitPoint", "position": [EXIT[0], 0.0, EXIT[1]]})
criminal = R.seated("terrorist", "Criminal", R.CAR_SEATS["driver"], damage={"car": "StolenCar"})
hostage = R.seated("civilian_4", "Hostage", R.CAR_SEATS["passenger"], harmless=True)
R.vehicle(s, ROADS + "open_car_red.json", "StolenCar", [LANE, 0, START_Z], "StolenCarRoute", speed=3.0,
          children=[criminal, hostage])
s.script("MissionScript", {"type": "Level9a", "target": "StolenCar/Criminal", "destination": "ExitPoint",
                           "bike": "StolenCar"})

# ---- People on the overpass --------------------------------------------------------------
walk = {"OverpassWalk": [(-26, -2.6), (26, -2.6), (26.5, -1.6), (-26.5, -1.6)]}
s.route("OverpassWalk", walk["OverpassWalk"], y=9.0)
for i, t in enumerate((0.3, 2.4)):
    s.walker(R.CIVILIANS[i + 1], s.name("Walker"), "OverpassWalk", walk["OverpassWalk"], t, speed=0.6, y=9.0)

# ---- The firing position -----------------------------------------------------------------
PLAYER = [4.0, 9.0 + 1.0, 1.2]
s.rig(PLAYER, enemy="StolenCar/Criminal", camera_pos=[4.0, 11.0, -1.0])
R.aim_view(s, down=5)

eye = (PLAYER[0], PLAYER[1] + 0.7, PLAYER[2])
s.write("start %.0f, escape at about %.0f" % (math.dist(eye, (LANE, 1.2, START_Z)),
                                              math.dist(eye, (LANE, 1.2, EXIT[1] - 10))))
