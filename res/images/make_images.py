#!/usr/bin/env python3
"""Recipe for every picture in the program's resources.

Regenerate (from the repository root; needs Pillow and the DejaVu fonts):

    apt-get install -y python3-pil fonts-dejavu-core
    /usr/bin/python3 res/images/make_images.py

It rewrites the .ico, .cur and .bmp files beside this script. Commit them with
any change to this recipe: the build takes the files as they are and needs
neither Python nor Pillow.

How the pictures are made: every shape is drawn at SS times the target size
with edges placed on whole target pixels, then box-filtered down, so straight
edges stay crisp and only curves and diagonals are anti-aliased. Icons carry
16, 24, 32 and 48 pixel images (32-bit with alpha plus the classic AND mask);
the two program icons also carry a 256 pixel PNG image. Cursors are 32 x 32
with the same two layers. Toolbar bitmaps are 24-bit and share one vertical
gradient so that buttons, background strip and end image meet without seams;
they come in three sets, for 100, 150 and 200 % (96, 144 and 192 DPI).
"""

import io
import math
import os
import struct

from PIL import Image, ImageChops, ImageDraw, ImageFilter, ImageFont

HERE = os.path.dirname(os.path.abspath(__file__))
FONT_DIR = "/usr/share/fonts/truetype/dejavu"
SS = 8  # supersampling factor

# ---------------------------------------------------------------- palette --
OUTLINE_GOLD = (124, 80, 0)
GOLD_TOP, GOLD_BOTTOM = (255, 228, 132), (222, 152, 16)
KEYHOLE = (84, 52, 0)
STEEL_OUTLINE = (84, 92, 102)
STEEL_TOP, STEEL_BOTTOM = (246, 248, 250), (160, 169, 180)
STEEL_SOLID = (112, 120, 130)
BLUE_OUTLINE = (18, 60, 122)
BLUE_TOP, BLUE_BOTTOM = (98, 168, 240), (28, 90, 176)
BLUE_SHINE = (178, 214, 255)
FOLDER_OUTLINE = (166, 116, 22)
FOLDER_TOP, FOLDER_BOTTOM = (255, 230, 150), (242, 186, 66)
FOLDER_BACK_TOP, FOLDER_BACK_BOTTOM = (236, 180, 60), (214, 150, 40)
FOLDER_SHINE = (255, 244, 204)
PAPER_OUTLINE = (104, 114, 126)
PAPER_TOP, PAPER_BOTTOM = (255, 255, 255), (226, 233, 240)
PAPER_FOLD = (206, 214, 223)
PAPER_LINE = (160, 171, 184)
GREEN_OUTLINE = (26, 104, 30)
GREEN_TOP, GREEN_BOTTOM = (110, 200, 96), (40, 140, 44)
RED_OUTLINE = (140, 22, 16)
RED_TOP, RED_BOTTOM = (244, 104, 92), (200, 38, 30)
WHITE = (255, 255, 255)
BLACK = (0, 0, 0)

# Toolbar strip: light at the top, a little darker at the bottom, closed by a
# thin line that separates it from the panes below.
BAR_TOP, BAR_BOTTOM = (250, 252, 255), (216, 228, 242)
BAR_LINE = (160, 178, 202)
BAR_HEIGHT = 46


# ----------------------------------------------------------------- canvas --
def _lerp(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


class Canvas:
    """An RGBA picture of w x h design pixels, drawn at SS times that size.
    With a scale k (1.5, 2) the same design comes out k times larger: one
    design pixel is k target pixels, so edges on whole design pixels stay on
    whole target pixels at 200 % and on half ones at most at 150 %."""

    def __init__(self, w, h, lw=1, k=1):
        self.w, self.h = w, h
        self.k = k
        self.lw = lw  # outline thickness in design pixels
        self.ss = round(SS * k)  # fine pixels per design pixel
        self.out = (round(w * k), round(h * k))
        self.size = (w * self.ss, h * self.ss)
        self.img = Image.new("RGBA", self.size, (0, 0, 0, 0))

    # masks, in target pixel coordinates (edges, not pixel centres)
    def blank(self):
        return Image.new("L", self.size, 0)

    def rect(self, x0, y0, x1, y1):
        m = self.blank()
        if x1 > x0 and y1 > y0:
            ImageDraw.Draw(m).rectangle(
                [x0 * self.ss, y0 * self.ss, x1 * self.ss - 1, y1 * self.ss - 1], fill=255)
        return m

    def rrect(self, x0, y0, x1, y1, r):
        m = self.blank()
        if x1 > x0 and y1 > y0:
            r = max(0, min(r, (x1 - x0) / 2, (y1 - y0) / 2))
            ImageDraw.Draw(m).rounded_rectangle(
                [x0 * self.ss, y0 * self.ss, x1 * self.ss - 1, y1 * self.ss - 1],
                radius=int(r * self.ss), fill=255)
        return m

    def ellipse(self, x0, y0, x1, y1):
        m = self.blank()
        if x1 > x0 and y1 > y0:
            ImageDraw.Draw(m).ellipse(
                [x0 * self.ss, y0 * self.ss, x1 * self.ss - 1, y1 * self.ss - 1], fill=255)
        return m

    def poly(self, pts):
        # The fill includes both end rows and columns of its outline: pull
        # the outline in by half a fine pixel so shapes cover [x0, x1).
        m = self.blank()
        fine = inset_convex([(x * self.ss, y * self.ss) for x, y in pts], 0.5)
        ImageDraw.Draw(m).polygon(fine, fill=255)
        return m

    def pie(self, cx, cy, r, a0, a1):
        m = self.blank()
        ImageDraw.Draw(m).pieslice(
            [(cx - r) * self.ss, (cy - r) * self.ss, (cx + r) * self.ss, (cy + r) * self.ss],
            a0, a1, fill=255)
        return m

    # paints
    def vgrad(self, c0, c1, y0, y1):
        col = Image.new("RGB", (1, self.size[1]))
        span = max(1e-6, (y1 - y0) * self.ss)
        for row in range(self.size[1]):
            t = min(1.0, max(0.0, (row + 0.5 - y0 * self.ss) / span))
            col.putpixel((0, row), _lerp(c0, c1, t))
        return col.resize(self.size, Image.NEAREST)

    def fill(self, mask, paint, alpha=255):
        if isinstance(paint, tuple):
            layer = Image.new("RGBA", self.size, paint + (255,))
        else:
            layer = paint.convert("RGBA")
        if alpha != 255:
            mask = mask.point(lambda v: v * alpha // 255)
        layer.putalpha(mask)
        self.img.alpha_composite(layer)

    def erase(self, mask):
        a = ImageChops.subtract(self.img.getchannel("A"), mask)
        self.img.putalpha(a)

    def result(self):
        return self.img.resize(self.out, Image.BOX)

    def overlay(self, draw, *args, **kwargs):
        """Draws a picture on top, first clearing a one-pixel gap around it
        so that it stands apart from what lies below."""
        top = Canvas(self.w, self.h, self.lw, self.k)
        solid = draw(top, *args, **kwargs)
        shape = top.img.getchannel("A")
        if solid is not None:
            shape = union(shape, solid)
        small = shape.resize(self.out, Image.BOX)
        halo = small.point(lambda v: 255 if v > 24 else 0).filter(ImageFilter.MaxFilter(3))
        self.erase(halo.resize(self.size, Image.NEAREST))
        self.img.alpha_composite(top.img)


def union(*ms):
    out = ms[0]
    for m in ms[1:]:
        out = ImageChops.lighter(out, m)
    return out


def minus(a, b):
    return ImageChops.subtract(a, b)


def inter(a, b):
    return ImageChops.multiply(a, b)


def inset_convex(pts, d):
    """The convex polygon pts moved inwards by d on every edge."""
    cx = sum(p[0] for p in pts) / len(pts)
    cy = sum(p[1] for p in pts) / len(pts)
    lines = []
    n = len(pts)
    for i in range(n):
        (x0, y0), (x1, y1) = pts[i], pts[(i + 1) % n]
        dx, dy = x1 - x0, y1 - y0
        ln = math.hypot(dx, dy)
        nx, ny = -dy / ln, dx / ln
        if (cx - x0) * nx + (cy - y0) * ny < 0:
            nx, ny = -nx, -ny
        lines.append((x0 + nx * d, y0 + ny * d, dx, dy))
    out = []
    for i in range(n):
        px, py, dx, dy = lines[i - 1]
        qx, qy, ex, ey = lines[i]
        den = dx * ey - dy * ex
        t = ((qx - px) * ey - (qy - py) * ex) / den
        out.append((px + dx * t, py + dy * t))
    return out


def outlined_poly(c, pts, outline, top, bottom):
    ys = [p[1] for p in pts]
    c.fill(c.poly(pts), outline)
    c.fill(c.poly(inset_convex(pts, c.lw)),
           c.vgrad(top, bottom, min(ys), max(ys)))


def outlined_rrect(c, x0, y0, x1, y1, r, outline, top, bottom):
    lw = c.lw
    c.fill(c.rrect(x0, y0, x1, y1, r), outline)
    c.fill(c.rrect(x0 + lw, y0 + lw, x1 - lw, y1 - lw, max(0, r - lw)),
           c.vgrad(top, bottom, y0, y1))


# --------------------------------------------------------------- elements --
def padlock(c, x, y, w, h, opened=False):
    """A gold padlock filling the box; an open one reaches above it.
    Returns its outline filled in, the opening of the shackle included."""
    lw = c.lw
    bh = round(h * 0.58)
    by = y + h - bh
    m = max(1, round(w * 0.16))
    sx0, sx1 = x + m, x + w - m
    sw = sx1 - sx0
    t = max(2, round(w * 0.18))
    bottom = by + 1
    far = bottom + sw  # the rounded rectangles reach past the body; cut below
    clip = c.rect(x, y - h, x + w, bottom)
    # An open lock has its shackle lifted: the free leg stops short of the body.
    lift = max(3, round((by - y) * 0.4)) if opened else 0
    top = y - lift
    cut = bottom - lift
    outer = c.rrect(sx0, top, sx1, far, sw / 2)
    inner = c.rrect(sx0 + t, top + t, sx1 - t, far, (sw - 2 * t) / 2)
    shackle = inter(minus(outer, inner), clip)
    if opened:
        shackle = minus(shackle, c.rect(sx0, cut, sx0 + t, bottom))
    if t - 2 * lw >= 1:
        c.fill(shackle, STEEL_OUTLINE)
        core = inter(minus(
            c.rrect(sx0 + lw, top + lw, sx1 - lw, far, sw / 2 - lw),
            c.rrect(sx0 + t - lw, top + t - lw, sx1 - t + lw, far,
                    (sw - 2 * t) / 2 + lw)), clip)
        if opened:
            core = minus(core, c.rect(sx0, cut - lw, sx0 + t, bottom))
        c.fill(core, c.vgrad(STEEL_TOP, STEEL_BOTTOM, top, by))
    else:
        c.fill(shackle, STEEL_SOLID)
    r = max(1, round(w * 0.12))
    outlined_rrect(c, x, by, x + w, y + h, r, OUTLINE_GOLD, GOLD_TOP, GOLD_BOTTOM)
    if w >= 12:
        c.fill(c.rect(x + lw + 1, by + lw, x + w - lw - 1, by + lw + max(1, lw)),
               (255, 246, 206), 200)
    # keyhole
    kw = 2 if w % 2 == 0 else 1
    if w >= 14:
        d = kw + 2 * max(1, round(w * 0.07))
        kcx = x + w / 2
        kcy = by + round(bh * 0.4)
        c.fill(c.ellipse(kcx - d / 2, kcy - d / 2, kcx + d / 2, kcy + d / 2), KEYHOLE)
        sw2 = max(kw, round(d * 0.4))
        if (sw2 - w) % 2:
            sw2 += 1
        c.fill(c.rect(kcx - sw2 / 2, kcy, kcx + sw2 / 2,
                      by + round(bh * 0.78)), KEYHOLE)
    else:
        k0 = by + max(2, round(bh * 0.3))
        k1 = min(y + h - 2, k0 + max(2, round(bh * 0.4)))
        c.fill(c.rect(x + (w - kw) / 2, k0, x + (w + kw) / 2, k1), KEYHOLE)
    return union(inter(outer, clip), c.rrect(x, by, x + w, y + h, r))


def usb_stick(c, x, y, w, h):
    """A vertical USB stick: metal plug on top, blue body below."""
    lw = c.lw
    ch = max(3, round(h * 0.28))
    cm = max(1, round(w * 0.17))
    cx0, cx1 = x + cm, x + w - cm
    outlined_rrect(c, cx0, y, cx1, y + ch + lw, 0, STEEL_OUTLINE,
                   STEEL_TOP, STEEL_BOTTOM)
    cw = cx1 - cx0
    if cw >= 7:
        hs = max(1, round(cw * 0.2))
        hy = y + max(lw + 1, round(ch * 0.35))
        for hx in (cx0 + round(cw * 0.3) - hs / 2, cx1 - round(cw * 0.3) - hs / 2):
            hx = round(hx)
            c.fill(c.rect(hx, hy, hx + hs, hy + hs), STEEL_OUTLINE)
    else:
        c.fill(c.rect(cx0 + lw + 1, y + 1 + lw, cx1 - lw - 1, y + 2 + lw),
               STEEL_OUTLINE, 160)
    r = max(1, round(w * 0.2))
    outlined_rrect(c, x, y + ch, x + w, y + h, r, BLUE_OUTLINE, BLUE_TOP, BLUE_BOTTOM)
    if w >= 9:
        sh = max(1, lw)
        c.fill(c.rect(x + lw + 1, y + ch + lw + 1, x + lw + 1 + sh,
                      y + h - lw - max(2, r)), BLUE_SHINE, 220)
    if w >= 12:
        # the stick's label panel
        lx0, lx1 = x + round(w * 0.3), x + w - round(w * 0.22)
        ly0 = y + ch + round((h - ch) * 0.22)
        ly1 = y + h - round((h - ch) * 0.22)
        c.fill(c.rect(lx0, ly0, lx1, ly1), (255, 255, 255), 70)


def usb_stick_h(c, x, y, w, h):
    """A horizontal USB stick, plug to the left."""
    lw = c.lw
    cw = max(3, round(w * 0.26))
    cm = max(1, round(h * 0.2))
    bx0 = x + cw
    outlined_rrect(c, x, y + cm, bx0 + lw, y + h - cm, 0, STEEL_OUTLINE,
                   STEEL_TOP, STEEL_BOTTOM)
    ch = h - 2 * cm
    if ch >= 6:
        hs = max(1, round(ch * 0.22))
        hx = x + max(lw + 1, round(cw * 0.3))
        for hy in (y + cm + round(ch * 0.3) - hs / 2, y + h - cm - round(ch * 0.3) - hs / 2):
            hy = round(hy)
            c.fill(c.rect(hx, hy, hx + hs, hy + hs), STEEL_OUTLINE)
    else:
        c.fill(c.rect(x + lw + 1, y + cm + lw + 1, x + lw + 2, y + h - cm - lw - 1),
               STEEL_OUTLINE, 160)
    r = max(1, round(h * 0.22))
    outlined_rrect(c, bx0, y, x + w, y + h, r, BLUE_OUTLINE, BLUE_TOP, BLUE_BOTTOM)
    if h >= 6:
        c.fill(c.rect(bx0 + lw + max(1, r - 1), y + lw + 1, x + w - lw - max(1, r - 1),
                      y + lw + 1 + max(1, lw)), BLUE_SHINE, 200)


def folder(c, x, y, w, h, opened=False):
    """A manila folder; opened shows the front flap tilted forward."""
    lw = c.lw
    th = max(2, round(h * 0.17))
    tw = round(w * 0.42)
    r = 1 if w < 40 else lw * 2
    tab = c.rrect(x, y, x + tw, y + th + 2 * lw, r)
    body = c.rrect(x, y + th, x + w, y + h, r)
    c.fill(union(tab, body), FOLDER_OUTLINE)
    tab_in = c.rrect(x + lw, y + lw, x + tw - lw, y + th + 2 * lw, max(0, r - lw))
    body_in = c.rrect(x + lw, y + th + lw, x + w - lw, y + h - lw, max(0, r - lw))
    if not opened:
        c.fill(tab_in, c.vgrad(FOLDER_BACK_TOP, FOLDER_BACK_BOTTOM, y, y + th))
        c.fill(body_in, c.vgrad(FOLDER_TOP, FOLDER_BOTTOM, y + th, y + h))
        if h >= 10:
            c.fill(c.rect(x + lw, y + th + lw, x + w - lw, y + th + 2 * lw),
                   FOLDER_SHINE, 230)
        return
    c.fill(union(tab_in, body_in),
           c.vgrad(FOLDER_BACK_TOP, FOLDER_BACK_BOTTOM, y, y + h))
    # a sheet of paper peeking out of the open folder
    if h >= 16:
        px0, px1 = x + round(w * 0.16), x + w - max(2, round(w * 0.2)) - lw
        py0 = y + th + max(1, round(h * 0.08))
        c.fill(c.rect(px0, py0, px1, y + h - lw), PAPER_OUTLINE)
        c.fill(c.rect(px0 + lw, py0 + lw, px1 - lw, y + h - lw), WHITE)
    fy = y + round(h * 0.42)
    k = max(2, round(w * 0.2))
    flap = [(x + k, fy), (x + w, fy), (x + w - k, y + h), (x, y + h)]
    outlined_poly(c, flap, FOLDER_OUTLINE, FOLDER_TOP, FOLDER_BOTTOM)


def document(c, x, y, w, h, lines=True):
    """A sheet of paper with its top right corner folded over."""
    lw = c.lw
    f = max(3, round(w * 0.32))
    page = [(x, y), (x + w - f, y), (x + w, y + f), (x + w, y + h), (x, y + h)]
    outlined_poly(c, page, PAPER_OUTLINE, PAPER_TOP, PAPER_BOTTOM)
    fold = [(x + w - f, y), (x + w - f, y + f), (x + w, y + f)]
    c.fill(c.poly(fold), PAPER_OUTLINE)
    c.fill(c.poly([(x + w - f + lw, y + 2 * lw), (x + w - f + lw, y + f - lw),
                   (x + w - 2 * lw, y + f - lw)]), PAPER_FOLD)
    if lines and w >= 10:
        step = 2 if h < 24 else max(3, round(h / 9))
        thick = max(1, lw)
        row = y + f + max(2, round(h * 0.08))
        i = 0
        while row + thick <= y + h - max(2, round(h * 0.1)):
            x1 = x + w - max(2, round(w * 0.18))
            if i % 3 == 2:
                x1 = x + round(w * 0.6)
            c.fill(c.rect(x + max(2, round(w * 0.18)), row, x1, row + thick), PAPER_LINE)
            row += step
            i += 1
        # the first line sits beside the fold
        c.fill(c.rect(x + max(2, round(w * 0.18)), y + max(2, round(h * 0.14)),
                      x + w - f - max(1, round(w * 0.08)),
                      y + max(2, round(h * 0.14)) + thick), PAPER_LINE)


def key(c, x, y, w, h):
    """A gold key lying horizontally: bow on the left, bit on the right."""
    lw = c.lw
    bow_o = c.ellipse(x, y, x + h, y + h)
    hole = max(2, round(h * 0.3))
    hcx, hcy = x + round(h * 0.36), y + h / 2
    hole_m = c.ellipse(hcx - hole / 2, hcy - hole / 2, hcx + hole / 2, hcy + hole / 2)
    st = max(2, round(h * 0.28))  # shaft thickness
    if st % 2 != h % 2:
        st += 1
    sy0 = y + (h - st) / 2
    shaft = c.rect(x + h - lw * 2, sy0, x + w, sy0 + st)
    tooth_w = max(1, round(w * 0.1))
    teeth = union(
        c.rect(x + w - tooth_w * 3, sy0 + st - lw, x + w - tooth_w * 2, y + h - round(h * 0.1)),
        c.rect(x + w - tooth_w, sy0 + st - lw, x + w, y + h - round(h * 0.18)))
    c.fill(minus(union(bow_o, shaft, teeth), hole_m), OUTLINE_GOLD)
    inner_bow = c.ellipse(x + lw, y + lw, x + h - lw, y + h - lw)
    inner_shaft = c.rect(x + h - 2 * lw, sy0 + lw, x + w - lw, sy0 + st - lw)
    inner_teeth = union(
        c.rect(x + w - tooth_w * 3 + lw, sy0 + st - 2 * lw, x + w - tooth_w * 2 - lw,
               y + h - round(h * 0.1) - lw),
        c.rect(x + w - tooth_w + lw, sy0 + st - 2 * lw, x + w - lw,
               y + h - round(h * 0.18) - lw))
    grow = round(hole + 2 * lw)
    hole_o = c.ellipse(hcx - grow / 2, hcy - grow / 2, hcx + grow / 2, hcy + grow / 2)
    c.fill(minus(union(inner_bow, inner_shaft, inner_teeth), hole_o),
           c.vgrad(GOLD_TOP, GOLD_BOTTOM, y, y + h))


def badge_plus(c, cx, cy, size):
    lw = c.lw
    a = max(2, round(size * 0.34)) if size >= 8 else 2
    if (a % 2) != (size % 2):
        a += 1
    h = size / 2
    bars = union(c.rect(cx - h, cy - a / 2, cx + h, cy + a / 2),
                 c.rect(cx - a / 2, cy - h, cx + a / 2, cy + h))
    c.fill(bars, GREEN_OUTLINE)
    bars_in = union(c.rect(cx - h + lw, cy - a / 2 + lw, cx + h - lw, cy + a / 2 - lw),
                    c.rect(cx - a / 2 + lw, cy - h + lw, cx + a / 2 - lw, cy + h - lw))
    c.fill(bars_in, c.vgrad(GREEN_TOP, GREEN_BOTTOM, cy - h, cy + h))


def badge_cross(c, cx, cy, size):
    lw = c.lw
    h = size / 2
    t = size * 0.2

    def arms(grow):
        g = grow
        a = [(cx - h + t - g, cy - h - g), (cx + h + g, cy + h - t + g),
             (cx + h - t + g, cy + h + g), (cx - h - g, cy - h + t - g)]
        b = [(cx + h - t + g, cy - h - g), (cx + h + g, cy - h + t - g),
             (cx - h + t - g, cy + h + g), (cx - h - g, cy + h - t + g)]
        return union(c.poly(a), c.poly(b))

    c.fill(arms(0), RED_OUTLINE)
    c.fill(arms(-lw * 1.2), c.vgrad(RED_TOP, RED_BOTTOM, cy - h, cy + h))


def badge_play(c, cx, cy, size):
    """A green disc with a white triangle: run it."""
    lw = c.lw
    h = size / 2
    c.fill(c.ellipse(cx - h, cy - h, cx + h, cy + h), GREEN_OUTLINE)
    c.fill(c.ellipse(cx - h + lw, cy - h + lw, cx + h - lw, cy + h - lw),
           c.vgrad(GREEN_TOP, GREEN_BOTTOM, cy - h, cy + h))
    s = size * 0.26
    c.fill(c.poly([(cx - s * 0.8, cy - s * 1.15), (cx + s * 1.25, cy),
                   (cx - s * 0.8, cy + s * 1.15)]), WHITE)


def refresh_arrows(c, cx, cy, r, t):
    """Two green arrows chasing each other round a circle."""
    lw = c.lw

    def ring(r_out, r_in, a0, a1):
        return minus(c.pie(cx, cy, r_out, a0, a1),
                     c.ellipse(cx - r_in, cy - r_in, cx + r_in, cy + r_in))

    def head(angle, grow):
        # arrow head at the end of an arc running clockwise, pointing along it
        a = math.radians(angle)
        rm = r - t / 2
        px, py = cx + rm * math.cos(a), cy + rm * math.sin(a)
        tx, ty = -math.sin(a), math.cos(a)  # clockwise tangent (y down)
        nx, ny = math.cos(a), math.sin(a)
        hw = t * 1.25 + grow
        hl = t * 1.6 + grow * 1.6
        back = 0.6 * grow
        return c.poly([(px + nx * hw - tx * back, py + ny * hw - ty * back),
                       (px + tx * hl, py + ty * hl),
                       (px - nx * hw - tx * back, py - ny * hw - ty * back)])

    segs = [(200, 330), (20, 150)]
    shape = union(*(ring(r, r - t, a0, a1) for a0, a1 in segs),
                  *(head(a1, 0) for _, a1 in segs))
    c.fill(shape, GREEN_OUTLINE)
    inner = union(*(ring(r - lw, r - t + lw, a0 + 4, a1) for a0, a1 in segs),
                  *(head(a1, -lw * 1.5) for _, a1 in segs))
    c.fill(inner, c.vgrad(GREEN_TOP, GREEN_BOTTOM, cy - r, cy + r))


# ------------------------------------------------------------------ icons --
ICON_SIZES = (16, 24, 32, 48)


def scaled(s, box32, overrides):
    """The box of a 32-pixel design at size s, unless a size has its own."""
    if s in overrides:
        return overrides[s]
    k = s / 32
    x, y, w, h = box32
    x0, y0 = round(x * k), round(y * k)
    return (x0, y0, round((x + w) * k) - x0, round((y + h) * k) - y0)


def new_icon(s):
    return Canvas(s, s, lw=max(1, s // 64))


def icon_main(s):
    c = new_icon(s)
    usb_stick(c, *scaled(s, (3, 1, 15, 29), {16: (1, 0, 8, 15), 24: (2, 1, 11, 21)}))
    c.overlay(padlock, *scaled(s, (14, 12, 17, 19), {16: (7, 6, 9, 10), 24: (10, 9, 13, 15)}))
    return c.result()


def icon_vault_drive(s):
    c = new_icon(s)
    usb_stick_h(c, *scaled(s, (0, 4, 32, 14), {16: (0, 2, 16, 8), 24: (0, 3, 24, 11)}))
    c.overlay(padlock, *scaled(s, (14, 12, 17, 19), {16: (7, 6, 9, 10), 24: (10, 9, 13, 15)}))
    return c.result()


def icon_drive(s):
    c = new_icon(s)
    usb_stick(c, *scaled(s, (9, 1, 14, 30), {16: (4, 0, 8, 16), 24: (7, 1, 10, 22)}))
    return c.result()


def icon_folder(s):
    c = new_icon(s)
    folder(c, *scaled(s, (1, 4, 30, 24), {16: (0, 2, 16, 13), 24: (1, 3, 22, 18)}))
    return c.result()


def icon_folder_open(s):
    c = new_icon(s)
    folder(c, *scaled(s, (1, 4, 30, 24), {16: (0, 2, 16, 13), 24: (1, 3, 22, 18)}),
           opened=True)
    return c.result()


def icon_folder_locked(s):
    c = new_icon(s)
    folder(c, *scaled(s, (0, 3, 28, 22), {16: (0, 1, 14, 12), 24: (0, 2, 21, 17)}))
    c.overlay(padlock, *scaled(s, (16, 14, 15, 17), {16: (8, 7, 8, 9), 24: (12, 10, 11, 13)}))
    return c.result()


def icon_document(s):
    c = new_icon(s)
    document(c, *scaled(s, (5, 1, 22, 30), {16: (2, 0, 12, 16), 24: (4, 1, 16, 22)}))
    return c.result()


def icon_file_locked(s, opened=False):
    c = new_icon(s)
    document(c, *scaled(s, (2, 1, 21, 28), {16: (1, 0, 11, 14), 24: (2, 1, 15, 20)}))
    c.overlay(padlock, *scaled(s, (15, 12, 16, 19), {16: (7, 6, 9, 10), 24: (11, 9, 12, 15)}),
            opened=opened)
    return c.result()


def icon_key(s):
    c = new_icon(s)
    key(c, *scaled(s, (1, 7, 30, 18), {16: (0, 3, 16, 10), 24: (0, 5, 24, 14)}))
    return c.result()


def icon_padlock(s):
    c = new_icon(s)
    padlock(c, *scaled(s, (5, 1, 22, 30), {16: (2, 0, 12, 16), 24: (4, 1, 16, 22)}))
    return c.result()


# Icon groups by resource id. The groups are enumerated in id order, which the
# file-type registration relies on (index 9 must be the main icon, 145).
ICONS = [
    # 130 comes first, so the shell shows it for the executable and, through
    # the drive's autorun entry, for the drive: the same picture as 145.
    (130, "app.ico", icon_main, True),
    (131, "folder.ico", icon_folder, False),
    (132, "folder_locked.ico", icon_folder_locked, False),
    (133, "folder_open.ico", icon_folder_open, False),
    (134, "file_locked.ico", icon_file_locked, False),
    (139, "file_unlocked.ico", lambda s: icon_file_locked(s, opened=True), False),
    (140, "key.ico", icon_key, False),
    (141, "drive.ico", icon_drive, False),
    (144, "vault_drive.ico", icon_vault_drive, False),
    (145, "main.ico", icon_main, True),
    (146, "padlock.ico", icon_padlock, False),
    (324, "document.ico", icon_document, False),
]


# --------------------------------------------------------------- encoders --
def _dib_with_mask(im):
    """BITMAPINFOHEADER, bottom-up BGRA pixels and the 1-bit AND mask."""
    w, h = im.size
    rgba = im.convert("RGBA")
    header = struct.pack("<IiiHHIIiiII", 40, w, h * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    px = rgba.load()
    colour = bytearray()
    mask = bytearray()
    stride = ((w + 31) // 32) * 4
    for yy in range(h - 1, -1, -1):
        row_mask = bytearray(stride)
        for xx in range(w):
            r, g, b, a = px[xx, yy]
            if a == 0:
                r = g = b = 0
            colour += bytes((b, g, r, a))
            if a < 128:
                row_mask[xx // 8] |= 0x80 >> (xx % 8)
        mask += row_mask
    return header + bytes(colour) + bytes(mask)


def write_ico(path, images, hotspot=None):
    """An .ico (or, with a hotspot, a .cur) holding the given RGBA images."""
    blobs = []
    for im in images:
        if im.size[0] >= 256:
            buf = io.BytesIO()
            im.save(buf, "PNG", optimize=True)
            blobs.append(buf.getvalue())
        else:
            blobs.append(_dib_with_mask(im))
    kind = 2 if hotspot else 1
    out = bytearray(struct.pack("<HHH", 0, kind, len(images)))
    offset = 6 + 16 * len(images)
    for im, blob in zip(images, blobs):
        w, h = im.size
        f1, f2 = hotspot if hotspot else (1, 32)
        out += struct.pack("<BBBBHHII", w % 256, h % 256, 0, 0, f1, f2,
                           len(blob), offset)
        offset += len(blob)
    for blob in blobs:
        out += blob
    with open(path, "wb") as f:
        f.write(out)


def write_bmp(path, im):
    im.convert("RGB").save(path, "BMP")


# ---------------------------------------------------------------- cursors --
# The system's arrow, pixel for pixel: B outline, W fill. Hotspot at its tip.
ARROW = [
    "B",
    "BB",
    "BWB",
    "BWWB",
    "BWWWB",
    "BWWWWB",
    "BWWWWWB",
    "BWWWWWWB",
    "BWWWWWWWB",
    "BWWWWWWWWB",
    "BWWWWWWWWWB",
    "BWWWWWWBBBBB",
    "BWWWBWWB",
    "BWWBBWWB",
    "BWB  BWWB",
    "BB   BWWB",
    "B     BWWB",
    "      BWWB",
    "       BB",
]


def cursor_image(badge):
    c = Canvas(32, 32)
    badge(c)
    img = c.result()
    px = img.load()
    for yy, row in enumerate(ARROW):
        for xx, ch in enumerate(row):
            if ch == "B":
                px[xx, yy] = BLACK + (255,)
            elif ch == "W":
                px[xx, yy] = WHITE + (255,)
    return img


def badge_files(c):
    document(c, 16, 13, 13, 17)


def badge_folders(c):
    folder(c, 12, 16, 19, 14)


def badge_both(c):
    document(c, 18, 10, 11, 14)
    c.overlay(folder, 11, 18, 17, 13)


CURSORS = [
    (155, "drag_files.cur", badge_files),
    (160, "drag_both.cur", badge_both),
    (161, "drag_folders.cur", badge_folders),
]


# ---------------------------------------------------------------- toolbar --
# The toolbar is drawn at 100, 150 and 200 %: the program picks the set
# nearest its window's DPI (96, 144, 192) so that nothing is stretched.
# Resource ids of the larger sets are those of the 100 % pictures plus these.
SCALES = ((1, "", 0), (1.5, "_150", 3000), (2, "_200", 4000))


def px(v, k):
    return round(v * k)


def bar_background(w, k=1):
    h = px(BAR_HEIGHT, k)
    line = max(1, round(k))
    img = Image.new("RGB", (w, h))
    d = ImageDraw.Draw(img)
    for yy in range(h - line):
        d.line([(0, yy), (w - 1, yy)], fill=_lerp(BAR_TOP, BAR_BOTTOM, yy / (h - line - 1)))
    d.rectangle([0, 0, w - 1, line - 1], fill=WHITE)
    d.rectangle([0, h - line, w - 1, h - 1], fill=BAR_LINE)
    return img


def caption_font(size=10):
    return ImageFont.truetype(os.path.join(FONT_DIR, "DejaVuSansCondensed.ttf"), size)


def draw_caption(img, text, y_top, k=1):
    """Centred caption; the hot outline runs along columns 0 and 50."""
    d = ImageDraw.Draw(img)
    font = caption_font(px(10, k))
    x0, _, x1, _ = d.textbbox((0, 0), text, font=font)
    x = (img.size[0] - (x1 - x0)) // 2 - x0
    d.text((x, y_top), text, font=font, fill=(24, 36, 56))


def glyph_create(c):
    folder(c, 1, 4, 20, 16)
    c.overlay(badge_plus, 18, 17, 10)


def glyph_encrypt(c):
    document(c, 2, 1, 15, 20)
    c.overlay(padlock, 11, 9, 12, 14)


def glyph_decrypt(c):
    document(c, 2, 1, 15, 20)
    c.overlay(padlock, 11, 9, 12, 14, opened=True)


def glyph_decrypt_to(c):
    folder(c, 0, 7, 19, 15, opened=True)
    c.overlay(padlock, 12, 2, 12, 14, opened=True)


def glyph_open(c):
    document(c, 2, 1, 15, 20)
    c.overlay(badge_play, 17, 16, 12)


def glyph_delete(c):
    badge_cross(c, 12, 12, 19)


def glyph_refresh(c):
    refresh_arrows(c, 12, 12, 11, 4)


# Toolbar buttons by bitmap id: file, caption, glyph.
BUTTONS = [
    (147, "tb_create.bmp", "Create", glyph_create),
    (144, "tb_encrypt.bmp", "Encrypt", glyph_encrypt),
    (145, "tb_decrypt.bmp", "Decrypt", glyph_decrypt),
    (101, "tb_decrypt_to.bmp", "Decrypt to", glyph_decrypt_to),
    (146, "tb_open.bmp", "Open", glyph_open),
    (152, "tb_delete.bmp", "Delete", glyph_delete),
    (153, "tb_refresh.bmp", "Refresh", glyph_refresh),
]


def toolbar_button(caption, glyph, k=1):
    img = bar_background(px(50, k), k)
    c = Canvas(24, 24, k=k)
    glyph(c)
    img.paste(c.result(), (px(13, k), px(4, k)), c.result())
    draw_caption(img, caption, px(29, k), k)
    return img


def toolbar_end(k=1):
    """The right-hand end of the strip: the program's mark and name."""
    img = bar_background(px(256, k), k)
    mark = icon_main(px(32, k))
    img.paste(mark, (px(214, k), px(7, k)), mark)
    d = ImageDraw.Draw(img)
    bold = ImageFont.truetype(os.path.join(FONT_DIR, "DejaVuSans-Bold.ttf"), px(18, k))
    small = ImageFont.truetype(os.path.join(FONT_DIR, "DejaVuSans.ttf"), px(10, k))
    for text, font, y, colour in (("Vaultkeep", bold, 5, (29, 79, 145)),
                                  ("Personal Edition", small, 27, (84, 100, 122))):
        right = d.textbbox((0, 0), text, font=font)[2]
        d.text((px(206, k) - right, px(y, k)), text, font=font, fill=colour)
    return img


# ------------------------------------------------------------------- main --
def main():
    for _, name, draw, big in ICONS:
        sizes = ICON_SIZES + ((256,) if big else ())
        write_ico(os.path.join(HERE, name), [draw(s) for s in sizes])
    for _, name, badge in CURSORS:
        write_ico(os.path.join(HERE, name), [cursor_image(badge)], hotspot=(0, 0))
    for k, suffix, _ in SCALES:
        for _, name, caption, glyph in BUTTONS:
            write_bmp(os.path.join(HERE, name.replace(".bmp", suffix + ".bmp")),
                      toolbar_button(caption, glyph, k))
        # The strip is one gradient repeated across; the larger sets carry a
        # short piece of it, which the program tiles.
        width = 1400 if k == 1 else px(16, k)
        write_bmp(os.path.join(HERE, "tb_background" + suffix + ".bmp"), bar_background(width, k))
        write_bmp(os.path.join(HERE, "tb_end" + suffix + ".bmp"), toolbar_end(k))


if __name__ == "__main__":
    main()
