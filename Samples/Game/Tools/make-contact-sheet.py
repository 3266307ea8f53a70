#!/usr/bin/python3
"""Lays captured frames out as one contact sheet PNG with a caption under each.

    make-contact-sheet.py SHEET.png COLUMNS FRAME.png=CAPTION [FRAME.png=CAPTION]...

Each frame is reduced to a third of its size (a 1334 x 750 frame becomes a 444 x 250 cell), placed
in rows of COLUMNS cells in the order given, and captioned in DejaVu Sans found through fontconfig
(fc-match), the same face the interface's art is lettered in. Debian's Python with Pillow
(python3-pil, Tools/setup.sh). A frame that cannot be read ends the tool with 1 and its name.
"""
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFont

REDUCTION = 3
MARGIN = 12
CAPTION_HEIGHT = 30
BACKGROUND = (32, 34, 40)
CAPTION_COLOUR = (236, 236, 236)


def caption_font(size):
    """DejaVu Sans at size points, or Pillow's own font when fontconfig finds no file."""
    try:
        path = subprocess.run(["fc-match", "-f", "%{file}", "DejaVu Sans"], capture_output=True, text=True,
                              check=True).stdout.strip()
        return ImageFont.truetype(path, size)
    except (OSError, subprocess.CalledProcessError):
        return ImageFont.load_default()


def main():
    if len(sys.argv) < 4 or not sys.argv[2].isdigit() or int(sys.argv[2]) < 1:
        print(__doc__.strip().splitlines()[2].strip(), file=sys.stderr)
        return 2
    sheet_path, columns = sys.argv[1], int(sys.argv[2])
    cells = []
    for entry in sys.argv[3:]:
        path, _, caption = entry.partition("=")
        try:
            with Image.open(path) as frame:
                picture = frame.convert("RGB").reduce(REDUCTION)
        except OSError as error:
            print(f"make-contact-sheet: cannot read {path}: {error}", file=sys.stderr)
            return 1
        cells.append((picture, caption or path))
    width = max(picture.width for picture, _ in cells)
    height = max(picture.height for picture, _ in cells)
    rows = (len(cells) + columns - 1) // columns
    used = min(columns, len(cells))
    sheet = Image.new("RGB", (MARGIN + used * (width + MARGIN), MARGIN + rows * (height + CAPTION_HEIGHT + MARGIN)),
                      BACKGROUND)
    draw = ImageDraw.Draw(sheet)
    font = caption_font(18)
    for index, (picture, caption) in enumerate(cells):
        x = MARGIN + (index % columns) * (width + MARGIN)
        y = MARGIN + (index // columns) * (height + CAPTION_HEIGHT + MARGIN)
        sheet.paste(picture, (x, y))
        text = f"{index + 1}. {caption}"
        draw.text((x + width // 2, y + height + CAPTION_HEIGHT // 2), text, fill=CAPTION_COLOUR, font=font, anchor="mm")
    sheet.save(sheet_path, optimize=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
