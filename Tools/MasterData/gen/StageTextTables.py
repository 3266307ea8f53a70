"""The 16 stage parameters (410001-410016), the 30 stage tips (417001-417030), the 10 tier rows
(450001-450010) and the 8 cost rows (408001-408008), all written out as listed.

The tips' condition keys and speaker keys are the vocabulary's (MasterTexts kTipConditions,
kTipSpeakers), which the tier rows 3-10 share; cost rows 1-6 carry the cost group that every stage
names (StageTables.COST_KEY)."""
from rows import write
from StageKeys import VOCABULARY, text_of
import StageTables as stages

BLANK = "$kBlankKey"

PARAMETERS = [  # name, value
    ("stage_field_value_1", 10), ("stage_field_value_2", 50), ("stage_field_value_3", 100),
    ("stage_gauge_threshold", 0), ("stage_gauge_full", 1000), ("stage_field_value_6", 25),
    ("stage_field_value_7", 75), ("stage_gauge_effect_chance", 100), ("stage_field_value_9", 8),
    ("stage_field_value_10", 50), ("stage_recovery_percent", 20), ("stage_action_price", 100),
    ("stage_free_uses", 3), ("stage_use_price_step", 100), ("stage_amount_per_level", 15),
    ("stage_hub_menu_level", 20),
]
parameters = [[410000 + n, name, n, value] for n, (name, value) in enumerate(PARAMETERS, 1)]

# --- the tips ----------------------------------------------------------------------------------
TIPS = """0 400 0 2 0 1 0,1 1,2
0 400 0 3 0 1 0,1 2,3 0,4
1 400 0 2 1 25 0,4 1,5
0 400 0 4 1 20 0,4 3,6 2,6
1 400 0 2 2 25 1,7 0,4
0 400 0 3 2 20 0,7 2,8
1 400 0 2 3 50 0,4 1,9 0,1
0 400 0 3 3 50 0,4 2,10
1 400 0 2 4 0 1,10 0,9 1,7
0 400 0 4 4 0 3,4 1,7 2,10
1 400 0 2 5 1 0,10 1,11
0 400 0 4 5 1 1,9 0,9
0 400 0 3 6 1 0,6 1,9 2,3
0 400 0 3 6 1 1,10 0,6
1 400 0 1 7 12 0,9
0 400 0 1 1 100 0,12
0 400 0 2 1 100 0,6 1,9 0,12
0 400 0 3 1 100 0,10 2,8 0,11
0 400 0 1 1 100 0,10
0 400 0 2 1 100 0,9 1,6
0 400 0 3 1 100 0,10 1,7 2,4
0 400 0 3 1 100 0,3 2,12
0 400 0 2 1 100 1,10 0,11 1,12
0 400 0 3 1 100 2,1 1,11
0 400 0 2 1 100 1,9 0,11
0 0 2000 1 1 100 0,2
0 0 2000 1 1 100 0,4
0 0 2000 1 1 100 0,10
0 0 2000 1 1 100 0,7
0 0 2000 1 1 100 0,11"""


def tag(t):
    return "tip_tag_%02d" % t


tips = []
for n, line in enumerate(TIPS.splitlines(), 1):
    cells = line.split()
    once, advance, battle, units, kind, threshold = (int(v) for v in cells[:6])
    lines = [tuple(int(v) for v in c.split(",")) for c in cells[6:]]
    row = [417000 + n, n, once, advance, battle, units, "$kTipCondition%d" % kind, threshold]
    for k in range(4):
        row += ["$kTipSpeaker%d" % lines[k][0], tag(lines[k][1])] if k < len(lines) else ["$kAbsent", "$kAbsent"]
    tips.append(row)

tiers = [[450001, 1, "stage_tier_a", 10], [450002, 2, "stage_tier_b", 5]]
tiers += [[450000 + n, n, "$kTipCondition%d" % c, 0] for n, c in zip(range(3, 11), (1, 2, 3, 4, 0, 5, 6, 7))]

COST = "$kStageCostGroup"
costs = [[408000 + n, n, COST, 5000 if n == 1 else 1000, "$kKindEventA" if n == 6 else "$kKindCoin", BLANK,
          n if n < 6 else 1] for n in range(1, 7)]
costs += [[408007, 7, "stage_cost_special", 5000, "$kKindCoin", BLANK, 100],
          [408008, 8, "stage_cost_special", 5000, "$kKindCoin", BLANK, 200]]

# --- the figures the tables must show ----------------------------------------------------------
assert len(parameters) == 16 and len({p[1] for p in parameters}) == 16
assert [p[3] for p in parameters if p[2] in (4, 5, 8)] == [0, 1000, 100]
assert len(tips) == 30
assert [t[0] for t in tips if t[2]] == [417003, 417005, 417007, 417009, 417011, 417015]
assert all((t[3], t[4]) == ((400, 0) if t[1] <= 25 else (0, 2000)) for t in tips)
assert [t[7] for t in tips] == [1, 1, 25, 20, 25, 20, 50, 50, 0, 0, 1, 1, 1, 1, 12] + [100] * 15
assert [int(t[6][-1]) for t in tips[:15]] == [0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7]
assert all(t[6] == "$kTipCondition1" for t in tips[15:])
for t in tips:
    speakers = [t[8 + 2 * k] for k in range(4)]
    assert speakers[0] != "$kAbsent" and speakers[3] == "$kAbsent"
    used = [s for s in speakers if s != "$kAbsent"]
    assert speakers[:len(used)] == used  # no gap
    assert t[5] >= max(int(s[-1]) for s in used) + 1, t[0]
    assert all((t[8 + 2 * k] == "$kAbsent") == (t[9 + 2 * k] == "$kAbsent") for k in range(4))
assert len({t[9 + 2 * k] for t in tips for k in range(3)} - {"$kAbsent"}) == 12
# The vocabulary gives eight distinct condition texts and four distinct speaker texts.
assert len({VOCABULARY["kTipCondition%d" % c] for c in range(8)}) == 8
assert len({VOCABULARY["kTipSpeaker%d" % c] for c in range(4)}) == 4
assert len(tiers) == 10 and {t[2] for t in tiers[2:]} == {"$kTipCondition%d" % c for c in range(8)}
assert len(costs) == 8 and text_of(COST) == stages.COST_KEY
assert all(s[15] == stages.COST_KEY for s in stages.stages + stages.extra_a + stages.extra_b)

if __name__ == "__main__":
    write("Stages", "StageParameterTable", "StageParameterRecord",
          ["id:i32", "nameKey:text", "number:i32", "value:i32"], parameters, number="number",
          docs=[("StageParameterRecord", "A named constant of the field and play rules; the number is the "
                                         "third field.")])
    write("Stages", "StageTextTable", "StageTextRecord",
          ["id:i32", "number:i32", "oneTimeFlag:i32", "advanceWeight:i32", "battleWeight:i32", "minUnits:i32",
           "conditionKey:text", "threshold:i32", "speakerKey1:text", "lineTagKey1:text", "speakerKey2:text",
           "lineTagKey2:text", "speakerKey3:text", "lineTagKey3:text", "speakerKey4:text", "lineTagKey4:text"],
          tips, number="number",
          docs=[("StageTextRecord", "A stage tip: one-time or not, its weights at a run's advance and at a "
                                    "battle's start, the least unit count and the condition "
                                    "(MasterTexts::kTipConditions) with its threshold, and up to four lines, "
                                    "each a speaker (MasterTexts::kTipSpeakers, empty for no line) with a tag "
                                    "key.")])
    write("Stages", "StageTierTable", "StageTierRecord", ["id:i32", "number:i32", "tierKey:text", "tierValue:i32"],
          tiers, number="number")
    write("Stages", "StageCostTable", "StageCostRecord",
          ["id:i32", "number:i32", "costGroupKey:text", "costAmount:i32", "rewardKind:text", "rewardKey:text",
           "costCount:i32"], costs, number="number",
          docs=[("StageCostRecord", "A cost row: its group's key, an amount, a reward triple's kind and key, "
                                    "and a count.")])
