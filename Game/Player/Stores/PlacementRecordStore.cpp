/*
 * Keeps one placement record in memory, writes it out as JSON and sends that text to the server.
 * Positions lie flat in one list, x before y, so changing one writes two slots. The save fetches
 * the record through the getter, so a save before any other use creates the default record and
 * sends it.
 */
#include "Game/Player/Stores/PlacementRecordStore.h"

#include <string>

#include "Game/Player/Results/ServerResultHandlers.h"

namespace Game
{
PlacementRecord::PlacementRecord() : positions(cv::New<cv::List<int32_t>>()) { ResetPositions(); }

void PlacementRecord::SetPosition(int32_t index, int32_t x, int32_t y)
{
    // The index counts pairs, not slots: the default eight numbers allow 0 to 3.
    if (index < 0 || index >= PositionCount())
        cv::ThrowByName("System", "ArgumentOutOfRangeException", "index");
    positions->set_Item(index * 2, x);
    positions->set_Item(index * 2 + 1, y);
}

void PlacementRecord::ResetPositions()
{
    positions->Clear();
    for (int32_t i = 0; i < kDefaultCount; ++i)
    {
        positions->Add(2);
        // y falls by one per entry, from 1 at i = 0 to -2 at i = 3.
        positions->Add(1 - i);
    }
}

cv::Str PlacementRecord::ToJson() const
{
    std::string text = "{\"positions\":[";
    for (int32_t i = 0; i < PositionCount(); ++i)
        text += (i > 0 ? ",[" : "[") + std::to_string(PositionX(i)) + "," + std::to_string(PositionY(i)) + "]";
    text += "],\"level\":" + std::to_string(level) + ",\"value2\":" + std::to_string(value2) +
            ",\"value3\":" + std::to_string(value3) + "}";
    // Widening char by char is right only while the text is plain ASCII, as these fixed names and
    // numbers are.
    std::u16string wide(text.begin(), text.end());
    return cv::Str(cv::NewString(wide.data(), static_cast<int32_t>(wide.size())));
}

PlacementRecord* PlacementRecordStore::GetPlacementRecord()
{
    if (record == nullptr)
        record = cv::New<PlacementRecord>();
    return record;
}

bool PlacementRecordStore::SavePlacementRecord()
{
    return ServerResultHandlers::Send1318(1, GetPlacementRecord()->ToJson().Get());
}
}  // namespace Game
