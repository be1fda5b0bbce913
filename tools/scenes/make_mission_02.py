"""Writes assets/scenes/mission_02.json: mission 2, "Sniper Shooter".

An afternoon in the city. The player holds the roof of a nine-storey block at the head of a
shopping street; 130 units away, across the junction at its far end, an amateur sniper leans on
the parapet of a six-storey roof and aims down at the people in the street. Behind him rises an
office front, beside him a water tank and a stair hut. A shot that kills him ends it; a shot
that misses strikes the unseen backstop round him (the roof, the parapet, the office front, the
props beside him), which leaves a "NotHit" mark in his watch volume: he answers with a burst of
homing bullets that kill the player, and the mission fails.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from scenelib import BUILDINGS, CIVILIANS, HARMLESS, PAVE, Scene  # noqa: E402

KIT = "templates/kits/streets/"
s = Scene("mission_02.json", seed=402)

# ---- Look: a hazy afternoon ----------------------------------------------------------------
s.look(fogDensity=0.0024, fogColor=(0.66, 0.71, 0.76), ambient=(0.52, 0.55, 0.6), zenith=(0.2, 0.38, 0.7),
       horizon=(0.74, 0.8, 0.86), groundColor=(0.3, 0.29, 0.28), shadowDistance=200)
s.sun(rotation=(42, 28, 0), color=(1.0, 0.93, 0.82), intensity=1.25, strength=0.65)
s.ground((0, 130), (420, 460), color="#3a3936")

# ---- Streets: the shopping street along +z, a junction at its far end ----------------------
CROSS_Z = 119
s.street(12, 112, 0, "z", "MainStreet")
s.tmpl("templates/city/street_crossing.json", "Junction", [0, 0, CROSS_Z])
s.tmpl("templates/city/street_crossing.json", "NearCrossing", [0, 0, 5])
for x in (-17, -37, -57, 17, 37, 57):
    s.tmpl("templates/city/street_straight.json", s.name("CrossStreet"), [x, 0, CROSS_Z], yaw=90)
    s.tmpl("templates/city/street_straight.json", s.name("NearStreet"), [x, 0, 5], yaw=90)

# ---- Buildings -----------------------------------------------------------------------------
ROW = ["building_shop", "building_terrace", "building_brick_mid", "building_shop", "building_apartments",
       "building_terrace", "building_shop", "building_office", "building_brick_mid"]


def row_along_z(z0, z1, side, kinds):
    """Fronts on the main street between z0 and z1 on side -1 (left) or +1 (right)."""
    for k, z, w, d in s.fronts(z0, z1, kinds):
        s.building(k, side * (7 + d / 2), z + w / 2, -90 * side)


# The firing position: the roof of a nine-storey block behind the near crossing.
PLAYER_ROOF = s.building("building_apartments", 0, -9 - 3, 0, name="FiringBlock")
s.blocks_behind(-2, [(-20.5, "building_brick_mid"), (23, "building_office")])
row_along_z(12, 112, -1, s.rnd.sample(ROW, len(ROW)))
row_along_z(12, 112, 1, s.rnd.sample(ROW, len(ROW)))

# The sniper's block faces down the street across the junction; an office rises behind it.
SNIPER_BLOCK_Z = 126 + 7
SNIPER_ROOF = s.building("building_brick_mid", 0, SNIPER_BLOCK_Z, 180, name="SniperBlock")
ROOF_SURFACE = SNIPER_ROOF - 0.9
s.building("building_office", 0, 140.6 + 8, 180, name="OfficeBehind")
for sx in (-1, 1):
    s.building("building_shop", sx * 16, 126 + 5, 180)
    s.building("building_apartments", sx * 32, 126 + 8, 180)
    s.building("building_terrace", sx * 13.5, 112 - 6, -90 * sx)
for sx in (-1, 1):
    for x, k in [(31, "building_brick_mid"), (52, "building_apartments")]:
        w, d, _ = BUILDINGS[k]
        s.building(k, sx * x, CROSS_Z - 7 - d / 2, 0)
for x, z, k in [(-52, 60, "building_tower"), (50, 85, "building_tower"), (-40, 185, "building_tower"),
                (38, 190, "building_tower"), (-75, 110, "building_office"), (72, 140, "building_tower"),
                (0, 205, "building_tower")]:
    s.building(k, x, z, s.rnd.choice([0, 90, 180, -90]))

# ---- Street furniture and traffic ----------------------------------------------------------
n = 0
for z in range(20, 110, 22):
    n += 1
    s.tmpl("templates/city/street_lamp.json", "LampL%02d" % n, [-6.3, PAVE, z], yaw=90)
    s.tmpl("templates/city/street_lamp.json", "LampR%02d" % n, [6.3, PAVE, z + 11], yaw=-90)
props = [("bench", -6.2, 34, 90), ("bin", -6.3, 40, 0), ("bench", 6.2, 58, -90), ("bin", 6.3, 63, 0),
         ("bollard", 4.6, 112.5, 0), ("bollard", -4.6, 112.5, 0), ("bench", -6.2, 92, 90),
         ("bin", 6.3, 100, 0), ("crate_stack", 6.4, 80, 0)]
for i, (k, x, z, yaw) in enumerate(props):
    s.tmpl("templates/props/%s.json" % k, "Prop%02d" % i, [x, PAVE, z], yaw=yaw)
s.tmpl(KIT + "phone_box.json", "PhoneBox", [-6.2, PAVE, 70], yaw=90)
cars = [("car_red", -3.0, 45, 0), ("car_silver", -3.0, 51, 0), ("car_taxi", 3.0, 76, 180),
        ("car_blue", -3.0, 98, 0), ("car_black", 3.0, 30, 180), ("car_white", -1.5, CROSS_Z + 1.5, 90),
        ("car_taxi", 12, CROSS_Z - 2.5, -90)]
for i, (k, x, z, yaw) in enumerate(cars):
    s.tmpl("templates/vehicles/%s.json" % k, "ParkedCar%02d" % i, [x, 0, z], yaw=yaw,
           components=[{"type": "NavIgnore"}])

# Roof furniture by the firing position.
s.tmpl(KIT + "ac_unit.json", "RoofAC", [-4.5, PLAYER_ROOF, -6.5], yaw=10)
s.tmpl(KIT + "antenna.json", "RoofAntenna", [6.5, PLAYER_ROOF, -9])
s.tmpl("templates/props/crate_stack.json", "RoofCrates", [3.2, PLAYER_ROOF, -4.8], yaw=12)

# ---- The sniper's roof -----------------------------------------------------------------------
# He stands on a crate behind the parapet (the block's front is at z = 126, its roof 0.9 below
# the parapet's top) to shoot over it, his body turned down the street toward the player.
SNIPER = (-1.5, ROOF_SURFACE + 1.0, 127.0)
s.tmpl("templates/props/crate.json", "SniperCrate", [SNIPER[0], ROOF_SURFACE, SNIPER[2] + 0.1], yaw=4)
s.tmpl(KIT + "water_tank.json", "SniperWaterTank", [-6.5, SNIPER_ROOF, 129.5])
s.tmpl(KIT + "roof_hut.json", "SniperRoofHut", [4.6, SNIPER_ROOF, 130.5], yaw=180)
s.tmpl(KIT + "ac_unit.json", "SniperAC1", [1.8, SNIPER_ROOF, 134.5], yaw=180)
s.tmpl(KIT + "antenna.json", "SniperAntenna", [-3.5, SNIPER_ROOF, 137])

# The backstop: unseen slabs just proud of every surface a near miss can strike.
backstops = [
    # centre (x, y, z), size: the roof behind and beside him, the parapet's face, the office front
    ((0, SNIPER_ROOF + 0.05, 133.2), (17.6, 0.1, 13.8)),
    ((0, SNIPER_ROOF - 0.8, 125.94), (17.6, 1.7, 0.1)),
    ((0, SNIPER_ROOF + 4.5, 140.5), (17.6, 9.0, 0.1)),
    # beside him: the water tank and the stair hut (their own shapes, a little larger)
    ((-6.5, SNIPER_ROOF + 2.8, 129.5), (3.1, 5.8, 3.1)),
    ((4.6, SNIPER_ROOF + 1.5, 130.5), (3.2, 3.2, 3.6)),
    ((1.8, SNIPER_ROOF + 0.6, 134.5), (1.9, 1.4, 1.4)),
]
for i, (c, size) in enumerate(backstops):
    s.tmpl(KIT + "backstop.json", "Backstop%02d" % (i + 1), c, scale=list(size))
# The watch volume: everything above the roof round him, to the office front and past both
# props (x -9.2..9.2, y roof..+10, z 125.6..140.7), less a gap round his own body, whose
# animated colliders would enter it. It is a child of the sniper, so a kill, which deactivates
# him at once, takes it out before any mark of the same shot lands.
X0, X1, Y0, Y1, Z0, Z1 = -9.2, 9.2, ROOF_SURFACE, SNIPER_ROOF + 9.3, 125.6, 140.7
GAP = 0.9  # half width of the gap round his body; it reaches 2.4 above his feet
gx0, gx1, gz1, gy1 = SNIPER[0] - GAP, SNIPER[0] + GAP, SNIPER[2] + GAP, SNIPER[1] + 2.4
pieces = [
    (X0, X1, Y0, Y1, gz1, Z1),            # behind him
    (X0, gx0, Y0, Y1, Z0, gz1),           # to his right (seen from the player, left)
    (gx1, X1, Y0, Y1, Z0, gz1),           # to his other side
    (gx0, gx1, gy1, Y1, Z0, gz1),         # over his head
    (gx0, gx1, Y0, SNIPER_ROOF - 0.1, Z0, 126.1),  # the parapet's face in front of him
]


def watch_box(x0, x1, y0, y1, z0, z1):
    c = ((x0 + x1) / 2 - SNIPER[0], (y0 + y1) / 2 - SNIPER[1], (z0 + z1) / 2 - SNIPER[2])
    return {"type": "BoxCollider", "isTrigger": True, "center": [round(-c[0], 3), round(c[1], 3), round(-c[2], 3)],
            "size": [round(x1 - x0, 3), round(y1 - y0, 3), round(z1 - z0, 3)]}  # local: he faces -z


s.person("civilian_3", "Sniper", SNIPER, yaw=180, overrides={
    # An amateur in a sweater, no armour: any hit of the lightest rifle (30) puts him down, which
    # is fair, since a miss is answered in kind.
    "": {"AnimationPlayer": {"clip": "anim/outfit_idle_aim.json"}, "DamageManager": {"hp": 30}}}).update({"children": [
        {"template": KIT + "sniper_rifle.json", "name": "Rifle", "position": [0.12, 1.42, 0.2],
         "rotation": [8, 0, 0]},
        {"name": "Muzzle", "position": [0.12, 1.45, 1.4]},
        {"name": "Watch", "layer": 2, "components": [
            *[watch_box(*p) for p in pieces],
            {"type": "AttackersSniper", "enemy": "Sniper", "rayCastEmitter": "Sniper/Muzzle",
             "bullet": "template:" + KIT + "enemy_bullet.json", "fireRate": 0.1}]}]})

# ---- People in the street below: they walk on, and run once the shooting starts -------------
loops = {
    "RouteLeft": [(-5.9, 16), (-5.9, 110), (-4.9, 111), (-4.9, 15)],
    "RouteRight": [(5.0, 110), (5.0, 16), (6.0, 15), (6.0, 109)],
    # across the junction's mouths at road level (y 0), back on the kerbs past them
    "RouteJunction": [(-6, 113.5), (-3.9, 113.5, 0.0), (3.9, 113.5, 0.0), (6, 113.5), (6, 115.2, 0.0),
                      (6.2, 122.8, 0.0), (6.5, 124.5), (3.9, 124.5, 0.0), (-3.9, 124.5, 0.0), (-6.5, 124.5),
                      (-6.3, 122.8, 0.0), (-6.1, 115.2, 0.0)],
    "RouteFarPavement": [(-40, 124.6), (-3.9, 124.6, 0.0), (3.9, 124.6, 0.0), (40, 124.6), (40, 125.4),
                         (3.9, 125.4, 0.0), (-3.9, 125.4, 0.0), (-40, 125.4)],
}
for name, pts in loops.items():
    s.route(name, pts)
walkers = [("RouteLeft", 0.2), ("RouteLeft", 0.7), ("RouteLeft", 2.3), ("RouteRight", 0.4), ("RouteRight", 0.8),
           ("RouteRight", 2.6), ("RouteJunction", 3.5), ("RouteFarPavement", 0.3), ("RouteFarPavement", 0.7),
           ("RouteFarPavement", 6.4), ("RouteLeft", 2.8), ("RouteRight", 2.2)]
for i, (r, t) in enumerate(walkers):
    s.walker(CIVILIANS[i % 4], "Passerby%02d" % (i + 1), r, loops[r], t)
stands = [("RouteLeft", 0.5, "civilian_2"), ("RouteRight", 0.15, "civilian_4"), ("RouteJunction", 6.3, "police"),
          ("RouteLeft", 0.35, "civilian_1"), ("RouteFarPavement", 2.45, "civilian_3")]
for i, (r, t, outfit) in enumerate(stands):
    s.bystander(outfit, "Bystander%02d" % (i + 1), r, loops[r], t, s.rnd.choice([30, 90, -60, 160]))

# ---- The firing position, the HUD and the mission's scripts ---------------------------------
PLAYER = [0, PLAYER_ROOF + 1.0, -6.0]
# The sniper's burst has someone to hurt: the player's health, and the view shakes at each hit.
s.rig(PLAYER, enemy="Sniper", camera_pos=[0, PLAYER_ROOF + 2, -3],
      player_components=[{"type": "PlayerHealth", "shaker": "ViewShake"}])
s.add({"name": "ViewShake", "components": [
    {"type": "CameraSHake", "camera1": "Player/Head/FPSCamera", "shakeamount": 0.05, "decreasefactor": 0.1}]})
# The bullet's travel, counted on a plate under the range.
readout = s.bullet_readout()
s.script("MissionScript", {"type": "Leve1_part2", "target": "Sniper", "player": "Player",
                           "bulletdistance": readout})

eye = (PLAYER[0], PLAYER[1] + 1.7, PLAYER[2])
s.write("sniper at %.1f units" % math.dist(eye, (SNIPER[0], SNIPER[1] + 1.4, SNIPER[2])))
