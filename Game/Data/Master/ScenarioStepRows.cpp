// The compiled-in rows of the scenario: 277 ordered story steps of two episodes, each a command
// of the scenario player or a message line.
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Master/SystemTables.h"

namespace Game
{
namespace
{
using namespace MasterTexts;
using Text = const System::String*;

// Rows share these texts through pointers: a row stores the address of a constant, not its
// characters, and Init turns that address into a cv::Str through RowText. Since the addresses go
// into a constexpr table, the constants need static storage duration and must be declared above
// the table. Editing the characters here therefore changes each row that points at the constant.
// The scene keys fill sceneKey in unbroken blocks: kScene1 covers rows 611001 to 611071, kScene2
// covers 611072 to 611080.
GAME_ROW_TEXT(kScene1, u"scene_prologue");
GAME_ROW_TEXT(kScene2, u"scene_village");
GAME_ROW_TEXT(kScene3, u"scene_forest");
GAME_ROW_TEXT(kScene4, u"scene_ruins");
// Closes episode 1: rows 611121 to 611177 carry this key, and the next row starts both a new scene
// and a new episode.
GAME_ROW_TEXT(kScene5, u"scene_castle");
// Opens episode 2 with rows 611178 to 611219; kScene7 takes the remaining rows from 611220 on. No
// scene key is used by both episodes.
GAME_ROW_TEXT(kScene6, u"scene_harbor");
GAME_ROW_TEXT(kScene7, u"scene_summit");
// The two digits in a kCommand name are the constant's position in kScenarioCommands, and so the
// number CommandIndex returns: kCommand00 gives 0 and kCommand16 gives 16. Renaming a constant is
// harmless, but moving one within that array changes the index of its command. A new command
// belongs at the end of the array, with kCommandCount raised to match. The text itself is the
// lookup key, so it has to stay different from the other command texts.
GAME_ROW_TEXT(kCommand00, u"scene_fade_in");
// Rows with this command fill all three argument columns: the actor, a side in param1 and a speed
// in param2. Row 611158, for instance, combines kActor45, kActor46 and kActor47, which reads as
// knight, right, fast.
GAME_ROW_TEXT(kCommand01, u"actor_move");
// Takes the same three columns as actor_move, but their content is less uniform. Row 611008 passes
// a portrait in param1 and a pose in param2 for the player actor, while the other rows pass
// kActorHero with left and fast. Code that reads param1 of this command cannot assume that it
// holds a side.
GAME_ROW_TEXT(kCommand02, u"actor_show");
// Rows with this command leave actor, param1 and param2 at kAbsent, so a length can come only from
// the row's numbers, such as waitHundredths, which is 50 in these rows.
GAME_ROW_TEXT(kCommand03, u"scene_wait");
// The music key travels in param1 and actor stays absent. A scene's track is named again by the
// bgm_stop row directly after it: 611083 and 611084 both point at kBgm1. To give a scene another
// track by swapping the constant, change both rows; editing the text of the constant reaches both
// at once.
GAME_ROW_TEXT(kCommand04, u"bgm_play");
// Used by two rows in a row, 611070 and 611071, which are alike except for their numbering. The
// strength key sits in param1 and there is no actor.
GAME_ROW_TEXT(kCommand05, u"camera_shake");
// This command does not mark where sceneKey changes. Row 611071 is the last one of kScene1 and
// carries a shake instead, and row 611079 ends kScene2 although 611080 still belongs to that
// scene. Code that needs the scene boundary has to compare sceneKey between neighbouring rows.
GAME_ROW_TEXT(kCommand06, u"scene_end");
// The thing to show is named in param1 by a constant from the included headers: kItem203027 in row
// 611078 and kMat220107 in row 611097. In both places the row before it plays kBgmItemA, so the
// two rows belong together and should be moved as a pair.
GAME_ROW_TEXT(kCommand07, u"item_show");
GAME_ROW_TEXT(kCommand08, u"bgm_stop");
// Needs an actor and an expression: param1 is kActor44 in the rows that use it, and param2 stays
// absent.
GAME_ROW_TEXT(kCommand09, u"actor_emote");
// Appears once, in row 611174, with no arguments at all. What to focus on is therefore not stated
// in the row; the nearest context is the narration rows around it.
GAME_ROW_TEXT(kCommand10, u"tutorial_focus");
// Param1 has no single meaning for this command. It is a side in row 611081, an expression in
// 611106 and another actor's key in 611221, so a reader must look at the text before deciding how
// to treat it. Param2 is absent in these rows.
GAME_ROW_TEXT(kCommand11, u"actor_enter");
// Has one row, 611224, and that row uses three columns: kActor50 as the actor, kActor51 in param1
// and kActor52 in param2, which gives rival, hero, slow.
GAME_ROW_TEXT(kCommand12, u"actor_swap");
// Needs only the actor; param1 and param2 are absent. In kScene7 these rows are interleaved with
// the spoken lines, for example 611230 between 611229 and 611231, so taking out a spoken line
// leaves its neighbouring hide row in place.
GAME_ROW_TEXT(kCommand13, u"actor_hide");
GAME_ROW_TEXT(kCommand14, u"screen_flash");
GAME_ROW_TEXT(kCommand15, u"effect_play");
GAME_ROW_TEXT(kCommand16, u"effect_stop");
// Fills two different columns. In actor it names who acts or speaks, and in param1 of a spoken
// line it names the other party: row 611010 has kActorHero speaking with kPlayerActor in param1,
// and row 611015 has the two reversed.
GAME_ROW_TEXT(kActorHero, u"hero");
// The popup lists are plain texts of decimal numbers joined by commas without spaces. Nothing here
// splits or checks them: AddRow stores the text as it is, so a typing mistake passes through Init
// unnoticed. A row whose list is kAbsent states no list at all, which is the case for the larger
// part of the table.
GAME_ROW_TEXT(kPopupsA, u"4,12,30");
// Holds the numbers of kPopupsA plus 41. It replaces kPopupsA in rows 611069 to 611071, the last
// three of kScene1. The lists are separate texts, so a number added to kPopupsA does not reach
// this one by itself.
GAME_ROW_TEXT(kPopupsB, u"4,12,30,41");
// Covers rows 611104 to 611106 and so crosses a scene change: the first two rows belong to
// kScene3, the third to kScene4. The list is tied to the step, not to the scene.
GAME_ROW_TEXT(kPopupsC, u"7,19");
// A list may have a single entry and then has no comma. Row 611273 is the one that carries it.
GAME_ROW_TEXT(kPopupsD, u"55");
// The kActor constants with a number hold argument texts of many kinds, not just actors: a
// portrait, a pose, a shake strength, a music key, sides, an expression and speeds. Neither the
// prefix nor the number tells which column a constant belongs in, so check the text before using
// one in a new row. The numbers are not indexes into any array here.
GAME_ROW_TEXT(kActor38, u"portrait_guide");
GAME_ROW_TEXT(kActor39, u"pose_wave");
GAME_ROW_TEXT(kActor40, u"quake_small");
// Music for kScene2, used by rows 611074 and 611075. It stands apart from the kBgm constants, so a
// search for those names alone misses this track.
GAME_ROW_TEXT(kActor41, u"bgm_village");
GAME_ROW_TEXT(kActor42, u"elder");
// The side in param1 of the hero's actor_move and actor_show rows. Its counterpart kActor46
// appears once, with kActor45 in row 611158.
GAME_ROW_TEXT(kActor43, u"left");
GAME_ROW_TEXT(kActor44, u"smile");
GAME_ROW_TEXT(kActor45, u"knight");
GAME_ROW_TEXT(kActor46, u"right");
// The speed in param2. It accompanies the actor_move rows and also the actor_show rows, apart from
// 611008, where param2 holds the pose kActor39.
GAME_ROW_TEXT(kActor47, u"fast");
GAME_ROW_TEXT(kActor48, u"captain");
// Mostly the second party of a line spoken by kActor48, standing in param1 as in row 611022. Row
// 611228 is different: there it stands in actor and is itself the one to hide.
GAME_ROW_TEXT(kActor49, u"sailor");
GAME_ROW_TEXT(kActor50, u"rival");
// Has the same characters as kActorHero but is a constant of its own. Changing the hero's key
// means changing both texts, or row 611224 keeps the old key while the other rows move on.
GAME_ROW_TEXT(kActor51, u"hero");
GAME_ROW_TEXT(kActor52, u"slow");
GAME_ROW_TEXT(kActor53, u"spark");
// The number in a kBgm name is not the scene number. kBgm1 belongs to kScene3, kBgm2 to kScene4
// and kBgm3 to kScene5, while kBgm4 and kBgm5 are both played within kScene7, in rows 611254 and
// 611262.
GAME_ROW_TEXT(kBgm1, u"bgm_forest");
GAME_ROW_TEXT(kBgm2, u"bgm_ruins");
GAME_ROW_TEXT(kBgm3, u"bgm_castle");
GAME_ROW_TEXT(kBgm4, u"bgm_summit_a");
GAME_ROW_TEXT(kBgm5, u"bgm_summit_b");
// Played directly before an item_show row, in 611077 and 611096. Unlike the scene tracks, it is
// not named again by a bgm_stop row.
GAME_ROW_TEXT(kBgmItemA, u"bgm_treasure");

// The command names in their fixed order: the index is the command kind the scenario player builds.
inline constexpr Text kScenarioCommands[] = {&kCommand00, &kCommand01, &kCommand02, &kCommand03, &kCommand04, &kCommand05, &kCommand06, &kCommand07, &kCommand08, &kCommand09, &kCommand10, &kCommand11, &kCommand12, &kCommand13, &kCommand14, &kCommand15, &kCommand16};

// One step in compile-time form. It holds nothing but integers and pointers to the shared texts,
// which lets the whole table be constexpr; Init later copies each row into a ScenarioStepRecord.
// The rows are filled by position, so the order of the fields here is part of the data: swapping
// two fields of the same type still compiles and silently exchanges their values in all rows. A
// new field has to be carried through AddRow and the call in Init as well.
struct ScenarioStepRow
{
    // In the present data id is 611000 plus number, and number runs through both episodes while
    // stepNo starts again at 1. Row 611181 shows it: number 181, episode 2, stepNo 4, because
    // episode 1 takes the first 177 numbers. nextStepNo refers to stepNo within the same episode,
    // not to number. waitHundredths must stay signed, as rows 611158 to 611160 hold -1; 0 also
    // occurs, in row 611172.
    int32_t id, number, episode, stepNo, nextStepNo, waitHundredths;
    // Unused cells point at kAbsent instead of being null, so RowText receives a real text address
    // for each cell. The command column decides which others are filled: narration and staged
    // messages set key3 to kMessageLineKey, spoken lines leave key3 absent and set actor and
    // boxStyle, and player commands use actor, param1 and param2 as they need. key8 is kAbsent
    // throughout the table. command holds either a kCommand text or one of the kMessage texts.
    Text sceneKey, command, key3, actor, param1, param2, boxStyle, key8, allowedPopups;
    // Usually 22. The four staged messages have 0, and so do a number of actor rows; 32 occurs in
    // rows 611146 and 611149 to 611151. The value is passed on unchanged, so code that uses it has
    // to expect 0. Standing last, it is also the field that becomes 0 without an error when a row
    // is written one value short.
    int32_t fontSize;
};
// Each row lists sixteen values in field order. nextStepNo is stepNo plus 1, except that the last
// step of an episode names itself: 177 in row 611177 and 100 in row 611277. Code that follows the
// chain must treat equal numbers as the end or it stays on that row. Inserting a step means
// renumbering the later steps of that episode and number and id in all later rows. Take care with
// rows ending in 0: if one text is left out, that 0 is accepted as a null pointer for
// allowedPopups and the row still compiles.
constexpr ScenarioStepRow kScenarioStepRows[] = {
    {611001, 1, 1, 1, 2, 50, &kScene1, &kMessageNarration, &kMessageLineKey, &kAbsent, &kAbsent, &kAbsent, &kBoxPlain, &kAbsent, &kPopupsA, 22},
    {611002, 2, 1, 2, 3, 50, &kScene1, &kMessageNarration, &kMessageLineKey, &kAbsent, &kAbsent, &kAbsent, &kBoxPlain, &kAbsent, &kPopupsA, 22},
    {611003, 3, 1, 3, 4, 50, &kScene1, &kCommand00, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kPopupsA, 22},
    {611004, 4, 1, 4, 5, 50, &kScene1, &kMessageNarration, &kMessageLineKey, &kAbsent, &kAbsent, &kAbsent, &kBoxPlain, &kAbsent, &kPopupsA, 22},
    {611005, 5, 1, 5, 6, 50, &kScene1, &kMessageNarration, &kMessageLineKey, &kAbsent, &kAbsent, &kAbsent, &kBoxPlain, &kAbsent, &kPopupsA, 22},
    {611006, 6, 1, 6, 7, 50, &kScene1, &kMessageNarration, &kMessageLineKey, &kAbsent, &kAbsent, &kAbsent, &kBoxPlain, &kAbsent, &kPopupsA, 22},
    {611007, 7, 1, 7, 8, 50, &kScene1, &kMessageStaged, &kMessageLineKey, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kPopupsA, 0},
    {611008, 8, 1, 8, 9, 50, &kScene1, &kCommand02, &kAbsent, &kPlayerActor, &kActor38, &kActor39, &kAbsent, &kAbsent, &kPopupsA, 22},
    {611009, 9, 1, 9, 10, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kAbsent, &kAbsent, &kBoxRight, &kAbsent, &kPopupsA, 22},
    {611010, 10, 1, 10, 11, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611011, 11, 1, 11, 12, 50, &kScene1, &kCommand02, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kPopupsA, 0},
    {611012, 12, 1, 12, 13, 50, &kScene1, &kCommand01, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kPopupsA, 0},
    {611013, 13, 1, 13, 14, 50, &kScene1, &kCommand02, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kPopupsA, 22},
    {611014, 14, 1, 14, 15, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611015, 15, 1, 15, 16, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kPopupsA, 22},
    {611016, 16, 1, 16, 17, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActor42, &kActorHero, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611017, 17, 1, 17, 18, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611018, 18, 1, 18, 19, 50, &kScene1, &kCommand02, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kPopupsA, 0},
    {611019, 19, 1, 19, 20, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611020, 20, 1, 20, 21, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611021, 21, 1, 21, 22, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kPopupsA, 22},
    {611022, 22, 1, 22, 23, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActor48, &kActor49, &kAbsent, &kBoxRight, &kAbsent, &kPopupsA, 22},
    {611023, 23, 1, 23, 24, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611024, 24, 1, 24, 25, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611025, 25, 1, 25, 26, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611026, 26, 1, 26, 27, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kPopupsA, 22},
    {611027, 27, 1, 27, 28, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActor45, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611028, 28, 1, 28, 29, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611029, 29, 1, 29, 30, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611030, 30, 1, 30, 31, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611031, 31, 1, 31, 32, 50, &kScene1, &kCommand02, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kPopupsA, 0},
    {611032, 32, 1, 32, 33, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kPopupsA, 22},
    {611033, 33, 1, 33, 34, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActor42, &kActorHero, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611034, 34, 1, 34, 35, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611035, 35, 1, 35, 36, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611036, 36, 1, 36, 37, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611037, 37, 1, 37, 38, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kPopupsA, 22},
    {611038, 38, 1, 38, 39, 50, &kScene1, &kCommand02, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kPopupsA, 0},
    {611039, 39, 1, 39, 40, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActor48, &kActor49, &kAbsent, &kBoxRight, &kAbsent, &kPopupsA, 22},
    {611040, 40, 1, 40, 41, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611041, 41, 1, 41, 42, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611042, 42, 1, 42, 43, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611043, 43, 1, 43, 44, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kPopupsA, 22},
    {611044, 44, 1, 44, 45, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActor45, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611045, 45, 1, 45, 46, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611046, 46, 1, 46, 47, 50, &kScene1, &kCommand02, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kPopupsA, 0},
    {611047, 47, 1, 47, 48, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611048, 48, 1, 48, 49, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611049, 49, 1, 49, 50, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kPopupsA, 22},
    {611050, 50, 1, 50, 51, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActor42, &kActorHero, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611051, 51, 1, 51, 52, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611052, 52, 1, 52, 53, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611053, 53, 1, 53, 54, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611054, 54, 1, 54, 55, 50, &kScene1, &kCommand02, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kPopupsA, 0},
    {611055, 55, 1, 55, 56, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kPopupsA, 22},
    {611056, 56, 1, 56, 57, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActor48, &kActor49, &kAbsent, &kBoxRight, &kAbsent, &kPopupsA, 22},
    {611057, 57, 1, 57, 58, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611058, 58, 1, 58, 59, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611059, 59, 1, 59, 60, 50, &kScene1, &kCommand02, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kPopupsA, 0},
    {611060, 60, 1, 60, 61, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611061, 61, 1, 61, 62, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kPopupsA, 22},
    {611062, 62, 1, 62, 63, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActor45, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611063, 63, 1, 63, 64, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611064, 64, 1, 64, 65, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611065, 65, 1, 65, 66, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611066, 66, 1, 66, 67, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kPopupsA, 22},
    {611067, 67, 1, 67, 68, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActor42, &kActorHero, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611068, 68, 1, 68, 69, 50, &kScene1, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611069, 69, 1, 69, 70, 50, &kScene1, &kCommand03, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kPopupsB, 22},
    {611070, 70, 1, 70, 71, 50, &kScene1, &kCommand05, &kAbsent, &kAbsent, &kActor40, &kAbsent, &kAbsent, &kAbsent, &kPopupsB, 22},
    {611071, 71, 1, 71, 72, 50, &kScene1, &kCommand05, &kAbsent, &kAbsent, &kActor40, &kAbsent, &kAbsent, &kAbsent, &kPopupsB, 22},
    {611072, 72, 1, 72, 73, 50, &kScene2, &kCommand03, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611073, 73, 1, 73, 74, 50, &kScene2, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kPopupsA, 22},
    {611074, 74, 1, 74, 75, 50, &kScene2, &kCommand04, &kAbsent, &kAbsent, &kActor41, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611075, 75, 1, 75, 76, 50, &kScene2, &kCommand08, &kAbsent, &kAbsent, &kActor41, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611076, 76, 1, 76, 77, 50, &kScene2, &kCommand03, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611077, 77, 1, 77, 78, 50, &kScene2, &kCommand04, &kAbsent, &kAbsent, &kBgmItemA, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611078, 78, 1, 78, 79, 50, &kScene2, &kCommand07, &kAbsent, &kAbsent, &kItem203027, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611079, 79, 1, 79, 80, 50, &kScene2, &kCommand06, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611080, 80, 1, 80, 81, 50, &kScene2, &kCommand03, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611081, 81, 1, 81, 82, 50, &kScene3, &kCommand11, &kAbsent, &kActor42, &kActor43, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611082, 82, 1, 82, 83, 50, &kScene3, &kCommand03, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611083, 83, 1, 83, 84, 50, &kScene3, &kCommand04, &kAbsent, &kAbsent, &kBgm1, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611084, 84, 1, 84, 85, 50, &kScene3, &kCommand08, &kAbsent, &kAbsent, &kBgm1, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611085, 85, 1, 85, 86, 50, &kScene3, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611086, 86, 1, 86, 87, 50, &kScene3, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611087, 87, 1, 87, 88, 50, &kScene3, &kMessageSpeaker, &kAbsent, &kActor48, &kActor49, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611088, 88, 1, 88, 89, 50, &kScene3, &kCommand02, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kAbsent, 0},
    {611089, 89, 1, 89, 90, 50, &kScene3, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611090, 90, 1, 90, 91, 50, &kScene3, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611091, 91, 1, 91, 92, 50, &kScene3, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611092, 92, 1, 92, 93, 50, &kScene3, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611093, 93, 1, 93, 94, 50, &kScene3, &kMessageSpeaker, &kAbsent, &kActor45, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611094, 94, 1, 94, 95, 50, &kScene3, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611095, 95, 1, 95, 96, 50, &kScene3, &kCommand03, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611096, 96, 1, 96, 97, 50, &kScene3, &kCommand04, &kAbsent, &kAbsent, &kBgmItemA, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611097, 97, 1, 97, 98, 50, &kScene3, &kCommand07, &kAbsent, &kAbsent, &kMat220107, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611098, 98, 1, 98, 99, 50, &kScene3, &kCommand01, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kAbsent, 22},
    {611099, 99, 1, 99, 100, 50, &kScene3, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611100, 100, 1, 100, 101, 50, &kScene3, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611101, 101, 1, 101, 102, 50, &kScene3, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611102, 102, 1, 102, 103, 50, &kScene3, &kMessageSpeaker, &kAbsent, &kActor42, &kActorHero, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611103, 103, 1, 103, 104, 50, &kScene3, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611104, 104, 1, 104, 105, 50, &kScene3, &kCommand03, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kPopupsC, 22},
    {611105, 105, 1, 105, 106, 50, &kScene3, &kCommand06, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kPopupsC, 22},
    {611106, 106, 1, 106, 107, 50, &kScene4, &kCommand11, &kAbsent, &kActorHero, &kActor44, &kAbsent, &kAbsent, &kAbsent, &kPopupsC, 22},
    {611107, 107, 1, 107, 108, 50, &kScene4, &kCommand03, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611108, 108, 1, 108, 109, 50, &kScene4, &kCommand04, &kAbsent, &kAbsent, &kBgm2, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611109, 109, 1, 109, 110, 50, &kScene4, &kCommand08, &kAbsent, &kAbsent, &kBgm2, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611110, 110, 1, 110, 111, 50, &kScene4, &kCommand01, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kAbsent, 22},
    {611111, 111, 1, 111, 112, 50, &kScene4, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611112, 112, 1, 112, 113, 50, &kScene4, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611113, 113, 1, 113, 114, 50, &kScene4, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611114, 114, 1, 114, 115, 50, &kScene4, &kMessageSpeaker, &kAbsent, &kActor48, &kActor49, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611115, 115, 1, 115, 116, 50, &kScene4, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611116, 116, 1, 116, 117, 50, &kScene4, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611117, 117, 1, 117, 118, 50, &kScene4, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611118, 118, 1, 118, 119, 50, &kScene4, &kCommand09, &kAbsent, &kActor42, &kActor44, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611119, 119, 1, 119, 120, 50, &kScene4, &kCommand03, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611120, 120, 1, 120, 121, 50, &kScene4, &kCommand06, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611121, 121, 1, 121, 122, 50, &kScene5, &kCommand11, &kAbsent, &kActorHero, &kActor44, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611122, 122, 1, 122, 123, 50, &kScene5, &kCommand03, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611123, 123, 1, 123, 124, 50, &kScene5, &kCommand04, &kAbsent, &kAbsent, &kBgm3, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611124, 124, 1, 124, 125, 50, &kScene5, &kCommand08, &kAbsent, &kAbsent, &kBgm3, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611125, 125, 1, 125, 126, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611126, 126, 1, 126, 127, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActor45, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611127, 127, 1, 127, 128, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611128, 128, 1, 128, 129, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611129, 129, 1, 129, 130, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611130, 130, 1, 130, 131, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611131, 131, 1, 131, 132, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActor42, &kActorHero, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611132, 132, 1, 132, 133, 50, &kScene5, &kCommand02, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kAbsent, 0},
    {611133, 133, 1, 133, 134, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611134, 134, 1, 134, 135, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611135, 135, 1, 135, 136, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611136, 136, 1, 136, 137, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611137, 137, 1, 137, 138, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActor48, &kActor49, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611138, 138, 1, 138, 139, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611139, 139, 1, 139, 140, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611140, 140, 1, 140, 141, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611141, 141, 1, 141, 142, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611142, 142, 1, 142, 143, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActor45, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611143, 143, 1, 143, 144, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611144, 144, 1, 144, 145, 50, &kScene5, &kCommand01, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kAbsent, 22},
    {611145, 145, 1, 145, 146, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611146, 146, 1, 146, 147, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 32},
    {611147, 147, 1, 147, 148, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611148, 148, 1, 148, 149, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActor42, &kActorHero, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611149, 149, 1, 149, 150, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 32},
    {611150, 150, 1, 150, 151, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 32},
    {611151, 151, 1, 151, 152, 50, &kScene5, &kCommand01, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kAbsent, 32},
    {611152, 152, 1, 152, 153, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611153, 153, 1, 153, 154, 50, &kScene5, &kCommand01, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kAbsent, 22},
    {611154, 154, 1, 154, 155, 50, &kScene5, &kCommand02, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kAbsent, 0},
    {611155, 155, 1, 155, 156, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611156, 156, 1, 156, 157, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActor48, &kActor49, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611157, 157, 1, 157, 158, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611158, 158, 1, 158, 159, -1, &kScene5, &kCommand01, &kAbsent, &kActor45, &kActor46, &kActor47, &kAbsent, &kAbsent, &kAbsent, 22},
    {611159, 159, 1, 159, 160, -1, &kScene5, &kCommand01, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kAbsent, 22},
    {611160, 160, 1, 160, 161, -1, &kScene5, &kCommand01, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kAbsent, 22},
    {611161, 161, 1, 161, 162, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611162, 162, 1, 162, 163, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611163, 163, 1, 163, 164, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611164, 164, 1, 164, 165, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActor45, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611165, 165, 1, 165, 166, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActorHero, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611166, 166, 1, 166, 167, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActor42, &kActorHero, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611167, 167, 1, 167, 168, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActor48, &kActor49, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611168, 168, 1, 168, 169, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611169, 169, 1, 169, 170, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActor45, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611170, 170, 1, 170, 171, 50, &kScene5, &kMessageSpeaker, &kAbsent, &kActor42, &kActorHero, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611171, 171, 1, 171, 172, 50, &kScene5, &kCommand02, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kPopupsA, 0},
    {611172, 172, 1, 172, 173, 0, &kScene5, &kMessageNarration, &kMessageLineKey, &kAbsent, &kAbsent, &kAbsent, &kBoxPlain, &kAbsent, &kPopupsA, 22},
    {611173, 173, 1, 173, 174, 50, &kScene5, &kMessageNarration, &kMessageLineKey, &kAbsent, &kAbsent, &kAbsent, &kBoxPlain, &kAbsent, &kPopupsA, 22},
    {611174, 174, 1, 174, 175, 50, &kScene5, &kCommand10, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kPopupsA, 22},
    {611175, 175, 1, 175, 176, 300, &kScene5, &kMessageNarration, &kMessageLineKey, &kAbsent, &kAbsent, &kAbsent, &kBoxPlain, &kAbsent, &kPopupsA, 22},
    {611176, 176, 1, 176, 177, 150, &kScene5, &kMessageStaged, &kMessageLineKey, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kPopupsA, 0},
    {611177, 177, 1, 177, 177, 50, &kScene5, &kMessageNarration, &kMessageLineKey, &kAbsent, &kAbsent, &kAbsent, &kBoxPlain, &kAbsent, &kAbsent, 22},
    {611178, 178, 2, 1, 2, 50, &kScene6, &kMessageStaged, &kMessageLineKey, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 0},
    {611179, 179, 2, 2, 3, 50, &kScene6, &kCommand02, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kAbsent, 0},
    {611180, 180, 2, 3, 4, 50, &kScene6, &kCommand01, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kAbsent, 0},
    {611181, 181, 2, 4, 5, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kActor48, &kActor49, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611182, 182, 2, 5, 6, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kActor45, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611183, 183, 2, 6, 7, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611184, 184, 2, 7, 8, 50, &kScene6, &kCommand02, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kAbsent, 22},
    {611185, 185, 2, 8, 9, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kActor42, &kActorHero, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611186, 186, 2, 9, 10, 50, &kScene6, &kCommand02, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kAbsent, 22},
    {611187, 187, 2, 10, 11, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kActor48, &kActor49, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611188, 188, 2, 11, 12, 50, &kScene6, &kCommand02, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kAbsent, 22},
    {611189, 189, 2, 12, 13, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kActor45, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611190, 190, 2, 13, 14, 50, &kScene6, &kCommand02, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kAbsent, 22},
    {611191, 191, 2, 14, 15, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kActor42, &kActorHero, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611192, 192, 2, 15, 16, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611193, 193, 2, 16, 17, 50, &kScene6, &kCommand02, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kAbsent, 22},
    {611194, 194, 2, 17, 18, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kActor48, &kActor49, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611195, 195, 2, 18, 19, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kActor45, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611196, 196, 2, 19, 20, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kActor42, &kActorHero, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611197, 197, 2, 20, 21, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kActor48, &kActor49, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611198, 198, 2, 21, 22, 50, &kScene6, &kCommand02, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kAbsent, 22},
    {611199, 199, 2, 22, 23, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611200, 200, 2, 23, 24, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kActor45, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611201, 201, 2, 24, 25, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kActor42, &kActorHero, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611202, 202, 2, 25, 26, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kActor48, &kActor49, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611203, 203, 2, 26, 27, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kActor45, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611204, 204, 2, 27, 28, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611205, 205, 2, 28, 29, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kActor42, &kActorHero, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611206, 206, 2, 29, 30, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kActor48, &kActor49, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611207, 207, 2, 30, 31, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kActor45, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611208, 208, 2, 31, 32, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kActor42, &kActorHero, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611209, 209, 2, 32, 33, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611210, 210, 2, 33, 34, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kActor48, &kActor49, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611211, 211, 2, 34, 35, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kActor45, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611212, 212, 2, 35, 36, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kActor42, &kActorHero, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611213, 213, 2, 36, 37, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kActor48, &kActor49, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611214, 214, 2, 37, 38, 50, &kScene6, &kCommand02, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kAbsent, 22},
    {611215, 215, 2, 38, 39, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611216, 216, 2, 39, 40, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kActor45, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611217, 217, 2, 40, 41, 50, &kScene6, &kMessageSpeaker, &kAbsent, &kActor42, &kActorHero, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611218, 218, 2, 41, 42, 50, &kScene6, &kCommand01, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kAbsent, 22},
    {611219, 219, 2, 42, 43, 50, &kScene6, &kCommand03, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611220, 220, 2, 43, 44, 50, &kScene7, &kCommand02, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kAbsent, 22},
    {611221, 221, 2, 44, 45, 1, &kScene7, &kCommand11, &kAbsent, &kActor48, &kActor49, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611222, 222, 2, 45, 46, 1, &kScene7, &kCommand11, &kAbsent, &kActorHero, &kActor44, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611223, 223, 2, 46, 47, 1, &kScene7, &kCommand11, &kAbsent, &kActorHero, &kActor44, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611224, 224, 2, 47, 48, 1, &kScene7, &kCommand12, &kAbsent, &kActor50, &kActor51, &kActor52, &kAbsent, &kAbsent, &kAbsent, 22},
    {611225, 225, 2, 48, 49, 50, &kScene7, &kMessageSpeaker, &kAbsent, &kActor48, &kActor49, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611226, 226, 2, 49, 50, 50, &kScene7, &kCommand02, &kAbsent, &kActorHero, &kActor43, &kActor47, &kAbsent, &kAbsent, &kAbsent, 22},
    {611227, 227, 2, 50, 51, 10, &kScene7, &kMessageSpeaker, &kAbsent, &kActor45, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611228, 228, 2, 51, 52, 10, &kScene7, &kCommand13, &kAbsent, &kActor49, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611229, 229, 2, 52, 53, 10, &kScene7, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611230, 230, 2, 53, 54, 10, &kScene7, &kCommand13, &kAbsent, &kActorHero, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611231, 231, 2, 54, 55, 10, &kScene7, &kMessageSpeaker, &kAbsent, &kActor42, &kActorHero, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611232, 232, 2, 55, 56, 10, &kScene7, &kMessageSpeaker, &kAbsent, &kActor48, &kActor49, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611233, 233, 2, 56, 57, 10, &kScene7, &kCommand13, &kAbsent, &kActorHero, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611234, 234, 2, 57, 58, 10, &kScene7, &kMessageSpeaker, &kAbsent, &kActor45, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611235, 235, 2, 58, 59, 10, &kScene7, &kMessageSpeaker, &kAbsent, &kActor42, &kActorHero, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611236, 236, 2, 59, 60, 10, &kScene7, &kCommand13, &kAbsent, &kActorHero, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611237, 237, 2, 60, 61, 10, &kScene7, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611238, 238, 2, 61, 62, 10, &kScene7, &kCommand13, &kAbsent, &kActorHero, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611239, 239, 2, 62, 63, 10, &kScene7, &kMessageSpeaker, &kAbsent, &kActor48, &kActor49, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611240, 240, 2, 63, 64, 10, &kScene7, &kCommand13, &kAbsent, &kActorHero, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611241, 241, 2, 64, 65, 10, &kScene7, &kMessageSpeaker, &kAbsent, &kActor45, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611242, 242, 2, 65, 66, 10, &kScene7, &kMessageSpeaker, &kAbsent, &kActor42, &kActorHero, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611243, 243, 2, 66, 67, 10, &kScene7, &kCommand13, &kAbsent, &kActorHero, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611244, 244, 2, 67, 68, 10, &kScene7, &kMessageSpeaker, &kAbsent, &kActor48, &kActor49, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611245, 245, 2, 68, 69, 10, &kScene7, &kMessageSpeaker, &kAbsent, &kPlayerActor, &kActorHero, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611246, 246, 2, 69, 70, 10, &kScene7, &kCommand13, &kAbsent, &kActorHero, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611247, 247, 2, 70, 71, 10, &kScene7, &kMessageSpeaker, &kAbsent, &kActor45, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611248, 248, 2, 71, 72, 10, &kScene7, &kMessageSpeaker, &kAbsent, &kActor42, &kActorHero, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611249, 249, 2, 72, 73, 10, &kScene7, &kMessageSpeaker, &kAbsent, &kActor48, &kActor49, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611250, 250, 2, 73, 74, 10, &kScene7, &kCommand13, &kAbsent, &kActorHero, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611251, 251, 2, 74, 75, 10, &kScene7, &kMessageSpeaker, &kAbsent, &kActor45, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611252, 252, 2, 75, 76, 10, &kScene7, &kCommand14, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611253, 253, 2, 76, 77, 50, &kScene7, &kCommand03, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611254, 254, 2, 77, 78, 50, &kScene7, &kCommand04, &kAbsent, &kAbsent, &kBgm4, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611255, 255, 2, 78, 79, 50, &kScene7, &kCommand08, &kAbsent, &kAbsent, &kBgm4, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611256, 256, 2, 79, 80, 50, &kScene7, &kMessageSpeaker, &kAbsent, &kActor42, &kActorHero, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611257, 257, 2, 80, 81, 50, &kScene7, &kMessageSpeaker, &kAbsent, &kActor48, &kActor49, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611258, 258, 2, 81, 82, 50, &kScene7, &kMessageSpeaker, &kAbsent, &kActor45, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611259, 259, 2, 82, 83, 50, &kScene7, &kCommand09, &kAbsent, &kActorHero, &kActor44, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611260, 260, 2, 83, 84, 50, &kScene7, &kCommand09, &kAbsent, &kActorHero, &kActor44, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611261, 261, 2, 84, 85, 50, &kScene7, &kCommand03, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611262, 262, 2, 85, 86, 50, &kScene7, &kCommand04, &kAbsent, &kAbsent, &kBgm5, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611263, 263, 2, 86, 87, 50, &kScene7, &kCommand08, &kAbsent, &kAbsent, &kBgm5, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611264, 264, 2, 87, 88, 50, &kScene7, &kMessageSpeaker, &kAbsent, &kActor42, &kActorHero, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611265, 265, 2, 88, 89, 50, &kScene7, &kMessageSpeaker, &kAbsent, &kActor48, &kActor49, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611266, 266, 2, 89, 90, 50, &kScene7, &kMessageSpeaker, &kAbsent, &kActor45, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611267, 267, 2, 90, 91, 50, &kScene7, &kMessageSpeaker, &kAbsent, &kActor42, &kActorHero, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611268, 268, 2, 91, 92, 50, &kScene7, &kMessageSpeaker, &kAbsent, &kActor48, &kActor49, &kAbsent, &kBoxRight, &kAbsent, &kAbsent, 22},
    {611269, 269, 2, 92, 93, 50, &kScene7, &kMessageSpeaker, &kAbsent, &kActor45, &kPlayerActor, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611270, 270, 2, 93, 94, 50, &kScene7, &kMessageSpeaker, &kAbsent, &kActor42, &kActorHero, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611271, 271, 2, 94, 95, 50, &kScene7, &kMessageSpeaker, &kAbsent, &kActorHero, &kAbsent, &kAbsent, &kBoxLeft, &kAbsent, &kAbsent, 22},
    {611272, 272, 2, 95, 96, 50, &kScene7, &kCommand09, &kAbsent, &kActorHero, &kActor44, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611273, 273, 2, 96, 97, 50, &kScene7, &kCommand03, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kPopupsD, 22},
    {611274, 274, 2, 97, 98, 50, &kScene7, &kCommand08, &kAbsent, &kAbsent, &kActor53, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
    {611275, 275, 2, 98, 99, 50, &kScene7, &kMessageStaged, &kMessageLineKey, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 0},
    {611276, 276, 2, 99, 100, 50, &kScene7, &kMessageNarration, &kMessageLineKey, &kAbsent, &kAbsent, &kAbsent, &kBoxPlain, &kAbsent, &kAbsent, 22},
    {611277, 277, 2, 100, 100, 50, &kScene7, &kCommand06, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, &kAbsent, 22},
};
}  // namespace

// Builds one record from loose values and hands it to the table. The parameters follow the field
// order of ScenarioStepRow: six integers, nine texts, then the font size. Neighbouring parameters
// share a type, so two exchanged arguments compile and simply land in the wrong fields; compare a
// changed call with this list name by name. Nothing is validated here, neither the ranges of the
// numbers nor whether nextStepNo exists. The result is whatever Add answers for the record.
bool ScenarioStepTable::AddRow(int32_t id, int32_t number, int32_t episode, int32_t stepNo, int32_t nextStepNo,
                               int32_t waitHundredths, cv::Str sceneKey, cv::Str command, cv::Str key3, cv::Str actor,
                               cv::Str param1, cv::Str param2, cv::Str boxStyle, cv::Str key8, cv::Str allowedPopups,
                               int32_t fontSize)
{
    // A new record is made for each call, because the table is given the pointer itself. Reusing
    // one record for several rows would leave all entries showing the values of the last row.
    auto* r = cv::New<ScenarioStepRecord>();
    // The commas join separate assignments that run from left to right, so this is one statement
    // with five effects. Keep the semicolon at the end: with a comma there, the next statement
    // would be drawn in and still compile.
    r->id = id, r->number = number, r->episode = episode, r->stepNo = stepNo, r->nextStepNo = nextStepNo;
    // command is stored as text and its index is not worked out at this point; CommandIndex does
    // that translation separately when it is asked.
    r->waitHundredths = waitHundredths, r->sceneKey = sceneKey, r->command = command, r->key3 = key3;
    // The texts are stored as received, including the one that stands for an absent value. A
    // reader of the record therefore has to test for that text itself, since no separate flag says
    // whether a column is filled.
    r->actor = actor, r->param1 = param1, r->param2 = param2, r->boxStyle = boxStyle, r->key8 = key8;
    // These two fields complete the sixteen. A field added to the record but not assigned in this
    // block would keep whatever value cv::New leaves in it.
    r->allowedPopups = allowedPopups, r->fontSize = fontSize;
    // The record is filled completely before this call, so Add never sees a half-built one, and it
    // is not touched here afterwards. id and number are passed beside the record although it
    // contains them too; both come from the same parameters, so they agree at this moment. For row
    // 611181 the call is Add(611181, 0, 181, r). The second argument is 0 for all rows of this
    // table.
    return Add(id, 0, number, r);
}

// Fills the table from the compiled-in rows and reads no outside source. It keeps no mark that it
// has run: a second call would create another 277 records and offer the same ids to Add again, so
// call it once per table. The row texts become cv::Str values here, at run time, which means that
// whatever RowText relies on must be ready before this is called.
void ScenarioStepTable::Init()
{
    // The loop takes its length from the array, so added or removed rows need no separate count.
    // Rows go in as written, by rising id from 611001 to 611277, and by reference, so no row is
    // copied on the way. The arguments are matched by position with AddRow's parameters; the nine
    // RowText calls must keep the order of the text fields. The result of AddRow is not examined,
    // and the loop goes on to the next row in any case.
    for (const ScenarioStepRow& row : kScenarioStepRows)
        AddRow(row.id, row.number, row.episode, row.stepNo, row.nextStepNo, row.waitHundredths, RowText(row.sceneKey),
               RowText(row.command), RowText(row.key3), RowText(row.actor), RowText(row.param1), RowText(row.param2),
               RowText(row.boxStyle), RowText(row.key8), RowText(row.allowedPopups), row.fontSize);
}

// Translates a command text into its position in kScenarioCommands by comparing it with the
// entries one after another. For the text of kCommand06, the entries 0 to 5 fail, entry 6 matches
// and 6 is returned. The match is against the whole text, so a prefix such as scene_ finds
// nothing. It reads no member data and no rows, and so gives the same answer before and after
// Init.
int32_t ScenarioStepTable::CommandIndex(cv::Str command)
{
    // kCommandCount is not derived from the array, so the two have to be kept in step by hand. The
    // array has 17 entries: a larger count would read past its end, and a smaller one would make
    // the last commands look unknown. The first match wins, so if two entries ever had the same
    // text, the later index could not be returned.
    for (int32_t i = 0; i < kCommandCount; ++i)
        if (command == RowText(kScenarioCommands[i]))
            return i;
    // Reached when no entry matches. The kMessage texts that many rows carry in their command
    // column are not entries of kScenarioCommands, so a caller has to deal with message rows
    // separately and must test for -1 before using the result as an index.
    return -1;
}
}  // namespace Game
