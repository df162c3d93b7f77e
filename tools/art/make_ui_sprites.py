#!/usr/bin/env python3
"""Writes the interface sprites of Rillmark (content/sprites/*.svg): plates, buttons,
icons, panels, menu and map art, level-select backgrounds, intro pictures and the
little animation frames.

Same rules and drawing kit as make_board_sprites.py (whose helpers and palette are
imported): plain SVG that SDL2_image's nanosvg reads -- paths, basic shapes,
linear/radial gradients in user space (defined before use), opacity, transforms and
groups; no filters, masks, clip paths, text, patterns or <use>. No sprite carries any
lettering: the game writes every word with its own font on top. width/height equal
the viewBox, because the game takes a sprite's size from them.

Places the game lays text and icons on (viewBox units):
  * btn-round-*: face centre (48, 46), face radius 41; a 64 x 64 icon goes centred
    on (48, 46).
  * btn-wide-*: face centre (140, 44); text area 230 x 50 centred there.
  * the 64 x 64 icons: glyph centred on (32, 32), inside 52 x 52.
  * the rest is listed in the report printed at the end of build().

Run: python3 tools/art/make_ui_sprites.py [output-dir]
"""
import math
import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
import make_board_sprites as B  # noqa: E402  (drawing helpers and palette)
from make_board_sprites import (n, lg, rg, circle, ellipse, path, poly, rect, svg, cd, ed,  # noqa: E402
                                Batch, rounded, smooth_closed, blob, clip_convex, mix, star4, flower,
                                layers, emit, bush, stone, grass_tuft, leafy, pebble, polar)

OUT = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "..", "content", "sprites")
FILES = {}


def put(name, text):
    FILES[name] = text


RND = 'stroke-linecap="round" stroke-linejoin="round"'
JOIN = 'stroke-linejoin="round"'
EVEN = 'fill-rule="evenodd"'

# ---------------------------------------------------------------- palette
INK = "#2e1a08"            # the dark outline of glyphs and wood
WOOD = [(0, "#f0b874"), (0.45, "#cf8e4c"), (1, "#98582a")]
WOOD_LINE = "#4a260c"
WOOD_DARK = [(0, "#5e3214"), (0.5, "#74401c"), (1, "#8a5226")]
PAPER = [(0, "#fffaec"), (0.55, "#fbefd2"), (1, "#f1dcb0")]
PAPER_LINE = "#9a6a36"
LEAF_LINE = "#1e5e14"
GOLD = [(0, "#fff6b8"), (0.35, "#ffd84a"), (0.75, "#f2a818"), (1, "#c67a08")]
GOLD_LINE = "#7a4206"
WATER = [(0, "#e8fbff"), (0.4, "#7fd6ff"), (0.8, "#2a8ee0"), (1, "#1a6ac8")]
WATER_LINE = "#0d3f86"

# button colours: outline, side (the darker band under the face), face gradient stops
PLATES = {
    "green": ("#1c5212", "#3f8a26", [(0, "#c8f58a"), (0.45, "#86d050"), (1, "#4fa830")]),
    "orange": ("#7a3204", "#c8600e", [(0, "#ffe08a"), (0.45, "#ffb038"), (1, "#f07c16")]),
    "blue": ("#0b3a7a", "#1e6cc0", [(0, "#c4f0ff"), (0.45, "#5cc0f8"), (1, "#228ae0")]),
    "grey": ("#3e3e3a", "#86867e", [(0, "#f2f2ea"), (0.45, "#cfcfc6"), (1, "#a8a89e")]),
}


def grp(tr, items):
    return f'<g transform="{tr}">' + "".join(items) + "</g>"


def rr(x, y, w, h, r):
    """Rounded rectangle as path data (so several can share one element)."""
    r = min(r, w / 2, h / 2)
    return (f"M{n(x + r)} {n(y)}H{n(x + w - r)}A{n(r)} {n(r)} 0 0 1 {n(x + w)} {n(y + r)}V{n(y + h - r)}"
            f"A{n(r)} {n(r)} 0 0 1 {n(x + w - r)} {n(y + h)}H{n(x + r)}A{n(r)} {n(r)} 0 0 1 {n(x)} {n(y + h - r)}"
            f"V{n(y + r)}A{n(r)} {n(r)} 0 0 1 {n(x + r)} {n(y)}Z")


def drop_d(cx, cy, h):
    """Water drop, tip up, total height h, the round part centred at (cx, cy)."""
    r = h * 0.36
    top = cy - h + r
    return (f"M{n(cx)} {n(top)}C{n(cx + r * 0.35)} {n(top + h * 0.25)} {n(cx + r)} {n(cy - r * 0.55)} {n(cx + r)} {n(cy)}"
            f"A{n(r)} {n(r)} 0 0 1 {n(cx - r)} {n(cy)}C{n(cx - r)} {n(cy - r * 0.55)} {n(cx - r * 0.35)} "
            f"{n(top + h * 0.25)} {n(cx)} {n(top)}Z")


def star5(cx, cy, ro, ri, rot=0):
    return [polar(ro if k % 2 == 0 else ri, rot + k * 36, cx, cy) for k in range(10)]


def arc_d(cx, cy, r, a0, a1):
    """Arc (angles clockwise from straight up) as path data."""
    p0, p1 = polar(r, a0, cx, cy), polar(r, a1, cx, cy)
    large = 1 if abs(a1 - a0) % 360 > 180 else 0
    sweep = 1 if a1 > a0 else 0
    return f"M{n(p0[0])} {n(p0[1])}A{n(r)} {n(r)} 0 {large} {sweep} {n(p1[0])} {n(p1[1])}"


def gloss(defs, gid, x, y, w, h, op=0.55):
    defs.append(lg(gid, 0, y, 0, y + h, [(0, "#ffffff", op), (1, "#ffffff", 0)]))


# ---------------------------------------------------------------- leaves
LEAF = "M0 0C-10 -9 -12 -26 0 -40C12 -26 10 -9 0 0Z"
LEAF_VEIN = "M0 -4Q1.5 -20 0 -34"


def leaf_grad(defs, gid="lf", dry=False):
    if dry:
        defs.append(lg(gid, -12, -40, 12, 0, [(0, "#ecc070"), (0.55, "#c08a3a"), (1, "#7a4a14")]))
    else:
        defs.append(lg(gid, -12, -40, 12, 0, [(0, "#c8f67e"), (0.5, "#74c83c"), (1, "#2e8a22")]))


def leaf(x, y, a, s, gid="lf", line=LEAF_LINE, vein="#e2ffb8", sw=2.0):
    """A leaf whose stalk end is at (x, y), pointing a degrees clockwise from up, 40*s long."""
    return grp(f"translate({n(x)} {n(y)}) rotate({n(a)}) scale({n(s, 2)})",
               [path(LEAF, fill=f"url(#{gid})", stroke=line, sw=sw / s, extra=JOIN),
                path(LEAF_VEIN, stroke=vein, sw=1.3 / s, op=0.75, extra='stroke-linecap="round"')])


def leaf_spray(x, y, a, s, gid="lf", spread=38, count=3):
    """A fan of leaves from one point (the middle one longest)."""
    out = []
    offs = [(-spread, 0.78), (spread, 0.78), (0, 1.0)] if count == 3 else \
        [(-spread * 1.6, 0.6), (spread * 1.6, 0.6), (-spread * 0.7, 0.85), (spread * 0.7, 0.85), (0, 1.0)]
    for off, k in offs:
        out.append(leaf(x, y, a + off, s * k, gid))
    return out


def berries(body, pts_, col="#ff5a6a"):
    b = Batch()
    for x, y, r in pts_:
        b.add(cd(x, y, r), fill=col, stroke=mix(col, "#000000", 0.5), sw=1.2)
    for x, y, r in pts_:
        b.add(cd(x - r * .35, y - r * .35, r * .32), fill="#ffffff", op=0.85)
    body += b.out()


# ---------------------------------------------------------------- button plates
def round_plate(defs, body, colour, cx=48, cy=46, r=41, gid="pf"):
    line, side, face = PLATES[colour]
    defs.append(lg(gid, 0, cy - r, 0, cy + r, face))
    gloss(defs, gid + "g", 0, cy - r + 2, 0, r * 0.9)
    body.append(circle(cx, cy + 5, r + 4, fill="#10200a", op=0.28))
    body.append(path(cd(cx, cy, r + 3) + cd(cx, cy + 4, r + 3), fill=line))
    body.append(circle(cx, cy + 4, r, fill=side))
    body.append(circle(cx, cy, r, fill=f"url(#{gid})"))
    body.append(circle(cx, cy, r - 4, stroke="#ffffff", sw=1.6, op=0.3))
    body.append(ellipse(cx, cy - r * 0.5, r * 0.68, r * 0.36, fill=f"url(#{gid}g)"))
    body.append(path(arc_d(cx, cy, r - 2, 200, 250), stroke="#ffffff", sw=2.6, op=0.4, extra='stroke-linecap="round"'))
    body.append(circle(cx - r * 0.55, cy - r * 0.55, 2.6, fill="#ffffff", op=0.8))


def btn_round(colour):
    defs, body = [], []
    round_plate(defs, body, colour)
    return svg(96, 96, defs, body)


def wide_plate(defs, body, colour, x, y, w, h, gid="pf", depth=6):
    line, side, face = PLATES[colour]
    r = h / 2
    defs.append(lg(gid, 0, y, 0, y + h, face))
    gloss(defs, gid + "g", 0, y + 3, 0, h * 0.42)
    body.append(rect(x - 2, y + 4, w + 4, h + depth + 2, r + 2, fill="#10200a", op=0.28))
    body.append(path(rr(x - 3, y - 3, w + 6, h + 6, r + 3) + rr(x - 3, y + depth - 3, w + 6, h + 6, r + 3), fill=line))
    body.append(rect(x, y + depth, w, h, r, fill=side))
    body.append(rect(x, y, w, h, r, fill=f"url(#{gid})"))
    body.append(rect(x + 4, y + 3.5, w - 8, h - 7, r - 4, stroke="#ffffff", sw=1.5, op=0.28))
    body.append(rect(x + r * 0.5, y + 4, w - r, h * 0.4, h * 0.2, fill=f"url(#{gid}g)"))
    body.append(circle(x + r * 0.62, y + r * 0.55, 2.8, fill="#ffffff", op=0.85))
    body.append(path(f"M{n(x + w - r * 0.55)} {n(y + h - r * 0.5)}Q{n(x + w - r * 0.25)} {n(y + h * 0.6)} "
                     f"{n(x + w - r * 0.3)} {n(y + h * 0.4)}", stroke="#ffffff", sw=2.2, op=0.35,
                     extra='stroke-linecap="round"'))


def btn_wide(colour):
    defs, body = [], []
    wide_plate(defs, body, colour, 6, 6, 268, 76)
    return svg(280, 96, defs, body)


# ---------------------------------------------------------------- icons (64 x 64)
# a glyph is a list of ("f", path data) filled parts and ("s", path data, width) strokes,
# plus ("d", path data) details drawn in ink on top
GLYPH_GRAD = [(0, "#ffffff"), (0.5, "#fff7de"), (1, "#f0d49a")]


def glyph(parts, gid="gl", y0=8, y1=56, outline=3.2, depth=2.6):
    defs = [lg(gid, 0, y0, 0, y1, GLYPH_GRAD)]
    body = []
    for dy, col, op in ((depth + 1.2, "#10200a", 0.3), (depth, INK, None), (0, INK, None)):
        fills = "".join(p[1] for p in parts if p[0] == "f")
        g = []
        if fills:
            g.append(path(fills, fill=col, stroke=col, sw=outline * 2, op=op, extra=RND))
        for p in parts:
            if p[0] == "s":
                g.append(path(p[1], stroke=col, sw=p[2] + outline * 2, op=op, extra=RND))
        body.append(grp(f"translate(0 {n(dy)})", g) if dy else "".join(g))
    fills = "".join(p[1] for p in parts if p[0] == "f")
    if fills:
        body.append(path(fills, fill=f"url(#{gid})"))
    for p in parts:
        if p[0] == "s":
            body.append(path(p[1], stroke=f"url(#{gid})", sw=p[2], extra=RND))
    for p in parts:
        if p[0] == "d":
            body.append(path(p[1], fill=INK))
        if p[0] == "r":   # red accent (a slash)
            body.append(path(p[1], stroke=INK, sw=p[2] + outline * 2, extra=RND))
            body.append(path(p[1], stroke="#ff5a48", sw=p[2], extra=RND))
            body.append(path(p[1], stroke="#ffb0a0", sw=p[2] * 0.3, op=0.7, extra=RND))
    return defs, body


def gear_d(cx, cy, ro, ri, teeth=8):
    ps = []
    step = 360 / teeth
    for k in range(teeth):
        a = k * step
        for off, r in ((-step * 0.26, ri), (-step * 0.16, ro), (step * 0.16, ro), (step * 0.26, ri)):
            ps.append(polar(r, a + off, cx, cy))
    return rounded(ps, 1.6)


def speaker_parts(waves=True):
    p = [("f", rounded([(10, 24), (21, 24), (33, 12), (33, 52), (21, 40), (10, 40)], 2.5))]
    if waves:
        p += [("s", arc_d(33, 32, 10, 45, 135), 4.4), ("s", arc_d(33, 32, 19, 42, 138), 4.4)]
    return p


ICONS = {
    "pause": [("f", rr(16, 12, 12, 40, 4) + rr(36, 12, 12, 40, 4))],
    "play": [("f", rounded([(21, 11), (52, 32), (21, 53)], 6))],
    "next": [("f", rounded([(10, 26), (30, 26), (30, 13), (54, 32), (30, 51), (30, 38), (10, 38)], 3))],
    "back": [("f", rounded([(54, 26), (34, 26), (34, 13), (10, 32), (34, 51), (34, 38), (54, 38)], 3))],
    "close": [("s", "M18 18L46 46M46 18L18 46", 10)],
    "replay": [("s", arc_d(32, 34, 17, -70, 200), 8),
               ("f", rounded([(6, 24), (27, 18), (16, 36)], 2.5))],
    "skip": [("f", rounded([(9, 15), (29, 32), (9, 49)], 3) + rounded([(27, 15), (47, 32), (27, 49)], 3)
              + rr(47, 15, 8, 34, 3))],
    "share": [("s", "M44 16L20 32L44 48", 5),
              ("f", cd(45, 15, 8) + cd(19, 32, 8) + cd(45, 49, 8))],
    "home": [("f", rounded([(32, 8), (57, 31), (49, 31), (49, 55), (38, 55), (38, 41), (26, 41), (26, 55),
                            (15, 55), (15, 31), (7, 31)], 2.5) + rr(42, 11, 6, 14, 1.5))],
    "levels": [("f", "".join(rr(9 + (k % 3) * 16, 9 + (k // 3) * 16, 14, 14, 3.5) for k in range(9)))],
    "settings": [("f", gear_d(32, 32, 25, 18) + cd(32, 32, 8.5)), ],
    "music": [("f", ed(18, 46, 9, 6.5, -22) + ed(45, 41, 9, 6.5, -22)
               + "M22 46V17L53 10V41H48.5V17.5L26.5 22.5V46Z")],
    "vibrate": [("f", rr(21, 9, 22, 46, 5)),
                ("s", "M13 22Q8 32 13 42M51 22Q56 32 51 42", 3.6),
                ("s", "M6 17Q-1 32 6 47M58 17Q65 32 58 47", 3.6),
                ("d", rr(25, 15, 14, 29, 2) + cd(32, 49.5, 2.2))],
    "lock": [("s", "M21 29V22A11 11 0 0 1 43 22V29", 7),
             ("f", rr(12, 27, 40, 29, 7)),
             ("d", cd(32, 38.5, 4.6) + "M29.5 40L34.5 40L35.5 49H28.5Z")],
    "sound": speaker_parts(),
}
ICONS["settings"] = [("f", gear_d(32, 32, 25, 18))]


def icon(name):
    parts = ICONS[name]
    defs, body = glyph(parts)
    if name == "settings":   # the gear's hole shows the plate through
        defs, body = glyph([("f", gear_d(32, 32, 25, 18) + cd(32, 32, 8.5))])
        body = [b.replace('<path d="M', '<path ' + EVEN + ' d="M', 1) if 'fill-rule' not in b else b for b in body]
    return svg(64, 64, defs, body)


def glyph_body(parts, gid):
    return glyph(parts, gid)


def sound_button(on):
    defs, body = [], []
    round_plate(defs, body, "blue")
    parts = speaker_parts(True) if on else speaker_parts(False) + [("r", "M46 18L60 46", 5) if False else
                                                                   ("r", "M14 14L52 50", 5.5)]
    d2, b2 = glyph(parts, "gl")
    defs += d2
    body.append(grp("translate(16 14)", b2))
    return svg(96, 96, defs, body)


# ---------------------------------------------------------------- wooden plates
def wood_board(defs, body, x, y, w, h, r, gid="wd", rnd=None, nails=True, line=WOOD_LINE):
    rnd = rnd or random.Random(1)
    defs.append(lg(gid, 0, y, 0, y + h, WOOD))
    body.append(rect(x - 1, y + 4, w + 2, h + 3, r, fill="#10200a", op=0.3))
    body.append(rect(x, y, w, h, r, fill=f"url(#{gid})", stroke=line, sw=3))
    grain = Batch()
    for i in range(3):
        yy = y + h * (0.22 + 0.28 * i)
        xs = x + r * 0.6 + rnd.uniform(0, w * 0.2)
        xe = x + w - r * 0.6 - rnd.uniform(0, w * 0.2)
        grain.add(f"M{n(xs)} {n(yy)}Q{n((xs + xe) / 2)} {n(yy + rnd.uniform(-2.5, 2.5))} {n(xe)} {n(yy)}",
                  stroke="#8a5226", sw=1.1, op=0.45)
    body += grain.out()
    body.append(rect(x + 3, y + 3, w - 6, h - 6, r - 3, stroke="#ffe4b8", sw=1.6, op=0.45))
    if nails:
        nb = Batch()
        for nx, ny in ((x + r * 0.55 + 2, y + h / 2), (x + w - r * 0.55 - 2, y + h / 2)):
            nb.add(cd(nx, ny, 2.6), fill="#5a3414", stroke="#3a1c06", sw=0.8)
        for nx, ny in ((x + r * 0.55 + 2, y + h / 2), (x + w - r * 0.55 - 2, y + h / 2)):
            nb.add(cd(nx - 0.8, ny - 0.8, 1), fill="#ffe2b8", op=0.9)
        body += nb.out()


def recess(defs, body, x, y, w, h, r, gid="rc"):
    """A darker sunken panel for light text."""
    defs.append(lg(gid, 0, y, 0, y + h, WOOD_DARK))
    body.append(rect(x, y, w, h, r, fill=f"url(#{gid})", stroke="#3a1c06", sw=2))
    body.append(path(f"M{n(x + r)} {n(y + 2.6)}H{n(x + w - r)}", stroke="#1e0c02", sw=3, op=0.35,
                     extra='stroke-linecap="round"'))
    body.append(path(f"M{n(x + r)} {n(y + h + 1.6)}H{n(x + w - r)}", stroke="#ffe0b0", sw=1.4, op=0.5,
                     extra='stroke-linecap="round"'))


def ui_banner():
    defs, body = [], []
    leaf_grad(defs)
    # leaves behind the board at both ends
    for side in (-1, 1):
        cx = 160 + side * 138
        body += [leaf(cx, 44, side * 62, 0.95), leaf(cx, 40, side * 98, 0.85), leaf(cx, 48, side * 128, 0.7)]
    wood_board(defs, body, 22, 10, 276, 62, 20, rnd=random.Random(4), nails=False)
    recess(defs, body, 40, 20, 240, 42, 14)
    # leaf clips over the corners
    for side in (-1, 1):
        cx = 160 + side * 128
        body += [leaf(cx, 16, side * -30 - (0 if side > 0 else 0), 0.62), leaf(cx, 16, side * 40, 0.55)]
        body += [leaf(cx, 66, side * 160, 0.55), leaf(cx, 66, side * 120, 0.5)]
    berries(body, [(32, 16, 4.2), (288, 16, 4.2), (38, 68, 3.4), (282, 68, 3.4)])
    fl = layers("petal", "centre", "glint")
    flower(fl, 160, 9, 6.5, "#ffffff", rot=8)
    body += emit(fl)
    return svg(320, 84, defs, body)


def ui_moves():
    defs, body = [], []
    leaf_grad(defs)
    for side in (-1, 1):
        cx = 110 + side * 96
        body += [leaf(cx, 32, side * 70, 0.6), leaf(cx, 32, side * 110, 0.55)]
    wood_board(defs, body, 14, 8, 192, 46, 16, rnd=random.Random(5), nails=False)
    recess(defs, body, 26, 15, 168, 32, 11)
    berries(body, [(22, 14, 3), (198, 14, 3)])
    return svg(220, 64, defs, body)


# ---------------------------------------------------------------- panels
def paper(defs, body, x, y, w, h, r, gid="pp"):
    defs.append(lg(gid, 0, y, 0, y + h, PAPER))
    body.append(rect(x, y, w, h, r, fill=f"url(#{gid})", stroke=PAPER_LINE, sw=2.4))
    body.append(path(f"M{n(x + r)} {n(y + 3)}H{n(x + w - r)}", stroke="#6a3a10", sw=4, op=0.12,
                     extra='stroke-linecap="round"'))
    body.append(rect(x + 9, y + 9, w - 18, h - 18, max(4, r - 8), stroke="#e0bf8a", sw=1.6, op=0.7,
                     extra='stroke-dasharray="7 6"'))


def corner_leaves(body, x, y, a, s=1.0, flowers=None, fl=None):
    body += [leaf(x, y, a - 55, 0.95 * s), leaf(x, y, a + 55, 0.95 * s), leaf(x, y, a - 20, 1.1 * s),
             leaf(x, y, a + 20, 1.1 * s)]


def panel(W, H, seed):
    defs, body = [], []
    leaf_grad(defs)
    rnd = random.Random(seed)
    fr = 20          # frame width
    body.append(rect(6, 12, W - 12, H - 14, 40, fill="#10200a", op=0.3))
    defs.append(lg("wd", 0, 0, W, H, [(0, "#f0b874"), (0.5, "#cf8e4c"), (1, "#a0602c")]))
    body.append(rect(6, 6, W - 12, H - 14, 38, fill="url(#wd)", stroke=WOOD_LINE, sw=3))
    grain = Batch()
    for i in range(4):
        yy = 6 + fr * (0.3 + 0.4 * (i % 2)) if i < 2 else H - 8 - fr * (0.3 + 0.4 * (i % 2))
        grain.add(f"M{n(50 + rnd.uniform(0, 40))} {n(yy)}Q{n(W / 2)} {n(yy + rnd.uniform(-3, 3))} "
                  f"{n(W - 50 - rnd.uniform(0, 40))} {n(yy)}", stroke="#8a5226", sw=1.2, op=0.45)
        xx = 6 + fr * (0.3 + 0.4 * (i % 2)) if i < 2 else W - 6 - fr * (0.3 + 0.4 * (i % 2))
        grain.add(f"M{n(xx)} {n(60 + rnd.uniform(0, 40))}Q{n(xx + rnd.uniform(-3, 3))} {n(H / 2)} {n(xx)} "
                  f"{n(H - 70 - rnd.uniform(0, 40))}", stroke="#8a5226", sw=1.2, op=0.45)
    body += grain.out()
    body.append(rect(9, 9, W - 18, H - 20, 35, stroke="#ffe4b8", sw=1.8, op=0.5))
    paper(defs, body, 6 + fr, 6 + fr, W - 12 - 2 * fr, H - 14 - 2 * fr, 22)
    # rivets halfway along the sides
    nb = Batch()
    for x, y in ((16, H / 2 - 4), (W - 16, H / 2 - 4), (W / 2, H - 18)):
        nb.add(cd(x, y, 3), fill="#5a3414", stroke="#3a1c06", sw=0.8)
    for x, y in ((16, H / 2 - 4), (W - 16, H / 2 - 4), (W / 2, H - 18)):
        nb.add(cd(x - 0.9, y - 0.9, 1.1), fill="#ffe2b8", op=0.9)
    body += nb.out()
    # leafy trim at the four corners
    fl = layers("petal", "centre", "glint")
    for cx, cy, a, s in ((22, 22, 135, 1.0), (W - 22, 22, 225, 1.0), (22, H - 30, 45, 0.9), (W - 22, H - 30, 315, 0.9)):
        body += [leaf(cx, cy, a - 150, 0.75 * s), leaf(cx, cy, a + 150, 0.75 * s),
                 leaf(cx, cy, a - 112, 0.95 * s), leaf(cx, cy, a + 112, 0.95 * s),
                 leaf(cx, cy, a + 180, 0.62 * s)]
        flower(fl, cx, cy, 7.5 * s, "#ffffff" if cy < H / 2 else "#ff8ab4", rot=rnd.uniform(0, 72))
    body += emit(fl)
    berries(body, [(46, 14, 3.6), (40, 22, 3), (W - 46, 14, 3.6), (W - 40, 22, 3)])
    return svg(W, H, defs, body)


def story_panel():
    """A parchment scroll with rolled ends, top and bottom."""
    W, H = 480, 300
    defs = [lg("pp", 0, 30, 0, 270, PAPER),
            lg("roll", 0, 0, 0, 30, [(0, "#fff3d4"), (0.45, "#e9c88e"), (1, "#a8783e")]),
            lg("roll2", 0, 270, 0, 300, [(0, "#fff3d4"), (0.45, "#e9c88e"), (1, "#a8783e")])]
    leaf_grad(defs)
    body = [rect(24, 22, 436, 268, 10, fill="#10200a", op=0.28),
            rect(28, 16, 424, 266, 6, fill="url(#pp)", stroke=PAPER_LINE, sw=2.4)]
    rnd = random.Random(9)
    specks = Batch()
    for i in range(26):
        specks.add(cd(rnd.uniform(46, 434), rnd.uniform(40, 258), rnd.uniform(0.8, 2)), fill="#d8b27a", op=0.35)
    body += specks.out()
    body.append(rect(44, 38, 392, 222, 6, stroke="#e0bf8a", sw=1.6, op=0.7, extra='stroke-dasharray="7 6"'))
    for y0, g in ((2, "roll"), (268, "roll2")):
        body.append(rect(12, y0 + 2, 456, 28, 14, fill="#10200a", op=0.25))
        body.append(rect(14, y0, 452, 28, 14, fill=f"url(#{g})", stroke="#6a3e14", sw=2.4))
        body.append(path(f"M30 {n(y0 + 7)}H450", stroke="#ffffff", sw=2.4, op=0.5, extra='stroke-linecap="round"'))
        for x in (14, 466):
            body.append(ellipse(x, y0 + 14, 7, 14, fill="#c8965a", stroke="#6a3e14", sw=2.2))
            body.append(ellipse(x, y0 + 14, 2.6, 6, fill="#6a3e14"))
    for side in (-1, 1):
        x = 240 + side * 200
        body += [leaf(x, 20, side * 60 + 180, 0.55), leaf(x, 20, side * 100 + 180, 0.5)]
    return svg(W, H, defs, body)


def ribbon():
    W, H = 400, 110
    defs = [lg("rb", 0, 12, 0, 80, [(0, "#a6e8ff"), (0.4, "#42b2f2"), (1, "#1a70c8")]),
            lg("rt", 0, 34, 0, 100, [(0, "#2a8ee0"), (1, "#124e9a")])]
    body = []
    # tails (behind)
    for side in (-1, 1):
        def X(v):
            return 200 + side * (v - 200)
        tail = [(X(2), 40), (X(64), 40), (X(64), 96), (X(2), 96), (X(20), 68)]
        body.append(poly([(x + 2, y + 5) for x, y in tail], fill="#10200a", op=0.25))
        body.append(path(rounded(tail, 2), fill="url(#rt)", stroke=WATER_LINE, sw=3, extra=JOIN))
        body.append(path(f"M{n(X(12))} 47H{n(X(60))}", stroke="#8fd8ff", sw=2, op=0.5))
        body.append(poly([(X(44), 76), (X(64), 96), (X(64), 76)], fill="#0a2e60", stroke=WATER_LINE, sw=2.4,
                         extra=JOIN))
    band = (f"M44 16Q200 0 356 16L356 76Q200 60 44 76Z")
    body.append(path("M46 22Q200 6 358 22L358 82Q200 66 46 82Z", fill="#10200a", op=0.3))
    body.append(path(band, fill="url(#rb)", stroke=WATER_LINE, sw=3, extra=JOIN))
    body.append(path("M52 24Q200 9 348 24", stroke="#ffffff", sw=3, op=0.55, extra='stroke-linecap="round"'))
    body.append(path("M52 70Q200 55 348 70", stroke="#0d3f86", sw=2, op=0.35))
    stitch = "M52 29Q200 14 348 29M52 64Q200 49 348 64"
    body.append(path(stitch, stroke="#e8fbff", sw=1.6, op=0.7, extra='stroke-dasharray="6 5"'))
    return svg(W, H, defs, body)


# ---------------------------------------------------------------- stars and coins
def star(full):
    defs, body = [], []
    pts_ = star5(55, 58, 51, 23)
    body.append(path(rounded([(x + 1, y + 4) for x, y in pts_], 6), fill="#10200a", op=0.3))
    if full:
        defs.append(rg("sg", 44, 40, 60, GOLD))
        body.append(path(rounded(pts_, 6), fill="url(#sg)", stroke=GOLD_LINE, sw=4, extra=JOIN))
        facets = Batch()
        for k in range(5):
            tip = pts_[2 * k]
            nxt = pts_[(2 * k + 1) % 10]
            facets.add(f"M55 58L{n(tip[0])} {n(tip[1])}L{n(nxt[0])} {n(nxt[1])}Z", fill="#c66a00", op=0.16)
        body += facets.out()
        inner = star5(55, 58, 36, 16)
        body.append(path(rounded(inner, 4), stroke="#fff6c0", sw=2, op=0.6, extra=JOIN))
        body.append(ellipse(40, 40, 11, 6, -35, fill="#ffffff", op=0.75))
        body.append(path(star4(76, 30, 9), fill="#ffffff", op=0.9))
        body.append(circle(33, 56, 2.4, fill="#ffffff", op=0.8))
    else:
        defs.append(lg("sg", 0, 8, 0, 108, [(0, "#8a6a48"), (1, "#b8946a")]))
        body.append(path(rounded(pts_, 6), fill="url(#sg)", stroke="#5a3c20", sw=4, extra=JOIN))
        inner = star5(55, 60, 40, 18)
        body.append(path(rounded(inner, 5), fill="#5a3c20", op=0.35))
        body.append(path(rounded(star5(55, 58, 47, 21), 5), stroke="#3a2210", sw=2, op=0.3, extra=JOIN))
        body.append(path(rounded(star5(55, 60, 47, 21), 5), stroke="#f0d8b0", sw=1.4, op=0.3, extra=JOIN))
    return svg(110, 110, defs, body)


def coin_art(defs, body, cx, cy, r, gid="cg"):
    defs.append(rg(gid, cx - r * 0.35, cy - r * 0.4, r * 1.6, GOLD))
    defs.append(lg(gid + "d", 0, cy - r * 0.55, 0, cy + r * 0.45, [(0, "#e8fbff"), (0.5, "#5cc4ff"), (1, "#1a6ac8")]))
    body.append(circle(cx + 1, cy + 3, r + 1, fill="#10200a", op=0.3))
    body.append(circle(cx, cy + 2.5, r, fill="#b06a06", stroke=GOLD_LINE, sw=2.4))
    body.append(circle(cx, cy, r, fill=f"url(#{gid})", stroke=GOLD_LINE, sw=2.4))
    body.append(circle(cx, cy, r * 0.74, fill="#f4b428", stroke="#c07a0c", sw=1.8))
    body.append(path(arc_d(cx, cy, r * 0.74, 90, 270), stroke="#fff2a8", sw=1.6, op=0.8))
    body.append(path(drop_d(cx, cy + r * 0.22, r * 1.0), fill=f"url(#{gid}d)", stroke=WATER_LINE, sw=1.8, extra=JOIN))
    body.append(path(arc_d(cx, cy + r * 0.22, r * 0.22, 220, 290), stroke="#ffffff", sw=2, op=0.9,
                     extra='stroke-linecap="round"'))
    body.append(path(arc_d(cx, cy, r - 2.5, 290, 350), stroke="#ffffff", sw=2.2, op=0.75, extra='stroke-linecap="round"'))


def coin():
    defs, body = [], []
    coin_art(defs, body, 32, 30, 27)
    body.append(path(star4(49, 13, 6), fill="#ffffff", op=0.9))
    return svg(64, 64, defs, body)


def coin_plate():
    defs, body = [], []
    defs.append(lg("cp", 0, 14, 0, 60, [(0, "#3a2410", 0.82), (1, "#1e1206", 0.82)]))
    body.append(rect(22, 16, 192, 46, 23, fill="#10200a", op=0.25))
    body.append(rect(22, 12, 192, 46, 23, fill="url(#cp)", stroke="#f0c878", sw=2.6))
    body.append(path("M48 17H190", stroke="#ffffff", sw=2, op=0.22, extra='stroke-linecap="round"'))
    # the coin seat at the left
    defs.append(rg("seat", 33, 30, 34, [(0, "#fff0b8"), (0.7, "#e8b860"), (1, "#a8702a")]))
    body.append(circle(36, 37, 33, fill="#10200a", op=0.25))
    body.append(circle(35, 35, 32, fill="url(#seat)", stroke=WOOD_LINE, sw=3))
    body.append(circle(35, 35, 26, fill="#6a3e14", stroke="#3a1c06", sw=1.6, op=0.55))
    body.append(path(arc_d(35, 35, 29, 280, 350), stroke="#ffffff", sw=2.2, op=0.7, extra='stroke-linecap="round"'))
    # a small plus tab at the right end is left to the game; a leaf tucked behind the seat
    leaf_grad(defs)
    return svg(220, 70, defs, [leaf(20, 16, -40, 0.5), leaf(24, 14, -8, 0.45)] + body)


# ---------------------------------------------------------------- misc small
def dim():
    return svg(16, 16, [], [rect(0, 0, 16, 16, fill="#000000")])


def toast_bg():
    defs = [lg("tb", 0, 8, 0, 82, [(0, "#243a1c"), (1, "#0e1a0a")])]
    body = [rect(6, 10, 448, 74, 37, fill="#000000", op=0.25),
            rect(6, 6, 448, 74, 37, fill="url(#tb)", fop=0.86, stroke="#c8f08a", sw=2, sop=0.55),
            path("M40 13H420", stroke="#ffffff", sw=2, op=0.18, extra='stroke-linecap="round"')]
    return svg(460, 90, defs, body)


def switch(on):
    defs, body = [], []
    line, side, face = PLATES["green" if on else "grey"]
    defs.append(lg("tr", 0, 10, 0, 54, [(0, mix(face[2][1], "#000000", 0.25)), (1, face[1][1])]))
    body.append(rect(6, 12, 108, 46, 23, fill="#10200a", op=0.25))
    body.append(rect(6, 8, 108, 46, 23, fill="url(#tr)", stroke=line, sw=3))
    body.append(path("M22 13.5H98", stroke="#000000", sw=3, op=0.16, extra='stroke-linecap="round"'))
    kx = 86 if on else 34
    defs.append(lg("kn", 0, 8, 0, 56, [(0, "#ffffff"), (0.6, "#f4efe2"), (1, "#cfc6b0")]))
    body.append(circle(kx + 1, 35, 24, fill="#10200a", op=0.3))
    body.append(circle(kx, 31, 24, fill="url(#kn)", stroke=line, sw=3))
    body.append(ellipse(kx - 6, 22, 10, 5, -20, fill="#ffffff", op=0.9))
    if on:   # a small leaf on the knob
        leaf_grad(defs)
        body.append(leaf(kx - 2, 41, 30, 0.42))
        body.append(leaf(kx - 2, 41, -25, 0.34))
    else:
        body.append(circle(kx, 31, 7, stroke="#9a9a90", sw=3))
    return svg(120, 64, defs, body)


def loading_bg():
    defs = [lg("lb", 0, 0, 0, 40, WOOD), lg("lt", 0, 7, 0, 33, [(0, "#2a1606"), (1, "#5a3414")])]
    body = [rect(2, 4, 396, 36, 18, fill="#10200a", op=0.3),
            rect(2, 2, 396, 34, 17, fill="url(#lb)", stroke=WOOD_LINE, sw=2.6),
            rect(8, 7, 384, 24, 12, fill="url(#lt)"),
            path("M16 10H384", stroke="#000000", sw=2.5, op=0.3, extra='stroke-linecap="round"'),
            path("M20 4.8H380", stroke="#ffe4b8", sw=1.4, op=0.6, extra='stroke-linecap="round"')]
    return svg(400, 40, defs, body)


def loading_fill():
    defs = [lg("lf", 0, 7, 0, 31, [(0, "#c4f0ff"), (0.35, "#5cc4ff"), (1, "#1a6ac8")])]
    body = [rect(8, 7, 384, 24, 12, fill="url(#lf)", stroke="#0d3f86", sw=1.6)]
    waves = "M14 14" + "".join(f"Q{n(24 + 20 * i)} {n(10 if i % 2 == 0 else 18)} {n(34 + 20 * i)} 14" for i in range(18))
    body.append(path(waves, stroke="#ffffff", sw=1.8, op=0.55))
    bub = Batch()
    rnd = random.Random(2)
    for i in range(14):
        bub.add(cd(20 + i * 27 + rnd.uniform(-5, 5), rnd.uniform(20, 26), rnd.uniform(1.2, 2.6)), stroke="#e8fbff",
                sw=1.1, op=0.8)
    body += bub.out()
    body.append(path("M20 10H380", stroke="#ffffff", sw=2, op=0.6, extra='stroke-linecap="round"'))
    return svg(400, 40, defs, body)


# ---------------------------------------------------------------- main
def build():
    for c in ("green", "orange", "blue"):
        put(f"btn-round-{c}", btn_round(c))
    for c in ("green", "orange", "grey"):
        put(f"btn-wide-{c}", btn_wide(c))
    for name in ("pause", "replay", "skip", "share", "home", "levels", "next", "close", "play", "settings", "back",
                 "music", "vibrate", "lock", "sound"):
        put(f"icon-{name}", icon(name))
    put("buuton-sound-1", sound_button(True))
    put("button-sound-2", sound_button(False))
    put("ui-banner", ui_banner())
    put("ui-moves", ui_moves())
    put("panel-large", panel(480, 620, 1))
    put("panel-medium", panel(460, 420, 2))
    put("panel-small", panel(440, 260, 3))
    put("ribbon", ribbon())
    put("star-full", star(True))
    put("star-empty", star(False))
    put("coin", coin())
    put("coin-plate", coin_plate())
    put("dim", dim())
    put("toast-bg", toast_bg())
    put("switch-on", switch(True))
    put("switch-off", switch(False))
    put("loading-bar-bg", loading_bg())
    put("loading-bar-fill", loading_fill())
    put("story-panel", story_panel())
    os.makedirs(OUT, exist_ok=True)
    for name, text in FILES.items():
        with open(os.path.join(OUT, name + ".svg"), "w") as f:
            f.write(text)
    return FILES


if __name__ == "__main__":
    for name, text in build().items():
        print(f"{len(text):6d}  {name}.svg")
