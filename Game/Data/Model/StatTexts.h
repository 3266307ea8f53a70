/*
 * Ties short name texts to numbers for stat elements, bonus kinds and growth kinds. The constexpr
 * tables hold pointers to the text objects, so one text can serve several tables with a different
 * number in each. A kind name leads to a kind number through kKindNames, and the kind leads to an
 * element through kKinds. A growth kind takes one step more, first going through kGrowthBonusKinds
 * to a bonus kind. The tables are joined by position and by plain numbers, so a row inserted or
 * moved in one has to be followed through in the others.
 */
#pragma once
// The texts of the stat block and the bonus kinds: the element name texts (65, some of them also
// bonus kind names) and the 35 bonus kinds with the element each selects. Included by StatBlock.cpp
// and the name tables only.
#include <cstdint>

#include "Game/Common/MasterTable.h"
#include "Kits/Corvic/Corlib.h"

namespace Game::StatTexts
{
// The kStat number is only the order of definition, not the element index. kStat01 stands for
// element 0, kStat14 for 13, kStat15 for 15 and kStat19 for 21, so take the index from
// kElementNames and do not work it out from the constant.
GAME_ROW_TEXT(kStat01, u"str");
GAME_ROW_TEXT(kStat02, u"vit");
GAME_ROW_TEXT(kStat03, u"int");
GAME_ROW_TEXT(kStat04, u"atk");
GAME_ROW_TEXT(kStat05, u"atk_rate");
GAME_ROW_TEXT(kStat06, u"guard_break");
GAME_ROW_TEXT(kStat07, u"def");
GAME_ROW_TEXT(kStat08, u"def_rate");
GAME_ROW_TEXT(kStat09, u"spd");
GAME_ROW_TEXT(kStat10, u"spd_rate");
GAME_ROW_TEXT(kStat11, u"hit");
GAME_ROW_TEXT(kStat12, u"hit_rate");
GAME_ROW_TEXT(kStat13, u"eva");
GAME_ROW_TEXT(kStat14, u"crt");
GAME_ROW_TEXT(kStat15, u"res");
GAME_ROW_TEXT(kStat16, u"res_rate");
GAME_ROW_TEXT(kStat17, u"class_a");
GAME_ROW_TEXT(kStat18, u"class_b");
GAME_ROW_TEXT(kStat19, u"battle_21");
GAME_ROW_TEXT(kStat20, u"battle_22");
GAME_ROW_TEXT(kStat21, u"battle_23");
GAME_ROW_TEXT(kStat22, u"battle_24");
GAME_ROW_TEXT(kStat23, u"battle_25");
GAME_ROW_TEXT(kStat24, u"battle_26");
GAME_ROW_TEXT(kStat25, u"battle_27");
GAME_ROW_TEXT(kStat26, u"battle_28");
GAME_ROW_TEXT(kStat27, u"battle_29");
GAME_ROW_TEXT(kStat28, u"battle_30");
GAME_ROW_TEXT(kStat29, u"battle_31");
GAME_ROW_TEXT(kStat30, u"battle_32");
GAME_ROW_TEXT(kStat31, u"battle_33");
GAME_ROW_TEXT(kStat32, u"battle_34");
GAME_ROW_TEXT(kStat33, u"battle_35");
GAME_ROW_TEXT(kStat34, u"battle_36");
GAME_ROW_TEXT(kStat35, u"battle_37");
GAME_ROW_TEXT(kStat36, u"battle_38");
GAME_ROW_TEXT(kStat37, u"battle_39");
GAME_ROW_TEXT(kStat38, u"battle_40");
GAME_ROW_TEXT(kStat39, u"battle_41");
GAME_ROW_TEXT(kStat40, u"battle_42");
GAME_ROW_TEXT(kStat41, u"battle_43");
GAME_ROW_TEXT(kStat42, u"battle_44");
// Apart from kStat50, the only text for element 46, the texts from here to kStat58 are second
// names for elements that already have a plain one: bonus_str and str both give element 0.
GAME_ROW_TEXT(kStat43, u"bonus_str");
GAME_ROW_TEXT(kStat44, u"bonus_vit");
GAME_ROW_TEXT(kStat45, u"bonus_int");
GAME_ROW_TEXT(kStat46, u"bonus_battle_21");
GAME_ROW_TEXT(kStat47, u"bonus_battle_22");
GAME_ROW_TEXT(kStat48, u"bonus_battle_37");
GAME_ROW_TEXT(kStat49, u"bonus_battle_38");
GAME_ROW_TEXT(kStat50, u"bonus_battle_46");
GAME_ROW_TEXT(kStat51, u"bonus_class_a");
GAME_ROW_TEXT(kStat52, u"bonus_class_b");
GAME_ROW_TEXT(kStat53, u"bonus_atk");
GAME_ROW_TEXT(kStat54, u"bonus_crt");
GAME_ROW_TEXT(kStat55, u"bonus_hit");
GAME_ROW_TEXT(kStat56, u"bonus_def");
GAME_ROW_TEXT(kStat57, u"bonus_res");
GAME_ROW_TEXT(kStat58, u"bonus_spd");
// kStat59, kStat60, kStat61 and kStat64 are the only texts for elements 47, 48, 18 and 49. kStat62
// and kStat63 are second names for elements 7 and 4, next to def_rate and atk_rate.
GAME_ROW_TEXT(kStat59, u"bonus_all");
GAME_ROW_TEXT(kStat60, u"bonus_all_rate");
GAME_ROW_TEXT(kStat61, u"bonus_class_a_rate");
GAME_ROW_TEXT(kStat62, u"bonus_def_rate");
GAME_ROW_TEXT(kStat63, u"bonus_atk_rate");
GAME_ROW_TEXT(kStat64, u"bonus_int_share");
GAME_ROW_TEXT(kStat65, u"battle_50");
// The texts from here to kStat78 name bonus kinds only and have no row in kElementNames. That
// holds even for kStat75 and kStat77, whose kinds select elements 42 and 24.
GAME_ROW_TEXT(kStat66, u"bonus_extra_01");
GAME_ROW_TEXT(kStat67, u"bonus_extra_02");
GAME_ROW_TEXT(kStat68, u"bonus_extra_03");
GAME_ROW_TEXT(kStat69, u"bonus_extra_04");
GAME_ROW_TEXT(kStat70, u"bonus_extra_05");
GAME_ROW_TEXT(kStat71, u"bonus_extra_06");
GAME_ROW_TEXT(kStat72, u"bonus_extra_07");
GAME_ROW_TEXT(kStat73, u"bonus_extra_08");
GAME_ROW_TEXT(kStat74, u"bonus_extra_09");
GAME_ROW_TEXT(kStat75, u"bonus_extra_10");
GAME_ROW_TEXT(kStat76, u"bonus_extra_11");
GAME_ROW_TEXT(kStat77, u"bonus_extra_12");
GAME_ROW_TEXT(kStat78, u"bonus_extra_13");

// One name and its number. What the number means depends on the table: kStat43 carries 0 in
// kElementNames, an element index, and 2 in kKindNames, a bonus kind. A value from one table must
// not be used as the other's.
struct NameRow
{
    const System::String* text;
    // In kElementNames several rows can carry the same value: 65 texts cover 48 elements, and
    // indices 14, 20 and 43 have no text. Where an element has both a plain and a bonus text the
    // plain row comes first, so a front-to-back search for 0 finds str and not bonus_str.
    int32_t value;
};
// Name text -> element index, in text order.
inline constexpr NameRow kElementNames[] = {
    {&kStat01, 0},
    {&kStat02, 1},
    {&kStat03, 2},
    {&kStat04, 3},
    {&kStat05, 4},
    {&kStat06, 5},
    {&kStat07, 6},
    {&kStat08, 7},
    {&kStat09, 8},
    {&kStat10, 9},
    {&kStat11, 10},
    {&kStat12, 11},
    {&kStat13, 12},
    {&kStat14, 13},
    {&kStat15, 15},
    {&kStat16, 16},
    {&kStat17, 17},
    {&kStat18, 19},
    {&kStat19, 21},
    {&kStat20, 22},
    {&kStat21, 23},
    {&kStat22, 24},
    {&kStat23, 25},
    {&kStat24, 26},
    {&kStat25, 27},
    {&kStat26, 28},
    {&kStat27, 29},
    {&kStat28, 30},
    {&kStat29, 31},
    {&kStat30, 32},
    {&kStat31, 33},
    {&kStat32, 34},
    {&kStat33, 35},
    {&kStat34, 36},
    {&kStat35, 37},
    {&kStat36, 38},
    {&kStat37, 39},
    {&kStat38, 40},
    {&kStat39, 41},
    {&kStat40, 42},
    {&kStat41, 44},
    {&kStat42, 45},
    {&kStat43, 0},
    {&kStat44, 1},
    {&kStat45, 2},
    {&kStat46, 21},
    {&kStat47, 22},
    {&kStat48, 37},
    {&kStat49, 38},
    {&kStat50, 46},
    {&kStat51, 17},
    {&kStat52, 19},
    {&kStat53, 3},
    {&kStat54, 13},
    {&kStat55, 10},
    {&kStat56, 6},
    {&kStat57, 15},
    {&kStat58, 8},
    {&kStat59, 47},
    {&kStat60, 48},
    {&kStat61, 18},
    {&kStat62, 7},
    {&kStat63, 4},
    {&kStat64, 49},
    {&kStat65, 50},
};
// What one bonus kind selects. The row does not hold its own number, so kind k is kKinds[k - 1]:
// kind 5 is row 4, bonus_battle_21, with element 21. Kind 0 has no row. The rows must keep the
// same order as kKindNames.
struct KindRow
{
    const System::String* name;
    // Need not agree with kElementNames for the same text: bonus_battle_22 gives element 22 there,
    // but its kind, 6, has -1 here. Test for -1 before using this as an index.
    int32_t element;  // -1: the kind selects no element
    // Not the same as having an element: kind 27 is included with element -1, so code that walks
    // the included kinds still has to check the element.
    bool included;
};
// Bonus kinds 1..35.
inline constexpr KindRow kKinds[] = {
    {&kStat59, 47, true},
    {&kStat43, 0, true},
    {&kStat44, 1, true},
    {&kStat45, 2, true},
    {&kStat46, 21, true},
    {&kStat47, -1, false},
    {&kStat48, -1, false},
    {&kStat49, -1, false},
    {&kStat50, 46, true},
    {&kStat51, 17, true},
    {&kStat52, 19, true},
    {&kStat53, 3, true},
    {&kStat54, 13, true},
    {&kStat55, 10, true},
    {&kStat56, 6, true},
    {&kStat57, 15, true},
    {&kStat58, 8, true},
    {&kStat60, 48, true},
    {&kStat66, -1, false},
    {&kStat67, -1, false},
    {&kStat68, -1, false},
    {&kStat69, -1, false},
    {&kStat70, -1, false},
    {&kStat71, -1, false},
    {&kStat72, -1, false},
    {&kStat73, -1, false},
    {&kStat74, -1, true},
    {&kStat75, 42, true},
    {&kStat76, -1, false},
    {&kStat77, 24, true},
    {&kStat63, 4, true},
    {&kStat62, 7, true},
    {&kStat61, 18, true},
    {&kStat78, -1, false},
    {&kStat64, 49, true},
};
// Kind name text -> kind, in kind order.
inline constexpr NameRow kKindNames[] = {
    {&kStat59, 1},
    {&kStat43, 2},
    {&kStat44, 3},
    {&kStat45, 4},
    {&kStat46, 5},
    {&kStat47, 6},
    {&kStat48, 7},
    {&kStat49, 8},
    {&kStat50, 9},
    {&kStat51, 10},
    {&kStat52, 11},
    {&kStat53, 12},
    {&kStat54, 13},
    {&kStat55, 14},
    {&kStat56, 15},
    {&kStat57, 16},
    {&kStat58, 17},
    {&kStat60, 18},
    {&kStat66, 19},
    {&kStat67, 20},
    {&kStat68, 21},
    {&kStat69, 22},
    {&kStat70, 23},
    {&kStat71, 24},
    {&kStat72, 25},
    {&kStat73, 26},
    {&kStat74, 27},
    {&kStat75, 28},
    {&kStat76, 29},
    {&kStat77, 30},
    {&kStat63, 31},
    {&kStat62, 32},
    {&kStat61, 33},
    {&kStat78, 34},
    {&kStat64, 35},
};

// The eight growth kinds: name text -> kind, and the bonus kind each corresponds to.
GAME_ROW_TEXT(kGrowth1, u"growth_class_a");
GAME_ROW_TEXT(kGrowth2, u"growth_class_b");
GAME_ROW_TEXT(kGrowth3, u"growth_atk");
GAME_ROW_TEXT(kGrowth4, u"growth_def");
GAME_ROW_TEXT(kGrowth5, u"growth_res");
GAME_ROW_TEXT(kGrowth6, u"growth_crt");
GAME_ROW_TEXT(kGrowth7, u"growth_spd");
GAME_ROW_TEXT(kGrowth8, u"growth_hit");
inline constexpr NameRow kGrowthNames[] = {{&kGrowth1, 1}, {&kGrowth2, 2}, {&kGrowth3, 3}, {&kGrowth4, 4}, {&kGrowth5, 5}, {&kGrowth6, 6}, {&kGrowth7, 7}, {&kGrowth8, 8}};
// Indexed by growth kind - 1, so it must follow the order of kGrowthNames. For example growth_def
// is growth kind 4, entry 3 here is bonus kind 15, and kKinds[14] is bonus_def with element 6.
inline constexpr int32_t kGrowthBonusKinds[] = {10, 11, 12, 15, 16, 13, 17, 14};

// The texts of the code and name tables.
GAME_ROW_TEXT(kCode01, u"basic_coin");
GAME_ROW_TEXT(kCode02, u"basic_gem");
GAME_ROW_TEXT(kCode03, u"basic_stamina");
GAME_ROW_TEXT(kCode04, u"basic_point");
GAME_ROW_TEXT(kCode05, u"special");
GAME_ROW_TEXT(kCode06, u"global");
GAME_ROW_TEXT(kCode07, u"party");
GAME_ROW_TEXT(kCode08, u"state_idle");
GAME_ROW_TEXT(kCode09, u"state_ready");
GAME_ROW_TEXT(kCode10, u"state_moving");
GAME_ROW_TEXT(kCode11, u"state_battle");
GAME_ROW_TEXT(kCode12, u"state_result");
GAME_ROW_TEXT(kCode13, u"state_reward");
GAME_ROW_TEXT(kCode14, u"state_done");
GAME_ROW_TEXT(kCode15, u"state_special");
GAME_ROW_TEXT(kCode16, u"slot_head");
GAME_ROW_TEXT(kCode17, u"slot_body");
GAME_ROW_TEXT(kCode18, u"slot_arm");
GAME_ROW_TEXT(kCode19, u"slot_leg");
GAME_ROW_TEXT(kCode20, u"slot_ring");
GAME_ROW_TEXT(kCode21, u"slot_charm");
GAME_ROW_TEXT(kCode22, u"slot_extra_1");
GAME_ROW_TEXT(kCode23, u"slot_extra_2");
GAME_ROW_TEXT(kCode24, u"slot_extra_3");
GAME_ROW_TEXT(kCode25, u"slot_extra_4");
GAME_ROW_TEXT(kCode26, u"slot_extra_5");
GAME_ROW_TEXT(kCode27, u"slot_extra_6");
GAME_ROW_TEXT(kCode28, u"index_first");
GAME_ROW_TEXT(kCode29, u"index_second");
GAME_ROW_TEXT(kCode30, u"index_third");
GAME_ROW_TEXT(kCode31, u"index_last");
GAME_ROW_TEXT(kCode32, u"slot_weapon");
GAME_ROW_TEXT(kCode33, u"slot_armor");
GAME_ROW_TEXT(kCode34, u"slot_accessory");
GAME_ROW_TEXT(kCode35, u"slot_relic");
GAME_ROW_TEXT(kCode36, u"element");
GAME_ROW_TEXT(kCode37, u"fire");
GAME_ROW_TEXT(kCode38, u"water");
GAME_ROW_TEXT(kCode39, u"wind");
GAME_ROW_TEXT(kCode40, u"class_group");
GAME_ROW_TEXT(kCode41, u"rarity_group");
GAME_ROW_TEXT(kCode42, u"character");
GAME_ROW_TEXT(kCode43, u"leader");
// The number in an effect text is the kCode number less 43: kCode44 is effect_01 and kCode64 is
// effect_21.
GAME_ROW_TEXT(kCode44, u"effect_01");
GAME_ROW_TEXT(kCode45, u"effect_02");
GAME_ROW_TEXT(kCode46, u"effect_03");
GAME_ROW_TEXT(kCode47, u"effect_04");
GAME_ROW_TEXT(kCode48, u"effect_05");
GAME_ROW_TEXT(kCode49, u"effect_06");
GAME_ROW_TEXT(kCode50, u"effect_07");
GAME_ROW_TEXT(kCode51, u"effect_08");
GAME_ROW_TEXT(kCode52, u"effect_09");
GAME_ROW_TEXT(kCode53, u"effect_10");
GAME_ROW_TEXT(kCode54, u"effect_11");
GAME_ROW_TEXT(kCode55, u"effect_12");
GAME_ROW_TEXT(kCode56, u"effect_13");
GAME_ROW_TEXT(kCode57, u"effect_14");
GAME_ROW_TEXT(kCode58, u"effect_15");
GAME_ROW_TEXT(kCode59, u"effect_16");
GAME_ROW_TEXT(kCode60, u"effect_17");
GAME_ROW_TEXT(kCode61, u"effect_18");
GAME_ROW_TEXT(kCode62, u"effect_19");
GAME_ROW_TEXT(kCode63, u"effect_20");
GAME_ROW_TEXT(kCode64, u"effect_21");
}  // namespace Game::StatTexts
