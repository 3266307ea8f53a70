// The lookups the game makes of the system tables beyond the master table's own: the group-battle
// sequences of the entry catalogue and the command kinds of the scenario steps.
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Data/Master/SystemTables.h"

#include <string_view>

namespace Game
{
namespace
{
// Ordinal containment (a null text raises, as a missing text does everywhere in the tables).
bool ContainsOrdinal(cv::Str text, cv::Str part)
{
    return std::u16string_view(text.Chars(), static_cast<size_t>(text.Length()))
               .find(std::u16string_view(part.Chars(), static_cast<size_t>(part.Length()))) != std::u16string_view::npos;
}

static_assert(sizeof(MasterTexts::kScenarioCommands) / sizeof(MasterTexts::kScenarioCommands[0]) ==
              ScenarioStepTable::kCommandCount);
}  // namespace

cv::List<int32_t>* EntryCatalogTable::SequenceByEntryText(cv::Str text)
{
    auto* ids = cv::New<cv::List<int32_t>>();
    for (EntryCatalogRecord* row : *GetAll())
    {
        if (ids->get_Count() == kEntryTextSequenceLength)
            break;
        if (ContainsOrdinal(row->entryKey, text))
            ids->Add(row->id);
    }
    return ids;
}

cv::List<int32_t>* EntryCatalogTable::SequenceByGroup(cv::Str text, int32_t grade)
{
    auto* ids = cv::New<cv::List<int32_t>>();
    for (EntryCatalogRecord* row : *GetAll())
        if (row->grade == grade && ContainsOrdinal(row->groupKey, text))
            ids->Add(row->id);
    return ids;
}

int32_t ScenarioStepTable::CommandIndex(cv::Str command)
{
    for (int32_t i = 0; i < kCommandCount; ++i)
        if (command == RowText(MasterTexts::kScenarioCommands[i]))
            return i;
    return -1;
}
}  // namespace Game
