"""Pieces the assault and score scenes share (missions 8 and 14, survival, free mode): city
streets and the blocks that front them, the player's rig with health and a shaking view, and the
attackers' side (their destination, spawn points and navigation).

Navigation: only the streets, the squares and what stands on them are walkable geometry; the
ground plane and the buildings carry NavIgnore (the buildings stand off the streets, so nothing
walks through them), which keeps the mesh the size of the streets and the load short.
"""
import math

from scenelib import PAVE, ROOFS, SIZES, piece_centres, r3  # noqa: F401 (ROOFS: for the generators)

KIT = "templates/kits/fortify/"
NOT_WALKED = [{"type": "NavIgnore"}]


def ground(s, center, size, color="#34322f"):
    return s.ground(center, size, color=color, walked=False)


# ---- Footprints: a building that would stand in another or on a street is left out -----------
def _rect(x, z, w, d, yaw):
    a = math.radians(yaw)
    ax, az = (math.cos(a), -math.sin(a)), (math.sin(a), math.cos(a))
    corners = [(x + ax[0] * sx * w / 2 + az[0] * sz * d / 2, z + ax[1] * sx * w / 2 + az[1] * sz * d / 2)
               for sx in (-1, 1) for sz in (-1, 1)]
    return corners, (ax, az)


def _apart(r1, r2, margin):
    for axis in r1[1] + r2[1]:
        p = [c[0] * axis[0] + c[1] * axis[1] for c in r1[0]]
        q = [c[0] * axis[0] + c[1] * axis[1] for c in r2[0]]
        if max(p) <= min(q) + margin or max(q) <= min(p) + margin:
            return True
    return False


def _footprints(s):
    if not hasattr(s, "footprints"):
        s.footprints = {"building": [], "street": []}
    return s.footprints


def _street(s, x, z, yaw, length):
    _footprints(s)["street"].append(_rect(x, z, 14, length, yaw))


def building(s, kind, x, z, yaw):
    w, d = SIZES[kind]
    r = _rect(x, z, w, d, yaw)
    fp = _footprints(s)
    if not all(_apart(r, o, 0.05) for o in fp["building"]) or not all(_apart(r, o, 0.3) for o in fp["street"]):
        return None
    fp["building"].append(r)
    return s.tmpl("templates/city/%s.json" % kind, s.name("Building"), [x, 0, z], yaw=yaw,
                  components=list(NOT_WALKED))


def street_z(s, z0, z1, prefix, x=0.0):
    """Straight pieces along +z from z0 to z1 (20 units each), centred on x."""
    for n, z in enumerate(piece_centres(z0, z1)):
        s.tmpl("templates/city/street_straight.json", "%s%02d" % (prefix, n), [x, 0, z])
        _street(s, x, z, 0, 20)


def street_x(s, x0, x1, z, prefix):
    for n, x in enumerate(piece_centres(x0, x1)):
        s.tmpl("templates/city/street_straight.json", "%s%02d" % (prefix, n), [x, 0, z], yaw=90)
        _street(s, x, z, 90, 20)


def crossing(s, name, x, z):
    s.tmpl("templates/city/street_crossing.json", name, [x, 0, z])
    _street(s, x, z, 0, 14)


def row_z(s, z0, z1, side, x0=0.0, kinds=None):
    """Buildings fronting a street along +z (centred on x0) between z0 and z1, on side -1 or +1."""
    placed = []
    for k, z, w, d in s.fronts(z0, z1, kinds):
        building(s, k, x0 + side * (7 + d / 2), z + w / 2, -90 * side)
        placed.append((k, z + w / 2))
    return placed


def row_x(s, x0, x1, side, z0=0.0, kinds=None):
    """Buildings fronting a street along +x (centred on z0) between x0 and x1, on side -1 or +1
    (-1: the -z side)."""
    for k, x, w, d in s.fronts(x0, x1, kinds):
        building(s, k, x + w / 2, z0 + side * (7 + d / 2), 0 if side < 0 else 180)


def prop(s, kind, x, z, yaw=0.0, y=PAVE):
    return s.tmpl("templates/props/%s.json" % kind, s.name("Prop"), [x, y, z], yaw=yaw)


def kit(s, kind, name, pos, yaw=0.0, components=None):
    return s.tmpl(KIT + kind + ".json", name, pos, yaw=yaw, components=components)


def car(s, kind, x, z, yaw=0.0):
    """A parked car: an obstacle the attackers walk round."""
    return s.tmpl("templates/vehicles/%s.json" % kind, s.name("ParkedCar"), [x, 0, z], yaw=yaw)


def rig_with_health(s, player_pos, enemy=None, counter=True, hud=None, player_yaw=0.0, pitch=0.0):
    """The player's rig with PlayerHealth and the shake of a hit on its view camera, and the HUD
    showing the health bar (and the enemy counter where the scene has one) instead of the range."""
    over = {"Safe/Health/Fill": {"Image": {"enabled": True}}, "Safe/RangePlate/Value": {"Text": {"enabled": False}}}
    if not counter:
        over["Safe/EnemyPlate/Value"] = {"Text": {"enabled": False}}
    over.update(hud or {})
    s.rig(player_pos, enemy=enemy, hud_overrides=over, player_yaw=player_yaw, gated=True)
    player = next(o for o in s.objects if o.get("name") == "Player")
    player["components"] = [
        {"type": "PlayerHealth", "shaker": "Player"},
        {"type": "CameraSHake", "camera1": "Player/Head/FPSCamera", "shakeamount": 0.06, "decreasefactor": 1.0}]
    if pitch:
        # The view opens tilted down onto the street (degrees, up positive).
        player["overrides"] = {"": {"FPSController": {"rotationY": pitch}}}
    return player


def destination(s, pos):
    """Where the attackers run to: the object tagged "destination" that every Mover finds."""
    return s.add({"name": "AttackersDestination", "tag": "destination", "position": r3(pos)})


def spawn_points(s, name, pts):
    """A container of spawn points; returns their paths. pts: (x, y, z, yaw) with yaw facing the
    way the attacker sets off."""
    kids = [{"name": "P%d" % i, "position": r3(p[:3]), "rotation": [0, p[3], 0]} for i, p in enumerate(pts)]
    s.add({"name": name, "children": kids})
    return ["%s/P%d" % (name, i) for i in range(len(pts))]


# ---- Streets at any heading (for avenues fanning out from a square) -----------------------------
def along(hub, yaw, t, off=0.0):
    """The point t units out from hub (x, z) along heading yaw (degrees, 0 = +z, 90 = +x), off
    units to its right."""
    a = math.radians(yaw)
    return (hub[0] + math.sin(a) * t + math.cos(a) * off, hub[1] + math.cos(a) * t - math.sin(a) * off)


def street_dir(s, hub, yaw, t0, t1, prefix):
    for n, t in enumerate(piece_centres(t0, t1)):
        x, z = along(hub, yaw, t)
        s.tmpl("templates/city/street_straight.json", "%s%02d" % (prefix, n), [x, 0, z], yaw=yaw)
        _street(s, x, z, yaw, 20)


def row_dir(s, hub, yaw, t0, t1, side, kinds=None, gap=0.6):
    """Buildings fronting a street at heading yaw between t0 and t1, on side -1 (left) or +1."""
    for k, t, w, d in s.fronts(t0, t1, kinds, gap=gap):
        x, z = along(hub, yaw, t + w / 2, side * (7 + d / 2))
        building(s, k, x, z, yaw - 90 * side)


def lamps_dir(s, hub, yaw, t0, t1, step=26):
    t = t0
    while t < t1:
        for side, dt in ((-1, 0), (1, step / 2)):
            x, z = along(hub, yaw, t + dt, side * 6.3)
            s.tmpl("templates/city/street_lamp.json", s.name("Lamp"), [x, PAVE, z], yaw=yaw - 90 * side)
        t += step


# ---- People about: bystanders who stand until the first shot, then run for it --------------------
def bystanders(s, route_name, pts, stands, y=PAVE):
    """A route loop of (x, z) points and people standing on it at spline parameters `stands`
    ((t, outfit) pairs); harmless, and kept out of the navigation mesh."""
    s.route(route_name, pts, y=y)
    for t, outfit in stands:
        s.bystander(outfit, s.name("Bystander"), route_name, pts, t, s.rnd.choice([30, 90, -60, 160, -150]), y=y)
