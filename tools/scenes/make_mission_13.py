"""Writes assets/scenes/mission_13.json: mission 13, "Bank job".

A grey, wet evening in the financial quarter. Three robbers burst out of the bank on the west
side of the street and run for the grey van waiting at the far kerb; the leader has the key. The
player is on the roof of a six-storey block at the street's south end, looking down on the
whole run. The robbers come toward the player; the first shot makes the leader hurry; if he reaches the van's back doors the gang
gets away. Three kills win the mission.
"""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import bank_street as B  # noqa: E402
from scenelib import PAVE, Scene  # noqa: E402

s = Scene("mission_13.json", seed=1313)

# ---- Look: an overcast evening after rain: flat grey-blue light, heavy haze --------------------
s.look(fogDensity=0.0052, fogColor=(0.43, 0.46, 0.52), ambient=(0.50, 0.52, 0.58),
       zenith=(0.30, 0.34, 0.42), horizon=(0.56, 0.58, 0.62), groundColor=(0.22, 0.22, 0.24),
       shadowDistance=200)
s.sun(rotation=(34, 150, 0), color=(0.86, 0.88, 0.95), intensity=0.62, strength=0.35)
B.ground(s, (0, 100), (260, 340), color="#2a2b2d")

# ---- The street along +z, crossings at z = 5, 88 and 170 --------------------------------------
CROSS = [5, 88, 170]
for cz in CROSS:
    B.cross_street(s, cz)
B.street_z(s, 12, 72, prefix="StreetA")
B.street_z(s, 95, 155)
B.street_z(s, 177, 237)
B.street_z(s, 72, 81, prefix="StreetA")

# ---- Buildings ---------------------------------------------------------------------------------
# The firing position and its neighbours.
ROOF = B.firing_block(s, "building_brick_mid", -9, [
    (-19.5, "building_apartments"), (-39.5, "building_tower"), (21.5, "building_tower"), (42, "building_office")])
# The bank on the west side just past the middle crossing, the middle of its front at z = 120;
# a car park before the crossing leaves its door in sight of the roof.
BANK_Z = 120.0
door, foot = B.bank(s, -7, BANK_Z, -1)
B.row_z(s, 12, 55, -1, kinds=["building_shop", "building_terrace", "building_shop", "building_terrace"])
# The car park: a paved lot behind the pavement with a few cars and a barrier.
B.still(s.tmpl("templates/surface.json", "CarPark", [-20, -0.3, 68], scale=[26, 0.5, 26],
               overrides={"": {"MeshRenderer": {"material": {"color": "#3b3b3d"}}}}, components=list(B.NOT_WALKED)))
for k, x, z, yaw in [("car_red", -12, 60, 90), ("car_white", -12, 64, 90), ("car_blue", -12, 72, 90),
                     ("car_silver", -24, 62, -90), ("car_black", -24, 70, -90)]:
    B.car(s, k, x, z, yaw)
for z in (58, 62, 66, 70, 74, 78):
    B.prop(s, "bollard", -7.2, z)
B.row_z(s, 12, 81, 1, kinds=["building_office", "building_brick_mid", "building_apartments", "building_shop"])
B.row_z(s, 95, BANK_Z - 16.5, -1, kinds=["building_shop"])
B.row_z(s, BANK_Z + 16.5, 163, -1, kinds=["building_office", "building_terrace"])
B.row_z(s, 95, 163, 1, kinds=["building_office", "building_apartments", "building_office", "building_brick_mid"])
B.row_z(s, 177, 237, -1, kinds=["building_office", "building_tower", "building_office"])
B.row_z(s, 177, 237, 1, kinds=["building_tower", "building_office", "building_apartments"])
B.row_x(s, -40, -8, 1, z0=88, kinds=["building_office"])
B.row_x(s, 8, 40, -1, z0=88, kinds=["building_office"])
B.building(s, "building_tower", 0, 258, 180)
for x, z, k in [(-45, 40, "building_tower"), (48, 110, "building_tower"), (-50, 160, "building_tower"),
                (55, 200, "building_tower")]:
    B.building(s, k, x, z, s.rnd.choice([0, 90, 180, -90]))

# ---- Street furniture and cars -----------------------------------------------------------------
B.lamps_z(s, 14, 236, skip=CROSS, clear=[BANK_Z], step=22)
for k, x, z, yaw in [("bollard", -4.6, 110, 0), ("bollard", -4.6, 130, 0), ("bin", 6.3, 118, 0),
                     ("bench", 6.2, 140, -90), ("bin", -6.3, 66, 0), ("barrier_concrete", 2.5, 20, 0),
                     ("traffic_cone", 1.0, 18.5, 0), ("bin", 6.3, 190, 0)]:
    B.prop(s, k, x, z, yaw)
for k, x, z, yaw in [("car_black", 2.8, 100, 180), ("car_silver", 2.8, 132, 180), ("car_white", -2.8, 30, 0),
                     ("car_blue", 2.8, 34, 180), ("car_taxi", -2.8, 148, 0), ("car_silver", 2.8, 190, 180),
                     ("car_black", -2.8, 210, 0)]:
    B.car(s, k, x, z, yaw)
# The getaway van at the west kerb facing south, its back doors toward the bank.
VAN = (-2.7, 56.0)
B.car(s, "kits/bank/getaway_van", VAN[0], VAN[1], 180, name="GetawayVan")
REAR = (VAN[0], VAN[1] + 3.2)

# ---- People ------------------------------------------------------------------------------------
loops = {
    "RouteEast": [(5.5, 96), (5.5, 162), (4.7, 163), (4.7, 95)],
    "RouteWestNear": [(-5.9, 14), (-5.9, 60), (-5.0, 61), (-5.0, 13)],
    "RouteCrossing": [(-6, 82.5), (6, 82.5), (6.5, 93.5), (-6.5, 93.5)],
}
B.walkers(s, loops, [("RouteEast", 0.3), ("RouteEast", 0.7), ("RouteEast", 2.4), ("RouteWestNear", 0.5),
                     ("RouteWestNear", 2.5), ("RouteCrossing", 0.4), ("RouteCrossing", 2.4)], speed=0.5)
B.bystanders(s, [("RouteEast", loops["RouteEast"], 0.15, "civilian_4"),
                 ("RouteWestNear", loops["RouteWestNear"], 0.9, "civilian_1"),
                 ("RouteCrossing", loops["RouteCrossing"], 1.5, "police")])


def run_route(name, dx, dz, on):
    """Out of the door, down the steps, across the road to the van's back doors; then (for the
    two who are not the leader) on past the van down the street on foot and back round."""
    pts = [(door[0] + 0.3, door[2] + dz, door[1]), (-9.2, BANK_Z + dz, 0.75), (-7.8, BANK_Z + dz - 0.6, 0.4),
           (-6.4, BANK_Z + dz - 2.5), (-5.4 + dx * 0.3, BANK_Z - 12 + dz), (-5.2 + dx * 0.3, REAR[1] + 8 + dz),
           (-3.4 + dx * 0.5, REAR[1] + 1.5 + dz, 0.0), (REAR[0] + dx * 0.5, REAR[1] + 0.9 + dz, 0.0)]
    if on:
        # Round the van on the road side, down the street, and back up past it to the bank.
        pts += [(-0.5 + 0.3 * dx, REAR[1] - 1.5, 0.0), (-0.5 + 0.3 * dx, VAN[1] - 4, 0.0), (-1.5 + dx, 44, 0.0),
                (-5.6, 32), (-5.6, 16), (-4.6, 14), (-4.6, 32), (-2.0 + dx, 44, 0.0), (-0.4, 50, 0.0),
                (-0.4, 64, 0.0), (-4.0, BANK_Z - 16, 0.0)]
    s.route(name, pts)
    return pts


lead = run_route("LeaderRoute", 0.0, 0.0, False)
BAG = [{"template": "templates/kits/bank/cash_bag.json", "name": "Bag", "position": [0.32, 0.55, 0.05]}]
for i, (name, route, dx, dz, speed, start) in enumerate([
        ("Leader", "LeaderRoute", 0.0, 0.0, 1.0, 0.0), ("Robber2", "Robber2Route", -1.2, 1.0, 0.95, 2.6),
        ("Robber3", "Robber3Route", 1.1, -1.2, 0.9, 3.4)]):
    pts = lead if i == 0 else run_route(route, dx, dz, True)
    at = pts[int(start)]
    o = s.person("terrorist", name, [at[0], at[2] if len(at) > 2 else PAVE, at[1]], yaw=90, components=[
        {"type": "BezierMover", "waypointscontainer": route, "speed": speed, "time": start},
        {"type": "Gait"},
        {"type": "NavIgnore"}])
    o["children"] = [dict(BAG[0])]

# ---- Rules: the escape point is the van's back doors -------------------------------------------
s.add({"name": "MissionScript", "position": [REAR[0], PAVE, REAR[1]], "components": [
    {"type": "Level8", "destination": "Leader", "person1": "Leader", "delay": 0.5}]})

# ---- The firing position -----------------------------------------------------------------------
PLAYER = [0.0, ROOF + 1.0, -3.0]
s.rig(PLAYER, enemy="Leader", camera_pos=[0, ROOF + 2, 0])
s.tmpl("templates/kits/streets/antenna.json", "RoofMast", [4.0, ROOF, -8.0], yaw=0)

eye = (PLAYER[0], ROOF + 1.7, PLAYER[2])
s.write("robbers from %.1f to %.1f units; leader's run %.0f units" % (
    math.dist(eye, door), math.dist(eye, (REAR[0], 0, REAR[1])),
    sum(math.dist(a[:2], b[:2]) for a, b in zip(lead, lead[1:]))))
