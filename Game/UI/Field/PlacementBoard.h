#pragma once
// The placement board's rules, kept apart from its panel so that they run without a scene: the
// layout text's objects, the cells they make (two scene layers, inclusive bounds, coordinates
// truncated toward zero), the 60 x 60 grid, the 11 x 6 tiles with their codes and names, the units
// stood on free usable tiles, the default arrangement, the level bounds and the change test of a
// close.
//
//     std::vector<Game::PlacementBoard::LayoutObject> objects;
//     Game::PlacementBoard::ParseLayout(text, objects);          // false: no list; bad entries logged
//     Game::PlacementBoard::Grid grid;
//     grid.Fill(cells);                                          // doubled points become unusable
//     int32_t code = Game::PlacementBoard::TileCode(grid, 33, 28);
//
// The layout text is outside input: an entry with fewer than six columns, an empty sixth column,
// a coordinate that is no finite decimal number or lies outside the range of a 32-bit integer is
// skipped (the last two with a log line), and no more entries than the grid has slots are read.
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace Game::PlacementBoard
{
constexpr int32_t kBoardOrigin = 30;
constexpr int32_t kRowSpan = 12;
constexpr int32_t kColumnCount = 6;
constexpr int32_t kGridSize = 60;
// Tiles cover rows 33 down to 23 and columns 28 to 33.
constexpr int32_t kFirstRow = kBoardOrigin + kRowSpan - 9;
constexpr int32_t kRowEnd = kBoardOrigin - 8;  // exclusive
constexpr int32_t kFirstColumn = kBoardOrigin - 2;
constexpr int32_t kColumnEnd = kBoardOrigin + kColumnCount - 2;  // exclusive
constexpr int32_t kTileCount = (kFirstRow - kRowEnd) * (kColumnEnd - kFirstColumn);
// Rows whose codes are at least this accept a dragged unit (the six white rows).
constexpr int32_t kFirstDropCode = 28000;
constexpr int32_t kFirstLevel = 1;
constexpr int32_t kLastLevel = 5;
// Scene layers of layout objects that make cells: usable when named with the marker, and never.
constexpr int32_t kCellLayer = 13;
constexpr int32_t kBlockedLayer = 14;
constexpr char kPlaceableMarker[] = "_place";
constexpr char kTileNameSeparator = '_';
constexpr char kLayoutNamePrefix[] = "placement_";

struct GridPoint
{
    int32_t x = 0;
    int32_t y = 0;
    bool operator==(const GridPoint&) const = default;
};

struct BoardCell
{
    GridPoint position;
    bool placeable = false;
};

// One entry of a layout: its object name and the decimal x, y and z it gives.
struct LayoutObject
{
    std::string name;
    double x = 0;
    double y = 0;
    double z = 0;
};

// The layout text's entries in order: a JSON list of objects, each with a "columns" array of
// strings (0: object name, 1 to 3: x, y and z, 5: non-empty for the entry to count). False, with a
// log line, when the text is no JSON list; bad entries are skipped as the header says.
bool ParseLayout(std::string_view text, std::vector<LayoutObject>& objects);

// Whether a layout object's x and z lie on the board (both bounds inclusive).
bool InBounds(const LayoutObject& object);
// The cell an object on the given layer makes; false for a layer that makes none.
bool CellOf(const LayoutObject& object, int32_t layer, BoardCell& cell);
// The cells of the in-bounds objects, in order; layers[i] is the scene layer of object i's prefab.
std::vector<BoardCell> CellsOf(const std::vector<LayoutObject>& objects, const std::vector<int32_t>& layers);

// The grid of one layout load; a slot is empty, usable or unusable.
class Grid
{
public:
    // Each cell in order into its slot (row x + origin, column y + origin) when empty; a second
    // cell on a taken slot makes the one there unusable. Cells outside the grid are ignored.
    void Fill(const std::vector<BoardCell>& cells);
    bool IsPlaceable(int32_t row, int32_t column) const;
    bool Has(int32_t row, int32_t column) const;

private:
    enum : uint8_t { Empty, Usable, Unusable };
    std::array<uint8_t, kGridSize * kGridSize> slots{};
};

// The code of the tile at a row and column: row x 1000 + column x 10 when usable, else 0.
int32_t TileCode(const Grid& grid, int32_t row, int32_t column);
// The stored position a tile code stands for.
GridPoint PositionOfCode(int32_t code);
// A tile's object name (the position's x, the separator, its y): a stored position finds its tile
// by the same text.
std::string TileName(GridPoint position);
// The row and column of the tile at an index in child order (rows from 33 down, columns from 28).
void TileAt(int32_t index, int32_t& row, int32_t& column);

// One drawn tile: its code and its occupant's owner key (0: free).
struct Tile
{
    int32_t code = 0;
    int64_t occupant = 0;
};

// The tiles of a refresh in child order, codes from the grid and no occupants.
std::vector<Tile> BuildTiles(const Grid& grid);

// Stands unit i (owner keys in roster order) on the tile of position i when it is usable and free,
// else on the first free usable tile in child order, rewriting position i and answering dirty.
// standing[i] is the tile index, or -1 when the unit stays off the board. Only units below both
// counts are stood.
bool StandUnits(std::vector<Tile>& tiles, std::vector<GridPoint>& positions, const std::vector<int64_t>& owners,
                std::vector<int32_t>& standing);

// The arrangement of a new player and after a reset.
std::vector<GridPoint> DefaultPositions();

// The layout level a next or previous press leads to (the same level at the bounds).
int32_t NextLevel(int32_t level);
int32_t PreviousLevel(int32_t level);
std::string LayoutName(int32_t level);

// The drag's reach: a candidate tile must lie strictly nearer than this (Manhattan distance in
// world units) to the dragged icon.
constexpr float kDropReach = 200.0f;

// One tile as a drag frame sees it: its world position, code and occupant.
struct DragTile
{
    float x = 0;
    float y = 0;
    int32_t code = 0;
    int64_t occupant = 0;
};

// The drop target of one drag frame: the nearest tile (Manhattan, strictly under the reach; ties
// keep the earlier tile) that is free or held by the dragged unit and accepts a drop (code at least
// 28000). Answers previous when no tile is in reach, so the last target stays.
int32_t NearestDropTile(const std::vector<DragTile>& tiles, float iconX, float iconY, int64_t draggedOwner, int32_t previous);

enum class DropResult
{
    NoTarget,    // no tile was ever in reach: nothing changes
    Occupied,    // the target had another occupant: the icon stands there, nothing stored
    NoCell,      // the grid has no cell at the target (a layout still loading): message M1
    Refused,     // the target's row accepts no unit: message M2
    Moved,       // the unit's position is the target's; the board is redrawn and marked changed
};

// The drop of the unit owned by owner from the origin tile (-1: none) onto the target (-1: none):
// clears the origin's occupant, takes the target when free and stores the target's cell as the
// position of the first unit with that owner. The tiles are in child order with their codes.
DropResult Drop(std::vector<Tile>& tiles, const Grid& grid, int32_t origin, int32_t target, int64_t owner,
                const std::vector<int64_t>& owners, std::vector<GridPoint>& positions);

// Whether a close sends the record: a unit moved, or the level or value2 changed since opening.
bool HasChanges(bool dirty, int32_t level, int32_t value2, int32_t savedLevel, int32_t savedValue2);
}  // namespace Game::PlacementBoard
