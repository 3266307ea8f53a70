"""Writes a row source (Game/Data/<area>/Rows/<Table>.tsv) from rows a generator computes.

The generators beside this file give a table's rows by its rules; run one by hand
(python3 Tools/MasterData/gen/<Table>.py) and commit its output with it."""
import os

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))


def write(area, table, record, header, rows, number="no", comment=None):
    path = os.path.join(ROOT, "Game", "Data", area, "Rows", table + ".tsv")
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write("# Written by Tools/MasterData/gen/%s.py: change the generator, then run it.\n" % table)
        if comment:
            for line in comment.strip().splitlines():
                out.write("# " + line + "\n")
        out.write("#record %s\n" % record)
        if number != "no":
            out.write("#number %s\n" % number)
        out.write("\t".join(header) + "\n")
        for row in rows:
            if len(row) != len(header):
                raise SystemExit("%s: a row of %d cells for %d fields" % (table, len(row), len(header)))
            out.write("\t".join(str(cell) for cell in row) + "\n")
