"""61 value sets of ten rows (five in the last): the standard block then zeros, the block twice
for eight sets, all zeros for sets 21 and 22, the block alone for set 61."""
from rows import write

BLOCK = [[2800, 2600, 2400, 1700, 1500, 10], [1000, 2000, 3000, 5000, 6000, 0], [2500, 2300, 2100, 1400, 1200, 20],
         [2000, 1700, 1400, 1100, 800, 40], [1700, 1400, 1100, 800, 500, 80]]
ZEROS = [[0] * 6] * 5
TWICE = {11, 17, 18, 23, 27, 28, 42, 53}


def set_key(s):
    return "value_set_%02d" % s


rows = []
for s in range(1, 62):
    if s == 61:
        body = BLOCK
    elif s in TWICE:
        body = BLOCK + BLOCK
    elif s in (21, 22):
        body = ZEROS + ZEROS
    else:
        body = BLOCK + ZEROS
    for values in body:
        no = len(rows) + 1
        rows.append([111000 + no, no, set_key(s)] + values)
write("Characters", "ValueSetTable", "ValueSetRecord",
      ["id:i32", "no:i32", "setKey:text"] + ["value%d:i32" % i for i in range(1, 7)], rows,
      docs=[("setKey", "The set's key: the valueSetKey of the characters the set belongs to.")])
