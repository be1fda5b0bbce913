"""Pieces the bank-street missions share (missions 9, 10, 11 and 13): city streets and blocks
marked static, the bank from the bank kit, walkers on pavement loops, and the bullet readout plate.

Navigation: nobody in these scenes walks on the navigation mesh (they follow hand-placed routes),
so only the street pieces are walkable geometry; the ground, the buildings, the bank and the
parked vehicles carry NavIgnore, which keeps the mesh small and the load short.
"""
from scenelib import BUILDINGS, CIVILIANS, PAVE, piece_centres, r3

BANK = "templates/kits/bank/"
NOT_WALKED = [{"type": "NavIgnore"}]
# The bank's footprint along its front and its depth back from the pavement's kerb line, and the
# door (in the bank's own frame: x across the front, z out of it) on the portico floor.
BANK_W, BANK_D = 32.0, 20.5
BANK_SETBACK = 10.5
BANK_DOOR = (0.0, 0.75, 6.3)


def still(o):
    o["static"] = True
    return o


def ground(s, center, size, color="#34322f"):
    return s.ground(center, size, color=color, walked=False)


def building(s, kind, x, z, yaw):
    return still(s.tmpl("templates/city/%s.json" % kind, s.name("Building"), [x, 0, z], yaw=yaw,
                        components=list(NOT_WALKED)))


def firing_block(s, kind, z, neighbours, front=-2.0):
    """The player's block at (0, z) facing up the street, and its neighbours ((x, kind) pairs)
    with their fronts on the line z = `front`. Returns the top of the block's parapet."""
    building(s, kind, 0, z, 0)
    for x, k in neighbours:
        building(s, k, x, front - size(k)[1] / 2, 0)
    return roof(kind) + 0.9


def roof(kind):
    return BUILDINGS[kind][2]


def size(kind):
    return BUILDINGS[kind][:2]


def street_z(s, z0, z1, x=0.0, prefix="StreetZ"):
    for z in piece_centres(z0, z1):
        still(s.tmpl("templates/city/street_straight.json", s.name(prefix), [x, 0, z]))


def street_x(s, x0, x1, z=0.0, prefix="StreetX"):
    for x in piece_centres(x0, x1):
        still(s.tmpl("templates/city/street_straight.json", s.name(prefix), [x, 0, z], yaw=90))


def crossing(s, x, z):
    still(s.tmpl("templates/city/street_crossing.json", s.name("Crossing"), [x, 0, z]))


def cross_street(s, z, arm=40):
    """A crossing on the street along z (at x = 0) with `arm` units of cross street each side."""
    crossing(s, 0, z)
    street_x(s, -7 - arm, -7, z=z)
    street_x(s, 7, 7 + arm, z=z)


def row_z(s, z0, z1, side, x0=0.0, kinds=None):
    """Buildings fronting a street along +z (centred on x0) between z0 and z1, on side -1 or +1."""
    for k, z, w, d in s.fronts(z0, z1, kinds):
        building(s, k, x0 + side * (7 + d / 2), z + w / 2, -90 * side)


def row_x(s, x0, x1, side, z0=0.0, kinds=None):
    """Buildings fronting a street along +x (centred on z0) between x0 and x1; side -1 is the
    -z side."""
    for k, x, w, d in s.fronts(x0, x1, kinds):
        building(s, k, x + w / 2, z0 + side * (7 + d / 2), 0 if side < 0 else 180)


def bank(s, kerb_x, z, side, name="Bank"):
    """The bank fronting a street along z on side -1 (west) or +1 (east): `kerb_x` is the
    pavement's back edge (street centre +-7) and z the middle of its front. Returns the world
    point of its door and the world point at the foot of its steps."""
    x = kerb_x + side * BANK_SETBACK
    still(s.tmpl(BANK + "bank_front.json", name, [x, 0, z], yaw=-90 * side, components=list(NOT_WALKED)))
    door = (x - side * BANK_DOOR[2], BANK_DOOR[1], z)
    foot = (kerb_x - side * 0.3, PAVE, z)
    return door, foot


def bank_x(s, x, kerb_z, side, name="Bank"):
    """The bank fronting a street along x on side -1 (south, front toward +z) or +1 (north)."""
    z = kerb_z + side * BANK_SETBACK
    still(s.tmpl(BANK + "bank_front.json", name, [x, 0, z], yaw=0 if side < 0 else 180,
                 components=list(NOT_WALKED)))
    door = (x, BANK_DOOR[1], z - side * BANK_DOOR[2])
    foot = (x, PAVE, kerb_z - side * 0.3)
    return door, foot


def lamps_z(s, z0, z1, x0=0.0, step=24, skip=(), clear=()):
    """Lamps on both pavements, staggered; none within 9 of a `skip` (crossings) or 20 of a
    `clear` point (a bank's steps)."""
    for z in range(int(z0), int(z1), step):
        for x, zz, yaw in ((x0 - 6.3, z, 90), (x0 + 6.3, z + step / 2, -90)):
            if any(abs(zz - c) < 9 for c in skip) or any(abs(zz - c) < 20 for c in clear):
                continue
            still(s.tmpl("templates/city/street_lamp.json", s.name("Lamp"), [x, PAVE, zz], yaw=yaw))


def lamps_x(s, x0, x1, z0=0.0, step=24, skip=(), clear=()):
    for x in range(int(x0), int(x1), step):
        for xx, z, yaw in ((x, z0 - 6.3, 0), (x + step / 2, z0 + 6.3, 180)):
            if any(abs(xx - c) < 9 for c in skip) or any(abs(xx - c) < 20 for c in clear):
                continue
            still(s.tmpl("templates/city/street_lamp.json", s.name("Lamp"), [xx, PAVE, z], yaw=yaw))


def prop(s, kind, x, z, yaw=0.0, y=PAVE):
    return still(s.tmpl("templates/props/%s.json" % kind, s.name("Prop"), [x, y, z], yaw=yaw))


def car(s, kind, x, z, yaw=0.0, name=None):
    """A parked car from the city's set or the bank kit ("kits/bank/police_car")."""
    t = "templates/%s.json" % (kind if "/" in kind else "vehicles/" + kind)
    return still(s.tmpl(t, name or s.name("ParkedCar"), [x, 0, z], yaw=yaw, components=list(NOT_WALKED)))


def walkers(s, loops, cast, speed=0.5, prefix="Passerby"):
    """Passers-by on pavement loops: cast is (route name, time along it) pairs."""
    for name, pts in loops.items():
        s.route(name, pts)
    for i, (r, t) in enumerate(cast):
        s.walker(CIVILIANS[(i + len(prefix)) % 4], "%s%02d" % (prefix, i + 1), r, loops[r], t, speed=speed)


def bystanders(s, spots, prefix="Bystander"):
    """People standing about who run along their loop a second after the first shot: spots are
    (route name, loop points, time along it, outfit)."""
    for i, (r, pts, t, outfit) in enumerate(spots):
        s.bystander(outfit, "%s%02d" % (prefix, i + 1), r, pts, t, s.rnd.choice([30, 90, -60, 160]))


def readout(s):
    """The bullet's travel, counted on a plate under the range; returns the text's path."""
    return s.bullet_readout(order=2)


def marker(s, name, pos):
    return s.add({"name": name, "position": r3(pos)})
