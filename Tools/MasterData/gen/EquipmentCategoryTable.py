"""The 20 equipment categories (200001-200020): ten slot-0 categories with their area patterns,
the slot-4 category whose group key is its own key, and three trios of one category each for
slots 1, 2 and 3. Category n's key is equip_cat_NN (category 11's is its group key, the
vocabulary's kEquipSlot4); the character classes name them so."""
from rows import write

GROUPS = ["$kEquipSlot0", "$kEquipSlot1", "$kEquipSlot2", "$kEquipSlot3"]
AREAS = [3, 2, 2, 33, 3, 32, 31, 36, 4, 6]


def key(n):
    return "$kEquipSlot4" if n == 11 else "equip_cat_%02d" % n


def group(n):
    if n <= 10:
        return GROUPS[0]
    if n == 11:
        return "$kEquipSlot4"
    return GROUPS[(n - 12) % 3 + 1]


rows = [[200000 + n, n, key(n), AREAS[n - 1] if n <= 10 else 0, group(n)] for n in range(1, 21)]
assert [r[0] for r in rows if r[4] == GROUPS[1]] == [200012, 200015, 200018]
assert [r[0] for r in rows if r[4] == GROUPS[3]] == [200014, 200017, 200020]
write("Equipment", "EquipmentCategoryTable", "EquipmentCategoryRecord",
      ["id:i32", "no:i32", "categoryKey:text", "value:i32", "key:text"], rows,
      directives=["constructor", "extras table"],
      docs=[("EquipmentCategoryRecord", "An equipment category: its key, the number of its area pattern (0: "
                                        "none) and the key of its group, which is the equipment slot its "
                                        "pieces go into (EquipmentSet::SlotOf).")])
