// The compiled-in rows of the feature nodes, the named parameter tables, the capacity tracks, the
// arena tables, grade prices and affinities, message presets, reward bundles and sets and the
// exchange entries.
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Master/SystemTables.h"
#include "Game/Data/Model/StatBlock.h"

#include <string_view>

namespace Game
{
namespace
{
using namespace MasterTexts;
using Text = const System::String*;

// Fills the game's system tables from constexpr row arrays built into the program. The rows keep
// addresses of shared text constants, and a table's Init walks its array, turns each address into
// a string with RowText, fills a new record and hands it to Add under the row's id and number.
// Most tables do this through their own AddRow; the reward bundles and sets build the record
// inside Init because of their repeated triples. The two queries at the end read the entry catalog
// instead and return new lists of row ids.
GAME_ROW_TEXT(kActivityParam01, u"arena_unused_1");
// A text has to be declared above the row array that takes its address. The number in the
// constant's name matches the row's no, so kActivityParam02 is used by the row with no 2 and id
// 800002.
GAME_ROW_TEXT(kActivityParam02, u"arena_ticket_max");
GAME_ROW_TEXT(kActivityParam03, u"arena_ticket_seconds");
GAME_ROW_TEXT(kActivityParam04, u"arena_unused_4");
GAME_ROW_TEXT(kActivityParam05, u"arena_end_seconds");
GAME_ROW_TEXT(kActivityParam06, u"shop_special_price_a");
GAME_ROW_TEXT(kActivityParam07, u"arena_battle_value");
GAME_ROW_TEXT(kActivityParam08, u"arena_reset_weekday");
GAME_ROW_TEXT(kActivityParam09, u"arena_reset_hour");
GAME_ROW_TEXT(kActivityParam10, u"arena_refill_price");
GAME_ROW_TEXT(kActivityParam11, u"arena_refill_price_1");
GAME_ROW_TEXT(kActivityParam12, u"arena_refill_price_2");
GAME_ROW_TEXT(kActivityParam13, u"arena_refill_max");
GAME_ROW_TEXT(kActivityParam14, u"arena_reset_window");
GAME_ROW_TEXT(kActivityParam15, u"arena_entry_level");
GAME_ROW_TEXT(kActivityParam16, u"arena_reset_minute");
GAME_ROW_TEXT(kActivityParam17, u"arena_unused_17");
GAME_ROW_TEXT(kActivityParam18, u"arena_count_max");
GAME_ROW_TEXT(kActivityParam19, u"arena_unused_19");
GAME_ROW_TEXT(kActivityParam20, u"arena_unused_20");
// Only the first three of these say what their value is about. From system_int_04 to system_int_14
// the text gives just a position, so changing the number in a text would turn it into a different
// key.
GAME_ROW_TEXT(kSystemInt01, u"stamina_seconds");
GAME_ROW_TEXT(kSystemInt02, u"stamina_base_max");
GAME_ROW_TEXT(kSystemInt03, u"purchase_gem_price");
GAME_ROW_TEXT(kSystemInt04, u"system_int_04");
GAME_ROW_TEXT(kSystemInt05, u"system_int_05");
GAME_ROW_TEXT(kSystemInt06, u"system_int_06");
GAME_ROW_TEXT(kSystemInt07, u"system_int_07");
GAME_ROW_TEXT(kSystemInt08, u"system_int_08");
GAME_ROW_TEXT(kSystemInt09, u"system_int_09");
GAME_ROW_TEXT(kSystemInt10, u"system_int_10");
GAME_ROW_TEXT(kSystemInt11, u"system_int_11");
GAME_ROW_TEXT(kSystemInt12, u"system_int_12");
GAME_ROW_TEXT(kSystemInt13, u"system_int_13");
GAME_ROW_TEXT(kSystemInt14, u"system_int_14");
// The event texts follow the same pattern, numbered as their rows are. shop_special_price_b stands
// here while shop_special_price_a belongs to the activity parameters. Both rows hold 200, but they
// are separate values in separate tables, and a change to one leaves the other as it was.
GAME_ROW_TEXT(kEventParam01, u"event_unused_1");
GAME_ROW_TEXT(kEventParam02, u"event_unused_2");
GAME_ROW_TEXT(kEventParam03, u"event_unused_3");
GAME_ROW_TEXT(kEventParam04, u"event_mode_factor");
GAME_ROW_TEXT(kEventParam05, u"offer_chance");
GAME_ROW_TEXT(kEventParam06, u"offer_amount");
GAME_ROW_TEXT(kEventParam07, u"event_unused_7");
GAME_ROW_TEXT(kEventParam08, u"shop_special_price_b");
// Shared by all fifty activity level rows, which carry it in key4 whatever their group.
GAME_ROW_TEXT(kActivityLevelKey4, u"activity_bonus");
// Group, icon and stat texts come in sets of three, one set for each of the five activity groups.
// The ten level rows of a group all point to the same set, so a new group needs three texts and
// its own run of level rows.
GAME_ROW_TEXT(kActivityGroup1, u"activity_group_1");
GAME_ROW_TEXT(kActivityIcon1, u"icon_activity_1");
GAME_ROW_TEXT(kActivityStat1, u"bonus_attack");
GAME_ROW_TEXT(kActivityGroup2, u"activity_group_2");
GAME_ROW_TEXT(kActivityIcon2, u"icon_activity_2");
GAME_ROW_TEXT(kActivityStat2, u"bonus_defense");
GAME_ROW_TEXT(kActivityGroup3, u"activity_group_3");
GAME_ROW_TEXT(kActivityIcon3, u"icon_activity_3");
GAME_ROW_TEXT(kActivityStat3, u"bonus_hp");
GAME_ROW_TEXT(kActivityGroup4, u"activity_group_4");
GAME_ROW_TEXT(kActivityIcon4, u"icon_activity_4");
GAME_ROW_TEXT(kActivityStat4, u"bonus_speed");
GAME_ROW_TEXT(kActivityGroup5, u"activity_group_5");
GAME_ROW_TEXT(kActivityIcon5, u"icon_activity_5");
GAME_ROW_TEXT(kActivityStat5, u"effect_regen");
// Band texts are padded to two digits because there are ten of them, while the rank texts below
// have one digit. Each number equals the no of the tier row that uses the text.
GAME_ROW_TEXT(kArenaBand01, u"arena_band_01");
GAME_ROW_TEXT(kArenaBand02, u"arena_band_02");
GAME_ROW_TEXT(kArenaBand03, u"arena_band_03");
GAME_ROW_TEXT(kArenaBand04, u"arena_band_04");
GAME_ROW_TEXT(kArenaBand05, u"arena_band_05");
GAME_ROW_TEXT(kArenaBand06, u"arena_band_06");
GAME_ROW_TEXT(kArenaBand07, u"arena_band_07");
GAME_ROW_TEXT(kArenaBand08, u"arena_band_08");
GAME_ROW_TEXT(kArenaBand09, u"arena_band_09");
GAME_ROW_TEXT(kArenaBand10, u"arena_band_10");
GAME_ROW_TEXT(kArenaRank1, u"arena_rank_1");
GAME_ROW_TEXT(kArenaRank2, u"arena_rank_2");
GAME_ROW_TEXT(kArenaRank3, u"arena_rank_3");
GAME_ROW_TEXT(kArenaRank4, u"arena_rank_4");
GAME_ROW_TEXT(kArenaRank5, u"arena_rank_5");
GAME_ROW_TEXT(kArenaRank6, u"arena_rank_6");
GAME_ROW_TEXT(kArenaRank7, u"arena_rank_7");
GAME_ROW_TEXT(kArenaRank8, u"arena_rank_8");
// Kinds and ids for the arena text rows. arena_prize is used as the id under both arena_reward and
// arena_title, so an entry can be told apart only by kind and id together, not by the id alone.
GAME_ROW_TEXT(kArenaId40, u"arena_box");
GAME_ROW_TEXT(kArenaKind43, u"arena_reward");
GAME_ROW_TEXT(kArenaId44, u"arena_prize");
GAME_ROW_TEXT(kArenaKind48, u"arena_title");
GAME_ROW_TEXT(kArenaText1, u"arena_text_1");
GAME_ROW_TEXT(kArenaText2, u"arena_text_2");
GAME_ROW_TEXT(kArenaText3, u"arena_text_3");
GAME_ROW_TEXT(kArenaText4, u"arena_text_4");
GAME_ROW_TEXT(kArenaText5, u"arena_text_5");
GAME_ROW_TEXT(kArenaText6, u"arena_text_6");
// One text for each row of kSystemTierRows, numbered from the cheapest grade, 50, to the dearest,
// 3000.
GAME_ROW_TEXT(kGradeName1, u"grade_1");
GAME_ROW_TEXT(kGradeName2, u"grade_2");
GAME_ROW_TEXT(kGradeName3, u"grade_3");
GAME_ROW_TEXT(kGradeName4, u"grade_4");
GAME_ROW_TEXT(kGradeName5, u"grade_5");
// The declaration order is best, good, poor, fair and is no ranking. The pair rows name the
// constant they want, so moving these lines changes nothing.
GAME_ROW_TEXT(kAffinityBest, u"affinity_best");
GAME_ROW_TEXT(kAffinityGood, u"affinity_good");
GAME_ROW_TEXT(kAffinityPoor, u"affinity_poor");
GAME_ROW_TEXT(kAffinityFair, u"affinity_fair");
// The order inside a pair counts: fire_water and water_fire are two texts with two rows and
// different grades. Swapping the halves of a text would therefore attach its grade to the opposite
// pairing.
GAME_ROW_TEXT(kPair1, u"fire_water");
GAME_ROW_TEXT(kPair2, u"water_wind");
GAME_ROW_TEXT(kPair3, u"wind_fire");
GAME_ROW_TEXT(kPair4, u"fire_wind");
GAME_ROW_TEXT(kPair5, u"light_dark");
GAME_ROW_TEXT(kPair6, u"dark_light");
GAME_ROW_TEXT(kPair7, u"water_fire");
GAME_ROW_TEXT(kPair8, u"wind_water");
// Used by the one row that SystemLinkTable::Init writes out directly. The rate text appears twice
// in that row, as key3 and as key5.
GAME_ROW_TEXT(kSystemLinkName, u"link_rarity");
GAME_ROW_TEXT(kSystemLinkRate, u"rate_standard");
// Every bundle has a name text, including the bundles whose ten reward slots are all empty, so the
// number in the text always agrees with the row's number.
GAME_ROW_TEXT(kBundle01, u"bundle_01");
GAME_ROW_TEXT(kBundle02, u"bundle_02");
GAME_ROW_TEXT(kBundle03, u"bundle_03");
GAME_ROW_TEXT(kBundle04, u"bundle_04");
GAME_ROW_TEXT(kBundle05, u"bundle_05");
GAME_ROW_TEXT(kBundle06, u"bundle_06");
GAME_ROW_TEXT(kBundle07, u"bundle_07");
GAME_ROW_TEXT(kBundle08, u"bundle_08");
GAME_ROW_TEXT(kBundle09, u"bundle_09");
GAME_ROW_TEXT(kBundle10, u"bundle_10");
GAME_ROW_TEXT(kBundle11, u"bundle_11");
GAME_ROW_TEXT(kBundle12, u"bundle_12");
GAME_ROW_TEXT(kBundle13, u"bundle_13");
GAME_ROW_TEXT(kBundle14, u"bundle_14");
GAME_ROW_TEXT(kBundle15, u"bundle_15");
GAME_ROW_TEXT(kBundle16, u"bundle_16");
GAME_ROW_TEXT(kBundle17, u"bundle_17");
// An id for the equipment pool kind. It is a text like the other reward ids, since RewardTripleRow
// keeps kind and id as texts and only the amount as a number.
GAME_ROW_TEXT(kEquipPool66, u"drop_pool_starter");
// Character ids written as texts, because the id column of a reward triple is a text whatever the
// kind. They are used in the two reward sets below.
GAME_ROW_TEXT(kChar67, u"100003");
GAME_ROW_TEXT(kChar68, u"100012");
GAME_ROW_TEXT(kChar71, u"100013");
GAME_ROW_TEXT(kChar72, u"100014");
GAME_ROW_TEXT(kRewardSet1, u"reward_set_1");
GAME_ROW_TEXT(kRewardSet2, u"reward_set_2");
// One key for each of the 240 exchange rows. The number in the constant, the number in the text,
// the row's number and the last three digits of its id all agree: kExchange037 is exchange_037 in
// row 37 with id 920037. A row put in the middle would shift this for the rows after it, whereas
// one added at the end keeps it.
GAME_ROW_TEXT(kExchange001, u"exchange_001");
GAME_ROW_TEXT(kExchange002, u"exchange_002");
GAME_ROW_TEXT(kExchange003, u"exchange_003");
GAME_ROW_TEXT(kExchange004, u"exchange_004");
GAME_ROW_TEXT(kExchange005, u"exchange_005");
GAME_ROW_TEXT(kExchange006, u"exchange_006");
GAME_ROW_TEXT(kExchange007, u"exchange_007");
GAME_ROW_TEXT(kExchange008, u"exchange_008");
GAME_ROW_TEXT(kExchange009, u"exchange_009");
GAME_ROW_TEXT(kExchange010, u"exchange_010");
GAME_ROW_TEXT(kExchange011, u"exchange_011");
GAME_ROW_TEXT(kExchange012, u"exchange_012");
GAME_ROW_TEXT(kExchange013, u"exchange_013");
GAME_ROW_TEXT(kExchange014, u"exchange_014");
GAME_ROW_TEXT(kExchange015, u"exchange_015");
GAME_ROW_TEXT(kExchange016, u"exchange_016");
GAME_ROW_TEXT(kExchange017, u"exchange_017");
GAME_ROW_TEXT(kExchange018, u"exchange_018");
GAME_ROW_TEXT(kExchange019, u"exchange_019");
GAME_ROW_TEXT(kExchange020, u"exchange_020");
GAME_ROW_TEXT(kExchange021, u"exchange_021");
GAME_ROW_TEXT(kExchange022, u"exchange_022");
GAME_ROW_TEXT(kExchange023, u"exchange_023");
GAME_ROW_TEXT(kExchange024, u"exchange_024");
GAME_ROW_TEXT(kExchange025, u"exchange_025");
GAME_ROW_TEXT(kExchange026, u"exchange_026");
GAME_ROW_TEXT(kExchange027, u"exchange_027");
GAME_ROW_TEXT(kExchange028, u"exchange_028");
GAME_ROW_TEXT(kExchange029, u"exchange_029");
GAME_ROW_TEXT(kExchange030, u"exchange_030");
GAME_ROW_TEXT(kExchange031, u"exchange_031");
GAME_ROW_TEXT(kExchange032, u"exchange_032");
GAME_ROW_TEXT(kExchange033, u"exchange_033");
GAME_ROW_TEXT(kExchange034, u"exchange_034");
GAME_ROW_TEXT(kExchange035, u"exchange_035");
GAME_ROW_TEXT(kExchange036, u"exchange_036");
GAME_ROW_TEXT(kExchange037, u"exchange_037");
GAME_ROW_TEXT(kExchange038, u"exchange_038");
GAME_ROW_TEXT(kExchange039, u"exchange_039");
GAME_ROW_TEXT(kExchange040, u"exchange_040");
GAME_ROW_TEXT(kExchange041, u"exchange_041");
GAME_ROW_TEXT(kExchange042, u"exchange_042");
GAME_ROW_TEXT(kExchange043, u"exchange_043");
GAME_ROW_TEXT(kExchange044, u"exchange_044");
GAME_ROW_TEXT(kExchange045, u"exchange_045");
GAME_ROW_TEXT(kExchange046, u"exchange_046");
GAME_ROW_TEXT(kExchange047, u"exchange_047");
GAME_ROW_TEXT(kExchange048, u"exchange_048");
GAME_ROW_TEXT(kExchange049, u"exchange_049");
GAME_ROW_TEXT(kExchange050, u"exchange_050");
GAME_ROW_TEXT(kExchange051, u"exchange_051");
GAME_ROW_TEXT(kExchange052, u"exchange_052");
GAME_ROW_TEXT(kExchange053, u"exchange_053");
GAME_ROW_TEXT(kExchange054, u"exchange_054");
GAME_ROW_TEXT(kExchange055, u"exchange_055");
GAME_ROW_TEXT(kExchange056, u"exchange_056");
GAME_ROW_TEXT(kExchange057, u"exchange_057");
GAME_ROW_TEXT(kExchange058, u"exchange_058");
GAME_ROW_TEXT(kExchange059, u"exchange_059");
GAME_ROW_TEXT(kExchange060, u"exchange_060");
GAME_ROW_TEXT(kExchange061, u"exchange_061");
GAME_ROW_TEXT(kExchange062, u"exchange_062");
GAME_ROW_TEXT(kExchange063, u"exchange_063");
GAME_ROW_TEXT(kExchange064, u"exchange_064");
GAME_ROW_TEXT(kExchange065, u"exchange_065");
GAME_ROW_TEXT(kExchange066, u"exchange_066");
GAME_ROW_TEXT(kExchange067, u"exchange_067");
GAME_ROW_TEXT(kExchange068, u"exchange_068");
GAME_ROW_TEXT(kExchange069, u"exchange_069");
GAME_ROW_TEXT(kExchange070, u"exchange_070");
GAME_ROW_TEXT(kExchange071, u"exchange_071");
GAME_ROW_TEXT(kExchange072, u"exchange_072");
GAME_ROW_TEXT(kExchange073, u"exchange_073");
GAME_ROW_TEXT(kExchange074, u"exchange_074");
GAME_ROW_TEXT(kExchange075, u"exchange_075");
GAME_ROW_TEXT(kExchange076, u"exchange_076");
GAME_ROW_TEXT(kExchange077, u"exchange_077");
GAME_ROW_TEXT(kExchange078, u"exchange_078");
GAME_ROW_TEXT(kExchange079, u"exchange_079");
GAME_ROW_TEXT(kExchange080, u"exchange_080");
GAME_ROW_TEXT(kExchange081, u"exchange_081");
GAME_ROW_TEXT(kExchange082, u"exchange_082");
GAME_ROW_TEXT(kExchange083, u"exchange_083");
GAME_ROW_TEXT(kExchange084, u"exchange_084");
GAME_ROW_TEXT(kExchange085, u"exchange_085");
GAME_ROW_TEXT(kExchange086, u"exchange_086");
GAME_ROW_TEXT(kExchange087, u"exchange_087");
GAME_ROW_TEXT(kExchange088, u"exchange_088");
GAME_ROW_TEXT(kExchange089, u"exchange_089");
GAME_ROW_TEXT(kExchange090, u"exchange_090");
GAME_ROW_TEXT(kExchange091, u"exchange_091");
GAME_ROW_TEXT(kExchange092, u"exchange_092");
GAME_ROW_TEXT(kExchange093, u"exchange_093");
GAME_ROW_TEXT(kExchange094, u"exchange_094");
GAME_ROW_TEXT(kExchange095, u"exchange_095");
GAME_ROW_TEXT(kExchange096, u"exchange_096");
GAME_ROW_TEXT(kExchange097, u"exchange_097");
GAME_ROW_TEXT(kExchange098, u"exchange_098");
GAME_ROW_TEXT(kExchange099, u"exchange_099");
GAME_ROW_TEXT(kExchange100, u"exchange_100");
GAME_ROW_TEXT(kExchange101, u"exchange_101");
GAME_ROW_TEXT(kExchange102, u"exchange_102");
GAME_ROW_TEXT(kExchange103, u"exchange_103");
GAME_ROW_TEXT(kExchange104, u"exchange_104");
GAME_ROW_TEXT(kExchange105, u"exchange_105");
GAME_ROW_TEXT(kExchange106, u"exchange_106");
GAME_ROW_TEXT(kExchange107, u"exchange_107");
GAME_ROW_TEXT(kExchange108, u"exchange_108");
GAME_ROW_TEXT(kExchange109, u"exchange_109");
GAME_ROW_TEXT(kExchange110, u"exchange_110");
GAME_ROW_TEXT(kExchange111, u"exchange_111");
GAME_ROW_TEXT(kExchange112, u"exchange_112");
GAME_ROW_TEXT(kExchange113, u"exchange_113");
GAME_ROW_TEXT(kExchange114, u"exchange_114");
GAME_ROW_TEXT(kExchange115, u"exchange_115");
GAME_ROW_TEXT(kExchange116, u"exchange_116");
GAME_ROW_TEXT(kExchange117, u"exchange_117");
GAME_ROW_TEXT(kExchange118, u"exchange_118");
GAME_ROW_TEXT(kExchange119, u"exchange_119");
GAME_ROW_TEXT(kExchange120, u"exchange_120");
GAME_ROW_TEXT(kExchange121, u"exchange_121");
GAME_ROW_TEXT(kExchange122, u"exchange_122");
GAME_ROW_TEXT(kExchange123, u"exchange_123");
GAME_ROW_TEXT(kExchange124, u"exchange_124");
GAME_ROW_TEXT(kExchange125, u"exchange_125");
GAME_ROW_TEXT(kExchange126, u"exchange_126");
GAME_ROW_TEXT(kExchange127, u"exchange_127");
GAME_ROW_TEXT(kExchange128, u"exchange_128");
GAME_ROW_TEXT(kExchange129, u"exchange_129");
GAME_ROW_TEXT(kExchange130, u"exchange_130");
GAME_ROW_TEXT(kExchange131, u"exchange_131");
GAME_ROW_TEXT(kExchange132, u"exchange_132");
GAME_ROW_TEXT(kExchange133, u"exchange_133");
GAME_ROW_TEXT(kExchange134, u"exchange_134");
GAME_ROW_TEXT(kExchange135, u"exchange_135");
GAME_ROW_TEXT(kExchange136, u"exchange_136");
GAME_ROW_TEXT(kExchange137, u"exchange_137");
GAME_ROW_TEXT(kExchange138, u"exchange_138");
GAME_ROW_TEXT(kExchange139, u"exchange_139");
GAME_ROW_TEXT(kExchange140, u"exchange_140");
GAME_ROW_TEXT(kExchange141, u"exchange_141");
GAME_ROW_TEXT(kExchange142, u"exchange_142");
GAME_ROW_TEXT(kExchange143, u"exchange_143");
GAME_ROW_TEXT(kExchange144, u"exchange_144");
GAME_ROW_TEXT(kExchange145, u"exchange_145");
GAME_ROW_TEXT(kExchange146, u"exchange_146");
GAME_ROW_TEXT(kExchange147, u"exchange_147");
GAME_ROW_TEXT(kExchange148, u"exchange_148");
GAME_ROW_TEXT(kExchange149, u"exchange_149");
GAME_ROW_TEXT(kExchange150, u"exchange_150");
GAME_ROW_TEXT(kExchange151, u"exchange_151");
GAME_ROW_TEXT(kExchange152, u"exchange_152");
GAME_ROW_TEXT(kExchange153, u"exchange_153");
GAME_ROW_TEXT(kExchange154, u"exchange_154");
GAME_ROW_TEXT(kExchange155, u"exchange_155");
GAME_ROW_TEXT(kExchange156, u"exchange_156");
GAME_ROW_TEXT(kExchange157, u"exchange_157");
GAME_ROW_TEXT(kExchange158, u"exchange_158");
GAME_ROW_TEXT(kExchange159, u"exchange_159");
GAME_ROW_TEXT(kExchange160, u"exchange_160");
GAME_ROW_TEXT(kExchange161, u"exchange_161");
GAME_ROW_TEXT(kExchange162, u"exchange_162");
GAME_ROW_TEXT(kExchange163, u"exchange_163");
GAME_ROW_TEXT(kExchange164, u"exchange_164");
GAME_ROW_TEXT(kExchange165, u"exchange_165");
GAME_ROW_TEXT(kExchange166, u"exchange_166");
GAME_ROW_TEXT(kExchange167, u"exchange_167");
GAME_ROW_TEXT(kExchange168, u"exchange_168");
GAME_ROW_TEXT(kExchange169, u"exchange_169");
GAME_ROW_TEXT(kExchange170, u"exchange_170");
GAME_ROW_TEXT(kExchange171, u"exchange_171");
GAME_ROW_TEXT(kExchange172, u"exchange_172");
GAME_ROW_TEXT(kExchange173, u"exchange_173");
GAME_ROW_TEXT(kExchange174, u"exchange_174");
GAME_ROW_TEXT(kExchange175, u"exchange_175");
GAME_ROW_TEXT(kExchange176, u"exchange_176");
GAME_ROW_TEXT(kExchange177, u"exchange_177");
GAME_ROW_TEXT(kExchange178, u"exchange_178");
GAME_ROW_TEXT(kExchange179, u"exchange_179");
GAME_ROW_TEXT(kExchange180, u"exchange_180");
GAME_ROW_TEXT(kExchange181, u"exchange_181");
GAME_ROW_TEXT(kExchange182, u"exchange_182");
GAME_ROW_TEXT(kExchange183, u"exchange_183");
GAME_ROW_TEXT(kExchange184, u"exchange_184");
GAME_ROW_TEXT(kExchange185, u"exchange_185");
GAME_ROW_TEXT(kExchange186, u"exchange_186");
GAME_ROW_TEXT(kExchange187, u"exchange_187");
GAME_ROW_TEXT(kExchange188, u"exchange_188");
GAME_ROW_TEXT(kExchange189, u"exchange_189");
GAME_ROW_TEXT(kExchange190, u"exchange_190");
GAME_ROW_TEXT(kExchange191, u"exchange_191");
GAME_ROW_TEXT(kExchange192, u"exchange_192");
GAME_ROW_TEXT(kExchange193, u"exchange_193");
GAME_ROW_TEXT(kExchange194, u"exchange_194");
GAME_ROW_TEXT(kExchange195, u"exchange_195");
GAME_ROW_TEXT(kExchange196, u"exchange_196");
GAME_ROW_TEXT(kExchange197, u"exchange_197");
GAME_ROW_TEXT(kExchange198, u"exchange_198");
GAME_ROW_TEXT(kExchange199, u"exchange_199");
GAME_ROW_TEXT(kExchange200, u"exchange_200");
GAME_ROW_TEXT(kExchange201, u"exchange_201");
GAME_ROW_TEXT(kExchange202, u"exchange_202");
GAME_ROW_TEXT(kExchange203, u"exchange_203");
GAME_ROW_TEXT(kExchange204, u"exchange_204");
GAME_ROW_TEXT(kExchange205, u"exchange_205");
GAME_ROW_TEXT(kExchange206, u"exchange_206");
GAME_ROW_TEXT(kExchange207, u"exchange_207");
GAME_ROW_TEXT(kExchange208, u"exchange_208");
GAME_ROW_TEXT(kExchange209, u"exchange_209");
GAME_ROW_TEXT(kExchange210, u"exchange_210");
GAME_ROW_TEXT(kExchange211, u"exchange_211");
GAME_ROW_TEXT(kExchange212, u"exchange_212");
GAME_ROW_TEXT(kExchange213, u"exchange_213");
GAME_ROW_TEXT(kExchange214, u"exchange_214");
GAME_ROW_TEXT(kExchange215, u"exchange_215");
GAME_ROW_TEXT(kExchange216, u"exchange_216");
GAME_ROW_TEXT(kExchange217, u"exchange_217");
GAME_ROW_TEXT(kExchange218, u"exchange_218");
GAME_ROW_TEXT(kExchange219, u"exchange_219");
GAME_ROW_TEXT(kExchange220, u"exchange_220");
GAME_ROW_TEXT(kExchange221, u"exchange_221");
GAME_ROW_TEXT(kExchange222, u"exchange_222");
GAME_ROW_TEXT(kExchange223, u"exchange_223");
GAME_ROW_TEXT(kExchange224, u"exchange_224");
GAME_ROW_TEXT(kExchange225, u"exchange_225");
GAME_ROW_TEXT(kExchange226, u"exchange_226");
GAME_ROW_TEXT(kExchange227, u"exchange_227");
GAME_ROW_TEXT(kExchange228, u"exchange_228");
GAME_ROW_TEXT(kExchange229, u"exchange_229");
GAME_ROW_TEXT(kExchange230, u"exchange_230");
GAME_ROW_TEXT(kExchange231, u"exchange_231");
GAME_ROW_TEXT(kExchange232, u"exchange_232");
GAME_ROW_TEXT(kExchange233, u"exchange_233");
GAME_ROW_TEXT(kExchange234, u"exchange_234");
GAME_ROW_TEXT(kExchange235, u"exchange_235");
GAME_ROW_TEXT(kExchange236, u"exchange_236");
GAME_ROW_TEXT(kExchange237, u"exchange_237");
GAME_ROW_TEXT(kExchange238, u"exchange_238");
GAME_ROW_TEXT(kExchange239, u"exchange_239");
GAME_ROW_TEXT(kExchange240, u"exchange_240");

// Row shape shared by the activity, system and event parameter arrays. The three tables have their
// own record types, but GAME_DETAIL_NAMED_PARAMETER_ROWS copies the same four columns into each of
// them.
struct NamedParameterRow
{
    // The id is a base for the table plus no: 800000, 700000 and 915000 in the three arrays. Both
    // numbers are written out by hand, so a new row needs them set together.
    int32_t id, no;
    // An address, not a string, which lets the whole array be constexpr. RowText resolves it when
    // the table's Init runs.
    Text nameKey;
    // A plain number without a unit. Where there is one, it can be read only from the text, as in
    // arena_ticket_seconds with 7200.
    int32_t value;
};
// Twenty rows with no running from 1 to 20 without gaps. The entries named unused still hold their
// place and a value, for example arena_unused_17 with 5, so the numbers of the later rows do not
// move. The reset time is spread over three rows that have to be changed together: weekday in 8,
// hour in 9 and minute in 16.
constexpr NamedParameterRow kActivityParameterRows[] = {
    {800001, 1, &kActivityParam01, 1000},
    {800002, 2, &kActivityParam02, 10},
    {800003, 3, &kActivityParam03, 7200},
    {800004, 4, &kActivityParam04, 1},
    {800005, 5, &kActivityParam05, 43200},
    {800006, 6, &kActivityParam06, 200},
    {800007, 7, &kActivityParam07, 100},
    {800008, 8, &kActivityParam08, 1},
    {800009, 9, &kActivityParam09, 12},
    {800010, 10, &kActivityParam10, 100},
    {800011, 11, &kActivityParam11, 25},
    {800012, 12, &kActivityParam12, 50},
    {800013, 13, &kActivityParam13, 10},
    {800014, 14, &kActivityParam14, 600},
    {800015, 15, &kActivityParam15, 10},
    {800016, 16, &kActivityParam16, 0},
    {800017, 17, &kActivityParam17, 5},
    {800018, 18, &kActivityParam18, 5},
    {800019, 19, &kActivityParam19, 20},
    {800020, 20, &kActivityParam20, 172800},
};
// Fourteen rows, ids 700001 to 700014. A value of 0, as in row 11, is an ordinary entry that is
// added like the others and does not mean that the row is left out.
constexpr NamedParameterRow kSystemIntParameterRows[] = {
    {700001, 1, &kSystemInt01, 1800},
    {700002, 2, &kSystemInt02, 5},
    {700003, 3, &kSystemInt03, 100},
    {700004, 4, &kSystemInt04, 100},
    {700005, 5, &kSystemInt05, 25},
    {700006, 6, &kSystemInt06, 1},
    {700007, 7, &kSystemInt07, 25},
    {700008, 8, &kSystemInt08, 25},
    {700009, 9, &kSystemInt09, 20},
    {700010, 10, &kSystemInt10, 15},
    {700011, 11, &kSystemInt11, 0},
    {700012, 12, &kSystemInt12, 1},
    {700013, 13, &kSystemInt13, 2},
    {700014, 14, &kSystemInt14, 200},
};
// Eight rows, ids 915001 to 915008. Rows 1 to 3 and 7 are named unused but are loaded all the
// same, which keeps the numbers of the rows around them in place.
constexpr NamedParameterRow kEventParameterRows[] = {
    {915001, 1, &kEventParam01, 2},
    {915002, 2, &kEventParam02, 5},
    {915003, 3, &kEventParam03, 10},
    {915004, 4, &kEventParam04, 50},
    {915005, 5, &kEventParam05, 30},
    {915006, 6, &kEventParam06, 1},
    {915007, 7, &kEventParam07, 6},
    {915008, 8, &kEventParam08, 200},
};
// One step of a capacity track, that is, the capacity reached at that step and what the step
// costs. The three tracks share this shape and differ only in length, ids and prices.
struct LevelCostRow
{
    // step counts from 1 without gaps and takes the place that no has in other tables when the row
    // is passed to Add. capacity is the total at that step and not the gain: it grows by 5 from
    // row to row.
    int32_t id, step, capacity;
    // Says which currency the price is in. Prices of different kinds cannot be compared as bare
    // numbers: in track C the step from 25 to 30 goes from 5000 coins to 100 gems, which looks
    // cheaper only if this column is ignored.
    Text priceKind;
    int32_t price;
};
// Ten steps, with capacity equal to 20 + 5 * (step - 1), so step 10 gives 20 + 45 = 65. The first
// step costs nothing and is the starting capacity. Step 2 is paid in coins and from step 3 on the
// price is in gems.
constexpr LevelCostRow kLevelCostRowsC[] = {
    {504001, 1, 20, &kKindCoin, 0},
    {504002, 2, 25, &kKindCoin, 5000},
    {504003, 3, 30, &kKindGem, 100},
    {504004, 4, 35, &kKindGem, 250},
    {504005, 5, 40, &kKindGem, 500},
    {504006, 6, 45, &kKindGem, 1000},
    {504007, 7, 50, &kKindGem, 1500},
    {504008, 8, 55, &kKindGem, 2000},
    {504009, 9, 60, &kKindGem, 2500},
    {504010, 10, 65, &kKindGem, 3000},
};
// The same steps, capacities and prices as track C under ids of their own. The rows are a separate
// copy, so a price changed here does not change in track C, and the other way round.
constexpr LevelCostRow kLevelCostRowsB[] = {
    {503001, 1, 20, &kKindCoin, 0},
    {503002, 2, 25, &kKindCoin, 5000},
    {503003, 3, 30, &kKindGem, 100},
    {503004, 4, 35, &kKindGem, 250},
    {503005, 5, 40, &kKindGem, 500},
    {503006, 6, 45, &kKindGem, 1000},
    {503007, 7, 50, &kKindGem, 1500},
    {503008, 8, 55, &kKindGem, 2000},
    {503009, 9, 60, &kKindGem, 2500},
    {503010, 10, 65, &kKindGem, 3000},
};
// The longest track, with 23 steps up to 20 + 5 * 22 = 130. It has one more coin step than the
// other two, so gems start at step 4, and from step 11 on the price stays at 3000 for each further
// 5 of capacity.
constexpr LevelCostRow kLevelCostRowsA[] = {
    {502001, 1, 20, &kKindCoin, 0},
    {502002, 2, 25, &kKindCoin, 1000},
    {502003, 3, 30, &kKindCoin, 5000},
    {502004, 4, 35, &kKindGem, 100},
    {502005, 5, 40, &kKindGem, 250},
    {502006, 6, 45, &kKindGem, 500},
    {502007, 7, 50, &kKindGem, 1000},
    {502008, 8, 55, &kKindGem, 1500},
    {502009, 9, 60, &kKindGem, 2000},
    {502010, 10, 65, &kKindGem, 2500},
    {502011, 11, 70, &kKindGem, 3000},
    {502012, 12, 75, &kKindGem, 3000},
    {502013, 13, 80, &kKindGem, 3000},
    {502014, 14, 85, &kKindGem, 3000},
    {502015, 15, 90, &kKindGem, 3000},
    {502016, 16, 95, &kKindGem, 3000},
    {502017, 17, 100, &kKindGem, 3000},
    {502018, 18, 105, &kKindGem, 3000},
    {502019, 19, 110, &kKindGem, 3000},
    {502020, 20, 115, &kKindGem, 3000},
    {502021, 21, 120, &kKindGem, 3000},
    {502022, 22, 125, &kKindGem, 3000},
    {502023, 23, 130, &kKindGem, 3000},
};
// One level of one activity group. Rows of a group repeat its texts and differ in no, level,
// value2 and effect, so a group can be read only by collecting its rows and not from a single one.
struct ActivityLevelRow
{
    // no runs through all groups: it is (group - 1) * 10 + level, so level 3 of group 4 has no 33
    // and id 804033. Because of this, the ten rows of each group must stay together in level
    // order.
    int32_t id, no;
    // Holds the activity_group text in these rows, so this is the column that says which group a
    // row belongs to.
    Text key1;
    // level starts again at 1 in each group. value2 is 0 at level 1 and 10 at level 2 and then
    // doubles, the same in every group.
    int32_t level, value2;
    // groupKey carries the icon_activity text here and key3 the name of the stat. key4 is the same
    // text in all rows, and key5 is kAbsent in all of them.
    Text groupKey, key3, key4, key5;
    // The size of the bonus at that level. Its scale depends on the stat: hp runs in hundreds
    // while attack, defense and speed stay between 5 and 14.
    int32_t effect;
};
// Five groups of ten levels. From level 2 on, value2 is 10 * 2^(level - 2), so level 10 has 10 *
// 256 = 2560. effect is 4 + level in groups 1, 2 and 4, 100 * level in group 3 and 8 + 2 * level
// in group 5: level 10 gives 14, 1000 and 28. Nothing computes these, so a changed rule has to be
// written into each row.
constexpr ActivityLevelRow kActivityLevelRowsA[] = {
    {804001, 1, &kActivityGroup1, 1, 0, &kActivityIcon1, &kActivityStat1, &kActivityLevelKey4, &kAbsent, 5},
    {804002, 2, &kActivityGroup1, 2, 10, &kActivityIcon1, &kActivityStat1, &kActivityLevelKey4, &kAbsent, 6},
    {804003, 3, &kActivityGroup1, 3, 20, &kActivityIcon1, &kActivityStat1, &kActivityLevelKey4, &kAbsent, 7},
    {804004, 4, &kActivityGroup1, 4, 40, &kActivityIcon1, &kActivityStat1, &kActivityLevelKey4, &kAbsent, 8},
    {804005, 5, &kActivityGroup1, 5, 80, &kActivityIcon1, &kActivityStat1, &kActivityLevelKey4, &kAbsent, 9},
    {804006, 6, &kActivityGroup1, 6, 160, &kActivityIcon1, &kActivityStat1, &kActivityLevelKey4, &kAbsent, 10},
    {804007, 7, &kActivityGroup1, 7, 320, &kActivityIcon1, &kActivityStat1, &kActivityLevelKey4, &kAbsent, 11},
    {804008, 8, &kActivityGroup1, 8, 640, &kActivityIcon1, &kActivityStat1, &kActivityLevelKey4, &kAbsent, 12},
    {804009, 9, &kActivityGroup1, 9, 1280, &kActivityIcon1, &kActivityStat1, &kActivityLevelKey4, &kAbsent, 13},
    {804010, 10, &kActivityGroup1, 10, 2560, &kActivityIcon1, &kActivityStat1, &kActivityLevelKey4, &kAbsent, 14},
    {804011, 11, &kActivityGroup2, 1, 0, &kActivityIcon2, &kActivityStat2, &kActivityLevelKey4, &kAbsent, 5},
    {804012, 12, &kActivityGroup2, 2, 10, &kActivityIcon2, &kActivityStat2, &kActivityLevelKey4, &kAbsent, 6},
    {804013, 13, &kActivityGroup2, 3, 20, &kActivityIcon2, &kActivityStat2, &kActivityLevelKey4, &kAbsent, 7},
    {804014, 14, &kActivityGroup2, 4, 40, &kActivityIcon2, &kActivityStat2, &kActivityLevelKey4, &kAbsent, 8},
    {804015, 15, &kActivityGroup2, 5, 80, &kActivityIcon2, &kActivityStat2, &kActivityLevelKey4, &kAbsent, 9},
    {804016, 16, &kActivityGroup2, 6, 160, &kActivityIcon2, &kActivityStat2, &kActivityLevelKey4, &kAbsent, 10},
    {804017, 17, &kActivityGroup2, 7, 320, &kActivityIcon2, &kActivityStat2, &kActivityLevelKey4, &kAbsent, 11},
    {804018, 18, &kActivityGroup2, 8, 640, &kActivityIcon2, &kActivityStat2, &kActivityLevelKey4, &kAbsent, 12},
    {804019, 19, &kActivityGroup2, 9, 1280, &kActivityIcon2, &kActivityStat2, &kActivityLevelKey4, &kAbsent, 13},
    {804020, 20, &kActivityGroup2, 10, 2560, &kActivityIcon2, &kActivityStat2, &kActivityLevelKey4, &kAbsent, 14},
    {804021, 21, &kActivityGroup3, 1, 0, &kActivityIcon3, &kActivityStat3, &kActivityLevelKey4, &kAbsent, 100},
    {804022, 22, &kActivityGroup3, 2, 10, &kActivityIcon3, &kActivityStat3, &kActivityLevelKey4, &kAbsent, 200},
    {804023, 23, &kActivityGroup3, 3, 20, &kActivityIcon3, &kActivityStat3, &kActivityLevelKey4, &kAbsent, 300},
    {804024, 24, &kActivityGroup3, 4, 40, &kActivityIcon3, &kActivityStat3, &kActivityLevelKey4, &kAbsent, 400},
    {804025, 25, &kActivityGroup3, 5, 80, &kActivityIcon3, &kActivityStat3, &kActivityLevelKey4, &kAbsent, 500},
    {804026, 26, &kActivityGroup3, 6, 160, &kActivityIcon3, &kActivityStat3, &kActivityLevelKey4, &kAbsent, 600},
    {804027, 27, &kActivityGroup3, 7, 320, &kActivityIcon3, &kActivityStat3, &kActivityLevelKey4, &kAbsent, 700},
    {804028, 28, &kActivityGroup3, 8, 640, &kActivityIcon3, &kActivityStat3, &kActivityLevelKey4, &kAbsent, 800},
    {804029, 29, &kActivityGroup3, 9, 1280, &kActivityIcon3, &kActivityStat3, &kActivityLevelKey4, &kAbsent, 900},
    {804030, 30, &kActivityGroup3, 10, 2560, &kActivityIcon3, &kActivityStat3, &kActivityLevelKey4, &kAbsent, 1000},
    {804031, 31, &kActivityGroup4, 1, 0, &kActivityIcon4, &kActivityStat4, &kActivityLevelKey4, &kAbsent, 5},
    {804032, 32, &kActivityGroup4, 2, 10, &kActivityIcon4, &kActivityStat4, &kActivityLevelKey4, &kAbsent, 6},
    {804033, 33, &kActivityGroup4, 3, 20, &kActivityIcon4, &kActivityStat4, &kActivityLevelKey4, &kAbsent, 7},
    {804034, 34, &kActivityGroup4, 4, 40, &kActivityIcon4, &kActivityStat4, &kActivityLevelKey4, &kAbsent, 8},
    {804035, 35, &kActivityGroup4, 5, 80, &kActivityIcon4, &kActivityStat4, &kActivityLevelKey4, &kAbsent, 9},
    {804036, 36, &kActivityGroup4, 6, 160, &kActivityIcon4, &kActivityStat4, &kActivityLevelKey4, &kAbsent, 10},
    {804037, 37, &kActivityGroup4, 7, 320, &kActivityIcon4, &kActivityStat4, &kActivityLevelKey4, &kAbsent, 11},
    {804038, 38, &kActivityGroup4, 8, 640, &kActivityIcon4, &kActivityStat4, &kActivityLevelKey4, &kAbsent, 12},
    {804039, 39, &kActivityGroup4, 9, 1280, &kActivityIcon4, &kActivityStat4, &kActivityLevelKey4, &kAbsent, 13},
    {804040, 40, &kActivityGroup4, 10, 2560, &kActivityIcon4, &kActivityStat4, &kActivityLevelKey4, &kAbsent, 14},
    {804041, 41, &kActivityGroup5, 1, 0, &kActivityIcon5, &kActivityStat5, &kActivityLevelKey4, &kAbsent, 10},
    {804042, 42, &kActivityGroup5, 2, 10, &kActivityIcon5, &kActivityStat5, &kActivityLevelKey4, &kAbsent, 12},
    {804043, 43, &kActivityGroup5, 3, 20, &kActivityIcon5, &kActivityStat5, &kActivityLevelKey4, &kAbsent, 14},
    {804044, 44, &kActivityGroup5, 4, 40, &kActivityIcon5, &kActivityStat5, &kActivityLevelKey4, &kAbsent, 16},
    {804045, 45, &kActivityGroup5, 5, 80, &kActivityIcon5, &kActivityStat5, &kActivityLevelKey4, &kAbsent, 18},
    {804046, 46, &kActivityGroup5, 6, 160, &kActivityIcon5, &kActivityStat5, &kActivityLevelKey4, &kAbsent, 20},
    {804047, 47, &kActivityGroup5, 7, 320, &kActivityIcon5, &kActivityStat5, &kActivityLevelKey4, &kAbsent, 22},
    {804048, 48, &kActivityGroup5, 8, 640, &kActivityIcon5, &kActivityStat5, &kActivityLevelKey4, &kAbsent, 24},
    {804049, 49, &kActivityGroup5, 9, 1280, &kActivityIcon5, &kActivityStat5, &kActivityLevelKey4, &kAbsent, 26},
    {804050, 50, &kActivityGroup5, 10, 2560, &kActivityIcon5, &kActivityStat5, &kActivityLevelKey4, &kAbsent, 28},
};
// One score band with its reward. ActivityTierRowB is the same idea without value3 to value5; the
// two are separate types because their tables have different records.
struct ActivityTierRowA
{
    int32_t id, no;
    Text key1;
    // Both ends belong to the band, which is why the next band starts at rangeMax + 1.
    int32_t rangeMin, rangeMax, value3, value4, value5;
    // The kind of reward and, where the kind needs one, the id of the thing given. Gems are a
    // plain amount, so rewardId is kAbsent in every row here.
    Text rewardKind, rewardId;
    int32_t rewardAmount;
};
// The bands cover 0 to 9999 without gap or overlap: 1300 falls into band 3 and 1301 into band 4.
// When a border moves, rangeMax of one row and rangeMin of the next must move together. value3 is
// 10 throughout, value4 is 0 up to band 6, -2 in bands 7 to 9 and -4 in band 10, and value5 is 9 +
// no. The gem reward rises by 50 a band and by 100 at the last.
constexpr ActivityTierRowA kActivityTierRowsA[] = {
    {801001, 1, &kArenaBand01, 0, 1100, 10, 0, 10, &kKindGem, &kAbsent, 100},
    {801002, 2, &kArenaBand02, 1101, 1200, 10, 0, 11, &kKindGem, &kAbsent, 150},
    {801003, 3, &kArenaBand03, 1201, 1300, 10, 0, 12, &kKindGem, &kAbsent, 200},
    {801004, 4, &kArenaBand04, 1301, 1500, 10, 0, 13, &kKindGem, &kAbsent, 250},
    {801005, 5, &kArenaBand05, 1501, 1700, 10, 0, 14, &kKindGem, &kAbsent, 300},
    {801006, 6, &kArenaBand06, 1701, 1900, 10, 0, 15, &kKindGem, &kAbsent, 350},
    {801007, 7, &kArenaBand07, 1901, 2200, 10, -2, 16, &kKindGem, &kAbsent, 400},
    {801008, 8, &kArenaBand08, 2201, 2500, 10, -2, 17, &kKindGem, &kAbsent, 450},
    {801009, 9, &kArenaBand09, 2501, 2800, 10, -2, 18, &kKindGem, &kAbsent, 500},
    {801010, 10, &kArenaBand10, 2801, 9999, 10, -4, 19, &kKindGem, &kAbsent, 600},
};
// One range of places with its reward. A lower number is the better place here, so the rows run
// from the largest reward to the smallest, the reverse of the score bands.
struct ActivityTierRowB
{
    int32_t id, no;
    Text key1;
    // Inclusive at both ends. The first row has 1 in both columns, since it stands for a single
    // place.
    int32_t rangeMin, rangeMax;
    Text rewardKind, rewardId;
    int32_t rewardAmount;
};
// Places 1 to 1000 without gaps: place 7 lies in 6 to 10 and so belongs to row 3 with 600 gems. No
// row covers a place beyond 1000, so code that searches the ranges has to cope with finding
// nothing.
constexpr ActivityTierRowB kActivityTierRowsB[] = {
    {802001, 1, &kArenaRank1, 1, 1, &kKindGem, &kAbsent, 1000},
    {802002, 2, &kArenaRank2, 2, 5, &kKindGem, &kAbsent, 800},
    {802003, 3, &kArenaRank3, 6, 10, &kKindGem, &kAbsent, 600},
    {802004, 4, &kArenaRank4, 11, 50, &kKindGem, &kAbsent, 400},
    {802005, 5, &kArenaRank5, 51, 100, &kKindGem, &kAbsent, 300},
    {802006, 6, &kArenaRank6, 101, 200, &kKindGem, &kAbsent, 200},
    {802007, 7, &kArenaRank7, 201, 500, &kKindGem, &kAbsent, 100},
    {802008, 8, &kArenaRank8, 501, 1000, &kKindGem, &kAbsent, 50},
};
// One arena text with a kind and id pair and two numbers. The columns have neutral names, and the
// pairing of key2 and key3 as kind and id shows only in the rows.
struct ActivityTextRow
{
    int32_t id, no;
    // key1 is the row's own text, key2 a kind such as kKindItem, and key3 the id that goes with
    // that kind.
    Text key1, key2, key3;
    int32_t value1, value2;
};
// value1 is 1 in all six rows, and value2 never falls from one row to the next, going from 100 to
// 3500. Rows 1 and 2 differ only in id, no and text, and so do rows 3 and 4. They are separate
// entries on purpose of their numbering, so neither of a pair can stand in for the other by no.
constexpr ActivityTextRow kActivityTextRows[] = {
    {803001, 1, &kArenaText1, &kKindMaterialBox, &kArenaId40, 1, 100},
    {803002, 2, &kArenaText2, &kKindMaterialBox, &kArenaId40, 1, 100},
    {803003, 3, &kArenaText3, &kArenaKind43, &kArenaId44, 1, 1000},
    {803004, 4, &kArenaText4, &kArenaKind43, &kArenaId44, 1, 1000},
    {803005, 5, &kArenaText5, &kKindItem, &kItem203034, 1, 2000},
    {803006, 6, &kArenaText6, &kArenaKind48, &kArenaId44, 1, 3500},
};
// One grade with a number and a price. The price has no kind column, unlike LevelCostRow, so the
// currency is not part of this data.
struct SystemTierRow
{
    int32_t id, no;
    Text key1;
    int32_t value1, price;
};
// Both columns rise with the grade, but not in step: value1 grows sixfold from grade 1 to 2 and
// fivefold from 2 to 3, while the price doubles and then grows fivefold. Neither column can be
// worked out from the other.
constexpr SystemTierRow kSystemTierRows[] = {
    {703001, 1, &kGradeName1, 1000, 50},
    {703002, 2, &kGradeName2, 6000, 100},
    {703003, 3, &kGradeName3, 30000, 500},
    {703004, 4, &kGradeName4, 150000, 1500},
    {703005, 5, &kGradeName5, 650000, 3000},
};
// Maps an ordered pair of elements to an affinity grade. Both sides are texts, so a reader gets a
// grade name and not a factor.
struct TextPairRow
{
    int32_t id, no;
    // pairKey is the two names joined by an underscore in a fixed order, so whoever looks up a row
    // has to build the text in that same order.
    Text pairKey, grade;
};
// Each of the four pairings is present in both directions, and the two directions have different
// grades: fire_water is best while water_fire is poor, light_dark is poor while dark_light is
// fair. Pairs that are not listed, such as fire_fire or fire_light, have no row and so no grade
// here.
constexpr TextPairRow kTextPairRows[] = {
    {702001, 1, &kPair1, &kAffinityBest},
    {702002, 2, &kPair2, &kAffinityGood},
    {702003, 3, &kPair3, &kAffinityPoor},
    {702004, 4, &kPair4, &kAffinityFair},
    {702005, 5, &kPair5, &kAffinityPoor},
    {702006, 6, &kPair6, &kAffinityFair},
    {702007, 7, &kPair7, &kAffinityPoor},
    {702008, 8, &kPair8, &kAffinityFair},
};
// One message preset: what kind of message it is, who speaks or which line key is used, and the
// box it is shown in. The numbering of the columns has no value1, and the record that AddRow fills
// has the same names.
struct PresetTextRow
{
    int32_t id, number;
    // key1 is the kind of message and decides which of the other two is set. Narration and staged
    // rows fill key2 and leave key3 at kAbsent; speaker rows leave key2 at kAbsent and name the
    // actor in key3.
    Text key1, key2, key3;
    // These three are 0 in all rows, yet they are still copied into each record.
    int32_t value2, value3, value4;
    // key4 names the box. key5 is kAbsent in every row.
    Text key4, key5;
    // Goes with the kind and box: 22 in every speaker row, 52 in the only wide box, 26 or 32 in
    // the plain narration rows and 0 in the staged row.
    int32_t value5;
};
// The player actor has the right box and the second avatar the left one, except in rows 6 and 7,
// where both use the plain box. Rows 10 to 20 alternate between the two, starting and ending with
// the second avatar, so even numbers are the left side and odd numbers the right. Several rows are
// equal but for id and number, for example 1 and 8, and each number remains a preset of its own.
constexpr PresetTextRow kPresetTextRows[] = {
    {600001, 1, &kMessageNarration, &kMessageLineKey, &kAbsent, 0, 0, 0, &kBoxPlain, &kAbsent, 26},
    {600002, 2, &kMessageNarration, &kMessageLineKey, &kAbsent, 0, 0, 0, &kBoxPlain, &kAbsent, 32},
    {600003, 3, &kMessageStaged, &kMessageLineKey, &kAbsent, 0, 0, 0, &kBoxPlain, &kAbsent, 0},
    {600004, 4, &kMessageSpeaker, &kAbsent, &kPlayerActor, 0, 0, 0, &kBoxRight, &kAbsent, 22},
    {600005, 5, &kMessageSpeaker, &kAbsent, &kAvatarSecond, 0, 0, 0, &kBoxLeft, &kAbsent, 22},
    {600006, 6, &kMessageSpeaker, &kAbsent, &kPlayerActor, 0, 0, 0, &kBoxPlain, &kAbsent, 22},
    {600007, 7, &kMessageSpeaker, &kAbsent, &kAvatarSecond, 0, 0, 0, &kBoxPlain, &kAbsent, 22},
    {600008, 8, &kMessageNarration, &kMessageLineKey, &kAbsent, 0, 0, 0, &kBoxPlain, &kAbsent, 26},
    {600009, 9, &kMessageNarration, &kMessageLineKey, &kAbsent, 0, 0, 0, &kBoxWide, &kAbsent, 52},
    {600010, 10, &kMessageSpeaker, &kAbsent, &kAvatarSecond, 0, 0, 0, &kBoxLeft, &kAbsent, 22},
    {600011, 11, &kMessageSpeaker, &kAbsent, &kPlayerActor, 0, 0, 0, &kBoxRight, &kAbsent, 22},
    {600012, 12, &kMessageSpeaker, &kAbsent, &kAvatarSecond, 0, 0, 0, &kBoxLeft, &kAbsent, 22},
    {600013, 13, &kMessageSpeaker, &kAbsent, &kPlayerActor, 0, 0, 0, &kBoxRight, &kAbsent, 22},
    {600014, 14, &kMessageSpeaker, &kAbsent, &kAvatarSecond, 0, 0, 0, &kBoxLeft, &kAbsent, 22},
    {600015, 15, &kMessageSpeaker, &kAbsent, &kPlayerActor, 0, 0, 0, &kBoxRight, &kAbsent, 22},
    {600016, 16, &kMessageSpeaker, &kAbsent, &kAvatarSecond, 0, 0, 0, &kBoxLeft, &kAbsent, 22},
    {600017, 17, &kMessageSpeaker, &kAbsent, &kPlayerActor, 0, 0, 0, &kBoxRight, &kAbsent, 22},
    {600018, 18, &kMessageSpeaker, &kAbsent, &kAvatarSecond, 0, 0, 0, &kBoxLeft, &kAbsent, 22},
    {600019, 19, &kMessageSpeaker, &kAbsent, &kPlayerActor, 0, 0, 0, &kBoxRight, &kAbsent, 22},
    {600020, 20, &kMessageSpeaker, &kAbsent, &kAvatarSecond, 0, 0, 0, &kBoxLeft, &kAbsent, 22},
};
// One reward slot. Bundles and sets embed arrays of these, and SetTriple copies a slot into the
// numbered fields of the record.
struct RewardTripleRow
{
    // The id is kAbsent for kinds that are only an amount, such as gems, coins and stamina. With
    // kind also kAbsent and an amount of 0 the whole slot is empty.
    Text kind, id;
    // How many of the thing are given. For coins, gems and stamina it is the sum itself.
    int32_t amount;
};
// A named bundle of at most ten rewards. The slots are an array here, while the record has
// separate fields ending in 1 to 10, and RewardBundleTable::Init does the translation.
struct RewardBundleRow
{
    int32_t id, number;
    Text nameKey;
    // The size is tied to the loop bound in RewardBundleTable::Init and to the ten cases in
    // SetTriple. All three have to change together if a bundle is to hold more.
    RewardTripleRow rewards[10];
};
// Used slots come first and the rest are written out as empty. They cannot simply be left off: the
// missing elements would be null Text pointers and not &kAbsent, and Init passes every slot to
// RowText. Bundle 8 uses seven slots, bundles 5, 6, 9, 10 and 15 use none but are still added, and
// bundle 12 gives the same item in three slots of 1 each, so slots may repeat.
constexpr RewardBundleRow kRewardBundleRows[] = {
    {905001, 1, &kBundle01, {{&kKindMaterial, &kMat220040, 200}, {&kKindItem, &kItem203019, 1}, {&kKindItem, &kItem203025, 1}, {&kKindItem, &kItem203026, 1}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}}},
    {905002, 2, &kBundle02, {{&kKindItem, &kItem203028, 1}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}}},
    {905003, 3, &kBundle03, {{&kKindGem, &kAbsent, 250}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}}},
    {905004, 4, &kBundle04, {{&kKindGem, &kAbsent, 50}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}}},
    {905005, 5, &kBundle05, {{&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}}},
    {905006, 6, &kBundle06, {{&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}}},
    {905007, 7, &kBundle07, {{&kKindStamina, &kAbsent, 10}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}}},
    {905008, 8, &kBundle08, {{&kKindStamina, &kAbsent, 3}, {&kKindCoin, &kAbsent, 30000}, {&kKindMaterial, &kMat220041, 3}, {&kKindMaterial, &kMat220042, 3}, {&kKindMaterial, &kMat220043, 3}, {&kKindMaterial, &kMat220044, 3}, {&kKindMaterial, &kMat220045, 3}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}}},
    {905009, 9, &kBundle09, {{&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}}},
    {905010, 10, &kBundle10, {{&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}}},
    {905011, 11, &kBundle11, {{&kKindItem, &kItem203029, 1}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}}},
    {905012, 12, &kBundle12, {{&kKindItem, &kItem203030, 1}, {&kKindItem, &kItem203030, 1}, {&kKindItem, &kItem203030, 1}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}}},
    {905013, 13, &kBundle13, {{&kKindMaterial, &kMat220041, 10}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}}},
    {905014, 14, &kBundle14, {{&kKindMaterial, &kMat220050, 50}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}}},
    {905015, 15, &kBundle15, {{&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}}},
    {905016, 16, &kBundle16, {{&kKindMaterial, &kMat220051, 10}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}}},
    {905017, 17, &kBundle17, {{&kKindMaterial, &kMat220052, 10}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}, {&kAbsent, &kAbsent, 0}}},
};
// A named set of five rewards with a set number of its own. It differs from a bundle in the number
// of slots and in setNo.
struct RewardSetRow
{
    int32_t id, number;
    Text nameKey;
    // Equal to number in both rows, but a column of its own that is copied to the record
    // separately.
    int32_t setNo;
    // Matches the loop bound in RewardSetTable::Init and the five cases of its SetTriple; the
    // three go together.
    RewardTripleRow rewards[5];
};
// Both sets fill all five slots. The coin slot of set 2 has kAbsent as its id since coins need
// only the amount. The equipment slot of set 1 names a pool and not a single piece.
constexpr RewardSetRow kRewardSetRows[] = {
    {620001, 1, &kRewardSet1, 1, {{&kKindItem, &kItem203031, 1}, {&kKindItem, &kItem203025, 1}, {&kKindEquipmentPool, &kEquipPool66, 1}, {&kKindCharacter1, &kChar67, 1}, {&kKindCharacter1, &kChar68, 1}}},
    {620002, 2, &kRewardSet2, 2, {{&kKindItem, &kItem203016, 1}, {&kKindCharacter1, &kChar71, 1}, {&kKindCoin, &kAbsent, 20000}, {&kKindItem, &kItem203025, 1}, {&kKindCharacter1, &kChar72, 1}}},
};
// One exchange offer: what is given, how much of it and at what price. The same goods appear in
// many rows with different amounts and discounts, so the reward alone does not identify an offer,
// only id, number or entryKey do.
struct EventEntryRow
{
    int32_t id, number;
    Text entryKey;
    // Shared by the three rows that have the same goods and discount, and smaller the higher the
    // discount is.
    int32_t value1;
    // Stamina has no id of its own, so those rows have kAbsent in rewardId. Material and item rows
    // always name one.
    Text rewardKind, rewardId;
    // price is what remains after the discount, for the whole rewardAmount and not for one piece.
    // discountPercent must not be taken off it again.
    int32_t rewardAmount, price, discountPercent;
};
// Twenty goods with twelve rows each: discounts of 10, 20, 30 and 40 percent, three rows apiece.
// The price is the full price * (100 - discountPercent) / 100, so ten of kMat220001 at a full
// price of 1000 cost 900, 800, 700 and 600. Price and percentage must be edited together to keep
// this true. Within a block value1 falls in the ratio 38 : 20 : 7 : 1, for example 1900, 1000,
// 350, 50. For items the amount stays 1, so three rows in a run differ only in id, number and key.
constexpr EventEntryRow kEventEntryRows[] = {
    {920001, 1, &kExchange001, 1900, &kKindMaterial, &kMat220001, 10, 900, 10},
    {920002, 2, &kExchange002, 1900, &kKindMaterial, &kMat220001, 20, 1800, 10},
    {920003, 3, &kExchange003, 1900, &kKindMaterial, &kMat220001, 30, 2700, 10},
    {920004, 4, &kExchange004, 1000, &kKindMaterial, &kMat220001, 10, 800, 20},
    {920005, 5, &kExchange005, 1000, &kKindMaterial, &kMat220001, 20, 1600, 20},
    {920006, 6, &kExchange006, 1000, &kKindMaterial, &kMat220001, 30, 2400, 20},
    {920007, 7, &kExchange007, 350, &kKindMaterial, &kMat220001, 10, 700, 30},
    {920008, 8, &kExchange008, 350, &kKindMaterial, &kMat220001, 20, 1400, 30},
    {920009, 9, &kExchange009, 350, &kKindMaterial, &kMat220001, 30, 2100, 30},
    {920010, 10, &kExchange010, 50, &kKindMaterial, &kMat220001, 10, 600, 40},
    {920011, 11, &kExchange011, 50, &kKindMaterial, &kMat220001, 20, 1200, 40},
    {920012, 12, &kExchange012, 50, &kKindMaterial, &kMat220001, 30, 1800, 40},
    {920013, 13, &kExchange013, 5700, &kKindStamina, &kAbsent, 10, 900, 10},
    {920014, 14, &kExchange014, 5700, &kKindStamina, &kAbsent, 20, 1800, 10},
    {920015, 15, &kExchange015, 5700, &kKindStamina, &kAbsent, 30, 2700, 10},
    {920016, 16, &kExchange016, 3000, &kKindStamina, &kAbsent, 10, 800, 20},
    {920017, 17, &kExchange017, 3000, &kKindStamina, &kAbsent, 20, 1600, 20},
    {920018, 18, &kExchange018, 3000, &kKindStamina, &kAbsent, 30, 2400, 20},
    {920019, 19, &kExchange019, 1050, &kKindStamina, &kAbsent, 10, 700, 30},
    {920020, 20, &kExchange020, 1050, &kKindStamina, &kAbsent, 20, 1400, 30},
    {920021, 21, &kExchange021, 1050, &kKindStamina, &kAbsent, 30, 2100, 30},
    {920022, 22, &kExchange022, 150, &kKindStamina, &kAbsent, 10, 600, 40},
    {920023, 23, &kExchange023, 150, &kKindStamina, &kAbsent, 20, 1200, 40},
    {920024, 24, &kExchange024, 150, &kKindStamina, &kAbsent, 30, 1800, 40},
    {920025, 25, &kExchange025, 1900, &kKindMaterial, &kMat220002, 5, 450, 10},
    {920026, 26, &kExchange026, 1900, &kKindMaterial, &kMat220002, 10, 900, 10},
    {920027, 27, &kExchange027, 1900, &kKindMaterial, &kMat220002, 15, 1350, 10},
    {920028, 28, &kExchange028, 1000, &kKindMaterial, &kMat220002, 5, 400, 20},
    {920029, 29, &kExchange029, 1000, &kKindMaterial, &kMat220002, 10, 800, 20},
    {920030, 30, &kExchange030, 1000, &kKindMaterial, &kMat220002, 15, 1200, 20},
    {920031, 31, &kExchange031, 350, &kKindMaterial, &kMat220002, 5, 350, 30},
    {920032, 32, &kExchange032, 350, &kKindMaterial, &kMat220002, 10, 700, 30},
    {920033, 33, &kExchange033, 350, &kKindMaterial, &kMat220002, 15, 1050, 30},
    {920034, 34, &kExchange034, 50, &kKindMaterial, &kMat220002, 5, 300, 40},
    {920035, 35, &kExchange035, 50, &kKindMaterial, &kMat220002, 10, 600, 40},
    {920036, 36, &kExchange036, 50, &kKindMaterial, &kMat220002, 15, 900, 40},
    {920037, 37, &kExchange037, 3800, &kKindMaterial, &kMat220098, 50, 1125, 10},
    {920038, 38, &kExchange038, 3800, &kKindMaterial, &kMat220098, 100, 2250, 10},
    {920039, 39, &kExchange039, 3800, &kKindMaterial, &kMat220098, 150, 3375, 10},
    {920040, 40, &kExchange040, 2000, &kKindMaterial, &kMat220098, 50, 1000, 20},
    {920041, 41, &kExchange041, 2000, &kKindMaterial, &kMat220098, 100, 2000, 20},
    {920042, 42, &kExchange042, 2000, &kKindMaterial, &kMat220098, 150, 3000, 20},
    {920043, 43, &kExchange043, 700, &kKindMaterial, &kMat220098, 50, 875, 30},
    {920044, 44, &kExchange044, 700, &kKindMaterial, &kMat220098, 100, 1750, 30},
    {920045, 45, &kExchange045, 700, &kKindMaterial, &kMat220098, 150, 2625, 30},
    {920046, 46, &kExchange046, 100, &kKindMaterial, &kMat220098, 50, 750, 40},
    {920047, 47, &kExchange047, 100, &kKindMaterial, &kMat220098, 100, 1500, 40},
    {920048, 48, &kExchange048, 100, &kKindMaterial, &kMat220098, 150, 2250, 40},
    {920049, 49, &kExchange049, 3800, &kKindMaterial, &kMat220099, 50, 225, 10},
    {920050, 50, &kExchange050, 3800, &kKindMaterial, &kMat220099, 100, 450, 10},
    {920051, 51, &kExchange051, 3800, &kKindMaterial, &kMat220099, 150, 675, 10},
    {920052, 52, &kExchange052, 2000, &kKindMaterial, &kMat220099, 50, 200, 20},
    {920053, 53, &kExchange053, 2000, &kKindMaterial, &kMat220099, 100, 400, 20},
    {920054, 54, &kExchange054, 2000, &kKindMaterial, &kMat220099, 150, 600, 20},
    {920055, 55, &kExchange055, 700, &kKindMaterial, &kMat220099, 50, 175, 30},
    {920056, 56, &kExchange056, 700, &kKindMaterial, &kMat220099, 100, 350, 30},
    {920057, 57, &kExchange057, 700, &kKindMaterial, &kMat220099, 150, 525, 30},
    {920058, 58, &kExchange058, 100, &kKindMaterial, &kMat220099, 50, 150, 40},
    {920059, 59, &kExchange059, 100, &kKindMaterial, &kMat220099, 100, 300, 40},
    {920060, 60, &kExchange060, 100, &kKindMaterial, &kMat220099, 150, 450, 40},
    {920061, 61, &kExchange061, 3800, &kKindMaterial, &kMat220100, 50, 45, 10},
    {920062, 62, &kExchange062, 3800, &kKindMaterial, &kMat220100, 100, 90, 10},
    {920063, 63, &kExchange063, 3800, &kKindMaterial, &kMat220100, 150, 135, 10},
    {920064, 64, &kExchange064, 2000, &kKindMaterial, &kMat220100, 50, 40, 20},
    {920065, 65, &kExchange065, 2000, &kKindMaterial, &kMat220100, 100, 80, 20},
    {920066, 66, &kExchange066, 2000, &kKindMaterial, &kMat220100, 150, 120, 20},
    {920067, 67, &kExchange067, 700, &kKindMaterial, &kMat220100, 50, 35, 30},
    {920068, 68, &kExchange068, 700, &kKindMaterial, &kMat220100, 100, 70, 30},
    {920069, 69, &kExchange069, 700, &kKindMaterial, &kMat220100, 150, 105, 30},
    {920070, 70, &kExchange070, 100, &kKindMaterial, &kMat220100, 50, 30, 40},
    {920071, 71, &kExchange071, 100, &kKindMaterial, &kMat220100, 100, 60, 40},
    {920072, 72, &kExchange072, 100, &kKindMaterial, &kMat220100, 150, 90, 40},
    {920073, 73, &kExchange073, 1900, &kKindMaterial, &kMat220003, 5, 900, 10},
    {920074, 74, &kExchange074, 1900, &kKindMaterial, &kMat220003, 10, 1800, 10},
    {920075, 75, &kExchange075, 1900, &kKindMaterial, &kMat220003, 15, 2700, 10},
    {920076, 76, &kExchange076, 1000, &kKindMaterial, &kMat220003, 5, 800, 20},
    {920077, 77, &kExchange077, 1000, &kKindMaterial, &kMat220003, 10, 1600, 20},
    {920078, 78, &kExchange078, 1000, &kKindMaterial, &kMat220003, 15, 2400, 20},
    {920079, 79, &kExchange079, 350, &kKindMaterial, &kMat220003, 5, 700, 30},
    {920080, 80, &kExchange080, 350, &kKindMaterial, &kMat220003, 10, 1400, 30},
    {920081, 81, &kExchange081, 350, &kKindMaterial, &kMat220003, 15, 2100, 30},
    {920082, 82, &kExchange082, 50, &kKindMaterial, &kMat220003, 5, 600, 40},
    {920083, 83, &kExchange083, 50, &kKindMaterial, &kMat220003, 10, 1200, 40},
    {920084, 84, &kExchange084, 50, &kKindMaterial, &kMat220003, 15, 1800, 40},
    {920085, 85, &kExchange085, 1900, &kKindMaterial, &kMat220006, 5, 900, 10},
    {920086, 86, &kExchange086, 1900, &kKindMaterial, &kMat220006, 10, 1800, 10},
    {920087, 87, &kExchange087, 1900, &kKindMaterial, &kMat220006, 15, 2700, 10},
    {920088, 88, &kExchange088, 1000, &kKindMaterial, &kMat220006, 5, 800, 20},
    {920089, 89, &kExchange089, 1000, &kKindMaterial, &kMat220006, 10, 1600, 20},
    {920090, 90, &kExchange090, 1000, &kKindMaterial, &kMat220006, 15, 2400, 20},
    {920091, 91, &kExchange091, 350, &kKindMaterial, &kMat220006, 5, 700, 30},
    {920092, 92, &kExchange092, 350, &kKindMaterial, &kMat220006, 10, 1400, 30},
    {920093, 93, &kExchange093, 350, &kKindMaterial, &kMat220006, 15, 2100, 30},
    {920094, 94, &kExchange094, 50, &kKindMaterial, &kMat220006, 5, 600, 40},
    {920095, 95, &kExchange095, 50, &kKindMaterial, &kMat220006, 10, 1200, 40},
    {920096, 96, &kExchange096, 50, &kKindMaterial, &kMat220006, 15, 1800, 40},
    {920097, 97, &kExchange097, 1900, &kKindMaterial, &kMat220007, 5, 900, 10},
    {920098, 98, &kExchange098, 1900, &kKindMaterial, &kMat220007, 10, 1800, 10},
    {920099, 99, &kExchange099, 1900, &kKindMaterial, &kMat220007, 15, 2700, 10},
    {920100, 100, &kExchange100, 1000, &kKindMaterial, &kMat220007, 5, 800, 20},
    {920101, 101, &kExchange101, 1000, &kKindMaterial, &kMat220007, 10, 1600, 20},
    {920102, 102, &kExchange102, 1000, &kKindMaterial, &kMat220007, 15, 2400, 20},
    {920103, 103, &kExchange103, 350, &kKindMaterial, &kMat220007, 5, 700, 30},
    {920104, 104, &kExchange104, 350, &kKindMaterial, &kMat220007, 10, 1400, 30},
    {920105, 105, &kExchange105, 350, &kKindMaterial, &kMat220007, 15, 2100, 30},
    {920106, 106, &kExchange106, 50, &kKindMaterial, &kMat220007, 5, 600, 40},
    {920107, 107, &kExchange107, 50, &kKindMaterial, &kMat220007, 10, 1200, 40},
    {920108, 108, &kExchange108, 50, &kKindMaterial, &kMat220007, 15, 1800, 40},
    {920109, 109, &kExchange109, 950, &kKindItem, &kItem203027, 1, 900, 10},
    {920110, 110, &kExchange110, 950, &kKindItem, &kItem203027, 1, 900, 10},
    {920111, 111, &kExchange111, 950, &kKindItem, &kItem203027, 1, 900, 10},
    {920112, 112, &kExchange112, 500, &kKindItem, &kItem203027, 1, 800, 20},
    {920113, 113, &kExchange113, 500, &kKindItem, &kItem203027, 1, 800, 20},
    {920114, 114, &kExchange114, 500, &kKindItem, &kItem203027, 1, 800, 20},
    {920115, 115, &kExchange115, 175, &kKindItem, &kItem203027, 1, 700, 30},
    {920116, 116, &kExchange116, 175, &kKindItem, &kItem203027, 1, 700, 30},
    {920117, 117, &kExchange117, 175, &kKindItem, &kItem203027, 1, 700, 30},
    {920118, 118, &kExchange118, 25, &kKindItem, &kItem203027, 1, 600, 40},
    {920119, 119, &kExchange119, 25, &kKindItem, &kItem203027, 1, 600, 40},
    {920120, 120, &kExchange120, 25, &kKindItem, &kItem203027, 1, 600, 40},
    {920121, 121, &kExchange121, 3800, &kKindMaterial, &kMat220101, 10, 900, 10},
    {920122, 122, &kExchange122, 3800, &kKindMaterial, &kMat220101, 15, 1350, 10},
    {920123, 123, &kExchange123, 3800, &kKindMaterial, &kMat220101, 20, 1800, 10},
    {920124, 124, &kExchange124, 2000, &kKindMaterial, &kMat220101, 10, 800, 20},
    {920125, 125, &kExchange125, 2000, &kKindMaterial, &kMat220101, 15, 1200, 20},
    {920126, 126, &kExchange126, 2000, &kKindMaterial, &kMat220101, 20, 1600, 20},
    {920127, 127, &kExchange127, 700, &kKindMaterial, &kMat220101, 10, 700, 30},
    {920128, 128, &kExchange128, 700, &kKindMaterial, &kMat220101, 15, 1050, 30},
    {920129, 129, &kExchange129, 700, &kKindMaterial, &kMat220101, 20, 1400, 30},
    {920130, 130, &kExchange130, 100, &kKindMaterial, &kMat220101, 10, 600, 40},
    {920131, 131, &kExchange131, 100, &kKindMaterial, &kMat220101, 15, 900, 40},
    {920132, 132, &kExchange132, 100, &kKindMaterial, &kMat220101, 20, 1200, 40},
    {920133, 133, &kExchange133, 3800, &kKindMaterial, &kMat220102, 10, 1800, 10},
    {920134, 134, &kExchange134, 3800, &kKindMaterial, &kMat220102, 15, 2700, 10},
    {920135, 135, &kExchange135, 3800, &kKindMaterial, &kMat220102, 20, 3600, 10},
    {920136, 136, &kExchange136, 2000, &kKindMaterial, &kMat220102, 10, 1600, 20},
    {920137, 137, &kExchange137, 2000, &kKindMaterial, &kMat220102, 15, 2400, 20},
    {920138, 138, &kExchange138, 2000, &kKindMaterial, &kMat220102, 20, 3200, 20},
    {920139, 139, &kExchange139, 700, &kKindMaterial, &kMat220102, 10, 1400, 30},
    {920140, 140, &kExchange140, 700, &kKindMaterial, &kMat220102, 15, 2100, 30},
    {920141, 141, &kExchange141, 700, &kKindMaterial, &kMat220102, 20, 2800, 30},
    {920142, 142, &kExchange142, 100, &kKindMaterial, &kMat220102, 10, 1200, 40},
    {920143, 143, &kExchange143, 100, &kKindMaterial, &kMat220102, 15, 1800, 40},
    {920144, 144, &kExchange144, 100, &kKindMaterial, &kMat220102, 20, 2400, 40},
    {920145, 145, &kExchange145, 950, &kKindItem, &kItem203082, 1, 900, 10},
    {920146, 146, &kExchange146, 950, &kKindItem, &kItem203082, 1, 900, 10},
    {920147, 147, &kExchange147, 950, &kKindItem, &kItem203082, 1, 900, 10},
    {920148, 148, &kExchange148, 500, &kKindItem, &kItem203082, 1, 800, 20},
    {920149, 149, &kExchange149, 500, &kKindItem, &kItem203082, 1, 800, 20},
    {920150, 150, &kExchange150, 500, &kKindItem, &kItem203082, 1, 800, 20},
    {920151, 151, &kExchange151, 175, &kKindItem, &kItem203082, 1, 700, 30},
    {920152, 152, &kExchange152, 175, &kKindItem, &kItem203082, 1, 700, 30},
    {920153, 153, &kExchange153, 175, &kKindItem, &kItem203082, 1, 700, 30},
    {920154, 154, &kExchange154, 25, &kKindItem, &kItem203082, 1, 600, 40},
    {920155, 155, &kExchange155, 25, &kKindItem, &kItem203082, 1, 600, 40},
    {920156, 156, &kExchange156, 25, &kKindItem, &kItem203082, 1, 600, 40},
    {920157, 157, &kExchange157, 950, &kKindMaterial, &kMat220107, 4, 3600, 10},
    {920158, 158, &kExchange158, 950, &kKindMaterial, &kMat220107, 7, 6300, 10},
    {920159, 159, &kExchange159, 950, &kKindMaterial, &kMat220107, 10, 9000, 10},
    {920160, 160, &kExchange160, 500, &kKindMaterial, &kMat220107, 4, 3200, 20},
    {920161, 161, &kExchange161, 500, &kKindMaterial, &kMat220107, 7, 5600, 20},
    {920162, 162, &kExchange162, 500, &kKindMaterial, &kMat220107, 10, 8000, 20},
    {920163, 163, &kExchange163, 175, &kKindMaterial, &kMat220107, 4, 2800, 30},
    {920164, 164, &kExchange164, 175, &kKindMaterial, &kMat220107, 7, 4900, 30},
    {920165, 165, &kExchange165, 175, &kKindMaterial, &kMat220107, 10, 7000, 30},
    {920166, 166, &kExchange166, 25, &kKindMaterial, &kMat220107, 4, 2400, 40},
    {920167, 167, &kExchange167, 25, &kKindMaterial, &kMat220107, 7, 4200, 40},
    {920168, 168, &kExchange168, 25, &kKindMaterial, &kMat220107, 10, 6000, 40},
    {920169, 169, &kExchange169, 3800, &kKindMaterial, &kMat220008, 4, 720, 10},
    {920170, 170, &kExchange170, 3800, &kKindMaterial, &kMat220008, 7, 1260, 10},
    {920171, 171, &kExchange171, 3800, &kKindMaterial, &kMat220008, 10, 1800, 10},
    {920172, 172, &kExchange172, 2000, &kKindMaterial, &kMat220008, 4, 640, 20},
    {920173, 173, &kExchange173, 2000, &kKindMaterial, &kMat220008, 7, 1120, 20},
    {920174, 174, &kExchange174, 2000, &kKindMaterial, &kMat220008, 10, 1600, 20},
    {920175, 175, &kExchange175, 700, &kKindMaterial, &kMat220008, 4, 560, 30},
    {920176, 176, &kExchange176, 700, &kKindMaterial, &kMat220008, 7, 980, 30},
    {920177, 177, &kExchange177, 700, &kKindMaterial, &kMat220008, 10, 1400, 30},
    {920178, 178, &kExchange178, 100, &kKindMaterial, &kMat220008, 4, 480, 40},
    {920179, 179, &kExchange179, 100, &kKindMaterial, &kMat220008, 7, 840, 40},
    {920180, 180, &kExchange180, 100, &kKindMaterial, &kMat220008, 10, 1200, 40},
    {920181, 181, &kExchange181, 3800, &kKindMaterial, &kMat220009, 4, 144, 10},
    {920182, 182, &kExchange182, 3800, &kKindMaterial, &kMat220009, 7, 252, 10},
    {920183, 183, &kExchange183, 3800, &kKindMaterial, &kMat220009, 10, 360, 10},
    {920184, 184, &kExchange184, 2000, &kKindMaterial, &kMat220009, 4, 128, 20},
    {920185, 185, &kExchange185, 2000, &kKindMaterial, &kMat220009, 7, 224, 20},
    {920186, 186, &kExchange186, 2000, &kKindMaterial, &kMat220009, 10, 320, 20},
    {920187, 187, &kExchange187, 700, &kKindMaterial, &kMat220009, 4, 112, 30},
    {920188, 188, &kExchange188, 700, &kKindMaterial, &kMat220009, 7, 196, 30},
    {920189, 189, &kExchange189, 700, &kKindMaterial, &kMat220009, 10, 280, 30},
    {920190, 190, &kExchange190, 100, &kKindMaterial, &kMat220009, 4, 96, 40},
    {920191, 191, &kExchange191, 100, &kKindMaterial, &kMat220009, 7, 168, 40},
    {920192, 192, &kExchange192, 100, &kKindMaterial, &kMat220009, 10, 240, 40},
    {920193, 193, &kExchange193, 950, &kKindMaterial, &kMat220004, 5, 450, 10},
    {920194, 194, &kExchange194, 950, &kKindMaterial, &kMat220004, 10, 900, 10},
    {920195, 195, &kExchange195, 950, &kKindMaterial, &kMat220004, 15, 1350, 10},
    {920196, 196, &kExchange196, 500, &kKindMaterial, &kMat220004, 5, 400, 20},
    {920197, 197, &kExchange197, 500, &kKindMaterial, &kMat220004, 10, 800, 20},
    {920198, 198, &kExchange198, 500, &kKindMaterial, &kMat220004, 15, 1200, 20},
    {920199, 199, &kExchange199, 175, &kKindMaterial, &kMat220004, 5, 350, 30},
    {920200, 200, &kExchange200, 175, &kKindMaterial, &kMat220004, 10, 700, 30},
    {920201, 201, &kExchange201, 175, &kKindMaterial, &kMat220004, 15, 1050, 30},
    {920202, 202, &kExchange202, 25, &kKindMaterial, &kMat220004, 5, 300, 40},
    {920203, 203, &kExchange203, 25, &kKindMaterial, &kMat220004, 10, 600, 40},
    {920204, 204, &kExchange204, 25, &kKindMaterial, &kMat220004, 15, 900, 40},
    {920205, 205, &kExchange205, 1900, &kKindMaterial, &kMat220020, 500, 900, 10},
    {920206, 206, &kExchange206, 1900, &kKindMaterial, &kMat220020, 750, 1350, 10},
    {920207, 207, &kExchange207, 1900, &kKindMaterial, &kMat220020, 1000, 1800, 10},
    {920208, 208, &kExchange208, 1000, &kKindMaterial, &kMat220020, 500, 800, 20},
    {920209, 209, &kExchange209, 1000, &kKindMaterial, &kMat220020, 750, 1200, 20},
    {920210, 210, &kExchange210, 1000, &kKindMaterial, &kMat220020, 1000, 1600, 20},
    {920211, 211, &kExchange211, 350, &kKindMaterial, &kMat220020, 500, 700, 30},
    {920212, 212, &kExchange212, 350, &kKindMaterial, &kMat220020, 750, 1050, 30},
    {920213, 213, &kExchange213, 350, &kKindMaterial, &kMat220020, 1000, 1400, 30},
    {920214, 214, &kExchange214, 50, &kKindMaterial, &kMat220020, 500, 600, 40},
    {920215, 215, &kExchange215, 50, &kKindMaterial, &kMat220020, 750, 900, 40},
    {920216, 216, &kExchange216, 50, &kKindMaterial, &kMat220020, 1000, 1200, 40},
    {920217, 217, &kExchange217, 950, &kKindItem, &kItem203016, 1, 270, 10},
    {920218, 218, &kExchange218, 950, &kKindItem, &kItem203016, 1, 270, 10},
    {920219, 219, &kExchange219, 950, &kKindItem, &kItem203016, 1, 270, 10},
    {920220, 220, &kExchange220, 500, &kKindItem, &kItem203016, 1, 240, 20},
    {920221, 221, &kExchange221, 500, &kKindItem, &kItem203016, 1, 240, 20},
    {920222, 222, &kExchange222, 500, &kKindItem, &kItem203016, 1, 240, 20},
    {920223, 223, &kExchange223, 175, &kKindItem, &kItem203016, 1, 210, 30},
    {920224, 224, &kExchange224, 175, &kKindItem, &kItem203016, 1, 210, 30},
    {920225, 225, &kExchange225, 175, &kKindItem, &kItem203016, 1, 210, 30},
    {920226, 226, &kExchange226, 25, &kKindItem, &kItem203016, 1, 180, 40},
    {920227, 227, &kExchange227, 25, &kKindItem, &kItem203016, 1, 180, 40},
    {920228, 228, &kExchange228, 25, &kKindItem, &kItem203016, 1, 180, 40},
    {920229, 229, &kExchange229, 950, &kKindItem, &kItem203017, 1, 270, 10},
    {920230, 230, &kExchange230, 950, &kKindItem, &kItem203017, 1, 270, 10},
    {920231, 231, &kExchange231, 950, &kKindItem, &kItem203017, 1, 270, 10},
    {920232, 232, &kExchange232, 500, &kKindItem, &kItem203017, 1, 240, 20},
    {920233, 233, &kExchange233, 500, &kKindItem, &kItem203017, 1, 240, 20},
    {920234, 234, &kExchange234, 500, &kKindItem, &kItem203017, 1, 240, 20},
    {920235, 235, &kExchange235, 175, &kKindItem, &kItem203017, 1, 210, 30},
    {920236, 236, &kExchange236, 175, &kKindItem, &kItem203017, 1, 210, 30},
    {920237, 237, &kExchange237, 175, &kKindItem, &kItem203017, 1, 210, 30},
    {920238, 238, &kExchange238, 25, &kKindItem, &kItem203017, 1, 180, 40},
    {920239, 239, &kExchange239, 25, &kKindItem, &kItem203017, 1, 180, 40},
    {920240, 240, &kExchange240, 25, &kKindItem, &kItem203017, 1, 180, 40},
};
// The texts of the feature nodes, declared roughly in the order in which the rows first use them,
// which is why the numbers jump. A bonus text may serve several nodes: node_bonus_01 is used by
// the nodes numbered 1, 7, 14, 24 and 34.
GAME_ROW_TEXT(kNodeBonus01, u"node_bonus_01");
// The key3 of an ordinary node. Rows with this text have kAbsent in key4.
GAME_ROW_TEXT(kNodeKey3a, u"node_plain");
GAME_ROW_TEXT(kNodeIcon01, u"icon_node_01");
GAME_ROW_TEXT(kNodeBonus03, u"node_bonus_03");
GAME_ROW_TEXT(kNodeIcon02, u"icon_node_02");
GAME_ROW_TEXT(kNodeBonus05, u"node_bonus_05");
GAME_ROW_TEXT(kNodeIcon04, u"icon_node_04");
GAME_ROW_TEXT(kNodeBonus06, u"node_bonus_06");
GAME_ROW_TEXT(kNodeIcon05, u"icon_node_05");
GAME_ROW_TEXT(kNodeBonus07, u"node_bonus_07");
GAME_ROW_TEXT(kNodeIcon06, u"icon_node_06");
GAME_ROW_TEXT(kNodeIcon07, u"icon_node_07");
GAME_ROW_TEXT(kNodeBonus02, u"node_bonus_02");
// Used in place of a numbered icon by all five nodes with node_bonus_02, those numbered 8, 15, 25,
// 35 and 40. That is why there are no icon texts with these numbers.
GAME_ROW_TEXT(kNodeIconShared, u"icon_node_bonus");
GAME_ROW_TEXT(kNodeBonus08, u"node_bonus_08");
GAME_ROW_TEXT(kNodeIcon09, u"icon_node_09");
GAME_ROW_TEXT(kNodeBonus09, u"node_bonus_09");
GAME_ROW_TEXT(kNodeIcon10, u"icon_node_10");
GAME_ROW_TEXT(kNodeBonus10, u"node_bonus_10");
GAME_ROW_TEXT(kNodeIcon11, u"icon_node_11");
GAME_ROW_TEXT(kNodeBonus04, u"node_bonus_04");
GAME_ROW_TEXT(kNodeIcon03, u"icon_node_03");
GAME_ROW_TEXT(kNodeBonus11, u"node_bonus_11");
GAME_ROW_TEXT(kNodeIcon12, u"icon_node_12");
GAME_ROW_TEXT(kNodeBonus12, u"node_bonus_12");
GAME_ROW_TEXT(kNodeIcon13, u"icon_node_13");
GAME_ROW_TEXT(kNodeIcon14, u"icon_node_14");
GAME_ROW_TEXT(kNodeBonus13, u"node_bonus_13");
GAME_ROW_TEXT(kNodeIcon16, u"icon_node_16");
GAME_ROW_TEXT(kNodeBonus21, u"node_bonus_21");
// The key3 of the nine special nodes. These also have one of node_special_1 to node_special_3 in
// key4, three nodes for each.
GAME_ROW_TEXT(kNodeKey3b, u"node_special");
GAME_ROW_TEXT(kNodeKey4_1, u"node_special_1");
GAME_ROW_TEXT(kNodeIcon17, u"icon_node_17");
GAME_ROW_TEXT(kNodeBonus22, u"node_bonus_22");
GAME_ROW_TEXT(kNodeKey4_2, u"node_special_2");
GAME_ROW_TEXT(kNodeIcon18, u"icon_node_18");
GAME_ROW_TEXT(kNodeBonus23, u"node_bonus_23");
GAME_ROW_TEXT(kNodeKey4_3, u"node_special_3");
GAME_ROW_TEXT(kNodeIcon19, u"icon_node_19");
GAME_ROW_TEXT(kNodeBonus14, u"node_bonus_14");
GAME_ROW_TEXT(kNodeIcon20, u"icon_node_20");
GAME_ROW_TEXT(kNodeBonus15, u"node_bonus_15");
GAME_ROW_TEXT(kNodeIcon21, u"icon_node_21");
GAME_ROW_TEXT(kNodeIcon22, u"icon_node_22");
GAME_ROW_TEXT(kNodeIcon24, u"icon_node_24");
GAME_ROW_TEXT(kNodeIcon26, u"icon_node_26");
GAME_ROW_TEXT(kNodeIcon27, u"icon_node_27");
GAME_ROW_TEXT(kNodeIcon28, u"icon_node_28");
GAME_ROW_TEXT(kNodeIcon29, u"icon_node_29");
GAME_ROW_TEXT(kNodeIcon30, u"icon_node_30");
GAME_ROW_TEXT(kNodeBonus17, u"node_bonus_17");
GAME_ROW_TEXT(kNodeDiscount, u"node_discount");
GAME_ROW_TEXT(kNodeIcon31, u"icon_node_31");
GAME_ROW_TEXT(kNodeIcon32, u"icon_node_32");
GAME_ROW_TEXT(kNodeIcon33, u"icon_node_33");
GAME_ROW_TEXT(kNodeIcon34, u"icon_node_34");
GAME_ROW_TEXT(kNodeIcon36, u"icon_node_36");
GAME_ROW_TEXT(kNodeIcon38, u"icon_node_38");
GAME_ROW_TEXT(kNodeIcon39, u"icon_node_39");
GAME_ROW_TEXT(kNodeBonus18, u"node_bonus_18");
GAME_ROW_TEXT(kNodeIcon41, u"icon_node_41");
GAME_ROW_TEXT(kNodeBonus19, u"node_bonus_19");
GAME_ROW_TEXT(kNodeIcon42, u"icon_node_42");
GAME_ROW_TEXT(kNodeIcon43, u"icon_node_43");
GAME_ROW_TEXT(kNodeBonus24, u"node_bonus_24");
GAME_ROW_TEXT(kNodeIcon44, u"icon_node_44");
GAME_ROW_TEXT(kNodeIcon45, u"icon_node_45");
GAME_ROW_TEXT(kNodeBonus25, u"node_bonus_25");
GAME_ROW_TEXT(kNodeIcon46, u"icon_node_46");
GAME_ROW_TEXT(kNodeIcon47, u"icon_node_47");
GAME_ROW_TEXT(kNodeBonus20, u"node_bonus_20");
GAME_ROW_TEXT(kNodeIcon49, u"icon_node_49");
GAME_ROW_TEXT(kNodeBonus27, u"node_bonus_27");
GAME_ROW_TEXT(kNodeIcon50, u"icon_node_50");
GAME_ROW_TEXT(kNodeIcon51, u"icon_node_51");
GAME_ROW_TEXT(kNodeBonus28, u"node_bonus_28");
GAME_ROW_TEXT(kNodeIcon52, u"icon_node_52");
GAME_ROW_TEXT(kNodeIcon53, u"icon_node_53");
GAME_ROW_TEXT(kNodeIcon54, u"icon_node_54");
GAME_ROW_TEXT(kNodeIcon55, u"icon_node_55");
GAME_ROW_TEXT(kNodeBonus29, u"node_bonus_29");
GAME_ROW_TEXT(kNodeIcon56, u"icon_node_56");
GAME_ROW_TEXT(kNodeIcon57, u"icon_node_57");
GAME_ROW_TEXT(kNodeIcon58, u"icon_node_58");
GAME_ROW_TEXT(kNodeIcon59, u"icon_node_59");
GAME_ROW_TEXT(kNodeBonus30, u"node_bonus_30");
GAME_ROW_TEXT(kNodeIcon60, u"icon_node_60");
GAME_ROW_TEXT(kNodeIcon61, u"icon_node_61");
GAME_ROW_TEXT(kNodeIcon62, u"icon_node_62");
GAME_ROW_TEXT(kNodeIcon63, u"icon_node_63");
// These last five serve the three rows at the end of the table, whose nodes are numbered 23, 37
// and 48 although their ids are the highest. The icon text goes by the node's number, not by its
// id.
GAME_ROW_TEXT(kNodeBonus16, u"node_bonus_16");
GAME_ROW_TEXT(kNodeIcon23, u"icon_node_23");
GAME_ROW_TEXT(kNodeIcon37, u"icon_node_37");
GAME_ROW_TEXT(kNodeBonus26, u"node_bonus_26");
GAME_ROW_TEXT(kNodeIcon48, u"icon_node_48");

// One node that can be unlocked and levelled. The row leaves out what is the same for all nodes or
// can be derived: FeatureUnlockTable::Init adds both cost kinds and the empty unlock id, and turns
// statKind into a name.
struct FeatureUnlockRow
{
    // Not in step with number: id 501003 is node 4 and id 501011 is node 3. Neither can be
    // computed from the other.
    int32_t id;
    Text bonusKey;
    // number runs from 1 to 63 over the table, each value once. In number order requiredLevel
    // never falls, from 1 at node 1 to 220 at node 63, so a node placed between two others should
    // keep within their levels.
    int32_t number, requiredLevel, statKind;
    // key3 marks the node as plain or special, and key4 is set only for special ones.
    Text key3, key4;
    // A node with maxLevel 1 has 0 for bonusPerLevel and costPerLevel, since there is no further
    // level to count. In all other rows bonusBase and bonusPerLevel are equal, for example 15 and
    // 15 in node 2. Both are stored, so a changed bonus has to be entered twice.
    int32_t maxLevel, bonusBase, bonusPerLevel;
    // The material that upgrades are paid with. It is kMat220009 except for nodes 42 and 53, which
    // take kMat220107 and have lower costs than their neighbours.
    Text costId;
    // costBase and costPerLevel count pieces of costId. unlockCost is in another currency, gems,
    // and must not be added to them.
    int32_t costBase, costPerLevel, unlockCost, value8;
    // Follows number, so node 4 has icon_node_04, apart from the nodes with the shared bonus icon.
    Text iconName;
};
// In id order; the screens go by number. statKind is the bonus kind whose name the node's statKey holds.
constexpr FeatureUnlockRow kFeatureUnlockRows[] = {
    {501001, &kNodeBonus01, 1, 1, 2, &kNodeKey3a, &kAbsent, 1, 8, 0, &kMat220009, 1, 0, 1, 1, &kNodeIcon01},
    {501002, &kNodeBonus03, 2, 5, 4, &kNodeKey3a, &kAbsent, 10, 15, 15, &kMat220009, 4, 2, 50, 2, &kNodeIcon02},
    {501003, &kNodeBonus05, 4, 10, 9, &kNodeKey3a, &kAbsent, 10, 10, 10, &kMat220009, 5, 2, 50, 4, &kNodeIcon04},
    {501004, &kNodeBonus06, 5, 15, 10, &kNodeKey3a, &kAbsent, 10, 50, 50, &kMat220009, 5, 2, 50, 5, &kNodeIcon05},
    {501005, &kNodeBonus07, 6, 20, 11, &kNodeKey3a, &kAbsent, 10, 20, 20, &kMat220009, 6, 2, 100, 6, &kNodeIcon06},
    {501006, &kNodeBonus01, 7, 25, 2, &kNodeKey3a, &kAbsent, 1, 8, 0, &kMat220009, 10, 0, 100, 7, &kNodeIcon07},
    {501007, &kNodeBonus02, 8, 25, 3, &kNodeKey3a, &kAbsent, 1, 20, 0, &kMat220009, 10, 0, 100, 24, &kNodeIconShared},
    {501008, &kNodeBonus08, 9, 30, 12, &kNodeKey3a, &kAbsent, 10, 30, 30, &kMat220009, 7, 2, 100, 8, &kNodeIcon09},
    {501009, &kNodeBonus09, 10, 40, 13, &kNodeKey3a, &kAbsent, 10, 40, 40, &kMat220009, 8, 2, 150, 9, &kNodeIcon10},
    {501010, &kNodeBonus10, 11, 50, 14, &kNodeKey3a, &kAbsent, 10, 100, 100, &kMat220009, 8, 2, 150, 10, &kNodeIcon11},
    {501011, &kNodeBonus04, 3, 5, 5, &kNodeKey3a, &kAbsent, 10, 8, 8, &kMat220009, 4, 2, 50, 3, &kNodeIcon03},
    {501012, &kNodeBonus11, 12, 60, 15, &kNodeKey3a, &kAbsent, 10, 1, 1, &kMat220009, 9, 4, 200, 11, &kNodeIcon12},
    {501013, &kNodeBonus12, 13, 70, 16, &kNodeKey3a, &kAbsent, 10, 2, 2, &kMat220009, 10, 4, 200, 12, &kNodeIcon13},
    {501014, &kNodeBonus01, 14, 75, 2, &kNodeKey3a, &kAbsent, 1, 8, 0, &kMat220009, 20, 0, 200, 13, &kNodeIcon14},
    {501015, &kNodeBonus02, 15, 75, 3, &kNodeKey3a, &kAbsent, 1, 20, 0, &kMat220009, 20, 0, 200, 24, &kNodeIconShared},
    {501016, &kNodeBonus13, 16, 80, 17, &kNodeKey3a, &kAbsent, 10, 15, 15, &kMat220009, 11, 4, 250, 14, &kNodeIcon16},
    {501017, &kNodeBonus21, 17, 90, 35, &kNodeKey3b, &kNodeKey4_1, 10, 40, 40, &kMat220009, 12, 4, 250, 15, &kNodeIcon17},
    {501018, &kNodeBonus22, 18, 100, 27, &kNodeKey3b, &kNodeKey4_2, 10, 100, 100, &kMat220009, 12, 4, 300, 15, &kNodeIcon18},
    {501019, &kNodeBonus23, 19, 100, 6, &kNodeKey3b, &kNodeKey4_3, 10, 1, 1, &kMat220009, 13, 4, 300, 16, &kNodeIcon19},
    {501020, &kNodeBonus14, 20, 100, 1, &kNodeKey3a, &kAbsent, 10, 3, 3, &kMat220009, 13, 4, 300, 16, &kNodeIcon20},
    {501021, &kNodeBonus15, 21, 110, 18, &kNodeKey3a, &kAbsent, 10, 5, 5, &kMat220009, 14, 6, 300, 17, &kNodeIcon21},
    {501022, &kNodeBonus10, 22, 120, 14, &kNodeKey3a, &kAbsent, 10, 100, 100, &kMat220009, 15, 6, 350, 17, &kNodeIcon22},
    {501023, &kNodeBonus01, 24, 125, 2, &kNodeKey3a, &kAbsent, 1, 8, 0, &kMat220009, 30, 0, 350, 18, &kNodeIcon24},
    {501024, &kNodeBonus02, 25, 125, 3, &kNodeKey3a, &kAbsent, 1, 20, 0, &kMat220009, 30, 0, 350, 24, &kNodeIconShared},
    {501025, &kNodeBonus04, 26, 130, 5, &kNodeKey3a, &kAbsent, 10, 8, 8, &kMat220009, 17, 6, 350, 18, &kNodeIcon26},
    {501026, &kNodeBonus07, 27, 140, 11, &kNodeKey3a, &kAbsent, 10, 20, 20, &kMat220009, 17, 6, 400, 19, &kNodeIcon27},
    {501027, &kNodeBonus08, 28, 150, 12, &kNodeKey3a, &kAbsent, 10, 30, 30, &kMat220009, 18, 6, 400, 19, &kNodeIcon28},
    {501028, &kNodeBonus03, 29, 150, 4, &kNodeKey3a, &kAbsent, 10, 5, 5, &kMat220009, 18, 6, 400, 20, &kNodeIcon29},
    {501029, &kNodeBonus13, 30, 150, 17, &kNodeKey3a, &kAbsent, 10, 15, 15, &kMat220009, 19, 6, 400, 20, &kNodeIcon30},
    {501030, &kNodeDiscount, 31, 150, 30, &kNodeKey3a, &kAbsent, 10, 2, 2, &kMat220009, 20, 6, 400, 21, &kNodeIcon31},
    {501031, &kNodeBonus15, 32, 160, 18, &kNodeKey3a, &kAbsent, 10, 5, 5, &kMat220009, 21, 8, 450, 21, &kNodeIcon32},
    {501032, &kNodeBonus05, 33, 170, 9, &kNodeKey3a, &kAbsent, 10, 10, 10, &kMat220009, 22, 8, 450, 22, &kNodeIcon33},
    {501033, &kNodeBonus01, 34, 175, 2, &kNodeKey3a, &kAbsent, 1, 8, 0, &kMat220009, 40, 0, 450, 23, &kNodeIcon34},
    {501034, &kNodeBonus02, 35, 175, 3, &kNodeKey3a, &kAbsent, 1, 20, 0, &kMat220009, 40, 0, 450, 24, &kNodeIconShared},
    {501035, &kNodeBonus04, 36, 180, 5, &kNodeKey3a, &kAbsent, 10, 8, 8, &kMat220009, 25, 8, 500, 24, &kNodeIcon36},
    {501036, &kNodeBonus14, 38, 190, 1, &kNodeKey3a, &kAbsent, 10, 3, 3, &kMat220009, 27, 8, 500, 24, &kNodeIcon38},
    {501037, &kNodeBonus12, 39, 200, 16, &kNodeKey3a, &kAbsent, 10, 2, 2, &kMat220009, 28, 8, 550, 25, &kNodeIcon39},
    {501038, &kNodeBonus02, 40, 200, 3, &kNodeKey3a, &kAbsent, 1, 20, 0, &kMat220009, 50, 0, 550, 27, &kNodeIconShared},
    {501039, &kNodeBonus18, 41, 200, 31, &kNodeKey3a, &kAbsent, 10, 50, 50, &kMat220009, 30, 8, 550, 26, &kNodeIcon41},
    {501040, &kNodeBonus19, 42, 200, 32, &kNodeKey3a, &kAbsent, 10, 1, 1, &kMat220107, 2, 2, 550, 27, &kNodeIcon42},
    {501041, &kNodeBonus07, 43, 201, 11, &kNodeKey3a, &kAbsent, 10, 20, 20, &kMat220009, 34, 10, 1000, 27, &kNodeIcon43},
    {501042, &kNodeBonus24, 44, 202, 7, &kNodeKey3b, &kNodeKey4_1, 10, 2, 2, &kMat220009, 35, 11, 1200, 28, &kNodeIcon44},
    {501043, &kNodeBonus11, 45, 203, 15, &kNodeKey3a, &kAbsent, 10, 1, 1, &kMat220009, 36, 12, 1400, 29, &kNodeIcon45},
    {501044, &kNodeBonus25, 46, 204, 2, &kNodeKey3b, &kNodeKey4_2, 10, 15, 15, &kMat220009, 37, 13, 1600, 30, &kNodeIcon46},
    {501045, &kNodeBonus06, 47, 205, 10, &kNodeKey3a, &kAbsent, 10, 50, 50, &kMat220009, 38, 14, 1800, 31, &kNodeIcon47},
    {501046, &kNodeBonus20, 49, 206, 33, &kNodeKey3b, &kNodeKey4_3, 10, 30, 30, &kMat220009, 40, 15, 2000, 33, &kNodeIcon49},
    {501047, &kNodeBonus27, 50, 207, 4, &kNodeKey3a, &kAbsent, 5, 1, 1, &kMat220009, 41, 16, 2200, 34, &kNodeIcon50},
    {501048, &kNodeBonus08, 51, 208, 12, &kNodeKey3a, &kAbsent, 10, 30, 30, &kMat220009, 42, 17, 2400, 35, &kNodeIcon51},
    {501049, &kNodeBonus28, 52, 209, 5, &kNodeKey3a, &kAbsent, 10, 8, 8, &kMat220009, 43, 18, 2600, 36, &kNodeIcon52},
    {501050, &kNodeBonus19, 53, 210, 32, &kNodeKey3a, &kAbsent, 10, 20, 20, &kMat220107, 22, 2, 2800, 37, &kNodeIcon53},
    {501051, &kNodeBonus09, 54, 211, 13, &kNodeKey3a, &kAbsent, 10, 40, 40, &kMat220009, 45, 20, 3000, 38, &kNodeIcon54},
    {501052, &kNodeBonus07, 55, 212, 11, &kNodeKey3a, &kAbsent, 10, 20, 20, &kMat220009, 46, 21, 3200, 39, &kNodeIcon55},
    {501053, &kNodeBonus29, 56, 213, 9, &kNodeKey3b, &kNodeKey4_1, 10, 10, 10, &kMat220009, 47, 22, 3400, 40, &kNodeIcon56},
    {501054, &kNodeDiscount, 57, 214, 30, &kNodeKey3a, &kAbsent, 10, 1, 1, &kMat220009, 48, 23, 3600, 41, &kNodeIcon57},
    {501055, &kNodeBonus20, 58, 215, 33, &kNodeKey3b, &kNodeKey4_2, 10, 30, 30, &kMat220009, 49, 24, 3800, 42, &kNodeIcon58},
    {501056, &kNodeBonus10, 59, 216, 14, &kNodeKey3a, &kAbsent, 10, 100, 100, &kMat220009, 50, 25, 4000, 43, &kNodeIcon59},
    {501057, &kNodeBonus30, 60, 217, 10, &kNodeKey3b, &kNodeKey4_3, 10, 50, 50, &kMat220009, 51, 26, 4200, 44, &kNodeIcon60},
    {501058, &kNodeBonus08, 61, 218, 12, &kNodeKey3a, &kAbsent, 10, 30, 30, &kMat220009, 52, 27, 4400, 45, &kNodeIcon61},
    {501059, &kNodeBonus18, 62, 219, 31, &kNodeKey3a, &kAbsent, 10, 50, 50, &kMat220009, 53, 28, 4600, 46, &kNodeIcon62},
    {501060, &kNodeBonus07, 63, 220, 11, &kNodeKey3a, &kAbsent, 10, 50, 50, &kMat220009, 54, 29, 4800, 47, &kNodeIcon63},
    {501061, &kNodeBonus16, 23, 120, 28, &kNodeKey3a, &kAbsent, 10, 8, 8, &kMat220009, 15, 6, 350, 48, &kNodeIcon23},
    {501062, &kNodeBonus16, 37, 180, 28, &kNodeKey3a, &kAbsent, 10, 8, 8, &kMat220009, 26, 8, 500, 49, &kNodeIcon37},
    {501063, &kNodeBonus26, 48, 205, 3, &kNodeKey3a, &kAbsent, 10, 3, 3, &kMat220009, 39, 14, 1800, 50, &kNodeIcon48},
};

// The names of the reward triples' fields for a record with n of them, for AddRow below.
template <class TRecord>
void SetTriple(TRecord* r, int32_t index, const RewardTripleRow& t);

// The record has fields named rewardKind1, rewardKind2 and so on, which cannot be reached by
// index, so n is pasted onto the names. For n = 3 the case writes rewardKind3, rewardId3 and
// rewardAmount3. Comma operators make the three assignments one statement, and the break is part
// of the macro, so cases can stand side by side without falling through.
#define GAME_DETAIL_TRIPLE_CASE(n)                                                                   \
    case n:                                                                                          \
        r->rewardKind##n = RowText(t.kind), r->rewardId##n = RowText(t.id), r->rewardAmount##n = t.amount; \
        break;
// The ten-slot version. The template above is only declared, so each record type needs its own
// specialization, and a call with another record type has no body to use.
template <>
void SetTriple(RewardBundleRecord* r, int32_t index, const RewardTripleRow& t)
{
    // index counts from 0 as in the row's array, while the field names count from 1: index 0 fills
    // rewardKind1 and index 9 fills rewardKind10. There is no default, so an index outside 0 to 9
    // leaves the record as it is and reports nothing.
    switch (index + 1)
    {
        // As many cases as RewardBundleRecord has reward slots. With a case missing, the slot
        // would silently keep the value it had when the record was created.
        GAME_DETAIL_TRIPLE_CASE(1) GAME_DETAIL_TRIPLE_CASE(2) GAME_DETAIL_TRIPLE_CASE(3) GAME_DETAIL_TRIPLE_CASE(4)
        GAME_DETAIL_TRIPLE_CASE(5) GAME_DETAIL_TRIPLE_CASE(6) GAME_DETAIL_TRIPLE_CASE(7) GAME_DETAIL_TRIPLE_CASE(8)
        GAME_DETAIL_TRIPLE_CASE(9) GAME_DETAIL_TRIPLE_CASE(10)
    }
}
// The five-slot version for reward sets. It cannot share the body above, because pasting 6 to 10
// would name fields that this record is not shown to have and the set's rows do not supply.
template <>
void SetTriple(RewardSetRecord* r, int32_t index, const RewardTripleRow& t)
{
    // The same shift by one: index 4, the last, fills the fields ending in 5. Anything above is
    // ignored.
    switch (index + 1)
    {
        GAME_DETAIL_TRIPLE_CASE(1) GAME_DETAIL_TRIPLE_CASE(2) GAME_DETAIL_TRIPLE_CASE(3) GAME_DETAIL_TRIPLE_CASE(4)
        GAME_DETAIL_TRIPLE_CASE(5)
    }
}
#undef GAME_DETAIL_TRIPLE_CASE

// Ordinal containment (a null text raises, as a missing text does everywhere in the tables).
bool Contains(cv::Str text, cv::Str part)
{
    // The views point straight into the two strings, so nothing is copied and their lengths, not a
    // terminator, set the ends. The search compares UTF-16 units, so upper and lower case differ.
    // An empty part is found at position 0 and therefore matches every text.
    return std::u16string_view(text.Chars(), static_cast<size_t>(text.Length()))
               .find(std::u16string_view(part.Chars(), static_cast<size_t>(part.Length()))) != std::u16string_view::npos;
}
}  // namespace

// Defines AddRow and Init for one parameter table. AddRow copies its arguments into a new record
// and returns what Add returns; Init calls it once for each row, in array order, and does not look
// at the result. The loop takes its length from the array, so a new row needs no count to be
// changed. The record type has to have the fields id, no, nameKey and value.
#define GAME_DETAIL_NAMED_PARAMETER_ROWS(Table, Record, rows)                                        \
    bool Table::AddRow(int32_t id, int32_t no, cv::Str nameKey, int32_t value)                       \
    {                                                                                                \
        auto* r = cv::New<Record>();                                                                 \
        r->id = id, r->no = no, r->nameKey = nameKey, r->value = value;                              \
        return Add(id, 0, no, r);                                                                    \
    }                                                                                                \
    void Table::Init()                                                                               \
    {                                                                                                \
        for (const NamedParameterRow& row : rows)                                                    \
            AddRow(row.id, row.no, RowText(row.nameKey), row.value);                                 \
    }
// Table, record and rows have to belong together. All three arrays have the same element type, so
// the compiler would accept the wrong array here and the table would be filled with another
// table's parameters.
GAME_DETAIL_NAMED_PARAMETER_ROWS(ActivityParameterTable, ActivityParameterRecord, kActivityParameterRows)
GAME_DETAIL_NAMED_PARAMETER_ROWS(SystemIntParameterTable, SystemIntParameterRecord, kSystemIntParameterRows)
GAME_DETAIL_NAMED_PARAMETER_ROWS(EventParameterTable, EventParameterRecord, kEventParameterRows)
#undef GAME_DETAIL_NAMED_PARAMETER_ROWS

#define GAME_DETAIL_LEVEL_COST_ROWS(Table, Record, rows)                                             \
    bool Table::AddRow(int32_t id, int32_t step, int32_t capacity, cv::Str priceKind, int32_t price) \
    {                                                                                                \
        auto* r = cv::New<Record>();                                                                 \
        r->id = id, r->step = step, r->capacity = capacity, r->priceKind = priceKind, r->price = price; \
        return Add(id, 0, step, r);                                                                  \
    }                                                                                                \
    void Table::Init()                                                                               \
    {                                                                                                \
        for (const LevelCostRow& row : rows)                                                         \
            AddRow(row.id, row.step, row.capacity, RowText(row.priceKind), row.price);               \
    }
GAME_DETAIL_LEVEL_COST_ROWS(LevelCostTableC, LevelCostRecordC, kLevelCostRowsC)
GAME_DETAIL_LEVEL_COST_ROWS(LevelCostTableB, LevelCostRecordB, kLevelCostRowsB)
GAME_DETAIL_LEVEL_COST_ROWS(LevelCostTableA, LevelCostRecordA, kLevelCostRowsA)
#undef GAME_DETAIL_LEVEL_COST_ROWS

bool ActivityLevelTableA::AddRow(int32_t id, int32_t no, cv::Str key1, int32_t level, int32_t value2,
                                 cv::Str groupKey, cv::Str key3, cv::Str key4, cv::Str key5, int32_t effect)
{
    // A new record for each call. It belongs to the row alone, so no two entries share one.
    auto* r = cv::New<ActivityLevelRecordA>();
    // Fields are set by name from parameters given by position. Several neighbours have the same
    // type, so two arguments swapped at the call would compile and end up in the wrong fields.
    r->id = id, r->no = no, r->key1 = key1, r->level = level, r->value2 = value2, r->groupKey = groupKey;
    r->key3 = key3, r->key4 = key4, r->key5 = key5, r->effect = effect;
    // The record is complete before Add receives it. id is the first argument and no the third,
    // with 0 in between, as in every Add call in these tables.
    return Add(id, 0, no, r);
}
// Passes on the texts in the order of the row: the group text goes to key1 and the icon text to
// groupKey.
void ActivityLevelTableA::Init()
{
    for (const ActivityLevelRow& row : kActivityLevelRowsA)
        AddRow(row.id, row.no, RowText(row.key1), row.level, row.value2, RowText(row.groupKey), RowText(row.key3),
               RowText(row.key4), RowText(row.key5), row.effect);
}

// Takes the ten columns of a score band plus its three neutral values. The eight numbers can be
// confused with one another without a compile error, so calls must keep the order of
// ActivityTierRowA.
bool ActivityTierTableA::AddRow(int32_t id, int32_t no, cv::Str key1, int32_t rangeMin, int32_t rangeMax,
                                int32_t value3, int32_t value4, int32_t value5, cv::Str rewardKind, cv::Str rewardId,
                                int32_t rewardAmount)
{
    // Starts from a fresh record and assigns every column below, so nothing of a row is left at a
    // default.
    auto* r = cv::New<ActivityTierRecordA>();
    r->id = id, r->no = no, r->key1 = key1, r->rangeMin = rangeMin, r->rangeMax = rangeMax, r->value3 = value3;
    r->value4 = value4, r->value5 = value5, r->rewardKind = rewardKind, r->rewardId = rewardId;
    r->rewardAmount = rewardAmount;
    // Filed by id and no. The range is only stored, not checked or indexed, so keeping the bands
    // free of gaps is up to the rows.
    return Add(id, 0, no, r);
}
// Adds the bands from the lowest score upward, in the order in which they are written.
void ActivityTierTableA::Init()
{
    for (const ActivityTierRowA& row : kActivityTierRowsA)
        AddRow(row.id, row.no, RowText(row.key1), row.rangeMin, row.rangeMax, row.value3, row.value4, row.value5,
               RowText(row.rewardKind), RowText(row.rewardId), row.rewardAmount);
}

// The variant for places, without value3 to value5. It makes a record of type ActivityTierRecordB,
// so the two tier tables do not mix.
bool ActivityTierTableB::AddRow(int32_t id, int32_t no, cv::Str key1, int32_t rangeMin, int32_t rangeMax,
                                cv::Str rewardKind, cv::Str rewardId, int32_t rewardAmount)
{
    auto* r = cv::New<ActivityTierRecordB>();
    r->id = id, r->no = no, r->key1 = key1, r->rangeMin = rangeMin, r->rangeMax = rangeMax;
    r->rewardKind = rewardKind, r->rewardId = rewardId, r->rewardAmount = rewardAmount;
    // As with the score bands, the range plays no part in how the row is filed; a search by place
    // has to compare rangeMin and rangeMax itself.
    return Add(id, 0, no, r);
}
// Adds the rows from the first place downward, so the order of the rows is also the order of the
// rewards from large to small.
void ActivityTierTableB::Init()
{
    for (const ActivityTierRowB& row : kActivityTierRowsB)
        AddRow(row.id, row.no, RowText(row.key1), row.rangeMin, row.rangeMax, RowText(row.rewardKind),
               RowText(row.rewardId), row.rewardAmount);
}

// Copies the three texts and two numbers under the same neutral names. Here key2 is a kind and
// key3 its id, which only the rows make visible.
bool ActivityTextTable::AddRow(int32_t id, int32_t no, cv::Str key1, cv::Str key2, cv::Str key3, int32_t value1,
                               int32_t value2)
{
    auto* r = cv::New<ActivityTextRecord>();
    r->id = id, r->no = no, r->key1 = key1, r->key2 = key2, r->key3 = key3, r->value1 = value1, r->value2 = value2;
    return Add(id, 0, no, r);
}
// Resolves the three texts of each row. Rows that share kind and id, such as 1 and 2, still get a
// record each.
void ActivityTextTable::Init()
{
    for (const ActivityTextRow& row : kActivityTextRows)
        AddRow(row.id, row.no, RowText(row.key1), RowText(row.key2), RowText(row.key3), row.value1, row.value2);
}

// value1 and price are neighbours of the same type. If they were swapped, grade 1 would be stored
// with a price of 1000 and not 50.
bool SystemTierTable::AddRow(int32_t id, int32_t no, cv::Str key1, int32_t value1, int32_t price)
{
    auto* r = cv::New<SystemTierRecord>();
    r->id = id, r->no = no, r->key1 = key1, r->value1 = value1, r->price = price;
    return Add(id, 0, no, r);
}
// Adds the five grades from the lowest to the highest, each under its own no.
void SystemTierTable::Init()
{
    for (const SystemTierRow& row : kSystemTierRows)
        AddRow(row.id, row.no, RowText(row.key1), row.value1, row.price);
}

// The pair text is stored but is not passed to Add, which gets id and no, so finding a pair by its
// text means comparing pairKey.
bool TextPairTable::AddRow(int32_t id, int32_t no, cv::Str pairKey, cv::Str grade)
{
    auto* r = cv::New<TextPairRecord>();
    r->id = id, r->no = no, r->pairKey = pairKey, r->grade = grade;
    return Add(id, 0, no, r);
}
// Adds both directions of each pairing as rows of their own.
void TextPairTable::Init()
{
    for (const TextPairRow& row : kTextPairRows)
        AddRow(row.id, row.no, RowText(row.pairKey), RowText(row.grade));
}

// Five texts and two values in two groups: key2, key3 and value1, then key4, key5 and value2. Init
// fills both groups with the same content.
bool SystemLinkTable::AddRow(int32_t id, int32_t no, cv::Str key1, cv::Str key2, cv::Str key3, int32_t value1,
                             cv::Str key4, cv::Str key5, int32_t value2)
{
    auto* r = cv::New<SystemLinkRecord>();
    r->id = id, r->no = no, r->key1 = key1, r->key2 = key2, r->key3 = key3, r->value1 = value1;
    r->key4 = key4, r->key5 = key5, r->value2 = value2;
    return Add(id, 0, no, r);
}
// One row linking an item to a rarity-rate row.
void SystemLinkTable::Init()
{
    // The item, the rate text and the number 1 are given twice, once for each group of columns. If
    // the link is to change, both copies have to be looked at. There is no row array for this
    // table, so a second link would be a second call.
    AddRow(701001, 1, RowText(&kSystemLinkName), RowText(&kItem203025), RowText(&kSystemLinkRate), 1,
           RowText(&kItem203025), RowText(&kSystemLinkRate), 1);
}

// Leaves out nothing of the row: even columns that are 0 or kAbsent in all current presets are
// stored, so a preset can use them without a change here.
bool PresetTextTable::AddRow(int32_t id, int32_t number, cv::Str key1, cv::Str key2, cv::Str key3, int32_t value2,
                             int32_t value3, int32_t value4, cv::Str key4, cv::Str key5, int32_t value5)
{
    auto* r = cv::New<PresetTextRecord>();
    r->id = id, r->number = number, r->key1 = key1, r->key2 = key2, r->key3 = key3, r->value2 = value2;
    r->value3 = value3, r->value4 = value4, r->key4 = key4, r->key5 = key5, r->value5 = value5;
    // Filed with number, the value by which the presets are counted from 1 to 20.
    return Add(id, 0, number, r);
}
// The calls mix texts and numbers in the order of PresetTextRow. value2 to value4 stand between
// key3 and key4, and value5 comes last.
void PresetTextTable::Init()
{
    for (const PresetTextRow& row : kPresetTextRows)
        AddRow(row.id, row.number, RowText(row.key1), RowText(row.key2), RowText(row.key3), row.value2, row.value3,
               row.value4, RowText(row.key4), RowText(row.key5), row.value5);
}

// The bundles and sets hold up to ten and five triples; a row's table fills them in order.
void RewardBundleTable::Init()
{
    // There is no AddRow for bundles; thirty reward arguments would be needed, so the record is
    // built here straight from the row.
    for (const RewardBundleRow& row : kRewardBundleRows)
    {
        auto* r = cv::New<RewardBundleRecord>();
        r->id = row.id, r->number = row.number, r->nameKey = RowText(row.nameKey);
        // Goes over all ten slots, the empty ones too, so that every numbered field of the record
        // is written. A higher bound would read past the end of row.rewards.
        for (int32_t i = 0; i < 10; ++i)
            SetTriple(r, i, row.rewards[i]);
        // Only now, after the last slot, is the record handed over. The id and number are read
        // back from the record and are those of the row.
        Add(r->id, 0, r->number, r);
    }
}
void RewardSetTable::Init()
{
    // The same way of building as for the bundles, with setNo in addition.
    for (const RewardSetRow& row : kRewardSetRows)
    {
        auto* r = cv::New<RewardSetRecord>();
        r->id = row.id, r->number = row.number, r->nameKey = RowText(row.nameKey), r->setNo = row.setNo;
        // Five passes, one for each slot of RewardSetRow. The call picks the five-slot SetTriple
        // from the type of r.
        for (int32_t i = 0; i < 5; ++i)
            SetTriple(r, i, row.rewards[i]);
        // Registered under number, not setNo; in the present rows the two are equal.
        Add(r->id, 0, r->number, r);
    }
}

// Stores price and discountPercent as they come and does not check one against the other, so the
// rows have to keep them consistent.
bool EventEntryTable::AddRow(int32_t id, int32_t number, cv::Str entryKey, int32_t value1, cv::Str rewardKind,
                             cv::Str rewardId, int32_t rewardAmount, int32_t price, int32_t discountPercent)
{
    auto* r = cv::New<EventEntryRecord>();
    // value1 stands between the key and the reward, as in EventEntryRow.
    r->id = id, r->number = number, r->entryKey = entryKey, r->value1 = value1, r->rewardKind = rewardKind;
    r->rewardId = rewardId, r->rewardAmount = rewardAmount, r->price = price, r->discountPercent = discountPercent;
    return Add(id, 0, number, r);
}
// Adds all 240 offers in row order, so the offers for the same goods come one after another, from
// the lowest discount to the highest.
void EventEntryTable::Init()
{
    for (const EventEntryRow& row : kEventEntryRows)
        AddRow(row.id, row.number, RowText(row.entryKey), row.value1, RowText(row.rewardKind), RowText(row.rewardId),
               row.rewardAmount, row.price, row.discountPercent);
}

// The event table has no compiled-in rows.
void EventTable::Init() {}

// Takes more columns than FeatureUnlockRow has: statKey is a name here, not a number, and both
// costs have a kind and an id. The many neighbouring texts and numbers are told apart only by
// position.
bool FeatureUnlockTable::AddRow(int32_t id, cv::Str bonusKey, int32_t number, int32_t requiredLevel, cv::Str statKey,
                                cv::Str key3, cv::Str key4, int32_t maxLevel, int32_t bonusBase, int32_t bonusPerLevel,
                                cv::Str costKind, cv::Str costId, int32_t costBase, int32_t costPerLevel,
                                cv::Str unlockCostKind, cv::Str unlockCostId, int32_t unlockCost, int32_t value8,
                                cv::Str iconName)
{
    auto* r = cv::New<FeatureUnlockRecord>();
    r->id = id, r->bonusKey = bonusKey, r->number = number, r->requiredLevel = requiredLevel, r->statKey = statKey;
    r->key3 = key3, r->key4 = key4, r->maxLevel = maxLevel, r->bonusBase = bonusBase, r->bonusPerLevel = bonusPerLevel;
    // The upgrade cost is kept in four parts and not worked out here. Node 2, for example, is
    // stored with 4 as its base and 2 per level.
    r->costKind = costKind, r->costId = costId, r->costBase = costBase, r->costPerLevel = costPerLevel;
    r->unlockCostKind = unlockCostKind, r->unlockCostId = unlockCostId, r->unlockCost = unlockCost;
    r->value8 = value8, r->iconName = iconName;
    // Passes the node's number as the third argument, so id 501003 is filed with 4 and not with 3.
    return Add(id, 0, number, r);
}
// Upgrades cost materials (kind 40), early unlocks the second currency.
void FeatureUnlockTable::Init()
{
    // Row 501002 shows what is added: statKind 4 becomes the text from BonusKindNames::NameOf(4),
    // the upgrade kind is kKindMaterial with id kMat220009, and the unlock is 50 of kKindGem with
    // kAbsent as its id. A node paid for in another kind would need a new column in the row, since
    // both kinds are fixed in this call.
    for (const FeatureUnlockRow& row : kFeatureUnlockRows)
        AddRow(row.id, RowText(row.bonusKey), row.number, row.requiredLevel, BonusKindNames::NameOf(row.statKind),
               RowText(row.key3), RowText(row.key4), row.maxLevel, row.bonusBase, row.bonusPerLevel,
               RowText(&kKindMaterial), RowText(row.costId), row.costBase, row.costPerLevel, RowText(&kKindGem),
               RowText(&kAbsent), row.unlockCost, row.value8, RowText(row.iconName));
}

// Collects the ids of the rows whose entryKey contains the text, in table order and up to a fixed
// number. The list may be shorter than that, or empty, when fewer rows match.
cv::List<int32_t>* EntryCatalogTable::SequenceByEntryText(cv::Str text)
{
    auto* ids = cv::New<cv::List<int32_t>>();
    // Matches are taken in the order GetAll gives, so when there are more than fit, the earliest
    // rows win.
    for (EntryCatalogRecord* row : *GetAll())
    {
        // Checked before a row is examined, so the walk ends as soon as the list is full. Equality
        // is enough because each pass adds at most one id.
        if (ids->get_Count() == kEntryTextSequenceLength)
            break;
        // A part of the key is enough for a match. A short text can therefore also catch longer
        // keys: exchange_1 would be found in exchange_10 as well.
        if (Contains(row->entryKey, text))
            ids->Add(row->id);
    }
    return ids;
}

// Like the query above but with two conditions and without a limit, so it returns every row of the
// grade whose groupKey contains the text.
cv::List<int32_t>* EntryCatalogTable::SequenceByGroup(cv::Str text, int32_t grade)
{
    // A new list on each call, so a caller that changes it does not affect the table or later
    // queries.
    auto* ids = cv::New<cv::List<int32_t>>();
    for (EntryCatalogRecord* row : *GetAll())
        if (row->grade == grade && Contains(row->groupKey, text))
            ids->Add(row->id);
    // Empty but not null when nothing matches.
    return ids;
}
}  // namespace Game
