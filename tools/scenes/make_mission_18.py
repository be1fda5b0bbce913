"""Writes assets/scenes/mission_18.json: mission 18, "Reinforcements".

Night at the warehouse yard cleared in mission 16, seen this time from the east: the player is
on a six-storey block across the side road from the yard's side gate. Flood lamps light the yard;
the reinforcements' cars stand by the shed and ten of them wait about the yard 65 to 95 units
out. They keep still until the first shot, then pour out of the side gate toward the player.
"""
import math

from scenelib import PAVE, Scene
from warehouse_yard import HEALTH_BAR, Yard, guard, player_parts

s = Scene("mission_18.json", seed=1801)
s.look(fogDensity=0.0065, fogColor=(0.07, 0.08, 0.12), ambient=(0.16, 0.18, 0.26), zenith=(0.01, 0.02, 0.06),
       horizon=(0.10, 0.11, 0.18), groundColor=(0.04, 0.04, 0.05), shadowDistance=160)
# Moonlight from the north-west, cold and faint.
s.sun(rotation=(38, 140, 0), color=(0.55, 0.62, 0.85), intensity=0.35, strength=0.5)
s.ground((10, 80), (300, 300), color="#2c2c2a", y=-0.25)
s.add({"name": "Navigation", "components": [{"type": "NavSettings", "cellSize": 0.3, "tileSize": 96}]})

YARD_Z = 24.0
SIDE_GATE = 56.0  # yard z of the side gate: world z 80
yard = Yard(s, (0, YARD_Z))
yard.build(seed_containers=2, side_gate=SIDE_GATE, open_gate=False)
s.tmpl("templates/kits/warehouse/gate.json", "SideGate", [51, 0, YARD_Z + SIDE_GATE + 8.2], yaw=90)

# ---- The side road and the player's block ----------------------------------------------------------
ROAD_X = 59.0
s.street(-10, 170, ROAD_X, along="z", prefix="SideRoad")
roof = s.building("building_brick_mid", ROAD_X + 7 + 7, 80, yaw=-90, name="FiringBlock")
for z, k in [(58, "building_shop"), (36, "building_apartments"), (102, "building_terrace"),
             (118, "building_office"), (144, "building_tower"), (14, "building_office")]:
    d = {"building_shop": 10, "building_apartments": 16, "building_terrace": 12, "building_office": 16,
         "building_tower": 20}[k]
    s.building(k, ROAD_X + 7 + d / 2, z, yaw=-90)
for z in range(0, 170, 22):
    s.tmpl("templates/city/street_lamp.json", s.name("Lamp"), [ROAD_X + 6.3, PAVE, z], yaw=-90)
    s.tmpl("templates/city/street_lamp.json", s.name("Lamp"), [ROAD_X - 6.3, PAVE, z + 11], yaw=90)
# Across the yard and behind it: dark blocks with a few lit windows.
for x, z, k, yaw in [(-75, 70, "building_office", 90), (-72, 110, "building_apartments", 90),
                     (-30, 190, "building_tower", 180), (20, 200, "building_office", 180),
                     (-80, 30, "building_tower", 90), (-20, -20, "building_apartments", 0),
                     (20, -15, "building_office", 0)]:
    s.building(k, x, z, yaw=yaw)
# The reinforcements' cars by the shed, and one at the side gate.
for k, x, z, yaw in [("car_black", -14, 102, 20), ("car_black", 9, 104, -15), ("car_silver", 17, 99, 80),
                     ("car_black", 42, 86, 0)]:
    s.tmpl("templates/vehicles/%s.json" % k, s.name("Car"), [x, 0.05, z], yaw=yaw, components=[{"type": "NavIgnore"}])
s.tmpl("templates/props/crate_stack.json", "RoofCrates", [ROAD_X + 9, roof, 77], yaw=30)

# ---- The ten ----------------------------------------------------------------------------------------
PLAYER = (ROAD_X + 7.5, roof + 1.0, 80.0)  # at the roof's edge: the road below in view
ENEMIES = [("Enemy1", (4, 80), -90), ("Enemy2", (8, 62), -60), ("Enemy3", (-10, 72), 30), ("Enemy4", (2, 100), 200),
           ("Enemy5", (-8, 108), 120), ("Enemy6", (4, 112), 170), ("Enemy7", (-22, 90), 90), ("Enemy8", (-18, 55), 45),
           ("Enemy9", (14, 44), -120), ("Enemy10", (-4, 50), 0)]
for name, (x, z), yaw in ENEMIES:
    guard(s, name, [x, 0.05, z], yaw, fire_rate=2.0)
s.add({"name": "AttackPoint", "tag": "destination", "position": [ROAD_X - 5.5, PAVE, 80]})
s.script("MissionScript", dict({"type": "Level13"}, **{"enemy%d" % (i + 1): e[0] for i, e in enumerate(ENEMIES)}))

s.rig(list(PLAYER), enemy="Enemy1", look_yaw=-90, camera_pos=[PLAYER[0] + 3, PLAYER[1] + 1, PLAYER[2]],
      player_components=player_parts(),
      hud_overrides=HEALTH_BAR, gated=True)
eye = (PLAYER[0], PLAYER[1] + 0.7, PLAYER[2])
s.write("enemies at %s" % ", ".join("%.0f" % math.dist(eye, (x, 1.0, z)) for _, (x, z), _ in ENEMIES))
