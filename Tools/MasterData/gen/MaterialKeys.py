"""The name keys of the 82 board-node materials (category M4 of the material table, rows
220010-220072 and 220077-220095, in that order), shared by the material and board generators.
Thirteen of those rows carry keys that the system tables already name; the rest are mat_node_NN."""

NAMED = {10: "$kMat220020", 11: "$kMat220021", 12: "$kMat220022", 20: "$kMat220030",
         30: "$kMat220040", 31: "$kMat220041", 32: "$kMat220042", 33: "$kMat220043", 34: "$kMat220044",
         35: "$kMat220045", 40: "$kMat220050", 41: "$kMat220051", 42: "$kMat220052"}


def node_material_id(k):
    """The material id of board-node material k (0-81)."""
    return 220010 + k if k < 63 else 220077 + (k - 63)


def node_material_key(k):
    return NAMED.get(k, "mat_node_%02d" % k)
