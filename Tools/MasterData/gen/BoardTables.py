"""The 82 board nodes and the 13 growth boards of 126 cells (six pages of a 21-cell pyramid).

Boards 1 and 13 are written out; boards 4, 6 and 12 repeat one pattern on every page; the other
boards vary their pattern from page to page with a fixed seed, every page holding 13 to 18 nodes,
slot 1 and every row filled. Boards 1-12 place all 82 nodes, some twice."""
import random

from MaterialKeys import node_material_key
from rows import write

KINDS = {1: ([0, 10, 11, 13, 22, 40, 48, 49, 55, 59], 10), 2: ([1, 21, 23, 25, 37, 78, 79, 80, 81], 2),
         3: ([2, 3, 8, 16, 18, 41, 50, 54, 61, 71, 77], 3), 4: ([4, 6, 19, 20, 28, 29, 35, 58, 69, 70], 2),
         5: ([5, 14, 24, 30, 31, 34, 38, 56, 63, 64], 10), 6: ([7, 17, 32, 33, 36, 42, 45, 60, 74, 75, 76], 10),
         7: ([9, 26, 27, 39, 43, 53, 65, 66, 67, 68], 5), 8: ([12, 15, 44, 46, 47, 51, 52, 57, 62, 72, 73], 5)}
kind_of = {n: k for k, (nodes, _) in KINDS.items() for n in nodes}
nodes = []
for n in range(82):
    k = kind_of[n]
    special = 1 if 53 <= n <= 62 else 0
    value = KINDS[k][1] * (3 if special else 1)
    nodes.append([113000 + n, n + 1, "node_kind_%d" % k, "$kNodeStat%d" % k, "node_effect_%d" % k, "node_board",
                  "material_stock", 30, value, value, "$kKindMaterial", node_material_key(n), 1, 1,
                  "icon_mat_node_%02d" % n, special])
write("Characters", "SceneObjectTable", "SceneObjectRecord",
      ["id:i32", "no:i32", "key1:text", "statKey:text", "key3:text", "key4:text", "key5:text", "maxLevel:i32",
       "baseValue:i32", "valuePerLevel:i32", "materialKind:text", "materialKey:text", "costBase:i32",
       "costPerLevel:i32", "iconKey:text", "special:i32"], nodes,
      directives=["extras table"],
      docs=[("SceneObjectRecord", "A growth-board node: the stat it raises by valuePerLevel per level up to "
                                  "maxLevel, and the cost of each level in the node's own material.")])


def parse(pages):
    cells = []
    for page in pages:
        for row in page.split("/"):
            cells += [None if c == "-" else int(c) for c in row.split()]
    return cells


BOARD1 = parse(["53 / 4 5 / 11 10 9 / 37 - - 71 / - 72 - 22 - / 30 34 40 46 52 41",
                "79 / 81 8 / - 15 - / - 56 67 - / - 58 35 39 - / 2 - 70 36 - 16",
                "80 / 18 6 / 55 21 63 / - 27 57 - / 59 - 38 - 69 / - 76 61 49 75 -",
                "80 / 16 19 / - 53 - / 54 17 20 32 / - 71 68 0 - / - 60 51 73 78 -",
                "2 / 3 13 / 23 1 25 / - 26 31 - / 33 - - - 44 / 47 48 43 64 62 45",
                "7 / 14 12 / 74 65 66 / 24 28 29 42 / - - 41 - - / - - 77 50 - -"])
BOARD13 = parse(["53 / - 55 / - - 58 / - - - 58 / - - - - 61 / - - - - - 56",
                 "54 / - 53 / - - 57 / - - - 60 / - - - - 61 / - - - - - 58",
                 "54 / - 55 / - - 57 / - - - 59 / - - - - 62 / - - - - - 60",
                 "53 / - 54 / - - 58 / - - - 59 / - - - - 61 / - - - - - 53",
                 "55 / - 56 / - - 57 / - - - 60 / - - - - 56 / - - - - - 62",
                 "56 / - 56 / - - 59 / - - - 60 / - - - - 62 / - - - - - 58"])
FIXED = {4: "x/xx/.xx/.xxx/..xxx/..xxxx", 6: "x/xx/xxx/.xx./x.x.x/x.xx.x", 12: "x/xx/.x./.xx./.xxx./xxxxxx"}
FILLED = {2: 89, 3: 90, 4: 90, 5: 89, 6: 90, 7: 90, 8: 88, 9: 91, 10: 90, 11: 88, 12: 90}
ROWS = [(r, list(range(r * (r - 1) // 2, r * (r + 1) // 2))) for r in range(1, 7)]
draw = random.Random(40110)


def page_pattern(count):
    """A page of count filled cells with slot 1 and every row filled."""
    while True:
        filled = {0} | {draw.choice(slots) for _, slots in ROWS[1:]}
        rest = [s for s in range(21) if s not in filled]
        draw.shuffle(rest)
        filled |= set(rest[:count - len(filled)])
        if len(filled) == count:
            return filled


uses = {n: 1 for n in range(82)}  # board 1 places every node, six of them twice
for n in [c for c in BOARD1 if c is not None]:
    uses[n] = uses.get(n, 0)
boards = {1: BOARD1, 13: BOARD13}
for b in range(2, 13):
    if b in FIXED:
        page = {i for i, c in enumerate(FIXED[b].replace("/", "")) if c == "x"}
        pattern = [page] * 6
    else:
        counts = [15] * 6
        extra = FILLED[b] - 90
        for i in range(abs(extra)):
            counts[i] += 1 if extra > 0 else -1
        for i in range(0, 6, 2):  # vary the pages while keeping the total
            shift = min(draw.randint(0, 2), 18 - counts[i], counts[i + 1] - 13)
            counts[i] += shift
            counts[i + 1] -= shift
        pattern = [page_pattern(c) for c in counts]
    cells_filled = sum(len(p) for p in pattern)
    # Every node once, then the least used nodes again.
    order = list(range(82))
    draw.shuffle(order)
    twice = sorted(range(82), key=lambda n: (uses[n], draw.random()))[:cells_filled - 82]
    placed = order + twice
    draw.shuffle(placed)
    for n in twice:
        uses[n] += 1
    cells = []
    for page in pattern:
        for s in range(21):
            cells.append(placed.pop() if s in page else None)
    boards[b] = cells

rows = []
for b in range(1, 14):
    for index, node in enumerate(boards[b]):
        page, slot = index // 21 + 1, index % 21 + 1
        row = next(r for r, slots in ROWS if slot - 1 in slots)
        no = len(rows) + 1
        rows.append([114999 + no, no, "board_%02d" % b, page, row, slot, 0 if node is None else 113000 + node])
assert len(rows) == 1638
write("Characters", "ObjectPlacementTable", "ObjectPlacementRecord",
      ["id:i32", "no:i32", "groupKey:text", "page:i32", "row:i32", "slot:i32", "objectId:i32"], rows,
      directives=["extras table"],
      docs=[("ObjectPlacementRecord", "A cell of a growth board: the board's key, its page, pyramid row and "
                                      "slot, and its node (0: empty).")])
