// The compiled-in rows of the system tables: parameters, guided steps, tiers, missions, group
// bonuses, recipes and prices, ladders and level curves, the entry catalogue and the id ranges.
// Each table's rows are a constexpr array walked by its Init; texts are constinit literals, the
// shared ones from MasterTexts.
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Master/SystemTables.h"
#include "Game/Data/Model/StatTexts.h"

#include <algorithm>

namespace Game
{
namespace
{
using namespace MasterTexts;
using Text = const System::String*;


// The constant's number is the row's no in kSystemParameterRows and its id less 700000, so
// kParam17 belongs to row 700017. The rows store the addresses of these objects in constexpr
// arrays, which compiles only for objects that live as long as the program. Changing a literal
// changes the nameKey the record carries, so code that asks for a parameter by that name has to
// change with it.
GAME_ROW_TEXT(kParam01, u"ratio_chance_min");
GAME_ROW_TEXT(kParam02, u"ratio_chance_max");
GAME_ROW_TEXT(kParam03, u"check_chance_min");
GAME_ROW_TEXT(kParam04, u"check_chance_max");
// The suffixes of the reduce_cap texts do not follow the row order: rows 5, 6 and 7 carry 1, 3 and
// 2. The three rows hold the same value, 0.8, so a mix-up between them shows only once one of the
// values is changed.
GAME_ROW_TEXT(kParam05, u"reduce_cap_1");
GAME_ROW_TEXT(kParam06, u"reduce_cap_3");
GAME_ROW_TEXT(kParam07, u"reduce_cap_2");
GAME_ROW_TEXT(kParam08, u"ratio_factor_1");
GAME_ROW_TEXT(kParam09, u"ratio_factor_2");
// The texts of rows 10 to 13, 16 and 24 carry nothing but the row number. What those values are
// for has to be read from the code that uses them, not from the name.
GAME_ROW_TEXT(kParam10, u"param_10");
GAME_ROW_TEXT(kParam11, u"param_11");
GAME_ROW_TEXT(kParam12, u"param_12");
GAME_ROW_TEXT(kParam13, u"param_13");
// Rows 14 and 15 form a pair, 0 and 2. Whether the upper end can itself be rolled is decided by
// the code that rolls, so check there before changing either bound.
GAME_ROW_TEXT(kParam14, u"object_roll_min");
GAME_ROW_TEXT(kParam15, u"object_roll_max");
GAME_ROW_TEXT(kParam16, u"param_16");
GAME_ROW_TEXT(kParam17, u"battle_guard_a");
GAME_ROW_TEXT(kParam18, u"battle_guard_g");
GAME_ROW_TEXT(kParam19, u"anim_base");
GAME_ROW_TEXT(kParam20, u"anim_factor");
GAME_ROW_TEXT(kParam21, u"play_threshold_a");
GAME_ROW_TEXT(kParam22, u"play_threshold_b");
GAME_ROW_TEXT(kParam23, u"scene_branch_count");
GAME_ROW_TEXT(kParam24, u"param_24");
// The scene_pick texts are spread over rows 25 to 28 and then 30 and 31, with skill_state_rate in
// between at row 29. Code that walked the block as one run of numbers would take in a value that
// is not a scene_pick.
GAME_ROW_TEXT(kParam25, u"scene_pick_ab");
GAME_ROW_TEXT(kParam26, u"scene_pick_c");
GAME_ROW_TEXT(kParam27, u"scene_pick_d");
GAME_ROW_TEXT(kParam28, u"scene_pick_other");
GAME_ROW_TEXT(kParam29, u"skill_state_rate");
GAME_ROW_TEXT(kParam30, u"scene_pick_kind5");
GAME_ROW_TEXT(kParam31, u"scene_pick_mode6");
// One text shared by the fifteen rows of kStepRewardRows as their key1, so key1 cannot tell one
// guided step from another; id, no and value1 can.
GAME_ROW_TEXT(kStepKey, u"guide");
// These two serve only the first two duration tiers. Tiers 3 to 5 name the shared material texts
// kMat220020 to kMat220022 in the same column, so itemKey mixes two families of text.
GAME_ROW_TEXT(kDurationItem1, u"item_clock_s");
GAME_ROW_TEXT(kDurationItem2, u"item_clock_m");
// The eight sprites are shared among the 58 rows of kFlaggedTextRows. Sprite A serves rows 1 to 7
// and 39 to 56, while G and H serve one row each, 57 and 58. Changing a sprite text therefore
// changes the icon key of the whole set of rows that use it.
GAME_ROW_TEXT(kMissionSpriteA, u"icon_mission_a");
GAME_ROW_TEXT(kMissionSpriteB, u"icon_mission_b");
GAME_ROW_TEXT(kMissionSpriteC, u"icon_mission_c");
GAME_ROW_TEXT(kMissionSpriteD, u"icon_mission_d");
GAME_ROW_TEXT(kMissionSpriteE, u"icon_mission_e");
GAME_ROW_TEXT(kMissionSpriteF, u"icon_mission_f");
GAME_ROW_TEXT(kMissionSpriteG, u"icon_mission_g");
GAME_ROW_TEXT(kMissionSpriteH, u"icon_mission_h");
// Used as targetKey by rows 31 to 38 of kFlaggedTextRows, in the same order: key 1 goes with row
// 31 and key 8 with row 38, so the key number is the row's no less 30.
GAME_ROW_TEXT(kStageObjectKey1, u"obj_chest");
GAME_ROW_TEXT(kStageObjectKey2, u"obj_altar");
GAME_ROW_TEXT(kStageObjectKey3, u"obj_statue");
GAME_ROW_TEXT(kStageObjectKey4, u"obj_well");
GAME_ROW_TEXT(kStageObjectKey5, u"obj_gate");
GAME_ROW_TEXT(kStageObjectKey6, u"obj_shrine");
GAME_ROW_TEXT(kStageObjectKey7, u"obj_tower");
GAME_ROW_TEXT(kStageObjectKey8, u"obj_crystal");
// The number is the no of the row in kFlaggedTextRows that uses the text. The numbers skipped
// here, 1 to 5, 14, 15, 17, 19 to 21, 26 and 27, are rows that take a shared kGo text instead.
// Those thirteen shared texts are also the thirteen different destinations of the guided steps.
GAME_ROW_TEXT(kMissionGo06, u"go_mission_06");
GAME_ROW_TEXT(kMissionGo07, u"go_mission_07");
GAME_ROW_TEXT(kMissionGo08, u"go_mission_08");
GAME_ROW_TEXT(kMissionGo09, u"go_mission_09");
GAME_ROW_TEXT(kMissionGo10, u"go_mission_10");
GAME_ROW_TEXT(kMissionGo11, u"go_mission_11");
GAME_ROW_TEXT(kMissionGo12, u"go_mission_12");
GAME_ROW_TEXT(kMissionGo13, u"go_mission_13");
GAME_ROW_TEXT(kMissionGo16, u"go_mission_16");
GAME_ROW_TEXT(kMissionGo18, u"go_mission_18");
GAME_ROW_TEXT(kMissionGo22, u"go_mission_22");
GAME_ROW_TEXT(kMissionGo23, u"go_mission_23");
GAME_ROW_TEXT(kMissionGo24, u"go_mission_24");
GAME_ROW_TEXT(kMissionGo25, u"go_mission_25");
GAME_ROW_TEXT(kMissionGo28, u"go_mission_28");
GAME_ROW_TEXT(kMissionGo29, u"go_mission_29");
GAME_ROW_TEXT(kMissionGo30, u"go_mission_30");
GAME_ROW_TEXT(kMissionGo31, u"go_mission_31");
GAME_ROW_TEXT(kMissionGo32, u"go_mission_32");
GAME_ROW_TEXT(kMissionGo33, u"go_mission_33");
GAME_ROW_TEXT(kMissionGo34, u"go_mission_34");
GAME_ROW_TEXT(kMissionGo35, u"go_mission_35");
GAME_ROW_TEXT(kMissionGo36, u"go_mission_36");
GAME_ROW_TEXT(kMissionGo37, u"go_mission_37");
GAME_ROW_TEXT(kMissionGo38, u"go_mission_38");
GAME_ROW_TEXT(kMissionGo39, u"go_mission_39");
GAME_ROW_TEXT(kMissionGo40, u"go_mission_40");
GAME_ROW_TEXT(kMissionGo41, u"go_mission_41");
GAME_ROW_TEXT(kMissionGo42, u"go_mission_42");
GAME_ROW_TEXT(kMissionGo43, u"go_mission_43");
GAME_ROW_TEXT(kMissionGo44, u"go_mission_44");
GAME_ROW_TEXT(kMissionGo45, u"go_mission_45");
GAME_ROW_TEXT(kMissionGo46, u"go_mission_46");
GAME_ROW_TEXT(kMissionGo47, u"go_mission_47");
GAME_ROW_TEXT(kMissionGo48, u"go_mission_48");
GAME_ROW_TEXT(kMissionGo49, u"go_mission_49");
GAME_ROW_TEXT(kMissionGo50, u"go_mission_50");
GAME_ROW_TEXT(kMissionGo51, u"go_mission_51");
GAME_ROW_TEXT(kMissionGo52, u"go_mission_52");
GAME_ROW_TEXT(kMissionGo53, u"go_mission_53");
GAME_ROW_TEXT(kMissionGo54, u"go_mission_54");
GAME_ROW_TEXT(kMissionGo55, u"go_mission_55");
GAME_ROW_TEXT(kMissionGo56, u"go_mission_56");
GAME_ROW_TEXT(kMissionGo57, u"go_mission_57");
GAME_ROW_TEXT(kMissionGo58, u"go_mission_58");
// Target kind of group rows 1 to 90. In those rows targetKey holds a kGroup text, the one of the
// group the row belongs to, and the members are character ids.
GAME_ROW_TEXT(kTargetById, u"by_id");
// The key6 texts change together with the target of the row: base for rows 1 to 90, fire, water
// and wind for the three blocks of five from row 91, and all for rows 106 to 110. A new block
// needs its own text here if key6 is to keep telling the blocks apart.
GAME_ROW_TEXT(kGroupKey6Base, u"set_base");
// Category of rows 91 to 110, whose members are ids of other group rows. Rows 1 to 90 use
// kCharacterRange in the same column, and their members are characters, so the category tells a
// reader how to take the member ids.
GAME_ROW_TEXT(kGroupCategoryHigh, u"collection_high");
// Target kind of rows 91 to 105. The targetKey beside it is kSubKind5, kSubKind6 or kSubKind7, one
// for each block of five levels.
GAME_ROW_TEXT(kTargetBySubKind, u"by_sub_kind");
GAME_ROW_TEXT(kSubKind5, u"element_fire");
GAME_ROW_TEXT(kGroupKey6Fire, u"set_fire");
GAME_ROW_TEXT(kSubKind6, u"element_water");
GAME_ROW_TEXT(kGroupKey6Water, u"set_water");
GAME_ROW_TEXT(kSubKind7, u"element_wind");
GAME_ROW_TEXT(kGroupKey6Wind, u"set_wind");
// Target kind of rows 106 to 110. It needs no key to choose by, which is why the targetKey of
// those rows is kAbsent.
GAME_ROW_TEXT(kTargetAll, u"all_units");
GAME_ROW_TEXT(kGroupKey6All, u"set_all");
// Each tag is shared by the five level rows of its group and goes into key7. The rows from 91 on
// carry kAbsent there, so a search by tag finds the five levels of a base group and none of the
// higher ones.
GAME_ROW_TEXT(kGroupTag01, u"group_tag_01");
// For base group g and level l the number is 5 * (g - 1) + l, which is also the row's no. Group 3
// at level 2 gives 5 * 2 + 2 = 12, the text group_03_lv2 and the id 690012.
GAME_ROW_TEXT(kGroupName001, u"group_01_lv1");
GAME_ROW_TEXT(kGroupName002, u"group_01_lv2");
GAME_ROW_TEXT(kGroupName003, u"group_01_lv3");
GAME_ROW_TEXT(kGroupName004, u"group_01_lv4");
GAME_ROW_TEXT(kGroupName005, u"group_01_lv5");
GAME_ROW_TEXT(kGroupTag02, u"group_tag_02");
GAME_ROW_TEXT(kGroupName006, u"group_02_lv1");
GAME_ROW_TEXT(kGroupName007, u"group_02_lv2");
GAME_ROW_TEXT(kGroupName008, u"group_02_lv3");
GAME_ROW_TEXT(kGroupName009, u"group_02_lv4");
GAME_ROW_TEXT(kGroupName010, u"group_02_lv5");
GAME_ROW_TEXT(kGroupTag03, u"group_tag_03");
GAME_ROW_TEXT(kGroupName011, u"group_03_lv1");
GAME_ROW_TEXT(kGroupName012, u"group_03_lv2");
GAME_ROW_TEXT(kGroupName013, u"group_03_lv3");
GAME_ROW_TEXT(kGroupName014, u"group_03_lv4");
GAME_ROW_TEXT(kGroupName015, u"group_03_lv5");
GAME_ROW_TEXT(kGroupTag04, u"group_tag_04");
GAME_ROW_TEXT(kGroupName016, u"group_04_lv1");
GAME_ROW_TEXT(kGroupName017, u"group_04_lv2");
GAME_ROW_TEXT(kGroupName018, u"group_04_lv3");
GAME_ROW_TEXT(kGroupName019, u"group_04_lv4");
GAME_ROW_TEXT(kGroupName020, u"group_04_lv5");
GAME_ROW_TEXT(kGroupTag05, u"group_tag_05");
GAME_ROW_TEXT(kGroupName021, u"group_05_lv1");
GAME_ROW_TEXT(kGroupName022, u"group_05_lv2");
GAME_ROW_TEXT(kGroupName023, u"group_05_lv3");
GAME_ROW_TEXT(kGroupName024, u"group_05_lv4");
GAME_ROW_TEXT(kGroupName025, u"group_05_lv5");
GAME_ROW_TEXT(kGroupTag06, u"group_tag_06");
GAME_ROW_TEXT(kGroupName026, u"group_06_lv1");
GAME_ROW_TEXT(kGroupName027, u"group_06_lv2");
GAME_ROW_TEXT(kGroupName028, u"group_06_lv3");
GAME_ROW_TEXT(kGroupName029, u"group_06_lv4");
GAME_ROW_TEXT(kGroupName030, u"group_06_lv5");
GAME_ROW_TEXT(kGroupTag07, u"group_tag_07");
GAME_ROW_TEXT(kGroupName031, u"group_07_lv1");
GAME_ROW_TEXT(kGroupName032, u"group_07_lv2");
GAME_ROW_TEXT(kGroupName033, u"group_07_lv3");
GAME_ROW_TEXT(kGroupName034, u"group_07_lv4");
GAME_ROW_TEXT(kGroupName035, u"group_07_lv5");
GAME_ROW_TEXT(kGroupTag08, u"group_tag_08");
GAME_ROW_TEXT(kGroupName036, u"group_08_lv1");
GAME_ROW_TEXT(kGroupName037, u"group_08_lv2");
GAME_ROW_TEXT(kGroupName038, u"group_08_lv3");
GAME_ROW_TEXT(kGroupName039, u"group_08_lv4");
GAME_ROW_TEXT(kGroupName040, u"group_08_lv5");
GAME_ROW_TEXT(kGroupTag09, u"group_tag_09");
GAME_ROW_TEXT(kGroupName041, u"group_09_lv1");
GAME_ROW_TEXT(kGroupName042, u"group_09_lv2");
GAME_ROW_TEXT(kGroupName043, u"group_09_lv3");
GAME_ROW_TEXT(kGroupName044, u"group_09_lv4");
GAME_ROW_TEXT(kGroupName045, u"group_09_lv5");
GAME_ROW_TEXT(kGroupTag10, u"group_tag_10");
GAME_ROW_TEXT(kGroupName046, u"group_10_lv1");
GAME_ROW_TEXT(kGroupName047, u"group_10_lv2");
GAME_ROW_TEXT(kGroupName048, u"group_10_lv3");
GAME_ROW_TEXT(kGroupName049, u"group_10_lv4");
GAME_ROW_TEXT(kGroupName050, u"group_10_lv5");
GAME_ROW_TEXT(kGroupTag11, u"group_tag_11");
GAME_ROW_TEXT(kGroupName051, u"group_11_lv1");
GAME_ROW_TEXT(kGroupName052, u"group_11_lv2");
GAME_ROW_TEXT(kGroupName053, u"group_11_lv3");
GAME_ROW_TEXT(kGroupName054, u"group_11_lv4");
GAME_ROW_TEXT(kGroupName055, u"group_11_lv5");
GAME_ROW_TEXT(kGroupTag12, u"group_tag_12");
GAME_ROW_TEXT(kGroupName056, u"group_12_lv1");
GAME_ROW_TEXT(kGroupName057, u"group_12_lv2");
GAME_ROW_TEXT(kGroupName058, u"group_12_lv3");
GAME_ROW_TEXT(kGroupName059, u"group_12_lv4");
GAME_ROW_TEXT(kGroupName060, u"group_12_lv5");
GAME_ROW_TEXT(kGroupTag13, u"group_tag_13");
GAME_ROW_TEXT(kGroupName061, u"group_13_lv1");
GAME_ROW_TEXT(kGroupName062, u"group_13_lv2");
GAME_ROW_TEXT(kGroupName063, u"group_13_lv3");
GAME_ROW_TEXT(kGroupName064, u"group_13_lv4");
GAME_ROW_TEXT(kGroupName065, u"group_13_lv5");
GAME_ROW_TEXT(kGroupTag14, u"group_tag_14");
GAME_ROW_TEXT(kGroupName066, u"group_14_lv1");
GAME_ROW_TEXT(kGroupName067, u"group_14_lv2");
GAME_ROW_TEXT(kGroupName068, u"group_14_lv3");
GAME_ROW_TEXT(kGroupName069, u"group_14_lv4");
GAME_ROW_TEXT(kGroupName070, u"group_14_lv5");
GAME_ROW_TEXT(kGroupTag15, u"group_tag_15");
GAME_ROW_TEXT(kGroupName071, u"group_15_lv1");
GAME_ROW_TEXT(kGroupName072, u"group_15_lv2");
GAME_ROW_TEXT(kGroupName073, u"group_15_lv3");
GAME_ROW_TEXT(kGroupName074, u"group_15_lv4");
GAME_ROW_TEXT(kGroupName075, u"group_15_lv5");
GAME_ROW_TEXT(kGroupTag16, u"group_tag_16");
GAME_ROW_TEXT(kGroupName076, u"group_16_lv1");
GAME_ROW_TEXT(kGroupName077, u"group_16_lv2");
GAME_ROW_TEXT(kGroupName078, u"group_16_lv3");
GAME_ROW_TEXT(kGroupName079, u"group_16_lv4");
GAME_ROW_TEXT(kGroupName080, u"group_16_lv5");
GAME_ROW_TEXT(kGroupTag17, u"group_tag_17");
GAME_ROW_TEXT(kGroupName081, u"group_17_lv1");
GAME_ROW_TEXT(kGroupName082, u"group_17_lv2");
GAME_ROW_TEXT(kGroupName083, u"group_17_lv3");
GAME_ROW_TEXT(kGroupName084, u"group_17_lv4");
GAME_ROW_TEXT(kGroupName085, u"group_17_lv5");
GAME_ROW_TEXT(kGroupTag18, u"group_tag_18");
GAME_ROW_TEXT(kGroupName086, u"group_18_lv1");
GAME_ROW_TEXT(kGroupName087, u"group_18_lv2");
GAME_ROW_TEXT(kGroupName088, u"group_18_lv3");
GAME_ROW_TEXT(kGroupName089, u"group_18_lv4");
GAME_ROW_TEXT(kGroupName090, u"group_18_lv5");
// The numbering goes on in fives for the three higher groups: 91 to 95, 96 to 100 and 101 to 105.
// They have no tag of their own, and the digit in the text counts the higher groups from 1, not
// the base groups from 1 to 18.
GAME_ROW_TEXT(kGroupName091, u"group_high_1_lv1");
GAME_ROW_TEXT(kGroupName092, u"group_high_1_lv2");
GAME_ROW_TEXT(kGroupName093, u"group_high_1_lv3");
GAME_ROW_TEXT(kGroupName094, u"group_high_1_lv4");
GAME_ROW_TEXT(kGroupName095, u"group_high_1_lv5");
GAME_ROW_TEXT(kGroupName096, u"group_high_2_lv1");
GAME_ROW_TEXT(kGroupName097, u"group_high_2_lv2");
GAME_ROW_TEXT(kGroupName098, u"group_high_2_lv3");
GAME_ROW_TEXT(kGroupName099, u"group_high_2_lv4");
GAME_ROW_TEXT(kGroupName100, u"group_high_2_lv5");
GAME_ROW_TEXT(kGroupName101, u"group_high_3_lv1");
GAME_ROW_TEXT(kGroupName102, u"group_high_3_lv2");
GAME_ROW_TEXT(kGroupName103, u"group_high_3_lv3");
GAME_ROW_TEXT(kGroupName104, u"group_high_3_lv4");
GAME_ROW_TEXT(kGroupName105, u"group_high_3_lv5");
// The last five names belong to the single group built from the three higher ones. Level l is
// number 105 + l, so level 4 is number 109.
GAME_ROW_TEXT(kGroupName106, u"group_top_lv1");
GAME_ROW_TEXT(kGroupName107, u"group_top_lv2");
GAME_ROW_TEXT(kGroupName108, u"group_top_lv3");
GAME_ROW_TEXT(kGroupName109, u"group_top_lv4");
GAME_ROW_TEXT(kGroupName110, u"group_top_lv5");
// One text per level, the number being the level. The A and B sets are separate texts although the
// two curves share their thresholds, so a key1 names both a curve and a level.
GAME_ROW_TEXT(kCurveA01, u"curve_a_01");
GAME_ROW_TEXT(kCurveA02, u"curve_a_02");
GAME_ROW_TEXT(kCurveA03, u"curve_a_03");
GAME_ROW_TEXT(kCurveA04, u"curve_a_04");
GAME_ROW_TEXT(kCurveA05, u"curve_a_05");
GAME_ROW_TEXT(kCurveA06, u"curve_a_06");
GAME_ROW_TEXT(kCurveA07, u"curve_a_07");
GAME_ROW_TEXT(kCurveA08, u"curve_a_08");
GAME_ROW_TEXT(kCurveA09, u"curve_a_09");
GAME_ROW_TEXT(kCurveA10, u"curve_a_10");
GAME_ROW_TEXT(kCurveA11, u"curve_a_11");
GAME_ROW_TEXT(kCurveA12, u"curve_a_12");
GAME_ROW_TEXT(kCurveA13, u"curve_a_13");
GAME_ROW_TEXT(kCurveA14, u"curve_a_14");
GAME_ROW_TEXT(kCurveA15, u"curve_a_15");
GAME_ROW_TEXT(kCurveA16, u"curve_a_16");
GAME_ROW_TEXT(kCurveA17, u"curve_a_17");
GAME_ROW_TEXT(kCurveA18, u"curve_a_18");
GAME_ROW_TEXT(kCurveA19, u"curve_a_19");
GAME_ROW_TEXT(kCurveA20, u"curve_a_20");
GAME_ROW_TEXT(kCurveB01, u"curve_b_01");
GAME_ROW_TEXT(kCurveB02, u"curve_b_02");
GAME_ROW_TEXT(kCurveB03, u"curve_b_03");
GAME_ROW_TEXT(kCurveB04, u"curve_b_04");
GAME_ROW_TEXT(kCurveB05, u"curve_b_05");
GAME_ROW_TEXT(kCurveB06, u"curve_b_06");
GAME_ROW_TEXT(kCurveB07, u"curve_b_07");
GAME_ROW_TEXT(kCurveB08, u"curve_b_08");
GAME_ROW_TEXT(kCurveB09, u"curve_b_09");
GAME_ROW_TEXT(kCurveB10, u"curve_b_10");
GAME_ROW_TEXT(kCurveB11, u"curve_b_11");
GAME_ROW_TEXT(kCurveB12, u"curve_b_12");
GAME_ROW_TEXT(kCurveB13, u"curve_b_13");
GAME_ROW_TEXT(kCurveB14, u"curve_b_14");
GAME_ROW_TEXT(kCurveB15, u"curve_b_15");
GAME_ROW_TEXT(kCurveB16, u"curve_b_16");
GAME_ROW_TEXT(kCurveB17, u"curve_b_17");
GAME_ROW_TEXT(kCurveB18, u"curve_b_18");
GAME_ROW_TEXT(kCurveB19, u"curve_b_19");
GAME_ROW_TEXT(kCurveB20, u"curve_b_20");
// The pool number is not simply the grade of the entry. Catalogue rows 49 to 54 are grade 1 but
// already name kEnemyPool2; pools 3, 4 and 5 do match grades 3, 4 and 5. Read the pool from the
// row and do not compute it from the grade.
GAME_ROW_TEXT(kEnemyPool1, u"spawn_grade_1");
GAME_ROW_TEXT(kEnemyPool2, u"spawn_grade_2");
GAME_ROW_TEXT(kEnemyPool3, u"spawn_grade_3");
GAME_ROW_TEXT(kEnemyPool4, u"spawn_grade_4");
GAME_ROW_TEXT(kEnemyPool5, u"spawn_grade_5");
// Three bands cover the five grades: 1 and 2 share the first, 3 and 4 the second, and 5 has the
// last to itself. The digits in the constant names list the grades.
GAME_ROW_TEXT(kEntryBand12, u"band_low");
GAME_ROW_TEXT(kEntryBand34, u"band_mid");
GAME_ROW_TEXT(kEntryBand5, u"band_high");
// In boss_gG_gP the first number is the grade and the second the position of the group within that
// grade, and the constant's number is 18 * (G - 1) + P. Grade 3 at position 2 gives 18 * 2 + 2 =
// 38, the text boss_g3_g2.
GAME_ROW_TEXT(kBossPool01, u"boss_g1_g1");
// The second number is a position, not a group number: entry_g1_g1_s1 stands in a row whose
// groupKey is kGroup07. The position of a group is the same in each of the five grades, so g1
// means kGroup07 throughout. The last number is the step.
GAME_ROW_TEXT(kEntry001, u"entry_g1_g1_s1");
GAME_ROW_TEXT(kEntry002, u"entry_g1_g1_s2");
GAME_ROW_TEXT(kEntry003, u"entry_g1_g1_s3");
GAME_ROW_TEXT(kBossPool02, u"boss_g1_g2");
GAME_ROW_TEXT(kEntry004, u"entry_g1_g2_s1");
GAME_ROW_TEXT(kEntry005, u"entry_g1_g2_s2");
GAME_ROW_TEXT(kEntry006, u"entry_g1_g2_s3");
GAME_ROW_TEXT(kBossPool03, u"boss_g1_g3");
GAME_ROW_TEXT(kEntry007, u"entry_g1_g3_s1");
GAME_ROW_TEXT(kEntry008, u"entry_g1_g3_s2");
GAME_ROW_TEXT(kEntry009, u"entry_g1_g3_s3");
GAME_ROW_TEXT(kBossPool04, u"boss_g1_g4");
GAME_ROW_TEXT(kEntry010, u"entry_g1_g4_s1");
GAME_ROW_TEXT(kEntry011, u"entry_g1_g4_s2");
GAME_ROW_TEXT(kEntry012, u"entry_g1_g4_s3");
GAME_ROW_TEXT(kBossPool05, u"boss_g1_g5");
GAME_ROW_TEXT(kEntry013, u"entry_g1_g5_s1");
GAME_ROW_TEXT(kEntry014, u"entry_g1_g5_s2");
GAME_ROW_TEXT(kEntry015, u"entry_g1_g5_s3");
GAME_ROW_TEXT(kBossPool06, u"boss_g1_g6");
GAME_ROW_TEXT(kEntry016, u"entry_g1_g6_s1");
GAME_ROW_TEXT(kEntry017, u"entry_g1_g6_s2");
GAME_ROW_TEXT(kEntry018, u"entry_g1_g6_s3");
GAME_ROW_TEXT(kBossPool07, u"boss_g1_g7");
GAME_ROW_TEXT(kEntry019, u"entry_g1_g7_s1");
GAME_ROW_TEXT(kEntry020, u"entry_g1_g7_s2");
GAME_ROW_TEXT(kEntry021, u"entry_g1_g7_s3");
GAME_ROW_TEXT(kBossPool08, u"boss_g1_g8");
GAME_ROW_TEXT(kEntry022, u"entry_g1_g8_s1");
GAME_ROW_TEXT(kEntry023, u"entry_g1_g8_s2");
GAME_ROW_TEXT(kEntry024, u"entry_g1_g8_s3");
GAME_ROW_TEXT(kBossPool09, u"boss_g1_g9");
GAME_ROW_TEXT(kEntry025, u"entry_g1_g9_s1");
GAME_ROW_TEXT(kEntry026, u"entry_g1_g9_s2");
GAME_ROW_TEXT(kEntry027, u"entry_g1_g9_s3");
GAME_ROW_TEXT(kBossPool10, u"boss_g1_g10");
// From position 10 on, shorter fragments stop being unique. SequenceByEntryText tests whether the
// key contains the given text, and entry_g1_g1 is contained in entry_g1_g10_s1 as well as in
// entry_g1_g1_s1. With the closing underscore, entry_g1_g1_ matches only the three steps of
// position 1. Keep that separator if the pattern of the texts is changed.
GAME_ROW_TEXT(kEntry028, u"entry_g1_g10_s1");
GAME_ROW_TEXT(kEntry029, u"entry_g1_g10_s2");
GAME_ROW_TEXT(kEntry030, u"entry_g1_g10_s3");
GAME_ROW_TEXT(kBossPool11, u"boss_g1_g11");
GAME_ROW_TEXT(kEntry031, u"entry_g1_g11_s1");
GAME_ROW_TEXT(kEntry032, u"entry_g1_g11_s2");
GAME_ROW_TEXT(kEntry033, u"entry_g1_g11_s3");
GAME_ROW_TEXT(kBossPool12, u"boss_g1_g12");
GAME_ROW_TEXT(kEntry034, u"entry_g1_g12_s1");
GAME_ROW_TEXT(kEntry035, u"entry_g1_g12_s2");
GAME_ROW_TEXT(kEntry036, u"entry_g1_g12_s3");
GAME_ROW_TEXT(kBossPool13, u"boss_g1_g13");
GAME_ROW_TEXT(kEntry037, u"entry_g1_g13_s1");
GAME_ROW_TEXT(kEntry038, u"entry_g1_g13_s2");
GAME_ROW_TEXT(kEntry039, u"entry_g1_g13_s3");
GAME_ROW_TEXT(kBossPool14, u"boss_g1_g14");
GAME_ROW_TEXT(kEntry040, u"entry_g1_g14_s1");
GAME_ROW_TEXT(kEntry041, u"entry_g1_g14_s2");
GAME_ROW_TEXT(kEntry042, u"entry_g1_g14_s3");
GAME_ROW_TEXT(kBossPool15, u"boss_g1_g15");
GAME_ROW_TEXT(kEntry043, u"entry_g1_g15_s1");
GAME_ROW_TEXT(kEntry044, u"entry_g1_g15_s2");
GAME_ROW_TEXT(kEntry045, u"entry_g1_g15_s3");
GAME_ROW_TEXT(kBossPool16, u"boss_g1_g16");
GAME_ROW_TEXT(kEntry046, u"entry_g1_g16_s1");
GAME_ROW_TEXT(kEntry047, u"entry_g1_g16_s2");
GAME_ROW_TEXT(kEntry048, u"entry_g1_g16_s3");
GAME_ROW_TEXT(kBossPool17, u"boss_g1_g17");
GAME_ROW_TEXT(kEntry049, u"entry_g1_g17_s1");
GAME_ROW_TEXT(kEntry050, u"entry_g1_g17_s2");
GAME_ROW_TEXT(kEntry051, u"entry_g1_g17_s3");
GAME_ROW_TEXT(kBossPool18, u"boss_g1_g18");
GAME_ROW_TEXT(kEntry052, u"entry_g1_g18_s1");
GAME_ROW_TEXT(kEntry053, u"entry_g1_g18_s2");
GAME_ROW_TEXT(kEntry054, u"entry_g1_g18_s3");
// Grade 2 begins here, again with three steps for each of the 18 positions. Grades 1 and 2
// therefore take 54 entries each, and grade 2 runs from 55 to 108.
GAME_ROW_TEXT(kBossPool19, u"boss_g2_g1");
GAME_ROW_TEXT(kEntry055, u"entry_g2_g1_s1");
GAME_ROW_TEXT(kEntry056, u"entry_g2_g1_s2");
GAME_ROW_TEXT(kEntry057, u"entry_g2_g1_s3");
GAME_ROW_TEXT(kBossPool20, u"boss_g2_g2");
GAME_ROW_TEXT(kEntry058, u"entry_g2_g2_s1");
GAME_ROW_TEXT(kEntry059, u"entry_g2_g2_s2");
GAME_ROW_TEXT(kEntry060, u"entry_g2_g2_s3");
GAME_ROW_TEXT(kBossPool21, u"boss_g2_g3");
GAME_ROW_TEXT(kEntry061, u"entry_g2_g3_s1");
GAME_ROW_TEXT(kEntry062, u"entry_g2_g3_s2");
GAME_ROW_TEXT(kEntry063, u"entry_g2_g3_s3");
GAME_ROW_TEXT(kBossPool22, u"boss_g2_g4");
GAME_ROW_TEXT(kEntry064, u"entry_g2_g4_s1");
GAME_ROW_TEXT(kEntry065, u"entry_g2_g4_s2");
GAME_ROW_TEXT(kEntry066, u"entry_g2_g4_s3");
GAME_ROW_TEXT(kBossPool23, u"boss_g2_g5");
GAME_ROW_TEXT(kEntry067, u"entry_g2_g5_s1");
GAME_ROW_TEXT(kEntry068, u"entry_g2_g5_s2");
GAME_ROW_TEXT(kEntry069, u"entry_g2_g5_s3");
GAME_ROW_TEXT(kBossPool24, u"boss_g2_g6");
GAME_ROW_TEXT(kEntry070, u"entry_g2_g6_s1");
GAME_ROW_TEXT(kEntry071, u"entry_g2_g6_s2");
GAME_ROW_TEXT(kEntry072, u"entry_g2_g6_s3");
GAME_ROW_TEXT(kBossPool25, u"boss_g2_g7");
GAME_ROW_TEXT(kEntry073, u"entry_g2_g7_s1");
GAME_ROW_TEXT(kEntry074, u"entry_g2_g7_s2");
GAME_ROW_TEXT(kEntry075, u"entry_g2_g7_s3");
GAME_ROW_TEXT(kBossPool26, u"boss_g2_g8");
GAME_ROW_TEXT(kEntry076, u"entry_g2_g8_s1");
GAME_ROW_TEXT(kEntry077, u"entry_g2_g8_s2");
GAME_ROW_TEXT(kEntry078, u"entry_g2_g8_s3");
GAME_ROW_TEXT(kBossPool27, u"boss_g2_g9");
GAME_ROW_TEXT(kEntry079, u"entry_g2_g9_s1");
GAME_ROW_TEXT(kEntry080, u"entry_g2_g9_s2");
GAME_ROW_TEXT(kEntry081, u"entry_g2_g9_s3");
GAME_ROW_TEXT(kBossPool28, u"boss_g2_g10");
GAME_ROW_TEXT(kEntry082, u"entry_g2_g10_s1");
GAME_ROW_TEXT(kEntry083, u"entry_g2_g10_s2");
GAME_ROW_TEXT(kEntry084, u"entry_g2_g10_s3");
GAME_ROW_TEXT(kBossPool29, u"boss_g2_g11");
GAME_ROW_TEXT(kEntry085, u"entry_g2_g11_s1");
GAME_ROW_TEXT(kEntry086, u"entry_g2_g11_s2");
GAME_ROW_TEXT(kEntry087, u"entry_g2_g11_s3");
GAME_ROW_TEXT(kBossPool30, u"boss_g2_g12");
GAME_ROW_TEXT(kEntry088, u"entry_g2_g12_s1");
GAME_ROW_TEXT(kEntry089, u"entry_g2_g12_s2");
GAME_ROW_TEXT(kEntry090, u"entry_g2_g12_s3");
GAME_ROW_TEXT(kBossPool31, u"boss_g2_g13");
GAME_ROW_TEXT(kEntry091, u"entry_g2_g13_s1");
GAME_ROW_TEXT(kEntry092, u"entry_g2_g13_s2");
GAME_ROW_TEXT(kEntry093, u"entry_g2_g13_s3");
GAME_ROW_TEXT(kBossPool32, u"boss_g2_g14");
GAME_ROW_TEXT(kEntry094, u"entry_g2_g14_s1");
GAME_ROW_TEXT(kEntry095, u"entry_g2_g14_s2");
GAME_ROW_TEXT(kEntry096, u"entry_g2_g14_s3");
GAME_ROW_TEXT(kBossPool33, u"boss_g2_g15");
GAME_ROW_TEXT(kEntry097, u"entry_g2_g15_s1");
GAME_ROW_TEXT(kEntry098, u"entry_g2_g15_s2");
GAME_ROW_TEXT(kEntry099, u"entry_g2_g15_s3");
GAME_ROW_TEXT(kBossPool34, u"boss_g2_g16");
GAME_ROW_TEXT(kEntry100, u"entry_g2_g16_s1");
GAME_ROW_TEXT(kEntry101, u"entry_g2_g16_s2");
GAME_ROW_TEXT(kEntry102, u"entry_g2_g16_s3");
GAME_ROW_TEXT(kBossPool35, u"boss_g2_g17");
GAME_ROW_TEXT(kEntry103, u"entry_g2_g17_s1");
GAME_ROW_TEXT(kEntry104, u"entry_g2_g17_s2");
GAME_ROW_TEXT(kEntry105, u"entry_g2_g17_s3");
GAME_ROW_TEXT(kBossPool36, u"boss_g2_g18");
GAME_ROW_TEXT(kEntry106, u"entry_g2_g18_s1");
GAME_ROW_TEXT(kEntry107, u"entry_g2_g18_s2");
GAME_ROW_TEXT(kEntry108, u"entry_g2_g18_s3");
// Grade 3 begins here at entry 109. With four steps per position it takes 18 * 4 = 72 entries and
// ends at 180.
GAME_ROW_TEXT(kBossPool37, u"boss_g3_g1");
GAME_ROW_TEXT(kEntry109, u"entry_g3_g1_s1");
GAME_ROW_TEXT(kEntry110, u"entry_g3_g1_s2");
GAME_ROW_TEXT(kEntry111, u"entry_g3_g1_s3");
// The first fourth step. From here the step count no longer fits the three of the first two
// grades, so an entry number cannot be computed with one formula over the grades; each grade needs
// its own start and its own step count.
GAME_ROW_TEXT(kEntry112, u"entry_g3_g1_s4");
GAME_ROW_TEXT(kBossPool38, u"boss_g3_g2");
GAME_ROW_TEXT(kEntry113, u"entry_g3_g2_s1");
GAME_ROW_TEXT(kEntry114, u"entry_g3_g2_s2");
GAME_ROW_TEXT(kEntry115, u"entry_g3_g2_s3");
GAME_ROW_TEXT(kEntry116, u"entry_g3_g2_s4");
GAME_ROW_TEXT(kBossPool39, u"boss_g3_g3");
GAME_ROW_TEXT(kEntry117, u"entry_g3_g3_s1");
GAME_ROW_TEXT(kEntry118, u"entry_g3_g3_s2");
GAME_ROW_TEXT(kEntry119, u"entry_g3_g3_s3");
GAME_ROW_TEXT(kEntry120, u"entry_g3_g3_s4");
GAME_ROW_TEXT(kBossPool40, u"boss_g3_g4");
GAME_ROW_TEXT(kEntry121, u"entry_g3_g4_s1");
GAME_ROW_TEXT(kEntry122, u"entry_g3_g4_s2");
GAME_ROW_TEXT(kEntry123, u"entry_g3_g4_s3");
GAME_ROW_TEXT(kEntry124, u"entry_g3_g4_s4");
GAME_ROW_TEXT(kBossPool41, u"boss_g3_g5");
GAME_ROW_TEXT(kEntry125, u"entry_g3_g5_s1");
GAME_ROW_TEXT(kEntry126, u"entry_g3_g5_s2");
GAME_ROW_TEXT(kEntry127, u"entry_g3_g5_s3");
GAME_ROW_TEXT(kEntry128, u"entry_g3_g5_s4");
GAME_ROW_TEXT(kBossPool42, u"boss_g3_g6");
GAME_ROW_TEXT(kEntry129, u"entry_g3_g6_s1");
GAME_ROW_TEXT(kEntry130, u"entry_g3_g6_s2");
GAME_ROW_TEXT(kEntry131, u"entry_g3_g6_s3");
GAME_ROW_TEXT(kEntry132, u"entry_g3_g6_s4");
GAME_ROW_TEXT(kBossPool43, u"boss_g3_g7");
GAME_ROW_TEXT(kEntry133, u"entry_g3_g7_s1");
GAME_ROW_TEXT(kEntry134, u"entry_g3_g7_s2");
GAME_ROW_TEXT(kEntry135, u"entry_g3_g7_s3");
GAME_ROW_TEXT(kEntry136, u"entry_g3_g7_s4");
GAME_ROW_TEXT(kBossPool44, u"boss_g3_g8");
GAME_ROW_TEXT(kEntry137, u"entry_g3_g8_s1");
GAME_ROW_TEXT(kEntry138, u"entry_g3_g8_s2");
GAME_ROW_TEXT(kEntry139, u"entry_g3_g8_s3");
GAME_ROW_TEXT(kEntry140, u"entry_g3_g8_s4");
GAME_ROW_TEXT(kBossPool45, u"boss_g3_g9");
GAME_ROW_TEXT(kEntry141, u"entry_g3_g9_s1");
GAME_ROW_TEXT(kEntry142, u"entry_g3_g9_s2");
GAME_ROW_TEXT(kEntry143, u"entry_g3_g9_s3");
GAME_ROW_TEXT(kEntry144, u"entry_g3_g9_s4");
GAME_ROW_TEXT(kBossPool46, u"boss_g3_g10");
GAME_ROW_TEXT(kEntry145, u"entry_g3_g10_s1");
GAME_ROW_TEXT(kEntry146, u"entry_g3_g10_s2");
GAME_ROW_TEXT(kEntry147, u"entry_g3_g10_s3");
GAME_ROW_TEXT(kEntry148, u"entry_g3_g10_s4");
GAME_ROW_TEXT(kBossPool47, u"boss_g3_g11");
GAME_ROW_TEXT(kEntry149, u"entry_g3_g11_s1");
GAME_ROW_TEXT(kEntry150, u"entry_g3_g11_s2");
GAME_ROW_TEXT(kEntry151, u"entry_g3_g11_s3");
GAME_ROW_TEXT(kEntry152, u"entry_g3_g11_s4");
GAME_ROW_TEXT(kBossPool48, u"boss_g3_g12");
GAME_ROW_TEXT(kEntry153, u"entry_g3_g12_s1");
GAME_ROW_TEXT(kEntry154, u"entry_g3_g12_s2");
GAME_ROW_TEXT(kEntry155, u"entry_g3_g12_s3");
GAME_ROW_TEXT(kEntry156, u"entry_g3_g12_s4");
GAME_ROW_TEXT(kBossPool49, u"boss_g3_g13");
GAME_ROW_TEXT(kEntry157, u"entry_g3_g13_s1");
GAME_ROW_TEXT(kEntry158, u"entry_g3_g13_s2");
GAME_ROW_TEXT(kEntry159, u"entry_g3_g13_s3");
GAME_ROW_TEXT(kEntry160, u"entry_g3_g13_s4");
GAME_ROW_TEXT(kBossPool50, u"boss_g3_g14");
GAME_ROW_TEXT(kEntry161, u"entry_g3_g14_s1");
GAME_ROW_TEXT(kEntry162, u"entry_g3_g14_s2");
GAME_ROW_TEXT(kEntry163, u"entry_g3_g14_s3");
GAME_ROW_TEXT(kEntry164, u"entry_g3_g14_s4");
GAME_ROW_TEXT(kBossPool51, u"boss_g3_g15");
GAME_ROW_TEXT(kEntry165, u"entry_g3_g15_s1");
GAME_ROW_TEXT(kEntry166, u"entry_g3_g15_s2");
GAME_ROW_TEXT(kEntry167, u"entry_g3_g15_s3");
GAME_ROW_TEXT(kEntry168, u"entry_g3_g15_s4");
GAME_ROW_TEXT(kBossPool52, u"boss_g3_g16");
GAME_ROW_TEXT(kEntry169, u"entry_g3_g16_s1");
GAME_ROW_TEXT(kEntry170, u"entry_g3_g16_s2");
GAME_ROW_TEXT(kEntry171, u"entry_g3_g16_s3");
GAME_ROW_TEXT(kEntry172, u"entry_g3_g16_s4");
GAME_ROW_TEXT(kBossPool53, u"boss_g3_g17");
GAME_ROW_TEXT(kEntry173, u"entry_g3_g17_s1");
GAME_ROW_TEXT(kEntry174, u"entry_g3_g17_s2");
GAME_ROW_TEXT(kEntry175, u"entry_g3_g17_s3");
GAME_ROW_TEXT(kEntry176, u"entry_g3_g17_s4");
GAME_ROW_TEXT(kBossPool54, u"boss_g3_g18");
GAME_ROW_TEXT(kEntry177, u"entry_g3_g18_s1");
GAME_ROW_TEXT(kEntry178, u"entry_g3_g18_s2");
GAME_ROW_TEXT(kEntry179, u"entry_g3_g18_s3");
GAME_ROW_TEXT(kEntry180, u"entry_g3_g18_s4");
// Grade 4 keeps the four steps of grade 3 and takes entries 181 to 252. Its entry number is 180 +
// 4 * (position - 1) + step, so position 2, step 3 is 180 + 4 + 3 = 187.
GAME_ROW_TEXT(kBossPool55, u"boss_g4_g1");
GAME_ROW_TEXT(kEntry181, u"entry_g4_g1_s1");
GAME_ROW_TEXT(kEntry182, u"entry_g4_g1_s2");
GAME_ROW_TEXT(kEntry183, u"entry_g4_g1_s3");
GAME_ROW_TEXT(kEntry184, u"entry_g4_g1_s4");
GAME_ROW_TEXT(kBossPool56, u"boss_g4_g2");
GAME_ROW_TEXT(kEntry185, u"entry_g4_g2_s1");
GAME_ROW_TEXT(kEntry186, u"entry_g4_g2_s2");
GAME_ROW_TEXT(kEntry187, u"entry_g4_g2_s3");
GAME_ROW_TEXT(kEntry188, u"entry_g4_g2_s4");
GAME_ROW_TEXT(kBossPool57, u"boss_g4_g3");
GAME_ROW_TEXT(kEntry189, u"entry_g4_g3_s1");
GAME_ROW_TEXT(kEntry190, u"entry_g4_g3_s2");
GAME_ROW_TEXT(kEntry191, u"entry_g4_g3_s3");
GAME_ROW_TEXT(kEntry192, u"entry_g4_g3_s4");
GAME_ROW_TEXT(kBossPool58, u"boss_g4_g4");
GAME_ROW_TEXT(kEntry193, u"entry_g4_g4_s1");
GAME_ROW_TEXT(kEntry194, u"entry_g4_g4_s2");
GAME_ROW_TEXT(kEntry195, u"entry_g4_g4_s3");
GAME_ROW_TEXT(kEntry196, u"entry_g4_g4_s4");
GAME_ROW_TEXT(kBossPool59, u"boss_g4_g5");
GAME_ROW_TEXT(kEntry197, u"entry_g4_g5_s1");
GAME_ROW_TEXT(kEntry198, u"entry_g4_g5_s2");
GAME_ROW_TEXT(kEntry199, u"entry_g4_g5_s3");
GAME_ROW_TEXT(kEntry200, u"entry_g4_g5_s4");
GAME_ROW_TEXT(kBossPool60, u"boss_g4_g6");
GAME_ROW_TEXT(kEntry201, u"entry_g4_g6_s1");
GAME_ROW_TEXT(kEntry202, u"entry_g4_g6_s2");
GAME_ROW_TEXT(kEntry203, u"entry_g4_g6_s3");
GAME_ROW_TEXT(kEntry204, u"entry_g4_g6_s4");
GAME_ROW_TEXT(kBossPool61, u"boss_g4_g7");
GAME_ROW_TEXT(kEntry205, u"entry_g4_g7_s1");
GAME_ROW_TEXT(kEntry206, u"entry_g4_g7_s2");
GAME_ROW_TEXT(kEntry207, u"entry_g4_g7_s3");
GAME_ROW_TEXT(kEntry208, u"entry_g4_g7_s4");
GAME_ROW_TEXT(kBossPool62, u"boss_g4_g8");
GAME_ROW_TEXT(kEntry209, u"entry_g4_g8_s1");
GAME_ROW_TEXT(kEntry210, u"entry_g4_g8_s2");
GAME_ROW_TEXT(kEntry211, u"entry_g4_g8_s3");
GAME_ROW_TEXT(kEntry212, u"entry_g4_g8_s4");
GAME_ROW_TEXT(kBossPool63, u"boss_g4_g9");
GAME_ROW_TEXT(kEntry213, u"entry_g4_g9_s1");
GAME_ROW_TEXT(kEntry214, u"entry_g4_g9_s2");
GAME_ROW_TEXT(kEntry215, u"entry_g4_g9_s3");
GAME_ROW_TEXT(kEntry216, u"entry_g4_g9_s4");
GAME_ROW_TEXT(kBossPool64, u"boss_g4_g10");
GAME_ROW_TEXT(kEntry217, u"entry_g4_g10_s1");
GAME_ROW_TEXT(kEntry218, u"entry_g4_g10_s2");
GAME_ROW_TEXT(kEntry219, u"entry_g4_g10_s3");
GAME_ROW_TEXT(kEntry220, u"entry_g4_g10_s4");
GAME_ROW_TEXT(kBossPool65, u"boss_g4_g11");
GAME_ROW_TEXT(kEntry221, u"entry_g4_g11_s1");
GAME_ROW_TEXT(kEntry222, u"entry_g4_g11_s2");
GAME_ROW_TEXT(kEntry223, u"entry_g4_g11_s3");
GAME_ROW_TEXT(kEntry224, u"entry_g4_g11_s4");
GAME_ROW_TEXT(kBossPool66, u"boss_g4_g12");
GAME_ROW_TEXT(kEntry225, u"entry_g4_g12_s1");
GAME_ROW_TEXT(kEntry226, u"entry_g4_g12_s2");
GAME_ROW_TEXT(kEntry227, u"entry_g4_g12_s3");
GAME_ROW_TEXT(kEntry228, u"entry_g4_g12_s4");
GAME_ROW_TEXT(kBossPool67, u"boss_g4_g13");
GAME_ROW_TEXT(kEntry229, u"entry_g4_g13_s1");
GAME_ROW_TEXT(kEntry230, u"entry_g4_g13_s2");
GAME_ROW_TEXT(kEntry231, u"entry_g4_g13_s3");
GAME_ROW_TEXT(kEntry232, u"entry_g4_g13_s4");
GAME_ROW_TEXT(kBossPool68, u"boss_g4_g14");
GAME_ROW_TEXT(kEntry233, u"entry_g4_g14_s1");
GAME_ROW_TEXT(kEntry234, u"entry_g4_g14_s2");
GAME_ROW_TEXT(kEntry235, u"entry_g4_g14_s3");
GAME_ROW_TEXT(kEntry236, u"entry_g4_g14_s4");
GAME_ROW_TEXT(kBossPool69, u"boss_g4_g15");
GAME_ROW_TEXT(kEntry237, u"entry_g4_g15_s1");
GAME_ROW_TEXT(kEntry238, u"entry_g4_g15_s2");
GAME_ROW_TEXT(kEntry239, u"entry_g4_g15_s3");
GAME_ROW_TEXT(kEntry240, u"entry_g4_g15_s4");
GAME_ROW_TEXT(kBossPool70, u"boss_g4_g16");
GAME_ROW_TEXT(kEntry241, u"entry_g4_g16_s1");
GAME_ROW_TEXT(kEntry242, u"entry_g4_g16_s2");
GAME_ROW_TEXT(kEntry243, u"entry_g4_g16_s3");
GAME_ROW_TEXT(kEntry244, u"entry_g4_g16_s4");
GAME_ROW_TEXT(kBossPool71, u"boss_g4_g17");
GAME_ROW_TEXT(kEntry245, u"entry_g4_g17_s1");
GAME_ROW_TEXT(kEntry246, u"entry_g4_g17_s2");
GAME_ROW_TEXT(kEntry247, u"entry_g4_g17_s3");
GAME_ROW_TEXT(kEntry248, u"entry_g4_g17_s4");
GAME_ROW_TEXT(kBossPool72, u"boss_g4_g18");
GAME_ROW_TEXT(kEntry249, u"entry_g4_g18_s1");
GAME_ROW_TEXT(kEntry250, u"entry_g4_g18_s2");
GAME_ROW_TEXT(kEntry251, u"entry_g4_g18_s3");
GAME_ROW_TEXT(kEntry252, u"entry_g4_g18_s4");
// Grade 5 begins here at entry 253 and runs to 342, with five steps for each position. The five
// grades add up to 54 + 54 + 72 + 72 + 90 = 342.
GAME_ROW_TEXT(kBossPool73, u"boss_g5_g1");
GAME_ROW_TEXT(kEntry253, u"entry_g5_g1_s1");
GAME_ROW_TEXT(kEntry254, u"entry_g5_g1_s2");
GAME_ROW_TEXT(kEntry255, u"entry_g5_g1_s3");
GAME_ROW_TEXT(kEntry256, u"entry_g5_g1_s4");
GAME_ROW_TEXT(kEntry257, u"entry_g5_g1_s5");
GAME_ROW_TEXT(kBossPool74, u"boss_g5_g2");
GAME_ROW_TEXT(kEntry258, u"entry_g5_g2_s1");
GAME_ROW_TEXT(kEntry259, u"entry_g5_g2_s2");
GAME_ROW_TEXT(kEntry260, u"entry_g5_g2_s3");
GAME_ROW_TEXT(kEntry261, u"entry_g5_g2_s4");
GAME_ROW_TEXT(kEntry262, u"entry_g5_g2_s5");
GAME_ROW_TEXT(kBossPool75, u"boss_g5_g3");
GAME_ROW_TEXT(kEntry263, u"entry_g5_g3_s1");
GAME_ROW_TEXT(kEntry264, u"entry_g5_g3_s2");
GAME_ROW_TEXT(kEntry265, u"entry_g5_g3_s3");
GAME_ROW_TEXT(kEntry266, u"entry_g5_g3_s4");
GAME_ROW_TEXT(kEntry267, u"entry_g5_g3_s5");
GAME_ROW_TEXT(kBossPool76, u"boss_g5_g4");
GAME_ROW_TEXT(kEntry268, u"entry_g5_g4_s1");
GAME_ROW_TEXT(kEntry269, u"entry_g5_g4_s2");
GAME_ROW_TEXT(kEntry270, u"entry_g5_g4_s3");
GAME_ROW_TEXT(kEntry271, u"entry_g5_g4_s4");
GAME_ROW_TEXT(kEntry272, u"entry_g5_g4_s5");
GAME_ROW_TEXT(kBossPool77, u"boss_g5_g5");
GAME_ROW_TEXT(kEntry273, u"entry_g5_g5_s1");
GAME_ROW_TEXT(kEntry274, u"entry_g5_g5_s2");
GAME_ROW_TEXT(kEntry275, u"entry_g5_g5_s3");
GAME_ROW_TEXT(kEntry276, u"entry_g5_g5_s4");
GAME_ROW_TEXT(kEntry277, u"entry_g5_g5_s5");
GAME_ROW_TEXT(kBossPool78, u"boss_g5_g6");
GAME_ROW_TEXT(kEntry278, u"entry_g5_g6_s1");
GAME_ROW_TEXT(kEntry279, u"entry_g5_g6_s2");
GAME_ROW_TEXT(kEntry280, u"entry_g5_g6_s3");
GAME_ROW_TEXT(kEntry281, u"entry_g5_g6_s4");
GAME_ROW_TEXT(kEntry282, u"entry_g5_g6_s5");
GAME_ROW_TEXT(kBossPool79, u"boss_g5_g7");
GAME_ROW_TEXT(kEntry283, u"entry_g5_g7_s1");
GAME_ROW_TEXT(kEntry284, u"entry_g5_g7_s2");
GAME_ROW_TEXT(kEntry285, u"entry_g5_g7_s3");
GAME_ROW_TEXT(kEntry286, u"entry_g5_g7_s4");
GAME_ROW_TEXT(kEntry287, u"entry_g5_g7_s5");
GAME_ROW_TEXT(kBossPool80, u"boss_g5_g8");
GAME_ROW_TEXT(kEntry288, u"entry_g5_g8_s1");
GAME_ROW_TEXT(kEntry289, u"entry_g5_g8_s2");
GAME_ROW_TEXT(kEntry290, u"entry_g5_g8_s3");
GAME_ROW_TEXT(kEntry291, u"entry_g5_g8_s4");
GAME_ROW_TEXT(kEntry292, u"entry_g5_g8_s5");
GAME_ROW_TEXT(kBossPool81, u"boss_g5_g9");
GAME_ROW_TEXT(kEntry293, u"entry_g5_g9_s1");
GAME_ROW_TEXT(kEntry294, u"entry_g5_g9_s2");
GAME_ROW_TEXT(kEntry295, u"entry_g5_g9_s3");
GAME_ROW_TEXT(kEntry296, u"entry_g5_g9_s4");
GAME_ROW_TEXT(kEntry297, u"entry_g5_g9_s5");
GAME_ROW_TEXT(kBossPool82, u"boss_g5_g10");
GAME_ROW_TEXT(kEntry298, u"entry_g5_g10_s1");
GAME_ROW_TEXT(kEntry299, u"entry_g5_g10_s2");
GAME_ROW_TEXT(kEntry300, u"entry_g5_g10_s3");
GAME_ROW_TEXT(kEntry301, u"entry_g5_g10_s4");
GAME_ROW_TEXT(kEntry302, u"entry_g5_g10_s5");
GAME_ROW_TEXT(kBossPool83, u"boss_g5_g11");
GAME_ROW_TEXT(kEntry303, u"entry_g5_g11_s1");
GAME_ROW_TEXT(kEntry304, u"entry_g5_g11_s2");
GAME_ROW_TEXT(kEntry305, u"entry_g5_g11_s3");
GAME_ROW_TEXT(kEntry306, u"entry_g5_g11_s4");
GAME_ROW_TEXT(kEntry307, u"entry_g5_g11_s5");
GAME_ROW_TEXT(kBossPool84, u"boss_g5_g12");
GAME_ROW_TEXT(kEntry308, u"entry_g5_g12_s1");
GAME_ROW_TEXT(kEntry309, u"entry_g5_g12_s2");
GAME_ROW_TEXT(kEntry310, u"entry_g5_g12_s3");
GAME_ROW_TEXT(kEntry311, u"entry_g5_g12_s4");
GAME_ROW_TEXT(kEntry312, u"entry_g5_g12_s5");
GAME_ROW_TEXT(kBossPool85, u"boss_g5_g13");
GAME_ROW_TEXT(kEntry313, u"entry_g5_g13_s1");
GAME_ROW_TEXT(kEntry314, u"entry_g5_g13_s2");
GAME_ROW_TEXT(kEntry315, u"entry_g5_g13_s3");
GAME_ROW_TEXT(kEntry316, u"entry_g5_g13_s4");
GAME_ROW_TEXT(kEntry317, u"entry_g5_g13_s5");
GAME_ROW_TEXT(kBossPool86, u"boss_g5_g14");
GAME_ROW_TEXT(kEntry318, u"entry_g5_g14_s1");
GAME_ROW_TEXT(kEntry319, u"entry_g5_g14_s2");
GAME_ROW_TEXT(kEntry320, u"entry_g5_g14_s3");
GAME_ROW_TEXT(kEntry321, u"entry_g5_g14_s4");
GAME_ROW_TEXT(kEntry322, u"entry_g5_g14_s5");
GAME_ROW_TEXT(kBossPool87, u"boss_g5_g15");
GAME_ROW_TEXT(kEntry323, u"entry_g5_g15_s1");
GAME_ROW_TEXT(kEntry324, u"entry_g5_g15_s2");
GAME_ROW_TEXT(kEntry325, u"entry_g5_g15_s3");
GAME_ROW_TEXT(kEntry326, u"entry_g5_g15_s4");
GAME_ROW_TEXT(kEntry327, u"entry_g5_g15_s5");
GAME_ROW_TEXT(kBossPool88, u"boss_g5_g16");
GAME_ROW_TEXT(kEntry328, u"entry_g5_g16_s1");
GAME_ROW_TEXT(kEntry329, u"entry_g5_g16_s2");
GAME_ROW_TEXT(kEntry330, u"entry_g5_g16_s3");
GAME_ROW_TEXT(kEntry331, u"entry_g5_g16_s4");
GAME_ROW_TEXT(kEntry332, u"entry_g5_g16_s5");
GAME_ROW_TEXT(kBossPool89, u"boss_g5_g17");
GAME_ROW_TEXT(kEntry333, u"entry_g5_g17_s1");
GAME_ROW_TEXT(kEntry334, u"entry_g5_g17_s2");
GAME_ROW_TEXT(kEntry335, u"entry_g5_g17_s3");
GAME_ROW_TEXT(kEntry336, u"entry_g5_g17_s4");
GAME_ROW_TEXT(kEntry337, u"entry_g5_g17_s5");
GAME_ROW_TEXT(kBossPool90, u"boss_g5_g18");
GAME_ROW_TEXT(kEntry338, u"entry_g5_g18_s1");
GAME_ROW_TEXT(kEntry339, u"entry_g5_g18_s2");
GAME_ROW_TEXT(kEntry340, u"entry_g5_g18_s3");
GAME_ROW_TEXT(kEntry341, u"entry_g5_g18_s4");
GAME_ROW_TEXT(kEntry342, u"entry_g5_g18_s5");
// The number is the position of the row in kIdRangeRows, counted from 1. The numbers skipped, 1,
// 4, 6, 14 and 17 to 21, are rows that use a shared text, such as kKindItem at 14, so that the
// range name is the very text the reward and recipe rows use as a kind. Inserting a range in the
// middle puts these numbers out of step with the rows, though nothing computes from them.
GAME_ROW_TEXT(kRange02, u"character_class");
GAME_ROW_TEXT(kRange03, u"skill");
GAME_ROW_TEXT(kRange05, u"skill_link");
GAME_ROW_TEXT(kRange07, u"scene_object");
GAME_ROW_TEXT(kRange08, u"placement");
GAME_ROW_TEXT(kRange09, u"profile");
GAME_ROW_TEXT(kRange10, u"character_text");
GAME_ROW_TEXT(kRange11, u"rank");
GAME_ROW_TEXT(kRange12, u"upgrade");
GAME_ROW_TEXT(kRange13, u"currency");
GAME_ROW_TEXT(kRange15, u"skill_pool");
GAME_ROW_TEXT(kRange16, u"item_bundle");
GAME_ROW_TEXT(kRange22, u"enemy");
GAME_ROW_TEXT(kRange23, u"stage");
GAME_ROW_TEXT(kRange24, u"stage_object");
GAME_ROW_TEXT(kRange25, u"stage_object_pool");
GAME_ROW_TEXT(kRange26, u"stage_map");
GAME_ROW_TEXT(kRange27, u"stage_map_pool");
GAME_ROW_TEXT(kRange28, u"spawn_pool");
GAME_ROW_TEXT(kRange29, u"pick_pool");
GAME_ROW_TEXT(kRange30, u"stage_level");
GAME_ROW_TEXT(kRange31, u"stage_bonus");
GAME_ROW_TEXT(kRange32, u"stage_rule");
GAME_ROW_TEXT(kRange33, u"stage_event");
GAME_ROW_TEXT(kRange34, u"stage_goal");
GAME_ROW_TEXT(kRange35, u"extra_stage");
GAME_ROW_TEXT(kRange36, u"feature_node");
// The ids of both kEntryCatalogRows and kCostTierRowsB fall inside this range, so the range name
// alone does not say which of the two tables an id came from.
GAME_ROW_TEXT(kRange37, u"catalog");
GAME_ROW_TEXT(kRange38, u"slot_tier");
GAME_ROW_TEXT(kRange39, u"duration_tier");
GAME_ROW_TEXT(kRange40, u"interval");
GAME_ROW_TEXT(kRange41, u"special_stage");
GAME_ROW_TEXT(kRange42, u"scenario");
GAME_ROW_TEXT(kRange43, u"reward_set");
// Name and value of the one row of SettingTableA, which is built directly in its Init without a
// row array.
GAME_ROW_TEXT(kResetHourName, u"reset_hour");
// The hour is kept as text because the setting record has a text column and no number column. A
// reader has to parse it, so the literal must stay a plain number.
GAME_ROW_TEXT(kResetHourText, u"4");

// One parameter row as stored at compile time. The braces fill the members by position, so the
// order of the members here is the column order of the array. The two integers are not adjacent to
// each other, but moving either one still means rewriting all 31 rows.
struct SystemParameterRow
{
    // 700000 plus no in each of the 31 rows. The id is the first argument AddRow gives to Add and
    // no is the third, so keep the two in step when a row is added.
    int32_t id;
    // A pointer to the literal, not a text value. Init passes it through RowText to get the
    // cv::Str that the record keeps.
    Text nameKey;
    int32_t no;
    // The scale differs from row to row. ratio_chance_min and ratio_chance_max are 20 and 99,
    // while the scene_pick rows hold fractions such as 0.05 and battle_guard_a holds 50000.
    // Nothing in the row says which scale applies, so check the reader before changing a value.
    float value;
};
// Whole numbers are converted to float inside the braces, and the language allows that only while
// a float holds the number exactly: 50000 is accepted, 16777217 would not compile. Append new rows
// at the end with the next id and no, since readers may know the present ones.
constexpr SystemParameterRow kSystemParameterRows[] = {
    {700001, &kParam01, 1, 20},
    {700002, &kParam02, 2, 99},
    {700003, &kParam03, 3, 1},
    {700004, &kParam04, 4, 80},
    {700005, &kParam05, 5, 0.8f},
    {700006, &kParam06, 6, 0.8f},
    {700007, &kParam07, 7, 0.8f},
    {700008, &kParam08, 8, 1.9f},
    {700009, &kParam09, 9, 25},
    {700010, &kParam10, 10, 5},
    {700011, &kParam11, 11, 10},
    {700012, &kParam12, 12, 0.3f},
    {700013, &kParam13, 13, 0.8f},
    {700014, &kParam14, 14, 0},
    {700015, &kParam15, 15, 2},
    {700016, &kParam16, 16, 25},
    {700017, &kParam17, 17, 50000},
    {700018, &kParam18, 18, 20},
    {700019, &kParam19, 19, 100},
    {700020, &kParam20, 20, 250},
    {700021, &kParam21, 21, 1},
    {700022, &kParam22, 22, 0.1f},
    {700023, &kParam23, 23, 10},
    {700024, &kParam24, 24, 0.25f},
    {700025, &kParam25, 25, 0.05f},
    {700026, &kParam26, 26, 0.15f},
    {700027, &kParam27, 27, 0.25f},
    {700028, &kParam28, 28, 0.25f},
    {700029, &kParam29, 29, 0.35f},
    {700030, &kParam30, 30, 0.25f},
    {700031, &kParam31, 31, 0.1f},
};
// One guided step with its destination, its target and a single reward. The reward is split over
// three members that have to be read together: the kind decides whether rewardId means anything.
struct StepRewardRow
{
    // The ids are 714000 plus no, from 714001 to 714015.
    int32_t id, no;
    // key1 is the same text in each row. destinationKey may repeat: kGoQuest stands in steps 1, 3
    // and 10, so a destination alone does not identify a step, and the target of those three rises
    // from 1 to 2 to 5.
    Text key1, destinationKey;
    // value1 equals no in the fifteen rows, yet it is stored as a column of its own; change both
    // if the steps are reordered. The two members are neighbours of the same type, so values
    // swapped in a row would still compile.
    int32_t value1, targetValue;
    // rewardId names an item or a material and is kAbsent where the kind is coin or gem, since an
    // amount is enough there. A reader must look at rewardKind before it uses rewardId.
    Text rewardKind, rewardId;
    // Counts units of whatever rewardKind names, so amounts compare only within one kind: step 13
    // gives 25000 coins, step 14 gives 500 gems and step 15 a single item.
    int32_t rewardAmount;
};
// Seven of the fifteen steps give coins, one gives gems, and the others give an item or a
// material. A new step needs the next no, the same number in value1, and a rewardId exactly when
// the kind is an item or a material.
constexpr StepRewardRow kStepRewardRows[] = {
    {714001, 1, &kStepKey, &kGoQuest, 1, 1, &kKindCoin, &kAbsent, 10000},
    {714002, 2, &kStepKey, &kGoSummon, 2, 1, &kKindItem, &kItem203016, 1},
    {714003, 3, &kStepKey, &kGoQuest, 3, 2, &kKindCoin, &kAbsent, 10000},
    {714004, 4, &kStepKey, &kGoUpgrade, 4, 1, &kKindItem, &kItem203016, 1},
    {714005, 5, &kStepKey, &kGoParty, 5, 1, &kKindCoin, &kAbsent, 15000},
    {714006, 6, &kStepKey, &kGoEquip, 6, 1, &kKindMaterial, &kMat220020, 48},
    {714007, 7, &kStepKey, &kGoFeature, 7, 2, &kKindCoin, &kAbsent, 15000},
    {714008, 8, &kStepKey, &kGoCombine, 8, 15, &kKindCoin, &kAbsent, 20000},
    {714009, 9, &kStepKey, &kGoLevel, 9, 20, &kKindMaterial, &kMat220021, 144},
    {714010, 10, &kStepKey, &kGoQuest, 10, 5, &kKindCoin, &kAbsent, 20000},
    {714011, 11, &kStepKey, &kGoSkill, 11, 2, &kKindMaterial, &kMat220022, 336},
    {714012, 12, &kStepKey, &kGoArena, 12, 1, &kKindItem, &kItem203017, 1},
    {714013, 13, &kStepKey, &kGoShop, 13, 1, &kKindCoin, &kAbsent, 25000},
    {714014, 14, &kStepKey, &kGoFriend, 14, 3, &kKindGem, &kAbsent, 500},
    {714015, 15, &kStepKey, &kGoArea, 15, 5, &kKindItem, &kItem203018, 1},
};
// One tier of waiting time, tied to the item or material named in itemKey. Four integers come
// before the text, and only the array order tells them apart.
struct DurationTierRow
{
    // The ids begin at the round number, so id is 602000 + no - 1: no 1 is 602000 and no 5 is
    // 602004. The parameter and step tables begin at 1 past the round number instead, so do not
    // carry one rule over to the other. tier equals no in the five rows.
    int32_t id, no, tier, durationSeconds;
    // Tiers 1 and 2 name a clock item and tiers 3 to 5 name materials 220020 to 220022, so a
    // reader cannot assume that the key belongs to one kind. Those three materials are also
    // rewards of guided steps 6, 9 and 11.
    Text itemKey;
    // 3600 in the five rows. It is a column rather than a constant, so a tier can be given a value
    // of its own without any change to the code here.
    int32_t value3;
};
// The durations are 4 hours, 16 hours, 2 days, 6 days and 14 days in seconds: 4 * 3600 = 14400 and
// 14 * 86400 = 1209600. They grow by uneven factors, so a new tier needs its number written out.
constexpr DurationTierRow kDurationTierRows[] = {
    {602000, 1, 1, 14400, &kDurationItem1, 3600},
    {602001, 2, 2, 57600, &kDurationItem2, 3600},
    {602002, 3, 3, 172800, &kMat220020, 3600},
    {602003, 4, 4, 518400, &kMat220021, 3600},
    {602004, 5, 5, 1209600, &kMat220022, 3600},
};
// One tier with its cost and the currency of that cost. The struct is apart from CostTierRowB,
// which holds two capacities with a price each.
struct CostTierRowA
{
    // id is 601000 + no - 1, so the first row has the id 601000 itself. tier equals no in the
    // eight rows.
    int32_t id, no, tier;
    Text currencyKind;
    // A cost has meaning only together with currencyKind. Tier 2 costs 1000 coins and tier 3 costs
    // 250 gems, so the number falls from one tier to the next although the currency has changed.
    int32_t cost;
};
// Tier 1 costs 0 but still names coins, so a reader finds a valid kind there and needs no special
// case for the free tier. From tier 3 on the currency is gems, and from tier 4 the cost rises by
// 500 a tier up to 2500 at tier 8.
constexpr CostTierRowA kCostTierRowsA[] = {
    {601000, 1, 1, &kKindCoin, 0},
    {601001, 2, 2, &kKindCoin, 1000},
    {601002, 3, 3, &kKindGem, 250},
    {601003, 4, 4, &kKindGem, 500},
    {601004, 5, 5, &kKindGem, 1000},
    {601005, 6, 6, &kKindGem, 1500},
    {601006, 7, 7, &kKindGem, 2000},
    {601007, 8, 8, &kKindGem, 2500},
};
// One mission row: two numbers that are 0 or 1 in each row, then the destination, an optional
// target and an icon. The three texts share a type, so the compiler will not notice a destination
// and a target put in each other's place.
struct FlaggedTextRow
{
    // value1 is 1 for rows 26 to 57 and 0 for the rest. value2 is 0 for rows 1, 2, 8, 15, 23 and
    // 58 and 1 for the rest. The two do not move together: row 3 has 0 and 1, row 26 has 1 and 1,
    // and the pair 1 and 0 does not occur.
    int32_t id, no, value1, value2;
    // targetKey is filled only for rows 31 to 56, with a stage object for 31 to 38 and a character
    // group for 39 to 56. Elsewhere it is kAbsent, and the destination alone describes the row.
    Text destinationKey, targetKey, iconSprite;
};
// The group of rows 39 to 56 cannot be computed from no. Row 40 names kGroup02, but row 41 names
// kGroup04 and row 42 names kGroup03, after which the numbers run in order again. Read targetKey
// from the row. The rows with value1 set are one unbroken run, 26 to 57.
constexpr FlaggedTextRow kFlaggedTextRows[] = {
    {711001, 1, 0, 0, &kGoFeature, &kAbsent, &kMissionSpriteA},
    {711002, 2, 0, 0, &kGoCombine, &kAbsent, &kMissionSpriteA},
    {711003, 3, 0, 1, &kGoSummon, &kAbsent, &kMissionSpriteA},
    {711004, 4, 0, 1, &kGoParty, &kAbsent, &kMissionSpriteA},
    {711005, 5, 0, 1, &kGoShop, &kAbsent, &kMissionSpriteA},
    {711006, 6, 0, 1, &kMissionGo06, &kAbsent, &kMissionSpriteA},
    {711007, 7, 0, 1, &kMissionGo07, &kAbsent, &kMissionSpriteA},
    {711008, 8, 0, 0, &kMissionGo08, &kAbsent, &kMissionSpriteB},
    {711009, 9, 0, 1, &kMissionGo09, &kAbsent, &kMissionSpriteB},
    {711010, 10, 0, 1, &kMissionGo10, &kAbsent, &kMissionSpriteB},
    {711011, 11, 0, 1, &kMissionGo11, &kAbsent, &kMissionSpriteB},
    {711012, 12, 0, 1, &kMissionGo12, &kAbsent, &kMissionSpriteB},
    {711013, 13, 0, 1, &kMissionGo13, &kAbsent, &kMissionSpriteB},
    {711014, 14, 0, 1, &kGoLevel, &kAbsent, &kMissionSpriteC},
    {711015, 15, 0, 0, &kGoArea, &kAbsent, &kMissionSpriteC},
    {711016, 16, 0, 1, &kMissionGo16, &kAbsent, &kMissionSpriteC},
    {711017, 17, 0, 1, &kGoFriend, &kAbsent, &kMissionSpriteC},
    {711018, 18, 0, 1, &kMissionGo18, &kAbsent, &kMissionSpriteB},
    {711019, 19, 0, 1, &kGoArena, &kAbsent, &kMissionSpriteD},
    {711020, 20, 0, 1, &kGoEquip, &kAbsent, &kMissionSpriteD},
    {711021, 21, 0, 1, &kGoQuest, &kAbsent, &kMissionSpriteD},
    {711022, 22, 0, 1, &kMissionGo22, &kAbsent, &kMissionSpriteE},
    {711023, 23, 0, 0, &kMissionGo23, &kAbsent, &kMissionSpriteE},
    {711024, 24, 0, 1, &kMissionGo24, &kAbsent, &kMissionSpriteF},
    {711025, 25, 0, 1, &kMissionGo25, &kAbsent, &kMissionSpriteC},
    {711026, 26, 1, 1, &kGoUpgrade, &kAbsent, &kMissionSpriteC},
    {711027, 27, 1, 1, &kGoSkill, &kAbsent, &kMissionSpriteD},
    {711028, 28, 1, 1, &kMissionGo28, &kAbsent, &kMissionSpriteE},
    {711029, 29, 1, 1, &kMissionGo29, &kAbsent, &kMissionSpriteF},
    {711030, 30, 1, 1, &kMissionGo30, &kAbsent, &kMissionSpriteD},
    {711031, 31, 1, 1, &kMissionGo31, &kStageObjectKey1, &kMissionSpriteC},
    {711032, 32, 1, 1, &kMissionGo32, &kStageObjectKey2, &kMissionSpriteC},
    {711033, 33, 1, 1, &kMissionGo33, &kStageObjectKey3, &kMissionSpriteC},
    {711034, 34, 1, 1, &kMissionGo34, &kStageObjectKey4, &kMissionSpriteC},
    {711035, 35, 1, 1, &kMissionGo35, &kStageObjectKey5, &kMissionSpriteC},
    {711036, 36, 1, 1, &kMissionGo36, &kStageObjectKey6, &kMissionSpriteC},
    {711037, 37, 1, 1, &kMissionGo37, &kStageObjectKey7, &kMissionSpriteC},
    {711038, 38, 1, 1, &kMissionGo38, &kStageObjectKey8, &kMissionSpriteC},
    {711039, 39, 1, 1, &kMissionGo39, &kGroup01, &kMissionSpriteA},
    {711040, 40, 1, 1, &kMissionGo40, &kGroup02, &kMissionSpriteA},
    {711041, 41, 1, 1, &kMissionGo41, &kGroup04, &kMissionSpriteA},
    {711042, 42, 1, 1, &kMissionGo42, &kGroup03, &kMissionSpriteA},
    {711043, 43, 1, 1, &kMissionGo43, &kGroup05, &kMissionSpriteA},
    {711044, 44, 1, 1, &kMissionGo44, &kGroup06, &kMissionSpriteA},
    {711045, 45, 1, 1, &kMissionGo45, &kGroup07, &kMissionSpriteA},
    {711046, 46, 1, 1, &kMissionGo46, &kGroup08, &kMissionSpriteA},
    {711047, 47, 1, 1, &kMissionGo47, &kGroup09, &kMissionSpriteA},
    {711048, 48, 1, 1, &kMissionGo48, &kGroup10, &kMissionSpriteA},
    {711049, 49, 1, 1, &kMissionGo49, &kGroup11, &kMissionSpriteA},
    {711050, 50, 1, 1, &kMissionGo50, &kGroup12, &kMissionSpriteA},
    {711051, 51, 1, 1, &kMissionGo51, &kGroup13, &kMissionSpriteA},
    {711052, 52, 1, 1, &kMissionGo52, &kGroup14, &kMissionSpriteA},
    {711053, 53, 1, 1, &kMissionGo53, &kGroup15, &kMissionSpriteA},
    {711054, 54, 1, 1, &kMissionGo54, &kGroup16, &kMissionSpriteA},
    {711055, 55, 1, 1, &kMissionGo55, &kGroup17, &kMissionSpriteA},
    {711056, 56, 1, 1, &kMissionGo56, &kGroup18, &kMissionSpriteA},
    {711057, 57, 1, 1, &kMissionGo57, &kAbsent, &kMissionSpriteG},
    {711058, 58, 0, 0, &kMissionGo58, &kAbsent, &kMissionSpriteH},
};
// One level of one character group. Three layers share the struct: groups of characters in rows 1
// to 90, groups of those groups in 91 to 105, and one group over these in 106 to 110. The meaning
// of members follows the layer, and so does whether a reward is present.
struct CharacterGroupRow
{
    // id is 690000 plus no. These ids are also used as member values by the rows of the higher
    // layers, so renumbering a row means changing the rows that list it.
    int32_t id, no;
    // targetKind decides how targetKey is read: a group text under kTargetById, an element text
    // under kTargetBySubKind, and kAbsent under kTargetAll. statName is a text from StatTexts, so
    // the bonus finds its stat by name and not by number.
    Text nameKey, categoryKey, statName, targetKind, targetKey;
    // The bonus is the same at the five levels of a group: 10 for each base group, then 2, 1 and
    // 25 for the three higher groups and 2 for the top one. The stat differs between these layers,
    // so the numbers are not comparable with each other.
    int32_t bonusValue;
    Text key6;
    // Up to ten ids, filled from the front, with 0 for an unused place. The longest list in use
    // has six. A reader must skip the zeros, since 0 is not the id of any character or group row
    // here.
    int32_t members[10];
    // The group's tag for rows 1 to 90 and kAbsent above them, where nothing needs to be found by
    // tag.
    Text key7;
    // level runs from 1 to 5 within each group. value3 is 100 for the rows of characters and 0 for
    // the rows of groups, so it separates the base layer from the two above it.
    int32_t level, value3;
    // Only the base rows carry a reward, always material 220030. The rows from 91 on have kAbsent
    // for both texts and 0 for the amount, so a reader must be ready for a row that has nothing to
    // give.
    Text rewardKind, rewardId;
    // The amounts over the five levels are 3, 3, 4, 4 and 5, which makes 19 for a whole base
    // group. The bonus stays the same over those levels, so this is the column that grows with the
    // level.
    int32_t rewardAmount;
};
// Each id from 100002 to 100059 belongs to exactly one base group, and a group repeats its list in
// its five level rows. A character added to a group therefore has to be added five times. Higher
// rows list rows of their own level: 690092, at level 2, holds 690002, 690007 up to 690027, the
// level 2 rows of groups 1 to 6, and 690107 holds 690092, 690097 and 690102.
constexpr CharacterGroupRow kCharacterGroupRows[] = {
    {690001, 1, &kGroupName001, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup01, 10, &kGroupKey6Base, {100003, 100004, 100011, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag01, 1, 100, &kKindMaterial, &kMat220030, 3},
    {690002, 2, &kGroupName002, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup01, 10, &kGroupKey6Base, {100003, 100004, 100011, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag01, 2, 100, &kKindMaterial, &kMat220030, 3},
    {690003, 3, &kGroupName003, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup01, 10, &kGroupKey6Base, {100003, 100004, 100011, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag01, 3, 100, &kKindMaterial, &kMat220030, 4},
    {690004, 4, &kGroupName004, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup01, 10, &kGroupKey6Base, {100003, 100004, 100011, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag01, 4, 100, &kKindMaterial, &kMat220030, 4},
    {690005, 5, &kGroupName005, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup01, 10, &kGroupKey6Base, {100003, 100004, 100011, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag01, 5, 100, &kKindMaterial, &kMat220030, 5},
    {690006, 6, &kGroupName006, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup02, 10, &kGroupKey6Base, {100012, 100015, 100016, 100017, 0, 0, 0, 0, 0, 0}, &kGroupTag02, 1, 100, &kKindMaterial, &kMat220030, 3},
    {690007, 7, &kGroupName007, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup02, 10, &kGroupKey6Base, {100012, 100015, 100016, 100017, 0, 0, 0, 0, 0, 0}, &kGroupTag02, 2, 100, &kKindMaterial, &kMat220030, 3},
    {690008, 8, &kGroupName008, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup02, 10, &kGroupKey6Base, {100012, 100015, 100016, 100017, 0, 0, 0, 0, 0, 0}, &kGroupTag02, 3, 100, &kKindMaterial, &kMat220030, 4},
    {690009, 9, &kGroupName009, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup02, 10, &kGroupKey6Base, {100012, 100015, 100016, 100017, 0, 0, 0, 0, 0, 0}, &kGroupTag02, 4, 100, &kKindMaterial, &kMat220030, 4},
    {690010, 10, &kGroupName010, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup02, 10, &kGroupKey6Base, {100012, 100015, 100016, 100017, 0, 0, 0, 0, 0, 0}, &kGroupTag02, 5, 100, &kKindMaterial, &kMat220030, 5},
    {690011, 11, &kGroupName011, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup03, 10, &kGroupKey6Base, {100013, 100019, 100020, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag03, 1, 100, &kKindMaterial, &kMat220030, 3},
    {690012, 12, &kGroupName012, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup03, 10, &kGroupKey6Base, {100013, 100019, 100020, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag03, 2, 100, &kKindMaterial, &kMat220030, 3},
    {690013, 13, &kGroupName013, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup03, 10, &kGroupKey6Base, {100013, 100019, 100020, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag03, 3, 100, &kKindMaterial, &kMat220030, 4},
    {690014, 14, &kGroupName014, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup03, 10, &kGroupKey6Base, {100013, 100019, 100020, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag03, 4, 100, &kKindMaterial, &kMat220030, 4},
    {690015, 15, &kGroupName015, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup03, 10, &kGroupKey6Base, {100013, 100019, 100020, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag03, 5, 100, &kKindMaterial, &kMat220030, 5},
    {690016, 16, &kGroupName016, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup04, 10, &kGroupKey6Base, {100014, 100024, 100025, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag04, 1, 100, &kKindMaterial, &kMat220030, 3},
    {690017, 17, &kGroupName017, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup04, 10, &kGroupKey6Base, {100014, 100024, 100025, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag04, 2, 100, &kKindMaterial, &kMat220030, 3},
    {690018, 18, &kGroupName018, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup04, 10, &kGroupKey6Base, {100014, 100024, 100025, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag04, 3, 100, &kKindMaterial, &kMat220030, 4},
    {690019, 19, &kGroupName019, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup04, 10, &kGroupKey6Base, {100014, 100024, 100025, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag04, 4, 100, &kKindMaterial, &kMat220030, 4},
    {690020, 20, &kGroupName020, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup04, 10, &kGroupKey6Base, {100014, 100024, 100025, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag04, 5, 100, &kKindMaterial, &kMat220030, 5},
    {690021, 21, &kGroupName021, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup05, 10, &kGroupKey6Base, {100008, 100010, 100058, 100059, 0, 0, 0, 0, 0, 0}, &kGroupTag05, 1, 100, &kKindMaterial, &kMat220030, 3},
    {690022, 22, &kGroupName022, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup05, 10, &kGroupKey6Base, {100008, 100010, 100058, 100059, 0, 0, 0, 0, 0, 0}, &kGroupTag05, 2, 100, &kKindMaterial, &kMat220030, 3},
    {690023, 23, &kGroupName023, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup05, 10, &kGroupKey6Base, {100008, 100010, 100058, 100059, 0, 0, 0, 0, 0, 0}, &kGroupTag05, 3, 100, &kKindMaterial, &kMat220030, 4},
    {690024, 24, &kGroupName024, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup05, 10, &kGroupKey6Base, {100008, 100010, 100058, 100059, 0, 0, 0, 0, 0, 0}, &kGroupTag05, 4, 100, &kKindMaterial, &kMat220030, 4},
    {690025, 25, &kGroupName025, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup05, 10, &kGroupKey6Base, {100008, 100010, 100058, 100059, 0, 0, 0, 0, 0, 0}, &kGroupTag05, 5, 100, &kKindMaterial, &kMat220030, 5},
    {690026, 26, &kGroupName026, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup06, 10, &kGroupKey6Base, {100018, 100026, 100027, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag06, 1, 100, &kKindMaterial, &kMat220030, 3},
    {690027, 27, &kGroupName027, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup06, 10, &kGroupKey6Base, {100018, 100026, 100027, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag06, 2, 100, &kKindMaterial, &kMat220030, 3},
    {690028, 28, &kGroupName028, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup06, 10, &kGroupKey6Base, {100018, 100026, 100027, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag06, 3, 100, &kKindMaterial, &kMat220030, 4},
    {690029, 29, &kGroupName029, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup06, 10, &kGroupKey6Base, {100018, 100026, 100027, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag06, 4, 100, &kKindMaterial, &kMat220030, 4},
    {690030, 30, &kGroupName030, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup06, 10, &kGroupKey6Base, {100018, 100026, 100027, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag06, 5, 100, &kKindMaterial, &kMat220030, 5},
    {690031, 31, &kGroupName031, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup07, 10, &kGroupKey6Base, {100028, 100029, 100038, 100039, 0, 0, 0, 0, 0, 0}, &kGroupTag07, 1, 100, &kKindMaterial, &kMat220030, 3},
    {690032, 32, &kGroupName032, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup07, 10, &kGroupKey6Base, {100028, 100029, 100038, 100039, 0, 0, 0, 0, 0, 0}, &kGroupTag07, 2, 100, &kKindMaterial, &kMat220030, 3},
    {690033, 33, &kGroupName033, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup07, 10, &kGroupKey6Base, {100028, 100029, 100038, 100039, 0, 0, 0, 0, 0, 0}, &kGroupTag07, 3, 100, &kKindMaterial, &kMat220030, 4},
    {690034, 34, &kGroupName034, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup07, 10, &kGroupKey6Base, {100028, 100029, 100038, 100039, 0, 0, 0, 0, 0, 0}, &kGroupTag07, 4, 100, &kKindMaterial, &kMat220030, 4},
    {690035, 35, &kGroupName035, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup07, 10, &kGroupKey6Base, {100028, 100029, 100038, 100039, 0, 0, 0, 0, 0, 0}, &kGroupTag07, 5, 100, &kKindMaterial, &kMat220030, 5},
    {690036, 36, &kGroupName036, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup08, 10, &kGroupKey6Base, {100030, 100031, 100033, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag08, 1, 100, &kKindMaterial, &kMat220030, 3},
    {690037, 37, &kGroupName037, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup08, 10, &kGroupKey6Base, {100030, 100031, 100033, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag08, 2, 100, &kKindMaterial, &kMat220030, 3},
    {690038, 38, &kGroupName038, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup08, 10, &kGroupKey6Base, {100030, 100031, 100033, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag08, 3, 100, &kKindMaterial, &kMat220030, 4},
    {690039, 39, &kGroupName039, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup08, 10, &kGroupKey6Base, {100030, 100031, 100033, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag08, 4, 100, &kKindMaterial, &kMat220030, 4},
    {690040, 40, &kGroupName040, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup08, 10, &kGroupKey6Base, {100030, 100031, 100033, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag08, 5, 100, &kKindMaterial, &kMat220030, 5},
    {690041, 41, &kGroupName041, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup09, 10, &kGroupKey6Base, {100007, 100009, 0, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag09, 1, 100, &kKindMaterial, &kMat220030, 3},
    {690042, 42, &kGroupName042, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup09, 10, &kGroupKey6Base, {100007, 100009, 0, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag09, 2, 100, &kKindMaterial, &kMat220030, 3},
    {690043, 43, &kGroupName043, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup09, 10, &kGroupKey6Base, {100007, 100009, 0, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag09, 3, 100, &kKindMaterial, &kMat220030, 4},
    {690044, 44, &kGroupName044, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup09, 10, &kGroupKey6Base, {100007, 100009, 0, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag09, 4, 100, &kKindMaterial, &kMat220030, 4},
    {690045, 45, &kGroupName045, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup09, 10, &kGroupKey6Base, {100007, 100009, 0, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag09, 5, 100, &kKindMaterial, &kMat220030, 5},
    {690046, 46, &kGroupName046, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup10, 10, &kGroupKey6Base, {100002, 100023, 100036, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag10, 1, 100, &kKindMaterial, &kMat220030, 3},
    {690047, 47, &kGroupName047, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup10, 10, &kGroupKey6Base, {100002, 100023, 100036, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag10, 2, 100, &kKindMaterial, &kMat220030, 3},
    {690048, 48, &kGroupName048, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup10, 10, &kGroupKey6Base, {100002, 100023, 100036, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag10, 3, 100, &kKindMaterial, &kMat220030, 4},
    {690049, 49, &kGroupName049, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup10, 10, &kGroupKey6Base, {100002, 100023, 100036, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag10, 4, 100, &kKindMaterial, &kMat220030, 4},
    {690050, 50, &kGroupName050, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup10, 10, &kGroupKey6Base, {100002, 100023, 100036, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag10, 5, 100, &kKindMaterial, &kMat220030, 5},
    {690051, 51, &kGroupName051, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup11, 10, &kGroupKey6Base, {100032, 100034, 100035, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag11, 1, 100, &kKindMaterial, &kMat220030, 3},
    {690052, 52, &kGroupName052, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup11, 10, &kGroupKey6Base, {100032, 100034, 100035, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag11, 2, 100, &kKindMaterial, &kMat220030, 3},
    {690053, 53, &kGroupName053, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup11, 10, &kGroupKey6Base, {100032, 100034, 100035, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag11, 3, 100, &kKindMaterial, &kMat220030, 4},
    {690054, 54, &kGroupName054, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup11, 10, &kGroupKey6Base, {100032, 100034, 100035, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag11, 4, 100, &kKindMaterial, &kMat220030, 4},
    {690055, 55, &kGroupName055, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup11, 10, &kGroupKey6Base, {100032, 100034, 100035, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag11, 5, 100, &kKindMaterial, &kMat220030, 5},
    {690056, 56, &kGroupName056, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup12, 10, &kGroupKey6Base, {100037, 100040, 100041, 100056, 0, 0, 0, 0, 0, 0}, &kGroupTag12, 1, 100, &kKindMaterial, &kMat220030, 3},
    {690057, 57, &kGroupName057, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup12, 10, &kGroupKey6Base, {100037, 100040, 100041, 100056, 0, 0, 0, 0, 0, 0}, &kGroupTag12, 2, 100, &kKindMaterial, &kMat220030, 3},
    {690058, 58, &kGroupName058, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup12, 10, &kGroupKey6Base, {100037, 100040, 100041, 100056, 0, 0, 0, 0, 0, 0}, &kGroupTag12, 3, 100, &kKindMaterial, &kMat220030, 4},
    {690059, 59, &kGroupName059, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup12, 10, &kGroupKey6Base, {100037, 100040, 100041, 100056, 0, 0, 0, 0, 0, 0}, &kGroupTag12, 4, 100, &kKindMaterial, &kMat220030, 4},
    {690060, 60, &kGroupName060, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup12, 10, &kGroupKey6Base, {100037, 100040, 100041, 100056, 0, 0, 0, 0, 0, 0}, &kGroupTag12, 5, 100, &kKindMaterial, &kMat220030, 5},
    {690061, 61, &kGroupName061, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup13, 10, &kGroupKey6Base, {100021, 100022, 0, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag13, 1, 100, &kKindMaterial, &kMat220030, 3},
    {690062, 62, &kGroupName062, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup13, 10, &kGroupKey6Base, {100021, 100022, 0, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag13, 2, 100, &kKindMaterial, &kMat220030, 3},
    {690063, 63, &kGroupName063, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup13, 10, &kGroupKey6Base, {100021, 100022, 0, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag13, 3, 100, &kKindMaterial, &kMat220030, 4},
    {690064, 64, &kGroupName064, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup13, 10, &kGroupKey6Base, {100021, 100022, 0, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag13, 4, 100, &kKindMaterial, &kMat220030, 4},
    {690065, 65, &kGroupName065, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup13, 10, &kGroupKey6Base, {100021, 100022, 0, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag13, 5, 100, &kKindMaterial, &kMat220030, 5},
    {690066, 66, &kGroupName066, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup14, 10, &kGroupKey6Base, {100043, 100044, 100045, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag14, 1, 100, &kKindMaterial, &kMat220030, 3},
    {690067, 67, &kGroupName067, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup14, 10, &kGroupKey6Base, {100043, 100044, 100045, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag14, 2, 100, &kKindMaterial, &kMat220030, 3},
    {690068, 68, &kGroupName068, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup14, 10, &kGroupKey6Base, {100043, 100044, 100045, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag14, 3, 100, &kKindMaterial, &kMat220030, 4},
    {690069, 69, &kGroupName069, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup14, 10, &kGroupKey6Base, {100043, 100044, 100045, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag14, 4, 100, &kKindMaterial, &kMat220030, 4},
    {690070, 70, &kGroupName070, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup14, 10, &kGroupKey6Base, {100043, 100044, 100045, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag14, 5, 100, &kKindMaterial, &kMat220030, 5},
    {690071, 71, &kGroupName071, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup15, 10, &kGroupKey6Base, {100005, 100006, 100057, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag15, 1, 100, &kKindMaterial, &kMat220030, 3},
    {690072, 72, &kGroupName072, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup15, 10, &kGroupKey6Base, {100005, 100006, 100057, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag15, 2, 100, &kKindMaterial, &kMat220030, 3},
    {690073, 73, &kGroupName073, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup15, 10, &kGroupKey6Base, {100005, 100006, 100057, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag15, 3, 100, &kKindMaterial, &kMat220030, 4},
    {690074, 74, &kGroupName074, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup15, 10, &kGroupKey6Base, {100005, 100006, 100057, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag15, 4, 100, &kKindMaterial, &kMat220030, 4},
    {690075, 75, &kGroupName075, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup15, 10, &kGroupKey6Base, {100005, 100006, 100057, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag15, 5, 100, &kKindMaterial, &kMat220030, 5},
    {690076, 76, &kGroupName076, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup16, 10, &kGroupKey6Base, {100046, 100047, 100048, 100049, 0, 0, 0, 0, 0, 0}, &kGroupTag16, 1, 100, &kKindMaterial, &kMat220030, 3},
    {690077, 77, &kGroupName077, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup16, 10, &kGroupKey6Base, {100046, 100047, 100048, 100049, 0, 0, 0, 0, 0, 0}, &kGroupTag16, 2, 100, &kKindMaterial, &kMat220030, 3},
    {690078, 78, &kGroupName078, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup16, 10, &kGroupKey6Base, {100046, 100047, 100048, 100049, 0, 0, 0, 0, 0, 0}, &kGroupTag16, 3, 100, &kKindMaterial, &kMat220030, 4},
    {690079, 79, &kGroupName079, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup16, 10, &kGroupKey6Base, {100046, 100047, 100048, 100049, 0, 0, 0, 0, 0, 0}, &kGroupTag16, 4, 100, &kKindMaterial, &kMat220030, 4},
    {690080, 80, &kGroupName080, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup16, 10, &kGroupKey6Base, {100046, 100047, 100048, 100049, 0, 0, 0, 0, 0, 0}, &kGroupTag16, 5, 100, &kKindMaterial, &kMat220030, 5},
    {690081, 81, &kGroupName081, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup17, 10, &kGroupKey6Base, {100042, 100050, 100051, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag17, 1, 100, &kKindMaterial, &kMat220030, 3},
    {690082, 82, &kGroupName082, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup17, 10, &kGroupKey6Base, {100042, 100050, 100051, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag17, 2, 100, &kKindMaterial, &kMat220030, 3},
    {690083, 83, &kGroupName083, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup17, 10, &kGroupKey6Base, {100042, 100050, 100051, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag17, 3, 100, &kKindMaterial, &kMat220030, 4},
    {690084, 84, &kGroupName084, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup17, 10, &kGroupKey6Base, {100042, 100050, 100051, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag17, 4, 100, &kKindMaterial, &kMat220030, 4},
    {690085, 85, &kGroupName085, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup17, 10, &kGroupKey6Base, {100042, 100050, 100051, 0, 0, 0, 0, 0, 0, 0}, &kGroupTag17, 5, 100, &kKindMaterial, &kMat220030, 5},
    {690086, 86, &kGroupName086, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup18, 10, &kGroupKey6Base, {100052, 100053, 100054, 100055, 0, 0, 0, 0, 0, 0}, &kGroupTag18, 1, 100, &kKindMaterial, &kMat220030, 3},
    {690087, 87, &kGroupName087, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup18, 10, &kGroupKey6Base, {100052, 100053, 100054, 100055, 0, 0, 0, 0, 0, 0}, &kGroupTag18, 2, 100, &kKindMaterial, &kMat220030, 3},
    {690088, 88, &kGroupName088, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup18, 10, &kGroupKey6Base, {100052, 100053, 100054, 100055, 0, 0, 0, 0, 0, 0}, &kGroupTag18, 3, 100, &kKindMaterial, &kMat220030, 4},
    {690089, 89, &kGroupName089, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup18, 10, &kGroupKey6Base, {100052, 100053, 100054, 100055, 0, 0, 0, 0, 0, 0}, &kGroupTag18, 4, 100, &kKindMaterial, &kMat220030, 4},
    {690090, 90, &kGroupName090, &kCharacterRange, &StatTexts::kStat02, &kTargetById, &kGroup18, 10, &kGroupKey6Base, {100052, 100053, 100054, 100055, 0, 0, 0, 0, 0, 0}, &kGroupTag18, 5, 100, &kKindMaterial, &kMat220030, 5},
    {690091, 91, &kGroupName091, &kGroupCategoryHigh, &StatTexts::kStat05, &kTargetBySubKind, &kSubKind5, 2, &kGroupKey6Fire, {690001, 690006, 690011, 690016, 690021, 690026, 0, 0, 0, 0}, &kAbsent, 1, 0, &kAbsent, &kAbsent, 0},
    {690092, 92, &kGroupName092, &kGroupCategoryHigh, &StatTexts::kStat05, &kTargetBySubKind, &kSubKind5, 2, &kGroupKey6Fire, {690002, 690007, 690012, 690017, 690022, 690027, 0, 0, 0, 0}, &kAbsent, 2, 0, &kAbsent, &kAbsent, 0},
    {690093, 93, &kGroupName093, &kGroupCategoryHigh, &StatTexts::kStat05, &kTargetBySubKind, &kSubKind5, 2, &kGroupKey6Fire, {690003, 690008, 690013, 690018, 690023, 690028, 0, 0, 0, 0}, &kAbsent, 3, 0, &kAbsent, &kAbsent, 0},
    {690094, 94, &kGroupName094, &kGroupCategoryHigh, &StatTexts::kStat05, &kTargetBySubKind, &kSubKind5, 2, &kGroupKey6Fire, {690004, 690009, 690014, 690019, 690024, 690029, 0, 0, 0, 0}, &kAbsent, 4, 0, &kAbsent, &kAbsent, 0},
    {690095, 95, &kGroupName095, &kGroupCategoryHigh, &StatTexts::kStat05, &kTargetBySubKind, &kSubKind5, 2, &kGroupKey6Fire, {690005, 690010, 690015, 690020, 690025, 690030, 0, 0, 0, 0}, &kAbsent, 5, 0, &kAbsent, &kAbsent, 0},
    {690096, 96, &kGroupName096, &kGroupCategoryHigh, &StatTexts::kStat08, &kTargetBySubKind, &kSubKind6, 1, &kGroupKey6Water, {690031, 690036, 690041, 690046, 690051, 690056, 0, 0, 0, 0}, &kAbsent, 1, 0, &kAbsent, &kAbsent, 0},
    {690097, 97, &kGroupName097, &kGroupCategoryHigh, &StatTexts::kStat08, &kTargetBySubKind, &kSubKind6, 1, &kGroupKey6Water, {690032, 690037, 690042, 690047, 690052, 690057, 0, 0, 0, 0}, &kAbsent, 2, 0, &kAbsent, &kAbsent, 0},
    {690098, 98, &kGroupName098, &kGroupCategoryHigh, &StatTexts::kStat08, &kTargetBySubKind, &kSubKind6, 1, &kGroupKey6Water, {690033, 690038, 690043, 690048, 690053, 690058, 0, 0, 0, 0}, &kAbsent, 3, 0, &kAbsent, &kAbsent, 0},
    {690099, 99, &kGroupName099, &kGroupCategoryHigh, &StatTexts::kStat08, &kTargetBySubKind, &kSubKind6, 1, &kGroupKey6Water, {690034, 690039, 690044, 690049, 690054, 690059, 0, 0, 0, 0}, &kAbsent, 4, 0, &kAbsent, &kAbsent, 0},
    {690100, 100, &kGroupName100, &kGroupCategoryHigh, &StatTexts::kStat08, &kTargetBySubKind, &kSubKind6, 1, &kGroupKey6Water, {690035, 690040, 690045, 690050, 690055, 690060, 0, 0, 0, 0}, &kAbsent, 5, 0, &kAbsent, &kAbsent, 0},
    {690101, 101, &kGroupName101, &kGroupCategoryHigh, &StatTexts::kStat09, &kTargetBySubKind, &kSubKind7, 25, &kGroupKey6Wind, {690061, 690066, 690071, 690076, 690081, 690086, 0, 0, 0, 0}, &kAbsent, 1, 0, &kAbsent, &kAbsent, 0},
    {690102, 102, &kGroupName102, &kGroupCategoryHigh, &StatTexts::kStat09, &kTargetBySubKind, &kSubKind7, 25, &kGroupKey6Wind, {690062, 690067, 690072, 690077, 690082, 690087, 0, 0, 0, 0}, &kAbsent, 2, 0, &kAbsent, &kAbsent, 0},
    {690103, 103, &kGroupName103, &kGroupCategoryHigh, &StatTexts::kStat09, &kTargetBySubKind, &kSubKind7, 25, &kGroupKey6Wind, {690063, 690068, 690073, 690078, 690083, 690088, 0, 0, 0, 0}, &kAbsent, 3, 0, &kAbsent, &kAbsent, 0},
    {690104, 104, &kGroupName104, &kGroupCategoryHigh, &StatTexts::kStat09, &kTargetBySubKind, &kSubKind7, 25, &kGroupKey6Wind, {690064, 690069, 690074, 690079, 690084, 690089, 0, 0, 0, 0}, &kAbsent, 4, 0, &kAbsent, &kAbsent, 0},
    {690105, 105, &kGroupName105, &kGroupCategoryHigh, &StatTexts::kStat09, &kTargetBySubKind, &kSubKind7, 25, &kGroupKey6Wind, {690065, 690070, 690075, 690080, 690085, 690090, 0, 0, 0, 0}, &kAbsent, 5, 0, &kAbsent, &kAbsent, 0},
    {690106, 106, &kGroupName106, &kGroupCategoryHigh, &StatTexts::kStat14, &kTargetAll, &kAbsent, 2, &kGroupKey6All, {690091, 690096, 690101, 0, 0, 0, 0, 0, 0, 0}, &kAbsent, 1, 0, &kAbsent, &kAbsent, 0},
    {690107, 107, &kGroupName107, &kGroupCategoryHigh, &StatTexts::kStat14, &kTargetAll, &kAbsent, 2, &kGroupKey6All, {690092, 690097, 690102, 0, 0, 0, 0, 0, 0, 0}, &kAbsent, 2, 0, &kAbsent, &kAbsent, 0},
    {690108, 108, &kGroupName108, &kGroupCategoryHigh, &StatTexts::kStat14, &kTargetAll, &kAbsent, 2, &kGroupKey6All, {690093, 690098, 690103, 0, 0, 0, 0, 0, 0, 0}, &kAbsent, 3, 0, &kAbsent, &kAbsent, 0},
    {690109, 109, &kGroupName109, &kGroupCategoryHigh, &StatTexts::kStat14, &kTargetAll, &kAbsent, 2, &kGroupKey6All, {690094, 690099, 690104, 0, 0, 0, 0, 0, 0, 0}, &kAbsent, 4, 0, &kAbsent, &kAbsent, 0},
    {690110, 110, &kGroupName110, &kGroupCategoryHigh, &StatTexts::kStat14, &kTargetAll, &kAbsent, 2, &kGroupKey6All, {690095, 690100, 690105, 0, 0, 0, 0, 0, 0, 0}, &kAbsent, 5, 0, &kAbsent, &kAbsent, 0},
};
// One recipe: a number of one input and a cost give an output. Input and output are each a kind
// and a key, because items and materials go through the same table.
struct ItemCombineRow
{
    // id is 605000 plus no. CombineLevelTable uses 605001 to 605100 for its own rows, so these ids
    // are unique within a table and not across the tables.
    int32_t id, no;
    Text inputKind, inputKey;
    // Both are 0 in a row that ends a chain. A reader that divides the stock by inputCount to find
    // how many outputs can be made has to test for 0 first.
    int32_t inputCount, cost;
    // kAbsent for both, together with outputCount 0, marks an input that cannot be combined
    // further. The row still exists, so a search by input finds it and learns that the chain ends
    // there.
    Text outputKind, outputKey;
    // 1 for each recipe that has an output, so counts change in one direction only: many inputs
    // become one output.
    int32_t outputCount;
};
// Rows form chains in which one row's output is the next row's input. Making one item 203005 from
// 203001 takes 3 * 3 * 3 * 3 = 81 pieces and costs 250 + 3 * (150 + 3 * (75 + 3 * 25)) = 2050 in
// all. Rows 10, 15, 20, 25 and 30 close their chains with zeros, while 220107, 203082, 220113 and
// 220110 are outputs that no row takes as input, so a search by input must also allow for finding
// nothing.
constexpr ItemCombineRow kItemCombineRows[] = {
    {605001, 1, &kKindMaterial, &kMat220001, 20, 40, &kKindMaterial, &kMat220002, 1},
    {605002, 2, &kKindMaterial, &kMat220002, 30, 300, &kKindMaterial, &kMat220003, 1},
    {605003, 3, &kKindMaterial, &kMat220003, 40, 2000, &kKindMaterial, &kMat220004, 1},
    {605004, 4, &kKindMaterial, &kMat220004, 50, 12500, &kKindMaterial, &kMat220005, 1},
    {605005, 5, &kKindMaterial, &kMat220005, 3, 150000, &kKindMaterial, &kMat220107, 1},
    {605006, 6, &kKindMaterial, &kMat220098, 5, 10, &kKindMaterial, &kMat220099, 1},
    {605007, 7, &kKindMaterial, &kMat220099, 5, 50, &kKindMaterial, &kMat220100, 1},
    {605008, 8, &kKindMaterial, &kMat220100, 5, 250, &kKindMaterial, &kMat220101, 1},
    {605009, 9, &kKindMaterial, &kMat220101, 5, 1250, &kKindMaterial, &kMat220102, 1},
    {605010, 10, &kKindMaterial, &kMat220102, 0, 0, &kAbsent, &kAbsent, 0},
    {605011, 11, &kKindItem, &kItem203001, 3, 25, &kKindItem, &kItem203002, 1},
    {605012, 12, &kKindItem, &kItem203002, 3, 75, &kKindItem, &kItem203003, 1},
    {605013, 13, &kKindItem, &kItem203003, 3, 150, &kKindItem, &kItem203004, 1},
    {605014, 14, &kKindItem, &kItem203004, 3, 250, &kKindItem, &kItem203005, 1},
    {605015, 15, &kKindItem, &kItem203005, 0, 0, &kAbsent, &kAbsent, 0},
    {605016, 16, &kKindItem, &kItem203006, 3, 25, &kKindItem, &kItem203007, 1},
    {605017, 17, &kKindItem, &kItem203007, 3, 75, &kKindItem, &kItem203008, 1},
    {605018, 18, &kKindItem, &kItem203008, 3, 150, &kKindItem, &kItem203009, 1},
    {605019, 19, &kKindItem, &kItem203009, 3, 250, &kKindItem, &kItem203010, 1},
    {605020, 20, &kKindItem, &kItem203010, 0, 0, &kAbsent, &kAbsent, 0},
    {605021, 21, &kKindItem, &kItem203011, 3, 25, &kKindItem, &kItem203012, 1},
    {605022, 22, &kKindItem, &kItem203012, 3, 75, &kKindItem, &kItem203013, 1},
    {605023, 23, &kKindItem, &kItem203013, 3, 150, &kKindItem, &kItem203014, 1},
    {605024, 24, &kKindItem, &kItem203014, 3, 250, &kKindItem, &kItem203015, 1},
    {605025, 25, &kKindItem, &kItem203015, 0, 0, &kAbsent, &kAbsent, 0},
    {605026, 26, &kKindItem, &kItem203020, 3, 25, &kKindItem, &kItem203021, 1},
    {605027, 27, &kKindItem, &kItem203021, 3, 75, &kKindItem, &kItem203022, 1},
    {605028, 28, &kKindItem, &kItem203022, 3, 150, &kKindItem, &kItem203023, 1},
    {605029, 29, &kKindItem, &kItem203023, 3, 250, &kKindItem, &kItem203024, 1},
    {605030, 30, &kKindItem, &kItem203024, 0, 0, &kAbsent, &kAbsent, 0},
    {605031, 31, &kKindItem, &kItem203027, 3, 250, &kKindItem, &kItem203082, 1},
    {605032, 32, &kKindMaterial, &kMat220112, 2, 2500, &kKindMaterial, &kMat220113, 1},
    {605033, 33, &kKindMaterial, &kMat220109, 2, 5000, &kKindMaterial, &kMat220110, 1},
};
// One offer: a kind, the thing itself, a count and a number that goes with the offer. The same
// thing may be offered more than once.
struct PriceListRow
{
    // The ids are 604000 plus no. An offer has to be referred to by id or no, since the item key
    // repeats.
    int32_t id, no;
    Text kindName, itemKey;
    // value2 belongs to the offer as a whole and cannot be worked out from count. For material
    // 220100 it is 200 at a count of 10, 500 at 20 and 400 at 30.
    int32_t count, value2;
};
// Material 220100 stands in rows 2, 5 and 8, and 220101 and 220102 also appear three times, so a
// search by itemKey has to expect several hits. kindName is kKindMaterial in the thirteen rows; it
// is kept as a column so that another kind can be added without changing the struct.
constexpr PriceListRow kPriceListRows[] = {
    {604001, 1, &kKindMaterial, &kMat220099, 10, 200},
    {604002, 2, &kKindMaterial, &kMat220100, 10, 200},
    {604003, 3, &kKindMaterial, &kMat220101, 10, 200},
    {604004, 4, &kKindMaterial, &kMat220102, 10, 200},
    {604005, 5, &kKindMaterial, &kMat220100, 20, 500},
    {604006, 6, &kKindMaterial, &kMat220101, 20, 700},
    {604007, 7, &kKindMaterial, &kMat220102, 20, 900},
    {604008, 8, &kKindMaterial, &kMat220100, 30, 400},
    {604009, 9, &kKindMaterial, &kMat220101, 30, 800},
    {604010, 10, &kKindMaterial, &kMat220102, 30, 800},
    {604011, 11, &kKindMaterial, &kMat220006, 1, 1700},
    {604012, 12, &kKindMaterial, &kMat220007, 1, 1700},
    {604013, 13, &kKindMaterial, &kMat220008, 1, 1700},
};
// One step of two capacities, A and B, each with its own currency and price. The members come in
// two runs of the same three types, so a value written in the wrong half would still compile.
struct CostTierRowB
{
    // id is 600000 plus no. The entry catalogue also starts at 600001, so the same number names
    // different rows in the two tables, and an id has to be kept together with the table it
    // belongs to.
    int32_t id, no, capacityA;
    // The kind is given for A and B separately. In the present rows both halves change from coins
    // to gems at the same row, no 4, but a reader should take each half's kind from its own
    // column.
    Text priceKindA;
    int32_t priceA, capacityB;
    Text priceKindB;
    int32_t priceB;
};
// Both halves are equal in the ten rows: the capacity is 20 + 5 * (no - 1), so no 10 gives 65. Row
// 1 has price 0 and describes the starting capacity. The price stays at 3000 gems from row 7 on,
// while the capacity keeps rising by 5.
constexpr CostTierRowB kCostTierRowsB[] = {
    {600001, 1, 20, &kKindCoin, 0, 20, &kKindCoin, 0},
    {600002, 2, 25, &kKindCoin, 25000, 25, &kKindCoin, 25000},
    {600003, 3, 30, &kKindCoin, 50000, 30, &kKindCoin, 50000},
    {600004, 4, 35, &kKindGem, 500, 35, &kKindGem, 500},
    {600005, 5, 40, &kKindGem, 1000, 40, &kKindGem, 1000},
    {600006, 6, 45, &kKindGem, 2000, 45, &kKindGem, 2000},
    {600007, 7, 50, &kKindGem, 3000, 50, &kKindGem, 3000},
    {600008, 8, 55, &kKindGem, 3000, 55, &kKindGem, 3000},
    {600009, 9, 60, &kKindGem, 3000, 60, &kKindGem, 3000},
    {600010, 10, 65, &kKindGem, 3000, 65, &kKindGem, 3000},
};
// One level of a curve, shared by the A and B tables. Four integers stand next to each other at
// the end, so check a new row against the patterns described at the two arrays.
struct LevelCurveRow
{
    // 625000 plus no for curve A and 626000 plus no for curve B. The thousands tell the curves
    // apart.
    int32_t id, no;
    Text key1;
    // level repeats no. threshold and value3 are the same in both curves at each level, and only
    // bonus differs, so a change to the thresholds of one array has to be made in the other if
    // they are to stay equal.
    int32_t level, threshold, value3, bonus;
};
// The threshold steps are 50, 75, 100 and so on, 25 more each time, which gives 25 * (L - 1) * (L
// + 2) / 2: level 10 is 25 * 9 * 12 / 2 = 1350. value3 is 25 + 15 * L. bonus is 9 + L up to level
// 19, which has 28, and then 30 at level 20, one more than the pattern gives, so the last row
// cannot be generated by that formula.
constexpr LevelCurveRow kLevelCurveRowsA[] = {
    {625001, 1, &kCurveA01, 1, 0, 40, 10},
    {625002, 2, &kCurveA02, 2, 50, 55, 11},
    {625003, 3, &kCurveA03, 3, 125, 70, 12},
    {625004, 4, &kCurveA04, 4, 225, 85, 13},
    {625005, 5, &kCurveA05, 5, 350, 100, 14},
    {625006, 6, &kCurveA06, 6, 500, 115, 15},
    {625007, 7, &kCurveA07, 7, 675, 130, 16},
    {625008, 8, &kCurveA08, 8, 875, 145, 17},
    {625009, 9, &kCurveA09, 9, 1100, 160, 18},
    {625010, 10, &kCurveA10, 10, 1350, 175, 19},
    {625011, 11, &kCurveA11, 11, 1625, 190, 20},
    {625012, 12, &kCurveA12, 12, 1925, 205, 21},
    {625013, 13, &kCurveA13, 13, 2250, 220, 22},
    {625014, 14, &kCurveA14, 14, 2600, 235, 23},
    {625015, 15, &kCurveA15, 15, 2975, 250, 24},
    {625016, 16, &kCurveA16, 16, 3375, 265, 25},
    {625017, 17, &kCurveA17, 17, 3800, 280, 26},
    {625018, 18, &kCurveA18, 18, 4250, 295, 27},
    {625019, 19, &kCurveA19, 19, 4725, 310, 28},
    {625020, 20, &kCurveA20, 20, 5225, 325, 30},
};
// bonus is 2 * (L - 1) over the whole curve, from 0 at level 1 to 38 at level 20. Unlike curve A,
// it gives nothing at the first level and has no extra step at the end.
constexpr LevelCurveRow kLevelCurveRowsB[] = {
    {626001, 1, &kCurveB01, 1, 0, 40, 0},
    {626002, 2, &kCurveB02, 2, 50, 55, 2},
    {626003, 3, &kCurveB03, 3, 125, 70, 4},
    {626004, 4, &kCurveB04, 4, 225, 85, 6},
    {626005, 5, &kCurveB05, 5, 350, 100, 8},
    {626006, 6, &kCurveB06, 6, 500, 115, 10},
    {626007, 7, &kCurveB07, 7, 675, 130, 12},
    {626008, 8, &kCurveB08, 8, 875, 145, 14},
    {626009, 9, &kCurveB09, 9, 1100, 160, 16},
    {626010, 10, &kCurveB10, 10, 1350, 175, 18},
    {626011, 11, &kCurveB11, 11, 1625, 190, 20},
    {626012, 12, &kCurveB12, 12, 1925, 205, 22},
    {626013, 13, &kCurveB13, 13, 2250, 220, 24},
    {626014, 14, &kCurveB14, 14, 2600, 235, 26},
    {626015, 15, &kCurveB15, 15, 2975, 250, 28},
    {626016, 16, &kCurveB16, 16, 3375, 265, 30},
    {626017, 17, &kCurveB17, 17, 3800, 280, 32},
    {626018, 18, &kCurveB18, 18, 4250, 295, 34},
    {626019, 19, &kCurveB19, 19, 4725, 310, 36},
    {626020, 20, &kCurveB20, 20, 5225, 325, 38},
};
// One step of one group's sequence at one grade. SequenceByGroup picks rows by grade and groupKey,
// and SequenceByEntryText by entryKey; both hand back only the ids, so a caller goes back to the
// table for the other columns.
struct EntryCatalogRow
{
    // id is 600000 plus no, and the number in the kEntry constant is the same no. Row 187 has the
    // id 600187 and kEntry187.
    int32_t id, no;
    // Built from grade, position and step, so it is different in each row. The columns below hold
    // the grade and the step again as numbers, and nothing here checks that the text and the
    // numbers agree.
    Text entryKey;
    // 1 to 5. SequenceByGroup compares it exactly, so a grade outside that range returns an empty
    // list and not an error.
    int32_t grade;
    // A shared kGroup text, the same one the group rows use as targetKey and the mission rows 39
    // to 56 use as theirs. SequenceByGroup looks for the given text inside it, so a part of a
    // group text matches as well as the whole.
    Text groupKey;
    // Counts from 1 within one group and grade, up to 3 in grades 1 and 2, 4 in grades 3 and 4,
    // and 5 in grade 5. The lookups do not sort by it; they return ids in the order the table
    // gives its rows.
    int32_t step;
    Text enemyPoolKey;
    // Depends on the size of the group. At step 1 of grade 1 it is 1 for a group of two
    // characters, 3 for a group of three and 5 for a group of four, which is twice the size less
    // 3. If a group gains a member, the counts here have to be adjusted by hand to keep that
    // relation.
    int32_t enemyCount;
    // Filled in each step of a sequence, also where hasBoss is 0. A key being present therefore
    // does not mean that the step has a boss; test hasBoss.
    Text bossPoolKey;
    // 1 in the last step of a group's sequence and 0 in the steps before it. That is step 3 in
    // grades 1 and 2, step 4 in grades 3 and 4 and step 5 in grade 5, so 90 rows have it set. It
    // is an integer in the row and in AddRow, not a bool.
    int32_t hasBoss;
    // The band text of the grade. It adds nothing the grade does not already settle, so it must
    // change along with the grade when a row is moved.
    Text key5;
};
// Each grade lists the 18 groups in the same order, starting with kGroup07, kGroup05 and kGroup04
// and ending with kGroup10, and each group's steps follow one another. For a group of four the
// counts are 5, 6, 6 in grade 1, then 6, 7, 7, then 5, 6, 6, 7 in both grades 3 and 4, and 6, 6,
// 7, 7, 8 in grade 5. A group of three has two fewer at each step, and a group of two has four
// fewer.
constexpr EntryCatalogRow kEntryCatalogRows[] = {
    {600001, 1, &kEntry001, 1, &kGroup07, 1, &kEnemyPool1, 5, &kBossPool01, 0, &kEntryBand12},
    {600002, 2, &kEntry002, 1, &kGroup07, 2, &kEnemyPool1, 6, &kBossPool01, 0, &kEntryBand12},
    {600003, 3, &kEntry003, 1, &kGroup07, 3, &kEnemyPool1, 6, &kBossPool01, 1, &kEntryBand12},
    {600004, 4, &kEntry004, 1, &kGroup05, 1, &kEnemyPool1, 5, &kBossPool02, 0, &kEntryBand12},
    {600005, 5, &kEntry005, 1, &kGroup05, 2, &kEnemyPool1, 6, &kBossPool02, 0, &kEntryBand12},
    {600006, 6, &kEntry006, 1, &kGroup05, 3, &kEnemyPool1, 6, &kBossPool02, 1, &kEntryBand12},
    {600007, 7, &kEntry007, 1, &kGroup04, 1, &kEnemyPool1, 3, &kBossPool03, 0, &kEntryBand12},
    {600008, 8, &kEntry008, 1, &kGroup04, 2, &kEnemyPool1, 4, &kBossPool03, 0, &kEntryBand12},
    {600009, 9, &kEntry009, 1, &kGroup04, 3, &kEnemyPool1, 4, &kBossPool03, 1, &kEntryBand12},
    {600010, 10, &kEntry010, 1, &kGroup06, 1, &kEnemyPool1, 3, &kBossPool04, 0, &kEntryBand12},
    {600011, 11, &kEntry011, 1, &kGroup06, 2, &kEnemyPool1, 4, &kBossPool04, 0, &kEntryBand12},
    {600012, 12, &kEntry012, 1, &kGroup06, 3, &kEnemyPool1, 4, &kBossPool04, 1, &kEntryBand12},
    {600013, 13, &kEntry013, 1, &kGroup08, 1, &kEnemyPool1, 3, &kBossPool05, 0, &kEntryBand12},
    {600014, 14, &kEntry014, 1, &kGroup08, 2, &kEnemyPool1, 4, &kBossPool05, 0, &kEntryBand12},
    {600015, 15, &kEntry015, 1, &kGroup08, 3, &kEnemyPool1, 4, &kBossPool05, 1, &kEntryBand12},
    {600016, 16, &kEntry016, 1, &kGroup18, 1, &kEnemyPool1, 5, &kBossPool06, 0, &kEntryBand12},
    {600017, 17, &kEntry017, 1, &kGroup18, 2, &kEnemyPool1, 6, &kBossPool06, 0, &kEntryBand12},
    {600018, 18, &kEntry018, 1, &kGroup18, 3, &kEnemyPool1, 6, &kBossPool06, 1, &kEntryBand12},
    {600019, 19, &kEntry019, 1, &kGroup09, 1, &kEnemyPool1, 1, &kBossPool07, 0, &kEntryBand12},
    {600020, 20, &kEntry020, 1, &kGroup09, 2, &kEnemyPool1, 2, &kBossPool07, 0, &kEntryBand12},
    {600021, 21, &kEntry021, 1, &kGroup09, 3, &kEnemyPool1, 2, &kBossPool07, 1, &kEntryBand12},
    {600022, 22, &kEntry022, 1, &kGroup01, 1, &kEnemyPool1, 3, &kBossPool08, 0, &kEntryBand12},
    {600023, 23, &kEntry023, 1, &kGroup01, 2, &kEnemyPool1, 4, &kBossPool08, 0, &kEntryBand12},
    {600024, 24, &kEntry024, 1, &kGroup01, 3, &kEnemyPool1, 4, &kBossPool08, 1, &kEntryBand12},
    {600025, 25, &kEntry025, 1, &kGroup02, 1, &kEnemyPool1, 5, &kBossPool09, 0, &kEntryBand12},
    {600026, 26, &kEntry026, 1, &kGroup02, 2, &kEnemyPool1, 6, &kBossPool09, 0, &kEntryBand12},
    {600027, 27, &kEntry027, 1, &kGroup02, 3, &kEnemyPool1, 6, &kBossPool09, 1, &kEntryBand12},
    {600028, 28, &kEntry028, 1, &kGroup15, 1, &kEnemyPool1, 3, &kBossPool10, 0, &kEntryBand12},
    {600029, 29, &kEntry029, 1, &kGroup15, 2, &kEnemyPool1, 4, &kBossPool10, 0, &kEntryBand12},
    {600030, 30, &kEntry030, 1, &kGroup15, 3, &kEnemyPool1, 4, &kBossPool10, 1, &kEntryBand12},
    {600031, 31, &kEntry031, 1, &kGroup13, 1, &kEnemyPool1, 1, &kBossPool11, 0, &kEntryBand12},
    {600032, 32, &kEntry032, 1, &kGroup13, 2, &kEnemyPool1, 2, &kBossPool11, 0, &kEntryBand12},
    {600033, 33, &kEntry033, 1, &kGroup13, 3, &kEnemyPool1, 2, &kBossPool11, 1, &kEntryBand12},
    {600034, 34, &kEntry034, 1, &kGroup03, 1, &kEnemyPool1, 3, &kBossPool12, 0, &kEntryBand12},
    {600035, 35, &kEntry035, 1, &kGroup03, 2, &kEnemyPool1, 4, &kBossPool12, 0, &kEntryBand12},
    {600036, 36, &kEntry036, 1, &kGroup03, 3, &kEnemyPool1, 4, &kBossPool12, 1, &kEntryBand12},
    {600037, 37, &kEntry037, 1, &kGroup12, 1, &kEnemyPool1, 5, &kBossPool13, 0, &kEntryBand12},
    {600038, 38, &kEntry038, 1, &kGroup12, 2, &kEnemyPool1, 6, &kBossPool13, 0, &kEntryBand12},
    {600039, 39, &kEntry039, 1, &kGroup12, 3, &kEnemyPool1, 6, &kBossPool13, 1, &kEntryBand12},
    {600040, 40, &kEntry040, 1, &kGroup16, 1, &kEnemyPool1, 5, &kBossPool14, 0, &kEntryBand12},
    {600041, 41, &kEntry041, 1, &kGroup16, 2, &kEnemyPool1, 6, &kBossPool14, 0, &kEntryBand12},
    {600042, 42, &kEntry042, 1, &kGroup16, 3, &kEnemyPool1, 6, &kBossPool14, 1, &kEntryBand12},
    {600043, 43, &kEntry043, 1, &kGroup17, 1, &kEnemyPool1, 3, &kBossPool15, 0, &kEntryBand12},
    {600044, 44, &kEntry044, 1, &kGroup17, 2, &kEnemyPool1, 4, &kBossPool15, 0, &kEntryBand12},
    {600045, 45, &kEntry045, 1, &kGroup17, 3, &kEnemyPool1, 4, &kBossPool15, 1, &kEntryBand12},
    {600046, 46, &kEntry046, 1, &kGroup11, 1, &kEnemyPool1, 3, &kBossPool16, 0, &kEntryBand12},
    {600047, 47, &kEntry047, 1, &kGroup11, 2, &kEnemyPool1, 4, &kBossPool16, 0, &kEntryBand12},
    {600048, 48, &kEntry048, 1, &kGroup11, 3, &kEnemyPool1, 4, &kBossPool16, 1, &kEntryBand12},
    {600049, 49, &kEntry049, 1, &kGroup14, 1, &kEnemyPool2, 3, &kBossPool17, 0, &kEntryBand12},
    {600050, 50, &kEntry050, 1, &kGroup14, 2, &kEnemyPool2, 4, &kBossPool17, 0, &kEntryBand12},
    {600051, 51, &kEntry051, 1, &kGroup14, 3, &kEnemyPool2, 4, &kBossPool17, 1, &kEntryBand12},
    {600052, 52, &kEntry052, 1, &kGroup10, 1, &kEnemyPool2, 3, &kBossPool18, 0, &kEntryBand12},
    {600053, 53, &kEntry053, 1, &kGroup10, 2, &kEnemyPool2, 4, &kBossPool18, 0, &kEntryBand12},
    {600054, 54, &kEntry054, 1, &kGroup10, 3, &kEnemyPool2, 4, &kBossPool18, 1, &kEntryBand12},
    {600055, 55, &kEntry055, 2, &kGroup07, 1, &kEnemyPool2, 6, &kBossPool19, 0, &kEntryBand12},
    {600056, 56, &kEntry056, 2, &kGroup07, 2, &kEnemyPool2, 7, &kBossPool19, 0, &kEntryBand12},
    {600057, 57, &kEntry057, 2, &kGroup07, 3, &kEnemyPool2, 7, &kBossPool19, 1, &kEntryBand12},
    {600058, 58, &kEntry058, 2, &kGroup05, 1, &kEnemyPool2, 6, &kBossPool20, 0, &kEntryBand12},
    {600059, 59, &kEntry059, 2, &kGroup05, 2, &kEnemyPool2, 7, &kBossPool20, 0, &kEntryBand12},
    {600060, 60, &kEntry060, 2, &kGroup05, 3, &kEnemyPool2, 7, &kBossPool20, 1, &kEntryBand12},
    {600061, 61, &kEntry061, 2, &kGroup04, 1, &kEnemyPool2, 4, &kBossPool21, 0, &kEntryBand12},
    {600062, 62, &kEntry062, 2, &kGroup04, 2, &kEnemyPool2, 5, &kBossPool21, 0, &kEntryBand12},
    {600063, 63, &kEntry063, 2, &kGroup04, 3, &kEnemyPool2, 5, &kBossPool21, 1, &kEntryBand12},
    {600064, 64, &kEntry064, 2, &kGroup06, 1, &kEnemyPool2, 4, &kBossPool22, 0, &kEntryBand12},
    {600065, 65, &kEntry065, 2, &kGroup06, 2, &kEnemyPool2, 5, &kBossPool22, 0, &kEntryBand12},
    {600066, 66, &kEntry066, 2, &kGroup06, 3, &kEnemyPool2, 5, &kBossPool22, 1, &kEntryBand12},
    {600067, 67, &kEntry067, 2, &kGroup08, 1, &kEnemyPool2, 4, &kBossPool23, 0, &kEntryBand12},
    {600068, 68, &kEntry068, 2, &kGroup08, 2, &kEnemyPool2, 5, &kBossPool23, 0, &kEntryBand12},
    {600069, 69, &kEntry069, 2, &kGroup08, 3, &kEnemyPool2, 5, &kBossPool23, 1, &kEntryBand12},
    {600070, 70, &kEntry070, 2, &kGroup18, 1, &kEnemyPool2, 6, &kBossPool24, 0, &kEntryBand12},
    {600071, 71, &kEntry071, 2, &kGroup18, 2, &kEnemyPool2, 7, &kBossPool24, 0, &kEntryBand12},
    {600072, 72, &kEntry072, 2, &kGroup18, 3, &kEnemyPool2, 7, &kBossPool24, 1, &kEntryBand12},
    {600073, 73, &kEntry073, 2, &kGroup09, 1, &kEnemyPool2, 2, &kBossPool25, 0, &kEntryBand12},
    {600074, 74, &kEntry074, 2, &kGroup09, 2, &kEnemyPool2, 3, &kBossPool25, 0, &kEntryBand12},
    {600075, 75, &kEntry075, 2, &kGroup09, 3, &kEnemyPool2, 3, &kBossPool25, 1, &kEntryBand12},
    {600076, 76, &kEntry076, 2, &kGroup01, 1, &kEnemyPool2, 4, &kBossPool26, 0, &kEntryBand12},
    {600077, 77, &kEntry077, 2, &kGroup01, 2, &kEnemyPool2, 5, &kBossPool26, 0, &kEntryBand12},
    {600078, 78, &kEntry078, 2, &kGroup01, 3, &kEnemyPool2, 5, &kBossPool26, 1, &kEntryBand12},
    {600079, 79, &kEntry079, 2, &kGroup02, 1, &kEnemyPool2, 6, &kBossPool27, 0, &kEntryBand12},
    {600080, 80, &kEntry080, 2, &kGroup02, 2, &kEnemyPool2, 7, &kBossPool27, 0, &kEntryBand12},
    {600081, 81, &kEntry081, 2, &kGroup02, 3, &kEnemyPool2, 7, &kBossPool27, 1, &kEntryBand12},
    {600082, 82, &kEntry082, 2, &kGroup15, 1, &kEnemyPool2, 4, &kBossPool28, 0, &kEntryBand12},
    {600083, 83, &kEntry083, 2, &kGroup15, 2, &kEnemyPool2, 5, &kBossPool28, 0, &kEntryBand12},
    {600084, 84, &kEntry084, 2, &kGroup15, 3, &kEnemyPool2, 5, &kBossPool28, 1, &kEntryBand12},
    {600085, 85, &kEntry085, 2, &kGroup13, 1, &kEnemyPool2, 2, &kBossPool29, 0, &kEntryBand12},
    {600086, 86, &kEntry086, 2, &kGroup13, 2, &kEnemyPool2, 3, &kBossPool29, 0, &kEntryBand12},
    {600087, 87, &kEntry087, 2, &kGroup13, 3, &kEnemyPool2, 3, &kBossPool29, 1, &kEntryBand12},
    {600088, 88, &kEntry088, 2, &kGroup03, 1, &kEnemyPool2, 4, &kBossPool30, 0, &kEntryBand12},
    {600089, 89, &kEntry089, 2, &kGroup03, 2, &kEnemyPool2, 5, &kBossPool30, 0, &kEntryBand12},
    {600090, 90, &kEntry090, 2, &kGroup03, 3, &kEnemyPool2, 5, &kBossPool30, 1, &kEntryBand12},
    {600091, 91, &kEntry091, 2, &kGroup12, 1, &kEnemyPool2, 6, &kBossPool31, 0, &kEntryBand12},
    {600092, 92, &kEntry092, 2, &kGroup12, 2, &kEnemyPool2, 7, &kBossPool31, 0, &kEntryBand12},
    {600093, 93, &kEntry093, 2, &kGroup12, 3, &kEnemyPool2, 7, &kBossPool31, 1, &kEntryBand12},
    {600094, 94, &kEntry094, 2, &kGroup16, 1, &kEnemyPool2, 6, &kBossPool32, 0, &kEntryBand12},
    {600095, 95, &kEntry095, 2, &kGroup16, 2, &kEnemyPool2, 7, &kBossPool32, 0, &kEntryBand12},
    {600096, 96, &kEntry096, 2, &kGroup16, 3, &kEnemyPool2, 7, &kBossPool32, 1, &kEntryBand12},
    {600097, 97, &kEntry097, 2, &kGroup17, 1, &kEnemyPool2, 4, &kBossPool33, 0, &kEntryBand12},
    {600098, 98, &kEntry098, 2, &kGroup17, 2, &kEnemyPool2, 5, &kBossPool33, 0, &kEntryBand12},
    {600099, 99, &kEntry099, 2, &kGroup17, 3, &kEnemyPool2, 5, &kBossPool33, 1, &kEntryBand12},
    {600100, 100, &kEntry100, 2, &kGroup11, 1, &kEnemyPool2, 4, &kBossPool34, 0, &kEntryBand12},
    {600101, 101, &kEntry101, 2, &kGroup11, 2, &kEnemyPool2, 5, &kBossPool34, 0, &kEntryBand12},
    {600102, 102, &kEntry102, 2, &kGroup11, 3, &kEnemyPool2, 5, &kBossPool34, 1, &kEntryBand12},
    {600103, 103, &kEntry103, 2, &kGroup14, 1, &kEnemyPool2, 4, &kBossPool35, 0, &kEntryBand12},
    {600104, 104, &kEntry104, 2, &kGroup14, 2, &kEnemyPool2, 5, &kBossPool35, 0, &kEntryBand12},
    {600105, 105, &kEntry105, 2, &kGroup14, 3, &kEnemyPool2, 5, &kBossPool35, 1, &kEntryBand12},
    {600106, 106, &kEntry106, 2, &kGroup10, 1, &kEnemyPool2, 4, &kBossPool36, 0, &kEntryBand12},
    {600107, 107, &kEntry107, 2, &kGroup10, 2, &kEnemyPool2, 5, &kBossPool36, 0, &kEntryBand12},
    {600108, 108, &kEntry108, 2, &kGroup10, 3, &kEnemyPool2, 5, &kBossPool36, 1, &kEntryBand12},
    {600109, 109, &kEntry109, 3, &kGroup07, 1, &kEnemyPool3, 5, &kBossPool37, 0, &kEntryBand34},
    {600110, 110, &kEntry110, 3, &kGroup07, 2, &kEnemyPool3, 6, &kBossPool37, 0, &kEntryBand34},
    {600111, 111, &kEntry111, 3, &kGroup07, 3, &kEnemyPool3, 6, &kBossPool37, 0, &kEntryBand34},
    {600112, 112, &kEntry112, 3, &kGroup07, 4, &kEnemyPool3, 7, &kBossPool37, 1, &kEntryBand34},
    {600113, 113, &kEntry113, 3, &kGroup05, 1, &kEnemyPool3, 5, &kBossPool38, 0, &kEntryBand34},
    {600114, 114, &kEntry114, 3, &kGroup05, 2, &kEnemyPool3, 6, &kBossPool38, 0, &kEntryBand34},
    {600115, 115, &kEntry115, 3, &kGroup05, 3, &kEnemyPool3, 6, &kBossPool38, 0, &kEntryBand34},
    {600116, 116, &kEntry116, 3, &kGroup05, 4, &kEnemyPool3, 7, &kBossPool38, 1, &kEntryBand34},
    {600117, 117, &kEntry117, 3, &kGroup04, 1, &kEnemyPool3, 3, &kBossPool39, 0, &kEntryBand34},
    {600118, 118, &kEntry118, 3, &kGroup04, 2, &kEnemyPool3, 4, &kBossPool39, 0, &kEntryBand34},
    {600119, 119, &kEntry119, 3, &kGroup04, 3, &kEnemyPool3, 4, &kBossPool39, 0, &kEntryBand34},
    {600120, 120, &kEntry120, 3, &kGroup04, 4, &kEnemyPool3, 5, &kBossPool39, 1, &kEntryBand34},
    {600121, 121, &kEntry121, 3, &kGroup06, 1, &kEnemyPool3, 3, &kBossPool40, 0, &kEntryBand34},
    {600122, 122, &kEntry122, 3, &kGroup06, 2, &kEnemyPool3, 4, &kBossPool40, 0, &kEntryBand34},
    {600123, 123, &kEntry123, 3, &kGroup06, 3, &kEnemyPool3, 4, &kBossPool40, 0, &kEntryBand34},
    {600124, 124, &kEntry124, 3, &kGroup06, 4, &kEnemyPool3, 5, &kBossPool40, 1, &kEntryBand34},
    {600125, 125, &kEntry125, 3, &kGroup08, 1, &kEnemyPool3, 3, &kBossPool41, 0, &kEntryBand34},
    {600126, 126, &kEntry126, 3, &kGroup08, 2, &kEnemyPool3, 4, &kBossPool41, 0, &kEntryBand34},
    {600127, 127, &kEntry127, 3, &kGroup08, 3, &kEnemyPool3, 4, &kBossPool41, 0, &kEntryBand34},
    {600128, 128, &kEntry128, 3, &kGroup08, 4, &kEnemyPool3, 5, &kBossPool41, 1, &kEntryBand34},
    {600129, 129, &kEntry129, 3, &kGroup18, 1, &kEnemyPool3, 5, &kBossPool42, 0, &kEntryBand34},
    {600130, 130, &kEntry130, 3, &kGroup18, 2, &kEnemyPool3, 6, &kBossPool42, 0, &kEntryBand34},
    {600131, 131, &kEntry131, 3, &kGroup18, 3, &kEnemyPool3, 6, &kBossPool42, 0, &kEntryBand34},
    {600132, 132, &kEntry132, 3, &kGroup18, 4, &kEnemyPool3, 7, &kBossPool42, 1, &kEntryBand34},
    {600133, 133, &kEntry133, 3, &kGroup09, 1, &kEnemyPool3, 1, &kBossPool43, 0, &kEntryBand34},
    {600134, 134, &kEntry134, 3, &kGroup09, 2, &kEnemyPool3, 2, &kBossPool43, 0, &kEntryBand34},
    {600135, 135, &kEntry135, 3, &kGroup09, 3, &kEnemyPool3, 2, &kBossPool43, 0, &kEntryBand34},
    {600136, 136, &kEntry136, 3, &kGroup09, 4, &kEnemyPool3, 3, &kBossPool43, 1, &kEntryBand34},
    {600137, 137, &kEntry137, 3, &kGroup01, 1, &kEnemyPool3, 3, &kBossPool44, 0, &kEntryBand34},
    {600138, 138, &kEntry138, 3, &kGroup01, 2, &kEnemyPool3, 4, &kBossPool44, 0, &kEntryBand34},
    {600139, 139, &kEntry139, 3, &kGroup01, 3, &kEnemyPool3, 4, &kBossPool44, 0, &kEntryBand34},
    {600140, 140, &kEntry140, 3, &kGroup01, 4, &kEnemyPool3, 5, &kBossPool44, 1, &kEntryBand34},
    {600141, 141, &kEntry141, 3, &kGroup02, 1, &kEnemyPool3, 5, &kBossPool45, 0, &kEntryBand34},
    {600142, 142, &kEntry142, 3, &kGroup02, 2, &kEnemyPool3, 6, &kBossPool45, 0, &kEntryBand34},
    {600143, 143, &kEntry143, 3, &kGroup02, 3, &kEnemyPool3, 6, &kBossPool45, 0, &kEntryBand34},
    {600144, 144, &kEntry144, 3, &kGroup02, 4, &kEnemyPool3, 7, &kBossPool45, 1, &kEntryBand34},
    {600145, 145, &kEntry145, 3, &kGroup15, 1, &kEnemyPool3, 3, &kBossPool46, 0, &kEntryBand34},
    {600146, 146, &kEntry146, 3, &kGroup15, 2, &kEnemyPool3, 4, &kBossPool46, 0, &kEntryBand34},
    {600147, 147, &kEntry147, 3, &kGroup15, 3, &kEnemyPool3, 4, &kBossPool46, 0, &kEntryBand34},
    {600148, 148, &kEntry148, 3, &kGroup15, 4, &kEnemyPool3, 5, &kBossPool46, 1, &kEntryBand34},
    {600149, 149, &kEntry149, 3, &kGroup13, 1, &kEnemyPool3, 1, &kBossPool47, 0, &kEntryBand34},
    {600150, 150, &kEntry150, 3, &kGroup13, 2, &kEnemyPool3, 2, &kBossPool47, 0, &kEntryBand34},
    {600151, 151, &kEntry151, 3, &kGroup13, 3, &kEnemyPool3, 2, &kBossPool47, 0, &kEntryBand34},
    {600152, 152, &kEntry152, 3, &kGroup13, 4, &kEnemyPool3, 3, &kBossPool47, 1, &kEntryBand34},
    {600153, 153, &kEntry153, 3, &kGroup03, 1, &kEnemyPool3, 3, &kBossPool48, 0, &kEntryBand34},
    {600154, 154, &kEntry154, 3, &kGroup03, 2, &kEnemyPool3, 4, &kBossPool48, 0, &kEntryBand34},
    {600155, 155, &kEntry155, 3, &kGroup03, 3, &kEnemyPool3, 4, &kBossPool48, 0, &kEntryBand34},
    {600156, 156, &kEntry156, 3, &kGroup03, 4, &kEnemyPool3, 5, &kBossPool48, 1, &kEntryBand34},
    {600157, 157, &kEntry157, 3, &kGroup12, 1, &kEnemyPool3, 5, &kBossPool49, 0, &kEntryBand34},
    {600158, 158, &kEntry158, 3, &kGroup12, 2, &kEnemyPool3, 6, &kBossPool49, 0, &kEntryBand34},
    {600159, 159, &kEntry159, 3, &kGroup12, 3, &kEnemyPool3, 6, &kBossPool49, 0, &kEntryBand34},
    {600160, 160, &kEntry160, 3, &kGroup12, 4, &kEnemyPool3, 7, &kBossPool49, 1, &kEntryBand34},
    {600161, 161, &kEntry161, 3, &kGroup16, 1, &kEnemyPool3, 5, &kBossPool50, 0, &kEntryBand34},
    {600162, 162, &kEntry162, 3, &kGroup16, 2, &kEnemyPool3, 6, &kBossPool50, 0, &kEntryBand34},
    {600163, 163, &kEntry163, 3, &kGroup16, 3, &kEnemyPool3, 6, &kBossPool50, 0, &kEntryBand34},
    {600164, 164, &kEntry164, 3, &kGroup16, 4, &kEnemyPool3, 7, &kBossPool50, 1, &kEntryBand34},
    {600165, 165, &kEntry165, 3, &kGroup17, 1, &kEnemyPool3, 3, &kBossPool51, 0, &kEntryBand34},
    {600166, 166, &kEntry166, 3, &kGroup17, 2, &kEnemyPool3, 4, &kBossPool51, 0, &kEntryBand34},
    {600167, 167, &kEntry167, 3, &kGroup17, 3, &kEnemyPool3, 4, &kBossPool51, 0, &kEntryBand34},
    {600168, 168, &kEntry168, 3, &kGroup17, 4, &kEnemyPool3, 5, &kBossPool51, 1, &kEntryBand34},
    {600169, 169, &kEntry169, 3, &kGroup11, 1, &kEnemyPool3, 3, &kBossPool52, 0, &kEntryBand34},
    {600170, 170, &kEntry170, 3, &kGroup11, 2, &kEnemyPool3, 4, &kBossPool52, 0, &kEntryBand34},
    {600171, 171, &kEntry171, 3, &kGroup11, 3, &kEnemyPool3, 4, &kBossPool52, 0, &kEntryBand34},
    {600172, 172, &kEntry172, 3, &kGroup11, 4, &kEnemyPool3, 5, &kBossPool52, 1, &kEntryBand34},
    {600173, 173, &kEntry173, 3, &kGroup14, 1, &kEnemyPool3, 3, &kBossPool53, 0, &kEntryBand34},
    {600174, 174, &kEntry174, 3, &kGroup14, 2, &kEnemyPool3, 4, &kBossPool53, 0, &kEntryBand34},
    {600175, 175, &kEntry175, 3, &kGroup14, 3, &kEnemyPool3, 4, &kBossPool53, 0, &kEntryBand34},
    {600176, 176, &kEntry176, 3, &kGroup14, 4, &kEnemyPool3, 5, &kBossPool53, 1, &kEntryBand34},
    {600177, 177, &kEntry177, 3, &kGroup10, 1, &kEnemyPool3, 3, &kBossPool54, 0, &kEntryBand34},
    {600178, 178, &kEntry178, 3, &kGroup10, 2, &kEnemyPool3, 4, &kBossPool54, 0, &kEntryBand34},
    {600179, 179, &kEntry179, 3, &kGroup10, 3, &kEnemyPool3, 4, &kBossPool54, 0, &kEntryBand34},
    {600180, 180, &kEntry180, 3, &kGroup10, 4, &kEnemyPool3, 5, &kBossPool54, 1, &kEntryBand34},
    {600181, 181, &kEntry181, 4, &kGroup07, 1, &kEnemyPool4, 5, &kBossPool55, 0, &kEntryBand34},
    {600182, 182, &kEntry182, 4, &kGroup07, 2, &kEnemyPool4, 6, &kBossPool55, 0, &kEntryBand34},
    {600183, 183, &kEntry183, 4, &kGroup07, 3, &kEnemyPool4, 6, &kBossPool55, 0, &kEntryBand34},
    {600184, 184, &kEntry184, 4, &kGroup07, 4, &kEnemyPool4, 7, &kBossPool55, 1, &kEntryBand34},
    {600185, 185, &kEntry185, 4, &kGroup05, 1, &kEnemyPool4, 5, &kBossPool56, 0, &kEntryBand34},
    {600186, 186, &kEntry186, 4, &kGroup05, 2, &kEnemyPool4, 6, &kBossPool56, 0, &kEntryBand34},
    {600187, 187, &kEntry187, 4, &kGroup05, 3, &kEnemyPool4, 6, &kBossPool56, 0, &kEntryBand34},
    {600188, 188, &kEntry188, 4, &kGroup05, 4, &kEnemyPool4, 7, &kBossPool56, 1, &kEntryBand34},
    {600189, 189, &kEntry189, 4, &kGroup04, 1, &kEnemyPool4, 3, &kBossPool57, 0, &kEntryBand34},
    {600190, 190, &kEntry190, 4, &kGroup04, 2, &kEnemyPool4, 4, &kBossPool57, 0, &kEntryBand34},
    {600191, 191, &kEntry191, 4, &kGroup04, 3, &kEnemyPool4, 4, &kBossPool57, 0, &kEntryBand34},
    {600192, 192, &kEntry192, 4, &kGroup04, 4, &kEnemyPool4, 5, &kBossPool57, 1, &kEntryBand34},
    {600193, 193, &kEntry193, 4, &kGroup06, 1, &kEnemyPool4, 3, &kBossPool58, 0, &kEntryBand34},
    {600194, 194, &kEntry194, 4, &kGroup06, 2, &kEnemyPool4, 4, &kBossPool58, 0, &kEntryBand34},
    {600195, 195, &kEntry195, 4, &kGroup06, 3, &kEnemyPool4, 4, &kBossPool58, 0, &kEntryBand34},
    {600196, 196, &kEntry196, 4, &kGroup06, 4, &kEnemyPool4, 5, &kBossPool58, 1, &kEntryBand34},
    {600197, 197, &kEntry197, 4, &kGroup08, 1, &kEnemyPool4, 3, &kBossPool59, 0, &kEntryBand34},
    {600198, 198, &kEntry198, 4, &kGroup08, 2, &kEnemyPool4, 4, &kBossPool59, 0, &kEntryBand34},
    {600199, 199, &kEntry199, 4, &kGroup08, 3, &kEnemyPool4, 4, &kBossPool59, 0, &kEntryBand34},
    {600200, 200, &kEntry200, 4, &kGroup08, 4, &kEnemyPool4, 5, &kBossPool59, 1, &kEntryBand34},
    {600201, 201, &kEntry201, 4, &kGroup18, 1, &kEnemyPool4, 5, &kBossPool60, 0, &kEntryBand34},
    {600202, 202, &kEntry202, 4, &kGroup18, 2, &kEnemyPool4, 6, &kBossPool60, 0, &kEntryBand34},
    {600203, 203, &kEntry203, 4, &kGroup18, 3, &kEnemyPool4, 6, &kBossPool60, 0, &kEntryBand34},
    {600204, 204, &kEntry204, 4, &kGroup18, 4, &kEnemyPool4, 7, &kBossPool60, 1, &kEntryBand34},
    {600205, 205, &kEntry205, 4, &kGroup09, 1, &kEnemyPool4, 1, &kBossPool61, 0, &kEntryBand34},
    {600206, 206, &kEntry206, 4, &kGroup09, 2, &kEnemyPool4, 2, &kBossPool61, 0, &kEntryBand34},
    {600207, 207, &kEntry207, 4, &kGroup09, 3, &kEnemyPool4, 2, &kBossPool61, 0, &kEntryBand34},
    {600208, 208, &kEntry208, 4, &kGroup09, 4, &kEnemyPool4, 3, &kBossPool61, 1, &kEntryBand34},
    {600209, 209, &kEntry209, 4, &kGroup01, 1, &kEnemyPool4, 3, &kBossPool62, 0, &kEntryBand34},
    {600210, 210, &kEntry210, 4, &kGroup01, 2, &kEnemyPool4, 4, &kBossPool62, 0, &kEntryBand34},
    {600211, 211, &kEntry211, 4, &kGroup01, 3, &kEnemyPool4, 4, &kBossPool62, 0, &kEntryBand34},
    {600212, 212, &kEntry212, 4, &kGroup01, 4, &kEnemyPool4, 5, &kBossPool62, 1, &kEntryBand34},
    {600213, 213, &kEntry213, 4, &kGroup02, 1, &kEnemyPool4, 5, &kBossPool63, 0, &kEntryBand34},
    {600214, 214, &kEntry214, 4, &kGroup02, 2, &kEnemyPool4, 6, &kBossPool63, 0, &kEntryBand34},
    {600215, 215, &kEntry215, 4, &kGroup02, 3, &kEnemyPool4, 6, &kBossPool63, 0, &kEntryBand34},
    {600216, 216, &kEntry216, 4, &kGroup02, 4, &kEnemyPool4, 7, &kBossPool63, 1, &kEntryBand34},
    {600217, 217, &kEntry217, 4, &kGroup15, 1, &kEnemyPool4, 3, &kBossPool64, 0, &kEntryBand34},
    {600218, 218, &kEntry218, 4, &kGroup15, 2, &kEnemyPool4, 4, &kBossPool64, 0, &kEntryBand34},
    {600219, 219, &kEntry219, 4, &kGroup15, 3, &kEnemyPool4, 4, &kBossPool64, 0, &kEntryBand34},
    {600220, 220, &kEntry220, 4, &kGroup15, 4, &kEnemyPool4, 5, &kBossPool64, 1, &kEntryBand34},
    {600221, 221, &kEntry221, 4, &kGroup13, 1, &kEnemyPool4, 1, &kBossPool65, 0, &kEntryBand34},
    {600222, 222, &kEntry222, 4, &kGroup13, 2, &kEnemyPool4, 2, &kBossPool65, 0, &kEntryBand34},
    {600223, 223, &kEntry223, 4, &kGroup13, 3, &kEnemyPool4, 2, &kBossPool65, 0, &kEntryBand34},
    {600224, 224, &kEntry224, 4, &kGroup13, 4, &kEnemyPool4, 3, &kBossPool65, 1, &kEntryBand34},
    {600225, 225, &kEntry225, 4, &kGroup03, 1, &kEnemyPool4, 3, &kBossPool66, 0, &kEntryBand34},
    {600226, 226, &kEntry226, 4, &kGroup03, 2, &kEnemyPool4, 4, &kBossPool66, 0, &kEntryBand34},
    {600227, 227, &kEntry227, 4, &kGroup03, 3, &kEnemyPool4, 4, &kBossPool66, 0, &kEntryBand34},
    {600228, 228, &kEntry228, 4, &kGroup03, 4, &kEnemyPool4, 5, &kBossPool66, 1, &kEntryBand34},
    {600229, 229, &kEntry229, 4, &kGroup12, 1, &kEnemyPool4, 5, &kBossPool67, 0, &kEntryBand34},
    {600230, 230, &kEntry230, 4, &kGroup12, 2, &kEnemyPool4, 6, &kBossPool67, 0, &kEntryBand34},
    {600231, 231, &kEntry231, 4, &kGroup12, 3, &kEnemyPool4, 6, &kBossPool67, 0, &kEntryBand34},
    {600232, 232, &kEntry232, 4, &kGroup12, 4, &kEnemyPool4, 7, &kBossPool67, 1, &kEntryBand34},
    {600233, 233, &kEntry233, 4, &kGroup16, 1, &kEnemyPool4, 5, &kBossPool68, 0, &kEntryBand34},
    {600234, 234, &kEntry234, 4, &kGroup16, 2, &kEnemyPool4, 6, &kBossPool68, 0, &kEntryBand34},
    {600235, 235, &kEntry235, 4, &kGroup16, 3, &kEnemyPool4, 6, &kBossPool68, 0, &kEntryBand34},
    {600236, 236, &kEntry236, 4, &kGroup16, 4, &kEnemyPool4, 7, &kBossPool68, 1, &kEntryBand34},
    {600237, 237, &kEntry237, 4, &kGroup17, 1, &kEnemyPool4, 3, &kBossPool69, 0, &kEntryBand34},
    {600238, 238, &kEntry238, 4, &kGroup17, 2, &kEnemyPool4, 4, &kBossPool69, 0, &kEntryBand34},
    {600239, 239, &kEntry239, 4, &kGroup17, 3, &kEnemyPool4, 4, &kBossPool69, 0, &kEntryBand34},
    {600240, 240, &kEntry240, 4, &kGroup17, 4, &kEnemyPool4, 5, &kBossPool69, 1, &kEntryBand34},
    {600241, 241, &kEntry241, 4, &kGroup11, 1, &kEnemyPool4, 3, &kBossPool70, 0, &kEntryBand34},
    {600242, 242, &kEntry242, 4, &kGroup11, 2, &kEnemyPool4, 4, &kBossPool70, 0, &kEntryBand34},
    {600243, 243, &kEntry243, 4, &kGroup11, 3, &kEnemyPool4, 4, &kBossPool70, 0, &kEntryBand34},
    {600244, 244, &kEntry244, 4, &kGroup11, 4, &kEnemyPool4, 5, &kBossPool70, 1, &kEntryBand34},
    {600245, 245, &kEntry245, 4, &kGroup14, 1, &kEnemyPool4, 3, &kBossPool71, 0, &kEntryBand34},
    {600246, 246, &kEntry246, 4, &kGroup14, 2, &kEnemyPool4, 4, &kBossPool71, 0, &kEntryBand34},
    {600247, 247, &kEntry247, 4, &kGroup14, 3, &kEnemyPool4, 4, &kBossPool71, 0, &kEntryBand34},
    {600248, 248, &kEntry248, 4, &kGroup14, 4, &kEnemyPool4, 5, &kBossPool71, 1, &kEntryBand34},
    {600249, 249, &kEntry249, 4, &kGroup10, 1, &kEnemyPool4, 3, &kBossPool72, 0, &kEntryBand34},
    {600250, 250, &kEntry250, 4, &kGroup10, 2, &kEnemyPool4, 4, &kBossPool72, 0, &kEntryBand34},
    {600251, 251, &kEntry251, 4, &kGroup10, 3, &kEnemyPool4, 4, &kBossPool72, 0, &kEntryBand34},
    {600252, 252, &kEntry252, 4, &kGroup10, 4, &kEnemyPool4, 5, &kBossPool72, 1, &kEntryBand34},
    {600253, 253, &kEntry253, 5, &kGroup07, 1, &kEnemyPool5, 6, &kBossPool73, 0, &kEntryBand5},
    {600254, 254, &kEntry254, 5, &kGroup07, 2, &kEnemyPool5, 6, &kBossPool73, 0, &kEntryBand5},
    {600255, 255, &kEntry255, 5, &kGroup07, 3, &kEnemyPool5, 7, &kBossPool73, 0, &kEntryBand5},
    {600256, 256, &kEntry256, 5, &kGroup07, 4, &kEnemyPool5, 7, &kBossPool73, 0, &kEntryBand5},
    {600257, 257, &kEntry257, 5, &kGroup07, 5, &kEnemyPool5, 8, &kBossPool73, 1, &kEntryBand5},
    {600258, 258, &kEntry258, 5, &kGroup05, 1, &kEnemyPool5, 6, &kBossPool74, 0, &kEntryBand5},
    {600259, 259, &kEntry259, 5, &kGroup05, 2, &kEnemyPool5, 6, &kBossPool74, 0, &kEntryBand5},
    {600260, 260, &kEntry260, 5, &kGroup05, 3, &kEnemyPool5, 7, &kBossPool74, 0, &kEntryBand5},
    {600261, 261, &kEntry261, 5, &kGroup05, 4, &kEnemyPool5, 7, &kBossPool74, 0, &kEntryBand5},
    {600262, 262, &kEntry262, 5, &kGroup05, 5, &kEnemyPool5, 8, &kBossPool74, 1, &kEntryBand5},
    {600263, 263, &kEntry263, 5, &kGroup04, 1, &kEnemyPool5, 4, &kBossPool75, 0, &kEntryBand5},
    {600264, 264, &kEntry264, 5, &kGroup04, 2, &kEnemyPool5, 4, &kBossPool75, 0, &kEntryBand5},
    {600265, 265, &kEntry265, 5, &kGroup04, 3, &kEnemyPool5, 5, &kBossPool75, 0, &kEntryBand5},
    {600266, 266, &kEntry266, 5, &kGroup04, 4, &kEnemyPool5, 5, &kBossPool75, 0, &kEntryBand5},
    {600267, 267, &kEntry267, 5, &kGroup04, 5, &kEnemyPool5, 6, &kBossPool75, 1, &kEntryBand5},
    {600268, 268, &kEntry268, 5, &kGroup06, 1, &kEnemyPool5, 4, &kBossPool76, 0, &kEntryBand5},
    {600269, 269, &kEntry269, 5, &kGroup06, 2, &kEnemyPool5, 4, &kBossPool76, 0, &kEntryBand5},
    {600270, 270, &kEntry270, 5, &kGroup06, 3, &kEnemyPool5, 5, &kBossPool76, 0, &kEntryBand5},
    {600271, 271, &kEntry271, 5, &kGroup06, 4, &kEnemyPool5, 5, &kBossPool76, 0, &kEntryBand5},
    {600272, 272, &kEntry272, 5, &kGroup06, 5, &kEnemyPool5, 6, &kBossPool76, 1, &kEntryBand5},
    {600273, 273, &kEntry273, 5, &kGroup08, 1, &kEnemyPool5, 4, &kBossPool77, 0, &kEntryBand5},
    {600274, 274, &kEntry274, 5, &kGroup08, 2, &kEnemyPool5, 4, &kBossPool77, 0, &kEntryBand5},
    {600275, 275, &kEntry275, 5, &kGroup08, 3, &kEnemyPool5, 5, &kBossPool77, 0, &kEntryBand5},
    {600276, 276, &kEntry276, 5, &kGroup08, 4, &kEnemyPool5, 5, &kBossPool77, 0, &kEntryBand5},
    {600277, 277, &kEntry277, 5, &kGroup08, 5, &kEnemyPool5, 6, &kBossPool77, 1, &kEntryBand5},
    {600278, 278, &kEntry278, 5, &kGroup18, 1, &kEnemyPool5, 6, &kBossPool78, 0, &kEntryBand5},
    {600279, 279, &kEntry279, 5, &kGroup18, 2, &kEnemyPool5, 6, &kBossPool78, 0, &kEntryBand5},
    {600280, 280, &kEntry280, 5, &kGroup18, 3, &kEnemyPool5, 7, &kBossPool78, 0, &kEntryBand5},
    {600281, 281, &kEntry281, 5, &kGroup18, 4, &kEnemyPool5, 7, &kBossPool78, 0, &kEntryBand5},
    {600282, 282, &kEntry282, 5, &kGroup18, 5, &kEnemyPool5, 8, &kBossPool78, 1, &kEntryBand5},
    {600283, 283, &kEntry283, 5, &kGroup09, 1, &kEnemyPool5, 2, &kBossPool79, 0, &kEntryBand5},
    {600284, 284, &kEntry284, 5, &kGroup09, 2, &kEnemyPool5, 2, &kBossPool79, 0, &kEntryBand5},
    {600285, 285, &kEntry285, 5, &kGroup09, 3, &kEnemyPool5, 3, &kBossPool79, 0, &kEntryBand5},
    {600286, 286, &kEntry286, 5, &kGroup09, 4, &kEnemyPool5, 3, &kBossPool79, 0, &kEntryBand5},
    {600287, 287, &kEntry287, 5, &kGroup09, 5, &kEnemyPool5, 4, &kBossPool79, 1, &kEntryBand5},
    {600288, 288, &kEntry288, 5, &kGroup01, 1, &kEnemyPool5, 4, &kBossPool80, 0, &kEntryBand5},
    {600289, 289, &kEntry289, 5, &kGroup01, 2, &kEnemyPool5, 4, &kBossPool80, 0, &kEntryBand5},
    {600290, 290, &kEntry290, 5, &kGroup01, 3, &kEnemyPool5, 5, &kBossPool80, 0, &kEntryBand5},
    {600291, 291, &kEntry291, 5, &kGroup01, 4, &kEnemyPool5, 5, &kBossPool80, 0, &kEntryBand5},
    {600292, 292, &kEntry292, 5, &kGroup01, 5, &kEnemyPool5, 6, &kBossPool80, 1, &kEntryBand5},
    {600293, 293, &kEntry293, 5, &kGroup02, 1, &kEnemyPool5, 6, &kBossPool81, 0, &kEntryBand5},
    {600294, 294, &kEntry294, 5, &kGroup02, 2, &kEnemyPool5, 6, &kBossPool81, 0, &kEntryBand5},
    {600295, 295, &kEntry295, 5, &kGroup02, 3, &kEnemyPool5, 7, &kBossPool81, 0, &kEntryBand5},
    {600296, 296, &kEntry296, 5, &kGroup02, 4, &kEnemyPool5, 7, &kBossPool81, 0, &kEntryBand5},
    {600297, 297, &kEntry297, 5, &kGroup02, 5, &kEnemyPool5, 8, &kBossPool81, 1, &kEntryBand5},
    {600298, 298, &kEntry298, 5, &kGroup15, 1, &kEnemyPool5, 4, &kBossPool82, 0, &kEntryBand5},
    {600299, 299, &kEntry299, 5, &kGroup15, 2, &kEnemyPool5, 4, &kBossPool82, 0, &kEntryBand5},
    {600300, 300, &kEntry300, 5, &kGroup15, 3, &kEnemyPool5, 5, &kBossPool82, 0, &kEntryBand5},
    {600301, 301, &kEntry301, 5, &kGroup15, 4, &kEnemyPool5, 5, &kBossPool82, 0, &kEntryBand5},
    {600302, 302, &kEntry302, 5, &kGroup15, 5, &kEnemyPool5, 6, &kBossPool82, 1, &kEntryBand5},
    {600303, 303, &kEntry303, 5, &kGroup13, 1, &kEnemyPool5, 2, &kBossPool83, 0, &kEntryBand5},
    {600304, 304, &kEntry304, 5, &kGroup13, 2, &kEnemyPool5, 2, &kBossPool83, 0, &kEntryBand5},
    {600305, 305, &kEntry305, 5, &kGroup13, 3, &kEnemyPool5, 3, &kBossPool83, 0, &kEntryBand5},
    {600306, 306, &kEntry306, 5, &kGroup13, 4, &kEnemyPool5, 3, &kBossPool83, 0, &kEntryBand5},
    {600307, 307, &kEntry307, 5, &kGroup13, 5, &kEnemyPool5, 4, &kBossPool83, 1, &kEntryBand5},
    {600308, 308, &kEntry308, 5, &kGroup03, 1, &kEnemyPool5, 4, &kBossPool84, 0, &kEntryBand5},
    {600309, 309, &kEntry309, 5, &kGroup03, 2, &kEnemyPool5, 4, &kBossPool84, 0, &kEntryBand5},
    {600310, 310, &kEntry310, 5, &kGroup03, 3, &kEnemyPool5, 5, &kBossPool84, 0, &kEntryBand5},
    {600311, 311, &kEntry311, 5, &kGroup03, 4, &kEnemyPool5, 5, &kBossPool84, 0, &kEntryBand5},
    {600312, 312, &kEntry312, 5, &kGroup03, 5, &kEnemyPool5, 6, &kBossPool84, 1, &kEntryBand5},
    {600313, 313, &kEntry313, 5, &kGroup12, 1, &kEnemyPool5, 6, &kBossPool85, 0, &kEntryBand5},
    {600314, 314, &kEntry314, 5, &kGroup12, 2, &kEnemyPool5, 6, &kBossPool85, 0, &kEntryBand5},
    {600315, 315, &kEntry315, 5, &kGroup12, 3, &kEnemyPool5, 7, &kBossPool85, 0, &kEntryBand5},
    {600316, 316, &kEntry316, 5, &kGroup12, 4, &kEnemyPool5, 7, &kBossPool85, 0, &kEntryBand5},
    {600317, 317, &kEntry317, 5, &kGroup12, 5, &kEnemyPool5, 8, &kBossPool85, 1, &kEntryBand5},
    {600318, 318, &kEntry318, 5, &kGroup16, 1, &kEnemyPool5, 6, &kBossPool86, 0, &kEntryBand5},
    {600319, 319, &kEntry319, 5, &kGroup16, 2, &kEnemyPool5, 6, &kBossPool86, 0, &kEntryBand5},
    {600320, 320, &kEntry320, 5, &kGroup16, 3, &kEnemyPool5, 7, &kBossPool86, 0, &kEntryBand5},
    {600321, 321, &kEntry321, 5, &kGroup16, 4, &kEnemyPool5, 7, &kBossPool86, 0, &kEntryBand5},
    {600322, 322, &kEntry322, 5, &kGroup16, 5, &kEnemyPool5, 8, &kBossPool86, 1, &kEntryBand5},
    {600323, 323, &kEntry323, 5, &kGroup17, 1, &kEnemyPool5, 4, &kBossPool87, 0, &kEntryBand5},
    {600324, 324, &kEntry324, 5, &kGroup17, 2, &kEnemyPool5, 4, &kBossPool87, 0, &kEntryBand5},
    {600325, 325, &kEntry325, 5, &kGroup17, 3, &kEnemyPool5, 5, &kBossPool87, 0, &kEntryBand5},
    {600326, 326, &kEntry326, 5, &kGroup17, 4, &kEnemyPool5, 5, &kBossPool87, 0, &kEntryBand5},
    {600327, 327, &kEntry327, 5, &kGroup17, 5, &kEnemyPool5, 6, &kBossPool87, 1, &kEntryBand5},
    {600328, 328, &kEntry328, 5, &kGroup11, 1, &kEnemyPool5, 4, &kBossPool88, 0, &kEntryBand5},
    {600329, 329, &kEntry329, 5, &kGroup11, 2, &kEnemyPool5, 4, &kBossPool88, 0, &kEntryBand5},
    {600330, 330, &kEntry330, 5, &kGroup11, 3, &kEnemyPool5, 5, &kBossPool88, 0, &kEntryBand5},
    {600331, 331, &kEntry331, 5, &kGroup11, 4, &kEnemyPool5, 5, &kBossPool88, 0, &kEntryBand5},
    {600332, 332, &kEntry332, 5, &kGroup11, 5, &kEnemyPool5, 6, &kBossPool88, 1, &kEntryBand5},
    {600333, 333, &kEntry333, 5, &kGroup14, 1, &kEnemyPool5, 4, &kBossPool89, 0, &kEntryBand5},
    {600334, 334, &kEntry334, 5, &kGroup14, 2, &kEnemyPool5, 4, &kBossPool89, 0, &kEntryBand5},
    {600335, 335, &kEntry335, 5, &kGroup14, 3, &kEnemyPool5, 5, &kBossPool89, 0, &kEntryBand5},
    {600336, 336, &kEntry336, 5, &kGroup14, 4, &kEnemyPool5, 5, &kBossPool89, 0, &kEntryBand5},
    {600337, 337, &kEntry337, 5, &kGroup14, 5, &kEnemyPool5, 6, &kBossPool89, 1, &kEntryBand5},
    {600338, 338, &kEntry338, 5, &kGroup10, 1, &kEnemyPool5, 4, &kBossPool90, 0, &kEntryBand5},
    {600339, 339, &kEntry339, 5, &kGroup10, 2, &kEnemyPool5, 4, &kBossPool90, 0, &kEntryBand5},
    {600340, 340, &kEntry340, 5, &kGroup10, 3, &kEnemyPool5, 5, &kBossPool90, 0, &kEntryBand5},
    {600341, 341, &kEntry341, 5, &kGroup10, 4, &kEnemyPool5, 5, &kBossPool90, 0, &kEntryBand5},
    {600342, 342, &kEntry342, 5, &kGroup10, 5, &kEnemyPool5, 6, &kBossPool90, 1, &kEntryBand5},
};
// One span of ids and the name of what lives in it. There is no running number, so the start of
// the span is also the row's id.
struct IdRangeRow
{
    // id is the first id of the span and maxId the last one that still belongs to it, as the
    // neighbours 100000 to 100999 and 101000 show. The spans differ in length, from about a
    // thousand ids to the eleven thousand of 414000 to 424999, so a range cannot be found by
    // dividing an id.
    int32_t id, maxId;
    // Either one of the kRange texts or a shared kind text. Where it is a kind text, such as
    // kKindItem for 203000 to 203999, an id can be turned into the same kind that the reward and
    // recipe rows name.
    Text name;
};
// Row 18 ends below its own start: it matches no id, so 215000-219999 have no name. The value is
// kept as stored data and the server know it.
constexpr IdRangeRow kIdRangeRows[] = {
    {100000, 100999, &kCharacterRange},
    {101000, 101999, &kRange02},
    {103000, 103999, &kRange03},
    {107000, 107999, &kKindTitle},
    {108000, 108999, &kRange05},
    {111000, 112999, &kMessageSpeaker},
    {113000, 114999, &kRange07},
    {115000, 115999, &kRange08},
    {117000, 117999, &kRange09},
    {118000, 118999, &kRange10},
    {119000, 119999, &kRange11},
    {120000, 120999, &kRange12},
    {200000, 200999, &kRange13},
    {203000, 203999, &kKindItem},
    {206000, 206999, &kRange15},
    {208000, 209999, &kRange16},
    {210000, 214999, &kKindEquipment},
    {215000, 214999, &kKindEquipmentBox},
    {220000, 224999, &kKindMaterial},
    {225000, 229999, &kKindMaterialBox},
    {230000, 234999, &kKindEquipmentPool},
    {310000, 313999, &kRange22},
    {400000, 400999, &kRange23},
    {401000, 401999, &kRange24},
    {402000, 402999, &kRange25},
    {403000, 403999, &kRange26},
    {404000, 404999, &kRange27},
    {405000, 406999, &kRange28},
    {408000, 408999, &kRange29},
    {409000, 409999, &kRange30},
    {410000, 410999, &kRange31},
    {411000, 411999, &kRange32},
    {414000, 424999, &kRange33},
    {425000, 425999, &kRange34},
    {430000, 434999, &kRange35},
    {501000, 501999, &kRange36},
    {600000, 601000, &kRange37},
    {601000, 601999, &kRange38},
    {602000, 602999, &kRange39},
    {603000, 603999, &kRange40},
    {610000, 610999, &kRange41},
    {611000, 619999, &kRange42},
    {620000, 620999, &kRange43},
};
}  // namespace

// Fills a fresh record with the four columns and hands it to Add under id, with no as the third
// argument. The result is whatever Add returns, so a caller that needs to know whether the row was
// taken has to look at it.
bool SystemParameterTable::AddRow(int32_t id, cv::Str nameKey, int32_t no, float value)
{
    // A new record for each row: the constexpr row holds only pointers to literals, while the
    // record holds the cv::Str values made from them.
    auto* r = cv::New<SystemParameterRecord>();
    r->id = id, r->nameKey = nameKey, r->no = no, r->value = value;
    // The second argument is a constant 0 in each AddRow of these tables. The third is the row's
    // no, except in IdRangeTable, which has none.
    return Add(id, 0, no, r);
}
// Loads the compiled rows in array order. It does not empty the table first, so a second call
// would offer the same ids to Add again.
void SystemParameterTable::Init()
{
    // The result of AddRow is not looked at, so the loop goes on to the next row whatever Add
    // returns. A mistake in an id has to be caught by reading the array.
    for (const SystemParameterRow& row : kSystemParameterRows)
        AddRow(row.id, RowText(row.nameKey), row.no, row.value);
}

// Five integers and four texts in a fixed order, with key1 next to destinationKey and rewardKind
// next to rewardId. Two texts swapped at a call would compile, so follow the column order of
// StepRewardRow.
bool StepRewardTable::AddRow(int32_t id, int32_t no, cv::Str key1, cv::Str destinationKey, int32_t value1,
                             int32_t targetValue, cv::Str rewardKind, cv::Str rewardId, int32_t rewardAmount)
{
    // The record's members have the names of the parameters and are set one by one. A column added
    // to the record has to be added to the struct, to this method and to Init, and one left out
    // here would not stop the build.
    auto* r = cv::New<StepRewardRecord>();
    r->id = id, r->no = no, r->key1 = key1, r->destinationKey = destinationKey, r->value1 = value1;
    r->targetValue = targetValue, r->rewardKind = rewardKind, r->rewardId = rewardId, r->rewardAmount = rewardAmount;
    return Add(id, 0, no, r);
}
// Turns each StepRewardRow into a record. The four text columns go through RowText, kAbsent among
// them, so a step without a rewardId takes the same path as one with it.
void StepRewardTable::Init()
{
    for (const StepRewardRow& row : kStepRewardRows)
        AddRow(row.id, row.no, RowText(row.key1), RowText(row.destinationKey), row.value1, row.targetValue,
               RowText(row.rewardKind), RowText(row.rewardId), row.rewardAmount);
}

// Stores durationSeconds as it comes, with no check that it is positive or that a higher tier
// lasts longer. The rows themselves keep that order.
bool DurationTierTable::AddRow(int32_t id, int32_t no, int32_t tier, int32_t durationSeconds, cv::Str itemKey,
                               int32_t value3)
{
    auto* r = cv::New<DurationTierRecord>();
    r->id = id, r->no = no, r->tier = tier, r->durationSeconds = durationSeconds, r->itemKey = itemKey;
    r->value3 = value3;
    // tier and no are equal in the compiled rows, but it is no that goes to Add. A row whose tier
    // differed from its no would be filed under no.
    return Add(id, 0, no, r);
}
// Adds the five tiers from the shortest to the longest. Only itemKey needs turning into a text;
// the other columns are passed as they stand.
void DurationTierTable::Init()
{
    for (const DurationTierRow& row : kDurationTierRows)
        AddRow(row.id, row.no, row.tier, row.durationSeconds, RowText(row.itemKey), row.value3);
}

// Keeps the cost and its currency side by side in the record. Neither is checked against the
// other, and a cost of 0 is stored like any other, as the first tier shows.
bool CostTierTableA::AddRow(int32_t id, int32_t no, int32_t tier, cv::Str currencyKind, int32_t cost)
{
    auto* r = cv::New<CostTierRecordA>();
    r->id = id, r->no = no, r->tier = tier, r->currencyKind = currencyKind, r->cost = cost;
    return Add(id, 0, no, r);
}
// Adds the eight tiers in rising order, tier 1 with its cost of 0 included, so a reader finds a
// record for the free tier as well.
void CostTierTableA::Init()
{
    for (const CostTierRowA& row : kCostTierRowsA)
        AddRow(row.id, row.no, row.tier, RowText(row.currencyKind), row.cost);
}

// Takes value1 and value2 right after id and no, so four integers of the same type come first in a
// row. The call in Init names each one, which is the safeguard against a shift by one place.
bool FlaggedTextTable::AddRow(int32_t id, int32_t no, int32_t value1, int32_t value2, cv::Str destinationKey,
                              cv::Str targetKey, cv::Str iconSprite)
{
    auto* r = cv::New<FlaggedTextRecord>();
    r->id = id, r->no = no, r->value1 = value1, r->value2 = value2, r->destinationKey = destinationKey;
    // targetKey gets whatever RowText made of kAbsent for the rows without a target. Code that
    // uses the target must be prepared for that value, since 32 of the 58 rows have none.
    r->targetKey = targetKey, r->iconSprite = iconSprite;
    return Add(id, 0, no, r);
}
// Adds the 58 missions in the order of their numbers. The three texts are converted for each row,
// so rows that share a sprite simply name the same literal.
void FlaggedTextTable::Init()
{
    for (const FlaggedTextRow& row : kFlaggedTextRows)
        AddRow(row.id, row.no, row.value1, row.value2, RowText(row.destinationKey), RowText(row.targetKey),
               RowText(row.iconSprite));
}

// Takes the ten members as single parameters because the record has ten named members and no
// array. That makes a run of ten integers which only their position tells apart, so an argument
// dropped from the middle shows up as a wrong count and two swapped ones not at all.
bool CharacterGroupTable::AddRow(int32_t id, int32_t no, cv::Str nameKey, cv::Str categoryKey, cv::Str statName,
                                 cv::Str targetKind, cv::Str targetKey, int32_t bonusValue, cv::Str key6,
                                 int32_t member1, int32_t member2, int32_t member3, int32_t member4, int32_t member5,
                                 int32_t member6, int32_t member7, int32_t member8, int32_t member9, int32_t member10,
                                 cv::Str key7, int32_t level, int32_t value3, cv::Str rewardKind, cv::Str rewardId,
                                 int32_t rewardAmount)
{
    auto* r = cv::New<CharacterGroupRecord>();
    r->id = id, r->no = no, r->nameKey = nameKey, r->categoryKey = categoryKey, r->statName = statName;
    r->targetKind = targetKind, r->targetKey = targetKey, r->bonusValue = bonusValue, r->key6 = key6;
    // The members are copied as given, zeros included, and nothing moves later ids forward into a
    // gap. The rule that the list is filled from the front is kept by the array, not by this
    // method.
    r->member1 = member1, r->member2 = member2, r->member3 = member3, r->member4 = member4, r->member5 = member5;
    r->member6 = member6, r->member7 = member7, r->member8 = member8, r->member9 = member9, r->member10 = member10;
    r->key7 = key7, r->level = level, r->value3 = value3;
    r->rewardKind = rewardKind, r->rewardId = rewardId, r->rewardAmount = rewardAmount;
    // The three layers go into the same table, so code that walks the whole table meets groups of
    // characters and groups of groups together and has to tell them apart by category.
    return Add(id, 0, no, r);
}
// Base groups are added before the groups that list them, so when a higher row arrives the rows it
// names have already been offered to Add. Keep the layers in that order if rows are inserted.
void CharacterGroupTable::Init()
{
    for (const CharacterGroupRow& row : kCharacterGroupRows)
    {
        // Shortens the ten arguments below. The pointer reaches m[0] to m[9], the exact size of
        // the array, so an eleventh member would need changes in the struct, the record, AddRow
        // and this call.
        const int32_t* m = row.members;
        AddRow(row.id, row.no, RowText(row.nameKey), RowText(row.categoryKey), RowText(row.statName),
               RowText(row.targetKind), RowText(row.targetKey), row.bonusValue, RowText(row.key6), m[0], m[1], m[2],
               m[3], m[4], m[5], m[6], m[7], m[8], m[9], RowText(row.key7), row.level, row.value3,
               RowText(row.rewardKind), RowText(row.rewardId), row.rewardAmount);
    }
}

// Input and output are passed as kind, key and count, with the cost between them. The two halves
// have the same types, so the order of the arguments is what keeps an input from being stored as
// an output.
bool ItemCombineTable::AddRow(int32_t id, int32_t no, cv::Str inputKind, cv::Str inputKey, int32_t inputCount,
                              int32_t cost, cv::Str outputKind, cv::Str outputKey, int32_t outputCount)
{
    auto* r = cv::New<ItemCombineRecord>();
    r->id = id, r->no = no, r->inputKind = inputKind, r->inputKey = inputKey, r->inputCount = inputCount;
    // A row that ends a chain arrives here with 0 for cost and outputCount and is stored
    // unchanged. The record has no separate flag for it, so a reader tells it by its zeros and its
    // absent output.
    r->cost = cost, r->outputKind = outputKind, r->outputKey = outputKey, r->outputCount = outputCount;
    return Add(id, 0, no, r);
}
// Adds the 33 recipes, the closing rows of the chains among them. Those must not be left out as
// empty: they are what lets a search by input answer that an item has no further recipe.
void ItemCombineTable::Init()
{
    for (const ItemCombineRow& row : kItemCombineRows)
        AddRow(row.id, row.no, RowText(row.inputKind), RowText(row.inputKey), row.inputCount, row.cost,
               RowText(row.outputKind), RowText(row.outputKey), row.outputCount);
}

// One record per offer, filed by id and no. Because the item key plays no part in the call to Add,
// several offers for the same material can stand next to each other.
bool PriceListTable::AddRow(int32_t id, int32_t no, cv::Str kindName, cv::Str itemKey, int32_t count, int32_t value2)
{
    auto* r = cv::New<PriceListRecord>();
    r->id = id, r->no = no, r->kindName = kindName, r->itemKey = itemKey, r->count = count, r->value2 = value2;
    return Add(id, 0, no, r);
}
// Adds the offers in array order, which keeps those with the same count together: 10 for rows 1 to
// 4, 20 for 5 to 7, 30 for 8 to 10 and 1 for 11 to 13.
void PriceListTable::Init()
{
    for (const PriceListRow& row : kPriceListRows)
        AddRow(row.id, row.no, RowText(row.kindName), RowText(row.itemKey), row.count, row.value2);
}

// The only columns are id, number and price. The rows are computed in Init, so this table has no
// row struct and no array to keep in step with it.
bool CombineLevelTable::AddRow(int32_t id, int32_t no, int32_t price)
{
    auto* r = cv::New<CombineLevelRecord>();
    r->id = id, r->no = no, r->price = price;
    return Add(id, 0, no, r);
}
// The price of the n-th paid request: 100 rising by 10 up to 300, then 300.
void CombineLevelTable::Init()
{
    // n = 1 gives 100, n = 20 gives 290, and n = 21 reaches 300, where std::min holds it up to n =
    // 100. The rows end there, so a reader that counts past 100 has to fall back on the last price
    // itself. The ids run from 605001 to 605100. Starting at 1 matters: at 0 the id would be
    // 605000 and the price 90.
    for (int32_t n = 1; n <= 100; ++n)
        AddRow(605000 + n, n, std::min(100 + 10 * (n - 1), 300));
}

// Both capacities come with their own currency and price, A first and then B. The halves are
// stored independently, so one can be repriced later without touching the other.
bool CostTierTableB::AddRow(int32_t id, int32_t no, int32_t capacityA, cv::Str priceKindA, int32_t priceA,
                            int32_t capacityB, cv::Str priceKindB, int32_t priceB)
{
    auto* r = cv::New<CostTierRecordB>();
    r->id = id, r->no = no, r->capacityA = capacityA, r->priceKindA = priceKindA, r->priceA = priceA;
    // The B half is set from its own parameters and not copied from A, although the present rows
    // make them equal.
    r->capacityB = capacityB, r->priceKindB = priceKindB, r->priceB = priceB;
    return Add(id, 0, no, r);
}
// Adds the ten steps from 20 to 65. Each RowText call takes the kind of its own half, so a row in
// which A costs coins and B costs gems would load correctly.
void CostTierTableB::Init()
{
    for (const CostTierRowB& row : kCostTierRowsB)
        AddRow(row.id, row.no, row.capacityA, RowText(row.priceKindA), row.priceA, row.capacityB,
               RowText(row.priceKindB), row.priceB);
}

// Writes AddRow and Init for both curves, which differ only in table, record and row array. Each
// record type must therefore have the same seven members. The lines are joined by their
// backslashes before comments are removed, so a // comment inside the body would swallow the rest
// of the macro; put notes outside it. Compiler messages about the body point at the lines where
// the macro is used.
#define GAME_DETAIL_LEVEL_CURVE_ROWS(Table, Record, rows)                                            \
    bool Table::AddRow(int32_t id, int32_t no, cv::Str key1, int32_t level, int32_t threshold,       \
                       int32_t value3, int32_t bonus)                                                \
    {                                                                                                \
        auto* r = cv::New<Record>();                                                                 \
        r->id = id, r->no = no, r->key1 = key1, r->level = level, r->threshold = threshold;          \
        r->value3 = value3, r->bonus = bonus;                                                        \
        return Add(id, 0, no, r);                                                                    \
    }                                                                                                \
    void Table::Init()                                                                               \
    {                                                                                                \
        for (const LevelCurveRow& row : rows)                                                        \
            AddRow(row.id, row.no, RowText(row.key1), row.level, row.threshold, row.value3, row.bonus); \
    }
// Gives LevelCurveTableA its two methods over kLevelCurveRowsA, and the next line does the same
// for B. The array is an argument of its own, so nothing but this pairing keeps curve A from
// loading B's rows; both arrays have the same type and would compile either way.
GAME_DETAIL_LEVEL_CURVE_ROWS(LevelCurveTableA, LevelCurveRecordA, kLevelCurveRowsA)
GAME_DETAIL_LEVEL_CURVE_ROWS(LevelCurveTableB, LevelCurveRecordB, kLevelCurveRowsB)
#undef GAME_DETAIL_LEVEL_CURVE_ROWS

bool EntryCatalogTable::AddRow(int32_t id, int32_t no, cv::Str entryKey, int32_t grade, cv::Str groupKey,
                               int32_t step, cv::Str enemyPoolKey, int32_t enemyCount, cv::Str bossPoolKey,
                               int32_t hasBoss, cv::Str key5)
{
    // The record receives the text keys that SequenceByEntryText and SequenceByGroup later search.
    // They read entryKey and groupKey from each record they test, so both have to be real texts in
    // every row that is added.
    auto* r = cv::New<EntryCatalogRecord>();
    r->id = id, r->no = no, r->entryKey = entryKey, r->grade = grade, r->groupKey = groupKey, r->step = step;
    r->enemyPoolKey = enemyPoolKey, r->enemyCount = enemyCount, r->bossPoolKey = bossPoolKey;
    // hasBoss is kept as the integer from the row, with no change to 0 or 1. key5 is the band text
    // and is not used by the two lookups.
    r->hasBoss = hasBoss, r->key5 = key5;
    // Filed by id with no as the third argument. grade, group and step play no part in it, which
    // is why the lookups walk the result of GetAll and compare each row.
    return Add(id, 0, no, r);
}
// Adds the steps of a group one after another, in rising order. The lookups do no sorting, so this
// order matters as far as GetAll keeps it: for kGroup07 at grade 1 the rows are 600001, 600002 and
// 600003.
void EntryCatalogTable::Init()
{
    for (const EntryCatalogRow& row : kEntryCatalogRows)
        AddRow(row.id, row.no, RowText(row.entryKey), row.grade, RowText(row.groupKey), row.step,
               RowText(row.enemyPoolKey), row.enemyCount, RowText(row.bossPoolKey), row.hasBoss, RowText(row.key5));
}

// Stores the span as it is given, without comparing maxId with id. Row 18, whose end lies below
// its start, therefore goes in like any other row and is simply never a match.
bool IdRangeTable::AddRow(int32_t id, int32_t maxId, cv::Str name)
{
    auto* r = cv::New<IdRangeRecord>();
    r->id = id, r->maxId = maxId, r->name = name;
    // Both the second and the third argument are 0 because a range has no running number. Rows of
    // this table can be told apart by id only.
    return Add(id, 0, 0, r);
}
// Adds the 43 spans in rising order of their first id. The order is that of the array, so a new
// span should be placed by its start and not at the end.
void IdRangeTable::Init()
{
    for (const IdRangeRow& row : kIdRangeRows)
        AddRow(row.id, row.maxId, RowText(row.name));
}

// The only AddRow here whose value column is a text, which lets one table hold settings of
// different types. Whoever reads a numeric setting has to convert it.
bool SettingTableA::AddRow(int32_t id, cv::Str nameKey, int32_t no, cv::Str text)
{
    auto* r = cv::New<SettingRecordA>();
    r->id = id, r->nameKey = nameKey, r->no = no, r->text = text;
    // Filed like the parameter rows, by id with no as the third argument. The single compiled row
    // is 925001 with no 1.
    return Add(id, 0, no, r);
}
// The daily reset hour (the parameter load overwrites it with its own fixed value).
void SettingTableA::Init() { AddRow(925001, RowText(&kResetHourName), 1, RowText(&kResetHourText)); }
}  // namespace Game
