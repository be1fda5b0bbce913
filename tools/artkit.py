"""Shared helpers of the art generators: meshes with sub-meshes, PNG images, templates.

Every writer here is deterministic: numbers are rounded to fixed places (no "-0.0"), keys are
written in a fixed order and images go through the same zlib level, so a second run writes the
same bytes. Units are metres; +y is up, a model faces +z.

Mesh files are JSON: positions, normals, uvs, colors, indices and submeshes; triangles are wound
so that cross(b - a, c - a) points out of the surface.
"""
import json
import math
import os
import random
import struct
import zlib

ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
ASSETS = os.path.join(ROOT, "assets")


def num(x, places=4):
    v = round(float(x), places) + 0.0
    return int(v) if v == int(v) and abs(v) < 1e9 else v


def hexrgb(h):
    return [int(h[i:i + 2], 16) / 255.0 for i in (1, 3, 5)]


def sub(a, b):
    return [a[0] - b[0], a[1] - b[1], a[2] - b[2]]


def add(a, b):
    return [a[0] + b[0], a[1] + b[1], a[2] + b[2]]


def scale(a, s):
    return [a[0] * s, a[1] * s, a[2] * s]


def cross(a, b):
    return [a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]]


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def norm(a):
    n = math.sqrt(dot(a, a))
    return [a[0] / n, a[1] / n, a[2] / n] if n > 1e-12 else [0.0, 1.0, 0.0]


class Mesh:
    """Triangles gathered per sub-mesh slot; slots are written in order 0, 1, 2, ..."""

    def __init__(self, slots=1):
        self.p, self.n, self.uv, self.c = [], [], [], []
        self.tris = [[] for _ in range(slots)]

    def vertex(self, pos, nrm, uv=(0.0, 0.0), color="#ffffff"):
        self.p.append(list(pos))
        self.n.append(list(nrm))
        self.uv.append(list(uv))
        rgba = hexrgb(color) + [1.0] if isinstance(color, str) else list(color)
        self.c.append(rgba)
        return len(self.p) - 1

    def quad(self, a, b, c, d, color="#ffffff", slot=0, uvs=None, outward=None):
        """A flat quad a-b-c-d (in order round its edge). Its face points along `outward` when
        given, else along cross(b - a, c - a)."""
        nrm = norm(cross(sub(b, a), sub(c, a)))
        if outward is not None and dot(nrm, outward) < 0:
            a, b, c, d = d, c, b, a
            if uvs:
                uvs = [uvs[3], uvs[2], uvs[1], uvs[0]]
            nrm = scale(nrm, -1)
        uvs = uvs or [(0, 0), (1, 0), (1, 1), (0, 1)]
        i = [self.vertex(q, nrm, t, color) for q, t in zip((a, b, c, d), uvs)]
        self.tris[slot] += [i[0], i[1], i[2], i[0], i[2], i[3]]

    def box(self, center, size, color="#ffffff", slot=0, uv_scale=None, faces="+x-x+y-y+z-z"):
        """An axis-aligned box. With `uv_scale` (metres a texture repeat covers) the faces get
        world-sized uvs, so a tiling texture keeps its scale on every box."""
        cx, cy, cz = center
        hx, hy, hz = size[0] / 2, size[1] / 2, size[2] / 2
        for axis, sign in (("x", 1), ("x", -1), ("y", 1), ("y", -1), ("z", 1), ("z", -1)):
            key = ("+" if sign > 0 else "-") + axis
            if key not in faces:
                continue
            if axis == "x":
                u, v, w, hu, hv, hw = 2, 1, 0, hz, hy, hx
            elif axis == "y":
                u, v, w, hu, hv, hw = 0, 2, 1, hx, hz, hy
            else:
                u, v, w, hu, hv, hw = 0, 1, 2, hx, hy, hz
            pts = []
            for su, sv in ((-1, -1), (1, -1), (1, 1), (-1, 1)):
                q = [0.0, 0.0, 0.0]
                q[u], q[v], q[w] = su * hu, sv * hv, sign * hw
                pts.append([q[0] + cx, q[1] + cy, q[2] + cz])
            out = [0.0, 0.0, 0.0]
            out[w] = float(sign)
            if not uv_scale:
                self.quad(*pts, color=color, slot=slot, outward=out)
                continue
            # World-sized uvs: the face is cut into cells of one texture repeat, each with its own
            # 0..1 uvs, so the texture tiles even where it is sampled with clamped edges. Cells
            # start on the world grid, so neighbouring boxes line up.
            su_ = uv_scale[0] if isinstance(uv_scale, (list, tuple)) else uv_scale
            sv_ = uv_scale[1] if isinstance(uv_scale, (list, tuple)) else uv_scale
            lo_u, hi_u = pts[0][u], pts[2][u]
            lo_v, hi_v = pts[0][v], pts[2][v]

            def cuts(lo, hi, step):
                out_ = [lo]
                k = math.floor(lo / step + 1e-6) + 1
                while k * step < hi - 1e-6:
                    out_.append(k * step)
                    k += 1
                return out_ + [hi]

            us, vs = cuts(lo_u, hi_u, su_), cuts(lo_v, hi_v, sv_)
            for a0, a1 in zip(us, us[1:]):
                for b0, b1 in zip(vs, vs[1:]):
                    cu = math.floor((a0 + a1) / 2 / su_) * su_
                    cv = math.floor((b0 + b1) / 2 / sv_) * sv_
                    corners, uvs = [], []
                    for qa, qb in ((a0, b0), (a1, b0), (a1, b1), (a0, b1)):
                        q = [0.0, 0.0, 0.0]
                        q[u], q[v], q[w] = qa, qb, pts[0][w]
                        corners.append(q)
                        uvs.append(((qa - cu) / su_, 1.0 - (qb - cv) / sv_))
                    self.quad(*corners, color=color, slot=slot, uvs=uvs, outward=out)

    def cylinder(self, base, axis, radius, length, color="#ffffff", slot=0, segments=12, caps=True,
                 radius_end=None, smooth=True):
        """A cylinder (or truncated cone) from `base` along unit `axis` for `length`."""
        axis = norm(axis)
        helper = [0.0, 1.0, 0.0] if abs(axis[1]) < 0.9 else [1.0, 0.0, 0.0]
        e1 = norm(cross(axis, helper))
        e2 = cross(axis, e1)
        r1 = radius if radius_end is None else radius_end
        top = add(base, scale(axis, length))
        ring0, ring1 = [], []
        for s in range(segments):
            a = 2 * math.pi * s / segments
            d = add(scale(e1, math.cos(a)), scale(e2, math.sin(a)))
            ring0.append((add(base, scale(d, radius)), d))
            ring1.append((add(top, scale(d, r1)), d))
        for s in range(segments):
            t = (s + 1) % segments
            if smooth:
                i0 = self.vertex(ring0[s][0], ring0[s][1], (s / segments, 1), color)
                i1 = self.vertex(ring0[t][0], ring0[t][1], ((s + 1) / segments, 1), color)
                i2 = self.vertex(ring1[t][0], ring1[t][1], ((s + 1) / segments, 0), color)
                i3 = self.vertex(ring1[s][0], ring1[s][1], (s / segments, 0), color)
                f = cross(sub(self.p[i1], self.p[i0]), sub(self.p[i2], self.p[i0]))
                if dot(f, ring0[s][1]) >= 0:
                    self.tris[slot] += [i0, i1, i2, i0, i2, i3]
                else:
                    self.tris[slot] += [i0, i2, i1, i0, i3, i2]
            else:
                mid = norm(add(ring0[s][1], ring0[t][1]))
                self.quad(ring0[s][0], ring0[t][0], ring1[t][0], ring1[s][0], color, slot, outward=mid)
        if caps:
            for ring, centre, out in ((ring0, base, scale(axis, -1)), (ring1, top, axis)):
                c = self.vertex(centre, out, (0.5, 0.5), color)
                first = len(self.p)
                for q, d in ring:
                    self.vertex(q, out, (0.5 + 0.5 * dot(d, e1), 0.5 + 0.5 * dot(d, e2)), color)
                for s in range(segments):
                    a, b = first + s, first + (s + 1) % segments
                    f = cross(sub(self.p[a], self.p[c]), sub(self.p[b], self.p[c]))
                    self.tris[slot] += [c, a, b] if dot(f, out) >= 0 else [c, b, a]

    def prism(self, outline, y0, y1, color="#ffffff", slot=0, axis="x", caps=True):
        """A 2D outline (list of (a, b) points, either winding) extruded between y0 and y1 along
        `axis`: "x" takes outline points as (z, y) and extrudes along x (car bodies seen from the
        side); "y" takes (x, z) and extrudes up."""

        def at(pt, h):
            if axis == "x":
                return [h, pt[1], pt[0]]
            return [pt[0], h, pt[1]]

        n = len(outline)
        cen = [sum(p[0] for p in outline) / n, sum(p[1] for p in outline) / n]
        for i in range(n):
            a, b = outline[i], outline[(i + 1) % n]
            mid = [(a[0] + b[0]) / 2 - cen[0], (a[1] + b[1]) / 2 - cen[1]]
            out = at(mid, 0.0)
            self.quad(at(a, y0), at(b, y0), at(b, y1), at(a, y1), color, slot, outward=out)
        if caps:
            for h, sgn in ((y0, -1.0), (y1, 1.0)):
                out = [sgn, 0.0, 0.0] if axis == "x" else [0.0, sgn, 0.0]
                # Fan from the centre: the outlines used are star-shaped about it.
                c = self.vertex(at(cen, h), out, (0.5, 0.5), color)
                first = len(self.p)
                for pt in outline:
                    self.vertex(at(pt, h), out, (0, 0), color)
                for i in range(n):
                    a, b = first + i, first + (i + 1) % n
                    f = cross(sub(self.p[a], self.p[c]), sub(self.p[b], self.p[c]))
                    self.tris[slot] += [c, a, b] if dot(f, out) >= 0 else [c, b, a]

    def bounds(self):
        lo = [min(p[i] for p in self.p) for i in range(3)]
        hi = [max(p[i] for p in self.p) for i in range(3)]
        return lo, hi

    def write(self, rel):
        """Writes assets/<rel> and returns rel (the asset path templates use)."""
        indices, subs = [], []
        for t in self.tris:
            subs.append({"first": len(indices), "count": len(t)})
            indices += t
        data = {
            "positions": [num(v) for p in self.p for v in p],
            "normals": [num(v, 3) for n in self.n for v in n],
            "uvs": [num(v, 4) for t in self.uv for v in t],
            "colors": [num(v, 3) for c in self.c for v in c],
            "indices": indices,
        }
        if len(subs) > 1:
            data["submeshes"] = subs
        write_json(rel, data, compact=True)
        return rel


def write_json(rel, data, compact=False):
    path = os.path.join(ASSETS, rel)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w") as f:
        if compact:
            json.dump(data, f, separators=(",", ":"))
        else:
            json.dump(data, f, indent=1)
        f.write("\n")
    return rel


def write_template(rel, root):
    return write_json(rel, {"root": root})


# ---- Images ----------------------------------------------------------------------------------


def png_bytes(w, h, rows):
    """rows: bytes of h rows of w RGBA pixels."""
    raw = bytearray()
    stride = w * 4
    for y in range(h):
        raw.append(0)
        raw.extend(rows[y * stride:(y + 1) * stride])

    def chunk(tag, data):
        return struct.pack(">I", len(data)) + tag + data + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)

    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b""))


class Image:
    """An RGBA float image (0..1) with a few painting helpers, written as a PNG."""

    def __init__(self, w, h, fill=(0, 0, 0, 0)):
        self.w, self.h = w, h
        self.px = [list(fill) for _ in range(w * h)]

    def get(self, x, y):
        return self.px[(y % self.h) * self.w + (x % self.w)]

    def set(self, x, y, c):
        self.px[(y % self.h) * self.w + (x % self.w)] = list(c)

    def blend(self, x, y, c, a):
        """Paints colour c (rgb or rgba) over the pixel with coverage a (0..1)."""
        if a <= 0 or x < 0 or y < 0 or x >= self.w or y >= self.h:
            return
        p = self.px[y * self.w + x]
        ca = (c[3] if len(c) > 3 else 1.0) * min(1.0, a)
        out_a = ca + p[3] * (1 - ca)
        if out_a <= 0:
            return
        for i in range(3):
            p[i] = (c[i] * ca + p[i] * p[3] * (1 - ca)) / out_a
        p[3] = out_a

    def rect(self, x0, y0, x1, y1, c):
        for y in range(max(0, int(y0)), min(self.h, int(y1))):
            for x in range(max(0, int(x0)), min(self.w, int(x1))):
                self.blend(x, y, c, 1.0)

    def shade(self, fn):
        """fn(x, y, pixel) -> new pixel, for every pixel."""
        for y in range(self.h):
            for x in range(self.w):
                i = y * self.w + x
                self.px[i] = list(fn(x, y, self.px[i]))

    def write(self, rel):
        rows = bytearray()
        for p in self.px:
            rows.extend(max(0, min(255, int(round(v * 255)))) for v in p)
        path = os.path.join(ASSETS, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(png_bytes(self.w, self.h, bytes(rows)))
        return rel


def value_noise(seed, size, cells):
    """A tiling value-noise field (size x size, `cells` lattice cells a side), values 0..1."""
    rnd = random.Random(seed)
    lat = [[rnd.random() for _ in range(cells)] for _ in range(cells)]
    out = []
    for y in range(size):
        fy = y * cells / size
        y0 = int(fy)
        ty = fy - y0
        ty = ty * ty * (3 - 2 * ty)
        row = []
        for x in range(size):
            fx = x * cells / size
            x0 = int(fx)
            tx = fx - x0
            tx = tx * tx * (3 - 2 * tx)
            a = lat[y0 % cells][x0 % cells]
            b = lat[y0 % cells][(x0 + 1) % cells]
            c = lat[(y0 + 1) % cells][x0 % cells]
            d = lat[(y0 + 1) % cells][(x0 + 1) % cells]
            row.append((a * (1 - tx) + b * tx) * (1 - ty) + (c * (1 - tx) + d * tx) * ty)
        out.append(row)
    return out


def fractal_noise(seed, size, octaves=(4, 8, 16, 32)):
    layers = [value_noise(seed + i, size, c) for i, c in enumerate(octaves)]
    weights = [0.5 ** i for i in range(len(octaves))]
    total = sum(weights)
    return [[sum(layers[k][y][x] * weights[k] for k in range(len(layers))) / total for x in range(size)]
            for y in range(size)]
