"""The four rifles of the player's rig: what sets them apart, and where their moving parts rest.

Shared by tools/models/make_rifles.py (meshes, rifle templates, the rig) and
tools/anim/make_rifle_clips.py (poses), so a clip always starts and ends at the rest pose of the
part it moves. Units are metres; a rifle's origin is its grip, +z toward the muzzle, +y up,
+x to the right.
"""

# Layer of the rifle models: only the weapon camera draws it.
WEAPON_LAYER = 8

# Every rifle's parts hang below an object "Model", which the poses kick and tilt; the rifle's
# own object is moved by the sway and must stay out of the clips.
MODEL = "Model"
BOLT = "Model/Bolt"
MAGAZINE = "Model/Magazine"

RIFLES = [
    {
        # Light and quick: short barrel, small scope, wooden stock.
        "id": "scout", "title": "Scout",
        "wood": "#8a5a34", "metal": "#3b3c40", "scope": "#1f2023",
        "barrel_len": 0.42, "barrel_r": 0.010, "muzzle": None,
        "scope_len": 0.24, "scope_r": 0.016, "bell_r": 0.022, "stock": "classic",
        "mag": (0.040, 0.045, 0.07),
        "bolt_throw": 0.07, "bolt_time": 0.85, "reload_time": 1.7, "kick": (0.05, 5.0),
        "gun": {"FireRate": 0.2, "CooldownTime": 0.55, "KickPower": 7, "Spread": 1,
                "ZoomFOVLists": [30, 22, 16, 11, 8], "Clip": 10, "ClipSize": 10, "AmmoPack": 60,
                "AmmoPackMax": 60},
        "damage": 10,
    },
    {
        # A synthetic marksman rifle: black, blocky stock, large objective lens.
        "id": "marksman", "title": "Marksman",
        "wood": "#2a2c2f", "metal": "#45474c", "scope": "#17181a",
        "barrel_len": 0.50, "barrel_r": 0.012, "muzzle": "crown",
        "scope_len": 0.28, "scope_r": 0.018, "bell_r": 0.030, "stock": "thumbhole",
        "mag": (0.042, 0.060, 0.08),
        "bolt_throw": 0.08, "bolt_time": 1.0, "reload_time": 1.9, "kick": (0.06, 6.5),
        "gun": {"FireRate": 0.2, "CooldownTime": 0.75, "KickPower": 10, "Spread": 0,
                "ZoomFOVLists": [28, 19, 13, 9, 6, 4], "Clip": 8, "ClipSize": 8, "AmmoPack": 48,
                "AmmoPackMax": 48},
        "damage": 25,
    },
    {
        # A long hunting rifle: light wood, cheek rest, long thin barrel.
        "id": "hunter", "title": "Hunter",
        "wood": "#a8743f", "metal": "#2f3034", "scope": "#202124",
        "barrel_len": 0.60, "barrel_r": 0.011, "muzzle": None,
        "scope_len": 0.31, "scope_r": 0.019, "bell_r": 0.028, "stock": "cheek",
        "mag": (0.040, 0.035, 0.07),
        "bolt_throw": 0.085, "bolt_time": 1.1, "reload_time": 2.1, "kick": (0.07, 8.0),
        "gun": {"FireRate": 0.2, "CooldownTime": 1.0, "KickPower": 13, "Spread": 0,
                "ZoomFOVLists": [25, 16, 10, 6, 4], "Clip": 6, "ClipSize": 6, "AmmoPack": 36,
                "AmmoPackMax": 36},
        "damage": 40,
    },
    {
        # A heavy magnum: olive furniture, thick barrel with a muzzle brake, big scope.
        "id": "magnum", "title": "Magnum",
        "wood": "#4c5a3b", "metal": "#303236", "scope": "#1a1b1d",
        "barrel_len": 0.66, "barrel_r": 0.016, "muzzle": "brake",
        "scope_len": 0.34, "scope_r": 0.022, "bell_r": 0.036, "stock": "heavy",
        "mag": (0.048, 0.070, 0.09),
        "bolt_throw": 0.10, "bolt_time": 1.3, "reload_time": 2.4, "kick": (0.09, 10.0),
        "gun": {"FireRate": 0.2, "CooldownTime": 1.3, "KickPower": 16, "Spread": 0,
                "ZoomFOVLists": [24, 14, 8, 5, 3, 2], "Clip": 5, "ClipSize": 5, "AmmoPack": 30,
                "AmmoPackMax": 30},
        "damage": 60,
    },
]

# Receiver (the body): a box around the bore from z = RECEIVER_Z0 to RECEIVER_Z1.
RECEIVER_Z0, RECEIVER_Z1 = -0.06, 0.24
RECEIVER_W, RECEIVER_H = 0.050, 0.062
BORE_Y = 0.012


def bolt_rest():
    """Local position of the bolt (its origin is on the bore axis, at the back of the port)."""
    return [0.0, BORE_Y, -0.02]


def magazine_rest(rifle):
    """Local position of the magazine's top face centre, under the receiver."""
    return [0.0, -RECEIVER_H / 2 + 0.004, 0.07]


def shell_spawn(rifle):
    """The ejection port on the receiver's right side, above the bolt."""
    return [RECEIVER_W / 2 + 0.01, BORE_Y + 0.02, 0.05]
