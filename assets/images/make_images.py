#!/usr/bin/env python3
"""Draws the game's overlay pictures and textures (PNG) from simple shapes.

Run from anywhere: python3 assets/images/make_images.py
Every picture is white or coloured artwork on a transparent background, drawn
with signed distances so edges are smooth at any size. Pictures that the
overlay tints (buttons, halo, joystick) are white; the rest carry their colours.
"""
import math
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(path, w, h, rgba):
    raw = bytearray()
    for y in range(h):
        raw.append(0)
        raw.extend(rgba[y * w * 4:(y + 1) * w * 4])
    def chunk(tag, data):
        c = struct.pack(">I", len(data)) + tag + data
        return c + struct.pack(">I", zlib.crc32(tag + data) & 0xFFFFFFFF)
    png = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


class Canvas:
    """Premultiplied float canvas, y down (row 0 at the top, as PNG stores it)."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * h)]

    def paint(self, sdf, color, soft=1.0):
        """sdf(x, y) -> distance in pixels (negative inside); color(x, y) -> (r, g, b, a) or a tuple."""
        fixed = color if isinstance(color, tuple) else None
        for y in range(self.h):
            for x in range(self.w):
                cx, cy = x + 0.5, y + 0.5
                d = sdf(cx, cy)
                cov = min(1.0, max(0.0, 0.5 - d / soft))
                if cov <= 0.0:
                    continue
                r, g, b, a = fixed if fixed else color(cx, cy)
                a *= cov
                p = self.px[y * self.w + x]
                p[0] = r * a + p[0] * (1 - a)
                p[1] = g * a + p[1] * (1 - a)
                p[2] = b * a + p[2] * (1 - a)
                p[3] = a + p[3] * (1 - a)

    def save(self, name):
        out = bytearray()
        for p in self.px:
            a = p[3]
            if a > 1e-6:
                rgb = [min(1.0, max(0.0, c / a)) for c in p[:3]]
            else:
                rgb = [1.0, 1.0, 1.0]
            out.extend(int(round(c * 255)) for c in rgb)
            out.append(int(round(min(1.0, a) * 255)))
        write_png(os.path.join(HERE, name + ".png"), self.w, self.h, out)


# --- distance functions (pixels) ---

def circle(cx, cy, r):
    return lambda x, y: math.hypot(x - cx, y - cy) - r


def ring(cx, cy, r, width):
    return lambda x, y: abs(math.hypot(x - cx, y - cy) - r) - width * 0.5


def rounded_rect(x0, y0, x1, y1, r):
    cx, cy, hx, hy = (x0 + x1) / 2, (y0 + y1) / 2, (x1 - x0) / 2, (y1 - y0) / 2
    def f(x, y):
        qx, qy = abs(x - cx) - hx + r, abs(y - cy) - hy + r
        return math.hypot(max(qx, 0), max(qy, 0)) + min(max(qx, qy), 0) - r
    return f


def capsule(ax, ay, bx, by, r):
    def f(x, y):
        px, py, dx, dy = x - ax, y - ay, bx - ax, by - ay
        t = max(0.0, min(1.0, (px * dx + py * dy) / (dx * dx + dy * dy)))
        return math.hypot(px - dx * t, py - dy * t) - r
    return f


def polygon(points, round_r=0.0):
    """Convex or concave polygon (even-odd inside), corners rounded by round_r."""
    def f(x, y):
        d = 1e9
        inside = False
        n = len(points)
        for i in range(n):
            ax, ay = points[i]
            bx, by = points[(i + 1) % n]
            dx, dy = bx - ax, by - ay
            t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
            d = min(d, math.hypot(x - ax - dx * t, y - ay - dy * t))
            if (ay > y) != (by > y) and x < (bx - ax) * (y - ay) / (by - ay) + ax:
                inside = not inside
        return (-d if inside else d) - round_r
    return f


def union(*fs):
    return lambda x, y: min(f(x, y) for f in fs)


def subtract(a, b):
    return lambda x, y: max(a(x, y), -b(x, y))


def star(cx, cy, r_out, r_in, points=5, rot=-math.pi / 2):
    pts = []
    for i in range(points * 2):
        r = r_out if i % 2 == 0 else r_in
        a = rot + i * math.pi / points
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return polygon(pts)


def mix(a, b, t):
    return tuple(a[i] + (b[i] - a[i]) * t for i in range(len(a)))


def hexcol(s, a=1.0):
    return (int(s[1:3], 16) / 255, int(s[3:5], 16) / 255, int(s[5:7], 16) / 255, a)


# --- pictures ---

def button():
    c = Canvas(96, 96)
    body = rounded_rect(2, 2, 94, 94, 30)
    c.paint(body, (0.72, 0.72, 0.72, 1.0))  # the lip, seen below the face
    face = rounded_rect(2, 2, 94, 86, 30)
    c.paint(face, lambda x, y: mix((1, 1, 1, 1), (0.9, 0.9, 0.9, 1), y / 86))
    c.paint(rounded_rect(14, 10, 82, 26, 8), (1, 1, 1, 0.35))  # gloss
    c.save("ui/button")
    with open(os.path.join(HERE, "ui/button.json"), "w") as f:
        f.write('{"border": [36, 36, 36, 36]}\n')


def coin():
    c = Canvas(128, 128)
    c.paint(circle(64, 66, 60), hexcol("#b86b0c"))
    c.paint(circle(64, 62, 58), lambda x, y: mix(hexcol("#ffd84a"), hexcol("#f29a12"), y / 128))
    c.paint(ring(64, 62, 44, 5), hexcol("#e08a10"))
    c.paint(star(64, 63, 30, 13), hexcol("#c9780c"))
    c.paint(star(64, 60, 30, 13), lambda x, y: mix(hexcol("#fff2a6"), hexcol("#ffc93a"), (y - 30) / 60))
    c.paint(subtract(circle(64, 62, 52), circle(70, 70, 52)), (1, 1, 1, 0.45))
    c.save("ui/coin")


def halo():
    c = Canvas(256, 256)
    def rays(x, y):
        dx, dy = x - 128, y - 128
        a = math.atan2(dy, dx)
        r = math.hypot(dx, dy)
        band = abs(math.sin(a * 6)) ** 3
        fall = max(0.0, 1 - r / 126)
        return (1, 1, 1, band * fall * 0.9 + fall * fall * 0.5)
    c.paint(circle(128, 128, 127), rays)
    c.save("ui/halo")


def joystick():
    c = Canvas(220, 220)
    c.paint(circle(110, 110, 104), (1, 1, 1, 0.22))
    c.paint(ring(110, 110, 102, 6), (1, 1, 1, 0.9))
    c.save("ui/joystick_base")
    k = Canvas(100, 100)
    k.paint(circle(50, 54, 44), (0, 0, 0, 0.25), soft=4)
    k.paint(circle(50, 50, 42), lambda x, y: mix((1, 1, 1, 1), (0.86, 0.88, 0.92, 1), y / 100))
    k.paint(ring(50, 50, 40, 3), (1, 1, 1, 1))
    k.save("ui/joystick_knob")
    a = Canvas(300, 300)
    a.paint(polygon([(150, 4), (186, 44), (114, 44)], 4), (1, 1, 1, 1))
    a.save("ui/joystick_arrow")


def icons():
    n = Canvas(64, 64)
    n.paint(union(capsule(12, 32, 40, 32, 7), polygon([(34, 12), (56, 32), (34, 52)], 3)), (1, 1, 1, 1))
    n.save("ui/next")
    r = Canvas(64, 64)
    cx, cy, rad, width = 32.0, 34.0, 17.0, 8.0
    a0, a1 = math.radians(-100), math.radians(-25)  # the gap, y down: -90 is straight up
    def arc(x, y):
        a = math.atan2(y - cy, x - cx)
        if a0 < a < a1:
            ends = [(cx + rad * math.cos(e), cy + rad * math.sin(e)) for e in (a0, a1)]
            return min(math.hypot(x - ex, y - ey) for ex, ey in ends) - width / 2
        return abs(math.hypot(x - cx, y - cy) - rad) - width / 2
    # The head sits on the gap's left end and points clockwise, into the gap.
    px, py = cx + rad * math.cos(a0), cy + rad * math.sin(a0)
    tx, ty = -math.sin(a0), math.cos(a0)
    tx, ty = -tx, -ty
    nx, ny = math.cos(a0), math.sin(a0)
    head = polygon([(px + tx * 13, py + ty * 13), (px - tx * 1 + nx * 12, py - ty * 1 + ny * 12),
                    (px - tx * 1 - nx * 12, py - ty * 1 - ny * 12)], 1.0)
    r.paint(union(arc, head), (1, 1, 1, 1))
    r.save("ui/retry")
    x = Canvas(64, 64)
    x.paint(union(capsule(17, 17, 47, 47, 6), capsule(47, 17, 17, 47, 6)), (1, 1, 1, 1))
    x.save("ui/close")


def heart_shape(cx, cy, s):
    """A heart of width about 2 * s, centred on (cx, cy), point down (y down)."""
    lobe = s * 0.52
    left = circle(cx - s * 0.46, cy - s * 0.30, lobe)
    right = circle(cx + s * 0.46, cy - s * 0.30, lobe)
    tip = polygon([(cx - s * 0.93, cy - s * 0.12), (cx + s * 0.93, cy - s * 0.12), (cx, cy + s * 0.86)], s * 0.05)
    return union(left, right, tip)


def hearts():
    # A full heart: red with a dark rim and a shine; a lost one: the same
    # outline, hollow and dark, so the row still shows how many there were.
    c = Canvas(128, 128)
    shape = heart_shape(64, 62, 56)
    c.paint(lambda x, y: shape(x, y) - 6, (0.22, 0.03, 0.06, 0.9), soft=2)
    c.paint(shape, lambda x, y: mix(hexcol("#ff6b7a"), hexcol("#d81e3c"), y / 128))
    shine = heart_shape(46, 40, 16)
    c.paint(shine, (1, 1, 1, 0.55))
    c.save("ui/heart")
    e = Canvas(128, 128)
    e.paint(lambda x, y: shape(x, y) - 6, (0.22, 0.03, 0.06, 0.75), soft=2)
    e.paint(shape, (0.16, 0.1, 0.16, 0.55))
    e.save("ui/heart_empty")


def key_icon():
    # The key of the level in gold, lying flat: a round bow, a shaft, two teeth.
    c = Canvas(128, 128)
    bow = subtract(circle(38, 64, 26), circle(38, 64, 11))
    shaft = capsule(58, 64, 112, 64, 8)
    teeth = union(rounded_rect(86, 64, 98, 90, 3), rounded_rect(102, 64, 114, 84, 3))
    key = union(bow, shaft, teeth)
    c.paint(lambda x, y: key(x, y) - 6, (0.3, 0.16, 0.02, 0.9), soft=2)
    c.paint(key, lambda x, y: mix(hexcol("#fff0a0"), hexcol("#f0a418"), y / 110))
    c.paint(subtract(circle(38, 60, 22), circle(42, 66, 22)), (1, 1, 1, 0.5))
    c.save("ui/key")


def gear():
    c = Canvas(96, 96)
    cx, cy = 48.0, 48.0
    def cog(x, y):
        dx, dy = x - cx, y - cy
        a = math.atan2(dy, dx)
        r = math.hypot(dx, dy)
        # Eight square-ish teeth: the outline steps between two radii.
        tooth = 0.5 + 0.5 * math.tanh(6.0 * math.cos(a * 8))
        return r - (30 + 10 * tooth)
    shape = subtract(cog, circle(cx, cy, 13))
    c.paint(lambda x, y: shape(x, y) - 4, (0.1, 0.12, 0.22, 0.55), soft=3)
    c.paint(shape, lambda x, y: mix((1, 1, 1, 1), (0.86, 0.88, 0.94, 1), y / 96))
    c.save("ui/gear")


def tap_hint():
    c = Canvas(160, 160)
    c.paint(ring(70, 36, 26, 5), (1, 1, 1, 0.55))
    c.paint(ring(70, 36, 12, 4), (1, 1, 1, 0.85))
    hand = union(capsule(70, 40, 70, 100, 13), rounded_rect(44, 84, 122, 150, 22),
                 capsule(94, 92, 94, 112, 11), capsule(112, 98, 112, 116, 10))
    c.paint(lambda x, y: hand(x, y) - 4, (0.12, 0.14, 0.22, 0.85))
    c.paint(hand, lambda x, y: mix((1, 1, 1, 1), (0.88, 0.9, 0.95, 1), y / 160))
    c.save("ui/tap_hint")


def skin(name, top, bottom, pattern=None):
    """The unlockable's picture: the jelly in its colours; `pattern(x, y, base)`
    gives the body's colour at a pixel from the plain gradient's."""
    c = Canvas(256, 256)
    body = rounded_rect(40, 52, 216, 224, 70)
    c.paint(lambda x, y: body(x, y) - 7, (0.1, 0.08, 0.16, 1))
    def fill(x, y):
        base = mix(hexcol(top), hexcol(bottom), (y - 52) / 172)
        return pattern(x, y, base) if pattern else base
    c.paint(body, fill)
    c.paint(rounded_rect(66, 70, 128, 98, 14), (1, 1, 1, 0.45))
    for ex in (100, 156):
        c.paint(circle(ex, 140, 15), (0.08, 0.06, 0.12, 1))
        c.paint(circle(ex + 5, 134, 5), (1, 1, 1, 1))
    c.paint(capsule(116, 178, 140, 178, 4), (0.08, 0.06, 0.12, 1))
    c.save("skins/" + name)


# --- skin patterns: one function gives both the texture the jelly wears and
# the unlockable's picture, so the two always match. Each takes a position in
# pattern units (0..1 across one tile) and gives a colour multiplier (the
# material's tint is multiplied by it) or, for patterns that bring their own
# colours, the colour itself.

def frac(v):
    return v - math.floor(v)


def pat_dots(u, v):
    # Polka dots on a staggered grid.
    row = math.floor(v * 4)
    du = frac(u * 4 + (0.5 if row % 2 else 0.0)) - 0.5
    dv = frac(v * 4) - 0.5
    return (0.74, 0.74, 0.74, 1) if math.hypot(du, dv) < 0.2 else (1, 1, 1, 1)


def pat_stripes(u, v):
    # Bold diagonal stripes.
    return (0.58, 0.58, 0.58, 1) if frac((u + v) * 3) < 0.38 else (1, 1, 1, 1)


def pat_stars(u, v):
    du = frac(u * 3 + (0.5 if math.floor(v * 3) % 2 else 0.0)) - 0.5
    dv = frac(v * 3) - 0.5
    a = math.atan2(dv, du)
    r = math.hypot(du, dv)
    edge = 0.13 + 0.07 * math.cos(5 * a)
    return (1, 1, 1, 1) if r < edge else (0.78, 0.78, 0.82, 1)


def pat_seeds(u, v):
    # Watermelon: dark seeds, each a small tilted drop.
    row = math.floor(v * 4)
    du = frac(u * 3.5 + (0.5 if row % 2 else 0.0)) - 0.5
    dv = frac(v * 4) - 0.5
    d = math.hypot(du * 1.9, dv * 1.1)
    return (0.16, 0.1, 0.12, 1) if d < 0.16 else (1, 1, 1, 1)


def pat_ice(u, v):
    # Frost: pale crossing facets.
    a = abs(frac(u * 2 + v * 1.3) - 0.5)
    b = abs(frac(u * 1.4 - v * 2.2) - 0.5)
    k = min(a, b)
    return (0.84, 0.92, 1.0, 1) if k < 0.035 else (1, 1, 1, 1)


def pat_lava(u, v):
    # Cooled rock with glowing cracks (its own colours; the tint is white).
    w = math.sin(u * 11.0 + math.sin(v * 7.0) * 1.6) * math.sin(v * 9.0 + math.sin(u * 5.0) * 1.8)
    if abs(w) < 0.12:
        return hexcol("#ffd23a")
    if abs(w) < 0.24:
        return hexcol("#ff6a1a")
    return mix(hexcol("#5a1a1e"), hexcol("#3a0f18"), frac(u * 3 + v * 2))


def pat_zebra(u, v):
    w = math.sin((v * 5.0 + math.sin(u * 6.28) * 0.45) * 6.2832)
    return (0.12, 0.12, 0.14, 1) if w > 0.25 else (1, 1, 1, 1)


def pat_galaxy(u, v):
    # Night sky: deep blue, violet clouds, sparkles (its own colours).
    cloud = 0.5 + 0.5 * math.sin(u * 5.0 + math.sin(v * 4.0) * 2.0) * math.sin(v * 3.0 - u * 2.0)
    base = mix(hexcol("#141a4a"), hexcol("#5a2a8a"), cloud * 0.8)
    for sx, sy, sr in ((0.2, 0.3, 0.035), (0.7, 0.2, 0.025), (0.5, 0.65, 0.04), (0.85, 0.8, 0.03), (0.1, 0.85, 0.025), (0.35, 0.05, 0.02)):
        du, dv = u - sx, v - sy
        du -= round(du)
        dv -= round(dv)
        d = abs(du) + abs(dv)
        if d < sr:
            return mix(base, (1, 1, 1, 1), 1 - d / sr)
    return base


def pat_rainbow(u, v):
    bands = ["#ff5a5a", "#ff9f3a", "#ffe04a", "#5ad66a", "#4ab0ff", "#8a6aff"]
    i = int(frac(v + 0.08 * math.sin(u * 6.2832)) * len(bands))
    return hexcol(bands[min(i, len(bands) - 1)])


def pattern_texture(name, pat):
    # The jelly's mesh lays a face's texture across with its v and down with
    # its u: the texture is the picture's pattern turned over its diagonal, so
    # the jelly wears it the way its picture shows it.
    c = Canvas(128, 128)
    c.paint(lambda x, y: -1.0, lambda x, y: pat(y / 128, x / 128))
    c.save("tex/" + name)
    with open(os.path.join(HERE, "tex/" + name + ".json"), "w") as f:
        f.write('{"wrap": "repeat"}\n')


# name, tint (the material's), pattern, picture colours top and bottom, and
# whether the pattern carries its own colours (then the picture shows it as it is).
SKINS = [
    ("skin_4", "mint_dots", pat_dots, "#8ff0c8", "#2fbf8a", False),
    ("skin_5", "tiger_stripes", pat_stripes, "#ffb347", "#f07a10", False),
    ("skin_6", "grape_stars", pat_stars, "#c79cff", "#7a4ae0", False),
    ("skin_7", "melon_seeds", pat_seeds, "#ff8a8a", "#e8404a", False),
    ("skin_8", "ice_frost", pat_ice, "#e8fbff", "#9fdcff", False),
    ("skin_9", "lava_rock", pat_lava, "#ffffff", "#ffffff", True),
    ("skin_10", "zebra_waves", pat_zebra, "#ffffff", "#e8e8ee", False),
    ("skin_11", "galaxy_night", pat_galaxy, "#ffffff", "#ffffff", True),
    ("skin_12", "rainbow_bands", pat_rainbow, "#ffffff", "#ffffff", True),
]


def pattern_skins():
    for picture, tex, pat, top, bottom, own in SKINS:
        pattern_texture(tex, pat)
        def body(x, y, base, pat=pat, own=own):
            # The picture's body spans about two tiles of the pattern, as the jelly's face does.
            m = pat((x - 40) / 88.0, (y - 52) / 86.0)
            return m if own else (base[0] * m[0], base[1] * m[1], base[2] * m[2], 1)
        skin(picture, top, bottom, body)


# --- icons of the pause, the level map and the records ---

def shadowed(c, shape, fill, shadow=(0.1, 0.12, 0.22, 0.55), grow=4):
    c.paint(lambda x, y: shape(x, y) - grow, shadow, soft=3)
    c.paint(shape, fill)


def pause_icon():
    c = Canvas(96, 96)
    bars = union(rounded_rect(28, 22, 42, 74, 5), rounded_rect(54, 22, 68, 74, 5))
    shadowed(c, bars, lambda x, y: mix((1, 1, 1, 1), (0.88, 0.9, 0.95, 1), y / 96))
    c.save("ui/pause")


def play_icon():
    c = Canvas(64, 64)
    c.paint(polygon([(20, 12), (52, 32), (20, 52)], 4), (1, 1, 1, 1))
    c.save("ui/play")


def map_icon():
    c = Canvas(96, 96)
    # A map folded in three, a pin on it.
    paper = polygon([(14, 26), (34, 18), (62, 26), (82, 18), (82, 72), (62, 80), (34, 72), (14, 80)], 2)
    shadowed(c, paper, lambda x, y: mix((1, 1, 1, 1), (0.86, 0.88, 0.94, 1), y / 96))
    c.paint(capsule(34, 21, 34, 73, 1.4), (0.55, 0.6, 0.75, 1))
    c.paint(capsule(62, 29, 62, 77, 1.4), (0.55, 0.6, 0.75, 1))
    pin = union(circle(48, 42, 11), polygon([(39, 47), (57, 47), (48, 62)], 1))
    c.paint(pin, hexcol("#ff5a4a"))
    c.paint(circle(48, 41, 4.5), (1, 1, 1, 1))
    c.save("ui/map")


def lock_icon():
    c = Canvas(64, 64)
    shackle = subtract(rounded_rect(18, 8, 46, 38, 14), rounded_rect(25, 15, 39, 38, 8))
    c.paint(shackle, (1, 1, 1, 1))
    c.paint(rounded_rect(12, 28, 52, 58, 7), (1, 1, 1, 1))
    c.paint(circle(32, 40, 4.5), (0.3, 0.32, 0.42, 1))
    c.paint(capsule(32, 41, 32, 49, 2.2), (0.3, 0.32, 0.42, 1))
    c.save("ui/lock")


def medal(name, rim, top, bottom, emblem):
    c = Canvas(96, 96)
    c.paint(circle(48, 50, 44), hexcol(rim))
    c.paint(circle(48, 47, 40), lambda x, y: mix(hexcol(top), hexcol(bottom), y / 96))
    c.paint(ring(48, 47, 32, 3), (1, 1, 1, 0.35))
    emblem(c)
    c.paint(subtract(circle(48, 47, 38), circle(55, 55, 38)), (1, 1, 1, 0.3))
    c.save("ui/" + name)


def medals():
    def flag(c):
        c.paint(capsule(36, 28, 36, 68, 3), (1, 1, 1, 1))
        c.paint(polygon([(38, 26), (64, 34), (38, 44)], 2), (1, 1, 1, 1))
    def clock(c):
        c.paint(ring(48, 50, 17, 5), (1, 1, 1, 1))
        c.paint(rounded_rect(43, 24, 53, 31, 2), (1, 1, 1, 1))
        c.paint(capsule(48, 50, 48, 40, 2.5), (1, 1, 1, 1))
        c.paint(capsule(48, 50, 56, 55, 2.5), (1, 1, 1, 1))
    def heart(c):
        h = union(circle(40, 42, 10), circle(56, 42, 10), polygon([(31, 46), (65, 46), (48, 66)], 2))
        c.paint(h, (1, 1, 1, 1))
    medal("medal_finished", "#b86b0c", "#ffe17a", "#f0a020", flag)
    medal("medal_underpar", "#1a5a9a", "#8fd4ff", "#3a8ae8", clock)
    medal("medal_nohit", "#9a1a4a", "#ff9ac0", "#e8406a", heart)


def grid():
    c = Canvas(128, 128)
    def g(x, y):
        lx = min(x % 64, 64 - x % 64)
        ly = min(y % 64, 64 - y % 64)
        edge = min(lx, ly)
        v = 1.0 if edge > 2.5 else 0.86
        checker = ((int(x) // 64) + (int(y) // 64)) % 2
        v *= 1.0 if checker == 0 else 0.96
        return (v, v, v, 1)
    c.paint(lambda x, y: -1.0, g)
    c.save("tex/grid")
    with open(os.path.join(HERE, "tex/grid.json"), "w") as f:
        f.write('{"wrap": "repeat"}\n')


if __name__ == "__main__":
    button()
    coin()
    halo()
    joystick()
    icons()
    tap_hint()
    gear()
    hearts()
    key_icon()
    skin("skin_1", "#ff9ad2", "#e0509a")
    skin("skin_2", "#9fb4ff", "#5a62e8")
    skin("skin_3", "#ffe27a", "#f0a020")
    pattern_skins()
    pause_icon()
    play_icon()
    map_icon()
    lock_icon()
    medals()
    grid()
    print("images written under", HERE)
