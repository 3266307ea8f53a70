"""Keys that the stage generators take from the tables the stage rows name: the key column of a
written row source, with its vocabulary names ($kName) resolved through MasterTexts.h."""
import os
import re

from rows import ROOT

with open(os.path.join(ROOT, "Game", "Data", "Master", "MasterTexts.h"), encoding="utf-8") as _src:
    VOCABULARY = dict(re.findall(r'GAME_ROW_TEXT\((k\w+), u"([^"]*)"\)', _src.read()))


def text_of(cell):
    """A row source's text cell as the text it stands for."""
    return VOCABULARY[cell[1:]] if cell.startswith("$") else cell


def column(area, table, field):
    """The cells of a field of a written row source, in row order (vocabulary names as written)."""
    with open(os.path.join(ROOT, "Game", "Data", area, "Rows", table + ".tsv"), encoding="utf-8") as src:
        lines = [line.rstrip("\n") for line in src if not line.startswith("#")]
    header = [cell.split(":")[0] for cell in lines[0].split("\t")]
    at = header.index(field)
    return [line.split("\t")[at] for line in lines[1:]]


def distinct(cells):
    """The distinct cells in order of first appearance."""
    seen = []
    for cell in cells:
        if cell not in seen:
            seen.append(cell)
    return seen
