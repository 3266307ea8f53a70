#pragma once
// The system tables of the game data: tuning parameters, guided steps, tiers, missions, group
// bonuses, recipes and prices, ladders and level curves, the group-battle entry catalogue, id
// ranges, feature nodes, named parameters, capacity tracks, arena bands, grade prices and
// affinities, message presets, reward bundles and sets, exchange entries and the server's events
// (Game/Data/System/Rows), the shop (Game/Data/Shop/Rows) and the scenario steps
// (Game/Data/Scenario/Rows). Each table's record class, table class and rows come from its row
// source (the fields, with their comments, are written there, once); this header adds what is
// written by hand: the lookups of the tables whose sources say "#extras" (SystemTableReaders.cpp).
#include "Game/Data/Master/MasterRecordMacros.h"
#include "MasterRows/Scenario/Tables.h"
#include "MasterRows/Shop/Tables.h"
#include "MasterRows/System/Tables.h"

namespace Game
{
GAME_TABLE_EXTRAS(EntryCatalogTable,
    // The sequence of a group battle of mode 1: the ids of the rows whose entryKey contains the
    // text (ordinal), in row order, at most the first ten of them (fewer when fewer match).
    cv::List<int32_t>* SequenceByEntryText(cv::Str text);
    // The sequence of mode 2: the ids of every row of the grade whose groupKey contains the text.
    cv::List<int32_t>* SequenceByGroup(cv::Str text, int32_t grade);
    static constexpr int32_t kEntryTextSequenceLength = 10;);
GAME_TABLE_EXTRAS(ScenarioStepTable,
    // The kind of a command name (its index among the 17 of MasterTexts::kScenarioCommands), -1 for
    // a message line.
    static int32_t CommandIndex(cv::Str command);
    static constexpr int32_t kCommandCount = 17;);
}  // namespace Game
