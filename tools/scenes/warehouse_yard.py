"""The warehouse yard the missions at the warehouse share: a fenced concrete yard with the shed,
container stacks, flood lamps and a gate, laid out in the yard's own frame and turned into the
scene by a quarter turn. Also the player's health and the armed guards who attack after the
first shot.

Also `inline`: a template's tree written out without some of its components.

The yard's frame: x across the yard, z deep into it; the fence's front runs along z = 0 with the
gate in its middle (x = -4..4), the shed stands at the back facing the gate.
"""
import json
import os

from scenelib import ROOT, r3

KIT = "templates/kits/warehouse/"
BULLET = "template:templates/kits/warehouse/enemy_bullet.json"
CONTAINER_COLOURS = ["red", "blue", "green", "orange", "grey"]
# The HUD's health bar: off in the template, on where enemies shoot back.
HEALTH_BAR = {"Safe/Health/Fill": {"Image": {"enabled": True}}}


class Yard:
    """Places yard pieces at yard coordinates (x, z) measured from `origin`, turned `turn`
    quarter turns (0: the yard's z runs along the world's +z)."""

    def __init__(self, s, origin, turn=0, width=100.0, depth=126.0):
        self.s, self.ox, self.oz, self.turn = s, origin[0], origin[1], turn % 4
        self.w, self.d = width, depth

    def world(self, x, z):
        for _ in range(self.turn):
            x, z = z, -x
        return (self.ox + x, self.oz + z)

    def yaw(self, yaw):
        return (yaw + 90 * self.turn + 180) % 360 - 180

    def put(self, template, name, x, z, yaw=0.0, y=0.0, **kw):
        wx, wz = self.world(x, z)
        return self.s.tmpl(template, name, [wx, y, wz], yaw=self.yaw(yaw), **kw)

    def build(self, shed_z=None, open_gate=True, seed_containers=0, side_gate=None, open_door_shed=True):
        """side_gate: yard z of an 8 m gap in the right-hand (+x) fence."""
        s, w, d = self.s, self.w, self.d
        # Concrete slabs over the whole yard.
        for i in range(int(w // 20)):
            for j in range(int(d // 20)):
                self.put(KIT + "yard_slab.json", s.name("YardSlab"), -w / 2 + 10 + 20 * i, 10 + 20 * j, y=0.03)
        # Fences: the front with its gate gap, the sides and the back.
        n = int(w // 4)
        for i in range(n):
            x = -w / 2 + 2 + 4 * i
            if abs(x) < 4:
                continue
            self.put(KIT + "fence.json", s.name("Fence"), x, 0)
            self.put(KIT + "fence.json", s.name("Fence"), x, d)
        for j in range(int(d // 4)):
            z = 2 + 4 * j
            self.put(KIT + "fence.json", s.name("Fence"), -w / 2, z, yaw=90)
            if side_gate is None or abs(z - side_gate) > 4:
                self.put(KIT + "fence.json", s.name("Fence"), w / 2, z, yaw=90)
        self.put(KIT + "gate.json", "Gate", 8.4 if open_gate else 0, 0.5)
        # The shed at the back, doors toward the gate.
        sz = shed_z if shed_z is not None else d - 22
        self.put(KIT + ("warehouse_shed.json" if open_door_shed else "warehouse_shed_closed.json"), "Warehouse",
                 0, sz, yaw=180)
        self.put(KIT + "loading_dock.json", "LoadingDock", -12, sz - 13.5, yaw=180)
        for k, (x, z) in enumerate([(12.5, sz - 14), (14, sz - 14.5), (-20, sz - 13.2), (21, sz - 13.8)]):
            self.put(KIT + "pallet_stack.json", s.name("Pallets"), x, z, yaw=(k * 37) % 90)
        # Container stacks on both sides of the drive, some two high.
        rnd = s.rnd
        for side in (-1, 1):
            for r in range(4):
                for c in range(2):
                    x = side * (26 + c * 7.2)
                    z = 40 + r * 16
                    colour = CONTAINER_COLOURS[(r * 2 + c + seed_containers + (side > 0) * 3) % 5]
                    self.put(KIT + "container_%s.json" % colour, s.name("Container"), x, z, yaw=90)
                    self.put(KIT + "container_%s.json" % colour, s.name("Container"), x, z + 2.6, yaw=90)
                    if rnd.random() < 0.45:
                        top = CONTAINER_COLOURS[rnd.randrange(5)]
                        self.put(KIT + "container_%s.json" % top, s.name("Container"), x, z + 1.3, yaw=90,
                                 y=2.59)
        # Flood lamps along the sides and by the shed.
        for z in (12, 48, 84):
            self.put(KIT + "yard_lamp.json", s.name("YardLamp"), -w / 2 + 1.5, z, yaw=90)
            self.put(KIT + "yard_lamp.json", s.name("YardLamp"), w / 2 - 1.5, z, yaw=-90)
        self.put(KIT + "yard_lamp.json", s.name("YardLamp"), -6, sz - 16, yaw=180)
        self.put(KIT + "yard_lamp.json", s.name("YardLamp"), 6, sz - 16, yaw=180)
        # Odds and ends: a parked van-sized car by the shed, barriers by the gate, crates.
        self.put("templates/props/barrier_concrete.json", s.name("Barrier"), -6.5, 3)
        self.put("templates/props/barrier_concrete.json", s.name("Barrier"), 6.5 + 3, 3)
        self.put("templates/props/crate_stack.json", s.name("Crates"), 19, sz - 13, yaw=10)
        self.put("templates/props/crate.json", s.name("Crates"), -17.5, sz - 14, yaw=25)


def player_parts(shake=0.05):
    """The player's health and the shake of the view a hit starts (added to the rig's root)."""
    return [{"type": "PlayerHealth", "shaker": "Player"},
            {"type": "CameraSHake", "camera1": "Player/Head/FPSCamera", "shakeamount": shake,
             "decreasefactor": 0.1}]


def guard(s, name, pos, yaw, outfit="terrorist", fire_rate=1.0, hp=60):
    """An armed guard standing at rest; his Attackers, navigation agent and Mover are off until
    the squad script hands him over after the first shot. Lighter than a full-health man: two
    hits of the first rifle take him down, one of any other."""
    return s.tmpl("templates/outfits/%s.json" % outfit, name, pos, yaw=yaw,
                  overrides={"": {"DamageManager": {"hp": hp}}}, components=[
        {"type": "Attackers", "enemy": name, "rayCastEmitter": name + "/Muzzle", "bullet": BULLET,
         "fireRate": fire_rate, "enabled": False},
        {"type": "NavAgent", "speed": 1, "radius": 0.4, "enabled": False},
        {"type": "Mover", "enabled": False}],
        children=[{"name": "Muzzle", "position": [0.22, 1.42, 0.55]}])


def inline(template, name, drop=(), position=(0, 0, 0), yaw=0.0, scale=None, tag=None):
    """A template's object tree written out in the scene, without the components named in
    `drop` (anywhere in the tree): a car that takes no hit receivers, a rider that takes no hits."""
    with open(os.path.join(ROOT, "assets", template)) as f:
        root = json.load(f)["root"]

    def strip(o):
        o = dict(o)
        if "components" in o:
            o["components"] = [c for c in o["components"] if c.get("type") not in drop]
        if "children" in o:
            o["children"] = [strip(c) for c in o["children"]]
        return o

    o = strip(root)
    o.pop("static", None)  # it moves
    o["name"] = name
    o["position"] = r3(position)
    if yaw:
        o["rotation"] = [0, yaw, 0]
    if scale:
        o["scale"] = scale
    if tag is not None:
        o["tag"] = tag
    return o
