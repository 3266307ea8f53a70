#!/usr/bin/env python3
"""Multiplies the interface geometry of scene and prefab sources by a factor, in place: object
positions (x and y), widget sizes, font sizes, box collider sizes and centres, grid cells, row
sizes, clip ranges, softness and offsets, position tweens' end points. Content laid out in the 128 x 80 frame
moves to the root's 1280 x 800 interface unit with a factor of 10 (Kits/NGUI/README.md says why).
In a .scene only the objects on a UI layer change; a prefab changes whole. An object with a scale of
its own (a layout kept in its own units, a model) moves with its parent and takes the factor into
its scale (x and y), and it and everything below it keep their numbers: the code that places
things in its units stays right. (Not for a button: the game's press feedback sets a button's scale
back to 1.)

--keep=NAME[,NAME...] keeps the objects of those names and everything below them as they are (the
templates a scaled layout copies, which are laid out in its units; a popup's world objects).

    python3 Samples/Game/Tools/scale-ui-units.py 10 Samples/Game/Scenes/resources/UI/Popups/Popup3.prefab
    python3 Samples/Game/Tools/scale-ui-units.py 10 --keep=UnitSlot,RevealIntro .../Popups/Popup34.prefab
"""
import re, sys

factor = float(sys.argv[1])
keep_names = set()
paths = []
for word in sys.argv[2:]:
    if word.startswith("--keep="):
        keep_names.update(word[len("--keep="):].split(","))
    else:
        paths.append(word)
INT_FIELDS = {"mWidth", "mHeight", "mFontSize", "sizeX", "sizeY", "itemSize", "cellWidth", "cellHeight"}
FLOAT_FIELDS = {"centerX", "centerY"}
VEC_FIELDS = {"mClipRange", "mClipSoftness", "mClipOffset", "from", "to"}

def num(v):
    x = float(v) * factor
    return str(int(round(x))) if abs(x - round(x)) < 1e-6 else ("%g" % x)

def conv_component(line):
    def rep(m):
        key, val = m.group(1), m.group(2)
        if key in INT_FIELDS or key in FLOAT_FIELDS:
            return " %s=%s" % (key, num(val))
        return m.group(0)
    line = re.sub(r" ([A-Za-z]+)=(-?[0-9.]+)(?=\s|$)", rep, line)
    def repv(m):
        key, prefix, vals = m.group(1), m.group(2), m.group(3)
        if key not in VEC_FIELDS:
            return m.group(0)
        # a scale, colour, alpha or turn tween's end points are no lengths
        if key in ("from", "to") and not line.startswith("+ TweenPosition"):
            return m.group(0)
        parts = vals.split(",")
        n = len(parts)
        # clip range/offset/softness: all components; positions from/to: x and y only
        out = [num(p) if (key.startswith("mClip") or i < 2) else p for i, p in enumerate(parts)]
        return " %s=%s%s" % (key, prefix, ",".join(out))
    line = re.sub(r" ([A-Za-z]+)=(vector:|\")?(-?[0-9.]+(?:,-?[0-9.]+)+)\"?", repv, line)
    return line

def conv_object(line):
    def rep(m):
        x, y, z = m.group(1), m.group(2), m.group(3)
        return "@%s,%s,%s" % (num(x), num(y), z)
    line = re.sub(r"@(-?[0-9.]+),(-?[0-9.]+),(-?[0-9.]+)", rep, line)
    def reps(m):
        parts = m.group(1).split(",")
        if len(parts) == 1:
            parts = parts * 3
        return " scale=%s" % ",".join([num(parts[0]), num(parts[1])] + parts[2:])
    return re.sub(r" scale=(-?[0-9.]+(?:,-?[0-9.]+)*)(?=\s|$)", reps, line)

def object_names(line):
    """The object's name and its parent's (None for a root or a prefab's copy)."""
    words = line.split()
    if not words or words[0] == "<":
        return None, None
    parent = words[1] if len(words) > 1 and not words[1].startswith(("@", "^")) and "=" not in words[1] else None
    return words[0], parent

for path in paths:
    scene = path.endswith(".scene")
    out, active = [], not scene
    kept = {}   # object name -> below an object that took the factor into its scale (the last of a name)
    for line in open(path).read().split("\n"):
        if line.startswith("#") or line.strip() == "":
            out.append(line); continue
        if line.startswith("+"):
            out.append(conv_component(line) if active else line)
        else:
            name, parent = object_names(line)
            below = kept.get(parent, False)
            if line.startswith("<"):
                below = kept.get(line.split()[2], False) if len(line.split()) > 2 else False
            on = (" layer=UI" in line) if scene else True
            scaled = re.search(r" scale=", line) is not None
            if name in keep_names:
                below = True
            if name is not None:
                kept[name] = below or (on and scaled)
            out.append(conv_object(line) if on and not below else line)
            # The scaled object's own components keep their numbers, as do those below it.
            active = on and not below and not scaled
    open(path, "w").write("\n".join(out))
