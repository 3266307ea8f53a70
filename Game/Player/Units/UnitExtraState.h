#pragma once
// Where one unit stands in the field scene and in which order it is listed: the unit's roster key
// (0: not attached), its grid cell, its order number and the area it was placed in. The roster
// stores the party units' records (those with a key) as JSON; the member names below are that
// stored form and never change.
//
//     auto* state = cv::New<Game::UnitExtraState>();
//     state->SetCell(Game::GridPair{3, 7});   // cellX 3, cellY 7
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"

namespace Game
{
// A (column, row) pair of the scene object grid.
struct GridPair
{
    int32_t first = 0;
    int32_t second = 0;
};

class UnitExtraState final : public System::Object
{
public:
    int64_t unitKey = 0;
    int32_t cellX = 0;
    int32_t cellY = 0;
    int32_t order = 0;
    cv::Str areaName = cv::EmptyString();

    UnitExtraState() { Reset(); }
    void Reset()
    {
        unitKey = 0;
        cellX = cellY = 0;
        order = 0;
        areaName = cv::EmptyString();
    }
    void SetCell(GridPair cell)
    {
        cellX = cell.first;
        cellY = cell.second;
    }
    int64_t get_UnitKey() const { return unitKey; }
    void set_UnitKey(int64_t value) { unitKey = value; }
    int32_t get_CellX() const { return cellX; }
    void set_CellX(int32_t value) { cellX = value; }
    int32_t get_CellY() const { return cellY; }
    void set_CellY(int32_t value) { cellY = value; }
    int32_t get_Order() const { return order; }
    void set_Order(int32_t value) { order = value; }
    void SetOrder(int32_t value) { order = value; }
    cv::Str get_AreaName() const { return areaName; }
    void set_AreaName(cv::Str value) { areaName = value; }
    void SetAreaName(cv::Str value) { areaName = value; }
    CV_CLASS(UnitExtraState, System::Object, CV_SERIALIZED(unitKey, cellX, cellY, order, areaName));
};
}  // namespace Game
