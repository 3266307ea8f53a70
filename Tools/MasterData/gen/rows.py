"""Writes a row source (Game/Data/<area>/Rows/<Table>.tsv) from rows a generator computes.

The generators beside this file give a table's rows by its rules; run one by hand
(python3 Tools/MasterData/gen/<Table>.py) and commit its output with it. A generator also gives
what the row tool declares from the source beside the header (Tools/MasterData/RowsTool.cpp):
docs, a list of (name, text) written as #doc lines (name: a field, the record or the table), and
directives, a list of directive lines without their "#" ("extras table", "constructor", ...)."""
import os
import sys
import textwrap

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", "..", ".."))


def write(area, table, record, header, rows, number="no", comment=None, directives=(), docs=()):
    path = os.path.join(ROOT, "Game", "Data", area, "Rows", table + ".tsv")
    with open(path, "w", encoding="utf-8", newline="\n") as out:
        out.write("# Written by Tools/MasterData/gen/%s: change the generator, then run it.\n"
                  % os.path.basename(sys.argv[0]))
        if comment:
            for line in comment.strip().splitlines():
                out.write("# " + line + "\n")
        out.write("#record %s\n" % record)
        if number != "no":
            out.write("#number %s\n" % number)
        for directive in directives:
            out.write("#%s\n" % directive)
        for name, text in docs:
            for line in textwrap.wrap(text, 96):
                out.write("#doc %s %s\n" % (name, line))
        out.write("\t".join(header) + "\n")
        for row in rows:
            if len(row) != len(header):
                raise SystemExit("%s: a row of %d cells for %d fields" % (table, len(row), len(header)))
            out.write("\t".join(str(cell) for cell in row) + "\n")


# The doc of the weighted pool tables' records.
POOL_DOC = ("A weighted pool row: one pool is the rows that share a poolKey, drawn by weight.")


def write_pool(table, target, base, key, rows, telling, directives=(), docs=()):
    """Writes an item-area pool table of (pool number, weight, target id) rows, ids base + 1 on,
    after checking the rows given whole (id: (pool, weight, target))."""
    for row_id, row in telling.items():
        if rows[row_id - base - 1] != row:
            raise SystemExit("%s: row %d is %r, not %r" % (table, row_id, rows[row_id - base - 1], row))
    record = table.replace("Table", "Record")
    write("Items", table, record,
          ["id:i32", "no:i32", "poolKey:text", "weight:i32", target + ":i32"],
          [[base + no, no, key % pool, w, t] for no, (pool, w, t) in enumerate(rows, 1)],
          directives=directives, docs=[(record, POOL_DOC)] + list(docs))
