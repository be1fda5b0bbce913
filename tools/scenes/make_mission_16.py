"""Writes assets/scenes/mission_16.json: mission 16, "Ware House".

Dusk over a fenced warehouse yard at the edge of town. The player lies on the roof of a
six-storey block across the street from the yard's gate; six guards stand about the yard at
66 to 113 units. They keep still until the first shot; half a second later they come for the
player through the gate and, once within range, fire from the verge under the block.
"""
import math

from scenelib import PAVE, Scene
from warehouse_yard import HEALTH_BAR, Yard, guard, player_parts

s = Scene("mission_16.json", seed=1601)
s.look(fogDensity=0.0042, fogColor=(0.52, 0.42, 0.40), ambient=(0.42, 0.40, 0.48), zenith=(0.12, 0.14, 0.30),
       horizon=(0.92, 0.52, 0.30), groundColor=(0.22, 0.18, 0.17))
# The sun sets behind the player's right shoulder: the yard's faces catch it, shadows run long.
s.sun(rotation=(9, -28, 0), color=(1.0, 0.64, 0.40), intensity=1.2, strength=0.7)
s.ground((0, 80), (300, 340), color="#3a3a34", y=-0.25)
s.add({"name": "Navigation", "components": [{"type": "NavSettings", "cellSize": 0.3, "tileSize": 96}]})

# ---- The player's side of the street ------------------------------------------------------------
roof = s.building("building_brick_mid", 0, -9, name="FiringBlock")
for x, k in [(-20, "building_apartments"), (-41, "building_tower"), (21.5, "building_office"),
             (44, "building_shop"), (-62, "building_terrace"), (62, "building_brick_mid")]:
    w, d = {"building_apartments": (18, 16), "building_tower": (20, 20), "building_office": (24, 16),
            "building_shop": (12, 10), "building_terrace": (9, 12), "building_brick_mid": (18, 14)}[k]
    s.building(k, x, -2 - d / 2)
s.street(-90, 90, 7, along="x", prefix="Street")
for i, x in enumerate(range(-80, 90, 20)):
    s.tmpl("templates/city/street_lamp.json", s.name("Lamp"), [x, PAVE, 1.0], yaw=180)
    s.tmpl("templates/city/street_lamp.json", s.name("Lamp"), [x + 10, PAVE, 13.0])
for i, (k, x, z, yaw) in enumerate([("car_silver", -30, 4.8, 90), ("car_red", -22, 4.8, 90),
                                    ("car_blue", 26, 9.2, -90), ("car_white", 48, 9.2, -90)]):
    s.tmpl("templates/vehicles/%s.json" % k, s.name("ParkedCar"), [x, 0, z], yaw=yaw,
           components=[{"type": "NavIgnore"}])
for k, x, z in [("bin", -6.3, 1.2), ("bench", 12, 1.3), ("bollard", -3, 2.6), ("bollard", 3, 2.6)]:
    s.tmpl("templates/props/%s.json" % k, s.name("Prop"), [x, PAVE, z], yaw=180 if k == "bench" else 0)
s.tmpl("templates/props/crate_stack.json", "RoofCrates", [-3.0, roof, -6.0], yaw=12)

# ---- The yard ------------------------------------------------------------------------------------
YARD_Z = 24.0
yard = Yard(s, (0, YARD_Z))
yard.build(seed_containers=0)
# Town beyond the yard and at its sides.
for x, z, k, yaw in [(-70, 60, "building_office", 90), (-75, 100, "building_brick_mid", 90),
                     (72, 70, "building_apartments", -90), (70, 118, "building_office", -90),
                     (-40, 190, "building_tower", 180), (10, 205, "building_apartments", 180),
                     (48, 190, "building_tower", 180), (-85, 160, "building_tower", 90),
                     (90, 165, "building_tower", -90)]:
    s.building(k, x, z, yaw=yaw)

# ---- The guards ------------------------------------------------------------------------------------
PLAYER = (0, roof + 1.0, -2.5)  # at the roof's edge: the street below in view
GUARDS = [("Guard1", (-10, 66), 200), ("Guard2", (15, 70), 150), ("Guard3", (-17, 92), 120),
          ("Guard4", (-3.5, 109), 160), ("Guard5", (2.5, 110), 200), ("Guard6", (22, 84), 230)]
for name, (x, z), yaw in GUARDS:
    guard(s, name, [x, 0.05, z], yaw, fire_rate=1.5)
s.add({"name": "AttackPoint", "tag": "destination", "position": [0, PAVE, 12.5]})
s.script("MissionScript", dict({"type": "Level11"}, **{"enemy%d" % (i + 1): g[0] for i, g in enumerate(GUARDS)}))

# ---- People about: a few on the pavements, who run when the shooting starts --------------------
loops = {"PavementNear": [(-60, 1.6), (60, 1.6), (60, 2.4), (-60, 2.4)],
         "PavementFar": [(70, 12.4), (-70, 12.4), (-70, 11.6), (70, 11.6)]}
for n, pts in loops.items():
    s.route(n, pts)
for i, (r, t) in enumerate([("PavementNear", 0.3), ("PavementNear", 2.6), ("PavementFar", 0.5), ("PavementFar", 2.2)]):
    s.walker(["civilian_1", "civilian_2"][i % 2], "Passerby%02d" % (i + 1), r, loops[r], t, crowd=False)

# ---- The player, the bullet camera and the HUD -----------------------------------------------------
s.rig([PLAYER[0], PLAYER[1], PLAYER[2]], enemy="Guard1", player_components=player_parts(),
      hud_overrides=HEALTH_BAR, gated=True)
s.write("guards at %s" % ", ".join("%.0f" % math.dist((PLAYER[0], PLAYER[1] + 0.7, PLAYER[2]), (x, 1.0, z))
                                      for _, (x, z), _ in GUARDS))
