"""Pieces shared by the vehicle missions' generators: a city avenue with its blocks, the highway
of the roads kit, traffic on closed loops, people seated in vehicles and walkers on pavements.

Every function takes the scenelib Scene it adds to; nothing here keeps state of its own, so each
generator stays deterministic under its own seed.
"""
from scenelib import CIVILIANS, SIZES, piece_centres  # noqa: F401 (SIZES: for the generators)
from scenelib import ROOFS as HEIGHTS  # noqa: F401 (for the generators)

ROADS = "templates/kits/roads/"
PARAPET = 0.9  # the roofs' parapet above the roof collider's top
HIP = 0.98     # the outfits' hip height above their origin


# ---- The city --------------------------------------------------------------------------------

def street_along_z(s, x, z0, z1, prefix):
    """Straight 20-long pieces of the city street along z from z0 to z1 (z1 - z0 a multiple of 20)."""
    for z in piece_centres(z0, z1):
        s.tmpl("templates/city/street_straight.json", s.name(prefix), [x, 0, z])


def street_along_x(s, z, x0, x1, prefix):
    for x in piece_centres(x0, x1):
        s.tmpl("templates/city/street_straight.json", s.name(prefix), [x, 0, z], yaw=90)


def building(s, kind, x, z, yaw):
    return s.tmpl("templates/city/%s.json" % kind, s.name("Building"), [x, 0, z], yaw=yaw)


def row_along_z(s, z0, z1, side, kinds, street_half=7.0, gap=0.6):
    """Buildings fronting a street along z (at x = 0) between z0 and z1 on side -1 or +1, in the
    order of `kinds` while they fit. Returns (kind, centre z) per building."""
    placed = []
    for k, z, w, d in s.fronts(z0, z1, kinds, gap=gap):
        building(s, k, side * (street_half + d / 2), z + w / 2, -90 * side)
        placed.append((k, z + w / 2))
    return placed


# ---- The highway -----------------------------------------------------------------------------

def highway(s, x, z0, z1, lamp_every=2, trees=True, tree_rows=(17.5, 24.0)):
    """Kit highway pieces along z from z0 to z1 (multiples of 40), lamps on the central barrier
    every `lamp_every` pieces and trees on both verges."""
    z, i = z0 + 20, 0
    while z - 20 < z1 - 0.01:
        s.tmpl(ROADS + "highway_straight.json", s.name("Highway"), [x, 0, z])
        if lamp_every and i % lamp_every == 0:
            s.tmpl(ROADS + "highway_lamp.json", s.name("HighwayLamp"), [x, 0, z - 10])
        if trees:
            for side in (-1, 1):
                for k, tx in enumerate(tree_rows):
                    tz = z - 20 + s.rnd.uniform(2, 38)
                    kind = "tree_%d" % s.rnd.randint(1, 3)
                    s.tmpl(ROADS + kind + ".json", s.name("Tree"),
                           [x + side * (tx + s.rnd.uniform(-1.5, 1.5)), 0, tz], yaw=s.rnd.choice([0, 70, 140, 210]))
        z += 40
        i += 1


def lane_x(side, lane):
    """Centre x of a highway lane: side +1 (towards +z) or -1, lane 0 by the barrier .. 2."""
    return side * (0.8 + 0.35 + 1.75 + lane * 3.5)


# ---- Vehicles and the people in them --------------------------------------------------------

def vehicle(s, template, name, pos, route, speed, time=0.0, yaw=0.0, children=None, extra=None):
    comps = [{"type": "BezierMover", "waypointscontainer": route, "speed": speed, "time": time},
             {"type": "NavIgnore"}]
    if extra:
        comps += extra
    o = s.tmpl(template, name, pos, yaw=yaw, components=comps, children=children)
    o["static"] = False  # the saloons are static as templates; this one drives
    return o


def seated(outfit, name, seat, pose="seated", harmless=False, damage=None, yaw=0.0):
    """A person sitting on `seat` (hip position relative to the vehicle), as a child entry.
    A harmless one cannot be hurt and is no target (a hostage, a driver)."""
    kind = "%s_%s_bystander" % (pose, outfit) if harmless else "%s_%s" % (pose, outfit)
    o = {"template": ROADS + kind + ".json", "name": name,
         "position": [seat[0], round(seat[1] - HIP, 3), seat[2]]}
    if yaw:
        o["rotation"] = [0, yaw, 0]
    over = {}
    if not harmless:
        over[""] = {"DamageManager": dict({"hp": RIDER_HP}, **(damage or {}))}
    if over:
        o["overrides"] = over
    return o


# Hit points of a target riding a vehicle: only its upper body shows over the bodywork and it is
# moving, so one clean hit from any of the rifles (30 with the lightest) is a kill.
RIDER_HP = 30

CAR_SEATS = {"driver": [-0.38, 0.7, 0.12], "passenger": [0.38, 0.7, 0.12],
             "rear_left": [-0.4, 0.72, -0.95], "rear_right": [0.4, 0.72, -0.95]}
# The saloon's seats sit lower inside its closed body.
SALOON_SEATS = {"driver": [-0.38, 0.58, 0.1], "passenger": [0.38, 0.58, 0.1]}
BIKE_SEAT = [0, 0.9, -0.28]


def traffic_loop(s, name, x_out, x_back, z0, z1, y=0.0):
    """A closed loop down one carriageway and back up the other: out along x_out from z0 to z1,
    round and back along x_back. Cars on it keep their spacing."""
    turn = 6.0
    pts = [(x_out, z0, y), (x_out, z1, y), ((x_out + x_back) / 2, z1 + turn, y), (x_back, z1, y), (x_back, z0, y),
           ((x_out + x_back) / 2, z0 - turn, y)]
    s.route(name, pts)
    return pts


# ---- People on foot ------------------------------------------------------------------------

def walkers(s, loops, placements, speed=0.5, outfits=None):
    """Passers-by on pavement loops: placements are (loop name, spline time)."""
    outfits = outfits or CIVILIANS
    for i, (r, t) in enumerate(placements):
        s.walker(outfits[i % len(outfits)], s.name("Passerby"), r, loops[r], t, speed=speed)


def bystanders(s, loops, spots):
    """People standing about who run for it after the first shot (AiChanger): spots are
    (outfit, loop name, spline time, yaw); each stands where its loop is at that time."""
    for outfit, r, t, yaw in spots:
        s.bystander(outfit, s.name("Bystander"), r, loops[r], t, yaw)


def aim_view(s, yaw=0.0, down=0.0):
    """Starts the player's view turned `yaw` degrees from +z towards +x and pitched `down` degrees
    below the horizon, through the aim controller's own look angles. The rig itself stays
    unturned: the controller turns its head from the rig's own rotation, so a turned rig would
    turn the view twice."""
    for o in s.objects:
        if o.get("name") == "Player" and o.get("template") == "templates/player_rig.json":
            o.setdefault("overrides", {}).setdefault("", {})["FPSController"] = {"rotationX": yaw, "rotationY": -down}


def no_navigation(s):
    """Everyone in these scenes follows a hand-placed route; nobody walks the navigation mesh, so
    the scene builds none (no geometry is gathered) and keeps no cache beside it."""
    s.add({"name": "Navigation", "components": [{"type": "NavSettings", "layerMask": 0}]})
