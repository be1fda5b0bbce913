"""Pieces the bank-street missions share (missions 9, 10, 11 and 13): city streets and blocks
marked static, the bank from the bank kit, walkers on pavement loops, and the bullet readout plate.

Navigation: nobody in these scenes walks on the navigation mesh (they follow hand-placed routes),
so only the street pieces are walkable geometry; the ground, the buildings, the bank and the
parked vehicles carry NavIgnore, which keeps the mesh small and the load short.
"""
from scenelib import BUILDINGS, CIVILIANS, PAVE, Scene, r3

BANK = "templates/kits/bank/"
NOT_WALKED = [{"type": "NavIgnore"}]
ROW = ["building_apartments", "building_shop", "building_brick_mid", "building_terrace",
       "building_office", "building_shop", "building_apartments", "building_terrace", "building_brick_mid"]
# The bank's footprint along its front and its depth back from the pavement's kerb line, and the
# door (in the bank's own frame: x across the front, z out of it) on the portico floor.
BANK_W, BANK_D = 32.0, 20.5
BANK_SETBACK = 10.5
BANK_DOOR = (0.0, 0.75, 6.3)


def still(o):
    o["static"] = True
    return o


def ground(s, center, size, color="#34322f"):
    g = s.ground(center, size, color=color)
    g["components"] = list(NOT_WALKED)
    return still(g)


def building(s, kind, x, z, yaw):
    return still(s.tmpl("templates/city/%s.json" % kind, s.name("Building"), [x, 0, z], yaw=yaw,
                        components=list(NOT_WALKED)))


def roof(kind):
    return BUILDINGS[kind][2]


def size(kind):
    return BUILDINGS[kind][:2]


def street_z(s, z0, z1, x=0.0, prefix="StreetZ"):
    z = z0 + 10
    while z - 10 < z1 - 0.01:
        still(s.tmpl("templates/city/street_straight.json", s.name(prefix), [x, 0, z]))
        z += 20


def street_x(s, x0, x1, z=0.0, prefix="StreetX"):
    x = x0 + 10
    while x - 10 < x1 - 0.01:
        still(s.tmpl("templates/city/street_straight.json", s.name(prefix), [x, 0, z], yaw=90))
        x += 20


def crossing(s, x, z):
    still(s.tmpl("templates/city/street_crossing.json", s.name("Crossing"), [x, 0, z]))


def row_z(s, z0, z1, side, x0=0.0, kinds=None):
    """Buildings fronting a street along +z (centred on x0) between z0 and z1, on side -1 or +1."""
    z = z0 + 0.5
    kinds = kinds or s.rnd.sample(ROW, len(ROW))
    for k in kinds:
        w, d = size(k)
        if z + w > z1 - 0.5:
            continue
        building(s, k, x0 + side * (7 + d / 2), z + w / 2, -90 * side)
        z += w + 0.6


def row_x(s, x0, x1, side, z0=0.0, kinds=None):
    """Buildings fronting a street along +x (centred on z0) between x0 and x1; side -1 is the
    -z side."""
    x = x0 + 0.5
    kinds = kinds or s.rnd.sample(ROW, len(ROW))
    for k in kinds:
        w, d = size(k)
        if x + w > x1 - 0.5:
            continue
        building(s, k, x + w / 2, z0 + side * (7 + d / 2), 0 if side < 0 else 180)
        x += w + 0.6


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
        x, z = Scene.at(loops[r], t)
        name = "%s%02d" % (prefix, i + 1)
        s.person(CIVILIANS[(i + len(prefix)) % 4], name, [x, PAVE, z], harmless=True, components=[
            {"type": "BezierMover", "waypointscontainer": r, "speed": speed, "time": t},
            {"type": "Gait", "choosesClip": False},
            {"type": "Crowd", "crowds": name},
            {"type": "NavIgnore"}])


def bystanders(s, spots, prefix="Bystander"):
    """People standing about who run along their loop a second after the first shot: spots are
    (route name, loop points, time along it, outfit)."""
    for i, (r, pts, t, outfit) in enumerate(spots):
        x, z = Scene.at(pts, t)
        name = "%s%02d" % (prefix, i + 1)
        s.person(outfit, name, [x, PAVE, z], yaw=s.rnd.choice([30, 90, -60, 160]), harmless=True, components=[
            {"type": "BezierMover", "waypointscontainer": r, "speed": 2.0, "time": t},
            {"type": "Gait", "choosesClip": False},
            {"type": "AiChanger", "People": name},
            {"type": "NavIgnore"}])


def readout(s):
    """The bullet's travel, counted on a plate under the range; returns the text's path."""
    s.add({"name": "BulletReadout", "components": [{"type": "Canvas", "matchWidthOrHeight": 1, "sortingOrder": 2,
                                                     "overGuiPass": True}],
           "children": [{"name": "Plate", "components": [
               {"type": "UIRect", "anchorFrom": [0.955, 0], "anchorTo": [0.955, 0], "pivot": [1, 0],
                "anchorOffset": [-168, 144], "sizeAdjust": [300, 86]},
               {"type": "Image", "color": [0.04, 0.05, 0.07, 0.62], "raycastTarget": False,
                "sprite": "textures/hud_plate.png"}],
               "children": [
                   {"name": "Caption", "components": [
                       {"type": "UIRect", "anchorFrom": [0, 0], "anchorTo": [1, 0], "pivot": [0.5, 0],
                        "anchorOffset": [0, 6], "sizeAdjust": [0, 26]},
                       {"type": "Text", "text": "BULLET", "fontSize": 20, "fontStyle": 1, "alignment": 4,
                        "color": [0.72, 0.76, 0.8, 1], "wrap": False}]},
                   {"name": "Value", "components": [
                       {"type": "UIRect", "anchorFrom": [0, 0], "anchorTo": [1, 1], "pivot": [0.5, 1],
                        "anchorOffset": [0, -4], "sizeAdjust": [0, -32]},
                       {"type": "Text", "text": "0.00", "fontSize": 40, "fontStyle": 1, "alignment": 4,
                        "color": [1, 1, 1, 1], "wrap": False}]}]}]})
    return "BulletReadout/Plate/Value"


def marker(s, name, pos):
    return s.add({"name": name, "position": r3(pos)})
