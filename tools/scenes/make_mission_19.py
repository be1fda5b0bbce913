"""Writes assets/scenes/mission_19.json: mission 19, "No Way Out".

A grey morning in the old dock district. Across a gravel lot from the player's roof a
warehouse stands on the quay road; three cars come along the road, pull in at its kerb one
behind the other, and the terrorists inside walk out of the open bay, one to each car, and
ride off east along the quay. The lead car escapes at the end of the road, 180 units out.

Each car carries its own pick-up script (it hears its stop marker and the end marker). The stop
markers sit at the kerb, where only a car pulling in touches them; the cars pass each other's
in the middle of the road.
"""
import math

from scenelib import PAVE, Scene
from warehouse_yard import KIT, inline

s = Scene("mission_19.json", seed=1901)
s.look(fogDensity=0.0045, fogColor=(0.60, 0.63, 0.66), ambient=(0.50, 0.52, 0.56), zenith=(0.36, 0.42, 0.50),
       horizon=(0.70, 0.72, 0.74), groundColor=(0.26, 0.26, 0.25), shadowDistance=200)
s.sun(rotation=(34, 60, 0), color=(0.92, 0.93, 0.95), intensity=0.95, strength=0.45)
s.ground((20, -45), (420, 170), color="#4a4740", y=-0.25)
# The harbour water behind the quay, a little below the road.
s.tmpl("templates/surface.json", "Water", [20, -0.9, 95], scale=[420, 0.5, 110],
       overrides={"": {"MeshRenderer": {"material": {"color": "#28404c"}}}})

# ---- The quay road and the warehouses on it ------------------------------------------------------
s.street(-170, 210, 0, along="x", prefix="QuayRoad")
s.tmpl(KIT + "warehouse_shed.json", "Warehouse", [0, 0, 22 + 0.2], yaw=180)
s.tmpl(KIT + "warehouse_shed_closed.json", "WarehouseWest", [-50, 0, 22.2], yaw=180)
s.tmpl(KIT + "warehouse_shed_closed.json", "WarehouseEast", [55, 0, 22.2], yaw=180)
s.tmpl(KIT + "warehouse_shed_closed.json", "WarehouseFar", [110, 0, 22.2], yaw=180)
for x in (-26, 27, 82):
    for k, c in enumerate(["red", "blue", "grey"]):
        s.tmpl(KIT + "container_%s.json" % c, s.name("Container"), [x, 0, 14 + k * 2.6], yaw=0)
    s.tmpl(KIT + "container_orange.json", s.name("Container"), [x, 2.59, 16.6], yaw=0)
for x in range(-150, 200, 25):
    if abs(x) > 22:  # the forecourt of the open bay stays clear
        s.tmpl(KIT + "yard_lamp.json", s.name("QuayLamp"), [x, PAVE, 6.2], yaw=180)
# Bollards and crates along the quay front.
for i, (k, x, z) in enumerate([("crate_stack", 14.5, 9.3), ("crate", 16, 9.0), ("bin", -8, 5.8),
                               ("barrier_concrete", 140, 5.5), ("barrier_concrete", 143, 5.5)]):
    s.tmpl("templates/props/%s.json" % k, s.name("Prop"), [x, PAVE if z < 7.1 else 0, z], yaw=0)

# ---- The player's side: a gravel lot and a row of old blocks ----------------------------------
roof = s.building("building_brick_mid", -40, -92, name="FiringBlock")
for x, k in [(-61, "building_terrace"), (-19, "building_shop"), (0, "building_apartments"),
             (22, "building_brick_mid"), (-82, "building_office"), (45, "building_office")]:
    d = {"building_terrace": 12, "building_shop": 10, "building_apartments": 16, "building_brick_mid": 14,
         "building_office": 16}[k]
    s.building(k, x, -85 - d / 2)
s.street(-100, 80, -78, along="x", prefix="BackStreet")
# A low wall of crates and barriers along the lot's edge (nothing tall between the roof and the quay).
for k, x, z in [("barrier_concrete", -20, -10), ("barrier_concrete", -17.8, -10), ("barrier_concrete", 14, -10),
                ("barrier_concrete", 16.2, -10), ("crate_stack", 19, -10.5)]:
    s.tmpl("templates/props/%s.json" % k, s.name("LotEdge"), [x, 0, z])
for i, (c, x, z, yaw) in enumerate([("green", -70, -40, 20), ("grey", -64, -46, 5), ("red", 40, -35, 80),
                                    ("blue", 48, -50, 60)]):
    s.tmpl(KIT + "container_%s.json" % c, s.name("LotContainer"), [x, 0, z], yaw=yaw)
for k, x, z, yaw in [("car_white", -30, -40, 35), ("car_red", -22, -44, 30), ("car_silver", 10, -30, -20)]:
    s.tmpl("templates/vehicles/%s.json" % k, s.name("LotCar"), [x, 0, z], yaw=yaw)
for x, z, k in [(-120, 60, "building_tower"), (150, 60, "building_tower"), (-150, -20, "building_office"),
                (170, -30, "building_tower"), (60, 160, "building_tower"), (-40, 170, "building_tower")]:
    s.building(k, x, z, yaw=s.rnd.choice([0, 90, 180, -90]))

# ---- The convoy ---------------------------------------------------------------------------------
LANE, KERB_STOP = 0.9, 2.8
CARS = [("Car1", 12.0, -40.0, "car_black", "Level14First"), ("Car2", 4.0, -48.0, "car_silver", "Level14Second"),
        ("Car3", -4.0, -56.0, "car_black", "Level14Third")]
END_X, OVER_X = 150.0, 160.0
s.add({"name": "ConvoyEnd", "position": [END_X, 0, LANE]})
s.add({"name": "OverMarker", "tag": "over", "position": [OVER_X, 1, 0], "components": [
    {"type": "BoxCollider", "isTrigger": True, "size": [1, 3, 8]}]})
BAY = (0.0, 14.0)
HP = 60
for i, (name, stop_x, start_x, kind, script) in enumerate(CARS):
    n = i + 1
    s.route("Road%d" % n, [(start_x, LANE, 0), (stop_x - 7, LANE, 0), (stop_x, KERB_STOP, 0),
                           (stop_x + 7, LANE, 0), (OVER_X + 30, LANE, 0)])
    s.add({"name": "StopMarker%d" % n, "tag": "stop", "position": [stop_x, 1, 3.75], "components": [
        {"type": "BoxCollider", "isTrigger": True, "size": [0.4, 2, 0.3]}]})
    carpoint = (stop_x, 5.1)
    s.add({"name": "CarPoint%d" % n, "position": [carpoint[0], PAVE, carpoint[1]]})
    # The terrorist inside the bay, who walks out once his car has stopped.
    out = (BAY[0] - 1.6 + 1.6 * i, BAY[1])
    s.route("Walk%d" % n, [out, (out[0], 9.6, 0), (carpoint[0], carpoint[1] + 1.5), carpoint])
    t = s.person("terrorist", "Terrorist%d" % n, [out[0], 0, out[1]], yaw=180, components=[
        {"type": "BezierMover", "waypointscontainer": "Walk%d" % n, "speed": 0},
        {"type": "Gait"}, {"type": "NavIgnore"}])
    # As the guards at the yards: two hits of the first rifle take a man down, one of any other.
    t["overrides"] = {"": {"active": False, "DamageManager": {"hp": HP}}}
    # The car, with the same man shown riding once he has boarded (a kill there leaves his body
    # in the seat).
    car = inline("templates/vehicles/%s.json" % kind, name, position=(start_x, 0, LANE), yaw=90)
    car["components"] += [{"type": "BezierMover", "waypointscontainer": "Road%d" % n, "speed": 3},
                          {"type": "NavIgnore"}]
    fields = {"type": script, "car": name, "target": "Terrorist%d" % n, "dummy": name + "/Seat/Rider",
              "carpoint": "CarPoint%d" % n}
    if script == "Level14First":
        fields["endpoint"] = "ConvoyEnd"
    car["components"].append(fields)
    for child in car["children"]:
        if child["name"] == "Seat":
            child["children"] = [{"template": "templates/outfits/terrorist.json", "name": "Rider",
                                  "position": [0, -0.5, 0.1], "scale": [0.85, 0.85, 0.85],
                                  "overrides": {"": {"active": False, "DamageManager": {"car": "/" + name, "hp": HP},
                                                     "AnimationPlayer": {"clip": "anim/outfit_idle_look.json"}}}}]
    s.add(car)

PLAYER = (-40, roof + 1.0, -85.6)  # at the roof's front edge
s.rig(list(PLAYER), enemy="Terrorist1", look_yaw=20)
eye = (PLAYER[0], PLAYER[1] + 0.7, PLAYER[2])
s.write("bay at %.0f, stops at %s, end at %.0f" % (
    math.dist(eye, (0, 1, 14)), ", ".join("%.0f" % math.dist(eye, (c[1], 1, KERB_STOP)) for c in CARS),
    math.dist(eye, (END_X, 1, LANE))))
