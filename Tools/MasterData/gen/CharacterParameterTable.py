"""The 52 named character parameters: the parameter store loads them first, three screens read
rows 30, 36, 37 and 38 directly by name."""
from rows import write

PARAMETERS = [
    ("$kParamClassStat1Growth", 0), ("$kParamClassStat1Factor", 2), ("$kParamClassStat2Growth", 0),
    ("$kParamClassStat2Factor", 0.5),
    ("derived_stat1_coef", 0.5), ("derived_stat2_coef", 0.1), ("character_param_07", 0),
    ("derived_stat3_coef", 0.5), ("derived_stat4_rate", 2), ("derived_stat5_coef", 2), ("derived_stat6_coef", 1),
    ("start_coin", 100000), ("start_gem", 0), ("character_param_14", 1), ("character_param_15", 2),
    ("$kParamLevelShareDivisor", 1), ("character_param_17", 1), ("character_param_18", 10),
    ("character_param_19", 1), ("character_param_20", 2), ("character_param_21", 4), ("character_param_22", 8),
    ("character_param_23", 16), ("character_param_24", 10), ("character_param_25", 25),
    ("character_param_26", 50), ("character_param_27", 100), ("character_param_28", 200),
    ("character_param_29", 20), ("unit_price_per_level", 500), ("profile_rate_percent", 50),
    ("$kParamLeaderSlot1Level", 1), ("$kParamLeaderSlot2Level", 50), ("$kParamLeaderSlot3Level", 100), ("character_param_35", 200),
    ("skill_panel_item_price", 2000), ("overlay_action1_cost", 100), ("overlay_action2_cost", 100),
    ("item_action_price", 250), ("skill_action_gem_price", 100), ("character_param_41", 4),
    ("character_param_42", 16), ("character_param_43", 48), ("character_param_44", 144),
    ("character_param_45", 336), ("character_param_46", 200), ("item_exempt_value", 50),
    ("profile_tier1_percent", 0), ("profile_tier2_percent", 15), ("profile_tier3_percent", 30),
    ("profile_tier4_percent", 50), ("profile_tier5_percent", 50),
]
# The names the unit models read through the parameter store are vocabulary texts ($k...), shared
# with that code.
rows = [[105000 + no, name, no, value] for no, (name, value) in enumerate(PARAMETERS, 1)]
write("Characters", "CharacterParameterTable", "CharacterParameterRecord",
      ["id:i32", "nameKey:text", "no:i32", "value:f32"], rows)
