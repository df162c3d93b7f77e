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

Places the game lays text and icons on (viewBox units; "text area" = w x h centred on the point):
  btn-round-*, buuton-sound-1, button-sound-2: face centre (48, 46), radius 41; a 64 x 64 icon
      goes centred on (48, 46).
  icon-*: glyph centred on (32, 32) inside 52 x 52 (its dark extrusion adds 4 px below).
  btn-wide-*: face 268 x 76 at (6, 6); text area 220 x 50 at (140, 44).
  ui-banner: dark inset 228 x 42; text area 210 x 36 at (160, 41).
  ui-moves: dark inset 164 x 32; text area 150 x 28 at (110, 31).
  coin-plate: coin seat centre (35, 35), radius 26 (a 56-60 px coin); text area 134 x 36 at (139, 35).
  panel-large / -medium / -small: parchment (26, 26) 428 x 566 / 408 x 366 / 388 x 206; text areas
      380 x 520 at (240, 309) / 360 x 320 at (230, 209) / 340 x 160 at (220, 129).
  ribbon: text area 260 x 44 at (200, 42).     story-panel: text area 360 x 200 at (240, 149).
  toast-bg: text area 400 x 50 at (230, 43).   star-*: star centre (55, 58).
  multiplier-bar: five segments, y 36..84, each 79.2 wide from x 22; centres x 61.6, 140.8, 220,
      299.2, 378.4 at y 60.   multiplier-pointer: tip at (25, 68) pointing down.
  switch-*: knob centre (86, 31) on, (34, 31) off, radius 24.
  loading-bar-*: the fill occupies x 8..392, y 7..31; crop it (do not stretch) to show progress.
  logo: emblem centre (220, 82); the wave band takes the name: text area 290 x 40 at (220, 160).
  section-1..4: picture x 18..342, y 18..212; name plate text area 150 x 24 at (180, 214).
      section-locked lies exactly over a card; its padlock is centred on (180, 110).
  level-btn-*: hexagon face centre (55, 51), 100 x 87; number area 60 x 44 at (55, 50);
      done badge at (88, 86); locked padlock at (55, 50).
  tutorial-hand: fingertip at (50, 9).
  water-1..4: nozzle (150, 170), pool surface y 266. Drawn with its top-left at (120, 230) on
      intro-bg the nozzle meets the dry fountain's nozzle (270, 400), the pool its basin (270, 496).
  smoke-*, effect-*: centred on (100, 104) and (100, 100).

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
                                layers, emit, bush, stone, grass_tuft, leafy, polar)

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


def lowp(fn):
    """Draw with whole-pixel coordinates (keeps the big pictures small)."""
    def wrap(*a, **k):
        old = B.PREC[0]
        B.PREC[0] = 0
        try:
            return fn(*a, **k)
        finally:
            B.PREC[0] = old
    return wrap


def grp(tr, items):
    return f'<g transform="{tr}">' + "".join(items) + "</g>"


def rr(x, y, w, h, r):
    """Rounded rectangle as path data (so several can share one element)."""
    r = min(r, w / 2, h / 2)
    return (f"M{n(x + r)} {n(y)}H{n(x + w - r)}A{n(r)} {n(r)} 0 0 1 {n(x + w)} {n(y + r)}V{n(y + h - r)}"
            f"A{n(r)} {n(r)} 0 0 1 {n(x + w - r)} {n(y + h)}H{n(x + r)}A{n(r)} {n(r)} 0 0 1 {n(x)} {n(y + h - r)}"
            f"V{n(y + r)}A{n(r)} {n(r)} 0 0 1 {n(x + r)} {n(y)}Z")


def drop_d(cx, cy, h):
    """Water drop, tip up, total height h, its round end centred on (cx, cy)."""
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
LEAF_PTS = [(0, 0), (-10, -9), (-12, -26), (0, -40), (12, -26), (10, -9), (0, 0)]
LEAF_HI = [(0, -2), (-7.5, -9), (-9.5, -24), (0, -36.5), (0.5, -20)]
LEAF_VEIN = [(0, -4), (1.5, -20), (0, -34)]
LEAF_COLS = {
    # base, light half, vein, outline
    "green": ("#4cae3a", "#8ee052", "#e2ffb8", LEAF_LINE),
    "dark": ("#3a8a2c", "#62b842", "#b8ec8a", "#17480e"),
    "dry": ("#b07428", "#e2a850", "#ffe0a0", "#5a3010"),
    "snow": ("#2e7a4a", "#58a868", "#d8fff0", "#123a20"),
    "night": ("#2a6a4a", "#4a9a6a", "#a8f0c8", "#0a2a1a"),
}


def xf(p, x, y, a, s):
    c, si = math.cos(math.radians(a)), math.sin(math.radians(a))
    return [(x + (px * c - py * si) * s, y + (px * si + py * c) * s) for px, py in p]


class Leaves:
    """Leaves batched into three path elements (base with outline, light half, vein)."""

    def __init__(self, kind="green", sw=2.0):
        self.base, self.light, self.vein, self.line = LEAF_COLS[kind]
        self.sw = sw
        self.L = layers("base", "light", "vein")

    def add(self, x, y, a, s):
        """A leaf whose stalk end is at (x, y), pointing a degrees clockwise from up, 40*s long."""
        p = xf(LEAF_PTS, x, y, a, s)
        q = xf(LEAF_HI, x, y, a, s)
        v = xf(LEAF_VEIN, x, y, a, s)
        f = lambda t: f"{n(t[0])} {n(t[1])}"
        self.L["base"].add(f"M{f(p[0])}C{f(p[1])} {f(p[2])} {f(p[3])}C{f(p[4])} {f(p[5])} {f(p[6])}Z",
                           fill=self.base, stroke=self.line, sw=self.sw, extra=JOIN)
        self.L["light"].add(f"M{f(q[0])}C{f(q[1])} {f(q[2])} {f(q[3])}Q{f(q[4])} {f(q[0])}Z", fill=self.light)
        if s > 0.3:
            self.L["vein"].add(f"M{f(v[0])}Q{f(v[1])} {f(v[2])}", stroke=self.vein, sw=1.2 if s < 0.7 else 1.5,
                               op=0.7, extra='stroke-linecap="round"')
        return self

    def spray(self, x, y, a, s, spread=38):
        for off, k in ((-spread, 0.78), (spread, 0.78), (0, 1.0)):
            self.add(x, y, a + off, s * k)
        return self

    def out(self):
        return emit(self.L)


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


def glyph(parts, gid="gl", y0=8, y1=56, outline=3.2, depth=2.6, even=False):
    """Cream glyph with a dark outline and a dark extrusion below; even=True keeps holes open."""
    ex = RND + (" " + EVEN if even else "")
    defs = [lg(gid, 0, y0, 0, y1, GLYPH_GRAD)]
    body = []
    for dy, col, op in ((depth + 1.2, "#10200a", 0.3), (depth, INK, None), (0, INK, None)):
        fills = "".join(p[1] for p in parts if p[0] == "f")
        g = []
        if fills:
            g.append(path(fills, fill=col, stroke=col, sw=outline * 2, op=op, extra=ex))
        for p in parts:
            if p[0] == "s":
                g.append(path(p[1], stroke=col, sw=p[2] + outline * 2, op=op, extra=RND))
        body.append(grp(f"translate(0 {n(dy)})", g) if dy else "".join(g))
    fills = "".join(p[1] for p in parts if p[0] == "f")
    if fills:
        body.append(path(fills, fill=f"url(#{gid})", extra=EVEN if even else ""))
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
    "settings": [("f", gear_d(32, 32, 25, 18) + cd(32, 32, 8.5))],
    "music": [("f", ed(18, 46, 9, 6.5, -22) + ed(45, 41, 9, 6.5, -22)
               + "M22 46H26.5V22.5L48.5 17.5V41H53V10L22 17Z")],
    "vibrate": [("f", rr(21, 9, 22, 46, 5)),
                ("s", "M13 22Q8 32 13 42M51 22Q56 32 51 42", 3.6),
                ("s", "M6 17Q-1 32 6 47M58 17Q65 32 58 47", 3.6),
                ("d", rr(25, 15, 14, 29, 2) + cd(32, 49.5, 2.2))],
    "lock": [("s", "M21 29V22A11 11 0 0 1 43 22V29", 7),
             ("f", rr(12, 27, 40, 29, 7)),
             ("d", cd(32, 38.5, 4.6) + "M29.5 40L34.5 40L35.5 49H28.5Z")],
    "sound": speaker_parts(),
    # the short sounds of play: a burst of sparkles
    "effects": [("f", star4(27, 35, 21, 0.3) + star4(48, 16, 11, 0.3) + star4(50, 49, 8, 0.3))],
    # a hook arrow bending back to the left
    "undo": [("s", "M22 22H38A14 14 0 0 1 38 50H20", 7.5),
             ("f", rounded([(6, 22), (24, 8), (24, 36)], 2.5))],
    # a calendar page with a drop: today's garden
    "daily": [("s", "M22 7V17M42 7V17", 5.5),
              ("f", rr(9, 13, 46, 42, 7)),
              ("d", rr(13, 22, 38, 4, 1.5) + drop_d(32, 32, 20))],
    # an endless loop
    "endless": [("s", "M32 32C25 20 9 20 9 32C9 44 25 44 32 32C39 20 55 20 55 32C55 44 39 44 32 32Z", 7)],
    # a light bulb
    "hint": [("f", cd(32, 26, 17) + rr(24, 38, 16, 10, 2)),
             ("f", rr(25, 49, 14, 6, 2.5)),
             ("d", "M27 24Q32 18 37 24L35 26Q32 23 29 26Z")],
}


def icon(name):
    # the gear's hole shows the plate through
    defs, body = glyph(ICONS[name], even=name == "settings")
    return svg(64, 64, defs, body)


def ui_focus():
    """The keyboard's place among buttons: a bright rounded frame, stretched to the button."""
    body = [rect(5, 5, 90, 90, 24, stroke="#102040", sw=8, op=0.5),
            rect(5, 5, 90, 90, 24, stroke="#ffffff", sw=5),
            rect(5, 5, 90, 90, 24, stroke="#3ab4ff", sw=2)]
    return svg(100, 100, [], body)


def sound_button(on):
    defs, body = [], []
    round_plate(defs, body, "blue")
    parts = speaker_parts(True) if on else speaker_parts(False) + [("r", "M14 14L52 50", 5.5)]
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
    back, front = Leaves("dark"), Leaves()
    for side in (-1, 1):
        cx = 160 + side * 128
        back.add(cx, 42, side * 68, 0.78).add(cx, 42, side * 100, 0.72).add(cx, 44, side * 132, 0.6)
    body += back.out()
    wood_board(defs, body, 30, 10, 260, 62, 20, rnd=random.Random(4), nails=False)
    recess(defs, body, 46, 20, 228, 42, 14)
    # leaf clips over the corners
    for side in (-1, 1):
        cx = 160 + side * 122
        front.add(cx, 17, side * -24, 0.5).add(cx, 17, side * 36, 0.46)
        front.add(cx, 65, side * 156, 0.46).add(cx, 65, side * 118, 0.42)
    body += front.out()
    berries(body, [(38, 17, 4.2), (282, 17, 4.2), (41, 66, 3.4), (279, 66, 3.4)])
    fl = layers("petal", "centre", "glint")
    flower(fl, 160, 10, 6.5, "#ffffff", rot=8)
    body += emit(fl)
    return svg(320, 84, defs, body)


def ui_moves():
    defs, body = [], []
    back = Leaves("dark")
    for side in (-1, 1):
        cx = 110 + side * 92
        back.add(cx, 32, side * 70, 0.4).add(cx, 32, side * 112, 0.36)
    body += back.out()
    wood_board(defs, body, 16, 8, 188, 46, 16, rnd=random.Random(5), nails=False)
    recess(defs, body, 28, 15, 164, 32, 11)
    berries(body, [(24, 14, 3), (196, 14, 3)])
    return svg(220, 64, defs, body)


# ---------------------------------------------------------------- panels
def paper(defs, body, x, y, w, h, r, gid="pp"):
    defs.append(lg(gid, 0, y, 0, y + h, PAPER))
    body.append(rect(x, y, w, h, r, fill=f"url(#{gid})", stroke=PAPER_LINE, sw=2.4))
    body.append(path(f"M{n(x + r)} {n(y + 3)}H{n(x + w - r)}", stroke="#6a3a10", sw=4, op=0.12,
                     extra='stroke-linecap="round"'))
    body.append(rect(x + 9, y + 9, w - 18, h - 18, max(4, r - 8), stroke="#e0bf8a", sw=1.6, op=0.7,
                     extra='stroke-dasharray="7 6"'))


def panel(W, H, seed):
    defs, body = [], []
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
    lv = Leaves()
    # each corner: leaves lying along both frame edges, a small one inward, a flower on top
    for cx, cy, a, s in ((20, 20, 135, 1.25), (W - 20, 20, 225, 1.25), (20, H - 28, 45, 1.1), (W - 20, H - 28, 315, 1.1)):
        for off, k in ((-45, 1.0), (45, 1.0), (-70, 0.7), (70, 0.7), (0, 0.55)):
            lv.add(cx, cy, a + off, k * s)
        flower(fl, cx, cy, 8 * s, "#ffffff" if cy < H / 2 else "#ff8ab4", rot=rnd.uniform(0, 72))
    body += lv.out() + emit(fl)
    berries(body, [(58, 12, 3.6), (52, 19, 3), (W - 58, 12, 3.6), (W - 52, 19, 3)])
    return svg(W, H, defs, body)


def story_panel():
    """A parchment scroll with rolled ends, top and bottom."""
    W, H = 480, 300
    defs = [lg("pp", 0, 30, 0, 270, PAPER),
            lg("roll", 0, 0, 0, 30, [(0, "#fff3d4"), (0.45, "#e9c88e"), (1, "#a8783e")]),
            lg("roll2", 0, 270, 0, 300, [(0, "#fff3d4"), (0.45, "#e9c88e"), (1, "#a8783e")])]
    body = [rect(24, 22, 436, 268, 10, fill="#10200a", op=0.28),
            rect(28, 16, 424, 266, 6, fill="url(#pp)", stroke=PAPER_LINE, sw=2.4)]
    rnd = random.Random(9)
    flecks = Batch()
    for i in range(26):
        flecks.add(cd(rnd.uniform(46, 434), rnd.uniform(40, 258), rnd.uniform(0.8, 2)), fill="#d8b27a", op=0.35)
    body += flecks.out()
    body.append(rect(44, 38, 392, 222, 6, stroke="#e0bf8a", sw=1.6, op=0.7, extra='stroke-dasharray="7 6"'))
    for y0, g in ((2, "roll"), (268, "roll2")):
        body.append(rect(12, y0 + 2, 456, 28, 14, fill="#10200a", op=0.25))
        body.append(rect(14, y0, 452, 28, 14, fill=f"url(#{g})", stroke="#6a3e14", sw=2.4))
        body.append(path(f"M30 {n(y0 + 7)}H450", stroke="#ffffff", sw=2.4, op=0.5, extra='stroke-linecap="round"'))
        for x in (14, 466):
            body.append(ellipse(x, y0 + 14, 7, 14, fill="#c8965a", stroke="#6a3e14", sw=2.2))
            body.append(ellipse(x, y0 + 14, 2.6, 6, fill="#6a3e14"))
    lv = Leaves()
    for side in (-1, 1):
        x = 240 + side * 196
        lv.add(x, 30, side * 150, 0.6).add(x, 30, side * 110, 0.52).add(x, 30, side * 190, 0.44)
    body += lv.out()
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
    return svg(220, 70, defs, Leaves().add(22, 20, -50, 0.5).add(26, 18, -12, 0.45).out() + body)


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
        body += Leaves(sw=1.6).add(kx - 1, 41, 32, 0.4).add(kx - 1, 41, -28, 0.32).out()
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


# ---------------------------------------------------------------- multiplier
MULT = [("#0b3a7a", [(0, "#b8ecff"), (0.5, "#4cb4f4"), (1, "#1e6cc0")]),
        ("#1c5212", [(0, "#d4f79a"), (0.5, "#7cc846"), (1, "#3f8a26")]),
        ("#7a3204", [(0, "#ffe89a"), (0.5, "#ffb83e"), (1, "#e8740e")]),
        ("#6a0a1a", [(0, "#ffc0c8"), (0.5, "#ff5a74"), (1, "#c81e3c")]),
        ("#1c5212", [(0, "#d4f79a"), (0.5, "#7cc846"), (1, "#3f8a26")])]


def multiplier_bar():
    W, H = 440, 110
    defs = [lg("fr", 0, 22, 0, 100, WOOD)]
    body = [rect(6, 28, 428, 76, 38, fill="#10200a", op=0.3),
            rect(6, 22, 428, 76, 38, fill="url(#fr)", stroke=WOOD_LINE, sw=3),
            rect(9, 25, 422, 70, 35, stroke="#ffe4b8", sw=1.6, op=0.5),
            rect(18, 32, 404, 56, 28, fill="#3a1c06")]
    x0, sw_ = 22, 79.2
    for i, (line, st) in enumerate(MULT):
        defs.append(lg(f"m{i}", 0, 36, 0, 84, st))
        x = x0 + i * sw_
        if i == 0:
            d = f"M{n(x + 24)} 36H{n(x + sw_ - 1)}V84H{n(x + 24)}A24 24 0 0 1 {n(x + 24)} 36Z"
        elif i == 4:
            d = f"M{n(x + 1)} 36H{n(x + sw_ - 24)}A24 24 0 0 1 {n(x + sw_ - 24)} 84H{n(x + 1)}Z"
        else:
            d = f"M{n(x + 1)} 36H{n(x + sw_ - 1)}V84H{n(x + 1)}Z"
        body.append(path(d, fill=f"url(#m{i})"))
        body.append(path(f"M{n(x + 8)} 42H{n(x + sw_ - 8)}", stroke="#ffffff", sw=4, op=0.45,
                         extra='stroke-linecap="round"'))
        body.append(path(f"M{n(x + 6)} 80H{n(x + sw_ - 6)}", stroke=line, sw=2, op=0.35,
                         extra='stroke-linecap="round"'))
    body.append(rect(22, 36, 396, 48, 24, stroke="#1e0c02", sw=2.4))
    for i in range(1, 5):
        x = x0 + i * sw_
        body.append(path(f"M{n(x)} 36V84", stroke="#1e0c02", sw=2.4))
        body.append(path(f"M{n(x + 1.6)} 38V82", stroke="#ffffff", sw=1, op=0.35))
    # little bolts at both ends
    for x in (14, 426):
        body.append(circle(x, 60, 3, fill="#5a3414", stroke="#3a1c06", sw=0.8))
    return svg(W, H, defs, body)


def multiplier_pointer():
    defs = [rg("pg", 20, 16, 30, GOLD)]
    tip = "M25 68L10 34A17 17 0 1 1 40 34Z"
    body = [path("M27 70L12 36A17 17 0 1 1 42 36Z", fill="#10200a", op=0.3),
            path(tip, fill="url(#pg)", stroke=GOLD_LINE, sw=3, extra=JOIN),
            circle(25, 22, 9, fill="#ff5a74", stroke="#6a0a1a", sw=2),
            circle(22, 19, 3, fill="#ffffff", op=0.85),
            path("M15 30Q12 20 20 11", stroke="#ffffff", sw=2.4, op=0.6, extra='stroke-linecap="round"')]
    return svg(50, 70, defs, body)


# ---------------------------------------------------------------- outlined compound shapes
def outlined(body, shapes, line, w=3.0, shadow=None):
    """shapes: list of (path data, fill). Draws one outline around their union, then the fills."""
    if shadow:
        dx, dy, op = shadow
        body.append(grp(f"translate({n(dx)} {n(dy)})",
                        [path("".join(d for d, _ in shapes), fill="#10200a", stroke="#10200a", sw=w * 2, op=op,
                              extra=RND)]))
    body.append(path("".join(d for d, _ in shapes), fill=line, stroke=line, sw=w * 2, extra=RND))
    for d, f in shapes:
        body.append(path(d, fill=f))


SKIN = [(0, "#ffe6c8"), (0.6, "#ffcc9e"), (1, "#f0a878")]
SKIN_LINE = "#6a3418"


def tutorial_hand():
    defs = [lg("sk", 20, 0, 100, 130, SKIN), lg("cf", 0, 110, 0, 140, [(0, "#7fd0ff"), (1, "#2a86d8")])]
    body = []
    finger = "M40 72V19A10.5 10.5 0 0 1 61 19V72Z"
    palm = rr(30, 56, 62, 58, 22)
    f2 = rr(55, 50, 19, 32, 9.5)
    f3 = rr(70, 56, 17, 30, 8.5)
    f4 = rr(83, 62, 15, 27, 7.5)
    thumb = ed(42, 86, 16, 9.5, -28)
    cuff = rounded([(34, 108), (92, 108), (96, 136), (30, 136)], 6)
    outlined(body, [(f4, "url(#sk)"), (f3, "url(#sk)"), (f2, "url(#sk)"), (palm, "url(#sk)"), (finger, "url(#sk)"),
                    (thumb, "url(#sk)"), (cuff, "url(#cf)")], SKIN_LINE, 3, shadow=(3, 4, 0.3))
    # folds between fingers and around the thumb
    body.append(path("M57 60Q56 70 60 78M72 64Q71 72 74 80M85 68Q85 76 87 82M32 84Q42 90 54 84",
                     stroke=SKIN_LINE, sw=2, op=0.75, extra=RND))
    body.append(path("M34 108H92", stroke="#0d3f86", sw=2.4, extra=RND))
    body.append(path("M40 116H88", stroke="#ffffff", sw=2.2, op=0.55, extra=RND))
    body.append(path("M45 24V60", stroke="#ffffff", sw=3, op=0.55, extra=RND))
    body.append(ellipse(50.5, 16, 5, 3.2, fill="#ffffff", op=0.6))   # fingernail glint
    body.append(path("M44 14A8 8 0 0 1 57 14", stroke="#e89a7a", sw=1.6, op=0.6, extra=RND))
    return svg(120, 140, defs, body)


# ---------------------------------------------------------------- tutorial pictures
def mini_tile(defs, body, cx, cy, R, kind, k):
    """A small hexagonal board tile (grass rim, plate, door ring with a fan)."""
    hexp = [(cx + R * math.cos(math.radians(60 * i)), cy + R * math.sin(math.radians(60 * i))) for i in range(6)]
    inner = [(cx + (x - cx) * 0.84, cy + (y - cy) * 0.84) for x, y in hexp]
    body.append(path(rounded([(x + 2, y + 5) for x, y in hexp], 6), fill="#10200a", op=0.3))
    defs.append(rg(f"rim{k}", cx, cy, R, B.GRASS_RIM))
    body.append(path(rounded(hexp, 6), fill=f"url(#rim{k})", stroke=B.SEAM, sw=2, extra=JOIN))
    body.append(path(rounded(inner, 6), fill="#4a2c14", stroke="#3a210c", sw=1.6))
    cols = ("#c58a4c", "#b57a40", "#cf9656", "#b98044", "#c48848", "#ad7038")
    y0, y1 = inner[4][1], inner[1][1]
    h = (y1 - y0) / 6
    boards = Batch()
    for i in range(6):
        pl = clip_convex([(cx - R, y0 + i * h + 0.8), (cx + R, y0 + i * h + 0.8), (cx + R, y0 + (i + 1) * h - 0.8),
                          (cx - R, y0 + (i + 1) * h - 0.8)], inner)
        if len(pl) >= 3:
            boards.add("M" + "L".join(f"{n(x)} {n(y)}" for x, y in pl) + "Z", fill=cols[i])
    body += boards.out()
    # door ring
    r = R * 0.56
    oct_ = [polar(r / math.cos(math.radians(22.5)), 22.5 + 45 * i, cx, cy) for i in range(8)]
    defs.append(lg(f"fr{k}", cx - r, cy - r, cx + r, cy + r, [(0, "#c4d2ca"), (0.5, "#7d8e88"), (1, "#4a5854")]))
    body.append(path(rounded(oct_, 4), fill=f"url(#fr{k})", stroke="#2a3432", sw=2))
    body.append(circle(cx, cy, r * 0.8, fill="#16303a", stroke="#14201e", sw=1.8))
    # fan blades
    defs.append(rg(f"wd{k}", cx, cy, r * 0.8, [(0, "#8a5426"), (0.4, "#c88a4a"), (1, "#e4aa66")]))
    bl = []
    rb = r * 0.76
    for i in range(4):
        a = i * 90 + 20
        p0, p1, tip, p2, p3 = (polar(rb * 0.18, a - 22, cx, cy), polar(rb * 0.92, a - 14, cx, cy),
                               polar(rb, a + 6, cx, cy), polar(rb * 0.9, a + 26, cx, cy), polar(rb * 0.18, a + 26, cx, cy))
        bl.append(f"M{n(p0[0])} {n(p0[1])}L{n(p1[0])} {n(p1[1])}Q{n(tip[0])} {n(tip[1])} {n(p2[0])} {n(p2[1])}"
                  f"L{n(p3[0])} {n(p3[1])}Z")
    body.append(path("".join(bl), fill=f"url(#wd{k})", stroke="#3e200a", sw=1.8, extra=JOIN))
    body.append(circle(cx, cy, r * 0.22, fill="#e4b040", stroke="#5a3a06", sw=1.6))
    body.append(path(rounded(inner, 6), stroke="#fffaf0", sw=1.4, op=0.35))


def tutorial_doors():
    defs, body = [], []
    mini_tile(defs, body, 84, 120, 76, "door", 1)
    mini_tile(defs, body, 276, 120, 76, "door", 2)
    link = "M100 70C134 6 226 6 260 70"
    body.append(path(link, stroke="#10200a", sw=12, op=0.25, extra='stroke-dasharray="16 10" stroke-linecap="round"'
                     + ' transform="translate(2 4)"'))
    body.append(path(link, stroke=WATER_LINE, sw=12, extra='stroke-dasharray="16 10" stroke-linecap="round"'))
    body.append(path(link, stroke="#5cc4ff", sw=6.5, extra='stroke-dasharray="16 10" stroke-linecap="round"'))
    body.append(path(link, stroke="#e8fbff", sw=2, op=0.8, extra='stroke-dasharray="16 10" stroke-linecap="round"'))
    defs.append(lg("dr", 0, 8, 0, 44, [(0, "#e8fbff"), (0.5, "#5cc4ff"), (1, "#1a6ac8")]))
    body.append(path(drop_d(180, 32, 28), fill="url(#dr)", stroke=WATER_LINE, sw=2.4, extra=JOIN))
    body.append(path(arc_d(180, 32, 6, 220, 290), stroke="#ffffff", sw=2.2, op=0.9, extra='stroke-linecap="round"'))
    for x, y in ((100, 70), (260, 70)):
        body.append(circle(x, y, 7, fill="#5cc4ff", stroke=WATER_LINE, sw=2.4))
        body.append(circle(x - 2, y - 2, 2, fill="#ffffff"))
    for x, y, r in ((150, 20, 5), (214, 22, 4)):
        body.append(path(star4(x, y, r), fill="#ffffff", op=0.9))
    return svg(360, 200, defs, body)


def flag(body, x, y, col, h=34):
    body.append(ellipse(x, y, 7, 2.8, fill="#10200a", op=0.3))
    body.append(path(f"M{n(x)} {n(y)}V{n(y - h)}", stroke="#4a260c", sw=3, extra=RND))
    body.append(path(f"M{n(x + 1)} {n(y - h)}L{n(x + 22)} {n(y - h + 7)}L{n(x + 1)} {n(y - h + 14)}Z", fill=col,
                     stroke=mix(col, "#000000", 0.5), sw=1.8, extra=JOIN))
    body.append(path(f"M{n(x + 3)} {n(y - h + 3)}L{n(x + 12)} {n(y - h + 6)}", stroke="#ffffff", sw=1.6, op=0.6,
                     extra=RND))
    body.append(circle(x, y - h - 1.5, 2.6, fill="#ffd23a", stroke="#7a4206", sw=1))


def tree_dot(b, x, y, r, col="#4cae3a", line="#1e5e14"):
    b["trunk"].add(f"M{n(x)} {n(y)}V{n(y + r * 1.1)}", stroke="#6a3e14", sw=r * 0.45, extra='stroke-linecap="round"')
    b["crown"].add(cd(x, y, r), fill=col, stroke=line, sw=1.4)
    b["shine"].add(cd(x - r * 0.3, y - r * 0.3, r * 0.35), fill="#ffffff", op=0.35)


def tutorial_sections():
    defs = [lg("mp", 0, 10, 0, 190, [(0, "#fff4d8"), (1, "#efd8a6")])]
    rnd = random.Random(17)
    edge = []
    for i in range(16):
        edge.append((16 + i * 21.8, 10 + rnd.uniform(-2.5, 2.5)))
    for i in range(9):
        edge.append((344 + rnd.uniform(-2.5, 2.5), 12 + i * 22))
    for i in range(16):
        edge.append((344 - i * 21.8, 190 + rnd.uniform(-2.5, 2.5)))
    for i in range(9):
        edge.append((16 + rnd.uniform(-2.5, 2.5), 188 - i * 22))
    body = [path(rounded([(x + 3, y + 5) for x, y in edge], 2), fill="#10200a", op=0.28),
            path(rounded(edge, 2), fill="url(#mp)", stroke=PAPER_LINE, sw=2.4, extra=JOIN)]
    # terrain: a lake, meadows, a river, hills and little trees
    B_ = Batch()
    B_.add(blob(80, 70, 34, 7, 0.2, rnd, 1.4, 0.8), fill="#b8e07a", op=0.7)
    B_.add(blob(270, 150, 40, 7, 0.2, rnd, 1.5, 0.7), fill="#b8e07a", op=0.7)
    B_.add(blob(290, 52, 30, 7, 0.2, rnd, 1.4, 0.8), fill="#e8f4ff", op=0.9)
    B_.add(blob(180, 160, 24, 7, 0.2, rnd, 1.5, 0.7), fill="#f4d490", op=0.9)
    body += B_.out()
    body.append(path("M20 40Q70 52 96 96T170 120T250 100T340 132", stroke="#6cc4f4", sw=6, op=0.8, extra=RND))
    body.append(path("M20 40Q70 52 96 96T170 120T250 100T340 132", stroke="#d8f4ff", sw=1.6, op=0.8, extra=RND))
    hills = Batch()
    for x, y, s in ((210, 50, 1.0), (236, 44, 1.3), (262, 54, 0.9), (310, 36, 1.1), (334, 44, 0.8)):
        hills.add(f"M{n(x - 14 * s)} {n(y)}Q{n(x)} {n(y - 24 * s)} {n(x + 14 * s)} {n(y)}Z", fill="#c8b8a0",
                  stroke="#6a5a48", sw=1.4)
        hills.add(f"M{n(x - 5 * s)} {n(y - 9 * s)}Q{n(x)} {n(y - 13 * s)} {n(x + 5 * s)} {n(y - 9 * s)}", stroke="#ffffff",
                  sw=2.4, extra=RND)
    body += hills.out()
    T = layers("trunk", "crown", "shine")
    for x, y, r in ((36, 96, 7), (50, 108, 6), (30, 122, 6.5), (126, 46, 6), (142, 54, 5), (110, 160, 6),
                    (330, 170, 6), (316, 100, 5.5), (58, 168, 6)):
        tree_dot(T, x, y, r, rnd.choice(("#4cae3a", "#3a8a2c", "#62b842")))
    body += emit(T)
    # dotted route through four flags
    route = "M44 162C80 150 90 120 112 118S160 138 186 112S214 70 244 78S300 92 318 62"
    body.append(path(route, stroke="#7a4a1a", sw=4, extra='stroke-dasharray="2 9" stroke-linecap="round"'))
    for (x, y), col in zip(((44, 162), (112, 118), (186, 112), (318, 62)), ("#5cbc2c", "#2f9be8", "#ffb03a", "#ff5a6a")):
        flag(body, x, y, col)
    body.append(path(star4(322, 20, 6), fill="#ffd23a", stroke="#7a4206", sw=1))
    # compass
    body.append(circle(330, 160, 13, fill="#fff4d8", stroke="#7a4a1a", sw=1.6))
    body.append(path("M330 148L334 160L330 172L326 160Z", fill="#d93a28", stroke="#5a0c06", sw=1))
    return svg(360, 200, defs, body)


# ---------------------------------------------------------------- result pictures
def icon_wilted():
    defs = [lg("pot", 40, 0, 120, 0, [(0, "#b85a2a"), (0.35, "#ec8a4c"), (1, "#9a4420")]),
            lg("rim", 0, 92, 0, 108, [(0, "#f0a060"), (1, "#b85a2a")]),
            rg("soil", 80, 94, 36, [(0, "#b08a5c"), (1, "#6a4a28")])]
    body = [ellipse(82, 150, 46, 7, fill="#10200a", op=0.3)]
    body.append(path("M44 104L56 146Q80 152 104 146L116 104Z", fill="url(#pot)", stroke="#5a2208", sw=3, extra=JOIN))
    body.append(path("M56 116Q80 122 104 116", stroke="#5a2208", sw=1.6, op=0.5))
    body.append(rect(38, 92, 84, 18, 6, fill="url(#rim)", stroke="#5a2208", sw=3))
    body.append(ellipse(80, 94, 36, 5.5, fill="url(#soil)", stroke="#3a200a", sw=1.6))
    body.append(path("M66 94L72 91L76 95M86 92L92 95", stroke="#3a200a", sw=1.2, extra=RND))
    body.append(path("M52 98H72", stroke="#ffffff", sw=2.4, op=0.45, extra=RND))
    # a drooping stem
    stem = "M80 94C78 60 88 36 104 36C120 36 124 56 118 74"
    body.append(path(stem, stroke="#3a2208", sw=8, extra=RND))
    body.append(path(stem, stroke="#b8903a", sw=4, extra=RND))
    lv = Leaves("dry", sw=2.2)
    lv.add(80, 70, -70, 0.75).add(82, 54, 230, 0.7).add(98, 40, 260, 0.55).add(116, 50, 150, 0.6)
    body += lv.out()
    # the wilted flower head hanging down
    petals = Batch()
    for a in (150, 175, 200, 225):
        px, py = polar(4, a, 118, 78)
        petals.add(ed(*polar(11, a, 118, 78), 5, 11, a), fill="#e0b870", stroke="#6a4010", sw=1.8)
    body += petals.out()
    body.append(ellipse(118, 76, 9, 6, 18, fill="#9a6a28", stroke="#3a2208", sw=2))
    body.append(path("M113 74Q118 71 123 75", stroke="#e0b870", sw=1.4, op=0.8, extra=RND))
    # a falling leaf and a dry crack
    body += Leaves("dry", sw=1.8).add(34, 70, 120, 0.45).out()
    body.append(path("M60 128L66 134L64 140", stroke="#5a2208", sw=1.6, op=0.6, extra=RND))
    # sad sweat drop
    defs.append(lg("dr", 0, 38, 0, 60, [(0, "#e8fbff"), (1, "#5cb0ee")]))
    body.append(path(drop_d(56, 56, 16), fill="url(#dr)", stroke="#1e6ab8", sw=1.4, op=0.85))
    return svg(160, 160, defs, body)


def icon_trophy():
    """A golden watering can, sprinkling, with sparkles."""
    defs = [lg("cn", 50, 0, 126, 0, [(0, "#c67a08"), (0.3, "#ffd84a"), (0.55, "#fff3a8"), (0.8, "#f2a818"), (1, "#a86404")]),
            lg("sp", 0, 40, 0, 110, [(0, "#fff0a0"), (1, "#d08a10")])]
    body = [ellipse(90, 148, 48, 7, fill="#10200a", op=0.3)]
    # spout (behind the body)
    spout = "M58 112L22 58L32 52L70 96Z"
    body.append(path(spout, fill="url(#sp)", stroke=GOLD_LINE, sw=3, extra=JOIN))
    rose = rounded([(12, 60), (28, 40), (44, 52), (26, 72)], 4)
    body.append(path(rose, fill="#ffd84a", stroke=GOLD_LINE, sw=3, extra=JOIN))
    body.append(path(rounded([(16, 60), (29, 44), (33, 47), (20, 63)], 2), fill="#a86404"))
    # handle
    body.append(path("M86 64C88 30 140 28 136 72L130 92", stroke=GOLD_LINE, sw=13, extra=RND))
    body.append(path("M86 64C88 30 140 28 136 72L130 92", stroke="#ffd84a", sw=7, extra=RND))
    body.append(path("M94 52C100 38 124 36 130 54", stroke="#fff6c0", sw=2.4, op=0.8, extra=RND))
    # body
    can = "M56 70Q90 60 124 70L130 136Q90 146 50 136Z"
    body.append(path(can, fill="url(#cn)", stroke=GOLD_LINE, sw=3, extra=JOIN))
    body.append(path("M56 70Q90 80 124 70", stroke=GOLD_LINE, sw=2.4, fill="#c67a08"))
    body.append(path("M52 122Q90 132 128 122", stroke=GOLD_LINE, sw=2, op=0.6))
    body.append(path("M64 82V124", stroke="#ffffff", sw=4, op=0.55, extra=RND))
    # emblem: a blue drop
    defs.append(lg("dr", 0, 86, 0, 124, [(0, "#e8fbff"), (0.5, "#5cc4ff"), (1, "#1a6ac8")]))
    body.append(circle(92, 106, 17, fill="#fff6d0", stroke=GOLD_LINE, sw=2.4))
    body.append(path(drop_d(92, 110, 26), fill="url(#dr)", stroke=WATER_LINE, sw=2, extra=JOIN))
    body.append(path(arc_d(92, 110, 5, 220, 290), stroke="#ffffff", sw=2, op=0.9, extra='stroke-linecap="round"'))
    # sprinkling drops and sparkles
    drops = Batch()
    for x, y, s in ((10, 84, 12), (22, 94, 10), (6, 102, 9), (32, 84, 9)):
        drops.add(drop_d(x, y, s), fill="#7fd6ff", stroke=WATER_LINE, sw=1.4)
    body += drops.out()
    for x, y, r in ((120, 20, 11), (146, 44, 7), (62, 30, 8), (148, 110, 6), (14, 128, 6)):
        body.append(path(star4(x, y, r), fill="#fff6c0", stroke="#e8a010", sw=1.2))
    return svg(160, 160, defs, body)


# ---------------------------------------------------------------- logo
def emblem(cx, cy, R):
    """A copper-rimmed hexagon holding a water drop with a sprout, leaves fanning out behind it
    and a sunny halo; the logo and the application icon share it. Returns (defs, body)."""
    defs = [lg("cu", cx - R, cy - R, cx + R, cy + R, B.COPPER_GRAD),
            rg("in", cx - 10, cy - 20, R, [(0, "#c4f28a"), (0.6, "#6cbd4c"), (1, "#3f8a30")]),
            lg("dr", 0, cy - 56, 0, cy + 40, [(0, "#e8fbff"), (0.35, "#7fd6ff"), (0.75, "#2a8ee0"), (1, "#1258b8")]),
            rg("ray", cx, cy, 110, [(0, "#fff8c0", 0.9), (0.5, "#fff8c0", 0.5), (1, "#fff8c0", 0)]),
            rg("halo", cx, cy, 100, [(0, "#ffffff", 0.7), (0.6, "#e8fbff", 0.35), (1, "#e8fbff", 0)])]
    body = [circle(cx, cy, 100, fill="url(#halo)")]
    rays = Batch()
    for k in range(16):
        a = k * 22.5 + 11
        p0, p1 = polar(104, a - 5, cx, cy), polar(104, a + 5, cx, cy)
        rays.add(f"M{cx} {cy}L{n(p0[0])} {n(p0[1])}L{n(p1[0])} {n(p1[1])}Z", fill="url(#ray)")
    body += rays.out()
    hexo = hex_points(cx, cy, R)
    back = Leaves("dark", sw=2.6)
    front = Leaves(sw=2.6)
    for side in (-1, 1):
        for a, s, L_ in ((48, 1.55, back), (76, 1.95, back), (104, 1.8, back), (128, 1.35, back),
                         (62, 1.45, front), (92, 1.5, front), (116, 1.2, front)):
            L_.add(cx + side * 50, cy + 8, side * a, s)
    body += back.out() + front.out()
    body.append(path(rounded([(x + 3, y + 6) for x, y in hexo], 12), fill="#10200a", op=0.3))
    body.append(path(rounded([(cx + (x - cx) * 1.08, cy + (y - cy) * 1.08) for x, y in hexo], 13), fill=B.COPPER_LINE))
    body.append(path(rounded(hexo, 12), fill="url(#cu)"))
    inner = [(cx + (x - cx) * 0.8, cy + (y - cy) * 0.8) for x, y in hexo]
    body.append(path(rounded(inner, 9), fill="url(#in)", stroke=B.COPPER_LINE, sw=3))
    nb = Batch()
    for x, y in hexo:
        px, py = cx + (x - cx) * 0.9, cy + (y - cy) * 0.9
        nb.add(cd(px, py, 3), fill="#5a2a10")
    for x, y in hexo:
        px, py = cx + (x - cx) * 0.9, cy + (y - cy) * 0.9
        nb.add(cd(px - 0.9, py - 0.9, 1.1), fill="#ffe0b8", op=0.9)
    body += nb.out()
    e = [(cx + (x - cx) * 0.95, cy + (y - cy) * 0.95) for x, y in (hexo[3], hexo[4], hexo[5])]
    body.append(path(f"M{n(e[0][0] + 6)} {n(e[0][1] - 10)}L{n(e[1][0] + 3)} {n(e[1][1] + 5)}L{n(e[2][0] - 10)} "
                     f"{n(e[2][1] + 1)}", stroke="#ffe2b8", sw=2.6, op=0.7, extra=RND))
    # the drop with a sprout on top
    drop = drop_d(cx, cy + 14, 84)
    body.append(grp("translate(3 4)", [path(drop, fill="#10200a", op=0.3)]))
    body.append(path(drop, fill="url(#dr)", stroke=WATER_LINE, sw=3.4, extra=JOIN))
    body.append(path(arc_d(cx, cy + 14, 20, 215, 300), stroke="#ffffff", sw=5, op=0.9, extra='stroke-linecap="round"'))
    body.append(path(f"M{n(cx - 10)} {n(cy - 26)}Q{n(cx - 16)} {n(cy - 10)} {n(cx - 19)} {n(cy)}", stroke="#ffffff",
                     sw=3.4, op=0.7, extra='stroke-linecap="round"'))
    body.append(circle(cx + 14, cy + 28, 3.2, fill="#ffffff", op=0.7))
    body.append(path(f"M{n(cx)} {n(cy - 40)}V{n(cy - 54)}", stroke=LEAF_LINE, sw=5, extra=RND))
    body += Leaves(sw=2.2).add(cx, cy - 52, -50, 0.66).add(cx, cy - 52, 44, 0.74).out()
    return defs, body


@lowp
def logo():
    """The emblem, and a wave band underneath for the game's name."""
    W, H = 440, 200
    defs, body = emblem(220, 82, 68)
    defs.append(lg("wv", 0, 124, 0, 192, [(0, "#9fe6ff"), (0.4, "#3aa8f0"), (1, "#1458b0")]))
    # the wave band for the name, curling at both ends
    band = "M52 140Q136 118 220 138T388 140Q410 148 398 164Q392 172 384 170L378 184Q300 168 220 184T60 184L54 170Q32 172 32 156Q34 138 52 140Z"
    body.append(grp("translate(3 6)", [path(band, fill="#10200a", op=0.3)]))
    body.append(path(band, fill="url(#wv)", stroke=WATER_LINE, sw=3.4, extra=JOIN))
    body.append(path("M44 150Q50 160 60 156M396 150Q390 160 380 156", stroke=WATER_LINE, sw=2.6, extra=RND))
    body.append(path("M60 144Q136 124 220 143T380 144", stroke="#ffffff", sw=3.4, op=0.75, extra=RND))
    body.append(path("M66 178Q140 164 220 178T372 178", stroke="#0a3070", sw=2, op=0.35))
    foam = Batch()
    for x, y, r in ((44, 146, 6), (36, 156, 4.4), (396, 146, 6), (404, 156, 4.4), (120, 130, 3.4), (320, 132, 3.4)):
        foam.add(cd(x, y, r), fill="#ffffff", stroke="#3aa8f0", sw=1.2)
    body += foam.out()
    for x, y, r in ((104, 26, 9), (338, 30, 11), (372, 100, 6), (70, 104, 7), (300, 8, 5), (150, 6, 4)):
        body.append(path(star4(x, y, r), fill="#ffffff", stroke="#8fd8ff", sw=1))
    drops = Batch()
    for x, y, h in ((146, 36, 14), (296, 44, 12), (128, 62, 9)):
        drops.add(drop_d(x, y, h), fill="#7fd6ff", stroke=WATER_LINE, sw=1.6)
    body += drops.out()
    return svg(W, H, defs, body)


@lowp
def app_icon():
    """The application icon (desktop menu, window, taskbar): the logo's emblem on its own."""
    S = 256
    defs, body = emblem(S / 2, S / 2 + 6, 68)
    return svg(S, S, defs, body)


# ---------------------------------------------------------------- level buttons
def hex_points(cx, cy, R):
    return [(cx + R * math.cos(math.radians(60 * i)), cy + R * math.sin(math.radians(60 * i))) for i in range(6)]


def level_btn(state):
    cx, cy, R = 55, 51, 50
    defs, body = [], []
    if state == "locked":
        line, side, face = PLATES["grey"]
    else:
        line, side, face = PLATES["blue"]
    defs.append(lg("fc", 0, cy - R, 0, cy + R, face))
    gloss(defs, "gl", 0, cy - R + 4, 0, R * 0.8)
    hexo = hex_points(cx, cy, R)
    body.append(path(rounded([(x + 1, y + 8) for x, y in hexo], 12), fill="#10200a", op=0.28))
    body.append(path(rounded([(cx + (x - cx) * 1.06, cy + (y - cy) * 1.06 + 5) for x, y in hexo], 13)
                     + rounded([(cx + (x - cx) * 1.06, cy + (y - cy) * 1.06) for x, y in hexo], 13), fill=line))
    body.append(path(rounded([(x, y + 5) for x, y in hexo], 11), fill=side))
    body.append(path(rounded(hexo, 11), fill="url(#fc)"))
    body.append(path(rounded(hex_points(cx, cy, R - 5), 8), stroke="#ffffff", sw=1.6, op=0.35))
    body.append(ellipse(cx - 4, cy - 24, 30, 13, fill="url(#gl)"))
    body.append(circle(cx - 28, cy - 22, 2.6, fill="#ffffff", op=0.8))
    if state == "locked":
        d2, b2 = glyph(ICONS["lock"], "lk")
        defs += d2
        body.append(grp(f"translate({n(cx - 19)} {n(cy - 20)}) scale(0.6)", b2))
    if state == "done":
        lv = Leaves(sw=1.8)
        bx, by = 88, 86
        lv.add(bx - 4, by + 4, -50, 0.5).add(bx - 4, by + 4, 40, 0.42)
        body += lv.out()
        body.append(circle(bx + 1, by + 3, 15, fill="#10200a", op=0.3))
        body.append(circle(bx, by, 15, fill="#5cbc2c", stroke="#1c5212", sw=2.6))
        body.append(path(f"M{n(bx - 7)} {n(by)}L{n(bx - 2)} {n(by + 5.5)}L{n(bx + 8)} {n(by - 6)}", stroke="#1c5212",
                         sw=7, extra=RND))
        body.append(path(f"M{n(bx - 7)} {n(by)}L{n(bx - 2)} {n(by + 5.5)}L{n(bx + 8)} {n(by - 6)}", stroke="#ffffff",
                         sw=3.6, extra=RND))
    return svg(110, 110, defs, body)


# ---------------------------------------------------------------- section cards (framed scenes)
WX0, WY0, WX1, WY1 = 18, 18, 342, 212      # the picture window inside the frame


def ridge(f, y_base=WY1 + 2, step=10, x0=WX0, x1=WX1):
    """Closed polygon under the curve y = f(x) across the window."""
    p = []
    x = x0
    while x < x1:
        p.append((x, f(x)))
        x += step
    p.append((x1, f(x1)))
    p += [(x1, y_base), (x0, y_base)]
    return "M" + "L".join(f"{n(a)} {n(b)}" for a, b in p) + "Z"


def wave(x, *terms):
    return sum(a * math.sin(x * k + ph) for a, k, ph in terms)


def card_frame(defs, body, theme):
    """The wooden frame (a ring drawn over the picture, covering its edges) and a name plate."""
    outer = rr(4, 4, 352, 222, 24)
    inner = rr(WX0, WY0, WX1 - WX0, WY1 - WY0, 12)
    defs.append(lg("fw", 0, 0, 360, 230, [(0, "#f0b874"), (0.5, "#cf8e4c"), (1, "#98582a")]))
    body.append(path(outer + inner, fill="url(#fw)", stroke=WOOD_LINE, sw=3, extra=EVEN))
    body.append(path(rr(7, 7, 346, 216, 21), stroke="#ffe4b8", sw=1.6, op=0.5))
    body.append(path(rr(WX0 - 1.5, WY0 - 1.5, WX1 - WX0 + 3, WY1 - WY0 + 3, 13), stroke="#3a1c06", sw=2, op=0.6))
    body.append(path(f"M{WX0 + 10} {WY0 + 2.5}H{WX1 - 10}", stroke="#000000", sw=4, op=0.15, extra=RND))
    nb = Batch()
    for x, y in ((11, 11), (349, 11), (11, 219), (349, 219)):
        nb.add(cd(x, y, 3), fill="#5a3414", stroke="#3a1c06", sw=0.8)
    for x, y in ((11, 11), (349, 11), (11, 219), (349, 219)):
        nb.add(cd(x - 0.9, y - 0.9, 1.1), fill="#ffe2b8", op=0.9)
    body += nb.out()
    # name plate across the bottom edge
    body.append(rect(92, 199, 176, 38, 14, fill="#10200a", op=0.3))
    defs.append(lg("np", 0, 194, 0, 234, WOOD))
    body.append(rect(90, 194, 180, 40, 14, fill="url(#np)", stroke=WOOD_LINE, sw=3))
    defs.append(lg("nr", 0, 200, 0, 228, WOOD_DARK))
    body.append(rect(100, 200, 160, 28, 9, fill="url(#nr)", stroke="#3a1c06", sw=1.8))
    body.append(path("M108 202.5H252", stroke="#000000", sw=2.5, op=0.3, extra=RND))
    if theme == 4:   # snow resting on the frame
        snow = Batch()
        for x0, w in ((30, 70), (130, 60), (230, 90)):
            snow.add(f"M{x0} 8Q{x0 + w * 0.2} -2 {x0 + w * 0.5} 2Q{x0 + w * 0.8} -3 {x0 + w} 8Q{x0 + w * 0.5} 14 {x0} 8Z",
                     fill="#ffffff", stroke="#8ab0cc", sw=1.6)
        body += snow.out()
    lv = Leaves({1: "green", 2: "dark", 3: "dry", 4: "snow"}[theme], sw=2)
    for x, y, a in ((16, 208, 45), (344, 208, -45)):
        for off, k in ((-40, 0.7), (40, 0.7), (0, 0.85)):
            lv.add(x, y, a + off, k)
    for x, y, a in ((20, 20, 135), (340, 20, 225)):
        for off, k in ((-30, 0.55), (30, 0.55)):
            lv.add(x, y, a + off, k)
    body += lv.out()


def sky(defs, top, bottom, y1=150):
    defs.append(lg("sky", 0, WY0, 0, y1, [(0, top), (1, bottom)]))
    return rect(WX0, WY0, WX1 - WX0, WY1 - WY0, fill="url(#sky)")


def cloud_d(x, y, s):
    return cd(x, y, 10 * s) + cd(x + 13 * s, y - 6 * s, 13 * s) + cd(x + 27 * s, y, 10 * s) + ed(x + 13 * s, y + 4 * s, 24 * s, 7 * s)


def clouds(body, spots):
    """White clouds with a soft blue underside."""
    under, top = Batch(), Batch()
    for x, y, s in spots:
        under.add(cloud_d(x, y + 3, s), fill="#a8d4f0", op=0.6)
        top.add(cloud_d(x, y, s), fill="#ffffff", op=0.95)
    body += under.out() + top.out()


def pine(b, x, y, h, dark="#1e6a34", light="#3a9a4a", snow=False):
    w = h * 0.42
    b["trunk"].add(f"M{n(x - 2)} {n(y)}H{n(x + 2)}V{n(y - h * 0.2)}H{n(x - 2)}Z", fill="#6a3e14")
    for i in range(3):
        ty = y - h * (0.15 + 0.28 * i)
        ww = w * (1 - 0.25 * i)
        top = ty - h * 0.42
        b["tree"].add(f"M{n(x)} {n(top)}L{n(x + ww)} {n(ty)}Q{n(x)} {n(ty + 4)} {n(x - ww)} {n(ty)}Z", fill=dark,
                      stroke="#0e3a1c", sw=1.2)
        b["lit"].add(f"M{n(x)} {n(top + 2)}L{n(x - ww * 0.8)} {n(ty - 1)}Q{n(x - ww * 0.3)} {n(ty + 1)} {n(x)} {n(ty)}Z",
                     fill=light)
        if snow:
            b["snow"].add(f"M{n(x)} {n(top)}L{n(x + ww * 0.45)} {n(top + h * 0.19)}Q{n(x)} {n(top + h * 0.14)} "
                          f"{n(x - ww * 0.45)} {n(top + h * 0.19)}Z", fill="#ffffff")


def scene_meadow(defs, body, rnd):
    body.append(sky(defs, "#7fd0ff", "#dff6ff"))
    body.append(circle(300, 52, 20, fill="#fff4a0", stroke="#ffd23a", sw=3))
    clouds(body, ((60, 52, 1.1), (190, 40, 0.8)))
    body.append(path(ridge(lambda x: 112 + wave(x, (10, 0.02, 1), (5, 0.05, 2))), fill="#8ad466", stroke="#3f8a26", sw=2))
    body.append(path(ridge(lambda x: 142 + wave(x, (8, 0.015, 3), (4, 0.04, 0))), fill="#6cbd4c", stroke="#2f6a1e", sw=2))
    # the spring: a stone ring with water bubbling up, a stream down to the front
    defs.append(lg("st", 0, 120, 0, 150, [(0, "#e4e0d4"), (1, "#9a968a")]))
    body.append(path("M170 150Q150 170 172 190T150 214H220Q196 192 214 174T196 150Z", fill="#4cb4f4", stroke="#1e6ab8",
                     sw=2))
    body.append(path("M182 158Q170 172 184 188T172 212", stroke="#e8fbff", sw=2, op=0.7, extra=RND))
    body.append(ellipse(183, 146, 44, 14, fill="url(#st)", stroke="#5a564a", sw=2))
    body.append(ellipse(183, 143, 34, 9, fill="#5cc4ff", stroke="#1e6ab8", sw=1.6))
    body.append(path("M183 142C176 126 170 120 166 116M183 142C190 126 196 120 200 116M183 142V110", stroke="#e8fbff",
                     sw=3, extra=RND))
    body.append(path("M183 142C176 126 170 120 166 116M183 142C190 126 196 120 200 116M183 142V110", stroke="#5cc4ff",
                     sw=1.2, op=0.6, extra=RND))
    dr = Batch()
    for x, y in ((164, 112), (202, 112), (183, 104), (172, 122), (196, 122)):
        dr.add(cd(x, y, 2.2), fill="#ffffff", stroke="#2a8ee0", sw=0.8)
    body += dr.out()
    F = layers("leaf", "petal", "centre", "glint")
    for x, y, c in ((50, 170, "#ff7aa8"), (80, 190, "#ffffff"), (110, 166, "#ffd23a"), (250, 170, "#b48aff"),
                    (282, 190, "#ff7aa8"), (310, 164, "#ffffff"), (40, 200, "#ffd23a"), (240, 200, "#ffffff")):
        leafy(F, x, y, 170, 1.2)
        flower(F, x, y, 6, c, rot=rnd.uniform(0, 72))
    body += emit(F)
    tf = Batch()
    for x, y in ((130, 180), (226, 186), (66, 150), (300, 146)):
        grass_tuft(tf, x, y, 0, 1.2, col="#4f9e36", light="#a6e27a")
    body += tf.out()


def scene_forest(defs, body, rnd):
    body.append(sky(defs, "#9ee0e0", "#e8fff0"))
    for i, (base, col, ln) in enumerate(((96, "#6aa878", "#3a6a48"), (124, "#3f8a50", "#1e4a2a"))):
        P = layers("trunk", "tree", "lit", "snow")
        xs = [WX0 + 10 + k * (40 if i == 0 else 52) + rnd.uniform(-6, 6) for k in range(9 if i == 0 else 7)]
        for x in xs:
            if x < WX1 - 4:
                pine(P, x, base + rnd.uniform(-6, 6), rnd.uniform(56, 70) if i == 0 else rnd.uniform(80, 96),
                     col, mix(col, "#ffffff", 0.2))
        body += emit(P)
    body.append(path(ridge(lambda x: 138 + wave(x, (6, 0.03, 1))), fill="#5aa83e", stroke="#2f6a1e", sw=2))
    # the creek winding to the front
    body.append(path("M160 138Q140 150 170 160T120 190T90 214H200Q180 196 214 180T196 150T186 138Z", fill="#3aa2e6",
                     stroke="#17508c", sw=2))
    body.append(path("M172 146Q162 154 180 162M150 174Q140 184 158 190M120 200Q112 206 130 210", stroke="#e8fbff",
                     sw=2.2, op=0.75, extra=RND))
    S = layers("shadow", "stone", "glint")
    for x, y, r in ((116, 186, 9), (208, 176, 8), (92, 204, 7), (222, 200, 10)):
        stone(S, x, y, r, rnd, "#c8c4b8")
    body += emit(S)
    P = layers("trunk", "tree", "lit", "snow")
    for x, y, h in ((40, 214, 110), (312, 214, 120), (282, 200, 84)):
        pine(P, x, y, h, "#1e6a34", "#3a9a4a")
    body += emit(P)
    M = Batch()
    for x, y in ((250, 196), (262, 202)):
        M.add(f"M{n(x - 7)} {n(y)}Q{n(x)} {n(y - 12)} {n(x + 7)} {n(y)}Z", fill="#e84a3a", stroke="#6a1a10", sw=1.2)
        M.add(f"M{n(x - 2)} {n(y)}H{n(x + 2)}V{n(y + 5)}H{n(x - 2)}Z", fill="#fff4dc", stroke="#6a1a10", sw=0.8)
    body += M.out()


def scene_desert(defs, body, rnd):
    body.append(sky(defs, "#ffc46a", "#fff0c8"))
    body.append(circle(90, 70, 26, fill="#fff6c0", stroke="#ffb030", sw=3))
    body.append(path(ridge(lambda x: 118 + wave(x, (12, 0.018, 0.5), (4, 0.05, 1))), fill="#f4c87a", stroke="#b47a2a",
                     sw=2))
    body.append(path(ridge(lambda x: 150 + wave(x, (10, 0.02, 2.5))), fill="#f8d890", stroke="#c08a3a", sw=2))
    body.append(path("M40 170Q120 160 200 176T340 168", stroke="#e0a860", sw=2, op=0.6))
    # oasis pool
    body.append(ellipse(196, 170, 76, 20, fill="#8fd45a", stroke="#3f8a26", sw=2))
    body.append(ellipse(196, 172, 60, 14, fill="#3ab0f0", stroke="#17508c", sw=2))
    body.append(path("M160 170Q196 164 232 170", stroke="#e8fbff", sw=2.2, op=0.8, extra=RND))
    # palms
    for x, y, h, lean in ((150, 166, 84, -8), (246, 168, 70, 10)):
        tx, ty = x + lean, y - h
        body.append(path(f"M{n(x)} {n(y)}Q{n(x + lean * 0.2)} {n(y - h * 0.5)} {n(tx)} {n(ty)}", stroke="#5a3410", sw=8,
                         extra=RND))
        body.append(path(f"M{n(x)} {n(y)}Q{n(x + lean * 0.2)} {n(y - h * 0.5)} {n(tx)} {n(ty)}", stroke="#b8804a", sw=4,
                         extra=RND + ' stroke-dasharray="5 3"'))
        lv = Leaves("green", sw=1.8)
        for a in (-110, -70, -30, 30, 70, 110):
            lv.add(tx, ty, a, 0.95)
        body += lv.out()
        body.append(circle(tx - 3, ty + 3, 3.5, fill="#6a3e14") + circle(tx + 3, ty + 4, 3.5, fill="#6a3e14"))
    # cacti
    C_ = Batch()
    for x, y, h in ((60, 196, 40), (300, 200, 32)):
        C_.add(rr(x - 6, y - h, 12, h, 6) + rr(x - 18, y - h * 0.7, 8, h * 0.4, 4) + rr(x + 10, y - h * 0.85, 8, h * 0.45, 4)
               + f"M{n(x - 14)} {n(y - h * 0.34)}H{n(x)}V{n(y - h * 0.26)}H{n(x - 14)}Z"
               + f"M{n(x)} {n(y - h * 0.46)}H{n(x + 14)}V{n(y - h * 0.38)}H{n(x)}Z",
               fill="#5cae4a", stroke="#1e5e14", sw=1.8)
    body += C_.out()
    S = layers("shadow", "stone", "glint")
    for x, y, r in ((100, 200, 8), (270, 192, 6)):
        stone(S, x, y, r, rnd, "#e8c89a")
    body += emit(S)


def scene_snow(defs, body, rnd):
    body.append(sky(defs, "#8cc8f4", "#eef8ff"))
    mts = Batch()
    for x, y, w, h in ((90, 130, 110, 92), (210, 130, 130, 106), (310, 130, 90, 70)):
        mts.add(f"M{n(x - w)} {n(y)}L{n(x - w * 0.15)} {n(y - h)}Q{n(x)} {n(y - h - 6)} {n(x + w * 0.15)} {n(y - h)}"
                f"L{n(x + w)} {n(y)}Z", fill="#8a9ab8", stroke="#3a4a6a", sw=2, extra=JOIN)
    body += mts.out()
    caps = Batch()
    for x, y, w, h in ((90, 130, 110, 92), (210, 130, 130, 106), (310, 130, 90, 70)):
        t = 0.36
        caps.add(f"M{n(x - w * 0.15 - w * 0.85 * t)} {n(y - h + h * t)}L{n(x - w * 0.15)} {n(y - h)}Q{n(x)} {n(y - h - 6)} "
                 f"{n(x + w * 0.15)} {n(y - h)}L{n(x + w * 0.15 + w * 0.85 * t)} {n(y - h + h * t)}"
                 f"L{n(x + w * 0.2)} {n(y - h + h * t * 0.7)}L{n(x)} {n(y - h + h * t)}L{n(x - w * 0.2)} {n(y - h + h * t * 0.75)}Z",
                 fill="#ffffff", stroke="#6a7a9a", sw=1.4, extra=JOIN)
        caps.add(f"M{n(x + w * 0.15)} {n(y - h)}L{n(x + w * 0.6)} {n(y - h * 0.3)}L{n(x + w * 0.3)} {n(y)}Z", fill="#3a4a6a",
                 op=0.18)
    body += caps.out()
    clip = [(WX0, WY0), (WX1, WY0), (WX1, WY1), (WX0, WY1)]
    body.append(path(ridge(lambda x: 134 + wave(x, (4, 0.03, 1))), fill="#eef6ff", stroke="#8ab0cc", sw=2))
    # the lake
    body.append(ellipse(180, 160, 120, 24, fill="#4a9ad8", stroke="#1a5a9a", sw=2))
    body.append(path("M100 156Q140 150 180 156M190 166Q230 160 262 166", stroke="#e8fbff", sw=2.2, op=0.7, extra=RND))
    body.append(path("M150 148L180 140L206 150L180 154Z", fill="#ffffff", op=0.35))
    body.append(path(ridge(lambda x: 190 + wave(x, (6, 0.025, 2))), fill="#ffffff", stroke="#8ab0cc", sw=2))
    P = layers("trunk", "tree", "lit", "snow")
    for x, y, h in ((36, 200, 70), (62, 208, 54), (306, 204, 76), (280, 212, 50), (330, 214, 40)):
        pine(P, x, y, h, "#1e5a40", "#3a8a5a", snow=True)
    body += emit(P)
    sn = Batch()
    for i in range(26):
        sn.add(cd(rnd.uniform(WX0 + 4, WX1 - 4), rnd.uniform(WY0 + 4, 120), rnd.uniform(1, 2.2)), fill="#ffffff", op=0.9)
    body += sn.out()


@lowp
def section_card(k):
    defs, body = [], []
    rnd = random.Random(40 + k)
    body.append(rect(6, 10, 350, 224, 24, fill="#10200a", op=0.3))
    (scene_meadow, scene_forest, scene_desert, scene_snow)[k - 1](defs, body, rnd)
    card_frame(defs, body, k)
    return svg(360, 240, defs, body)


def section_locked():
    defs, body = [], []
    body.append(rect(4, 4, 352, 222, 24, fill="#3a3a40", op=0.62))
    body.append(rect(WX0, WY0, WX1 - WX0, WY1 - WY0, 12, fill="#000000", op=0.18))
    body.append(circle(180, 111, 52, fill="#000000", op=0.25))
    d2, b2 = glyph(ICONS["lock"], "lk")
    defs += d2
    body.append(grp("translate(128 58) scale(1.625)", b2))
    return svg(360, 240, defs, body)


# ---------------------------------------------------------------- the gardener
def character():
    W, H = 180, 260
    defs = [lg("sk", 50, 40, 130, 120, SKIN),
            lg("ov", 0, 140, 0, 230, [(0, "#5cb0f4"), (1, "#2a6ac0")]),
            lg("sh", 0, 120, 0, 200, [(0, "#b8f070"), (1, "#5cae3a")]),
            lg("hat", 0, 10, 0, 60, [(0, "#fff0a8"), (0.6, "#f2cc60"), (1, "#c8962a")]),
            lg("can", 0, 170, 0, 230, [(0, "#a8e8ff"), (0.5, "#3aa2e6"), (1, "#1a5ab0")])]
    body = [ellipse(92, 252, 62, 7, fill="#10200a", op=0.3)]
    L = "#3a2210"
    # legs and boots
    outlined(body, [(rr(64, 206, 20, 34, 6), "#2a6ac0"), (rr(96, 206, 20, 34, 6), "#2a6ac0"),
                    (rr(56, 232, 32, 18, 8), "#6a3e14"), (rr(92, 232, 32, 18, 8), "#6a3e14")], L, 2.6)
    body.append(path("M62 238H84M98 238H120", stroke="#a8703a", sw=2, op=0.7, extra=RND))
    # arms behind the body (left arm down holding the can, right arm waving)
    arm_l = "M58 140Q38 160 36 186"
    arm_r = "M122 140Q146 128 150 104"
    for d in (arm_l, arm_r):
        body.append(path(d, stroke=L, sw=19, extra=RND))
        body.append(path(d, stroke="url(#sh)", sw=13, extra=RND))
    # torso: shirt, overalls with bib and straps
    outlined(body, [(rr(56, 124, 68, 94, 24), "url(#sh)")], L, 2.6)
    outlined(body, [("M60 168H120V206Q120 218 108 218H72Q60 218 60 206Z", "url(#ov)"),
                    (rr(70, 146, 40, 30, 6), "url(#ov)")], L, 2.4)
    body.append(path("M66 126L74 150M114 126L106 150", stroke="#2a6ac0", sw=6, extra=RND))
    body.append(path("M66 126L74 150M114 126L106 150", stroke=L, sw=1.4, op=0.5, extra=RND))
    body.append(circle(75, 151, 3.2, fill="#ffd23a", stroke=L, sw=1.2) + circle(105, 151, 3.2, fill="#ffd23a", stroke=L, sw=1.2))
    body.append(path(rr(80, 156, 20, 14, 4), fill="#4a9ae8", stroke=L, sw=1.4))
    body.append(path("M90 206V218", stroke=L, sw=1.6, op=0.6))
    # hands
    outlined(body, [(cd(38, 190, 9), "url(#sk)"), (cd(150, 100, 9), "url(#sk)")], L, 2.4)
    body.append(path("M144 96Q150 92 156 96", stroke=SKIN_LINE, sw=1.4, op=0.6, extra=RND))
    # watering can in the left hand
    outlined(body, [("M14 196L40 194L42 236Q28 240 14 236Z", "url(#can)"),
                    ("M14 204L-0 184L4 180L16 196Z".replace("-0", "0"), "url(#can)"),
                    (rounded([(-2, 186), (4, 174), (10, 180), (4, 190)], 2), "#3aa2e6")], "#0d3f86", 2.4)
    body.append(path("M38 192Q48 188 46 204", stroke="#0d3f86", sw=4, extra=RND))
    body.append(path("M19 202V228", stroke="#ffffff", sw=2.6, op=0.6, extra=RND))
    outlined(body, [(cd(38, 190, 8.5), "url(#sk)")], L, 2.2)
    # head
    outlined(body, [(cd(90, 84, 42), "url(#sk)"), (cd(48, 88, 8), "url(#sk)"), (cd(132, 88, 8), "url(#sk)")], L, 2.6,
             shadow=None)
    body.append(path("M58 64Q66 46 90 46Q114 46 122 64Q110 56 100 60Q92 52 82 60Q70 54 58 64Z", fill="#8a4a1a",
                     stroke=L, sw=2, extra=JOIN))
    # face
    body.append(ellipse(74, 88, 5, 6.5, fill=L) + ellipse(106, 88, 5, 6.5, fill=L))
    body.append(circle(75.6, 85.6, 1.8, fill="#ffffff") + circle(107.6, 85.6, 1.8, fill="#ffffff"))
    body.append(path("M68 76Q74 72 80 76M100 76Q106 72 112 76", stroke=L, sw=2.2, extra=RND))
    body.append(ellipse(64, 102, 8, 5, fill="#ff8a8a", op=0.55) + ellipse(116, 102, 8, 5, fill="#ff8a8a", op=0.55))
    body.append(path("M76 104Q90 118 104 104Q90 110 76 104Z", fill="#a8302a", stroke=L, sw=2, extra=JOIN))
    body.append(path("M84 111Q90 114 96 111", stroke="#ff9a8a", sw=2, extra=RND))
    body.append(ellipse(90, 96, 4, 3, fill="#f0a878"))
    # straw hat
    outlined(body, [(ed(90, 52, 64, 14), "url(#hat)"), ("M56 52Q56 14 90 14Q124 14 124 52Z", "url(#hat)")], L, 2.6)
    body.append(path("M57 44Q90 54 123 44L124 52Q90 62 56 52Z", fill="#e84a3a", stroke=L, sw=2, extra=JOIN))
    weave = Batch()
    for i in range(6):
        weave.add(f"M{n(62 + i * 11)} 22Q{n(64 + i * 11)} 34 {n(62 + i * 10.5)} 44", stroke="#c8962a", sw=1.2, op=0.7)
    body += weave.out()
    body.append(path("M66 26Q76 18 90 18", stroke="#ffffff", sw=3, op=0.6, extra=RND))
    fl = layers("petal", "centre", "glint")
    flower(fl, 116, 48, 7, "#ffffff", rot=10)
    body += Leaves(sw=1.6).add(116, 48, 60, 0.4).add(116, 48, 110, 0.35).out() + emit(fl)
    return svg(W, H, defs, body)


# ---------------------------------------------------------------- little animations
def smoke(k):
    """Dust puff, frame k of 4: grows and fades."""
    rnd = random.Random(70)
    t = (k - 1) / 3
    grow = 0.45 + 0.62 * t
    op = (0.95, 0.85, 0.6, 0.32)[k - 1]
    puffs = []
    for i in range(9):
        a = i * 40 + rnd.uniform(-12, 12)
        d = rnd.uniform(26, 46)
        r = rnd.uniform(20, 30)
        puffs.append((a, d, r))
    defs = [rg("sm", 92, 90, 100 * grow, [(0, "#fffaf0"), (0.6, "#e8dcc4"), (1, "#b8a888")])]
    shade, base, hi = Batch(), Batch(), Batch()
    for a, d, r in puffs:
        x, y = polar(d * grow * (1 + 0.25 * t), a, 100, 104)
        rr_ = r * grow * (1 - 0.2 * t)
        shade.add(cd(x + 2, y + 4, rr_), fill="#8a7a60", op=op * 0.45)
        base.add(cd(x, y, rr_), fill="url(#sm)", stroke="#a8987a", sw=2, op=op)
        hi.add(cd(x - rr_ * 0.3, y - rr_ * 0.35, rr_ * 0.4), fill="#ffffff", op=op * 0.6)
    body = shade.out() + base.out() + hi.out()
    if k < 4:
        base2 = Batch()
        base2.add(cd(100, 104, 34 * grow), fill="url(#sm)", op=op)
        body += base2.out()
    bits = Batch()
    for i in range(8):
        x, y = polar((36 + 56 * t) * (0.8 + 0.4 * rnd.random()), i * 45 + 20, 100, 104)
        bits.add(cd(x, y, 3.4 * (1.2 - 0.5 * t)), fill="#c8b898", op=op)
    body += bits.out()
    return svg(200, 200, defs, body)


def effect(k):
    """Magic sparkle burst, frame k of 4."""
    t = (k - 1) / 3
    defs = [rg("gw", 100, 100, 30 + 60 * t, [(0, "#ffffff", 0.95 * (1 - t)), (0.4, "#fff6a0", 0.7 * (1 - t) ** 1.5),
                                              (1, "#fff6a0", 0)])]
    body = [circle(100, 100, 30 + 60 * t, fill="url(#gw)")]
    rays = Batch()
    if k <= 3:
        for i in range(12):
            a = i * 30 + 15 * (k % 2)
            r0, r1 = 12 + 36 * t, 40 + 52 * t
            w = (7 if i % 2 == 0 else 4) * (1 - 0.4 * t)
            p0, p1, p2 = polar(r0, a - w, 100, 100), polar(r1, a, 100, 100), polar(r0, a + w, 100, 100)
            rays.add(f"M{n(p0[0])} {n(p0[1])}L{n(p1[0])} {n(p1[1])}L{n(p2[0])} {n(p2[1])}Z", fill="#fff6c0",
                     op=0.85 - 0.25 * k)
    body += rays.out()
    if k < 4:
        body.append(path(star4(100, 100, 30 - 6 * k, 0.22), fill="#ffffff", stroke="#ffd23a", sw=1.5))
    st = Batch()
    rnd = random.Random(80)
    for i in range(10):
        a = i * 36 + rnd.uniform(-10, 10)
        d = (22 + 70 * t) * rnd.uniform(0.8, 1.05)
        x, y = polar(d, a, 100, 100)
        r = (5 + 7 * rnd.random()) * (1.0 if k < 4 else 0.6) * (0.7 + 0.5 * t if k < 4 else 1)
        col = ("#ffffff", "#fff08a", "#bff0ff", "#ffc8e8")[i % 4]
        st.add(star4(x, y, r), fill=col, stroke="#e8a010" if i % 4 == 1 else "#5cb0ee", sw=0.9,
               op=(1, 1, 0.85, 0.5)[k - 1])
    body += st.out()
    if k >= 2:
        body.append(circle(100, 100, 20 + 64 * t, stroke="#ffffff", sw=3.5 * (1.2 - t), op=0.8 - 0.5 * t))
    return svg(200, 200, defs, body)


def splash_crown(b, x, y, s, line="#1a6ab8"):
    """A little crown of water where a jet meets the pool."""
    d = (f"M{n(x - 12 * s)} {n(y)}Q{n(x - 11 * s)} {n(y - 8 * s)} {n(x - 14 * s)} {n(y - 14 * s)}"
         f"Q{n(x - 6 * s)} {n(y - 9 * s)} {n(x - 4 * s)} {n(y - 4 * s)}Q{n(x - 2 * s)} {n(y - 14 * s)} {n(x)} {n(y - 19 * s)}"
         f"Q{n(x + 2 * s)} {n(y - 14 * s)} {n(x + 4 * s)} {n(y - 4 * s)}Q{n(x + 6 * s)} {n(y - 9 * s)} {n(x + 14 * s)} "
         f"{n(y - 14 * s)}Q{n(x + 11 * s)} {n(y - 8 * s)} {n(x + 12 * s)} {n(y)}Z")
    b.add(d, fill="#e8fbff", stroke=line, sw=1.6, extra=JOIN)


def water(k):
    """Fountain spring coming back, frame k of 4. The nozzle is at (150, 170); the pool
    surface at y 266 (the intro background's basin, see intro_bg)."""
    nx, ny, pool = 150, 170, 266
    defs = [lg("wj", 0, 0, 0, 300, [(0, "#f4fdff"), (0.55, "#9fe2ff"), (1, "#3aa2e6")]),
            lg("pl", 0, pool - 26, 0, pool + 26, [(0, "#9fe2ff"), (0.5, "#3aa2e6"), (1, "#1a6ab8")])]
    body = []
    pw = (44, 84, 114, 128)[k - 1]
    body.append(ellipse(150, pool, pw, pw * 0.2, fill="url(#pl)", stroke="#1a6ab8", sw=2))
    body.append(ellipse(150, pool - 1, pw * 0.72, pw * 0.12, stroke="#e8fbff", sw=2, op=0.7))
    if k == 1:
        # water just welling up over the nozzle and trickling down
        body.append(path(f"M{nx - 3} {ny}C{nx - 5} {ny + 40} {nx + 8} {ny + 60} {nx + 2} {pool - 4}", stroke="#1a6ab8",
                         sw=7, extra=RND))
        body.append(path(f"M{nx - 3} {ny}C{nx - 5} {ny + 40} {nx + 8} {ny + 60} {nx + 2} {pool - 4}", stroke="#9fe2ff",
                         sw=4, extra=RND))
        body.append(path(f"M{nx - 12} {ny + 2}Q{nx - 12} {ny - 12} {nx} {ny - 12}Q{nx + 12} {ny - 12} {nx + 12} {ny + 2}Z",
                         fill="url(#wj)", stroke="#1a6ab8", sw=2))
        body.append(path(f"M{nx - 6} {ny - 4}Q{nx - 5} {ny - 8} {nx} {ny - 9}", stroke="#ffffff", sw=2, extra=RND))
        dr = Batch()
        for x, y, h in ((nx + 14, ny - 20, 10), (nx - 15, ny - 16, 8), (nx + 4, ny - 26, 7)):
            dr.add(drop_d(x, y, h), fill="#bff0ff", stroke="#1a6ab8", sw=1.2)
        body += dr.out()
        cr = Batch()
        splash_crown(cr, nx + 2, pool - 1, 0.5)
        body += cr.out()
        return svg(300, 300, defs, body)
    top = (0, 116, 64, 16)[k - 1]
    spread = (0, 44, 84, 116)[k - 1]
    jets = []
    for side in (-1, 1):
        for j, f in enumerate((1.0, 0.66, 0.34)):
            ex = nx + side * spread * f
            hy = top + 14 + j * (ny - top) * 0.2
            jets.append(f"M{nx} {n(hy + 4)}C{n(nx + side * spread * f * 0.55)} {n(hy - 14)} {n(ex)} {n(hy)} {n(ex)} {pool - 2}")
    # a translucent bell of falling water under the outermost jets
    hy = top + 14
    bell = (f"M{nx - spread} {pool}C{nx - spread} {n(hy)} {n(nx - spread * 0.55)} {n(hy - 14)} {nx} {n(hy + 4)}"
            f"C{n(nx + spread * 0.55)} {n(hy - 14)} {nx + spread} {n(hy)} {nx + spread} {pool}Z")
    body.append(path(bell, fill="#bff0ff", op=0.35))
    d = "".join(jets)
    w = (6, 7.5, 9)[k - 2]
    body.append(path(d, stroke="#1a6ab8", sw=w + 3.5, op=0.75, extra=RND))
    body.append(path(d, stroke="url(#wj)", sw=w, extra=RND))
    body.append(path(d, stroke="#ffffff", sw=1.6, op=0.8, extra=RND))
    # the rising column, widening at the top
    w0, w1 = (5, 6, 7)[k - 2], (8, 11, 14)[k - 2]
    col = f"M{nx - w1} {ny}L{nx - w0} {top + 16}Q{nx} {top + 4} {nx + w0} {top + 16}L{nx + w1} {ny}Z"
    body.append(path(col, fill="url(#wj)", stroke="#1a6ab8", sw=2.2, extra=JOIN))
    body.append(path(f"M{nx - w1 * 0.45} {ny - 6}L{nx - w0 * 0.4} {top + 22}", stroke="#ffffff", sw=2.4, op=0.9, extra=RND))
    foam = Batch()
    for dx, dy, r in ((0, 10, w0 + 4), (-w0 - 2, 15, w0), (w0 + 2, 15, w0), (0, 2, w0)):
        foam.add(cd(nx + dx, top + dy, r), fill="#ffffff", stroke="#2a8ee0", sw=1.6)
    body += foam.out()
    cr = Batch()
    rnd = random.Random(90 + k)
    for i in range(5 + 2 * k):
        a = rnd.uniform(-75, 75)
        x, y = polar(rnd.uniform(10, 14 + 5 * k), a, nx, top + 8)
        cr.add(cd(x, y, rnd.uniform(2, 3.6)), fill="#ffffff", stroke="#2a8ee0", sw=1)
    for side in (-1, 1):
        for f in (1.0, 0.66, 0.34):
            splash_crown(cr, nx + side * spread * f, pool, 0.55 + 0.12 * k)
            for j in range(2):
                cr.add(drop_d(nx + side * spread * f + rnd.uniform(-14, 14), pool - rnd.uniform(16, 20 + 5 * k), 7 + k),
                       fill="#bff0ff", stroke="#1a6ab8", sw=1.1)
    body += cr.out()
    if k >= 3:
        for x, y, r in ((62, 64, 8), (238, 50, 10), (36, 160, 6), (266, 146, 7), (150, 4 + top // 2, 6))[:(3 if k == 3 else 5)]:
            body.append(path(star4(x, y, r), fill="#ffffff", stroke="#8fd8ff", sw=1))
    return svg(300, 300, defs, body)


# ---------------------------------------------------------------- full-screen backgrounds (540 x 960)
W9, H9 = 540, 960


def ground(defs, body, rnd, top, mid, bot, patch_cols, calm="#3f8a30", calm_op=0.35, stripes=True, patches=26,
           patch_op=0.28, vig="#1a3a10"):
    defs += [lg("g", 0, 0, 0, H9, [(0, top), (0.5, mid), (1, bot)]),
             rg("calm", 270, 470, 300, [(0, calm, calm_op), (0.6, calm, calm_op * 0.55), (1, calm, 0)],
                "translate(270 470) scale(1 1.4) translate(-270 -470)"),
             rg("vig", 270, 480, 560, [(0, "#000000", 0), (0.7, "#000000", 0), (1, vig, 0.38)],
                "translate(270 480) scale(1 1.5) translate(-270 -480)")]
    body.append(rect(0, 0, W9, H9, fill="url(#g)"))
    if stripes:
        st = Batch()
        for i in range(6):
            st.add(f"M{-60 + i * 110} 0L{-20 + i * 110} 0L{-30 + i * 110} {H9}L{-70 + i * 110} {H9}Z", fill="#ffffff",
                   op=0.035)
        body += st.out()
    pb = Batch()
    for i in range(patches):
        x, y = rnd.uniform(-20, W9 + 20), rnd.uniform(-20, H9 + 20)
        pb.add(blob(x, y, rnd.uniform(30, 70), 6, 0.25, rnd, 1.4, 0.8), fill=rnd.choice(patch_cols), op=patch_op)
    body += pb.out()
    body.append(rect(0, 0, W9, H9, fill="url(#calm)"))


def vignette(body):
    body.append(rect(0, 0, W9, H9, fill="url(#vig)"))


def edge_point(rnd, margin=70, calm=True):
    side = rnd.random()
    if side < 0.32:
        return rnd.uniform(0, margin), rnd.uniform(0, H9)
    if side < 0.64:
        return rnd.uniform(W9 - margin, W9), rnd.uniform(0, H9)
    if side < 0.82:
        return rnd.uniform(0, W9), rnd.uniform(0, margin + 20)
    return rnd.uniform(0, W9), rnd.uniform(H9 - margin - 20, H9)


def tufts(body, rnd, count, col, light, line, edge=0.75, s=(1.2, 1.9)):
    tb = Batch()
    for i in range(count):
        if rnd.random() < edge:
            x, y = edge_point(rnd)
        else:
            x, y = rnd.uniform(60, W9 - 60), rnd.uniform(90, H9 - 90)
        grass_tuft(tb, x, y, rnd.uniform(-20, 20), s=rnd.uniform(*s), col=col, light=light, line=line)
    body += tb.out()


def flowers_at(body, rnd, spots, cols, leaf=True, r=7.5):
    F = layers("leaf", "petal", "centre", "glint")
    for x, y in spots:
        if leaf:
            leafy(F, x, y, 160, 1.4)
        flower(F, x, y, r, rnd.choice(cols), rot=rnd.uniform(0, 72))
    body += emit(F)


def pond(defs, body, rnd, pts_, ring_pts, gid="pond", cx=0, cy=0, r=150, stones=(), ice=False, night=False):
    body.append(path(smooth_closed(ring_pts), fill="#8a7a5a" if not ice else "#b8c8d8",
                     stroke="#5a4a30" if not ice else "#6a8aa8", sw=2))
    S = layers("shadow", "stone", "glint")
    for (x, y) in stones:
        stone(S, x, y, rnd.uniform(13, 18), rnd, rnd.choice(("#d8d4c6", "#c6c1b2", "#e2dfd3") if not ice else
                                                          ("#f4f8ff", "#e0eaf4", "#ffffff")), 1.0)
    body += emit(S)
    if ice:
        st = [(0, "#f4fbff"), (0.55, "#c4e4f8"), (1, "#8ab8e0")]
    elif night:
        st = [(0, "#3a6a9a"), (0.6, "#1e3e6a"), (1, "#0e2040")]
    else:
        st = [(0, "#7fd6ff"), (0.55, "#3aa2e6"), (1, "#1a6ab8")]
    defs.append(rg(gid, cx, cy, r, st))
    body.append(path(smooth_closed(pts_), fill=f"url(#{gid})", stroke="#17508c" if not ice else "#5a8ab8", sw=2.5))


def lily_pads(body, spots):
    pads = layers("pad", "shine")
    for (x, y, r, a) in spots:
        p1, p2 = polar(r, a + 16, x, y), polar(r, a - 16, x, y)
        pads["pad"].add(f"M{n(x)} {n(y)}L{n(p1[0])} {n(p1[1])}A{n(r)} {n(r)} 0 1 1 {n(p2[0])} {n(p2[1])}Z",
                        fill="#4cae3a", stroke="#22661c", sw=1.5)
        pads["shine"].add(cd(x - r * .25, y - r * .3, r * .35), fill="#8ada5e", op=0.7)
    body += emit(pads)


def hex_pavers(body, cells, R=24, cols=("#f2dcaa", "#e8c890", "#f6e4bc"), line="#8a5a2b", light="#fff6dc"):
    L = layers("shadow", "base", "light", "moss")
    rnd = random.Random(5)
    for i, (x, y) in enumerate(cells):
        hp = hex_points(x, y, R)
        L["shadow"].add("M" + "L".join(f"{n(a + 2)} {n(b + 5)}" for a, b in hp) + "Z", fill="#1c3a10", op=0.3)
        L["base"].add("M" + "L".join(f"{n(a)} {n(b)}" for a, b in hp) + "Z", fill=cols[rnd.randrange(len(cols))],
                      stroke=line, sw=2, extra=JOIN)
        L["light"].add("M" + "L".join(f"{n(a)} {n(b)}" for a, b in hex_points(x - 2, y - 2, R * 0.7)) + "Z",
                       fill=light, op=0.45)
        if rnd.random() < 0.3:
            mx, my = polar(R * 0.75, rnd.uniform(0, 360), x, y)
            L["moss"].add(cd(mx, my, 4) + cd(mx + 4, my + 2, 3), fill="#5d9d32", stroke="#3f7422", sw=0.8)
    body += emit(L)


def hex_lattice(keep, R=24, gap=3, x0=-40, y0=-40, x1=580, y1=1000):
    """Centres of a flat-topped hexagon grid (like the board) for which keep(x, y) holds."""
    dx, dy = 1.5 * R + gap * 0.87, math.sqrt(3) * R + gap
    out = []
    c = 0
    x = x0
    while x < x1:
        y = y0 + (dy / 2 if c % 2 else 0)
        while y < y1:
            if keep(x, y):
                out.append((x, y))
            y += dy
        x += dx
        c += 1
    return out


def near_curve(pts_, x, y, d):
    for (ax, ay), (bx, by) in zip(pts_, pts_[1:]):
        vx, vy = bx - ax, by - ay
        t = max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / (vx * vx + vy * vy)))
        if math.hypot(ax + vx * t - x, ay + vy * t - y) < d:
            return True
    return False


def topdown_fountain(defs, body, cx, cy, R=78):
    defs += [rg("fst", cx - 10, cy - 12, R * 1.2, [(0, "#fff6e0"), (0.6, "#f0d9a8"), (0.85, "#d4b27a"), (1, "#a8844c")]),
             rg("fw", cx - 6, cy - 8, R * 0.8, [(0, "#b8f0ff"), (0.5, "#4cbcfc"), (0.9, "#1a78d2"), (1, "#0d58b2")])]
    body.append(circle(cx + 4, cy + 8, R + 4, fill="#1c3a10", op=0.3))
    body.append(circle(cx, cy, R, fill="url(#fst)", stroke="#5a4020", sw=3))
    seams = Batch()
    for k in range(12):
        p0, p1 = polar(R * 0.78, k * 30 + 8, cx, cy), polar(R - 1.5, k * 30 + 8, cx, cy)
        seams.add(f"M{n(p0[0])} {n(p0[1])}L{n(p1[0])} {n(p1[1])}", stroke="#a07a44", sw=2)
    body += seams.out()
    body.append(circle(cx, cy, R * 0.77, fill="url(#fw)", stroke="#5a4020", sw=3))
    ripples = Batch()
    for f in (0.62, 0.46):
        ripples.add(cd(cx, cy, R * f), stroke="#ffffff", sw=2, op=0.4)
    body += ripples.out()
    jets, drops = [], Batch()
    for k in range(8):
        a = k * 45 + 22.5
        p0, pm, p1 = polar(R * 0.16, a, cx, cy), polar(R * 0.4, a - 10, cx, cy), polar(R * 0.55, a - 4, cx, cy)
        jets.append(f"M{n(p0[0])} {n(p0[1])}Q{n(pm[0])} {n(pm[1])} {n(p1[0])} {n(p1[1])}")
        d = polar(R * 0.62, a - 2, cx, cy)
        drops.add(cd(d[0], d[1], 3.4), fill="#ffffff", stroke="#3a9ae8", sw=1.2)
    body.append(path("".join(jets), stroke="#1a78d2", sw=7, op=0.5, extra='stroke-linecap="round"'))
    body.append(path("".join(jets), stroke="#f2fcff", sw=3.6, extra='stroke-linecap="round"'))
    body += drops.out()
    body.append(circle(cx, cy, R * 0.2, fill="#f0d9a8", stroke="#5a4020", sw=2.4))
    body.append(circle(cx, cy, R * 0.1, fill="#6ccaff", stroke="#1a78d2", sw=1.6))


@lowp
def menu_bg():
    rnd = random.Random(501)
    defs, body = [], []
    ground(defs, body, rnd, "#84cc5e", "#70c050", "#5eb046", ("#8ad466", "#5aa83e", "#94da6e", "#4f9c38"))
    tufts(body, rnd, 26, "#4f9e36", "#a6e27a", "#2a6a1e")
    # a hex-tile path from the bottom edge, round the fountain plaza, out to the pond
    fx, fy = 270, 872
    walk = [(fx, fy), (170, 930), (110, 1000)]
    walk2 = [(fx, fy), (400, 850), (456, 780)]
    cells = hex_lattice(lambda x, y: 78 < math.hypot(x - fx, y - fy) < 126 or
                        (math.hypot(x - fx, y - fy) >= 78 and (near_curve(walk, x, y, 26) or near_curve(walk2, x, y, 24))),
                        x0=fx - 7 * 38.6, y0=fy - 9 * 44.6)
    hex_pavers(body, cells)
    # pond at the right, below the buttons
    pond(defs, body, rnd, [(470, 610), (540, 600), (580, 660), (580, 800), (530, 790), (480, 730), (458, 660)],
         [(458, 596), (545, 584), (596, 650), (596, 816), (524, 808), (466, 742), (442, 660)], cx=520, cy=660, r=140,
         stones=((466, 612), (452, 650), (458, 690), (476, 730), (504, 770), (530, 800)))
    lily_pads(body, ((520, 650, 15, 30), (500, 700, 12, 200), (548, 740, 14, 120)))
    rip = Batch()
    rip.add(ed(520, 700, 24, 10, -10), stroke="#ffffff", sw=2, op=0.4)
    rip.add("M476 630Q500 614 530 618", stroke="#ffffff", sw=3.5, op=0.55, extra='stroke-linecap="round"')
    body += rip.out()
    topdown_fountain(defs, body, 270, 872, 72)
    BU = layers("shadow", "outline", "base", "mid", "top", "shine")
    dark = ("#2a6e28", "#3f9232", "#5cb442", "#8ed25e")
    bush(BU, 10, 40, 70, rnd)
    bush(BU, 100, -10, 46, rnd, dark)
    bush(BU, 536, 50, 64, rnd)
    bush(BU, 446, -8, 42, rnd, dark)
    bush(BU, -14, 560, 40, rnd, dark)
    bush(BU, 30, 800, 46, rnd)
    bush(BU, 550, 430, 34, rnd, dark)
    bush(BU, 520, 950, 50, rnd)
    body += emit(BU)
    S = layers("shadow", "stone", "glint")
    for x, y, r in ((60, 900, 20), (28, 940, 14), (500, 560, 14), (40, 330, 12)):
        stone(S, x, y, r, rnd)
    body += emit(S)
    flowers_at(body, rnd, [(150, 40), (180, 18), (396, 28), (368, 56), (260, 20), (20, 200), (520, 200), (22, 420),
                           (516, 330), (30, 660), (90, 760), (400, 940), (360, 900), (180, 950), (420, 770),
                           (524, 520)], ("#ffffff", "#ff7aa8", "#ffd23a", "#b48aff", "#ff8a4a"))
    vignette(body)
    return svg(W9, H9, defs, body)


@lowp
def level_bg(k):
    rnd = random.Random(600 + k)
    defs, body = [], []
    if k == 1:      # meadow: a creek down the left, flower beds
        ground(defs, body, rnd, "#8ad062", "#78c454", "#64b446", ("#9ad870", "#5aa83e", "#a4e27a", "#4f9c38"))
        tufts(body, rnd, 40, "#4f9e36", "#a6e27a", "#2a6a1e")
        creek = "M30 -10C90 120 -10 260 50 400S120 640 40 780S60 920 90 980"
        body.append(path(creek, stroke="#8a7a5a", sw=58, extra=RND))
        body.append(path(creek, stroke="#3aa2e6", sw=46, extra=RND))
        body.append(path(creek, stroke="#7fd6ff", sw=22, op=0.6, extra=RND))
        body.append(path(creek, stroke="#ffffff", sw=3, op=0.6, extra=RND + ' stroke-dasharray="30 50"'))
        S = layers("shadow", "stone", "glint")
        for x, y in ((70, 120), (16, 300), (96, 420), (28, 560), (84, 700), (20, 860)):
            stone(S, x, y, rnd.uniform(10, 15), rnd)
        body += emit(S)
        # a plank bridge
        br = Batch()
        for i in range(5):
            br.add(rr(14 + i * 1, 488 + i * 16, 92, 13, 3), fill=("#c88a4a", "#b87a40")[i % 2], stroke="#4a260c", sw=2)
        body += br.out()
        BU = layers("shadow", "outline", "base", "mid", "top", "shine")
        bush(BU, 520, 60, 64, rnd)
        bush(BU, 440, -6, 40, rnd, ("#2a6e28", "#3f9232", "#5cb442", "#8ed25e"))
        bush(BU, 550, 520, 40, rnd)
        bush(BU, 530, 900, 60, rnd)
        bush(BU, 160, 1000, 50, rnd)
        body += emit(BU)
        spots = [(rnd.uniform(120, 520), rnd.uniform(0, 60)) for _ in range(6)] + \
                [(rnd.uniform(480, 530), rnd.uniform(100, 900)) for _ in range(10)] + \
                [(rnd.uniform(180, 500), rnd.uniform(900, 950)) for _ in range(6)] + \
                [(rnd.uniform(100, 140), rnd.uniform(100, 900)) for _ in range(6)]
        flowers_at(body, rnd, spots, ("#ffffff", "#ff7aa8", "#ffd23a", "#b48aff", "#ff8a4a"))
    elif k == 2:    # forest: deep green floor, tree crowns at the sides, a creek down the right
        ground(defs, body, rnd, "#4e9a3e", "#3e8a34", "#33782c", ("#5aa83e", "#2f6a22", "#66b448", "#2a5e1e"),
               calm="#1e4a18", vig="#0a2008")
        creek = "M470 -10C420 150 540 300 480 460S430 700 500 820S470 930 460 980"
        body.append(path(creek, stroke="#5a4a30", sw=54, extra=RND))
        body.append(path(creek, stroke="#2a8ad0", sw=42, extra=RND))
        body.append(path(creek, stroke="#6cc4f4", sw=18, op=0.6, extra=RND))
        body.append(path(creek, stroke="#ffffff", sw=3, op=0.5, extra=RND + ' stroke-dasharray="26 46"'))
        fern = Leaves("dark", sw=1.8)
        for i in range(14):
            x, y = edge_point(rnd, 60)
            a0 = rnd.uniform(0, 360)
            for j in range(5):
                fern.add(x, y, a0 + j * 72, rnd.uniform(0.8, 1.1))
        body += fern.out()
        # a fallen log
        body.append(grp("rotate(-18 135 777)", [path(rr(60, 760, 150, 34, 17), fill="#8a5426", stroke="#3e200a", sw=3),
                                                ellipse(200, 777, 10, 17, fill="#e4aa66", stroke="#3e200a", sw=2.4),
                                                ellipse(200, 777, 4, 7, stroke="#8a5426", sw=1.6),
                                                path("M74 768H180M80 786H170", stroke="#5a3414", sw=2, op=0.6)]))
        M = Batch()
        for x, y in ((230, 820), (246, 832), (88, 300), (104, 292), (430, 660)):
            M.add(cd(x, y, 9), fill="#e84a3a", stroke="#6a1a10", sw=1.6)
        for x, y in ((230, 820), (246, 832), (88, 300), (104, 292), (430, 660)):
            M.add(cd(x - 3, y - 3, 2) + cd(x + 3, y + 2, 1.6), fill="#fff4dc")
        body += M.out()
        BU = layers("shadow", "outline", "base", "mid", "top", "shine")
        deep = ("#1e5a22", "#2f7a2a", "#4a9a36", "#7ac450")
        deeper = ("#174a1c", "#246a26", "#3a8a30", "#62b042")
        for x, y, r in ((10, 40, 90), (140, -20, 60), (540, 90, 84), (400, -10, 56), (-20, 330, 70), (560, 360, 50),
                        (-10, 620, 80), (560, 640, 44), (20, 930, 86), (200, 990, 60), (540, 940, 80), (380, 1000, 50)):
            bush(BU, x, y, r, rnd, deep if rnd.random() < 0.5 else deeper)
        body += emit(BU)
        sun = Batch()
        for i in range(7):
            x, y = rnd.uniform(120, 420), rnd.uniform(120, 840)
            sun.add(ed(x, y, rnd.uniform(30, 60), rnd.uniform(16, 30), rnd.uniform(-30, 30)), fill="#d8ff9a", op=0.08)
        body += sun.out()
    elif k == 3:    # desert: sand, ripples, cacti, an oasis
        ground(defs, body, rnd, "#fbe0a0", "#f4d08a", "#eab86c", ("#fff0c0", "#e8b870", "#fbe4a8", "#dca860"),
               calm="#b8803a", calm_op=0.2, stripes=False, vig="#6a4010")
        rip = Batch()
        for i in range(26):
            y = rnd.uniform(0, H9)
            x = rnd.uniform(-100, 400)
            L_ = rnd.uniform(120, 260)
            rip.add(f"M{n(x)} {n(y)}Q{n(x + L_ * 0.25)} {n(y - 8)} {n(x + L_ * 0.5)} {n(y)}T{n(x + L_)} {n(y)}",
                    stroke="#c8904a", sw=2.4, op=0.35)
            rip.add(f"M{n(x)} {n(y + 3)}Q{n(x + L_ * 0.25)} {n(y - 5)} {n(x + L_ * 0.5)} {n(y + 3)}T{n(x + L_)} {n(y + 3)}",
                    stroke="#fff6d8", sw=1.8, op=0.5)
        body += rip.out()
        pond(defs, body, rnd, [(-30, 760), (60, 744), (140, 790), (160, 860), (120, 930), (-30, 940)],
             [(-40, 736), (70, 716), (168, 774), (190, 862), (140, 960), (-40, 970)], cx=40, cy=840, r=140)
        # green rim of the oasis
        gr = Batch()
        for x, y in ((60, 724), (120, 750), (168, 800), (182, 860), (150, 930)):
            grass_tuft(gr, x, y, rnd.uniform(-20, 20), s=1.6, col="#5cae3a", light="#b8f070", line="#2a6a1e")
        body += gr.out()
        palms = Leaves("green", sw=2)
        for x, y in ((150, 720), (30, 980)):
            for j in range(7):
                palms.add(x, y, j * 51 + 10, 1.9)
        body += palms.out()
        body.append(circle(150, 720, 8, fill="#8a5426", stroke="#3e200a", sw=2))
        cac = layers("shadow", "body", "rib", "spine")
        for x, y, r in ((470, 140, 26), (500, 200, 16), (440, 560, 22), (40, 260, 24), (70, 310, 14), (480, 820, 28),
                        (300, 930, 18), (220, 40, 18)):
            cac["shadow"].add(cd(x + 4, y + 8, r), fill="#6a4010", op=0.3)
            cac["body"].add(cd(x, y, r), fill="#6cbc4a", stroke="#1e5e14", sw=2.4)
            for j in range(6):
                p0, p1 = polar(r * 0.25, j * 60, x, y), polar(r * 0.92, j * 60, x, y)
                cac["rib"].add(f"M{n(p0[0])} {n(p0[1])}L{n(p1[0])} {n(p1[1])}", stroke="#3a8a2a", sw=2)
                sp = polar(r * 0.7, j * 60 + 30, x, y)
                cac["spine"].add(cd(sp[0], sp[1], 1.6), fill="#fff8d8")
            cac["spine"].add(cd(x, y, r * 0.2), fill="#ff7aa8")
        body += emit(cac)
        S = layers("shadow", "stone", "glint")
        for x, y, r in ((520, 360, 18), (30, 460, 14), (380, 50, 14), (520, 700, 12), (260, 960, 16)):
            stone(S, x, y, r, rnd, "#e0b47a")
        body += emit(S)
    elif k == 4:    # snow: drifts, a frozen pond, snowy pines
        ground(defs, body, rnd, "#f6fbff", "#e8f2fc", "#d8e8f6", ("#ffffff", "#dce8f6", "#ffffff", "#d0e2f2"),
               calm="#8aaed0", calm_op=0.16, stripes=False, patch_op=0.55, vig="#3a5a80")
        pond(defs, body, rnd, [(400, 700), (500, 680), (580, 740), (580, 900), (480, 900), (400, 820)],
             [(384, 690), (500, 662), (596, 730), (596, 916), (470, 918), (382, 830)], cx=480, cy=760, r=150, ice=True,
             stones=((396, 700), (386, 760), (400, 820), (440, 880), (500, 906)))
        body.append(path("M430 760L470 780L520 760M470 780L480 830L460 870M480 830L540 850", stroke="#ffffff", sw=2.4,
                         op=0.9, extra=RND))
        body.append(path("M430 760L470 780L520 760M470 780L480 830L460 870M480 830L540 850", stroke="#8ab8e0", sw=1,
                         op=0.8, extra=RND))
        BU = layers("shadow", "outline", "base", "mid", "top", "shine")
        ever = ("#245a3e", "#3a7a56", "#eef6ff", "#ffffff")
        mound = ("#8aa8c4", "#c4d8ea", "#f4faff", "#ffffff")
        for x, y, r, c in ((30, 60, 64, ever), (130, -10, 46, mound), (510, 70, 60, ever), (420, 0, 40, mound),
                           (-10, 380, 52, ever), (540, 420, 46, mound), (40, 640, 56, ever), (20, 900, 68, ever),
                           (180, 990, 50, mound), (540, 980, 42, ever), (520, 560, 30, ever), (470, 240, 24, mound)):
            bush(BU, x, y, r, rnd, c)
        body += emit(BU)
        fp = Batch()
        for i in range(12):
            y = 980 - i * 34
            x = 300 + 30 * math.sin(i * 0.5) + (10 if i % 2 else -10)
            fp.add(ed(x, y, 5, 8, 10 if i % 2 else -10), fill="#a8c4e0", op=0.6)
        body += fp.out()
        sn = Batch()
        for i in range(60):
            sn.add(cd(rnd.uniform(0, W9), rnd.uniform(0, H9), rnd.uniform(1.5, 3.5)), fill="#ffffff", op=0.85)
        body += sn.out()
    else:           # night garden: fireflies, glowing flowers, moonlit pond
        ground(defs, body, rnd, "#1e4a46", "#173c3c", "#102c30", ("#2a5a4a", "#12302e", "#2e6450", "#0e2a2a"),
               calm="#06141a", calm_op=0.3, stripes=False, vig="#000408")
        tufts(body, rnd, 30, "#2a6a4a", "#5aa878", "#0a2a1a")
        pond(defs, body, rnd, [(-30, 720), (60, 700), (150, 740), (180, 820), (150, 900), (60, 930), (-30, 930)],
             [(-40, 700), (60, 680), (168, 724), (200, 820), (166, 916), (60, 952), (-40, 950)], cx=60, cy=800, r=150,
             night=True, stones=((0, 700), (60, 690), (120, 706), (166, 750), (186, 800), (184, 850), (160, 900)))
        body.append(circle(70, 800, 26, fill="#fff8d0", op=0.85))
        body.append(circle(70, 800, 40, fill="#fff8d0", op=0.15))
        body.append(path("M40 840Q70 834 100 840M30 860Q70 852 110 860", stroke="#fff8d0", sw=2, op=0.5, extra=RND))
        lily_pads(body, ((130, 790, 14, 40), (30, 880, 12, 200)))
        BU = layers("shadow", "outline", "base", "mid", "top", "shine")
        nite = ("#0e3a2e", "#1a5040", "#2a6a52", "#4a9070")
        for x, y, r in ((20, 40, 70), (520, 60, 64), (430, -10, 40), (-10, 420, 44), (550, 520, 50), (520, 930, 70),
                        (280, 1000, 50)):
            bush(BU, x, y, r, rnd, nite)
        body += emit(BU)
        glow = Batch()
        fl = layers("leaf", "petal", "centre", "glint")
        for x, y, c in ((150, 40, "#7ae8ff"), (380, 40, "#d8a0ff"), (20, 200, "#7ae8ff"), (520, 240, "#ffb0e8"),
                        (30, 540, "#d8a0ff"), (510, 420, "#7ae8ff"), (200, 940, "#ffb0e8"), (420, 920, "#7ae8ff"),
                        (510, 720, "#d8a0ff"), (250, 20, "#ffb0e8")):
            glow.add(cd(x, y, 22), fill=c, op=0.14)
            glow.add(cd(x, y, 13), fill=c, op=0.18)
            leafy(fl, x, y, 160, 1.4)
            flower(fl, x, y, 8, c, centre="#ffffff", rot=rnd.uniform(0, 72))
        body += glow.out() + emit(fl)
        ff = Batch()
        for i in range(34):
            x, y = rnd.uniform(10, W9 - 10), rnd.uniform(10, H9 - 10)
            ff.add(cd(x, y, 9), fill="#e8ff7a", op=0.12)
            ff.add(cd(x, y, 3), fill="#fbffc0", op=0.95)
        body += ff.out()
    vignette(body)
    return svg(W9, H9, defs, body)


@lowp
def section_map_bg():
    rnd = random.Random(700)
    defs = [lg("g", 0, 0, 0, H9, [(0, "#f4e4bc"), (0.5, "#f8ecce"), (1, "#f0dcb0")]),
            rg("vig", 270, 480, 560, [(0, "#000000", 0), (0.65, "#000000", 0), (1, "#6a3e14", 0.45)],
               "translate(270 480) scale(1 1.5) translate(-270 -480)")]
    body = [rect(0, 0, W9, H9, fill="url(#g)")]
    # four lands from the bottom up: meadow, forest, desert, snow
    zones = Batch()
    zones.add(blob(270, 880, 300, 9, 0.12, rnd, 1.2, 0.5), fill="#b8e07a", op=0.55)
    zones.add(blob(250, 640, 300, 9, 0.12, rnd, 1.2, 0.45), fill="#7cc060", op=0.45)
    zones.add(blob(290, 380, 300, 9, 0.12, rnd, 1.2, 0.42), fill="#f8d48a", op=0.65)
    zones.add(blob(270, 110, 320, 9, 0.12, rnd, 1.2, 0.45), fill="#ffffff", op=0.8)
    body += zones.out()
    # sea on the left edge with wave marks
    body.append(path("M-10 -10H60Q30 120 70 240T40 480T80 720T50 970H-10Z", fill="#9ad4f0", stroke="#4a8ab8", sw=3))
    wv = Batch()
    for i in range(14):
        y = 40 + i * 66
        wv.add(f"M8 {y}q6 -6 12 0t12 0", stroke="#4a8ab8", sw=2, op=0.7)
    body += wv.out()
    body.append(path("M540 60C440 200 520 300 420 420S460 640 380 760S420 900 330 980", stroke="#5ab4ec", sw=10,
                     op=0.8, extra=RND))
    body.append(path("M540 60C440 200 520 300 420 420S460 640 380 760S420 900 330 980", stroke="#d8f4ff", sw=2.4,
                     op=0.8, extra=RND))
    T = layers("trunk", "crown", "shine")
    for i in range(30):
        x, y = rnd.uniform(90, 520), rnd.uniform(540, 760)
        tree_dot(T, x, y, rnd.uniform(6, 9), rnd.choice(("#4cae3a", "#3a8a2c", "#62b842")))
    for i in range(10):
        x, y = rnd.uniform(100, 520), rnd.uniform(800, 940)
        tree_dot(T, x, y, rnd.uniform(6, 8), "#7cc84a")
    body += emit(T)
    hills = Batch()
    for i in range(14):
        x, y, s_ = rnd.uniform(100, 520), rnd.uniform(40, 200), rnd.uniform(1.1, 1.9)
        hills.add(f"M{n(x - 16 * s_)} {n(y)}Q{n(x)} {n(y - 30 * s_)} {n(x + 16 * s_)} {n(y)}Z", fill="#c8c4c8",
                  stroke="#6a6470", sw=2)
        hills.add(f"M{n(x - 7 * s_)} {n(y - 11 * s_)}Q{n(x)} {n(y - 16 * s_)} {n(x + 7 * s_)} {n(y - 11 * s_)}",
                  stroke="#ffffff", sw=3.4, extra=RND)
    body += hills.out()
    dunes = Batch()
    for i in range(14):
        x, y = rnd.uniform(90, 500), rnd.uniform(300, 470)
        dunes.add(f"M{n(x)} {n(y)}q14 -12 28 0t28 0", stroke="#c08a3a", sw=2.4, op=0.7)
    body += dunes.out()
    # dotted route up the map
    route = "M300 980C200 900 360 820 260 740S150 600 290 520S400 380 250 300S180 160 300 60"
    body.append(path(route, stroke="#8a5a2a", sw=5, op=0.7, extra='stroke-dasharray="2 12" stroke-linecap="round"'))
    # compass rose
    cx, cy = 470, 890
    body.append(circle(cx, cy, 36, fill="#fff4d8", stroke="#7a4a1a", sw=2.4))
    body.append(circle(cx, cy, 28, stroke="#7a4a1a", sw=1.2, op=0.6))
    body.append(path(f"M{cx} {cy - 32}L{cx + 7} {cy}L{cx} {cy + 32}L{cx - 7} {cy}Z", fill="#d93a28", stroke="#5a0c06",
                     sw=1.6))
    body.append(path(f"M{cx - 32} {cy}L{cx} {cy - 6}L{cx + 32} {cy}L{cx} {cy + 6}Z", fill="#7a4a1a", stroke="#3a1c06",
                     sw=1.4))
    body.append(circle(cx, cy, 4, fill="#ffd23a", stroke="#7a4206", sw=1.2))
    # paper wear
    sp = Batch()
    for i in range(50):
        sp.add(cd(rnd.uniform(0, W9), rnd.uniform(0, H9), rnd.uniform(1, 3)), fill="#b8905a", op=0.25)
    body += sp.out()
    fold = Batch()
    fold.add("M270 0V960M0 320H540M0 640H540", stroke="#a87a44", sw=2, op=0.18)
    fold.add("M272 0V960M0 322H540M0 642H540", stroke="#ffffff", sw=2, op=0.3)
    body += fold.out()
    body.append(rect(0, 0, W9, H9, fill="url(#vig)"))
    body.append(rect(6, 6, W9 - 12, H9 - 12, 10, stroke="#8a5a2a", sw=3, op=0.6))
    body.append(rect(14, 14, W9 - 28, H9 - 28, 6, stroke="#8a5a2a", sw=1.4, op=0.5))
    return svg(W9, H9, defs, body)


def dead_tree(body, x, y, s, rnd):
    """A bare, dry tree (side view)."""
    br = []

    def branch(x0, y0, a, L_, w, depth):
        x1, y1 = polar(L_, a, x0, y0)
        br.append((x0, y0, x1, y1, w))
        if depth > 0:
            for da in (-28 + rnd.uniform(-8, 8), 24 + rnd.uniform(-8, 8)):
                branch(x1, y1, a + da, L_ * 0.68, w * 0.62, depth - 1)
    branch(x, y, rnd.uniform(-6, 6), 70 * s, 14 * s, 3)
    d1 = "".join(f"M{n(a)} {n(b)}L{n(c)} {n(d)}" for a, b, c, d, w in br)
    widths = sorted({round(w) for *_, w in br}, reverse=True)
    for w in widths:
        seg = "".join(f"M{n(a)} {n(b)}L{n(c)} {n(d)}" for a, b, c, d, ww in br if round(ww) == w)
        body.append(path(seg, stroke="#3a2210", sw=w + 4, extra=RND))
    for w in widths:
        seg = "".join(f"M{n(a)} {n(b)}L{n(c)} {n(d)}" for a, b, c, d, ww in br if round(ww) == w)
        body.append(path(seg, stroke="#8a6040", sw=w, extra=RND))


@lowp
def intro_bg():
    rnd = random.Random(800)
    defs = [lg("sky", 0, 0, 0, 330, [(0, "#f2b878"), (0.6, "#f8d8a0"), (1, "#fbe8c4")]),
            lg("gd", 0, 300, 0, H9, [(0, "#d8b07a"), (0.5, "#cda06a"), (1, "#b8885a")]),
            rg("sun", 400, 110, 110, [(0, "#fffbe0"), (0.35, "#fff0b0", 0.9), (1, "#ffd890", 0)]),
            rg("vig", 270, 480, 560, [(0, "#000000", 0), (0.7, "#000000", 0), (1, "#5a3010", 0.4)],
               "translate(270 480) scale(1 1.5) translate(-270 -480)"),
            lg("bs", 0, 450, 0, 560, [(0, "#e8dcc0"), (1, "#a89878")]),
            lg("bw", 0, 500, 0, 580, [(0, "#d4c8a8"), (1, "#8a7a5a")])]
    body = [rect(0, 0, W9, 340, fill="url(#sky)"), circle(400, 110, 110, fill="url(#sun)"),
            circle(400, 110, 34, fill="#fff8d8", op=0.95)]
    hz = Batch()
    hz.add(ridge(lambda x: 262 + wave(x, (16, 0.012, 1), (7, 0.04, 2)), 340, 10, 0, W9), fill="#c89a6a", op=0.7)
    hz.add(ridge(lambda x: 290 + wave(x, (12, 0.016, 3), (5, 0.05, 0)), 340, 10, 0, W9), fill="#b88a5a", op=0.9)
    body += hz.out()
    body.append(rect(0, 300, W9, H9 - 300, fill="url(#gd)"))
    # an old garden wall along the horizon with a withered hedge
    wall = Batch()
    for i in range(14):
        x = -10 + i * 42
        wall.add(rr(x, 304 + (i % 2) * 2, 40, 22, 4), fill=("#c8b898", "#bcac8c")[i % 2], stroke="#6a5a40", sw=2)
        wall.add(rr(x + 20, 326, 40, 20, 4), fill=("#b8a888", "#c4b494")[i % 2], stroke="#6a5a40", sw=2)
    body += wall.out()
    hedge = Batch()
    for i in range(20):
        x = i * 30 + rnd.uniform(-6, 6)
        hedge.add(cd(x, 300 + rnd.uniform(-6, 4), rnd.uniform(14, 22)), fill=rnd.choice(("#9a8a4a", "#8a7a3a", "#a89858")),
                  stroke="#4a3a1a", sw=2)
    body += hedge.out()
    twigs = Batch()
    for i in range(22):
        x = rnd.uniform(0, W9)
        twigs.add(f"M{n(x)} 290l{n(rnd.uniform(-8, 8))} -18m-2 8l-6 -6", stroke="#5a4020", sw=2, op=0.8, extra=RND)
    body += twigs.out()
    # cracked soil
    cracks = Batch()
    for i in range(40):
        x, y = rnd.uniform(0, W9), rnd.uniform(360, H9)
        d = f"M{n(x)} {n(y)}"
        for j in range(3):
            x += rnd.uniform(-30, 30)
            y += rnd.uniform(-10, 16)
            d += f"L{n(x)} {n(y)}"
        cracks.add(d + f"M{n(x)} {n(y)}l{n(rnd.uniform(-16, 16))} {n(rnd.uniform(4, 12))}", stroke="#7a5030", sw=2.4,
                   op=0.55, extra=RND)
    body += cracks.out()
    pl = Batch()
    for i in range(18):
        x, y = rnd.uniform(0, W9), rnd.uniform(360, H9)
        pl.add(ed(x, y, rnd.uniform(30, 60), rnd.uniform(10, 18)), fill="#e8c898", op=0.35)
    body += pl.out()
    # dead trees and dry bushes at the sides
    dead_tree(body, 48, 470, 1.4, rnd)
    dead_tree(body, 500, 430, 1.1, rnd)
    dry = layers("shadow", "outline", "base", "mid", "top", "shine")
    drycols = ("#8a6a30", "#a8843c", "#c4a050", "#e0c078")
    for x, y, r in ((20, 520, 46), (530, 500, 40), (-10, 860, 60), (550, 840, 56), (110, 420, 30), (440, 410, 28)):
        bush(dry, x, y, r, rnd, drycols)
    body += emit(dry)
    tf = Batch()
    for i in range(30):
        x, y = rnd.uniform(0, W9), rnd.uniform(380, H9)
        grass_tuft(tf, x, y, rnd.uniform(-30, 30), s=rnd.uniform(1.3, 2), col="#c0a050", light="#f0d890", line="#6a5020")
    body += tf.out()
    # the dry fountain: basin centred under (270, 496), pillar, bowl and nozzle at (270, 400)
    cx = 270
    body.append(ellipse(cx + 8, 560, 190, 48, fill="#5a3010", op=0.3))
    body.append(path(f"M{cx - 170} 496V536A170 40 0 0 0 {cx + 170} 536V496Z", fill="url(#bw)", stroke="#5a4a30", sw=3))
    seams = Batch()
    for i in range(9):
        x = cx - 150 + i * 38
        seams.add(f"M{n(x)} {n(506 + 0.0006 * (x - cx) ** 2 * 10)}V{n(540 + 30 * math.sqrt(max(0, 1 - ((x - cx) / 170) ** 2)))}",
                  stroke="#7a6a4a", sw=2, op=0.7)
    body += seams.out()
    body.append(ellipse(cx, 496, 170, 42, fill="url(#bs)", stroke="#5a4a30", sw=3))
    body.append(ellipse(cx, 498, 144, 32, fill="#8a6a48", stroke="#5a4a30", sw=2.4))
    body.append(path(f"M{cx - 120} 500Q{cx - 60} 520 {cx} 510T{cx + 110} 508M{cx - 40} 514L{cx - 30} 524",
                     stroke="#5a3a20", sw=2, op=0.7, extra=RND))
    lv = Leaves("dry", sw=1.6)
    for x, y, a in ((cx - 90, 504, 80), (cx + 70, 512, -60), (cx + 110, 500, 200), (cx - 20, 520, 130)):
        lv.add(x, y, a, 0.45)
    body += lv.out()
    # pillar
    body.append(path(f"M{cx - 18} 500V440Q{cx - 26} 430 {cx - 16} 424H{cx + 16}Q{cx + 26} 430 {cx + 18} 440V500Z",
                     fill="url(#bw)", stroke="#5a4a30", sw=3))
    body.append(path(f"M{cx - 8} 436V494", stroke="#fff4dc", sw=3, op=0.5, extra=RND))
    body.append(path(f"M{cx - 56} 416Q{cx} 446 {cx + 56} 416Z", fill="url(#bw)", stroke="#5a4a30", sw=3))
    body.append(ellipse(cx, 416, 56, 11, fill="url(#bs)", stroke="#5a4a30", sw=3))
    body.append(ellipse(cx, 417, 44, 7, fill="#8a6a48"))
    body.append(path(f"M{cx - 7} 416V404Q{cx} 396 {cx + 7} 404V416Z", fill="#b8a888", stroke="#5a4a30", sw=2.4))
    body.append(ellipse(cx, 403, 5, 2.4, fill="#3a2a1a"))
    body.append(path(f"M{cx + 30} 424l10 8l-4 8", stroke="#5a3a20", sw=2, extra=RND))
    dust = Batch()
    for i in range(16):
        dust.add(cd(rnd.uniform(0, W9), rnd.uniform(340, 700), rnd.uniform(2, 5)), fill="#fff0d0", op=0.4)
    body += dust.out()
    body.append(rect(0, 0, W9, H9, fill="url(#vig)"))
    return svg(W9, H9, defs, body)


# ---------------------------------------------------------------- main
def build():
    for c in ("green", "orange", "blue"):
        put(f"btn-round-{c}", btn_round(c))
    for c in ("green", "orange", "grey"):
        put(f"btn-wide-{c}", btn_wide(c))
    for name in ("pause", "replay", "skip", "share", "home", "levels", "next", "close", "play", "settings", "back",
                 "music", "vibrate", "lock", "sound", "undo", "hint", "daily", "endless", "effects"):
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
    put("ui-focus", ui_focus())
    put("switch-on", switch(True))
    put("switch-off", switch(False))
    put("loading-bar-bg", loading_bg())
    put("loading-bar-fill", loading_fill())
    put("story-panel", story_panel())
    put("multiplier-bar", multiplier_bar())
    put("multiplier-pointer", multiplier_pointer())
    put("tutorial-hand", tutorial_hand())
    put("tutorial-doors", tutorial_doors())
    put("tutorial-sections", tutorial_sections())
    put("icon-wilted", icon_wilted())
    put("icon-trophy", icon_trophy())
    put("logo", logo())
    put("app-icon", app_icon())
    for st in ("open", "locked", "done"):
        put(f"level-btn-{st}", level_btn(st))
    for k in range(1, 5):
        put(f"section-{k}", section_card(k))
    put("section-locked", section_locked())
    put("character", character())
    put("menu-bg", menu_bg())
    for k in range(1, 6):
        put(f"level-bg-{k}", level_bg(k))
    put("section-map-bg", section_map_bg())
    put("intro-bg", intro_bg())
    for k in range(1, 5):
        put(f"smoke-{k}", smoke(k))
    for k in range(1, 5):
        put(f"effect-{k}", effect(k))
    for k in range(1, 5):
        put(f"water-{k}", water(k))
    os.makedirs(OUT, exist_ok=True)
    for name, text in FILES.items():
        with open(os.path.join(OUT, name + ".svg"), "w") as f:
            f.write(text)
    return FILES


if __name__ == "__main__":
    for name, text in build().items():
        print(f"{len(text):6d}  {name}.svg")
