#pragma once
// The vocabulary of texts that more than one master table (or a table and a name lookup) share:
// the reward-kind names, the absent-value text, the currency, material and item keys, the
// destination keys of the guided steps and missions, the character group keys and the scenario
// commands. A table's own texts are written in its row source; a text that two places must agree
// on lives here, once, and row sources name it as $kName (Game/Data/README.md).
//
// Every text is a constinit literal outside the collected heap (GAME_ROW_TEXT); rows hold
// pointers to them and AddRow takes them through RowText.
#include "Game/Common/MasterTable.h"
#include "Kits/Corvic/Corlib.h"

namespace Game::MasterTexts
{
// The general text for an absent value: it fills the empty cells of many tables and converts to
// 0 under ValueConvert.ToInt (the merged extra stage rows' amounts rely on that).
GAME_ROW_TEXT(kAbsent, u"");

// The 30 reward-kind names, in the name table's order (UiNameCode).
GAME_ROW_TEXT(kKindCoin, u"coin");                // 1: the first currency
GAME_ROW_TEXT(kKindCoinBonus, u"coin_bonus");     // 3
GAME_ROW_TEXT(kKindGem, u"gem");                  // 2: the second currency
GAME_ROW_TEXT(kKindStamina, u"stamina");          // 4: a profile counter
GAME_ROW_TEXT(kKindFriendPoint, u"friend_point"); // 5
GAME_ROW_TEXT(kKindArenaTicket, u"arena_ticket"); // 6
GAME_ROW_TEXT(kKindEventPoint, u"event_point");   // 7
GAME_ROW_TEXT(kKindBadge, u"badge");              // 8
GAME_ROW_TEXT(kKindCharacter1, u"character_r1");  // 11
GAME_ROW_TEXT(kKindCharacter2, u"character_r2");  // 12
GAME_ROW_TEXT(kKindCharacter3, u"character_r3");  // 13
GAME_ROW_TEXT(kKindCharacter4, u"character_r4");  // 14
GAME_ROW_TEXT(kKindCharacter5, u"character_r5");  // 15
GAME_ROW_TEXT(kKindItem, u"item");                // 20: an item by key
GAME_ROW_TEXT(kKindItemId, u"item_id");           // 21
GAME_ROW_TEXT(kKindMaterial, u"material");        // 40: a material by key
GAME_ROW_TEXT(kKindMaterialId, u"material_id");   // 41
GAME_ROW_TEXT(kKindEquipment, u"equipment");      // 30: an equipment piece by key
GAME_ROW_TEXT(kKindEquipmentId, u"equipment_id"); // 31
GAME_ROW_TEXT(kKindTitle, u"title");              // 51
GAME_ROW_TEXT(kKindFrame, u"frame");              // 55
GAME_ROW_TEXT(kKindEquipmentBox, u"equipment_box");   // 52
GAME_ROW_TEXT(kKindEquipmentPool, u"equipment_pool"); // 53: an equipment drop pool
GAME_ROW_TEXT(kKindMaterialBox, u"material_box");     // 54
GAME_ROW_TEXT(kKindEventA, u"event_a");           // 101
GAME_ROW_TEXT(kKindEventB, u"event_b");           // 102
GAME_ROW_TEXT(kKindEventC, u"event_c");           // 103
GAME_ROW_TEXT(kKindEventD, u"event_d");           // 104
GAME_ROW_TEXT(kKindTicket, u"character_preset");  // 9: a character preset by key
GAME_ROW_TEXT(kKindMedal, u"medal");              // 10

// The kind of the name table's position i (UiNameCode.FromName gives kKindCodes[i]).
inline constexpr const System::String* kKindNames[] = {
    &kKindCoin,       &kKindCoinBonus,  &kKindGem,        &kKindStamina,     &kKindFriendPoint,  &kKindArenaTicket,
    &kKindEventPoint, &kKindBadge,      &kKindCharacter1, &kKindCharacter2,  &kKindCharacter3,   &kKindCharacter4,
    &kKindCharacter5, &kKindItem,       &kKindItemId,     &kKindMaterial,    &kKindMaterialId,   &kKindEquipment,
    &kKindEquipmentId, &kKindTitle,     &kKindFrame,      &kKindEquipmentBox, &kKindEquipmentPool, &kKindMaterialBox,
    &kKindEventA,     &kKindEventB,     &kKindEventC,     &kKindEventD,      &kKindTicket,       &kKindMedal,
};
inline constexpr int32_t kKindCodes[] = {1,  3,  2,  4,  5,  6,  7,  8,  11,  12,  13,  14,  15, 20, 21,
                                         40, 41, 30, 31, 51, 55, 52, 53, 54, 101, 102, 103, 104, 9,  10};
static_assert(sizeof(kKindNames) / sizeof(kKindNames[0]) == sizeof(kKindCodes) / sizeof(kKindCodes[0]));

// Material keys (the first text of MaterialTable rows), by id.
GAME_ROW_TEXT(kMat220001, u"mat_ore_1");
GAME_ROW_TEXT(kMat220002, u"mat_ore_2");
GAME_ROW_TEXT(kMat220003, u"mat_ore_3");
GAME_ROW_TEXT(kMat220004, u"mat_ore_4");
GAME_ROW_TEXT(kMat220005, u"mat_ore_5");
GAME_ROW_TEXT(kMat220006, u"mat_seal_a");
GAME_ROW_TEXT(kMat220007, u"mat_seal_b");
GAME_ROW_TEXT(kMat220008, u"mat_seal_c");
GAME_ROW_TEXT(kMat220009, u"mat_feature_core");
GAME_ROW_TEXT(kMat220020, u"mat_hourglass_s");
GAME_ROW_TEXT(kMat220021, u"mat_hourglass_m");
GAME_ROW_TEXT(kMat220022, u"mat_hourglass_l");
GAME_ROW_TEXT(kMat220030, u"mat_group_token");
GAME_ROW_TEXT(kMat220040, u"mat_bundle_shard");
GAME_ROW_TEXT(kMat220041, u"mat_bundle_gem_a");
GAME_ROW_TEXT(kMat220042, u"mat_bundle_gem_b");
GAME_ROW_TEXT(kMat220043, u"mat_bundle_gem_c");
GAME_ROW_TEXT(kMat220044, u"mat_bundle_gem_d");
GAME_ROW_TEXT(kMat220045, u"mat_bundle_gem_e");
GAME_ROW_TEXT(kMat220050, u"mat_starter_dust");
GAME_ROW_TEXT(kMat220051, u"mat_event_dust");
GAME_ROW_TEXT(kMat220052, u"mat_event_crystal");
GAME_ROW_TEXT(kMat220073, u"mat_slot_key_1");
GAME_ROW_TEXT(kMat220074, u"mat_slot_key_2");
GAME_ROW_TEXT(kMat220075, u"mat_slot_key_3");
GAME_ROW_TEXT(kMat220076, u"mat_slot_key_4");
GAME_ROW_TEXT(kMat220097, u"mat_rune_dust");
GAME_ROW_TEXT(kMat220098, u"mat_rune_1");
GAME_ROW_TEXT(kMat220099, u"mat_rune_2");
GAME_ROW_TEXT(kMat220100, u"mat_rune_3");
GAME_ROW_TEXT(kMat220101, u"mat_rune_4");
GAME_ROW_TEXT(kMat220102, u"mat_rune_5");
GAME_ROW_TEXT(kMat220107, u"mat_ore_6");
GAME_ROW_TEXT(kMat220109, u"mat_essence_1");
GAME_ROW_TEXT(kMat220110, u"mat_essence_2");
GAME_ROW_TEXT(kMat220112, u"mat_prism_1");
GAME_ROW_TEXT(kMat220113, u"mat_prism_2");

// Item keys (the first text of ItemTable rows), by id.
GAME_ROW_TEXT(kItem203001, u"item_potion_1");
GAME_ROW_TEXT(kItem203002, u"item_potion_2");
GAME_ROW_TEXT(kItem203003, u"item_potion_3");
GAME_ROW_TEXT(kItem203004, u"item_potion_4");
GAME_ROW_TEXT(kItem203005, u"item_potion_5");
GAME_ROW_TEXT(kItem203006, u"item_scroll_1");
GAME_ROW_TEXT(kItem203007, u"item_scroll_2");
GAME_ROW_TEXT(kItem203008, u"item_scroll_3");
GAME_ROW_TEXT(kItem203009, u"item_scroll_4");
GAME_ROW_TEXT(kItem203010, u"item_scroll_5");
GAME_ROW_TEXT(kItem203011, u"item_charm_1");
GAME_ROW_TEXT(kItem203012, u"item_charm_2");
GAME_ROW_TEXT(kItem203013, u"item_charm_3");
GAME_ROW_TEXT(kItem203014, u"item_charm_4");
GAME_ROW_TEXT(kItem203015, u"item_charm_5");
GAME_ROW_TEXT(kItem203016, u"item_step_ticket");
GAME_ROW_TEXT(kItem203017, u"item_step_box");
GAME_ROW_TEXT(kItem203018, u"item_step_key");
GAME_ROW_TEXT(kItem203019, u"item_bundle_pass");
GAME_ROW_TEXT(kItem203020, u"item_tonic_1");
GAME_ROW_TEXT(kItem203021, u"item_tonic_2");
GAME_ROW_TEXT(kItem203022, u"item_tonic_3");
GAME_ROW_TEXT(kItem203023, u"item_tonic_4");
GAME_ROW_TEXT(kItem203024, u"item_tonic_5");
GAME_ROW_TEXT(kItem203025, u"item_bundle_box");
GAME_ROW_TEXT(kItem203026, u"item_bundle_key");
GAME_ROW_TEXT(kItem203027, u"item_relic");
GAME_ROW_TEXT(kItem203028, u"item_bundle_orb");
GAME_ROW_TEXT(kItem203029, u"item_bundle_coin");
GAME_ROW_TEXT(kItem203030, u"item_set_box_a");
GAME_ROW_TEXT(kItem203031, u"item_set_box_b");
GAME_ROW_TEXT(kItem203034, u"item_arena_medal");
GAME_ROW_TEXT(kItem203081, u"item_counter_box");
GAME_ROW_TEXT(kItem203082, u"item_relic_plus");
GAME_ROW_TEXT(kItem203083, u"item_relic_box");

// Character preset keys (the first text of CharacterPresetTable rows), by id.
GAME_ROW_TEXT(kPreset140001, u"preset_starter_a");
GAME_ROW_TEXT(kPreset140002, u"preset_starter_b");
GAME_ROW_TEXT(kPreset140003, u"preset_starter_c");
GAME_ROW_TEXT(kPreset140004, u"preset_starter_d");
GAME_ROW_TEXT(kPreset140005, u"preset_event_a");
GAME_ROW_TEXT(kPreset140006, u"preset_event_b");

// Destinations of the guided steps and the missions (the status panel's navigation keys).
GAME_ROW_TEXT(kGoQuest, u"go_quest");
GAME_ROW_TEXT(kGoSummon, u"go_summon");
GAME_ROW_TEXT(kGoUpgrade, u"go_upgrade");
GAME_ROW_TEXT(kGoParty, u"go_party");
GAME_ROW_TEXT(kGoEquip, u"go_equip");
GAME_ROW_TEXT(kGoFeature, u"go_feature");
GAME_ROW_TEXT(kGoCombine, u"go_combine");
GAME_ROW_TEXT(kGoLevel, u"go_level");
GAME_ROW_TEXT(kGoSkill, u"go_skill");
GAME_ROW_TEXT(kGoArena, u"go_arena");
GAME_ROW_TEXT(kGoShop, u"go_shop");
GAME_ROW_TEXT(kGoFriend, u"go_friend");
GAME_ROW_TEXT(kGoArea, u"go_area");

// The 18 base character groups' keys (CharacterGroupTable targetKey, mission targets), as
// decimal texts: the group key is the id of the bonus target.
GAME_ROW_TEXT(kGroup01, u"1");
GAME_ROW_TEXT(kGroup02, u"2");
GAME_ROW_TEXT(kGroup03, u"3");
GAME_ROW_TEXT(kGroup04, u"4");
GAME_ROW_TEXT(kGroup05, u"5");
GAME_ROW_TEXT(kGroup06, u"6");
GAME_ROW_TEXT(kGroup07, u"7");
GAME_ROW_TEXT(kGroup08, u"8");
GAME_ROW_TEXT(kGroup09, u"9");
GAME_ROW_TEXT(kGroup10, u"10");
GAME_ROW_TEXT(kGroup11, u"11");
GAME_ROW_TEXT(kGroup12, u"12");
GAME_ROW_TEXT(kGroup13, u"13");
GAME_ROW_TEXT(kGroup14, u"14");
GAME_ROW_TEXT(kGroup15, u"15");
GAME_ROW_TEXT(kGroup16, u"16");
GAME_ROW_TEXT(kGroup17, u"17");
GAME_ROW_TEXT(kGroup18, u"18");
inline constexpr const System::String* kGroupKeys[] = {
    &kGroup01, &kGroup02, &kGroup03, &kGroup04, &kGroup05, &kGroup06, &kGroup07, &kGroup08, &kGroup09,
    &kGroup10, &kGroup11, &kGroup12, &kGroup13, &kGroup14, &kGroup15, &kGroup16, &kGroup17, &kGroup18,
};

// The kind name of the id range 100000-100999, also the category of the base character groups.
GAME_ROW_TEXT(kCharacterRange, u"character");
// The message kinds of the scenario steps and message presets (the speaker kind also names the id
// range 111000-112999), the fixed key of their narration and staged lines, their box styles and
// the actor text that stands for the player's avatar.
GAME_ROW_TEXT(kMessageSpeaker, u"speaker");
GAME_ROW_TEXT(kMessageNarration, u"narration");
GAME_ROW_TEXT(kMessageStaged, u"staged");
GAME_ROW_TEXT(kMessageLineKey, u"line");
GAME_ROW_TEXT(kBoxPlain, u"box_plain");
GAME_ROW_TEXT(kBoxLeft, u"box_left");
GAME_ROW_TEXT(kBoxRight, u"box_right");
GAME_ROW_TEXT(kBoxWide, u"box_wide");
GAME_ROW_TEXT(kPlayerActor, u"player_avatar");
GAME_ROW_TEXT(kAvatarSecond, u"avatar_second");

// The three class family texts (CharacterClassTable familyKey): the family code of a unit's class
// is 1, 2 or 3 by which of them the class carries.
GAME_ROW_TEXT(kFamily1, u"family_blade");
GAME_ROW_TEXT(kFamily2, u"family_arcane");
GAME_ROW_TEXT(kFamily3, u"family_wild");

// The keys of the four weighted character pools (CharacterLinkTable poolKey): pool 1 is named by
// activity rewards, pools 2-4 by stage events.
GAME_ROW_TEXT(kCharacterPool1, u"chara_pool_all");
GAME_ROW_TEXT(kCharacterPool2, u"chara_pool_blade");
GAME_ROW_TEXT(kCharacterPool3, u"chara_pool_arcane");
GAME_ROW_TEXT(kCharacterPool4, u"chara_pool_wild");

// The eight stat texts of the board nodes (SceneObjectTable statKey), stat codes 1 to 8 in order.
GAME_ROW_TEXT(kNodeStat1, u"node_hp");
GAME_ROW_TEXT(kNodeStat2, u"node_atk");
GAME_ROW_TEXT(kNodeStat3, u"node_def");
GAME_ROW_TEXT(kNodeStat4, u"node_spd");
GAME_ROW_TEXT(kNodeStat5, u"node_mag");
GAME_ROW_TEXT(kNodeStat6, u"node_res");
GAME_ROW_TEXT(kNodeStat7, u"node_hit");
GAME_ROW_TEXT(kNodeStat8, u"node_eva");
inline constexpr const System::String* kNodeStats[] = {&kNodeStat1, &kNodeStat2, &kNodeStat3, &kNodeStat4,
                                                       &kNodeStat5, &kNodeStat6, &kNodeStat7, &kNodeStat8};

// The two target kinds of the unit data model, and the two link kinds of SkillLinkTable (a skill
// id or a skill-pool entry id).
GAME_ROW_TEXT(kTargetKind1, u"self");
GAME_ROW_TEXT(kTargetKind2, u"party");
GAME_ROW_TEXT(kLinkSkill, u"skill");
GAME_ROW_TEXT(kLinkPool, u"skill_pool");

// The skins' bonus kind (counted into the player-wide maximum), the global bonus scope and the
// family text of a bonus that belongs to no class family.
GAME_ROW_TEXT(kSkinBonusKind, u"skin_max_points");
GAME_ROW_TEXT(kScopeGlobal, u"global");
GAME_ROW_TEXT(kFamilyNone, u"none");
// The other two bonus scopes of the bond rewards (a character's own bonus record, a class
// family's) and the bonus kind that adds to the player-wide bond total instead of a record.
GAME_ROW_TEXT(kScopeOwn, u"bond_own");
GAME_ROW_TEXT(kScopeFamily, u"bond_family");
GAME_ROW_TEXT(kBondTotal, u"bond_total");

// The unit statistics' tunables: the factors of the derived statistics 1-3, 5 and 6 and the rate of 4.
GAME_ROW_TEXT(kParamDerived1Factor, u"derived_stat1_coef");
GAME_ROW_TEXT(kParamDerived2Factor, u"derived_stat2_coef");
GAME_ROW_TEXT(kParamDerived3Factor, u"derived_stat3_coef");
GAME_ROW_TEXT(kParamDerived4Rate, u"derived_stat4_rate");
GAME_ROW_TEXT(kParamDerived5Factor, u"derived_stat5_coef");
GAME_ROW_TEXT(kParamDerived6Factor, u"derived_stat6_coef");

// The character parameters (CharacterParameterTable nameKey) that the unit models read through the
// parameter store: the growth rate and extra factor of the two class stats, the divisor of a new
// unit's level-up count, and the levels at which the leader's skill slots 1-3 open.
GAME_ROW_TEXT(kParamClassStat1Growth, u"class_stat1_growth");
GAME_ROW_TEXT(kParamClassStat1Factor, u"class_stat1_factor");
GAME_ROW_TEXT(kParamClassStat2Growth, u"class_stat2_growth");
GAME_ROW_TEXT(kParamClassStat2Factor, u"class_stat2_factor");
GAME_ROW_TEXT(kParamLevelShareDivisor, u"start_level_divisor");
GAME_ROW_TEXT(kParamLeaderSlot1Level, u"skill_slot1_level");
GAME_ROW_TEXT(kParamLeaderSlot2Level, u"skill_slot2_level");
GAME_ROW_TEXT(kParamLeaderSlot3Level, u"skill_slot3_level");

// The three skill kind texts (SkillTable kindKey) whose kind codes are 2, 3 and 4.
GAME_ROW_TEXT(kSkillKindA, u"kind_strike");
GAME_ROW_TEXT(kSkillKindB, u"kind_guard");
GAME_ROW_TEXT(kSkillKindC, u"kind_aura");
// The skill kind texts a passive skill's strike reads for its attack kind: 6, 5 and 7 in turn.
GAME_ROW_TEXT(kStrikeKindSpecial, u"kind_special");
GAME_ROW_TEXT(kStrikeKindRanged, u"kind_ranged");
GAME_ROW_TEXT(kStrikeKindMagic, u"kind_magic");
// The option skills' mode names (SkillTable nameKey of the skill in a unit's first slot), indices
// 0 to 17 in order: the marks an option status writes on its unit's action entries follow them.
GAME_ROW_TEXT(kOptionMode01, u"option_mode_01");
GAME_ROW_TEXT(kOptionMode02, u"option_mode_02");
GAME_ROW_TEXT(kOptionMode03, u"option_mode_03");
GAME_ROW_TEXT(kOptionMode04, u"option_mode_04");
GAME_ROW_TEXT(kOptionMode05, u"option_mode_05");
GAME_ROW_TEXT(kOptionMode06, u"option_mode_06");
GAME_ROW_TEXT(kOptionMode07, u"option_mode_07");
GAME_ROW_TEXT(kOptionMode08, u"option_mode_08");
GAME_ROW_TEXT(kOptionMode09, u"option_mode_09");
GAME_ROW_TEXT(kOptionMode10, u"option_mode_10");
GAME_ROW_TEXT(kOptionMode11, u"option_mode_11");
GAME_ROW_TEXT(kOptionMode12, u"option_mode_12");
GAME_ROW_TEXT(kOptionMode13, u"option_mode_13");
GAME_ROW_TEXT(kOptionMode14, u"option_mode_14");
GAME_ROW_TEXT(kOptionMode15, u"option_mode_15");
GAME_ROW_TEXT(kOptionMode16, u"option_mode_16");
GAME_ROW_TEXT(kOptionMode17, u"option_mode_17");
GAME_ROW_TEXT(kOptionMode18, u"option_mode_18");
inline constexpr const System::String* kOptionModeNames[] = {
    &kOptionMode01, &kOptionMode02, &kOptionMode03, &kOptionMode04, &kOptionMode05, &kOptionMode06,
    &kOptionMode07, &kOptionMode08, &kOptionMode09, &kOptionMode10, &kOptionMode11, &kOptionMode12,
    &kOptionMode13, &kOptionMode14, &kOptionMode15, &kOptionMode16, &kOptionMode17, &kOptionMode18,
};

// The skill trigger kinds that the unit models tell apart (SkillTable triggerKind): passive
// skills apply to their own unit at every recompute, party skills to every unit of the party.
GAME_ROW_TEXT(kTriggerPassive, u"passive");
GAME_ROW_TEXT(kTriggerParty, u"party");

// The nine target rules of the skill rows (SkillTable targetRule), rules 0-8 in order.
GAME_ROW_TEXT(kRuleSelf, u"target_self");
GAME_ROW_TEXT(kRuleFoeHigh, u"target_foe_high");
GAME_ROW_TEXT(kRuleFoeLow, u"target_foe_low");
GAME_ROW_TEXT(kRuleFoeNear, u"target_foe_near");
GAME_ROW_TEXT(kRuleFoeFar, u"target_foe_far");
GAME_ROW_TEXT(kRuleAllyHigh, u"target_ally_high");
GAME_ROW_TEXT(kRuleAllyWeak, u"target_ally_weak");
GAME_ROW_TEXT(kRuleAllyNear, u"target_ally_near");
GAME_ROW_TEXT(kRuleAllyFar, u"target_ally_far");

// The nine effect texts (SkillTable effectKey) that hand an action its effect code.
GAME_ROW_TEXT(kEffectCode0, u"fx_code_0");
GAME_ROW_TEXT(kEffectCode1, u"fx_code_1");
GAME_ROW_TEXT(kEffectCode2, u"fx_code_2");
GAME_ROW_TEXT(kEffectCode3, u"fx_code_3");
GAME_ROW_TEXT(kEffectCode4, u"fx_code_4");
GAME_ROW_TEXT(kEffectCode5, u"fx_code_5");
GAME_ROW_TEXT(kEffectCode6, u"fx_code_6");
GAME_ROW_TEXT(kEffectCode7, u"fx_code_7");
GAME_ROW_TEXT(kEffectCode8, u"fx_code_8");

// The blank key: an empty key column of the item and material rows, and the equipment's skill-pool
// key of a slot without a pool (no pool has it).
GAME_ROW_TEXT(kBlankKey, u"blank");

// The group keys of the equipment categories, one per equipment slot 0-3; slot 4's group key is
// its one category's own key (EquipmentSet::SlotOf, EquipmentCategoryTable).
GAME_ROW_TEXT(kEquipSlot0, u"equip_slot_0");
GAME_ROW_TEXT(kEquipSlot1, u"equip_slot_1");
GAME_ROW_TEXT(kEquipSlot2, u"equip_slot_2");
GAME_ROW_TEXT(kEquipSlot3, u"equip_slot_3");
GAME_ROW_TEXT(kEquipSlot4, u"equip_cat_11");

// The item parameter that prices the equipment operation per equipment level (ItemParameterTable).
GAME_ROW_TEXT(kParamEquipmentLevelCost, u"equipment_level_cost");

// The rarity rate sets that the roll codes 100 and 101 draw from (RarityRateTable key).
GAME_ROW_TEXT(kRarityRoll100, u"band_rate_100");
GAME_ROW_TEXT(kRarityRoll101, u"band_rate_101");

// The two preset value keys whose rows the game flow's preset check needs (PresetValueTable).
GAME_ROW_TEXT(kPresetValueFirst, u"preset_value_1");
GAME_ROW_TEXT(kPresetValueLast, u"preset_value_6");
// The kinds of a rule stop's rules (StageRuleTable kindKey), numbered 1-3 by the rule state: the
// equipment offers, the goods offers, and no offers.
GAME_ROW_TEXT(kRuleKindEquipment, u"rule_equipment");
GAME_ROW_TEXT(kRuleKindGoods, u"rule_goods");
GAME_ROW_TEXT(kRuleKindEmpty, u"rule_empty");
inline constexpr const System::String* kRuleKinds[] = {&kRuleKindEquipment, &kRuleKindGoods, &kRuleKindEmpty};

// The kinds of a rule stop's goals (StageGoalTable kindKey), numbered 1-3: an offer goal, a
// payment goal and a goal whose marker only talks.
GAME_ROW_TEXT(kGoalKindOffer, u"goal_offer");
GAME_ROW_TEXT(kGoalKindPayment, u"goal_payment");
GAME_ROW_TEXT(kGoalKindTalk, u"goal_talk");
inline constexpr const System::String* kGoalKinds[] = {&kGoalKindOffer, &kGoalKindPayment, &kGoalKindTalk};

// The condition kinds 0-7 of the stage tips (StageTextTable conditionKey), also the keys of
// rows 3-10 of StageTierTable.
GAME_ROW_TEXT(kTipCondition0, u"tip_entries_a");
GAME_ROW_TEXT(kTipCondition1, u"tip_health");
GAME_ROW_TEXT(kTipCondition2, u"tip_gauge");
GAME_ROW_TEXT(kTipCondition3, u"tip_field_gauge");
GAME_ROW_TEXT(kTipCondition4, u"tip_entries_b");
GAME_ROW_TEXT(kTipCondition5, u"tip_level");
GAME_ROW_TEXT(kTipCondition6, u"tip_unused_a");
GAME_ROW_TEXT(kTipCondition7, u"tip_unused_b");
inline constexpr const System::String* kTipConditions[] = {&kTipCondition0, &kTipCondition1, &kTipCondition2,
                                                            &kTipCondition3, &kTipCondition4, &kTipCondition5,
                                                            &kTipCondition6, &kTipCondition7};

// The speakers 0-3 of a stage tip's lines (StageTextTable speakerKey1-4): the party's units in order.
GAME_ROW_TEXT(kTipSpeaker0, u"speaker_first");
GAME_ROW_TEXT(kTipSpeaker1, u"speaker_second");
GAME_ROW_TEXT(kTipSpeaker2, u"speaker_third");
GAME_ROW_TEXT(kTipSpeaker3, u"speaker_fourth");
inline constexpr const System::String* kTipSpeakers[] = {&kTipSpeaker0, &kTipSpeaker1, &kTipSpeaker2, &kTipSpeaker3};

// The cost group that every stage names (StageTable costGroupKey, StageCostTable).
GAME_ROW_TEXT(kStageCostGroup, u"stage_cost_common");

// The scenario player's commands (ScenarioStepTable command) in their fixed order: the index is the
// command kind the player builds (ScenarioStepTable::CommandIndex); a step of any other text is a
// message line.
GAME_ROW_TEXT(kCommand00, u"scene_fade_in");
GAME_ROW_TEXT(kCommand01, u"actor_move");
GAME_ROW_TEXT(kCommand02, u"actor_show");
GAME_ROW_TEXT(kCommand03, u"scene_wait");
GAME_ROW_TEXT(kCommand04, u"bgm_play");
GAME_ROW_TEXT(kCommand05, u"camera_shake");
GAME_ROW_TEXT(kCommand06, u"scene_end");
GAME_ROW_TEXT(kCommand07, u"item_show");
GAME_ROW_TEXT(kCommand08, u"bgm_stop");
GAME_ROW_TEXT(kCommand09, u"actor_emote");
GAME_ROW_TEXT(kCommand10, u"tutorial_focus");
GAME_ROW_TEXT(kCommand11, u"actor_enter");
GAME_ROW_TEXT(kCommand12, u"actor_swap");
GAME_ROW_TEXT(kCommand13, u"actor_hide");
GAME_ROW_TEXT(kCommand14, u"screen_flash");
GAME_ROW_TEXT(kCommand15, u"effect_play");
GAME_ROW_TEXT(kCommand16, u"effect_stop");
inline constexpr const System::String* kScenarioCommands[] = {
    &kCommand00, &kCommand01, &kCommand02, &kCommand03, &kCommand04, &kCommand05, &kCommand06, &kCommand07,
    &kCommand08, &kCommand09, &kCommand10, &kCommand11, &kCommand12, &kCommand13, &kCommand14, &kCommand15,
    &kCommand16,
};

// The system parameters (SystemParameterTable nameKey) of a strike cell's payload: the base P and
// the factor F of its value P + trunc(bonus) + trunc(F x stat / 1000).
GAME_ROW_TEXT(kParamStrikeBase, u"anim_base");
GAME_ROW_TEXT(kParamStrikeFactor, u"anim_factor");
}  // namespace Game::MasterTexts
