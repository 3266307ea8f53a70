"""The rules of a rule stop and what they open: the 60 rules (411001-411060, 20 groups of three),
the 100 goods offers (413001-413100, 20 groups of five), the 80 equipment offers (412001-412080,
20 groups of four), the 60 visitor events (409001-409060) and the 60 goals (445001-445060).

Rule group g carries the rule key of main area g (StageTables.rule_key), opens offer group g and
draws from event group g and goal group g. The equipment offers name the equipment drop pools
that the stages drop from, in their order, and one pool more; the events name character link
pools; the goals' offers name the item bundle of 47 rows and the first five material pools."""
from rows import write
from StageKeys import column, distinct
import StageTables as stages

BLANK = "$kBlankKey"
KINDS = ("$kRuleKindEquipment", "$kRuleKindGoods", "$kRuleKindEmpty")
GOAL_KINDS = ("$kGoalKindOffer", "$kGoalKindPayment", "$kGoalKindTalk")
EVENT_KINDS = ("event_visit_a", "event_visit_b", "event_visit_c")
EVENT_POOLS = ("$kCharacterPool2", "$kCharacterPool3", "$kCharacterPool4")


def event_key(g):
    return "stage_event_%02d" % g


def goal_key(g):
    return "stage_goal_%02d" % g


# --- the rules ---------------------------------------------------------------------------------
rules = []
for n in range(1, 61):
    g, p = (n + 2) // 3, (n - 1) % 3 + 1
    rules.append([411000 + n, stages.rule_key(g), n, 5000 if p < 3 else 0, KINDS[p - 1], g, event_key(g),
                  50 if p == 2 else 0, goal_key(g), 50])

# --- the goods offers --------------------------------------------------------------------------
GOODS = [  # key, chance, heal range, restore range
    ("goods_heal_large", 25, (65, 75), (55, 65)), ("goods_heal", 25, (35, 45), (0, 0)),
    ("goods_restore", 25, (0, 0), (35, 39)), ("goods_heal_small", 100, (23, 25), (0, 0)),
    ("goods_mixed", 25, (23, 25), (25, 25)),
]
PRICES = """300-900 200-600 200-600 100-300 100-400
300-900 200-600 200-600 100-300 100-400
300-1000 200-700 200-700 100-300 100-500
300-1100 200-700 200-700 100-300 100-500
400-1300 200-800 200-800 100-400 200-600
400-1400 300-900 300-900 100-400 200-700
500-1500 300-1000 300-1000 100-500 200-700
500-1700 300-1100 300-1100 100-500 200-800
600-1900 400-1200 400-1200 200-600 300-900
700-2100 400-1400 400-1400 200-700 300-1000
700-2300 500-1500 500-1500 200-700 300-1100
800-2500 500-1700 500-1700 200-800 400-1200
900-2800 600-1800 600-1800 300-900 400-1400
1000-3000 600-2000 600-2000 300-1000 500-1500
1100-3400 700-2200 700-2200 300-1100 500-1600
1200-3700 800-2400 800-2400 400-1200 600-1800
1300-4100 900-2700 900-2700 400-1300 600-2000
1500-4500 900-3000 900-3000 400-1500 700-2200
1600-4900 1000-3300 1000-3300 500-1600 800-2400
1800-5400 1200-3600 1200-3600 500-1800 800-2700"""
prices = [[tuple(int(v) for v in r.split("-")) for r in line.split()] for line in PRICES.splitlines()]
goods = []
for g in range(1, 21):
    for p, (key, chance, heal, restore) in enumerate(GOODS):
        n = 5 * (g - 1) + p + 1
        goods.append([413000 + n, n, g, key, chance, *heal, *restore, *prices[g - 1][p]])

# --- the equipment offers ----------------------------------------------------------------------
DROP_COUNTS = {}
for key in column("Items", "EquipmentDropPoolTable", "poolKey"):
    DROP_COUNTS[key] = DROP_COUNTS.get(key, 0) + 1
stage_drops = distinct(s[21] for s in stages.stages[:148])
POOLS = stage_drops + [k for k in DROP_COUNTS if k not in stage_drops][:1]


def bonus_price(g, p):
    if g == 1:
        return (500, 320, 2000, 1000)[p - 1]
    return (4000 * (g - 1), 2560 * (g - 1), 4800 * g, 3200 * g)[p - 1]


bonus = []
for g in range(1, 21):
    first, second = (POOLS[0], POOLS[1]) if g == 1 else (POOLS[g], POOLS[g + 1])
    for p, (chance, pool) in enumerate(((100, first), (75, first), (75, second), (50, second)), 1):
        n = 4 * (g - 1) + p
        bonus.append([412000 + n, n, g, chance, pool, 1, bonus_price(g, p)])

# --- the visitor events ------------------------------------------------------------------------
RANGES = [(20, 50), (10, 40), (0, 30)]  # group 1's ranges at positions 1-3
events = []
for g in range(1, 21):
    for p in range(1, 4):
        n = 3 * (g - 1) + p
        low, high = RANGES[(p + g - 2) % 3]
        events.append([409000 + n, n, event_key(g), 3300, EVENT_KINDS[p - 1], low, high, EVENT_POOLS[p - 1], 3])

# --- the goals ---------------------------------------------------------------------------------
ITEM_POOL_KEYS = column("Items", "ItemPoolTable", "poolKey")
BUNDLES = [k for k in distinct(ITEM_POOL_KEYS) if ITEM_POOL_KEYS.count(k) == 47]
assert BUNDLES == ["item_pool_23"]
BUNDLE = BUNDLES[0]
MATERIAL_POOL_KEYS = column("Items", "MaterialPoolTable", "poolKey")
MATERIAL_POOLS = distinct(MATERIAL_POOL_KEYS)[:5]
assert MATERIAL_POOL_KEYS[:20] == [k for k in MATERIAL_POOLS for _ in range(4)]
NO_OFFER = [BLANK, BLANK, 0]
goals = []
for g in range(1, 21):
    n = 3 * (g - 1)
    goals.append([445001 + n, n + 1, goal_key(g), 7500, GOAL_KINDS[0], "$kKindCoin", 0, "$kKindEquipmentBox", BUNDLE,
                  1, "$kKindMaterialBox", MATERIAL_POOLS[(g - 1) // 4], 1, "$kKindCoin", 0])
    goals.append([445002 + n, n + 2, goal_key(g), 2500, GOAL_KINDS[1], "$kKindCoin", 2500 + 150 * (g - 1),
                  *NO_OFFER, *NO_OFFER, "$kKindCoin", 0])
    goals.append([445003 + n, n + 3, goal_key(g), 0, GOAL_KINDS[2], "$kKindCoin", 0, *NO_OFFER, *NO_OFFER,
                  "$kKindCoin", 3000])

# --- the figures the tables must show ----------------------------------------------------------
assert len(rules) == 60 and rules[0] == [411001, stages.rule_key(1), 1, 5000, KINDS[0], 1, event_key(1), 0,
                                         goal_key(1), 50]
assert rules[58] == [411059, stages.rule_key(20), 59, 5000, KINDS[1], 20, event_key(20), 50, goal_key(20), 50]
assert {r[1] for r in rules} == {s[12] for s in stages.stages + stages.extra_a + stages.extra_b}
assert len({r[1] for r in rules}) == len({r[6] for r in rules}) == len({r[8] for r in rules}) == 20
for r in rules:
    group = [q for q in rules if q[1] == r[1]]
    assert [q[4] for q in group] == list(KINDS) and sum(q[3] for q in group) == 10000

assert len(goods) == 100 and all(r[0] == 413000 + r[1] for r in goods)
assert goods[0][2:] == [1, GOODS[0][0], 25, 65, 75, 55, 65, 300, 900]
assert goods[3][2:] == [1, GOODS[3][0], 100, 23, 25, 0, 0, 100, 300]
assert goods[99][2:] == [20, GOODS[4][0], 25, 23, 25, 25, 25, 800, 2700]
for g in range(20):
    row = prices[g]
    assert all(lo % 100 == 0 and hi % 100 == 0 and lo < hi for lo, hi in row)
    assert row[1] == row[2] and row[3][1] == row[0][0]
    if g:
        assert all(a[0] <= b[0] and a[1] <= b[1] for a, b in zip(prices[g - 1], row))

assert len(POOLS) == 22 and len(set(POOLS)) == 22 and all(DROP_COUNTS[k] == 105 for k in POOLS)
assert len({r[4] for r in bonus}) == 22 and all(r[5] == 1 for r in bonus)
assert [r[6] for r in bonus[76:]] == [76000, 48640, 96000, 64000]
assert [r[6] for r in bonus[36:40]] == [36000, 23040, 48000, 32000]
assert bonus[6][4:] == [POOLS[3], 1, 9600] and bonus[8][4] == POOLS[3] and bonus[8][6] == 8000
assert bonus[79][2:] == [20, 50, POOLS[21], 1, 64000]
assert bonus[0][4] == bonus[1][4] == POOLS[0] and (bonus[0][6], bonus[1][6]) == (500, 320)

LINKS = column("Characters", "CharacterLinkTable", "poolKey")
assert all(LINKS.count(k) == 19 for k in EVENT_POOLS)
assert len(events) == 60 and events[0][2:] == [event_key(1), 3300, EVENT_KINDS[0], 20, 50, EVENT_POOLS[0], 3]
assert events[2][5:7] == [0, 30] and events[3][5:7] == [10, 40] and events[59][4:7] == [EVENT_KINDS[2], 20, 50]
assert all(r[6] - r[5] == 30 and 0 <= r[5] and r[6] <= 50 for r in events)
for p in range(3):  # each kind takes each range once in every three groups
    assert {tuple(events[3 * g + p][5:7]) for g in range(3)} == set(RANGES)

assert len(goals) == 60 and all(r[0] == 445000 + r[1] for r in goals)
assert [r[6] for r in goals if r[6]] == [2500 + 150 * g for g in range(20)]
assert goals[0][7:13] == ["$kKindEquipmentBox", BUNDLE, 1, "$kKindMaterialBox", MATERIAL_POOLS[0], 1]
assert goals[2][3] == 0 and goals[2][14] == 3000 and goals[58][6] == 5350
assert [goals[3 * g][11] for g in (0, 3, 4, 19)] == [MATERIAL_POOLS[0], MATERIAL_POOLS[0], MATERIAL_POOLS[1],
                                                    MATERIAL_POOLS[4]]

if __name__ == "__main__":
    write("Stages", "StageRuleTable", "StageRuleRecord",
          ["id:i32", "ruleKey:text", "number:i32", "weight:i32", "kindKey:text", "offerGroup:i32", "eventKey:text",
           "eventChance:i32", "goalKey:text", "goalChance:i32"], rules, number="number",
          docs=[("StageRuleRecord", "A rule of a rule stop: its group's key (the number is the third field), "
                                    "its weight among the group's candidates, its kind "
                                    "(MasterTexts::kRuleKinds), the offer group it opens, and the event and "
                                    "goal groups it draws from with their percent chances.")])
    write("Stages", "StageLevelTable", "StageLevelRecord",
          ["id:i32", "number:i32", "offerGroup:i32", "goodsKey:text", "chance:i32", "healPercentMin:i32",
           "healPercentMax:i32", "restorePercentMin:i32", "restorePercentMax:i32", "priceMin:i32", "priceMax:i32"],
          goods, number="number",
          docs=[("StageLevelRecord", "A goods offer of a rule stop: its group, goods key and percent chance, "
                                     "and the ranges (both ends included) of its heal and restore percents and "
                                     "of its price.")])
    write("Stages", "StageBonusTable", "StageBonusRecord",
          ["id:i32", "number:i32", "offerGroup:i32", "chance:i32", "dropPoolKey:text", "amount:i32", "price:i32"],
          bonus, number="number",
          docs=[("StageBonusRecord", "An equipment offer of a rule stop: its group and percent chance, the "
                                     "equipment drop pool and amount of its reward triple (kind "
                                     "MasterTexts::kKindEquipmentPool), and its price.")])
    write("Stages", "StageEventTable", "StageEventRecord",
          ["id:i32", "no:i32", "key1:text", "value1:i32", "key2:text", "value2:i32", "value3:i32", "key3:text",
           "value4:i32"], events,
          comment="key1 group key, value1 weight, key2 kind key, value2-value3 discount range, key3 character pool,\n"
                  "value4 visitor count",
          docs=[("StageEventRecord", "A visitor event of a rule stop: its group key (key1), weight (value1), "
                                     "kind key (key2), the visitors' discount range in percent (value2 to "
                                     "value3, both included), the character link pool they come from (key3) "
                                     "and the number of visitor draws (value4). The fields keep these names "
                                     "because the profile's event checks read value3 and value4 under them.")])
    write("Stages", "StageGoalTable", "StageGoalRecord",
          ["id:i32", "number:i32", "groupKey:text", "weight:i32", "kindKey:text", "paymentKindKey:text",
           "paymentAmount:i32", "offerAKindKey:text", "offerAItemKey:text", "offerAAmount:i32", "offerBKindKey:text",
           "offerBItemKey:text", "offerBAmount:i32", "extraKindKey:text", "extraAmount:i32"], goals, number="number",
          docs=[("StageGoalRecord", "A goal of a rule stop: its group key and weight, its kind "
                                    "(MasterTexts::kGoalKinds), the payment a payment goal asks for, the two "
                                    "offers of an offer goal (reward triples) and a further (kind, amount) "
                                    "pair that travels with the record.")])
