"""The 495 skills: graded passives in 38 families, enemy skill pairs, class skills and character
skills. The rows the game names are written out; the other rows' texts are dealt from the column
counts in a fixed order, their amounts drawn within the stated bounds by a fixed seed."""
import random

from rows import write

draw = random.Random(40130)
STAT = ["$kStat01", "$kStat02", "$kStat03"]  # the three base-stat names
KIND_A, KIND_B, KIND_C, KIND_OTHER = "$kSkillKindA", "$kSkillKindB", "$kSkillKindC", "kind_misc"
RULES = {0: "$kRuleSelf", 1: "$kRuleFoeHigh", 2: "$kRuleFoeLow", 3: "$kRuleFoeNear", 4: "$kRuleFoeFar",
         5: "$kRuleAllyHigh", 6: "$kRuleAllyWeak", 7: "$kRuleAllyNear", 8: "$kRuleAllyFar", None: ""}
EFFECTS = ["$kEffectCode%d" % i for i in range(9)]  # E0-E8
PASSIVE, PARTY, ACTIVE, SINGLED = "$kTriggerPassive", "$kTriggerParty", "active", "trigger_use"
OTHER_TRIGGERS = [("trigger_%02d" % i, n) for i, n in enumerate([82, 25, 20, 16, 6, 5, 5, 3, 2, 2, 1, 1], 1)]


def skill(id_, **fields):
    row = dict(id=id_, assetName="", logicKey="", kindKey="", activeFlag=0, targetRule=None, areaCode=1, recharge=0,
               costBase=0, costGrowth=0, mainBase=0.0, mainGrowth=0.0, mainStat="", mainRate=0.0, mainRateGrowth=0.0,
               subBase=0.0, subGrowth=0.0, subStat="", subRate=0.0, subRateGrowth=0.0, grade=1, effectKey="",
               triggerKind=None)
    row.update(fields)
    return row


rows = []
# Graded passives: families 50-87, family 84 with five graded rows and the two skills 310846, 310847.
for f in range(50, 88):
    grades = [1, 2, 3, 4, 5, 6] if f >= 85 else [1, 2, 3, 4, 5, 5]
    start, step = 2 + (f - 50) % 4, 1 + (f - 50) % 3
    for g in range(1, 7 if f != 84 else 6):
        if f == 50:
            base, growth = 2 + 6 * (g - 1), g
        elif f == 78:
            base, growth = [30, 25, 20, 15, 10, 10][g - 1], -1
        else:
            base, growth = start + step * 3 * (g - 1), step * g
        r = skill(310000 + 10 * f + g, logicKey="$kStat%02d" % (4 + f - 50), targetRule=0, mainBase=base,
                  mainGrowth=growth, grade=grades[g - 1])
        if f == 62:
            r["effectKey"] = EFFECTS[6]
        if f == 63:
            r["targetRule"] = None
        if f in (62, 63, 69):
            r["subBase"], r["subGrowth"] = 5.0 * g, 1.0
        if f in (62, 63, 64, 69, 70, 78):
            r["triggerKind"] = "other"
        elif f == 65 and g <= 5:
            r["triggerKind"] = SINGLED
        else:
            r["triggerKind"] = PASSIVE
        rows.append(r)
    if f == 84:
        rows.append(skill(310846, logicKey="$kStat40", targetRule=0, mainBase=12, mainGrowth=2, triggerKind=PASSIVE))
        rows.append(skill(310847, assetName="skill_icon_310847", logicKey="skill_burst", kindKey=KIND_A, activeFlag=1,
                          targetRule=3, areaCode=2, recharge=3, costBase=5, costGrowth=1, mainBase=50, mainGrowth=25,
                          mainStat=STAT[2], mainRate=0.5, mainRateGrowth=0.1, subBase=25, effectKey=EFFECTS[6],
                          triggerKind=ACTIVE))

# Enemy skills: 3110nn (and 311146, 311147), then 3113nn repeating every text and int of 3110nn.
ENEMY_ACTIVE = {13, 5, 8, 10, 16, 20, 24, 27, 30, 35}
enemy_first = []
for n in list(range(3, 39)) + [146, 147]:
    active = n in ENEMY_ACTIVE or n == 146
    r = skill(311000 + n, assetName="enemy_skill_%03d" % n, logicKey="enemy_logic_%02d" % (n % 23), targetRule=0,
              activeFlag=1 if active else 0, triggerKind=ACTIVE if active else None,
              mainBase=float(draw.randint(5, 60) * 5), mainGrowth=float(draw.randint(0, 10)))
    if active:
        r.update(recharge=draw.choice([2, 3, 4]), costBase=5, costGrowth=1)
    if n == 13:
        r.update(recharge=3, mainBase=25, mainGrowth=5, subBase=110)
    if n == 33:
        r.update(areaCode=6, mainBase=1000, mainGrowth=150)
    enemy_first.append(r)
rows.extend(enemy_first[:36])
rows.extend(enemy_first[36:])
for r in enemy_first[:36]:
    twin = dict(r, id=r["id"] + 300)
    n = r["id"] - 311000
    if n % 5 != 0:
        twin["mainGrowth"] = r["mainGrowth"] + 2
    if n % 12 == 1 and n != 13:
        twin["mainBase"] = r["mainBase"] + 10
    if n == 13:
        twin["subGrowth"] = 10.0
    if n == 33:
        twin.update(mainBase=1200, mainGrowth=200)
    rows.append(twin)

# Class skills, none active.
for k in range(1, 19):
    r = skill(312000 + k, assetName="class_skill_%02d" % k, logicKey="class_logic_%02d" % k, targetRule=0,
              mainBase=float(10 * k), mainGrowth=5.0)
    if k == 1:
        r.update(kindKey=KIND_A, areaCode=3, triggerKind="other", mainBase=50, mainGrowth=25, mainStat=STAT[0],
                 mainRate=0.1, subBase=50, subGrowth=25, subStat=STAT[0], subRate=0.1, subRateGrowth=0.05)
    rows.append(r)

# Character skills: the first of each character's three is active, but for four triples whose
# active skill stands elsewhere (312141, 312256) or that have none.
active_ids = {312101 + 3 * k for k in range(58)} - {312140, 312254, 312161, 312191} | {312141, 312256}
for sid in range(312101, 312275):
    r = skill(sid, assetName="chara_skill_%d" % sid, logicKey="chara_logic_%02d" % (sid % 46), targetRule=0,
              mainBase=float(draw.randint(2, 40) * 5), mainGrowth=float(draw.randint(0, 10)))
    if sid in active_ids:
        recharge = draw.choice([2, 3, 4, 5, 6])
        cost = draw.choice([(100, 15), (125, 18), (150, 22), (175, 26), (200, 30), (10, 1)])
        r.update(activeFlag=1, triggerKind=ACTIVE, recharge=recharge, costBase=cost[0], costGrowth=cost[1])
    rows.append(r)
by_id = {r["id"]: r for r in rows}
by_id[312101].update(kindKey=KIND_A, targetRule=4, areaCode=1, recharge=3, costBase=100, costGrowth=15, mainBase=50,
                     mainGrowth=10, mainStat=STAT[1], mainRate=1.0, mainRateGrowth=0.1)
by_id[312141].update(targetRule=3, recharge=6, costBase=100, costGrowth=15, mainBase=100, mainGrowth=10,
                     mainStat=STAT[0], mainRate=1.0, mainRateGrowth=0.1, subBase=5)
by_id[312170].update(recharge=7, costBase=200, costGrowth=30)
by_id[312256].update(recharge=7, costBase=200, costGrowth=30)
by_id[312248].update(recharge=6, costBase=225, costGrowth=33)
by_id[312203].update(subBase=112, subGrowth=2, mainGrowth=-2)
by_id[312188].update(mainGrowth=250)
by_id[312120].update(mainGrowth=-3)
by_id[312230].update(subGrowth=150, subStat=STAT[2], subRate=0.8, subRateGrowth=0.1)
by_id[312274].update(activeFlag=0, triggerKind=PASSIVE, mainBase=8, mainGrowth=8)
# The two zero-cost active rows, and 0..1200 kept for mainBase.
by_id[312104].update(costBase=0, costGrowth=0)
by_id[312107].update(costBase=0, costGrowth=0)
for sid in (312104, 312107):
    by_id[sid]["activeFlag"] = 1
    by_id[sid]["triggerKind"] = ACTIVE

free = [r for r in rows if r["id"] >= 312002]
character_active = [r for r in rows if r["id"] >= 312102 and r["activeFlag"] == 1 and r["id"] != 312141]
character_rest = [r for r in rows if r["id"] >= 312002 and r["activeFlag"] == 0 and r["id"] != 312274]


def deal(targets, column, counts):
    """Sets column on the targets in order, counts being [(value, how many)]."""
    values = [v for v, n in counts for _ in range(n)]
    assert len(values) <= len(targets), (column, len(values), len(targets))
    for r, v in zip(targets, values):
        r[column] = v


# Trigger kinds of the rows not fixed so far: three actives carry a trigger text, two inactive
# rows the active label, then passive, party, the singled-out kind and the other kinds.
for r in character_active[-3:]:
    r["triggerKind"] = "other"
# Inactive enemy skills, pairs alike, are battle triggers of the commonest kind.
for r in rows:
    if 311000 < r["id"] < 312000 and r["activeFlag"] == 0:
        r["triggerKind"] = OTHER_TRIGGERS[0][0]
undecided = [r for r in rows if r["triggerKind"] is None]
deal(undecided, "triggerKind", [(ACTIVE, 2), (PASSIVE, 209 - sum(r["triggerKind"] == PASSIVE for r in rows)),
                                (PARTY, 17), (SINGLED, 24 - sum(r["triggerKind"] == SINGLED for r in rows))])
for r in rows:
    if r["triggerKind"] is None:
        r["triggerKind"] = "other"
others = [r for r in rows if r["triggerKind"] == "other"]
taken = sum(r["triggerKind"] == OTHER_TRIGGERS[0][0] for r in rows)
deal(others, "triggerKind", [(OTHER_TRIGGERS[0][0], OTHER_TRIGGERS[0][1] - taken)] + OTHER_TRIGGERS[1:])

# Target rules, area codes, kinds and effects on the character and class rows.
deal([r for r in character_active if r["id"] != 312101], "targetRule", [(3, 17), (4, 8), (1, 4), (6, 3), (2, 1)])
deal(character_rest[:31], "targetRule", [(None, 31)])
areas = [(2, 9), (3, 15), (4, 12), (5, 2), (6, 6), (7, 1), (8, 6), (19, 1), (32, 1), (99, 6), (100, 37), (1000, 5),
         (1002, 1), (1006, 1), (1015, 1), (1016, 1), (1019, 1)]
deal([r for r in free if r["id"] != 312101][::-1], "areaCode", areas)
deal([r for r in character_active if r["id"] != 312101], "kindKey", [(KIND_A, 44), (KIND_C, 7), (KIND_OTHER, 3)])
effects = [(EFFECTS[0], 1), (EFFECTS[1], 3), (EFFECTS[2], 7), (EFFECTS[3], 5), (EFFECTS[4], 3), (EFFECTS[5], 5),
           (EFFECTS[6], 11), (EFFECTS[7], 8), (EFFECTS[8], 8)]
effects += [("fx_extra_%02d" % i, 3 if i <= 4 else 2) for i in range(1, 22)]
deal(free[1:], "effectKey", effects)
# Stat scaling: 54 rows scale the main amount, 6 the second.
main_scaled = [r for r in free if r["id"] not in (312101, 312141) and r["mainStat"] == ""]
deal(main_scaled[::3], "mainStat", [(STAT[0], 21), (STAT[1], 14), (STAT[2], 15)])
for r in rows:
    if r["mainStat"] and r["mainRate"] == 0:
        r["mainRate"], r["mainRateGrowth"] = round(draw.uniform(0.2, 1.0), 2), round(draw.uniform(0.0, 0.15), 2)
sub_scaled = [r for r in free if r["subStat"] == "" and r["id"] not in (312141, 312203)][5::29]
deal(sub_scaled, "subStat", [(STAT[0], 3), (STAT[2], 1)])
for r in sub_scaled[:4]:
    r["subBase"], r["subGrowth"], r["subRate"], r["subRateGrowth"] = 10.0, 2.0, 0.3, 0.05

# The battle's test skill (the test stage's enemies and the battle actions' tests): an active strike
# on the nearest opponent over pattern 2, after every rule above, so that it changes no dealt row.
rows.append(skill(319001, assetName="battle_test_skill", kindKey=KIND_A, activeFlag=1, targetRule=3, areaCode=2,
                  recharge=2, costBase=3, costGrowth=1, mainBase=40, mainGrowth=5, triggerKind=ACTIVE))

HEADER = ["id:i32", "no:i16", "assetName:text", "logicKey:text", "kindKey:text", "activeFlag:i32", "targetRule:text",
          "areaCode:i32", "recharge:i32", "costBase:i32", "costGrowth:i32", "mainBase:f32", "mainGrowth:f32",
          "mainStat:text", "mainRate:f32", "mainRateGrowth:f32", "subBase:f32", "subGrowth:f32", "subStat:text",
          "subRate:f32", "subRateGrowth:f32", "grade:i32", "effectKey:text", "triggerKind:text"]
# Party skills name the registry's party appliers: twelve keys in turn.
for i, r in enumerate(r for r in rows if r["triggerKind"] == PARTY):
    r["logicKey"] = "party_logic_%02d" % (i % 12 + 1)
out = []
for no, r in enumerate(rows, 1):
    r["no"] = no
    r["targetRule"] = RULES[r["targetRule"]]
    out.append([r[h.split(":")[0]] for h in HEADER])
assert [r["id"] for r in rows] == sorted(r["id"] for r in rows) and len(rows) == 496
assert sum(r["activeFlag"] for r in rows) == 79, sum(r["activeFlag"] for r in rows)
write("Skills", "SkillTable", "SkillRecord", HEADER, out,
      docs=[("SkillRecord", "A skill: its icon, behaviour key and kind, whom it targets over which area, an "
                            "active skill's cost and recharge, and two level-dependent amounts, each a "
                            "constant part plus a base stat's value times a rate. The number is 16-bit signed.")])
