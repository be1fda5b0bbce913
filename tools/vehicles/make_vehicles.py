#!/usr/bin/env python3
"""Generates the vehicles: a saloon car in several body colours, a motorbike and a helicopter.

    python3 tools/vehicles/make_vehicles.py      (from the repository root)

Writes assets/models/vehicles/*.mesh.json and assets/templates/vehicles/*.json. Every vehicle
stands on its origin facing +z. Wheels are child objects at their axles ("Wheel_FL", "Wheel_FR",
"Wheel_RL", "Wheel_RR"; the bike's "Wheel_Front" and "Wheel_Back") so scripts can spin them
about their own x axis; the helicopter's "Rotor" spins about y and its "TailRotor" about x.
Empty "Seat" children mark where a rider or driver sits.

The cars are marked static: as templates nothing moves them, so parked cars are merged with the
street around them. A scene that drives one (a mover on it, or wheels a script spins) sets
"static": false on that object; one left static that moves anyway is drawn on its own from its
first move. The motorbike and the helicopter turn their wheels and rotors and are not static.

Car sub-meshes: 0 paint (the template's colour), 1 glass, 2 trim (vertex colours: tyres,
bumpers, grille), 3 headlights and 4 tail lights (both drawn unlit, so they glow).
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import artkit as K  # noqa: E402

MOD = "models/vehicles/"
TPL = "templates/vehicles/"

GLASS = {"color": "#20262e"}
TRIM = {}
HEADLIGHT = {"color": [1.0, 0.96, 0.82, 1], "lit": False}
TAILLIGHT = {"color": [0.85, 0.08, 0.06, 1], "lit": False}


def impact():
    return {"type": "Hit_Normal", "ParticleHit": "template:templates/bullet_impact.json", "ParticleLifeTime": 2,
            "DecayFX": "template:templates/bullet_decal.json", "DecayDuration": 10,
            "Sounds": ["sounds/impact_metal.wav"]}


def wheel(name, radius, width, hub):
    m = K.Mesh(slots=1)
    m.cylinder([-width / 2, 0, 0], [1, 0, 0], radius, width, "#1a1a1b", segments=16)
    for side in (-1, 1):
        m.cylinder([side * width / 2, 0, 0], [side, 0, 0], radius * hub, 0.012, "#7d8288", segments=12)
        # Five spokes' worth of bolts make the turning visible.
        for k in range(5):
            a = 2 * math.pi * k / 5
            m.box([side * (width / 2 + 0.014), math.cos(a) * radius * hub * 0.55, math.sin(a) * radius * hub * 0.55],
                  [0.01, radius * 0.12, radius * 0.12], "#5d6166")
    return m.write(MOD + name + ".mesh.json")


def car_body():
    m = K.Mesh(slots=5)
    lower = [(-2.2, 0.28), (2.2, 0.28), (2.27, 0.5), (2.2, 0.78), (1.0, 0.95), (-1.7, 0.98), (-2.22, 0.9),
             (-2.27, 0.55)]
    m.prism(lower, -0.88, 0.88, "#ffffff", 0, axis="x")
    cabin = [(0.95, 0.95), (0.25, 1.4), (-1.15, 1.42), (-1.72, 0.98)]
    m.prism(cabin, -0.8, 0.8, "#ffffff", 1, axis="x")
    # Roof panel in paint over the glass house, and a pillar between the side windows.
    m.box([0, 1.43, -0.45], [1.56, 0.04, 1.36], "#ffffff", 0)
    for x in (-0.79, 0.79):
        m.box([x, 1.18, -0.35], [0.04, 0.46, 0.1], "#ffffff", 0)
    # Bumpers, grille, sills, mirrors.
    m.box([0, 0.4, 2.22], [1.82, 0.2, 0.14], "#1e1f21", 2)
    m.box([0, 0.4, -2.22], [1.82, 0.2, 0.14], "#1e1f21", 2)
    m.box([0, 0.64, 2.24], [0.8, 0.16, 0.06], "#101112", 2)
    for x in (-0.89, 0.89):
        m.box([x, 0.33, 0], [0.04, 0.08, 2.2], "#1e1f21", 2)
        m.box([x * 1.06, 0.98, 0.75], [0.1, 0.08, 0.16], "#1e1f21", 2)
    # Wheel arches: dark boxes behind the wheels read as the wells.
    for z in (1.35, -1.35):
        for x in (-0.8, 0.8):
            m.box([x, 0.42, z], [0.12, 0.3, 0.85], "#0c0c0d", 2)
    # Number plates.
    m.box([0, 0.44, 2.3], [0.52, 0.12, 0.02], "#f0f0ea", 2)
    m.box([0, 0.6, -2.29], [0.52, 0.12, 0.02], "#f0f0ea", 2)
    for x in (-0.62, 0.62):
        m.box([x, 0.68, 2.2], [0.38, 0.14, 0.12], "#ffffff", 3)
        m.box([x, 0.74, -2.22], [0.36, 0.14, 0.1], "#ffffff", 4)
    return m.write(MOD + "car_body.mesh.json")


def car_shadow():
    """What a car casts: the body and cabin outlines alone (bumpers, plates and lamps are
    thinner than a shadow texel)."""
    m = K.Mesh(slots=1)
    lower = [(-2.2, 0.28), (2.2, 0.28), (2.27, 0.5), (2.2, 0.78), (1.0, 0.95), (-1.7, 0.98), (-2.22, 0.9),
             (-2.27, 0.55)]
    m.prism(lower, -0.88, 0.88, axis="x")
    m.prism([(0.95, 0.95), (0.25, 1.4), (-1.15, 1.42), (-1.72, 0.98)], -0.8, 0.8, axis="x")
    return m.write(MOD + "car_body_shadow.mesh.json")


def wheel_shadow(name, radius, width):
    m = K.Mesh(slots=1)
    m.cylinder([-width / 2, 0, 0], [1, 0, 0], radius, width, segments=8, smooth=False)
    return m.write(MOD + name + "_shadow.mesh.json")


CAR_COLOURS = [("red", "#a8141b"), ("blue", "#1d4c94"), ("white", "#e4e4df"), ("black", "#1b1c1f"),
               ("silver", "#9ba1a7"), ("taxi", "#f0b400")]


def cars():
    body = car_body()
    body_shadow = car_shadow()
    w = wheel("car_wheel", 0.33, 0.22, 0.6)
    w_shadow = wheel_shadow("car_wheel", 0.33, 0.22)
    for name, colour in CAR_COLOURS:
        wheels = [{"name": n, "position": [x, 0.33, z],
                   "components": [{"type": "MeshRenderer", "mesh": w, "shadowMesh": w_shadow}]}
                  for n, x, z in (("Wheel_FL", -0.8, 1.35), ("Wheel_FR", 0.8, 1.35), ("Wheel_RL", -0.8, -1.35),
                                  ("Wheel_RR", 0.8, -1.35))]
        K.write_template(TPL + "car_" + name + ".json", {
            "name": "Car", "tag": "scene", "static": True, "components": [
                {"type": "MeshRenderer", "mesh": body, "shadowMesh": body_shadow,
                 "materials": [{"color": colour}, GLASS, TRIM, HEADLIGHT, TAILLIGHT]},
                {"type": "BoxCollider", "center": [0, 0.85, 0], "size": [1.8, 1.15, 4.5]},
                impact()],
            "children": wheels + [{"name": "Seat", "position": [-0.38, 0.55, 0.0]}]})


def motorbike():
    m = K.Mesh(slots=3)  # 0 paint, 1 trim, 2 headlight
    dark, chrome = "#202224", "#b8bdc2"
    # Frame: a backbone from the steering head to the rear axle, the engine block below.
    m.box([0, 0.72, 0.1], [0.08, 0.08, 0.95], dark, 1)
    m.box([0, 0.45, 0.05], [0.28, 0.3, 0.42], "#3a3d40", 1)
    m.cylinder([0.1, 0.32, 0.0], [0, -0.2, -1], 0.04, 0.85, chrome, 1, segments=8)
    # Tank, seat and tail in paint.
    m.prism([(0.45, 0.72), (0.32, 0.92), (-0.05, 0.9), (-0.12, 0.72)], -0.15, 0.15, "#ffffff", 0, axis="x")
    m.box([0, 0.83, -0.35], [0.24, 0.1, 0.55], "#151515", 1)
    m.prism([(-0.55, 0.8), (-0.62, 0.92), (-0.85, 0.9), (-0.8, 0.78)], -0.11, 0.11, "#ffffff", 0, axis="x")
    # Fork and handlebar.
    for x in (-0.07, 0.07):
        m.cylinder([x, 0.32, 0.72], [0, 1, -0.35], 0.022, 0.75, chrome, 1, segments=6)
    m.cylinder([-0.36, 1.06, 0.5], [1, 0, 0], 0.016, 0.72, dark, 1, segments=6)
    m.box([0, 0.98, 0.6], [0.16, 0.16, 0.12], dark, 1)
    m.box([0, 0.98, 0.67], [0.12, 0.1, 0.02], "#ffffff", 2)
    # Mudguards.
    m.box([0, 0.66, 0.75], [0.12, 0.03, 0.4], "#ffffff", 0)
    m.box([0, 0.68, -0.8], [0.14, 0.03, 0.36], "#ffffff", 0)
    body = m.write(MOD + "motorbike_body.mesh.json")
    w = wheel("motorbike_wheel", 0.31, 0.11, 0.45)
    K.write_template(TPL + "motorbike.json", {
        "name": "Motorbike", "tag": "scene", "components": [
            {"type": "MeshRenderer", "mesh": body, "materials": [{"color": "#1f3f8a"}, TRIM, HEADLIGHT]},
            {"type": "BoxCollider", "center": [0, 0.6, 0], "size": [0.5, 1.1, 2.1]},
            impact()],
        "children": [
            {"name": "Wheel_Front", "position": [0, 0.31, 0.75], "components": [{"type": "MeshRenderer", "mesh": w}]},
            {"name": "Wheel_Back", "position": [0, 0.31, -0.72], "components": [{"type": "MeshRenderer", "mesh": w}]},
            {"name": "Seat", "position": [0, 0.88, -0.3]}]})


def helicopter():
    m = K.Mesh(slots=3)  # 0 paint, 1 glass, 2 trim
    body = [(2.1, 1.0), (1.9, 1.55), (1.2, 2.25), (-1.3, 2.3), (-1.9, 1.8), (-1.7, 0.85), (1.4, 0.7)]
    m.prism(body, -0.8, 0.8, "#ffffff", 0, axis="x")
    m.prism([(2.12, 1.05), (1.95, 1.55), (1.3, 2.15), (0.8, 2.15), (0.9, 1.0)], -0.82, 0.82, "#ffffff", 1,
            axis="x")
    m.box([0, 1.4, -0.3], [1.64, 0.12, 2.6], "#e9e9e4", 2)  # a stripe down each side
    # Engine housing and mast.
    m.box([0, 2.45, -0.5], [1.0, 0.35, 1.6], "#ffffff", 0)
    m.cylinder([0, 2.6, 0], [0, 1, 0], 0.09, 0.35, "#2a2c2e", 2, segments=8)
    # Tail boom, fin and stabiliser.
    m.cylinder([0, 1.95, -1.7], [0, 0.05, -1], 0.36, 4.9, "#ffffff", 0, segments=10, radius_end=0.14)
    m.prism([(-6.0, 2.1), (-6.35, 3.05), (-6.75, 3.05), (-6.7, 1.9)], -0.04, 0.04, "#ffffff", 0, axis="x")
    m.box([0, 2.15, -5.9], [1.6, 0.05, 0.4], "#ffffff", 0)
    # Skids on their struts.
    for x in (-1.0, 1.0):
        m.cylinder([x, 0.08, -1.6], [0, 0, 1], 0.05, 3.4, "#2a2c2e", 2, segments=8)
        for z in (-0.9, 0.9):
            m.cylinder([x, 0.08, z], [-x * 0.35, 1, 0], 0.04, 0.75, "#2a2c2e", 2, segments=6)
    body_mesh = m.write(MOD + "helicopter_body.mesh.json")

    r = K.Mesh(slots=1)
    r.cylinder([0, 0, 0], [0, 1, 0], 0.22, 0.16, "#2a2c2e", segments=10)
    for k in range(4):
        a = math.pi / 2 * k
        dx, dz = math.cos(a), math.sin(a)
        r.box([dx * 2.9, 0.08, dz * 2.9], [abs(dx) * 5.6 + abs(dz) * 0.28, 0.04, abs(dz) * 5.6 + abs(dx) * 0.28],
              "#1d1e20")
    rotor = r.write(MOD + "helicopter_rotor.mesh.json")
    t = K.Mesh(slots=1)
    t.cylinder([0, 0, 0], [1, 0, 0], 0.08, 0.1, "#2a2c2e", segments=8)
    t.box([0.06, 0, 0], [0.03, 1.3, 0.12], "#1d1e20")
    t.box([0.06, 0, 0], [0.03, 0.12, 1.3], "#1d1e20")
    tail = t.write(MOD + "helicopter_tail_rotor.mesh.json")
    K.write_template(TPL + "helicopter.json", {
        "name": "Helicopter", "tag": "scene", "components": [
            {"type": "MeshRenderer", "mesh": body_mesh, "materials": [{"color": "#28384a"}, GLASS, TRIM]},
            {"type": "BoxCollider", "center": [0, 1.5, -0.4], "size": [1.7, 1.8, 4.6]},
            impact()],
        "children": [
            {"name": "Rotor", "position": [0, 2.95, 0], "components": [{"type": "MeshRenderer", "mesh": rotor}]},
            {"name": "TailRotor", "position": [0.1, 2.55, -6.45],
             "components": [{"type": "MeshRenderer", "mesh": tail}]},
            {"name": "Seat", "position": [0.4, 1.3, 1.0]}]})


def main():
    cars()
    motorbike()
    helicopter()
    print("vehicles: %d cars, a motorbike, a helicopter" % len(CAR_COLOURS))


if __name__ == "__main__":
    main()
