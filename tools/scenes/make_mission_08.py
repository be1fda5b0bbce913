"""Writes assets/scenes/mission_08.json: mission 8, "Survive".

The player's safe house has been found. From behind sandbags on the roof of a four-storey
terrace at the head of an avenue, in the blue hour after sunset, the player holds off gunmen who
come up the avenue from five points between 100 and 190 units out and run for the door below.
Level5 counts the ten kills down on the HUD; an attacker that gets within about 30 units stands
and fires; the player's health running out fails the mission.
"""
import math

from scenelib import PAVE, Scene
import fortify_scenes as F

s = Scene("mission_08.json", seed=808)

# ---- Look: blue hour, the last light low in the west, the street lamps on ---------------------
s.look(fogDensity=0.0042, fogColor=(0.27, 0.30, 0.40), ambient=(0.36, 0.39, 0.52),
       zenith=(0.05, 0.07, 0.18), horizon=(0.55, 0.42, 0.50), groundColor=(0.13, 0.13, 0.17),
       shadowDistance=200)
s.sun(rotation=(7, -60, 0), color=(0.95, 0.62, 0.52), intensity=0.8, strength=0.6)
F.ground(s, (0, 110), (260, 330))

# ---- The avenue: from the safe house's door (z = 0) north for 210 units ------------------------
CROSS = [5, 99, 193]  # a crossing is 14 long: 80 units of straight pieces between
for i, cz in enumerate(CROSS):
    F.crossing(s, "Crossing%d" % i, 0, cz)
    F.street_x(s, -47, -7, cz, "Cross%dWest" % i)
    F.street_x(s, 7, 47, cz, "Cross%dEast" % i)
F.street_z(s, 12, 92, "AvenueA")
F.street_z(s, 106, 186, "AvenueB")
F.street_z(s, 200, 240, "AvenueC")

# ---- Buildings ---------------------------------------------------------------------------------
SAFE = "building_terrace"
F.building(s, SAFE, 0, -8, 0)                    # the safe house, its front on the crossing
ROOF = F.ROOFS[SAFE]
for x, k in [(-15.5, "building_brick_mid"), (-35, "building_apartments"), (14.5, "building_shop"),
             (33, "building_office")]:
    F.building(s, k, x, -2 - F.SIZES[k][1] / 2, 0)
for side in (-1, 1):
    F.row_z(s, 12, 92, side)
    F.row_z(s, 106, 186, side)
    F.row_z(s, 200, 240, side)
# The cross streets' fronts, beyond the avenue's own rows.
for cz in CROSS[1:]:
    for side in (-1, 1):
        F.row_x(s, -47, -24, side, cz)
        F.row_x(s, 24, 47, side, cz)
F.building(s, "building_tower", 0, 252, 180)     # the far end of the avenue
for x, z, k in [(-48, 50, "building_tower"), (62, 130, "building_tower"), (-56, 226, "building_office"),
                (62, 162, "building_tower"), (-30, 260, "building_tower"), (30, 255, "building_apartments")]:
    F.building(s, k, x, z, s.rnd.choice([0, 90, 180, -90]))

# ---- Street furniture, parked cars, the signs of trouble ---------------------------------------
s.lamps_z(16, 236, skip=CROSS)
for k, x, z, yaw in [("bench", -6.2, 40, 90), ("bin", 6.3, 46, 0), ("bench", 6.2, 118, -90),
                     ("bin", -6.3, 126, 0), ("bollard", 4.6, 91.5, 0), ("bollard", -4.6, 91.5, 0),
                     ("bollard", 4.6, 106.5, 0), ("bollard", -4.6, 106.5, 0), ("bin", 6.3, 190, 0),
                     ("barrier_concrete", -2.5, 22, 0), ("traffic_cone", 1.5, 21, 0), ("traffic_cone", 3.0, 22.5, 0),
                     ("crate_stack", -6.3, 140, 0), ("crate", 6.2, 60, 15)]:
    F.prop(s, k, x, z, yaw, y=0.0 if k in ("barrier_concrete", "traffic_cone") else PAVE)
for k, x, z, yaw in [("car_black", -3.0, 30, 0), ("car_silver", 3.0, 52, 180), ("car_red", -3.0, 64, 0),
                     ("car_taxi", 3.0, 108, 180), ("car_white", -3.0, 132, 0), ("car_blue", 3.0, 150, 180),
                     ("car_black", -3.0, 214, 10), ("car_silver", 2.2, 182, 160)]:
    F.car(s, k, x, z, yaw)

# ---- The roof: sandbags along the front, the stair hut and tank behind ------------------------
FRONT = -2 - 0.35  # just inside the parapet
F.kit(s, "sandbags_low", "SandbagsFront", [-1.6, ROOF, FRONT])
F.kit(s, "sandbags_low", "SandbagsFront2", [1.6, ROOF, FRONT])
F.kit(s, "sandbags", "SandbagsLeft", [-4.1, ROOF, -3.8], yaw=90)
F.kit(s, "sandbags", "SandbagsRight", [4.1, ROOF, -3.8], yaw=-90)
F.kit(s, "water_tank", "RoofTank", [2.6, ROOF, -11.5])
s.tmpl("templates/props/crate_stack.json", "RoofCrates", [-3.2, ROOF, -6.0], yaw=14)
s.tmpl("templates/props/crate.json", "AmmoCrate", [2.9, ROOF, -5.0], yaw=-8)

# ---- Residents out on the avenue: they freeze, then run at the first shot -----------------------
F.bystanders(s, "ResidentsRoute", [(5.3, 112), (5.3, 184), (-5.3, 186), (-5.3, 114)],
             [(0.35, "civilian_1"), (0.75, "civilian_3"), (2.2, "civilian_2"), (2.6, "civilian_4")])

# ---- The attackers -----------------------------------------------------------------------------
# They run for the safe house's door; from the roof they come into range about 25 units out.
F.destination(s, (0, 0, 2.5))
points = F.spawn_points(s, "SpawnPoints", [
    (-2.2, 0, 204, 180), (5.2, PAVE, 172, 180), (-5.3, PAVE, 140, 180), (2.4, 0, 118, 180), (-2.5, 0, 191, 180)])
s.add({"name": "Spawner", "components": [{
    "type": "spawner", "enemyspawn": "template:templates/kits/fortify/attacker_terrorist.json",
    "points": points}]})
s.script("MissionScript", {"type": "Level5", "GeneralScript": "MissionHUD"})

# ---- The player ---------------------------------------------------------------------------------
PLAYER = [0, ROOF + 1.0, -4.0]
F.rig_with_health(s, PLAYER, pitch=-9)
s.write("roof %.1f; nearest spawn %.0f, farthest %.0f" % (
    ROOF, min(math.dist((0, ROOF + 1.7, -4), (p, 0, q)) for p, q in [(2.4, 118)]),
    math.dist((0, ROOF + 1.7, -4), (-2.2, 0, 204))))
