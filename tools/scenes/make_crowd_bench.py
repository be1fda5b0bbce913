"""Writes assets/scenes/crowd_bench.json: a crowd to measure the frame by, not a play scene.

A hundred people walk under the sun with shadows on a plain ground, seen by one fixed camera:
the crowd of the frame benchmark (bench/frame), built from what the game itself uses. Ten lanes
2 units apart across x, each a narrow loop 12 units long down z with ten people spread evenly
along it, five going away from the camera and five coming back. They follow their routes with
the game's route followers and their legs keep pace (Gait); nobody reacts to anything. There is
no player, no HUD and no mission script, and nobody walks the navigation mesh, so none is built.

Not in the build table; run it with
    quorvex --scene-file scenes/crowd_bench.json --profile
"""
import math

from scenelib import Scene

LANES = 10
PER_LANE = 10
LANE_GAP = 2.0  # across x, as the benchmark's rows
LENGTH = 12.0  # the walked stretch down z, as the benchmark's lanes
WIDTH = 0.8  # between the way out and the way back
HANDLES = 0.4  # the route's tangent handles: the turns at the ends stay inside the lane
SPEED = 1.4  # units per second, the benchmark's pace

s = Scene("crowd_bench.json", seed=9100)
s.add({"name": "Navigation", "components": [{"type": "NavSettings", "layerMask": 0}]})

# ---- The benchmark's look: the default sky without fog, shadows out to 60 ---------------------
s.look(fog=False, ambient=(0.38, 0.40, 0.45), zenith=(0.30, 0.48, 0.78), horizon=(0.72, 0.80, 0.88),
       groundColor=(0.42, 0.42, 0.44), shadowDistance=60)
s.sun(rotation=(40, -30, 0), color=(1, 1, 1), intensity=1.0, strength=0.8)
# An 80 x 80 slab whose top is at y = 0, the benchmark ground's colour (0.4, 0.42, 0.38).
s.ground((0, 10), (80, 80), color="#666b61", y=-0.25)

# ---- The camera: where the benchmark's stands, looking at (0, 0, 10) ----------------------------
EYE, AIM = (0.0, 6.0, -14.0), (0.0, 0.0, 10.0)
pitch = math.degrees(math.atan2(EYE[1] - AIM[1], AIM[2] - EYE[2]))
s.add({"name": "Camera", "tag": "MainCamera", "position": list(EYE), "rotation": [round(pitch, 3), 0, 0],
       "components": [{"type": "Camera", "fieldOfView": 60}]})


# ---- The crowd ---------------------------------------------------------------------------------
def plot(pts, t):
    """The route follower's point at spline parameter t on the closed loop pts (x, z): cubic
    Bezier segments with handles along the bisector at each waypoint (game/actors/route.h)."""
    n = len(pts)

    def unit(v):
        d = math.hypot(v[0], v[1])
        return (v[0] / d, v[1] / d) if d > 1e-9 else (0.0, 0.0)

    def handle(k):
        a = unit((pts[(k + 1) % n][0] - pts[k][0], pts[(k + 1) % n][1] - pts[k][1]))
        b = unit((pts[k - 1][0] - pts[k][0], pts[k - 1][1] - pts[k][1]))
        return unit((a[0] - b[0], a[1] - b[1]))

    i, f = int(t) % n, t - int(t)
    p0, p3 = pts[i], pts[(i + 1) % n]
    h0, h1 = handle(i), handle((i + 1) % n)
    p1 = (p0[0] + h0[0] * HANDLES, p0[1] + h0[1] * HANDLES)
    p2 = (p3[0] - h1[0] * HANDLES, p3[1] - h1[1] * HANDLES)
    u = 1 - f
    return tuple(u * u * u * p0[k] + 3 * u * u * f * p1[k] + 3 * u * f * f * p2[k] + f * f * f * p3[k]
                 for k in range(2))


def spread(pts, count, steps=4000):
    """Spline parameters of `count` points spaced evenly by distance along the loop, the first
    halfway along the first stretch's first share."""
    n = len(pts)
    ts = [n * k / steps for k in range(steps + 1)]
    run = [0.0]
    for a, b in zip(ts, ts[1:]):
        run.append(run[-1] + math.dist(plot(pts, a), plot(pts, b)))
    out, j = [], 0
    for k in range(count):
        want = run[-1] * (k + 0.5) / count
        while run[j + 1] < want:
            j += 1
        out.append(ts[j] + (ts[j + 1] - ts[j]) * (want - run[j]) / (run[j + 1] - run[j]))
    return out


for lane in range(LANES):
    x = (lane - (LANES - 1) / 2) * LANE_GAP
    # Out along +z on the left, back along -z on the right.
    pts = [(x - WIDTH / 2, 0.0), (x - WIDTH / 2, LENGTH), (x + WIDTH / 2, LENGTH), (x + WIDTH / 2, 0.0)]
    route = "Lane%02d" % (lane + 1)
    s.route(route, pts, y=0.0)
    for t in spread(pts, PER_LANE):
        px, pz = plot(pts, t)
        s.tmpl("templates/target_humanoid.json", s.name("Walker"), [px, 0.0, pz], yaw=0 if t < 2 else 180,
               components=[{"type": "BezierMover", "waypointscontainer": route, "speed": SPEED,
                            "tangentLengths": HANDLES, "time": round(t, 4)},
                           {"type": "Gait", "choosesClip": False},
                           {"type": "NavIgnore"}])

s.write("%d walkers in %d lanes" % (LANES * PER_LANE, LANES))
