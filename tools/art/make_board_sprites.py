#!/usr/bin/env python3
"""Writes the board sprites of Rillmark (content/sprites/*.svg).

Every picture is plain SVG that SDL2_image's nanosvg can read: paths, basic
shapes, linear/radial gradients, opacity, transforms and groups only (no
filters, masks, clip paths, text, patterns or <use>). Gradients are defined
before they are used and always in user space.

Geometry shared with the game:
  * tile frame: viewBox 0 0 156 136, centre (78, 68), flat-topped hexagon
    (39,.5) (117,.5) (155.5,68) (117,135.5) (39,135.5) (.5,68); edge 0 is the
    top edge, edges count clockwise; edge midpoints are 67.5 from the centre.
  * an arm runs from the centre straight up to edge 0; rotating the picture
    60 deg * k clockwise about the centre points it at edge k.
  * centre pieces use a square 100 x 100 viewBox centred on (50, 50).

Run: python3 tools/art/make_board_sprites.py [output-dir]
"""
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "content", "sprites")

CX, CY = 78.0, 68.0
HEX = [(39, 0.5), (117, 0.5), (155.5, 68), (117, 135.5), (39, 135.5), (0.5, 68)]


# ---------------------------------------------------------------- helpers
PREC = [1]   # decimals written for coordinates; the big background lowers it for large shapes


def n(v, digits=None):
    digits = PREC[0] if digits is None else digits
    s = f"{v:.{digits}f}"
    if "." in s:
        s = s.rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def n2(v):
    return n(v, 2)


def pts(p):
    return " ".join(f"{n(x)},{n(y)}" for x, y in p)


def stops(st):
    out = []
    for s in st:
        off, col = s[0], s[1]
        op = f' stop-opacity="{n2(s[2])}"' if len(s) > 2 else ""
        out.append(f'<stop offset="{n2(off)}" stop-color="{col}"{op}/>')
    return "".join(out)


def lg(id_, x1, y1, x2, y2, st):
    return (f'<linearGradient id="{id_}" gradientUnits="userSpaceOnUse" x1="{n(x1)}" y1="{n(y1)}" '
            f'x2="{n(x2)}" y2="{n(y2)}">{stops(st)}</linearGradient>')


def rg(id_, cx, cy, r, st, tr=None):
    t = f' gradientTransform="{tr}"' if tr else ""
    return (f'<radialGradient id="{id_}" gradientUnits="userSpaceOnUse" cx="{n(cx)}" cy="{n(cy)}" '
            f'r="{n(r)}"{t}>{stops(st)}</radialGradient>')


def attrs(fill=None, stroke=None, sw=None, op=None, fop=None, sop=None, extra=""):
    a = []
    a.append(f'fill="{fill}"' if fill else 'fill="none"')
    if stroke:
        a.append(f'stroke="{stroke}"')
        if sw is not None:
            a.append(f'stroke-width="{n(sw)}"')
    if op is not None:
        a.append(f'opacity="{n2(op)}"')
    if fop is not None:
        a.append(f'fill-opacity="{n2(fop)}"')
    if sop is not None:
        a.append(f'stroke-opacity="{n2(sop)}"')
    if extra:
        a.append(extra)
    return " ".join(a)


def circle(cx, cy, r, **k):
    return f'<circle cx="{n(cx)}" cy="{n(cy)}" r="{n(r)}" {attrs(**k)}/>'


def ellipse(cx, cy, rx, ry, rot=0, **k):
    t = f' transform="rotate({n(rot)} {n(cx)} {n(cy)})"' if rot else ""
    return f'<ellipse cx="{n(cx)}" cy="{n(cy)}" rx="{n(rx)}" ry="{n(ry)}"{t} {attrs(**k)}/>'


def path(d, **k):
    return f'<path d="{d}" {attrs(**k)}/>'


def poly(p, **k):
    return f'<polygon points="{pts(p)}" {attrs(**k)}/>'


def rect(x, y, w, h, rx=0, **k):
    r = f' rx="{n(rx)}"' if rx else ""
    return f'<rect x="{n(x)}" y="{n(y)}" width="{n(w)}" height="{n(h)}"{r} {attrs(**k)}/>'


def svg(w, h, defs, body, vb=None):
    vb = vb or f"0 0 {n(w)} {n(h)}"
    d = f"<defs>{''.join(defs)}</defs>" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{n(w)}" height="{n(h)}" viewBox="{vb}">'
            f"{d}{''.join(body)}</svg>\n")


def cd(cx, cy, r):
    """A circle as path data (so many can share one path element)."""
    return f"M{n(cx - r)} {n(cy)}a{n(r)} {n(r)} 0 1 0 {n(2 * r)} 0a{n(r)} {n(r)} 0 1 0 {n(-2 * r)} 0Z"


def ed(cx, cy, rx, ry, rot=0.0):
    """An ellipse (rotated rot degrees clockwise) as path data."""
    c, s_ = math.cos(math.radians(rot)), math.sin(math.radians(rot))
    p = (cx + rx * c, cy + rx * s_)
    q = (cx - rx * c, cy - rx * s_)
    a = f"{n(rx)} {n(ry)} {n(rot)} 1 0"
    return f"M{n(p[0])} {n(p[1])}A{a} {n(q[0])} {n(q[1])}A{a} {n(p[0])} {n(p[1])}Z"


class Batch:
    """Shapes with the same paint merged into one path element, drawn in first-use order."""

    def __init__(self):
        self.keys, self.d = [], {}

    def add(self, d, **k):
        key = attrs(**k)
        if key not in self.d:
            self.keys.append(key)
            self.d[key] = []
        self.d[key].append(d)

    def out(self):
        return [f'<path d="{"".join(self.d[k])}" {k}/>' for k in self.keys]


def polar(r, a_deg, cx=CX, cy=CY):
    a = math.radians(a_deg)  # clockwise from straight up
    return (cx + r * math.sin(a), cy - r * math.cos(a))


def hexpts(s, dx=0.0, dy=0.0):
    return [(CX + (x - CX) * s + dx, CY + (y - CY) * s + dy) for x, y in HEX]


def toward(p, q, d):
    vx, vy = q[0] - p[0], q[1] - p[1]
    ln = math.hypot(vx, vy)
    return (p[0] + vx / ln * d, p[1] + vy / ln * d)


def rounded(p, r):
    """Closed path through polygon p with corners rounded by r."""
    m = len(p)
    d = []
    for i in range(m):
        a = toward(p[i], p[i - 1], r)
        b = toward(p[i], p[(i + 1) % m], r)
        d.append(("M" if i == 0 else "L") + f"{n(a[0])} {n(a[1])}Q{n(p[i][0])} {n(p[i][1])} {n(b[0])} {n(b[1])}")
    return "".join(d) + "Z"


def smooth_closed(p, t=0.5):
    """Closed Catmull-Rom curve through points, as cubic Beziers."""
    m = len(p)
    d = f"M{n(p[0][0])} {n(p[0][1])}"
    for i in range(m):
        p0, p1, p2, p3 = p[i - 1], p[i], p[(i + 1) % m], p[(i + 2) % m]
        c1 = (p1[0] + (p2[0] - p0[0]) * t / 3, p1[1] + (p2[1] - p0[1]) * t / 3)
        c2 = (p2[0] - (p3[0] - p1[0]) * t / 3, p2[1] - (p3[1] - p1[1]) * t / 3)
        d += f"C{n(c1[0])} {n(c1[1])} {n(c2[0])} {n(c2[1])} {n(p2[0])} {n(p2[1])}"
    return d + "Z"


def blob(cx, cy, r, k=7, jit=0.18, rnd=None, sx=1.0, sy=1.0):
    rnd = rnd or random
    ps = []
    for i in range(k):
        a = 2 * math.pi * i / k
        rr = r * (1 + rnd.uniform(-jit, jit))
        ps.append((cx + math.cos(a) * rr * sx, cy + math.sin(a) * rr * sy))
    return smooth_closed(ps)


def clip_convex(subject, clip):
    """Sutherland-Hodgman: subject polygon clipped by convex polygon (clockwise on screen)."""
    def inside(p, a, b):
        return (b[0] - a[0]) * (p[1] - a[1]) - (b[1] - a[1]) * (p[0] - a[0]) >= 0

    def inter(p, q, a, b):
        x1, y1, x2, y2 = p[0], p[1], q[0], q[1]
        x3, y3, x4, y4 = a[0], a[1], b[0], b[1]
        den = (x1 - x2) * (y3 - y4) - (y1 - y2) * (x3 - x4)
        t = ((x1 - x3) * (y3 - y4) - (y1 - y3) * (x3 - x4)) / den
        return (x1 + t * (x2 - x1), y1 + t * (y2 - y1))

    out = subject
    for i in range(len(clip)):
        a, b = clip[i], clip[(i + 1) % len(clip)]
        inp, out = out, []
        for j in range(len(inp)):
            p, q = inp[j - 1], inp[j]
            if inside(q, a, b):
                if not inside(p, a, b):
                    out.append(inter(p, q, a, b))
                out.append(q)
            elif inside(p, a, b):
                out.append(inter(p, q, a, b))
        if not out:
            break
    return out


def mix(c1, c2, t):
    a = [int(c1[i:i + 2], 16) for i in (1, 3, 5)]
    b = [int(c2[i:i + 2], 16) for i in (1, 3, 5)]
    return "#" + "".join(f"{round(a[i] + (b[i] - a[i]) * t):02x}" for i in range(3))


def star4(cx, cy, r, w=0.28):
    """Four-pointed sparkle."""
    q = r * w
    return (f"M{n(cx)} {n(cy - r)}Q{n(cx + q)} {n(cy - q)} {n(cx + r)} {n(cy)}Q{n(cx + q)} {n(cy + q)} "
            f"{n(cx)} {n(cy + r)}Q{n(cx - q)} {n(cy + q)} {n(cx - r)} {n(cy)}Q{n(cx - q)} {n(cy - q)} {n(cx)} {n(cy - r)}Z")


FILES = {}


def put(name, text):
    FILES[name] = text


# ---------------------------------------------------------------- palette
COPPER_GRAD = [(0, "#6e3516"), (0.16, "#b4622c"), (0.34, "#f0a866"), (0.5, "#d98540"),
               (0.78, "#a9561f"), (1, "#6e3516")]
COPPER_LINE = "#4d230c"
CHANNEL_DRY = [(0, "#2e1608"), (0.25, "#4f2b15"), (0.5, "#6a3d20"), (0.75, "#4f2b15"), (1, "#2e1608")]
WATER_CH = [(0, "#0d55b0"), (0.22, "#1f86e0"), (0.5, "#5cc8ff"), (0.78, "#1f86e0"), (1, "#0d55b0")]
GRASS_RIM = [(0, "#9ad566"), (0.78, "#86c858"), (1, "#5a9c3c")]
SEAM = "#2f4d22"

DIRT = {
    # edge, body, light, fleck
    "black": ("#121116", "#3a3842", "#9a98a6", "#050507"),
    "red": ("#7e150d", "#d63a2a", "#ffb09e", "#5a0c06"),
    "yellow": ("#a87a06", "#f4c62a", "#fff4b0", "#7a5600"),
    "green": ("#33660e", "#74c12c", "#d8fba0", "#234a06"),
}


# ---------------------------------------------------------------- tiles
def grass_tuft(b, x, y, a, s=1.0, col="#5da83c", light="#a8e070", line="#2f6a1e"):
    """A tuft of three slim curved blades rooted around (x, y), leaning toward direction a
    (deg, clockwise from up), added to batch b."""
    blades = ((-3.2, -20, 9.5, 1.35), (0, 2, 12.5, 1.8), (3.4, 22, 10, 1.35))
    ua = math.radians(a)
    px, py = math.cos(ua), math.sin(ua)      # across the tuft
    for lat, off, ln, wd in blades:
        ang = math.radians(a + off)
        ux, uy = math.sin(ang), -math.cos(ang)
        qx, qy = math.cos(ang), math.sin(ang)
        bx, by = x + px * lat * s, y + py * lat * s
        w, L_ = wd * s, ln * s
        bend = 0.22 * L_ * (1 if off >= 0 else -1)
        tip = (ux * L_ + qx * bend, uy * L_ + qy * bend)          # relative to the root
        c1 = (ux * L_ * .55 + qx * (bend * .2 - w), uy * L_ * .55 + qy * (bend * .2 - w))
        c2 = (ux * L_ * .5 + qx * (bend * .2 + w), uy * L_ * .5 + qy * (bend * .2 + w))
        sx, sy = bx - qx * w, by - qy * w
        b.add(f"M{n(sx)} {n(sy)}q{n(c1[0] + qx * w)} {n(c1[1] + qy * w)} {n(tip[0] + qx * w)} {n(tip[1] + qy * w)}"
              f"q{n(c2[0] - tip[0])} {n(c2[1] - tip[1])} {n(-tip[0] + qx * w)} {n(-tip[1] + qy * w)}Z",
              fill=col, stroke=line, sw=0.7, extra='stroke-linejoin="round"')
        if off == 2:
            b.add(f"M{n(bx)} {n(by)}q{n(ux * L_ * .5 + qx * bend * .2)} {n(uy * L_ * .5 + qy * bend * .2)} "
                  f"{n(tip[0] * .8)} {n(tip[1] * .8)}", stroke=light, sw=0.7, op=0.85)


def grass_rim(defs, body, gid="rim"):
    defs.append(rg(gid, CX, CY, 80, GRASS_RIM))
    body.append(poly(HEX, fill=f"url(#{gid})", stroke=SEAM, sw=1.2, sop=0.9, extra='stroke-linejoin="round"'))
    # a lighter lip just inside the seam
    body.append(path(rounded(hexpts(0.965), 4), stroke="#c4ee8a", sw=1.2, op=0.5))


def plate_bevel(defs, body, s, gid="bev"):
    defs.append(lg(gid, 30, 6, 126, 130, [(0, "#fffaf0", 0.8), (0.45, "#ffffff", 0), (0.6, "#000000", 0),
                                          (1, "#4a2a10", 0.55)]))
    body.append(path(rounded(hexpts(s), 7), stroke=f"url(#{gid})", sw=2.2))


def corner_tufts(body, r=59):
    b = Batch()
    for a in (-30, 30, 90, 150, 210, 270):
        x, y = polar(r, a)
        grass_tuft(b, x, y, a + 180, s=1.0)
    body += b.out()


def plate(defs, body, fill, line):
    # the plate casts a soft shadow on the grass
    body.append(path(rounded(hexpts(0.87, 0, 1.8), 8), fill="#24461a", op=0.35))
    body.append(path(rounded(hexpts(0.855), 8), fill=fill, stroke=line, sw=1.3))


def tile_base():
    defs, body = [], []
    grass_rim(defs, body)
    defs.append(lg("soil", 40, 6, 118, 130, [(0, "#f6dca6"), (0.5, "#e7bd7e"), (1, "#cf9658")]))
    plate(defs, body, "url(#soil)", "#8a5a2b")
    # pebbles and flecks lie between the pipe directions, where arms never go
    rnd = random.Random(7)
    sh, peb, dots = Batch(), Batch(), Batch()
    for a in (30, 90, 150, 210, 270, 330):
        for j in range(2):
            r = rnd.uniform(30, 46)
            x, y = polar(r, a + rnd.uniform(-9, 9))
            rx, ry, rot = rnd.uniform(2.6, 4.2), rnd.uniform(1.8, 2.8), rnd.uniform(-30, 30)
            sh.add(ed(x + .4, y + 1, rx, ry, rot), fill="#9c6a38", op=0.45)
            peb.add(ed(x, y, rx, ry, rot), fill=rnd.choice(("#f8e6c2", "#d9a96e", "#eccb94")), stroke="#a87440", sw=0.6)
        x, y = polar(rnd.uniform(22, 50), a + 14)
        dots.add(cd(x, y, 1.1), fill="#a06a36", op=0.7)
        x, y = polar(rnd.uniform(22, 50), a - 16)
        dots.add(cd(x, y, 0.9), fill="#fff4dc", op=0.8)
    body += sh.out() + peb.out() + dots.out()
    plate_bevel(defs, body, 0.82)
    corner_tufts(body)
    return svg(156, 136, defs, body)


def tile_base_source():
    defs, body = [], []
    grass_rim(defs, body)
    plate(defs, body, "#3e4c56", "#2c3840")
    defs.append(lg("stone", 30, 8, 126, 128, [(0, "#c4d2da"), (0.5, "#93a6b2"), (1, "#6c808e")]))
    defs.append(lg("stone2", 30, 8, 126, 128, [(0, "#d4e0e6"), (0.5, "#a6b8c2"), (1, "#7e929e")]))
    defs.append(lg("stone3", 30, 8, 126, 128, [(0, "#b4c2ca"), (0.5, "#8598a4"), (1, "#627684")]))
    inner = hexpts(0.33)
    outer = hexpts(0.80)
    slabs = Batch()
    for k in range(6):
        quad = [inner[k], outer[k], outer[(k + 1) % 6], inner[(k + 1) % 6]]
        # each ring segment is two flagstones with a staggered joint
        mo = ((outer[k][0] + outer[(k + 1) % 6][0]) / 2, (outer[k][1] + outer[(k + 1) % 6][1]) / 2)
        mi = ((inner[k][0] + inner[(k + 1) % 6][0]) / 2, (inner[k][1] + inner[(k + 1) % 6][1]) / 2)
        jog = 0.18 if k % 2 else -0.18
        mo = (mo[0] + (outer[k][0] - mo[0]) * jog, mo[1] + (outer[k][1] - mo[1]) * jog)
        for i, piece in enumerate(([quad[0], quad[1], mo, mi], [mi, mo, quad[2], quad[3]])):
            c = (sum(p[0] for p in piece) / 4, sum(p[1] for p in piece) / 4)
            d = rounded([toward(p, c, 1.8) for p in piece], 2.5)
            slabs.add(d, fill=("url(#stone)", "url(#stone2)", "url(#stone3)")[(k + i) % 3], stroke="#4c5c66", sw=0.9)
    slabs.add(rounded([toward(p, (CX, CY), 1.8) for p in inner], 3), fill="url(#stone)", stroke="#4c5c66", sw=0.9)
    body += slabs.out()
    # moss in the joints and at the corners
    rnd = random.Random(3)
    moss, hl = Batch(), Batch()
    for a in (30, 90, 150, 210, 270, 330):
        for j in range(2):
            x, y = polar(rnd.uniform(26, 52), a + rnd.uniform(-12, 12))
            r = rnd.uniform(2.6, 4.6)
            moss.add(cd(x, y, r) + cd(x + r * .8, y + r * .3, r * .6), fill="#5d9d32", stroke="#3f7422", sw=0.6)
            hl.add(cd(x - r * .3, y - r * .3, r * .35), fill="#a6dc62", op=0.8)
    body += moss.out() + hl.out()
    plate_bevel(defs, body, 0.82)
    corner_tufts(body)
    return svg(156, 136, defs, body)


def tile_base_door():
    defs, body = [], []
    grass_rim(defs, body)
    plate(defs, body, "#4a2c14", "#3a210c")
    inner = hexpts(0.83)
    cols = ("#c58a4c", "#b57a40", "#cf9656", "#b98044", "#c48848", "#ad7038", "#c99050", "#b27a42")
    y0, y1 = inner[0][1], inner[3][1]
    count = 8
    h = (y1 - y0) / count
    rnd = random.Random(11)
    boards, lit, shade, grain, nails, glint = Batch(), Batch(), Batch(), Batch(), Batch(), Batch()
    for i in range(count):
        top, bot = y0 + i * h + 0.7, y0 + (i + 1) * h - 0.7
        cut = 30 + rnd.uniform(0, 96)  # butt joint of two boards
        for (xa, xb) in ((0, cut - 0.7), (cut + 0.7, 156)):
            pl = clip_convex([(xa, top), (xb, top), (xb, bot), (xa, bot)], inner)
            if len(pl) < 3:
                continue
            boards.add("M" + "L".join(f"{n(x)} {n(y)}" for x, y in pl) + "Z", fill=cols[(i * 3 + (xa > 0)) % len(cols)])
            xl, xr = min(p[0] for p in pl) + 1.2, max(p[0] for p in pl) - 1.2
            if xr > xl:
                lt = clip_convex([(xl, top + .6), (xr, top + .6), (xr, top + .7), (xl, top + .7)], inner)
                bt = clip_convex([(xl, bot - .6), (xr, bot - .6), (xr, bot - .7), (xl, bot - .7)], inner)
                if lt:
                    lit.add(f"M{n(min(p[0] for p in lt))} {n(top + 1)}H{n(max(p[0] for p in lt))}", stroke="#ffe2b8", sw=1, op=0.55)
                if bt:
                    shade.add(f"M{n(min(p[0] for p in bt))} {n(bot - 1)}H{n(max(p[0] for p in bt))}", stroke="#5a3414", sw=1.2, op=0.45)
        for g in range(2):
            yy = top + (bot - top) * (0.38 + 0.26 * g)
            xs = rnd.uniform(20, 60)
            xe = xs + rnd.uniform(30, 60)
            seg = clip_convex([(xs, yy - 0.01), (xe, yy - 0.01), (xe, yy + 0.01), (xs, yy + 0.01)], inner)
            if len(seg) >= 2:
                xa = min(p[0] for p in seg)
                xb = max(p[0] for p in seg)
                grain.add(f"M{n(xa)} {n(yy)}Q{n((xa + xb) / 2)} {n(yy + rnd.uniform(-1.2, 1.2))} {n(xb)} {n(yy)}",
                          stroke="#7a4a20", sw=0.7, op=0.55)
        my = (top + bot) / 2
        for x in (cut - 3.5, cut + 3.5):
            if clip_convex([(x - .1, my - .1), (x + .1, my - .1), (x + .1, my + .1), (x - .1, my + .1)], inner):
                nails.add(cd(x, my, 1.1), fill="#5a3a1e")
                glint.add(cd(x - .3, my - .3, .45), fill="#f0d0a0", op=0.8)
    body += boards.out() + lit.out() + shade.out() + grain.out() + nails.out() + glint.out()
    plate_bevel(defs, body, 0.82)
    corner_tufts(body)
    return svg(156, 136, defs, body)


# ---------------------------------------------------------------- arms
AW, CW, FW, FL = 13.0, 8.0, 17.0, 8.0   # pipe half width, channel half width, flange half width, flange length
END = CY                                   # arms end (rounded) at the centre


def arm_shell(defs, body):
    defs.append(lg("cu", CX - AW, 0, CX + AW, 0, COPPER_GRAD))
    defs.append(lg("cuf", CX - FW, 0, CX + FW, 0, COPPER_GRAD))
    # soft contact shadow (symmetric, so it looks right at every rotation)
    body.append(path(f"M{n(CX - AW - 4)} 0H{n(CX + AW + 4)}V{n(END)}A{n(AW + 4)} {n(AW + 4)} 0 0 1 {n(CX - AW - 4)} {n(END)}Z",
                     fill="#1c2a0e", op=0.16))
    body.append(path(f"M{n(CX - AW - 2)} 0H{n(CX + AW + 2)}V{n(END)}A{n(AW + 2)} {n(AW + 2)} 0 0 1 {n(CX - AW - 2)} {n(END)}Z",
                     fill="#1c2a0e", op=0.2))
    body.append(rect(CX - FW - 2.5, 0, 2 * FW + 5, FL + 3.5, 3, fill="#1c2a0e", op=0.22))
    body.append(path(f"M{n(CX - AW)} 0H{n(CX + AW)}V{n(END)}A{n(AW)} {n(AW)} 0 0 1 {n(CX - AW)} {n(END)}Z",
                     fill="url(#cu)", stroke=COPPER_LINE, sw=1.4))
    # coupling flange at the tile edge: two tiles' flanges meet as one collar
    body.append(rect(CX - FW, -2, 2 * FW, FL + 2, 2.2, fill="url(#cuf)", stroke=COPPER_LINE, sw=1.4))
    body.append(path(f"M{n(CX - FW + 1.2)} {n(FL - 1.4)}H{n(CX + FW - 1.2)}", stroke="#ffd6a6", sw=0.9, op=0.55))
    for x in (CX - FW + 2.6, CX + FW - 2.6):
        body.append(circle(x, 3.6, 1.5, fill="#5a2a10"))
        body.append(circle(x - 0.4, 3.2, 0.6, fill="#ffe0b8", op=0.9))
    # light on the tops of the two walls
    for x in (CX - AW + 2.4, CX + AW - 2.4):
        body.append(path(f"M{n(x)} {n(FL + 1.5)}V{n(END)}", stroke="#ffdcb0", sw=1.3, op=0.75))


def channel_path(hw=CW, y0=-1):
    return f"M{n(CX - hw)} {n(y0)}H{n(CX + hw)}V{n(END)}A{n(hw)} {n(hw)} 0 0 1 {n(CX - hw)} {n(END)}Z"


def pipe_arm(wet):
    defs, body = [], []
    arm_shell(defs, body)
    if not wet:
        defs.append(lg("ch", CX - CW, 0, CX + CW, 0, CHANNEL_DRY))
        body.append(path(channel_path(), fill="url(#ch)", stroke="#2a1206", sw=1))
        # a dry crack of old sediment
        body.append(path(f"M{n(CX - 2)} 14Q{n(CX + 2)} 24 {n(CX - 1)} 34T{n(CX + 1)} 56", stroke="#8a5a36", sw=0.9, op=0.5))
    else:
        defs.append(lg("ch", CX - CW, 0, CX + CW, 0, WATER_CH))
        body.append(path(channel_path(), fill="url(#ch)", stroke="#0a3f86", sw=1))
        body.append(path(f"M{n(CX)} -1V{n(END)}", stroke="#c4f0ff", sw=3.4, op=0.3))
        d = f"M{n(CX - 1)} -1"
        for i in range(6):
            d += f"q{'4.4' if i % 2 == 0 else '-4.4'} 5.8 0 11.6"
        body.append(path(d, stroke="#ffffff", sw=1.2, op=0.55))
        for x, a, b in ((CX + 3, 13, 20), (CX - 3.4, 33, 41), (CX + 3, 52, 57)):
            body.append(path(f"M{n(x)} {n(a)}V{n(b)}", stroke="#ffffff", sw=2, op=0.9, extra='stroke-linecap="round"'))
        body.append(path(f"M{n(CX - CW + 1)} -1V{n(END)}M{n(CX + CW - 1)} -1V{n(END)}", stroke="#9fe2ff", sw=0.9, op=0.7))
    return svg(156, 136, defs, body)

# ---------------------------------------------------------------- colour marks
# Every dirt colour also has a shape, so the colour rules read in greyscale too.
# The shapes stay apart at any angle, since pumps and purifiers spin.
SHAPE = {"black": "circle", "red": "triangle", "yellow": "square", "green": "star", "water": "drop"}


def shape_mark(kind, cx, cy, r, fill="#ffffff", line="#101014", sw=2.0):
    """A light shape with a dark outline, readable over any colour."""
    k = dict(fill=fill, stroke=line, sw=sw, extra='stroke-linejoin="round"')
    if kind == "circle":
        return circle(cx, cy, r * 0.8, **k)
    if kind == "triangle":
        p = [(cx + r * math.sin(math.radians(a)), cy - r * math.cos(math.radians(a))) for a in (0, 120, 240)]
        return poly([(x, y + r * 0.15) for x, y in p], **k)
    if kind == "square":
        h = r * 0.72
        return rect(cx - h, cy - h, 2 * h, 2 * h, **k)
    if kind == "star":
        p = []
        for i in range(10):
            rr = r if i % 2 == 0 else r * 0.45
            a = math.radians(36 * i)
            p.append((cx + rr * math.sin(a), cy - rr * math.cos(a)))
        return poly(p, **k)
    # drop
    d = (f"M{n(cx)} {n(cy - r)}C{n(cx + r * .45)} {n(cy - r * .3)} {n(cx + r * .75)} {n(cy + r * .05)} "
         f"{n(cx + r * .75)} {n(cy + r * .35)}A{n(r * .75)} {n(r * .75)} 0 0 1 {n(cx - r * .75)} {n(cy + r * .35)}"
         f"C{n(cx - r * .75)} {n(cy + r * .05)} {n(cx - r * .45)} {n(cy - r * .3)} {n(cx)} {n(cy - r)}Z")
    return path(d, **k)


def dirty_arm(name):
    edge, body_c, light, fleck = DIRT[name]
    defs = [lg("d", CX - CW, 0, CX + CW, 0, [(0, edge), (0.3, body_c), (0.55, mix(body_c, light, 0.25)),
                                            (0.8, body_c), (1, edge)])]
    body = [path(channel_path(CW - 0.3), fill="url(#d)", op=0.96)]
    rnd = random.Random(sum(map(ord, name)))
    y = 4.0
    i = 0
    while y < END - 2:
        x = CX + rnd.uniform(-4.2, 4.2)
        r = rnd.uniform(1.3, 2.5) if i % 2 == 0 else rnd.uniform(0.7, 1.2)
        if i % 2 == 0:
            body.append(circle(x, y, r, fill=light, fop=0.35, stroke=light, sw=0.8))
            body.append(circle(x - r * .35, y - r * .35, r * .3, fill="#ffffff", op=0.8))
        else:
            body.append(circle(x, y, r, fill=fleck, op=0.8))
        y += rnd.uniform(4.5, 7.5)
        i += 1
    # oily swirl
    body.append(path(f"M{n(CX + 3)} 8Q{n(CX - 5)} 20 {n(CX + 2)} 30T{n(CX - 1)} 52", stroke=light, sw=1.1, op=0.45))
    for y in (20, 44):
        body.append(shape_mark(SHAPE[name], CX, y, 7.5, sw=1.8))
    return svg(156, 136, defs, body)


# ---------------------------------------------------------------- highlight
def hex_ray_len(a):
    """Distance from centre to the hexagon outline in direction a."""
    dx, dy = math.sin(math.radians(a)), -math.cos(math.radians(a))
    best = 1e9
    for i in range(6):
        (x1, y1), (x2, y2) = HEX[i], HEX[(i + 1) % 6]
        ex, ey = x2 - x1, y2 - y1
        den = dx * ey - dy * ex
        if abs(den) < 1e-9:
            continue
        t = ((x1 - CX) * ey - (y1 - CY) * ex) / den
        u = ((x1 - CX) * dy - (y1 - CY) * dx) / den
        if t > 0 and -1e-6 <= u <= 1 + 1e-6:
            best = min(best, t)
    return best


def highlight_rays():
    warm = "#ffd24a"
    defs = [rg("glow", CX, CY, 78, [(0, warm, 0), (0.45, warm, 0), (0.8, "#ffe07a", 0.42), (1, "#fff0b0", 0.8)]),
            rg("ray", CX, CY, 72, [(0, "#fff6c8", 0), (0.32, "#fff6c8", 0), (0.6, "#ffe680", 0.7), (1, "#ffd24a", 0.05)])]
    body = [poly(hexpts(0.995), fill="url(#glow)")]
    for k in range(12):
        a = 15 + 30 * k
        w = 5.5 if k % 2 else 8
        r1 = hex_ray_len(a) - 3
        p1, p2 = polar(r1, a - w), polar(r1, a + w)
        body.append(path(f"M{n(polar(18, a)[0])} {n(polar(18, a)[1])}L{n(p1[0])} {n(p1[1])}L{n(p2[0])} {n(p2[1])}Z",
                         fill="url(#ray)"))
    body.append(path(rounded(hexpts(0.95), 6), stroke="#ffcc33", sw=6, op=0.45))
    body.append(path(rounded(hexpts(0.965), 6), stroke="#fff6c8", sw=2.4, op=0.95))
    for a in (-30, 90, 210):
        x, y = polar(60, a)
        body.append(path(star4(x, y, 6), fill="#ffffff", op=0.9))
    for a in (30, 150, 270):
        x, y = polar(56, a)
        body.append(path(star4(x, y, 3.5), fill="#fff6c8", op=0.85))
    return svg(156, 136, defs, body)


# ---------------------------------------------------------------- centre pieces (100 x 100)
C = 50.0


def pc(r, a):
    return polar(r, a, C, C)


def pipe_hub(wet):
    defs = [rg("cu", 42, 40, 52, [(0, "#f6b878"), (0.6, "#d9843f"), (0.85, "#b0602a"), (1, "#74391a")])]
    body = [circle(C, C, 49.5, fill="#1c2a0e", op=0.22),
            circle(C, C, 46, fill="url(#cu)", stroke=COPPER_LINE, sw=3),
            circle(C, C, 40.5, stroke="#ffd9a8", sw=2.2, op=0.55)]
    for k in range(6):
        x, y = pc(38.5, 30 + 60 * k)
        body.append(circle(x, y, 3.1, fill="#5a2a10"))
        body.append(circle(x - .9, y - .9, 1.2, fill="#ffe0b8", op=0.9))
    if wet:
        defs.append(rg("w", 44, 42, 34, [(0, "#a8eaff"), (0.45, "#4cbcff"), (0.85, "#1c7ed8"), (1, "#0d55b0")]))
        body += [circle(C, C, 30, fill="url(#w)", stroke="#0a3f86", sw=2.6),
                 circle(C, C, 21, stroke="#ffffff", sw=1.6, op=0.35),
                 path("M31 42A20 20 0 0 1 46 29", stroke="#ffffff", sw=3.4, op=0.85, extra='stroke-linecap="round"'),
                 circle(61, 60, 2.4, fill="#ffffff", op=0.7)]
    else:
        defs.append(rg("b", 50, 50, 31, [(0, "#7a4a2c"), (0.7, "#573019"), (1, "#2a1206")]))
        body += [circle(C, C, 30, fill="url(#b)", stroke="#2a1206", sw=2.6),
                 path("M33 58A19 19 0 0 0 58 68", stroke="#a0704a", sw=1.6, op=0.5, extra='stroke-linecap="round"')]
    return svg(100, 100, defs, body)


def pipe_extra(wet):
    defs = [rg("cu", 40, 38, 62, [(0, "#f6b878"), (0.62, "#d9843f"), (0.78, "#b0602a"), (1, "#74391a")])]
    body = [circle(C, C, 50, fill="#1c2a0e", op=0.25),
            circle(C, C, 48, fill="url(#cu)", stroke=COPPER_LINE, sw=2.4),
            circle(C, C, 44.5, stroke="#ffd9a8", sw=1.4, op=0.5)]
    for k in range(8):
        x, y = pc(44.2, 22.5 + 45 * k)
        body.append(circle(x, y, 2.4, fill="#5a2a10"))
        body.append(circle(x - .7, y - .7, 0.9, fill="#ffe0b8", op=0.9))
    if wet:
        defs.append(rg("w", 45, 44, 42, [(0, "#9fe6ff"), (0.5, "#44b4fa"), (0.88, "#1a78d2"), (1, "#0b4c9e")]))
        body += [circle(C, C, 40, fill="url(#w)", stroke="#0a3f86", sw=2.2),
                 circle(C, C, 33, stroke="#ffffff", sw=1.4, op=0.4),
                 circle(C, C, 24, stroke="#ffffff", sw=1.2, op=0.3),
                 path("M19 41A32 32 0 0 1 37 20", stroke="#ffffff", sw=3, op=0.8, extra='stroke-linecap="round"'),
                 path("M80 58A32 32 0 0 1 70 75", stroke="#dff6ff", sw=2, op=0.6, extra='stroke-linecap="round"')]
    else:
        defs.append(rg("b", 50, 50, 41, [(0, "#7a4a2c"), (0.7, "#56301a"), (1, "#2a1206")]))
        body += [circle(C, C, 40, fill="url(#b)", stroke="#2a1206", sw=2.2),
                 circle(C, C, 31, stroke="#8a5a36", sw=1.2, op=0.45),
                 circle(C, C, 21, stroke="#8a5a36", sw=1, op=0.35)]
    return svg(100, 100, defs, body)


def water_pool():
    defs = [rg("w", 44, 42, 40, [(0, "#b4eeff"), (0.45, "#4fbefc"), (0.85, "#1a7ad4"), (1, "#0d58b2")]),
            rg("sp", 50, 50, 50, [(0, "#5cc4ff", 0.5), (0.7, "#5cc4ff", 0.5), (0.86, "#9fe0ff", 0.45), (1, "#bfeeff", 0)])]
    body = [circle(C, C, 50, fill="url(#sp)"),
            circle(C, C, 36, fill="url(#w)", stroke="#0c4a98", sw=2),
            circle(C, C, 26, stroke="#ffffff", sw=1.5, op=0.4),
            circle(C, C, 43, stroke="#e6f8ff", sw=1.2, op=0.55),
            path("M27 44A24 24 0 0 1 44 27", stroke="#ffffff", sw=4, op=0.85, extra='stroke-linecap="round"'),
            circle(63, 62, 2.6, fill="#ffffff", op=0.7),
            circle(57, 69, 1.4, fill="#ffffff", op=0.6)]
    return svg(100, 100, defs, body)


PUMP = {
    "black": ("#2a2a32", "#5c5c6c", "#9c9cb0"),
    "red": ("#9a1e14", "#e0432f", "#ff9a7c"),
    "yellow": ("#a67a00", "#f2c11c", "#fff08a"),
    "green": ("#2c6a10", "#5cbc2c", "#b6f070"),
}


def dirty_pump(name):
    dark, mid, light = PUMP[name]
    defs = [rg("bl", C, C, 47, [(0, dark), (0.35, mid), (0.85, light), (1, mid)]),
            rg("hub", 46, 45, 18, [(0, "#6a6a74"), (0.6, "#34343c"), (1, "#141418")])]
    body = [circle(C, C, 47, fill="#000000", op=0.18)]
    blades = []
    hl = []
    nb = 6
    for k in range(nb):
        a = k * 360 / nb
        r0, r1 = 12, 45.5
        p0 = pc(r0, a - 16)
        p1 = pc(r1, a + 22)
        p2 = pc(r1 - 2, a + 44)
        p3 = pc(r0, a + 30)
        c1 = pc(34, a - 8)
        c2 = pc(30, a + 40)
        blades.append(f"M{n(p0[0])} {n(p0[1])}Q{n(c1[0])} {n(c1[1])} {n(p1[0])} {n(p1[1])}"
                      f"Q{n(pc(47, a + 34)[0])} {n(pc(47, a + 34)[1])} {n(p2[0])} {n(p2[1])}"
                      f"Q{n(c2[0])} {n(c2[1])} {n(p3[0])} {n(p3[1])}Z")
        q0, q1, qc = pc(16, a - 9), pc(42, a + 23), pc(33, a - 3)
        hl.append(f"M{n(q0[0])} {n(q0[1])}Q{n(qc[0])} {n(qc[1])} {n(q1[0])} {n(q1[1])}")
    body.append(path("".join(blades), fill="url(#bl)", stroke="#141014", sw=2.2, extra='stroke-linejoin="round"'))
    body.append(path("".join(hl), stroke="#ffffff", sw=1.6, op=0.55, extra='stroke-linecap="round"'))
    body.append(circle(C, C, 47, stroke=dark, sw=2.5, op=0.9))
    body.append(circle(C, C, 47, stroke=light, sw=0.9, op=0.6))
    body.append(circle(C, C, 30, fill="url(#hub)", stroke="#0a0a0c", sw=2.4))
    body.append(shape_mark(SHAPE[name], C, C, 25, sw=4))
    return svg(100, 100, defs, body)


PURI = {
    "black": ("#1e1e26", "#4a4a58", "#8a8a9c", "#d0d0dc"),
    "red": ("#8a1a10", "#d93a28", "#ff8a70", "#ffd8ce"),
    "yellow": ("#946a00", "#eeb81a", "#ffe070", "#fff6cc"),
    "green": ("#24600c", "#4fae24", "#9ee060", "#e2f8cc"),
    "water": ("#0d58b2", "#2f9be8", "#8fd8ff", "#e4f6ff"),
}


def purifier(name):
    dark, mid, light, pale = PURI[name]
    defs = [rg("rim", 42, 40, 56, [(0, light), (0.7, mid), (0.88, mid), (1, dark)]),
            rg("in", 46, 44, 42, [(0, "#ffffff"), (0.7, mix(pale, "#ffffff", 0.4)), (1, mix(pale, dark, 0.18))]),
            rg("pt", C, C, 36, [(0, mix(pale, mid, 0.2)), (0.6, mix(light, pale, 0.3)), (1, mid)])]
    body = [circle(C, C, 49.5, fill="#1c2a0e", op=0.25),
            circle(C, C, 47, fill="url(#rim)", stroke=dark, sw=2.2),
            circle(C, C, 37.5, fill="url(#in)", stroke=dark, sw=1.8)]
    # filter mesh (chords of the inner disc)
    mesh = []
    for i in range(-6, 7):
        d = i * 5.4
        h = math.sqrt(max(0.0, 36 ** 2 - d ** 2))
        mesh.append(f"M{n(C + d)} {n(C - h)}V{n(C + h)}M{n(C - h)} {n(C + d)}H{n(C + h)}")
    body.append(path("".join(mesh), stroke=mix(dark, pale, 0.45), sw=0.7, op=0.55))
    # eight petals of filter cloth
    for k in range(8):
        a = k * 45
        x, y = pc(21, a)
        body.append(ellipse(x, y, 7.2, 13.5, a, fill="url(#pt)", stroke=dark, sw=1.3, fop=0.95))
        x2, y2 = pc(23, a)
        body.append(ellipse(x2, y2, 1.6, 7, a, fill="#ffffff", op=0.5))
    # rivets on the rim
    for k in range(8):
        x, y = pc(42.3, 22.5 + 45 * k)
        body.append(circle(x, y, 1.9, fill=dark))
        body.append(circle(x - .5, y - .5, 0.8, fill="#ffffff", op=0.7))
    body.append(path("M15 38A37 37 0 0 1 36 14", stroke="#ffffff", sw=2.2, op=0.6, extra='stroke-linecap="round"'))
    body.append(circle(C, C, 26, fill=dark, stroke="#000000", sw=2))
    body.append(shape_mark(SHAPE[name], C, C, 22, sw=3.6))
    if name == "water":
        for k in range(4):
            x, y = pc(30, 45 + 90 * k)
            body.append(path(star4(x, y, 4), fill="#ffffff", op=0.9))
    return svg(100, 100, defs, body)


def fan():
    defs = [rg("wood", C, C, 48, [(0, "#8a5426"), (0.35, "#c88a4a"), (0.8, "#e4aa66"), (1, "#b87a3e")]),
            rg("br", 46, 45, 14, [(0, "#fff0b0"), (0.5, "#e4b040"), (1, "#8a6010")])]
    body = []
    blades, grain = [], []
    for k in range(4):
        a = k * 90
        p0 = pc(9, a - 20)
        p1 = pc(44, a - 14)
        tip = pc(47.5, a + 6)
        p2 = pc(43, a + 26)
        p3 = pc(9, a + 24)
        blades.append(f"M{n(p0[0])} {n(p0[1])}Q{n(pc(30, a - 22)[0])} {n(pc(30, a - 22)[1])} {n(p1[0])} {n(p1[1])}"
                      f"Q{n(tip[0])} {n(tip[1])} {n(p2[0])} {n(p2[1])}"
                      f"Q{n(pc(26, a + 34)[0])} {n(pc(26, a + 34)[1])} {n(p3[0])} {n(p3[1])}Z")
        for off, r2 in ((-6, 38), (6, 40), (16, 34)):
            g0, g1 = pc(14, a + off * .7), pc(r2, a + off)
            grain.append(f"M{n(g0[0])} {n(g0[1])}L{n(g1[0])} {n(g1[1])}")
        e0, e1 = pc(12, a - 18), pc(42, a - 12)
        grain.append(f"M{n(e0[0])} {n(e0[1])}Q{n(pc(30, a - 19)[0])} {n(pc(30, a - 19)[1])} {n(e1[0])} {n(e1[1])}")
    body.append(path("".join(blades), fill="url(#wood)", stroke="#3e200a", sw=2.4, extra='stroke-linejoin="round"'))
    body.append(path("".join(grain[i] for i in range(len(grain)) if i % 4 != 3), stroke="#7a4418", sw=0.9, op=0.55))
    body.append(path("".join(grain[i] for i in range(len(grain)) if i % 4 == 3), stroke="#ffe2b0", sw=1.5, op=0.6,
                     extra='stroke-linecap="round"'))
    body.append(circle(C, C, 13.5, fill="url(#br)", stroke="#5a3a06", sw=2))
    body.append(circle(C, C, 5, fill="#b88420", stroke="#5a3a06", sw=1.2))
    for k in range(4):
        x, y = pc(9.5, 45 + 90 * k)
        body.append(circle(x, y, 1.3, fill="#5a3a06"))
    return svg(100, 100, defs, body)


def door():
    octa = [pc(49.5 / math.cos(math.radians(22.5)), 22.5 + 45 * k) for k in range(8)]
    defs = [lg("fr", 10, 8, 90, 92, [(0, "#b6c4bc"), (0.5, "#7d8e88"), (1, "#4a5854")]),
            rg("sh", C, C, 41, [(0, "#0a1820"), (0.7, "#16303a"), (0.92, "#2a4a52"), (1, "#0c1a20")]),
            rg("wt", C, C, 30, [(0, "#2f8ad0", 0.5), (1, "#1a5a90", 0)])]
    body = [path(rounded(octa, 7), fill="url(#fr)", stroke="#2a3432", sw=2.4)]
    body.append(path(rounded([pc(45.5 / math.cos(math.radians(22.5)), 22.5 + 45 * k) for k in range(8)], 6),
                     stroke="#e4efe8", sw=1.4, op=0.45))
    # latches at the four sides
    for k in range(4):
        a = 90 * k
        x, y = pc(44.5, a)
        body.append(f'<g transform="rotate({n(a)} {n(x)} {n(y)})">' +
                    rect(x - 7, y - 3, 14, 6, 1.5, fill="#d8a23a", stroke="#5a3a06", sw=1.2) +
                    rect(x - 5.5, y - 2, 11, 1.4, 0.6, fill="#fff0b0", op=0.7) + "</g>")
    for k in range(8):
        x, y = pc(44.5, 22.5 + 45 * k)
        body.append(circle(x, y, 2.2, fill="#2a3432"))
        body.append(circle(x - .6, y - .6, 0.9, fill="#e8f0ec", op=0.8))
    body.append(circle(C, C, 40.5, fill="url(#sh)", stroke="#14201e", sw=2.4))
    body.append(circle(C, C, 30, fill="url(#wt)"))
    body.append(circle(C, C, 38.5, stroke="#6a8a90", sw=1, op=0.6))
    body.append(path("M24 70A32 32 0 0 0 76 70", stroke="#4aa0d8", sw=1.4, op=0.45))
    return svg(100, 100, defs, body)


def sprout(fresh):
    """A sprout planted in a round soil mound centred on the tile centre, so the mound
    sits over the pipe hub like soil in a planter."""
    defs, body = [], []
    line = 'stroke-linecap="round" stroke-linejoin="round"'
    body.append('<g transform="translate(50 50) scale(1.1) translate(-50 -50)">')
    body.append(ellipse(51, 56, 30, 26, fill="#1c2a0e", op=0.3))
    if fresh:
        defs.append(rg("soil", 44, 46, 30, [(0, "#a06a3c"), (0.65, "#734622"), (1, "#4a2a10")]))
    else:
        defs.append(rg("soil", 44, 46, 30, [(0, "#b08a5c"), (0.65, "#84603a"), (1, "#5a3c1e")]))
    body.append(ellipse(50, 53, 27, 24, fill="url(#soil)", stroke="#2e1a08", sw=2.4))
    body.append(path("M31 44A21 19 0 0 1 47 33", stroke="#ffffff", sw=2, op=0.3, extra=line))
    rnd = random.Random(5 if fresh else 6)
    dots = Batch()
    for i in range(12):
        a, r = rnd.uniform(0, 360), rnd.uniform(6, 20)
        x, y = polar(r, a, 50, 53)
        dots.add(cd(x, y, rnd.uniform(0.8, 1.6)), fill=("#2e1a08", "#e0bc8c")[i % 2], op=0.7)
    body += dots.out()
    if fresh:
        body.append(ellipse(50, 55, 7, 4, fill="#2e1a08", op=0.35))
        defs.append(lg("lf", 12, 24, 52, 50, [(0, "#b8f070"), (0.5, "#6cc83a"), (1, "#2e8a22")]))
        defs.append(lg("lf2", 90, 8, 50, 44, [(0, "#c4f67c"), (0.5, "#74cc3e"), (1, "#2e8a22")]))
        body.append(path("M50 55Q47 40 51 26", stroke="#1e5e14", sw=7, extra=line))
        body.append(path("M50 55Q47 40 51 26", stroke="#7cd04a", sw=3, extra=line))
        body.append(path("M50 38Q31 44 9 27Q28 8 50 38Z", fill="url(#lf)", stroke="#1e5e14", sw=2.2, extra=line))
        body.append(path("M47 36Q31 28 15 27", stroke="#dcffb0", sw=1.4, op=0.8, extra=line))
        body.append(path("M51 32Q65 3 92 8Q83 38 51 32Z", fill="url(#lf2)", stroke="#1e5e14", sw=2.2, extra=line))
        body.append(path("M54 30Q68 17 87 11", stroke="#dcffb0", sw=1.4, op=0.8, extra=line))
        body.append(path("M51 31Q45 21 52 12Q57 21 51 31Z", fill="#8ee052", stroke="#1e5e14", sw=1.6, extra=line))
        defs.append(lg("dw", 67, 14, 78, 30, [(0, "#e8fbff"), (0.5, "#7fd6ff"), (1, "#2a8ee0")]))
        body.append(path("M73 13C75 18 78 21 78 24.5A5.5 5.5 0 0 1 67 24.5C67 21 70 18 73 13Z", fill="url(#dw)",
                         stroke="#1e6ab8", sw=1.2))
        body.append(circle(70.8, 24, 1.4, fill="#ffffff", op=0.95))
    else:
        body.append(path("M34 58L41 54L39 49M60 62L67 65M48 68L52 64L58 66M58 42L63 45", stroke="#2e1a08", sw=1.4,
                         op=0.8, extra=line))
        body.append(path("M50 55Q45 33 58 28Q70 25 72 40", stroke="#2e1a08", sw=7, extra=line))
        body.append(path("M50 55Q45 33 58 28Q70 25 72 40", stroke="#bf8c40", sw=3, extra=line))
        defs.append(lg("lf", 22, 38, 52, 62, [(0, "#e0a044"), (0.6, "#b87a2a"), (1, "#7a4a14")]))
        body.append(path("M48 44Q31 40 19 57Q34 63 48 44Z", fill="url(#lf)", stroke="#2e1a08", sw=2.2, extra=line))
        body.append(path("M45 47Q34 51 24 56", stroke="#f4d08a", sw=1.2, op=0.8, extra=line))
        body.append(path("M72 39Q86 45 80 61Q66 52 72 39Z", fill="url(#lf)", stroke="#2e1a08", sw=2.2, extra=line))
        body.append(path("M72 42Q76 50 78 57", stroke="#f4d08a", sw=1.2, op=0.8, extra=line))
        body.append(path("M66 77Q75 70 84 74Q76 81 66 77Z", fill="#b87a2a", stroke="#2e1a08", sw=1.6, extra=line))
    body.append("</g>")
    return svg(100, 100, defs, body)


def fountain_spout():
    defs = [rg("st", 44, 42, 56, [(0, "#fff6e0"), (0.6, "#f0d9a8"), (0.85, "#d4b27a"), (1, "#a8844c")]),
            rg("w", 46, 44, 36, [(0, "#b8f0ff"), (0.5, "#4cbcfc"), (0.9, "#1a78d2"), (1, "#0d58b2")]),
            rg("ped", 48, 47, 11, [(0, "#ffffff"), (0.7, "#f0d9a8"), (1, "#a8844c")])]
    body = [circle(C, C, 49.5, fill="#1c2a0e", op=0.25),
            circle(C, C, 47, fill="url(#st)", stroke="#5a4020", sw=2.2)]
    for k in range(10):
        a = k * 36 + 8
        p0, p1 = pc(37, a), pc(46.5, a)
        body.append(path(f"M{n(p0[0])} {n(p0[1])}L{n(p1[0])} {n(p1[1])}", stroke="#a07a44", sw=1.5))
    body.append(path("M12 44A39 39 0 0 1 40 10", stroke="#ffffff", sw=2.4, op=0.7, extra='stroke-linecap="round"'))
    body.append(circle(C, C, 36.5, fill="url(#w)", stroke="#5a4020", sw=2.2))
    body.append(circle(C, C, 30, stroke="#ffffff", sw=1.3, op=0.35))
    body.append(circle(C, C, 22, stroke="#ffffff", sw=1.1, op=0.3))
    jets = []
    drops = []
    for k in range(8):
        a = k * 45 + 22.5
        p0, pm, p1 = pc(9, a), pc(20, a - 10), pc(27, a - 4)
        jets.append(f"M{n(p0[0])} {n(p0[1])}Q{n(pm[0])} {n(pm[1])} {n(p1[0])} {n(p1[1])}")
        d = pc(31, a - 2)
        drops.append(circle(d[0], d[1], 2.1, fill="#ffffff", stroke="#3a9ae8", sw=0.8))
        d2 = pc(25, a + 14)
        drops.append(circle(d2[0], d2[1], 1.2, fill="#ffffff", op=0.9))
    body.append(path("".join(jets), stroke="#1a78d2", sw=4.4, op=0.5, extra='stroke-linecap="round"'))
    body.append(path("".join(jets), stroke="#f2fcff", sw=2.4, extra='stroke-linecap="round"'))
    body += drops
    body.append(circle(C, C, 10.5, fill="url(#ped)", stroke="#5a4020", sw=1.8))
    body.append(circle(C, C, 5.5, fill="#6ccaff", stroke="#1a78d2", sw=1.2))
    body.append(circle(C - 1.5, C - 1.8, 2, fill="#ffffff"))
    return svg(100, 100, defs, body)


def flower(L, x, y, r, col, centre="#ffd23a", petals=5, rot=0):
    """A little flower into layer batches L['petal'], L['centre'], L['glint']."""
    d = f"M{n(x)} {n(y)}"
    for k in range(petals):
        a = rot + k * 360 / petals
        p1, p2 = polar(r * 1.5, a - 34, x, y), polar(r * 1.5, a + 34, x, y)
        d += f"c{n(p1[0] - x)} {n(p1[1] - y)} {n(p2[0] - x)} {n(p2[1] - y)} 0 0"
    L["petal"].add(d + "Z", fill=col, stroke=mix(col, "#000000", 0.45), sw=0.6, extra='stroke-linejoin="round"')
    L["centre"].add(cd(x, y, r * 0.36), fill=centre, stroke="#b07a10", sw=0.5)
    L["glint"].add(cd(x - r * .1, y - r * .12, r * 0.12), fill="#ffffff", op=0.8)


def layers(*names):
    return {k: Batch() for k in names}


def emit(L):
    out = []
    for b in L.values():
        out += b.out()
    return out


def pebble(L, x, y, r, rnd, col="#c8c4b8"):
    L["shadow"].add(ed(x + 0.6, y + 1, r * 1.15, r * 0.8), fill="#1c2a0e", op=0.3)
    L["stone"].add(ed(x, y, r * 1.15, r * 0.8, rnd.uniform(-25, 25)), fill=col, stroke="#6a665c", sw=0.7)
    L["glint"].add(ed(x - r * .35, y - r * .3, r * .45, r * .22, -20), fill="#ffffff", op=0.55)


def leafy(L, x, y, a, s=1.0):
    for off in (-35, 35):
        b = a + off
        tip = polar(9 * s, b, x, y)
        m = polar(5 * s, b - 22, x, y)
        m2 = polar(5 * s, b + 22, x, y)
        L["leaf"].add(f"M{n(x)} {n(y)}Q{n(m[0])} {n(m[1])} {n(tip[0])} {n(tip[1])}Q{n(m2[0])} {n(m2[1])} {n(x)} {n(y)}Z",
                      fill="#58a83a", stroke="#2a6a1e", sw=0.6)


def fountain_props():
    rnd = random.Random(21)
    L = layers("shadow", "stone", "leaf", "petal", "centre", "glint")
    cols = ("#ff7aa8", "#ffffff", "#b48aff", "#ffb03a", "#ff5a6a", "#ffffff")
    for k, a in enumerate((-30, 30, 90, 150, 210, 270)):
        x, y = polar(54, a)
        sx, sy = polar(6, a + 90)
        sx -= CX
        sy -= CY
        pebble(L, x - sx, y - sy, 4.2 + rnd.uniform(-.6, .8), rnd, rnd.choice(("#cfcabc", "#bdb8aa", "#e0dccf")))
        pebble(L, x + sx * 1.2 + 1, y + sy * 1.2, 2.8, rnd)
        fx, fy = polar(47, a + (9 if k % 2 else -9))
        leafy(L, fx, fy, a + 180, 1.0)
        flower(L, fx, fy, 5.2, cols[k], rot=rnd.uniform(0, 72))
        gx, gy = polar(60, a + (-10 if k % 2 else 10))
        flower(L, gx, gy, 3.2, cols[(k + 2) % 6], rot=rnd.uniform(0, 72))
    return svg(156, 136, [], emit(L))


def hexa_props():
    rnd = random.Random(33)
    tufts = Batch()
    L = layers("leaf", "petal", "centre", "glint")
    cols = ("#ff6f9c", "#fff4f8", "#ffd23a", "#a98cff", "#ff8a4a", "#ffffff")
    for k, a in enumerate((-30, 30, 90, 150, 210, 270)):
        for off, r in ((-13, 57), (13, 58), (0, 48)):
            x, y = polar(r, a + off)
            grass_tuft(tufts, x, y, a + 180 + rnd.uniform(-25, 25), s=1.25 if r > 50 else 1.0,
                       col="#66b844", light="#c4f08a")
        fx, fy = polar(56, a + 3)
        flower(L, fx, fy, 5.6, cols[k], rot=rnd.uniform(0, 72))
        gx, gy = polar(45, a + (13 if k % 2 else -13))
        leafy(L, gx, gy, a + 180, 0.8)
        flower(L, gx, gy, 3.6, cols[(k + 3) % 6], centre="#ffb020", rot=rnd.uniform(0, 72))
    return svg(156, 136, [], tufts.out() + emit(L))


def fountain_end_1():
    defs = [lg("dr", 0, -10, 0, 8, [(0, "#e8fbff"), (0.5, "#7fd6ff"), (1, "#2a8ee0")])]
    body = [circle(C, C, 30, stroke="#9fe2ff", sw=2.5, op=0.55),
            circle(C, C, 30, stroke="#ffffff", sw=1, op=0.7)]
    for k in range(12):
        a = k * 30
        big = k % 2 == 0
        r = 38 if big else 35
        x, y = pc(r, a)
        s = 1.25 if big else 0.9
        body.append(f'<g transform="translate({n(x)} {n(y)}) rotate({n(a)}) scale({n(s)})">'
                    + path("M0 -9C3 -4 5 -1 5 2A5 5 0 0 1 -5 2C-5 -1 -3 -4 0 -9Z", fill="url(#dr)", stroke="#1e6ab8", sw=1)
                    + circle(-1.6, 1.6, 1.3, fill="#ffffff", op=0.95) + "</g>")
        x2, y2 = pc(46 if big else 44, a + 15)
        body.append(circle(x2, y2, 1.8 if big else 1.3, fill="#bff0ff", stroke="#2a8ee0", sw=0.6))
    return svg(100, 100, defs, body)


def fountain_end_2():
    defs = [rg("g", C, C, 50, [(0, "#7fd8ff", 0), (0.42, "#7fd8ff", 0), (0.68, "#8fe0ff", 0.55), (0.8, "#d8f6ff", 0.45),
                               (1, "#bff0ff", 0)])]
    body = [circle(C, C, 50, fill="url(#g)"),
            circle(C, C, 36, stroke="#ffffff", sw=1.4, op=0.6)]
    for k in range(8):
        a = k * 45 + 10
        x, y = pc(36 if k % 2 else 40, a)
        body.append(path(star4(x, y, 6 if k % 2 == 0 else 3.8), fill="#ffffff", op=0.95))
        x2, y2 = pc(30, a + 22)
        body.append(circle(x2, y2, 1.2, fill="#ffffff", op=0.8))
    return svg(100, 100, defs, body)


# ---------------------------------------------------------------- background
def bush(L, x, y, r, rnd, cols=("#2f7a2a", "#4a9e36", "#6cc048", "#9ade66")):
    """A round shrub into layer batches (outline drawn first, so the union gets one outline)."""
    parts = []
    for i in range(7):
        a = rnd.uniform(0, 2 * math.pi)
        d = rnd.uniform(0, r * 0.55)
        parts.append((x + math.cos(a) * d, y + math.sin(a) * d * 0.8, r * rnd.uniform(0.45, 0.7)))
    L["shadow"].add(ed(x + 4, y + r * 0.55, r * 1.1, r * 0.45), fill="#1c3a10", op=0.3)
    for px, py, pr in parts:
        L["outline"].add(cd(px, py, pr), fill=cols[0], stroke="#1c4a16", sw=2.4)
    for px, py, pr in parts:
        L["base"].add(cd(px, py, pr), fill=cols[0])
    for px, py, pr in parts:
        L["mid"].add(cd(px - pr * .15, py - pr * .2, pr * .78), fill=cols[1])
    for px, py, pr in parts:
        L["top"].add(cd(px - pr * .3, py - pr * .38, pr * .42), fill=cols[2])
    for px, py, pr in parts[:4]:
        L["shine"].add(cd(px - pr * .4, py - pr * .5, pr * .16), fill=cols[3], op=0.9)


def stone(L, x, y, r, rnd, col="#cfcabb", sx=1.05):
    L["shadow"].add(ed(x + 3, y + 5, r * sx, r * 0.7), fill="#1c3a10", op=0.3)
    L["stone"].add(blob(x, y, r, 7, 0.15, rnd, sx, 0.72), fill=col, stroke="#6a665a", sw=1.8)
    L["glint"].add(ed(x - r * .3, y - r * .3, r * .45, r * .18, -15), fill="#ffffff", op=0.55)


def board_bg():
    W, H = 540, 960
    rnd = random.Random(1234)
    defs = [lg("g", 0, 0, 0, H, [(0, "#7cc85a"), (0.5, "#6cbd4c"), (1, "#5aae42")]),
            rg("calm", 270, 470, 330, [(0, "#3f8a30", 0.4), (0.6, "#3f8a30", 0.22), (1, "#3f8a30", 0)],
               "translate(270 470) scale(1 1.45) translate(-270 -470)"),
            rg("vig", 270, 480, 560, [(0, "#000000", 0), (0.7, "#000000", 0), (1, "#1a3a10", 0.35)],
               "translate(270 480) scale(1 1.5) translate(-270 -480)"),
            rg("pond", 60, 880, 150, [(0, "#7fd6ff"), (0.55, "#3aa2e6"), (1, "#1a6ab8")])]
    body = [rect(0, 0, W, H, fill="url(#g)")]
    stripes = Batch()
    for i in range(6):
        stripes.add(f"M{-60 + i * 110} 0L{-20 + i * 110} 0L{-30 + i * 110} {H}L{-70 + i * 110} {H}Z", fill="#ffffff", op=0.035)
    body += stripes.out()
    PREC[0] = 0
    patches = Batch()
    for i in range(26):
        x, y = rnd.uniform(-20, W + 20), rnd.uniform(-20, H + 20)
        patches.add(blob(x, y, rnd.uniform(30, 70), 6, 0.25, rnd, 1.4, 0.8),
                    fill=rnd.choice(("#8ad466", "#5aa83e", "#94da6e", "#4f9c38")), op=0.28)
    body += patches.out()
    body.append(rect(0, 0, W, H, fill="url(#calm)"))
    PREC[0] = 1
    tufts = Batch()
    for i in range(42):
        if i < 30:
            side = rnd.random()
            if side < 0.3:
                x, y = rnd.uniform(4, 60), rnd.uniform(0, H)
            elif side < 0.6:
                x, y = rnd.uniform(W - 60, W - 4), rnd.uniform(0, H)
            elif side < 0.8:
                x, y = rnd.uniform(0, W), rnd.uniform(0, 90)
            else:
                x, y = rnd.uniform(0, W), rnd.uniform(H - 90, H)
        else:
            x, y = rnd.uniform(60, W - 60), rnd.uniform(90, H - 90)
        grass_tuft(tufts, x, y, rnd.uniform(-20, 20), s=rnd.uniform(1.2, 1.9), col="#4f9e36", light="#a6e27a",
                   line="#2a6a1e")
    body += tufts.out()
    PREC[0] = 0
    # pond, lower left, ringed by flat stones
    pond = [(-30, 770), (40, 752), (120, 786), (170, 850), (178, 922), (150, 990), (-30, 990)]
    ring = [(-40, 756), (40, 736), (134, 772), (190, 846), (196, 930), (168, 1000), (-40, 1000)]
    body.append(path(smooth_closed(ring), fill="#8a7a5a", stroke="#5a4a30", sw=2))
    S = layers("shadow", "stone", "glint")
    for (x, y) in ((-10, 752), (30, 744), (70, 752), (106, 768), (138, 792), (162, 822), (180, 856), (188, 892),
                   (186, 928), (174, 962)):
        stone(S, x, y, rnd.uniform(13, 18), rnd, rnd.choice(("#d8d4c6", "#c6c1b2", "#e2dfd3")), 1.0)
    body += emit(S)
    body.append(path(smooth_closed(pond), fill="url(#pond)", stroke="#17508c", sw=2.5))
    rip = Batch()
    for (x, y, r) in ((60, 860, 40), (100, 910, 26), (30, 930, 18)):
        rip.add(ed(x, y, r, r * 0.42, -10), stroke="#ffffff", sw=2, op=0.4)
    rip.add("M10 790Q60 776 112 806", stroke="#ffffff", sw=3.5, op=0.55, extra='stroke-linecap="round"')
    body += rip.out()
    PREC[0] = 1
    pads = layers("pad", "shine")
    for (x, y, r, a) in ((118, 860, 17, 20), (52, 820, 13, 200), (88, 942, 15, 120)):
        p1, p2 = polar(r, a + 16, x, y), polar(r, a - 16, x, y)
        pads["pad"].add(f"M{n(x)} {n(y)}L{n(p1[0])} {n(p1[1])}A{n(r)} {n(r)} 0 1 1 {n(p2[0])} {n(p2[1])}Z",
                        fill="#4cae3a", stroke="#22661c", sw=1.5)
        pads["shine"].add(cd(x - r * .25, y - r * .3, r * .35), fill="#8ada5e", op=0.7)
    body += emit(pads)
    F = layers("leaf", "petal", "centre", "glint")
    flower(F, 118, 856, 7, "#ff8ab4", rot=10)
    # stones lower right
    S = layers("shadow", "stone", "glint")
    for (x, y, r) in ((496, 900, 22), (526, 860, 16), (462, 935, 13)):
        stone(S, x, y, r, rnd)
    body += emit(S)
    PREC[0] = 0
    # foliage in the upper corners and along the sides
    B = layers("shadow", "outline", "base", "mid", "top", "shine")
    dark = ("#2a6e28", "#3f9232", "#5cb442", "#8ed25e")
    bush(B, 20, 30, 62, rnd)
    bush(B, 98, -6, 44, rnd, dark)
    bush(B, 530, 60, 58, rnd)
    bush(B, 456, -4, 40, rnd, dark)
    bush(B, 548, 720, 40, rnd)
    bush(B, -10, 450, 30, rnd, dark)
    bush(B, 548, 300, 26, rnd, dark)
    body += emit(B)
    PREC[0] = 1
    for x, y, c in ((150, 40, "#ffffff"), (178, 20, "#ff7aa8"), (400, 30, "#ffd23a"), (372, 54, "#ffffff"),
                    (250, 24, "#b48aff"), (520, 170, "#ff7aa8"), (16, 210, "#ffffff"), (22, 600, "#ffd23a"),
                    (520, 520, "#ffffff"), (300, 940, "#ff7aa8"), (380, 918, "#ffffff"), (430, 948, "#b48aff"),
                    (230, 930, "#ffd23a"), (524, 420, "#ffd23a"), (14, 330, "#ff7aa8")):
        leafy(F, x, y, 160, 1.4)
        flower(F, x, y, 7.5, c, rot=rnd.uniform(0, 72))
    body += emit(F)
    body.append(rect(0, 0, W, H, fill="url(#vig)"))
    PREC[0] = 1
    return svg(W, H, defs, body)


# ---------------------------------------------------------------- player aids
def focus_ring():
    """The keyboard's place on the board: a bright hex outline with a dark edge."""
    body = [path(rounded(hexpts(0.93), 8), stroke="#102040", sw=9, op=0.55),
            path(rounded(hexpts(0.93), 8), stroke="#ffffff", sw=5),
            path(rounded(hexpts(0.93), 8), stroke="#3ab4ff", sw=2.2)]
    for k in range(6):
        x, y = HEX[k]
        x, y = CX + (x - CX) * 0.93, CY + (y - CY) * 0.93
        body.append(circle(x, y, 4.5, fill="#ffffff", stroke="#102040", sw=1.6))
    return svg(156, 136, [], body)


def hint_glow():
    """A soft blue-white glow over the hinted tile."""
    defs = [rg("hg", CX, CY, 80, [(0, "#e8fbff", 0.05), (0.55, "#9fe6ff", 0.25), (0.85, "#5cd0ff", 0.6),
                                  (1, "#ffffff", 0.85)])]
    body = [poly(hexpts(0.99), fill="url(#hg)"),
            path(rounded(hexpts(0.95), 7), stroke="#e8fbff", sw=3.5, op=0.95)]
    for a in (0, 120, 240):
        x, y = polar(50, a)
        body.append(path(star4(x, y, 6), fill="#ffffff", op=0.95))
    return svg(156, 136, defs, body)


def tile_pin():
    """A push pin seen from above and a little to the side: the tile is settled."""
    defs = [rg("ph", 42, 36, 30, [(0, "#ffb0a0"), (0.45, "#e8402a"), (1, "#8a1408")])]
    body = [ellipse(58, 62, 24, 14, 25, fill="#000000", op=0.25),
            path("M52 56L66 78", stroke="#6a6a74", sw=4, extra='stroke-linecap="round"'),
            path("M52 56L66 78", stroke="#d0d0dc", sw=1.6, extra='stroke-linecap="round"'),
            circle(46, 44, 24, fill="url(#ph)", stroke="#5a0c06", sw=2.4),
            circle(46, 44, 12, fill="#f05a40", stroke="#7a1206", sw=1.6),
            ellipse(38, 35, 7, 4.5, -35, fill="#ffffff", op=0.7)]
    return svg(100, 100, defs, body)


# ---------------------------------------------------------------- main
def build():
    put("tile-base", tile_base())
    put("tile-base-source", tile_base_source())
    put("tile-base-door", tile_base_door())
    put("pipe-arm-dry", pipe_arm(False))
    put("pipe-arm-wet", pipe_arm(True))
    for c in ("black", "red", "yellow", "green"):
        put(f"dirty-{c}", dirty_arm(c))
        put(f"dirty-pump-{c}", dirty_pump(c))
        put(f"purifier-{c}", purifier(c))
    put("purifier-water", purifier("water"))
    put("highlight-rays", highlight_rays())
    put("focus-ring", focus_ring())
    put("hint-glow", hint_glow())
    put("tile-pin", tile_pin())
    put("pipe-hub-dry", pipe_hub(False))
    put("pipe-hub-wet", pipe_hub(True))
    put("pipe-extra-dry", pipe_extra(False))
    put("pipe-extra-wet", pipe_extra(True))
    put("water-pool", water_pool())
    put("fan", fan())
    put("door", door())
    put("sprout-dry", sprout(False))
    put("sprout-fresh", sprout(True))
    put("fountain-spout", fountain_spout())
    put("fountain-props", fountain_props())
    put("fountain-end-1", fountain_end_1())
    put("fountain-end-2", fountain_end_2())
    put("hexa-props", hexa_props())
    put("board-bg", board_bg())
    os.makedirs(OUT, exist_ok=True)
    for name, text in FILES.items():
        with open(os.path.join(OUT, name + ".svg"), "w") as f:
            f.write(text)
    return FILES


if __name__ == "__main__":
    for name, text in build().items():
        print(f"{len(text):6d}  {name}.svg")
