#!/usr/bin/python3
"""Draws the interface's atlases and backgrounds from their description, ui-art.txt beside this script.

For each atlas block of the description it lays the sprites out in rows (a clear unit between
neighbours, so that no filtered edge reaches another sprite), draws each one at SCALE texels an
atlas unit (shapes drawn four times finer and reduced, so edges are smooth) in the palette the
description names, and writes into the resources folder it is given (the build's copy of Scenes/resources):
  - <atlas>.png: the atlas's texture (its tEXt "Comment" says which script wrote it), and
  - <atlas>.atlas: the sprite table (name, rectangle and nine-slice border in atlas units) with
    texture="<atlas>.png" and the atlas's pixelSize (the interface units an atlas unit is drawn at),
    which the bundle writer reads (Runtime/TextureSource/AtlasSource.h).
Each background block writes a ".texture" source of hex rows (bilinear, small: it is stretched over
the screen). The outlines of letters are the DejaVu Sans Bold face of Debian's fonts-dejavu-core,
found through fontconfig (fc-match). Nothing is copied from another picture.

The build runs it (the game-sources target, Tools/SerializedFileTool/CMakeLists.txt) with Debian's
Python and Pillow (python3-pil, Tools/setup.sh) into its copy of the scenes; nothing it writes is
committed. To look at the atlases, write them anywhere:
    /usr/bin/python3 Samples/Game/Tools/make-ui-art.py /tmp/art

Description lines ('#' lines before a block are copied into the file it writes):
    colour NAME #rrggbb                        a palette entry; colours are names or #rrggbb[aa]
    atlas PATH material=FILE name=NAME width=W [pixelSize=P]
                                               an atlas (PATH under Scenes/resources), W atlas units
                                               wide, each drawn P interface units (1 when left out)
    NAME WxH [border=l,r,t,b] KIND ARGS...     one sprite of the atlas above
    background PATH WxH KIND ARGS...           a background texture of WxH texels
Sprite kinds: button C, window C, tab C, panel C, plate C, bar C, track C, frame C, rarity N,
gem C, badge TEXT C, letter TEXT C, icon SHAPE [C], portrait C [TEXT], flag CODE, flat C,
gradient C1 C2. Background kinds: title, home.
"""
import math
import os
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFont, PngImagePlugin

HERE = os.path.dirname(os.path.abspath(__file__))
DESCRIPTION = os.path.join(HERE, 'ui-art.txt')
WRITTEN = 'Written by Samples/Game/Tools/make-ui-art.py from ui-art.txt: edit those, not this file.'
SCALE = 4        # texels an atlas unit in the atlases' textures
FINE = 4         # drawn this much finer, then reduced
GAP = 1          # clear units between sprites
VARIANTS = '_Fade,_OutlineColor'
RARITY = ['slate', 'grey', 'green', 'blue', 'purple', 'gold']


def fail(where, reason):
    sys.exit('ui-art.txt line %d: %s' % (where, reason))


def font_file():
    try:
        path = subprocess.run(['fc-match', '-f', '%{file}', 'DejaVu Sans:bold'], check=True, capture_output=True,
                              text=True).stdout.strip()
    except (OSError, subprocess.CalledProcessError) as error:
        sys.exit('fc-match found no DejaVu Sans Bold (fonts-dejavu-core, fontconfig): %s' % error)
    return path


FONT = font_file()


class Palette:
    def __init__(self):
        self.names = {'clear': (0, 0, 0, 0), 'white': (255, 255, 255, 255), 'black': (0, 0, 0, 255)}

    def __call__(self, text, line=0):
        if text in self.names:
            return self.names[text]
        if text.startswith('#') and len(text) in (7, 9):
            try:
                values = [int(text[i:i + 2], 16) for i in range(1, len(text), 2)]
            except ValueError:
                values = None
            if values:
                return tuple(values + [255] * (4 - len(values)))
        fail(line, "'%s' is neither a palette colour nor #rrggbb[aa]" % text)


def shade(colour, amount):
    """Lighter toward white for amount > 0, darker toward black for amount < 0."""
    r, g, b, a = colour
    if amount >= 0:
        return (int(r + (255 - r) * amount), int(g + (255 - g) * amount), int(b + (255 - b) * amount), a)
    k = 1 + amount
    return (int(r * k), int(g * k), int(b * k), a)


class Canvas:
    """One sprite drawn FINE times finer than its texels; u is one atlas unit in fine texels."""

    def __init__(self, w, h, palette):
        self.u = SCALE * FINE
        self.w, self.h = w * self.u, h * self.u
        self.image = Image.new('RGBA', (self.w, self.h), (0, 0, 0, 0))
        self.draw = ImageDraw.Draw(self.image)
        self.p = palette
        self.ink = palette('ink')

    def result(self):
        return self.image.resize((self.w // FINE, self.h // FINE), Image.LANCZOS)

    def gradient_box(self, box, top, bottom, radius, open_bottom=0):
        x0, y0, x1, y1 = [int(v) for v in box]
        fill = Image.new('RGBA', (self.w, self.h), (0, 0, 0, 0))
        d = ImageDraw.Draw(fill)
        for y in range(y0, y1 + 1):
            t = (y - y0) / max(1, y1 - y0)
            d.line([(x0, y), (x1, y)], fill=tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(4)))
        mask = Image.new('L', (self.w, self.h), 0)
        ImageDraw.Draw(mask).rounded_rectangle((x0, y0, x1, y1 + open_bottom), radius=int(radius), fill=255)
        self.image.paste(fill, (0, 0), mask)

    def body(self, colour, radius, outline=0.5, gloss=True, flat_bottom=False):
        """A rounded body with an outline; flat_bottom runs its sides off the bottom edge (a tab)."""
        u = self.u
        o = outline * u
        r = radius * u
        extra = int(r) + 1 if flat_bottom else 0
        self.draw.rounded_rectangle((0, 0, self.w - 1, self.h - 1 + extra), radius=int(r), fill=self.ink)
        self.gradient_box((o, o, self.w - 1 - o, self.h - 1 - o), shade(colour, 0.25), shade(colour, -0.25),
                          max(0, r - o), extra)
        if gloss:
            # A highlight along the top edge and a shadow along the bottom.
            self.draw.rounded_rectangle((o * 2, o * 1.6, self.w - 1 - o * 2, o * 2.4), radius=int(o * 0.4),
                                        fill=shade(colour, 0.55))
            if not flat_bottom:
                self.draw.rounded_rectangle((o * 2, self.h - 1 - o * 2.2, self.w - 1 - o * 2, self.h - 1 - o * 1.6),
                                            radius=int(o * 0.3), fill=shade(colour, -0.45))

    def text(self, text, colour, height=0.75, stroke=True):
        size = max(8, int(self.h * height))
        font = ImageFont.truetype(FONT, size)
        while size > 8:
            box = self.draw.textbbox((0, 0), text, font=font, stroke_width=size // 10 if stroke else 0)
            if box[2] - box[0] <= self.w * 0.86:
                break
            size = int(size * 0.9)
            font = ImageFont.truetype(FONT, size)
        sw = size // 10 if stroke else 0
        box = self.draw.textbbox((0, 0), text, font=font, stroke_width=sw)
        x = (self.w - (box[2] - box[0])) / 2 - box[0]
        y = (self.h - (box[3] - box[1])) / 2 - box[1]
        self.draw.text((x, y), text, font=font, fill=colour, stroke_width=sw, stroke_fill=self.ink)

    def star(self, cx, cy, radius, colour):
        points = []
        for i in range(10):
            a = -math.pi / 2 + i * math.pi / 5
            r = radius if i % 2 == 0 else radius * 0.45
            points.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        self.draw.polygon(points, fill=colour, outline=self.ink, width=max(1, int(radius * 0.12)))


def draw_sprite(kind, args, w, h, border, palette, line):
    c = Canvas(w, h, palette)
    u, W, H, ink = c.u, c.w, c.h, c.ink
    col = (lambda i: palette(args[i], line)) if args else None
    # Nine-sliced sprites keep their corners inside the border.
    corner = min(border[0:2] + border[2:4]) if any(border) else min(w, h) / 2
    corner = max(0.5, min(corner * 0.7, min(w, h) / 2 - 0.25))
    s = min(W, H)

    if kind == 'button':
        c.body(col(0), corner)
    elif kind == 'window':
        base = col(0)
        c.body(shade(base, -0.35), corner, outline=0.5, gloss=False)
        o = u * 1.0
        c.gradient_box((o, o, W - 1 - o, H - 1 - o), shade(base, 0.1), shade(base, -0.2), max(1, corner * u - o))
        c.draw.rounded_rectangle((o, o, W - 1 - o, H - 1 - o), radius=int(max(1, corner * u - o)),
                                 outline=shade(base, 0.45), width=max(1, int(u * 0.25)))
    elif kind == 'tab':
        c.body(col(0), corner, flat_bottom=True)
    elif kind == 'panel':
        c.body(col(0), corner * 0.8, outline=0.4, gloss=False)
    elif kind == 'plate':
        c.body(col(0), min(w, h) * 0.2, outline=0.5, gloss=True)
    elif kind == 'bar':
        c.body(col(0), min(w, h) / 2 - 0.1 if not any(border) else corner, outline=0.3, gloss=True)
    elif kind == 'track':
        c.draw.rounded_rectangle((0, 0, W - 1, H - 1), radius=int(corner * u), fill=ink)
        c.gradient_box((u * 0.4, u * 0.4, W - 1 - u * 0.4, H - 1 - u * 0.4), shade(col(0), -0.3), col(0),
                       corner * u - u * 0.4)
    elif kind == 'frame':
        t = max(u * 0.6, s * 0.12)
        c.draw.rounded_rectangle((0, 0, W - 1, H - 1), radius=int(corner * u), outline=ink, width=int(t + u * 0.3))
        c.draw.rounded_rectangle((u * 0.15, u * 0.15, W - 1 - u * 0.15, H - 1 - u * 0.15),
                                 radius=int(corner * u), outline=col(0), width=int(t))
    elif kind == 'rarity':
        n = int(args[0])
        colour = palette(RARITY[max(0, min(5, n))], line)
        t = s * 0.13
        c.draw.rounded_rectangle((0, 0, W - 1, H - 1), radius=int(s * 0.18), outline=ink, width=int(t + u * 0.3))
        c.draw.rounded_rectangle((u * 0.15, u * 0.15, W - 1 - u * 0.15, H - 1 - u * 0.15), radius=int(s * 0.18),
                                 outline=colour, width=int(t))
        c.draw.line((t * 1.2, t * 1.2, W * 0.35, t * 1.2), fill=shade(colour, 0.6), width=max(1, int(t * 0.3)))
        pips = max(1, n)
        r = min(W / (pips * 2.6 + 1), H * 0.1)
        for i in range(pips):
            cx = W / 2 + (i - (pips - 1) / 2) * r * 2.4
            c.star(cx, H - t * 0.55, r, palette('gold', line) if n >= 1 else colour)
    elif kind == 'gem':
        colour = col(0)
        cx, cy, rx, ry = W / 2, H / 2, W * 0.42, H * 0.46
        c.draw.polygon([(cx, cy - ry), (cx + rx, cy), (cx, cy + ry), (cx - rx, cy)], fill=colour, outline=ink,
                       width=max(1, int(s * 0.08)))
        c.draw.polygon([(cx, cy - ry * 0.7), (cx + rx * 0.45, cy), (cx, cy - ry * 0.05), (cx - rx * 0.45, cy)],
                       fill=shade(colour, 0.5))
    elif kind == 'badge':
        colour = palette(args[1], line)
        c.draw.ellipse((0, 0, W - 1, H - 1), fill=ink)
        c.draw.ellipse((u * 0.4, u * 0.4, W - 1 - u * 0.4, H - 1 - u * 0.4), fill=colour)
        c.draw.ellipse((W * 0.22, H * 0.1, W * 0.78, H * 0.35), fill=shade(colour, 0.3))
        c.text(args[0], palette('white'), 0.62)
    elif kind == 'letter':
        c.text(args[0], palette(args[1], line), 0.9)
    elif kind == 'icon':
        draw_icon(c, args[0], palette(args[1], line) if len(args) > 1 else None, line)
    elif kind == 'portrait':
        colour = col(0)
        c.draw.rounded_rectangle((0, 0, W - 1, H - 1), radius=int(s * 0.16), fill=ink)
        c.gradient_box((u * 0.4, u * 0.4, W - 1 - u * 0.4, H - 1 - u * 0.4), shade(colour, 0.35), shade(colour, -0.2),
                       s * 0.12)
        body = shade(colour, -0.55)
        c.draw.ellipse((W * 0.14, H * 0.62, W * 0.86, H * 1.25), fill=body)
        c.draw.ellipse((W * 0.3, H * 0.2, W * 0.7, H * 0.62), fill=body)
        c.draw.ellipse((W * 0.36, H * 0.3, W * 0.46, H * 0.4), fill=shade(colour, 0.6))
        c.draw.rounded_rectangle((0, 0, W - 1, H - 1), radius=int(s * 0.16), outline=ink, width=int(u * 0.4))
        if len(args) > 1:
            size = ImageFont.truetype(FONT, int(H * 0.34))
            c.draw.text((W * 0.1, H * 0.04), args[1], font=size, fill=palette('white'), stroke_width=int(H * 0.03),
                        stroke_fill=ink)
    elif kind == 'flag':
        draw_flag(c, args[0], line)
    elif kind == 'flat':
        c.draw.rectangle((0, 0, W, H), fill=col(0))
    elif kind == 'gradient':
        c.gradient_box((0, 0, W - 1, H - 1), col(0), col(1), 0)
    elif kind == 'hand':
        colour = col(0)
        c.draw.rounded_rectangle((W * 0.38, 0, W * 0.62, H * 0.6), radius=int(W * 0.12), fill=colour, outline=ink,
                                 width=int(u * 0.4))
        c.draw.rounded_rectangle((W * 0.1, H * 0.45, W * 0.9, H - 1), radius=int(W * 0.25), fill=colour, outline=ink,
                                 width=int(u * 0.4))
    else:
        fail(line, "'%s' is not a sprite kind" % kind)
    return c.result()


def draw_icon(c, shape, colour, line):
    p, W, H, u, ink = c.p, c.w, c.h, c.u, c.ink
    s = min(W, H)
    ox, oy = (W - s) / 2, (H - s) / 2
    lw = max(1, int(s * 0.07))

    def box(x0, y0, x1, y1):
        return (ox + x0 * s, oy + y0 * s, ox + x1 * s, oy + y1 * s)

    if shape == 'coin':
        gold = colour or p('gold')
        c.draw.ellipse(box(0.06, 0.06, 0.94, 0.94), fill=shade(gold, -0.3), outline=ink, width=lw)
        c.draw.ellipse(box(0.16, 0.12, 0.84, 0.8), fill=gold)
        c.draw.ellipse(box(0.3, 0.24, 0.7, 0.68), outline=shade(gold, -0.35), width=lw)
        c.draw.ellipse(box(0.26, 0.18, 0.44, 0.32), fill=shade(gold, 0.6))
    elif shape == 'gem':
        gem = colour or p('sky')
        pts = [(0.5, 0.08), (0.9, 0.38), (0.5, 0.94), (0.1, 0.38)]
        c.draw.polygon([(ox + x * s, oy + y * s) for x, y in pts], fill=gem, outline=ink, width=lw)
        c.draw.polygon([(ox + x * s, oy + y * s) for x, y in [(0.5, 0.08), (0.9, 0.38), (0.5, 0.38)]],
                       fill=shade(gem, 0.45))
        c.draw.polygon([(ox + x * s, oy + y * s) for x, y in [(0.1, 0.38), (0.5, 0.38), (0.5, 0.94)]],
                       fill=shade(gem, -0.3))
    elif shape == 'stamina':
        green = colour or p('green')
        pts = [(0.58, 0.04), (0.18, 0.56), (0.46, 0.56), (0.38, 0.96), (0.84, 0.4), (0.54, 0.4)]
        c.draw.polygon([(ox + x * s, oy + y * s) for x, y in pts], fill=green, outline=ink, width=lw)
    elif shape == 'points':
        c.star(W / 2, H / 2 + s * 0.04, s * 0.46, colour or p('pink'))
    elif shape == 'star':
        c.star(W / 2, H / 2 + s * 0.04, s * 0.46, colour or p('gold'))
    elif shape == 'potion':
        liquid = colour or p('red')
        c.draw.rounded_rectangle(box(0.38, 0.06, 0.62, 0.32), radius=int(s * 0.04), fill=p('paper'), outline=ink,
                                 width=lw)
        c.draw.ellipse(box(0.14, 0.26, 0.86, 0.94), fill=p('paper'), outline=ink, width=lw)
        c.draw.chord(box(0.2, 0.32, 0.8, 0.88), 0, 180, fill=liquid)
        c.draw.ellipse(box(0.28, 0.38, 0.4, 0.5), fill=(255, 255, 255, 200))
    elif shape == 'crystal':
        tone = colour or p('teal')
        for x0, h0, k in ((0.14, 0.45, -0.2), (0.58, 0.4, -0.1), (0.34, 0.1, 0.15)):
            pts = [(x0 + 0.14, h0), (x0 + 0.28, h0 + 0.15), (x0 + 0.28, 0.9), (x0, 0.9), (x0, h0 + 0.15)]
            c.draw.polygon([(ox + x * s, oy + y * s) for x, y in pts], fill=shade(tone, k), outline=ink, width=lw)
    elif shape == 'sword':
        metal = colour or p('silver')
        c.draw.polygon([(ox + x * s, oy + y * s) for x, y in [(0.82, 0.06), (0.94, 0.18), (0.4, 0.72), (0.28, 0.6)]],
                       fill=metal, outline=ink, width=lw)
        c.draw.line((ox + 0.2 * s, oy + 0.54 * s, ox + 0.46 * s, oy + 0.8 * s), fill=p('gold'), width=int(s * 0.1))
        c.draw.line((ox + 0.3 * s, oy + 0.7 * s, ox + 0.1 * s, oy + 0.9 * s), fill=p('brown'), width=int(s * 0.12))
    elif shape == 'shield':
        tone = colour or p('blue')
        pts = [(0.12, 0.12), (0.5, 0.04), (0.88, 0.12), (0.84, 0.56), (0.5, 0.95), (0.16, 0.56)]
        c.draw.polygon([(ox + x * s, oy + y * s) for x, y in pts], fill=tone, outline=ink, width=lw)
        c.draw.line((ox + 0.5 * s, oy + 0.14 * s, ox + 0.5 * s, oy + 0.82 * s), fill=shade(tone, 0.5), width=lw)
    elif shape in ('lock', 'unlock'):
        tone = colour or p('gold')
        shackle = box(0.26, 0.06, 0.74, 0.6) if shape == 'lock' else box(0.4, 0.0, 0.88, 0.54)
        c.draw.arc(shackle, 180, 360, fill=ink, width=int(s * 0.16))
        c.draw.arc(shackle, 180, 360, fill=p('silver'), width=int(s * 0.08))
        c.draw.rounded_rectangle(box(0.16, 0.4, 0.84, 0.94), radius=int(s * 0.1), fill=tone, outline=ink, width=lw)
        c.draw.ellipse(box(0.44, 0.56, 0.56, 0.7), fill=ink)
    elif shape in ('check', 'check-off'):
        c.draw.rounded_rectangle(box(0.04, 0.04, 0.96, 0.96), radius=int(s * 0.18), fill=p('paper'), outline=ink,
                                 width=lw)
        if shape == 'check':
            tick = [(ox + x * s, oy + y * s) for x, y in [(0.2, 0.52), (0.42, 0.74), (0.82, 0.26)]]
            c.draw.line(tick, fill=ink, width=int(s * 0.2), joint='curve')
            c.draw.line(tick, fill=colour or p('green'), width=int(s * 0.11), joint='curve')
    elif shape == 'knob':
        tone = colour or p('paper')
        c.draw.ellipse(box(0.04, 0.04, 0.96, 0.96), fill=shade(tone, -0.25), outline=ink, width=lw)
        c.draw.ellipse(box(0.16, 0.1, 0.84, 0.78), fill=tone)
    elif shape == 'arrow':
        tone = colour or p('white')
        pts = [(0.5, 0.06), (0.92, 0.5), (0.66, 0.5), (0.66, 0.94), (0.34, 0.94), (0.34, 0.5), (0.08, 0.5)]
        c.draw.polygon([(ox + x * s, oy + y * s) for x, y in pts], fill=tone, outline=ink, width=lw)
    elif shape == 'question':
        c.text('?', colour or p('white'), 0.9)
    elif shape == 'heart':
        tone = colour or p('red')
        c.draw.ellipse(box(0.08, 0.14, 0.52, 0.58), fill=tone)
        c.draw.ellipse(box(0.48, 0.14, 0.92, 0.58), fill=tone)
        c.draw.polygon([(ox + x * s, oy + y * s) for x, y in [(0.1, 0.44), (0.9, 0.44), (0.5, 0.9)]], fill=tone)
    elif shape == 'shine':
        c.draw.ellipse(box(0.0, 0.0, 1.0, 1.0), fill=(255, 255, 255, 160))
        c.draw.ellipse(box(0.25, 0.25, 0.75, 0.75), fill=(255, 255, 255, 255))
    else:
        fail(line, "'%s' is not an icon shape" % shape)


def draw_flag(c, code, line):
    p, W, H, d = c.p, c.w, c.h, c.draw
    red, blue, white, ink = p('red'), p('navy'), p('white'), c.ink
    if code == 'jp':
        d.rectangle((0, 0, W, H), fill=white)
        r = H * 0.28
        d.ellipse((W / 2 - r, H / 2 - r, W / 2 + r, H / 2 + r), fill=red)
    elif code == 'us':
        for i in range(7):
            d.rectangle((0, i * H / 7, W, (i + 1) * H / 7), fill=red if i % 2 == 0 else white)
        d.rectangle((0, 0, W * 0.45, H * 4 / 7), fill=blue)
        for i in range(3):
            for j in range(2):
                x, y, r = W * (0.08 + i * 0.14), H * (0.14 + j * 0.28), H * 0.05
                d.ellipse((x - r, y - r, x + r, y + r), fill=white)
    elif code == 'fr':
        for i, colour in enumerate((blue, white, red)):
            d.rectangle((i * W / 3, 0, (i + 1) * W / 3, H), fill=colour)
    elif code == 'it':
        for i, colour in enumerate((p('green'), white, red)):
            d.rectangle((i * W / 3, 0, (i + 1) * W / 3, H), fill=colour)
    elif code == 'de':
        for i, colour in enumerate((p('black'), red, p('gold'))):
            d.rectangle((0, i * H / 3, W, (i + 1) * H / 3), fill=colour)
    elif code == 'gb':
        d.rectangle((0, 0, W, H), fill=blue)
        d.line((0, 0, W, H), fill=white, width=int(H * 0.2))
        d.line((0, H, W, 0), fill=white, width=int(H * 0.2))
        d.line((0, 0, W, H), fill=red, width=int(H * 0.07))
        d.line((0, H, W, 0), fill=red, width=int(H * 0.07))
        d.rectangle((W * 0.42, 0, W * 0.58, H), fill=white)
        d.rectangle((0, H * 0.36, W, H * 0.64), fill=white)
        d.rectangle((W * 0.46, 0, W * 0.54, H), fill=red)
        d.rectangle((0, H * 0.42, W, H * 0.58), fill=red)
    elif code == 'un':
        d.rectangle((0, 0, W, H), fill=p('grey'))
        c.text('?', white, 0.8)
    else:
        fail(line, "'%s' is not a flag" % code)
    d.rectangle((0, 0, W - 1, H - 1), outline=ink, width=int(c.u * 0.4))


def draw_background(kind, w, h, palette, line):
    fine = 4
    image = Image.new('RGBA', (w * fine, h * fine))
    d = ImageDraw.Draw(image)
    W, H = image.size

    def sky(top, bottom, to):
        for y in range(int(to)):
            t = y / max(1, to - 1)
            d.line([(0, y), (W, y)], fill=tuple(int(top[i] + (bottom[i] - top[i]) * t) for i in range(4)))

    if kind == 'title':
        sky(palette('night'), palette('dusk'), H)
        for i in range(40):
            x, y = (i * 37 % 97) / 97 * W, (i * 53 % 89) / 89 * H * 0.55
            d.ellipse((x - 2, y - 2, x + 2, y + 2), fill=(255, 255, 255, 120 + i * 3 % 120))
        d.ellipse((W * 0.68, H * 0.12, W * 0.84, H * 0.12 + W * 0.16), fill=palette('paper'))
        d.polygon([(0, H), (0, H * 0.62), (W * 0.25, H * 0.42), (W * 0.5, H * 0.66), (W * 0.72, H * 0.5),
                   (W, H * 0.7), (W, H)], fill=palette('navy'))
        d.polygon([(0, H), (0, H * 0.8), (W * 0.35, H * 0.7), (W * 0.7, H * 0.84), (W, H * 0.76), (W, H)],
                  fill=palette('dark'))
    elif kind == 'home':
        sky(palette('sky'), palette('paper'), H * 0.7)
        d.rectangle((0, H * 0.7, W, H), fill=palette('green'))
        d.ellipse((-W * 0.2, H * 0.55, W * 0.6, H * 1.2), fill=shade(palette('green'), 0.15))
        d.ellipse((W * 0.45, H * 0.6, W * 1.3, H * 1.3), fill=shade(palette('green'), -0.15))
        for x in (0.2, 0.5, 0.78):
            d.ellipse((W * (x - 0.08), H * 0.12, W * (x + 0.08), H * 0.22), fill=(255, 255, 255, 220))
            d.ellipse((W * (x - 0.04), H * 0.08, W * (x + 0.1), H * 0.2), fill=(255, 255, 255, 220))
    else:
        fail(line, "'%s' is not a background kind" % kind)
    return image.resize((w, h), Image.LANCZOS)


def layout(sprites, width, line):
    """Rows of sprites, tallest first, GAP clear units around each; the atlas's height."""
    x = y = row = 0
    for s in sorted(sprites, key=lambda s: (-s['h'], -s['w'], s['index'])):
        if s['w'] > width:
            fail(s['line'], "the sprite '%s' is wider than its atlas's %d units" % (s['name'], width))
        if x + s['w'] > width:
            x, y, row = 0, y + row + GAP, 0
        s['x'], s['y'] = x, y
        x += s['w'] + GAP
        row = max(row, s['h'])
    return y + row


def read_description():
    palette = Palette()
    blocks, comment, current = [], [], None
    for number, raw in enumerate(open(DESCRIPTION), 1):
        text = raw.rstrip('\n')
        words = text.split()
        if not words:
            if current is None:
                comment = []
            continue
        if text.startswith('#'):
            comment.append(text)
            continue
        if words[0] == 'colour':
            palette.names[words[1]] = palette(words[2], number)
            comment = []
        elif words[0] == 'atlas':
            settings = dict(word.split('=', 1) for word in words[2:])
            current = {'kind': 'atlas', 'path': words[1], 'comment': comment, 'sprites': [], 'line': number,
                       'material': settings['material'], 'name': settings['name'], 'width': int(settings['width']),
                       'pixelSize': settings.get('pixelSize', '1')}
            blocks.append(current)
            comment = []
        elif words[0] == 'background':
            w, h = (int(v) for v in words[2].split('x'))
            blocks.append({'kind': 'background', 'path': words[1], 'comment': comment, 'w': w, 'h': h,
                           'draw': words[3], 'line': number})
            current, comment = None, []
        else:
            if current is None:
                fail(number, 'a sprite before its atlas')
            w, h = (int(v) for v in words[1].split('x'))
            at = 2
            border = [0, 0, 0, 0]
            if words[at].startswith('border='):
                border = [int(v) for v in words[at][7:].split(',')]
                at += 1
            if any(s['name'] == words[0] for s in current['sprites']):
                fail(number, "the sprite '%s' is named twice" % words[0])
            current['sprites'].append({'name': words[0], 'w': w, 'h': h, 'border': border, 'kind': words[at],
                                       'args': words[at + 1:], 'line': number, 'index': len(current['sprites']),
                                       'comment': comment})
            comment = []
    return palette, blocks


def output(resources, path):
    """The file PATH under the resources folder, its folder made."""
    full = os.path.join(resources, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    return full


def write_atlas(block, palette, resources):
    width = block['width']
    height = layout(block['sprites'], width, block['line'])
    image = Image.new('RGBA', (width * SCALE, height * SCALE), (0, 0, 0, 0))
    for s in block['sprites']:
        picture = draw_sprite(s['kind'], s['args'], s['w'], s['h'], s['border'], palette, s['line'])
        image.paste(picture, (s['x'] * SCALE, s['y'] * SCALE))
    folder, stem = os.path.split(block['path'])
    texture = stem[:-len('.atlas')] + '-atlas.png'
    info = PngImagePlugin.PngInfo()
    info.add_text('Comment', WRITTEN)
    image.save(output(resources, os.path.join(folder, texture)), pnginfo=info)
    lines = ['# ' + WRITTEN] + block['comment']
    lines.append('atlas size=%dx%d pixelSize=%s material="%s" variants=%s name="%s" texture="%s"' %
                 (width, height, block['pixelSize'], block['material'], VARIANTS, block['name'], texture))
    for s in block['sprites']:
        lines += s['comment']
        border = ' border=%s' % ','.join(str(v) for v in s['border']) if any(s['border']) else ''
        lines.append('sprite %s %d,%d,%d,%d%s' % (s['name'], s['x'], s['y'], s['w'], s['h'], border))
    with open(output(resources, block['path']), 'w') as out:
        out.write('\n'.join(lines) + '\n')


def write_background(block, palette, resources):
    image = draw_background(block['draw'], block['w'], block['h'], palette, block['line'])
    name = os.path.splitext(os.path.basename(block['path']))[0]
    lines = ['# ' + WRITTEN] + block['comment']
    lines.append('Texture2D size=%dx%d format=RGBA32 mips=0 filter=1 wrap=1 name="%s"' % (block['w'], block['h'], name))
    pixels = image.load()
    for y in range(block['h'] - 1, -1, -1):   # the texture's rows from the bottom
        lines.append(' '.join('%02x%02x%02x%02x' % pixels[x, y] for x in range(block['w'])))
    with open(output(resources, block['path']), 'w') as out:
        out.write('\n'.join(lines) + '\n')


def main():
    if len(sys.argv) != 2:
        sys.exit('usage: make-ui-art.py RESOURCES (the folder the atlases and backgrounds are written into)')
    palette, blocks = read_description()
    for block in blocks:
        (write_atlas if block['kind'] == 'atlas' else write_background)(block, palette, sys.argv[1])


if __name__ == '__main__':
    main()
