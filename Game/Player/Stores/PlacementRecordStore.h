#pragma once
// The player's placement record: the board positions of the units (entry i for roster unit i),
// the layout level and two further values, and its save to the server. The store holds one record
// for the session, the default (positions (2, 1), (2, 0), (2, -1), (2, -2), level, value2 and
// value3 1) until the user data supplies a stored one; the same record is handed out on every
// call, so a caller's changes stay in it until saved. The save sends the record as JSON text with
// request 1318 (kind 1) and no callbacks.
//
// This is the least store the placement board needs: reading the stored record from the user
// data's JSON text at login and keeping the last saved one across starts belong to the user
// records' builder, which replaces the default here when it lands. Main thread only.
//
//     Game::PlacementRecord* record = Game::PlacementRecordStore::get_Instance()->GetPlacementRecord();
//     record->SetPosition(0, 1, 3);
//     Game::PlacementRecordStore::get_Instance()->SavePlacementRecord();
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
class PlacementRecord final : public System::Object
{
public:
    static constexpr int32_t kDefaultCount = 4;
    // The positions' x and y one after the other (entry i at 2i and 2i + 1).
    cv::List<int32_t>* positions = nullptr;
    int32_t level = 1;
    int32_t value2 = 1;
    int32_t value3 = 1;

    PlacementRecord();
    int32_t PositionCount() const { return positions->get_Count() / 2; }
    int32_t PositionX(int32_t index) const { return positions->get_Item(index * 2); }
    int32_t PositionY(int32_t index) const { return positions->get_Item(index * 2 + 1); }
    // ArgumentOutOfRangeException outside the entries.
    void SetPosition(int32_t index, int32_t x, int32_t y);
    // The default positions (2, 1), (2, 0), (2, -1), (2, -2).
    void ResetPositions();
    // {"positions":[[x,y],...],"level":n,"value2":n,"value3":n}
    cv::Str ToJson() const;

    CV_CLASS(PlacementRecord, System::Object, CV_NONSERIALIZED(positions, level, value2, value3),
             CV_METHODS(PositionCount, SetPosition, ResetPositions, ToJson));
};

class PlacementRecordStore final : public LazySingleton<PlacementRecordStore>
{
public:
    PlacementRecord* record = nullptr;

    PlacementRecord* GetPlacementRecord();
    // Request 1318 with kind 1 and the record's JSON text; false when it could not be sent.
    bool SavePlacementRecord();

    CV_CLASS(PlacementRecordStore, LazySingleton<PlacementRecordStore>, CV_NONSERIALIZED(record),
             CV_METHODS(GetPlacementRecord, SavePlacementRecord));
};
}  // namespace Game
