"""The language table's generated sections (Samples/Game/Scenes/resources/UI/Localization.prefab).

A generator of language rows owns one section between its two marker lines: `outside` gives the
rows the rest of the table holds (so a generator writes no key twice and can take a hand-written
text over its own), `write_section` puts the generator's section back where it stood, or at the
end of the table the first time. Rows are "+ Game.LanguageTableRow row=\"key,text,...\"" lines,
each under its object's name line."""
import os
import re

from rows import ROOT

PREFAB = os.path.join(ROOT, "Samples", "Game", "Scenes", "resources", "UI", "Localization.prefab")
_ROW = re.compile(r'\+ Game\.LanguageTableRow row="([^"]*)"')


def read():
    """The table's lines (the last one empty when the file ends with a line break)."""
    return open(PREFAB, encoding="utf-8").read().split("\n")


def outside(lines, begin, end):
    """The rows outside the section from `begin` to `end`: key -> list of its texts, in language order."""
    rows, inside = {}, False
    for line in lines:
        if line == begin:
            inside = True
        elif line == end:
            inside = False
        elif not inside:
            m = _ROW.match(line)
            if m:
                cells = m.group(1).split(",")
                rows.setdefault(cells[0], cells[1:])
    return rows


def write_section(lines, begin, end, section):
    """Writes the table with `section` (its marker lines included) in place of the old one, or after
    the table's last row when there was none."""
    lines = list(lines)
    if begin in lines:
        start, stop = lines.index(begin), lines.index(end)
        lines[start:stop + 1] = section
    else:
        while lines and lines[-1] == "":
            lines.pop()
        lines += section + [""]
    with open(PREFAB, "w", encoding="utf-8", newline="\n") as out:
        out.write("\n".join(lines))
