/*
 * Turns a JSON layout into a grid of board cells and keeps units standing on the tiles laid over
 * that grid. ParseLayout yields objects, CellsOf filters them into cells, Grid::Fill merges the
 * cells, and BuildTiles reads the grid into a tile list that StandUnits and Drop then change. Grid
 * rows and columns are board positions plus kBoardOrigin. A tile code of 0 means that no unit can
 * stand there, and an occupant of 0 means that the tile is free, so owner ids must not be 0.
 */
#include "Game/UI/Field/PlacementBoard.h"

#include <cmath>
#include <cstdlib>
#include <limits>
#include <rapidjson/document.h>

#include "Game/Common/GameLog.h"
#include "Kits/Corvic/String.h"

namespace Game::PlacementBoard
{
namespace
{
void LogLine(const std::string& ascii)
{
    std::u16string text(u"Placement board: ");
    // The cast through unsigned char keeps a byte above 127 from being sign-extended into a wrong
    // 16-bit unit.
    for (char c : ascii)
        text.push_back(static_cast<char16_t>(static_cast<unsigned char>(c)));
    GameLog::Error(cv::Str(cv::NewString(text.data(), static_cast<int32_t>(text.size()))));
}

// A finite decimal number that fits a 32-bit integer once truncated; anything else is refused.
bool ReadCoordinate(const rapidjson::Value& column, double& value)
{
    if (!column.IsString())
        return false;
    std::string text(column.GetString(), column.GetStringLength());
    if (text.empty())
        return false;
    char* end = nullptr;
    value = std::strtod(text.c_str(), &end);
    // The end pointer must reach the last character, so "3x" is refused instead of being read as
    // 3.
    if (end != text.c_str() + text.size() || !std::isfinite(value))
        return false;
    // The bounds are open and one wider than the integer range because CellOf truncates:
    // 2147483647.9 passes and becomes 2147483647, while 2147483648 is refused.
    return value > static_cast<double>(std::numeric_limits<int32_t>::min()) - 1.0 &&
           value < static_cast<double>(std::numeric_limits<int32_t>::max()) + 1.0;
}
}  // namespace

// Returns false only when the text is no JSON array; unsuitable entries are skipped and the rest
// kept. The result is therefore packed: if entry 0 is skipped, entry 1 becomes objects[0], and the
// layers given to CellsOf must follow these indices, not those of the JSON list.
bool ParseLayout(std::string_view text, std::vector<LayoutObject>& objects)
{
    objects.clear();
    rapidjson::Document document;
    document.Parse<rapidjson::kParseFullPrecisionFlag>(text.data(), text.size());
    if (document.HasParseError() || !document.IsArray())
    {
        LogLine("the layout text is no JSON list");
        return false;
    }
    constexpr rapidjson::SizeType kMaxEntries = kGridSize * kGridSize;
    rapidjson::SizeType count = document.Size();
    if (count > kMaxEntries)
    {
        LogLine("the layout lists " + std::to_string(count) + " entries; only the first " +
                std::to_string(kMaxEntries) + " are read");
        count = kMaxEntries;
    }
    for (rapidjson::SizeType i = 0; i < count; ++i)
    {
        const rapidjson::Value& entry = document[i];
        if (!entry.IsObject())
            continue;
        auto columns = entry.FindMember("columns");
        if (columns == entry.MemberEnd() || !columns->value.IsArray() || columns->value.Size() < 6)
            continue;
        const rapidjson::Value& row = columns->value;
        // The sixth column only has to be a non-empty string; its text is not kept.
        if (!row[5].IsString() || row[5].GetStringLength() == 0 || !row[0].IsString())
            continue;
        LayoutObject object;
        object.name.assign(row[0].GetString(), row[0].GetStringLength());
        if (!ReadCoordinate(row[1], object.x) || !ReadCoordinate(row[2], object.y) || !ReadCoordinate(row[3], object.z))
        {
            LogLine("layout entry " + std::to_string(i) + " has a coordinate that is no usable number; skipped");
            continue;
        }
        objects.push_back(std::move(object));
    }
    return true;
}

bool InBounds(const LayoutObject& object)
{
    // The limits apply before truncation, so an x of 4.5 is out although it would truncate to 4.
    // The height y plays no part.
    return object.x >= -8 && object.x <= 4 && object.z >= -2 && object.z <= 4;
}

bool CellOf(const LayoutObject& object, int32_t layer, BoardCell& cell)
{
    if (layer != kCellLayer && layer != kBlockedLayer)
        return false;
    // Truncation goes toward zero, so 1.7 gives 1 and -1.7 gives -1. The object's z becomes the
    // cell's y.
    cell.position = {static_cast<int32_t>(std::trunc(object.x)), static_cast<int32_t>(std::trunc(object.z))};
    cell.placeable = layer == kCellLayer && object.name.find(kPlaceableMarker) != std::string::npos;
    return true;
}

std::vector<BoardCell> CellsOf(const std::vector<LayoutObject>& objects, const std::vector<int32_t>& layers)
{
    std::vector<BoardCell> cells;
    for (size_t i = 0; i < objects.size() && i < layers.size(); ++i)
    {
        BoardCell cell;
        if (InBounds(objects[i]) && CellOf(objects[i], layers[i], cell))
            cells.push_back(cell);
    }
    return cells;
}

void Grid::Fill(const std::vector<BoardCell>& cells)
{
    for (const BoardCell& cell : cells)
    {
        int32_t row = cell.position.x + kBoardOrigin;
        int32_t column = cell.position.y + kBoardOrigin;
        if (row < 0 || row >= kGridSize || column < 0 || column >= kGridSize)
            continue;
        uint8_t& slot = slots[static_cast<size_t>(row * kGridSize + column)];
        // A second cell on the same slot makes it Unusable, even when both are placeable, so the
        // order of the cells does not matter. Filling the same grid twice with the same cells
        // would leave none of them usable.
        slot = slot == Empty ? (cell.placeable ? Usable : Unusable) : Unusable;
    }
}

bool Grid::IsPlaceable(int32_t row, int32_t column) const
{
    if (row < 0 || row >= kGridSize || column < 0 || column >= kGridSize)
        return false;
    return slots[static_cast<size_t>(row * kGridSize + column)] == Usable;
}

bool Grid::Has(int32_t row, int32_t column) const
{
    if (row < 0 || row >= kGridSize || column < 0 || column >= kGridSize)
        return false;
    // Unusable slots count here, unlike in IsPlaceable; Drop relies on the difference to tell a
    // missing cell from a refused one.
    return slots[static_cast<size_t>(row * kGridSize + column)] != Empty;
}

int32_t TileCode(const Grid& grid, int32_t row, int32_t column)
{
    // Row 10, column 7 gives 10070, which PositionOfCode splits into 10070 / 1000 = 10 and 70 / 10
    // = 7. The column must stay below 100, or it would spill into the row's digits.
    return grid.IsPlaceable(row, column) ? row * 1000 + column * 10 : 0;
}

GridPoint PositionOfCode(int32_t code)
{
    return {code / 1000 - kBoardOrigin, (code % 1000) / 10 - kBoardOrigin};
}

std::string TileName(GridPoint position)
{
    return std::to_string(position.x) + kTileNameSeparator + std::to_string(position.y);
}

// Must match the order in which BuildTiles pushes its tiles: rows downward from kFirstRow, and
// columns upward within each row.
void TileAt(int32_t index, int32_t& row, int32_t& column)
{
    constexpr int32_t columns = kColumnEnd - kFirstColumn;
    row = kFirstRow - index / columns;
    column = kFirstColumn + index % columns;
}

std::vector<Tile> BuildTiles(const Grid& grid)
{
    std::vector<Tile> tiles;
    tiles.reserve(kTileCount);
    for (int32_t row = kFirstRow; row > kRowEnd; --row)
        for (int32_t column = kFirstColumn; column < kColumnEnd; ++column)
            tiles.push_back({TileCode(grid, row, column), 0});
    return tiles;
}

// Gives each unit its stored tile if that is usable and free, otherwise the first usable free tile
// in list order. Earlier units go first: if two share a stored position, the first keeps it and
// the second is moved, its position rewritten and true returned. A unit that finds no tile keeps
// its position and a standing of -1.
bool StandUnits(std::vector<Tile>& tiles, std::vector<GridPoint>& positions, const std::vector<int64_t>& owners,
                std::vector<int32_t>& standing)
{
    bool dirty = false;
    size_t count = std::min(positions.size(), owners.size());
    standing.assign(count, -1);
    for (size_t i = 0; i < count; ++i)
    {
        // The stored position's tile, found by its name as the panel finds it under the container.
        int32_t stored = -1;
        std::string name = TileName(positions[i]);
        for (int32_t t = 0; t < static_cast<int32_t>(tiles.size()) && stored < 0; ++t)
        {
            int32_t row = 0;
            int32_t column = 0;
            TileAt(t, row, column);
            if (TileName({row - kBoardOrigin, column - kBoardOrigin}) == name)
                stored = t;
        }
        if (stored >= 0 && tiles[static_cast<size_t>(stored)].code != 0 && tiles[static_cast<size_t>(stored)].occupant == 0)
        {
            tiles[static_cast<size_t>(stored)].occupant = owners[i];
            standing[i] = stored;
            continue;
        }
        for (int32_t t = 0; t < static_cast<int32_t>(tiles.size()); ++t)
        {
            Tile& tile = tiles[static_cast<size_t>(t)];
            if (tile.code == 0 || tile.occupant != 0)
                continue;
            tile.occupant = owners[i];
            positions[i] = PositionOfCode(tile.code);
            standing[i] = t;
            dirty = true;
            break;
        }
    }
    return dirty;
}

std::vector<GridPoint> DefaultPositions()
{
    return {{2, 1}, {2, 0}, {2, -1}, {2, -2}};
}

int32_t NextLevel(int32_t level)
{
    // At the last level the level is returned unchanged, so stepping neither wraps nor runs past
    // the end; PreviousLevel does the same at the first.
    return level <= kLastLevel - 1 ? level + 1 : level;
}

int32_t PreviousLevel(int32_t level)
{
    return level >= kFirstLevel + 1 ? level - 1 : level;
}

std::string LayoutName(int32_t level)
{
    return kLayoutNamePrefix + std::to_string(level);
}

int32_t NearestDropTile(const std::vector<DragTile>& tiles, float iconX, float iconY, int64_t draggedOwner, int32_t previous)
{
    // Starting from the reach makes it an exclusive limit, and the strict comparison below lets
    // the earlier tile win a tie. With no tile in reach, the previous choice stands.
    float best = kDropReach;
    int32_t nearest = previous;
    for (size_t i = 0; i < tiles.size(); ++i)
    {
        const DragTile& tile = tiles[i];
        // The dragged unit's own tile stays a candidate, so it can be put back where it came from.
        if ((tile.occupant != 0 && tile.occupant != draggedOwner) || tile.code < kFirstDropCode)
            continue;
        // The distance is the sum of both offsets, so an icon 3 and 4 away counts as 7, not 5.
        float distance = std::fabs(tile.x - iconX) + std::fabs(tile.y - iconY);
        if (distance < best)
        {
            best = distance;
            nearest = static_cast<int32_t>(i);
        }
    }
    return nearest;
}

DropResult Drop(std::vector<Tile>& tiles, const Grid& grid, int32_t origin, int32_t target, int64_t owner,
                const std::vector<int64_t>& owners, std::vector<GridPoint>& positions)
{
    const int32_t count = static_cast<int32_t>(tiles.size());
    if (target < 0 || target >= count)
        return DropResult::NoTarget;
    // The origin is emptied before the target is checked, so a drop on the unit's own tile does
    // not find itself as the occupant. An origin outside the list is accepted and clears nothing.
    if (origin >= 0 && origin < count)
        tiles[static_cast<size_t>(origin)].occupant = 0;
    Tile& tile = tiles[static_cast<size_t>(target)];
    if (tile.occupant != 0)
        return DropResult::Occupied;
    // The tile takes the owner before the cell checks, so it holds the unit on NoCell and Refused
    // too; the stored position changes only on the way to Moved.
    tile.occupant = owner;
    const int32_t row = tile.code / 1000;
    const int32_t column = (tile.code % 1000) / 10;
    if (!grid.Has(row, column))
        return DropResult::NoCell;
    if (tile.code < kFirstDropCode)
        return DropResult::Refused;
    for (size_t i = 0; i < owners.size() && i < positions.size(); ++i)
        if (owners[i] == owner)
        {
            positions[i] = {row - kBoardOrigin, column - kBoardOrigin};
            break;
        }
    return DropResult::Moved;
}

bool HasChanges(bool dirty, int32_t level, int32_t value2, int32_t savedLevel, int32_t savedValue2)
{
    return dirty || level != savedLevel || value2 != savedValue2;
}
}  // namespace Game::PlacementBoard
