"""Links of skills and skill-pool entries to the bonus of a graded passive family (76, 77 or 85)
and a target kind. The pool groups' entry ids rise within their bounds, in runs of three."""
from rows import write

B76, B77, B85 = "$kStat30", "$kStat31", "$kStat39"  # the logicKeys of families 76, 77 and 85
T1, T2 = "$kTargetKind1", "$kTargetKind2"
SKILL, POOL = "$kLinkSkill", "$kLinkPool"


def rising(first, last, count):
    """count ids from first to last, rising, in runs of three consecutive ids."""
    runs = (count + 2) // 3
    ids = []
    for run in range(runs):
        start = first + (last - 2 - first) * run // max(1, runs - 1)
        ids += [start + k for k in range(3)]
    ids = ids[:count - 1] + [last]
    assert ids == sorted(set(ids)) and len(ids) == count, (first, last)
    return ids


rows = []
links = [(SKILL, 310761 + k, B76, T1, "", "") for k in range(5)]
links += [(SKILL, 310771 + k, B77, T2, "", "") for k in range(5)]
links += [(SKILL, 312003, "", "", B76, T2), (SKILL, 312135, B76, T2, "", ""), (SKILL, 312146, "", "", B76, T1),
          (SKILL, 312168, "", "", B77, T2), (SKILL, 312180, "", "", B77, T2)]
for first, last, count, bonus, target in [(206035, 206587, 31, B77, T2), (206032, 207457, 73, B76, T1),
                                          (206953, 207458, 42, B77, T2), (207460, 207627, 63, B85, T2)]:
    links += [(POOL, i, bonus, target, "", "") for i in rising(first, last, count)]
for no, (kind, linked, bonus, target, bonus2, target2) in enumerate(links, 1):
    rows.append([300000 + no, no, kind, linked, bonus, target, "", bonus2, target2, ""])
assert len(rows) == 224
write("Skills", "SkillLinkTable", "SkillLinkRecord",
      ["id:i32", "no:i32", "linkKind:text", "linkedId:i32", "bonusName:text", "targetKind:text", "spare:text",
       "bonusName2:text", "targetKind2:text", "spare2:text"], rows,
      docs=[("linkKind", "A skill id or a skill-pool entry id by the link kind, and up to two bonus and target "
                         "pairs.")])
