/*
 * Keeps a square grid of cells and the chunks drawn over it, and finds routes between cells.
 * ScanField casts rays down on the loaded scene and fills the per-cell objects, kinds and the free
 * and reserved lists; later calls edit that shared state in place. Random placement flows from the
 * free list to candidates and then to spares, so CollectCandidateCells and CopyCandidatesToSpare
 * have to run before cells are taken from those lists. FindPath reads the same cell objects and
 * reserved cells, and works in scratch lists shared by all searches.
 */
#include "Game/Flow/Scene/GameSceneManager.h"

#include <cstdio>
#include <vector>

#include "Game/Scene/GridCellTile.h"
#include "Game/Scene/StageField.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
namespace
{
// Allocates the whole grid state on first use. cellObjects alone stands for everything created
// here, so a new array or list belongs in this function, where the early return keeps later calls
// from replacing live data.
void EnsureField(GameSceneManager& m)
{
    if (m.cellObjects != nullptr)
        return;
    m.cellObjects = cv::Array<System::Object*>::New(GameSceneManager::kFieldCells);
    m.cellKinds = cv::Array<int32_t>::New(GameSceneManager::kFieldCells);
    m.taggedObjects = cv::Array<System::Object*>::New(GameSceneManager::kFieldCells);
    m.chunkObjects = cv::Array<System::Object*>::New(GameSceneManager::kChunkCount * GameSceneManager::kChunkCount);
    m.chunkOverlays = cv::Array<System::Object*>::New(GameSceneManager::kChunkCount * GameSceneManager::kChunkCount);
    m.freeCells = cv::New<cv::List<GridPoint>>();
    m.reservedCells = cv::New<cv::List<GridPoint>>();
    m.candidateCells = cv::New<cv::List<GridPoint>>();
    m.spareCells = cv::New<cv::List<GridPoint>>();
    // A full field's lists never grow during play.
    m.freeCells->EnsureCapacity(GameSceneManager::kFieldCells);
}

// The index of a cell that must lie inside the field: IndexOutOfRangeException otherwise.
int32_t CheckedCell(GridPoint p)
{
    if (!GameSceneManager::InField(p.x, p.y))
        cv::ThrowIndexOutOfRange();
    return GameSceneManager::CellIndex(p.x, p.y);
}

int32_t CheckedChunk(int32_t row, int32_t col)
{
    // Both axes are tested before they are combined, because a column one past the end would
    // otherwise give the valid index of the next row's first chunk.
    if (row < 0 || row >= GameSceneManager::kChunkCount || col < 0 || col >= GameSceneManager::kChunkCount)
        cv::ThrowIndexOutOfRange();
    return row * GameSceneManager::kChunkCount + col;
}

// The object's cell tag for the cell, added when it has none for it (a second scan reuses it).
void TagCell(VexraEngine::GameObject* object, GridPoint cell)
{
    // A tile's one tag is found on the fast path; an object over many cells is searched whole.
    SceneBehaviour08* first = object->GetComponent<SceneBehaviour08>();
    // An object without a tag needs no search, so the tag is added at once.
    if (first == nullptr)
    {
        object->AddComponent<SceneBehaviour08>()->SetCell(cell.x, cell.y);
        return;
    }
    if (first->GetCell() == cell)
        return;
    cv::Array<VexraEngine::Component*>* tags =
        object->GetComponents(VexraEngine::GameObject::TypeObjectOf<SceneBehaviour08>());
    if (tags != nullptr)
        for (VexraEngine::Component* component : *tags)
            if (auto* tag = cv::As<SceneBehaviour08>(component); tag != nullptr && tag->GetCell() == cell)
                return;
    // Reached when the object has tags, but none for this cell: it gains one more, so an object
    // that spans several cells carries one tag per cell.
    if (SceneBehaviour08* tag = object->AddComponent<SceneBehaviour08>())
        tag->SetCell(cell.x, cell.y);
}

// Returns the transform the ray hits straight below origin within length, or null when nothing on
// the mask is there.
VexraEngine::Transform* CastDown(Vector3f origin, float length, int32_t mask)
{
    VexraEngine::RaycastHit hit;
    if (!VexraEngine::Physics::Raycast(origin, Vector3f(0.0f, -1.0f, 0.0f), &hit, length, mask))
        return nullptr;
    return hit.get_transform();
}

// The larger of the two axis differences, so a diagonal step counts as one. From (2,3) to (5,4)
// the differences are 3 and 1, and the distance is 3.
int32_t GridDistance(GridPoint a, GridPoint b)
{
    const int32_t dx = a.x > b.x ? a.x - b.x : b.x - a.x;
    const int32_t dy = a.y > b.y ? a.y - b.y : b.y - a.y;
    return dx > dy ? dx : dy;
}

// The path search's lists, reused by every search (main thread only): a search allocates nothing
// once they have grown.
struct PathScratch
{
    // closed holds expanded nodes in the order they were chosen, with the start first; open holds
    // nodes that were reached but not chosen yet.
    std::vector<GameSceneManager::PathNode> closed, open;
    std::vector<GridPoint> neighbours;
};
// Hands out the same object on each call. FindPath clears the lists on entry, so a search begun
// inside another would wipe the outer one's nodes.
PathScratch& Scratch()
{
    static PathScratch scratch;
    return scratch;
}

// Erases one match and keeps the order of the rest. That is enough for FindPath, whose neighbour
// list never holds the same cell twice.
void RemoveFirst(std::vector<GridPoint>& points, GridPoint p)
{
    for (size_t i = 0; i < points.size(); ++i)
        if (points[i] == p)
        {
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(i));
            return;
        }
}

bool HasNodeAt(const std::vector<GameSceneManager::PathNode>& nodes, GridPoint p)
{
    return GameSceneManager::ContainsPathPoint(nodes.data(), static_cast<int32_t>(nodes.size()), p);
}
}  // namespace

// Works in two passes over the field: the first reads the ground and builds the free list, the
// second takes holes and entries out of it. The registry may be null, in which case the tags and
// lists are still filled but nothing is reported.
void GameSceneManager::ScanField(SceneObjectRegistry* registry)
{
    EnsureField(*this);
    // Both lists are rebuilt from nothing, since the passes below add cells without looking for an
    // earlier entry.
    freeCells->Clear();
    reservedCells->Clear();
    for (int32_t x = 0; x < kFieldSize; ++x)
        for (int32_t y = 0; y < kFieldSize; ++y)
        {
            const int32_t index = CellIndex(x, y);
            (*cellKinds)[index] = kCellNothing;
            // Grid indices are shifted by kFieldOffset to get world x and z; the grid's y runs
            // along world z.
            const Vector3f origin(static_cast<float>(x) - kFieldOffset, kScanHeight, static_cast<float>(y) - kFieldOffset);
            VexraEngine::Transform* hit = CastDown(origin, kScanLength, kScanGroundMask);
            if (hit == nullptr)
                continue;
            VexraEngine::GameObject* object = hit->get_gameObject();
            const GridPoint cell{x, y};
            // The object this cell tagged at an earlier scan still carries the tag.
            const bool tagged = (*taggedObjects)[index] == hit;
            (*taggedObjects)[index] = hit;
            switch (object->get_layer())
            {
                case kFeatureLayer:
                    // A feature cell gets a tag and a kind, but it is not added to the free list
                    // and no object is stored for it here.
                    if (!tagged)
                        TagCell(object, cell);
                    (*cellKinds)[index] = kCellFeature;
                    break;
                case kBaseLayer:
                    fieldBase = hit;
                    // One base object can lie under many cells. Its first tag marks it as handled,
                    // so it is tagged with the first cell scanned and reported to the registry
                    // once, also across repeated scans.
                    if (object->GetComponent<SceneBehaviour08>() == nullptr)
                    {
                        object->AddComponent<SceneBehaviour08>()->SetCell(cell.x, cell.y);
                        if (registry != nullptr)
                            registry->OnBaseObject(hit);
                    }
                    (*cellObjects)[index] = hit;
                    (*cellKinds)[index] = kCellBase;
                    break;
                case kGroundLayer:
                    (*cellObjects)[index] = hit;
                    (*cellKinds)[index] = kCellGround;
                    if (!tagged)
                        TagCell(object, cell);
                    // Free means that the cell has ground to use, not that it is empty: only
                    // ground cells enter the list here.
                    freeCells->Add(cell);
                    break;
                default:
                    break;
            }
        }
    // This pass has to follow the complete first one, because it removes cells that the first pass
    // has just listed as free.
    for (int32_t x = 0; x < kFieldSize; ++x)
        for (int32_t y = 0; y < kFieldSize; ++y)
        {
            const Vector3f origin(static_cast<float>(x) - kFieldOffset, kScanHeight, static_cast<float>(y) - kFieldOffset);
            VexraEngine::Transform* hit = CastDown(origin, kScanLength, kScanObjectMask);
            if (hit == nullptr)
                continue;
            const GridPoint cell{x, y};
            switch (hit->get_gameObject()->get_layer())
            {
                case kHoleLayer:
                    (*cellObjects)[CellIndex(x, y)] = nullptr;
                    // A hole has no ground, so the cell loses its object as well as its free
                    // entry. FindPath then treats it as impassable.
                    freeCells->Remove(cell);
                    hit->get_gameObject()->set_name(cv::Str(cv::NewString(kChunkSeparator, 1)));
                    break;
                case kEntryLayer:
                    if (registry != nullptr)
                        registry->RegisterObject(hit, cell);
                    // Moves the entry cell from the free list to the reserved list, which keeps
                    // random placement off it and makes FindPath avoid it by default.
                    ReserveCell(cell);
                    break;
                default:
                    break;
            }
        }
}

// Stores the chunk's object and names it after its position, so row 2, column 3 becomes "2_3".
// Null empties the slot, and a position outside the chunk grid throws.
void GameSceneManager::SetChunkObject(int32_t row, int32_t col, VexraEngine::GameObject* object)
{
    EnsureField(*this);
    (*chunkObjects)[CheckedChunk(row, col)] = object;
    if (object != nullptr)
    {
        // Two 32-bit integers take at most 11 characters each; with the underscore and the
        // terminator that makes exactly 24.
        char name[24];
        std::snprintf(name, sizeof name, "%d%s%d", row, "_", col);
        object->set_name(cv::Str(name));
    }
}

void GameSceneManager::SetChunkOverlay(int32_t row, int32_t col, VexraEngine::GameObject* object)
{
    EnsureField(*this);
    (*chunkOverlays)[CheckedChunk(row, col)] = object;
}

// Leaves active only the chunk that contains p and its neighbours, up to nine in all. Chunks at
// the field's edge have fewer.
void GameSceneManager::ShowChunksAround(GridPoint p)
{
    EnsureField(*this);
    // Everything is hidden first, since hiding afterwards would switch off the chunks shown below.
    for (cv::Array<System::Object*>* chunks : {chunkObjects, chunkOverlays})
        for (System::Object* object : *chunks)
            if (object != nullptr)
                static_cast<VexraEngine::GameObject*>(object)->SetActive(false);
    const int32_t r = p.x / kChunkCells, c = p.y / kChunkCells;
    ShowChunk(r, c);
    // Each flag tells whether a neighbouring chunk exists on that side. ShowChunk throws for a
    // chunk outside the grid, so the diagonal calls need both of their flags.
    const bool up = p.x >= kChunkCells, down = p.x < kFieldSize - kChunkCells;
    const bool left = p.y >= kChunkCells, right = p.y < kFieldSize - kChunkCells;
    if (up)
        ShowChunk(r - 1, c);
    if (down)
        ShowChunk(r + 1, c);
    if (left)
        ShowChunk(r, c - 1);
    if (right)
        ShowChunk(r, c + 1);
    if (up && left)
        ShowChunk(r - 1, c - 1);
    if (down && right)
        ShowChunk(r + 1, c + 1);
    if (down && left)
        ShowChunk(r + 1, c - 1);
    if (up && right)
        ShowChunk(r - 1, c + 1);
}

// Activates the chunk's object and its overlay, skipping whichever slot is empty. Other chunks
// keep their state; hiding is left to ShowChunksAround.
void GameSceneManager::ShowChunk(int32_t row, int32_t col)
{
    EnsureField(*this);
    const int32_t index = CheckedChunk(row, col);
    if (System::Object* object = (*chunkObjects)[index])
        static_cast<VexraEngine::GameObject*>(object)->SetActive(true);
    if (System::Object* object = (*chunkOverlays)[index])
        static_cast<VexraEngine::GameObject*>(object)->SetActive(true);
}

void GameSceneManager::ShowAllChunks()
{
    for (int32_t row = 0; row < kChunkCount; ++row)
        for (int32_t col = 0; col < kChunkCount; ++col)
            ShowChunk(row, col);
}

VexraEngine::Transform* GameSceneManager::GetObjectByIndex(GridPoint p) { return GetObjectAt(p.x, p.y); }

VexraEngine::Transform* GameSceneManager::GetObjectAt(int32_t row, int32_t col)
{
    // A cell outside the field, or a grid not allocated yet, gives null instead of an exception.
    // Callers such as GetTopPositionAt can therefore pass unchecked cells.
    if (!InField(row, col) || cellObjects == nullptr)
        return nullptr;
    return static_cast<VexraEngine::Transform*>((*cellObjects)[CellIndex(row, col)]);
}

// Puts an object in the cell and lists the cell as free, as the scan does for ground. A cell
// outside the field throws before the free list changes.
void GameSceneManager::PlaceObject(GridPoint p, VexraEngine::Transform* object)
{
    EnsureField(*this);
    (*cellObjects)[CheckedCell(p)] = object;
    freeCells->Add(p);
}

// The reverse of PlaceObject: empties the cell, takes it off the free list and returns the former
// object, which may be null. The object itself is not destroyed here.
VexraEngine::Transform* GameSceneManager::RemoveObject(GridPoint p)
{
    EnsureField(*this);
    const int32_t index = CheckedCell(p);
    auto* taken = static_cast<VexraEngine::Transform*>((*cellObjects)[index]);
    (*cellObjects)[index] = nullptr;
    freeCells->Remove(p);
    return taken;
}

Vector3f GameSceneManager::GetCellTopPosition(GridPoint p) { return GetTopPositionAt(p.x, p.y); }

// Combines the object's own x and z with the top of its collider bounds. A cell without an object
// gives its indices at height zero, so row 3, column 7 yields (3, 0, 7); an object without a
// collider throws.
Vector3f GameSceneManager::GetTopPositionAt(int32_t row, int32_t col)
{
    VexraEngine::Transform* object = GetObjectAt(row, col);
    if (object == nullptr)
        return Vector3f(static_cast<float>(row), 0.0f, static_cast<float>(col));
    VexraEngine::Collider* collider = object->GetComponent<VexraEngine::Collider>();
    if (collider == nullptr)
        cv::ThrowNullReference();
    const Vector3f position = object->get_position();
    return Vector3f(position.x, VexraEngine::Bounds::get_max(collider->get_bounds()).y, position.z);
}

// True when both corners hold an object and every row and column of the rectangle between them
// holds at least one. Single empty cells are allowed; one fully empty line is not.
bool GameSceneManager::AreaHasNoEmptyLine(GridPoint a, GridPoint b)
{
    if (GetObjectByIndex(a) == nullptr || GetObjectByIndex(b) == nullptr)
        return false;
    // The corners may come in any order: (2,5) and (4,3) give x from 2 to 4 and y from 3 to 5.
    const int32_t x0 = a.x < b.x ? a.x : b.x, x1 = a.x < b.x ? b.x : a.x;
    const int32_t y0 = a.y < b.y ? a.y : b.y, y1 = a.y < b.y ? b.y : a.y;
    for (int32_t x = x0; x <= x1; ++x)
    {
        bool empty = true;
        for (int32_t y = y0; y <= y1 && empty; ++y)
            empty = GetObjectAt(x, y) == nullptr;
        if (empty)
            return false;
    }
    for (int32_t y = y0; y <= y1; ++y)
    {
        bool empty = true;
        for (int32_t x = x0; x <= x1 && empty; ++x)
            empty = GetObjectAt(x, y) == nullptr;
        if (empty)
            return false;
    }
    return true;
}

// Changes the cell's kind only. FindPath looks at objects and reservations, so this does not close
// the cell to it, and the next ScanField resets the mark.
void GameSceneManager::MarkCellBlocked(GridPoint p)
{
    EnsureField(*this);
    (*cellKinds)[CheckedCell(p)] = kCellBlocked;
}

cv::Array<int32_t>* GameSceneManager::GetCellKinds()
{
    EnsureField(*this);
    // This is the live array, indexed by CellIndex, so a caller's writes change the manager's own
    // state.
    return cellKinds;
}

VexraEngine::Transform* GameSceneManager::RaycastDown(int32_t mask, Vector3f point)
{
    // The ray covers 20 units above and below the point: for a y of 3 it runs from 23 down to -17.
    return CastDown(Vector3f(point.x, point.y + 20.0f, point.z), 40.0f, mask);
}

GridPoint GameSceneManager::RaycastDownCell(int32_t mask, Vector3f point) { return GetCellTag(RaycastDown(mask, point)); }

// A null transform and one without a tag both give a default GridPoint. An object tagged for
// several cells answers with just one of them.
GridPoint GameSceneManager::GetCellTag(VexraEngine::Transform* transform)
{
    if (transform == nullptr)
        return GridPoint{};
    SceneBehaviour08* tag = transform->GetComponent<SceneBehaviour08>();
    return tag != nullptr ? tag->GetCell() : GridPoint{};
}

void GameSceneManager::AddFreeCell(GridPoint p)
{
    EnsureField(*this);
    freeCells->Add(p);
}

bool GameSceneManager::RemoveFreeCell(GridPoint p)
{
    EnsureField(*this);
    return freeCells->Remove(p);
}

bool GameSceneManager::IsCellFree(GridPoint p)
{
    EnsureField(*this);
    return freeCells->Contains(p);
}

// Draws a cell and takes it off the free list, so it is not drawn again while it stays off. The
// list must not be empty, as no check is made here.
GridPoint GameSceneManager::TakeRandomFreeCell()
{
    EnsureField(*this);
    const GridPoint p = (*freeCells)[VexraEngine::Random::Range(0, freeCells->get_Count())];
    freeCells->Remove(p);
    return p;
}

// Moves a cell from free to reserved; ReleaseCell moves it back. The pair keeps a cell from being
// offered by TakeRandomFreeCell while it is reserved.
void GameSceneManager::ReserveCell(GridPoint p)
{
    EnsureField(*this);
    reservedCells->Add(p);
    freeCells->Remove(p);
}

void GameSceneManager::ReleaseCell(GridPoint p)
{
    EnsureField(*this);
    reservedCells->Remove(p);
    // The cell becomes free whether or not it was found among the reserved ones.
    freeCells->Add(p);
}

bool GameSceneManager::IsCellReserved(GridPoint p)
{
    EnsureField(*this);
    return reservedCells->Contains(p);
}

// Picks the free cells whose four diagonal neighbours are also free: (5,5) needs (6,6), (4,4),
// (6,4) and (4,6). The result is a snapshot, so later changes to the free list do not reach it
// until the next call.
void GameSceneManager::CollectCandidateCells()
{
    EnsureField(*this);
    candidateCells->Clear();
    for (const GridPoint& p : *freeCells)
        if (freeCells->Contains({p.x + 1, p.y + 1}) && freeCells->Contains({p.x - 1, p.y - 1}) &&
            freeCells->Contains({p.x + 1, p.y - 1}) && freeCells->Contains({p.x - 1, p.y + 1}))
            candidateCells->Add(p);
}

GridPoint GameSceneManager::TakeRandomCandidateCell()
{
    EnsureField(*this);
    const int32_t index = VexraEngine::Random::Range(0, candidateCells->get_Count());
    const GridPoint p = (*candidateCells)[index];
    candidateCells->RemoveAt(index);
    // The cell leaves the free list too, or TakeRandomFreeCell could hand it out a second time.
    freeCells->Remove(p);
    return p;
}

void GameSceneManager::RemoveCandidateCell(GridPoint p)
{
    EnsureField(*this);
    candidateCells->Remove(p);
    freeCells->Remove(p);
}

// Makes a separate working copy, so taking or thinning out spares leaves the candidates as they
// were.
void GameSceneManager::CopyCandidatesToSpare()
{
    EnsureField(*this);
    spareCells->Clear();
    for (const GridPoint& p : *candidateCells)
        spareCells->Add(p);
}

int32_t GameSceneManager::GetSpareCellCount()
{
    EnsureField(*this);
    return spareCells->get_Count();
}

// Removes the drawn cell from the spares only; it stays in the free and candidate lists. Check
// GetSpareCellCount first, because an empty list is not handled here.
GridPoint GameSceneManager::TakeRandomSpareCell()
{
    EnsureField(*this);
    const int32_t index = VexraEngine::Random::Range(0, spareCells->get_Count());
    const GridPoint p = (*spareCells)[index];
    spareCells->RemoveAt(index);
    return p;
}

// Drops the eight cells around p, so that later spare draws do not touch it. The cell p itself is
// left alone, and neighbours that are not listed are passed over.
void GameSceneManager::RemoveSpareNeighbours(GridPoint p)
{
    EnsureField(*this);
    for (int32_t dx = -1; dx <= 1; ++dx)
        for (int32_t dy = -1; dy <= 1; ++dy)
            if (dx != 0 || dy != 0)
                spareCells->Remove({p.x + dx, p.y + dy});
}

// Finds the node's parent among the closed nodes. If there is none, it returns the first node,
// which is the start, so count must be at least 1.
const GameSceneManager::PathNode& GameSceneManager::NextPathStep(const PathNode& node, const PathNode* closed,
                                                                  int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        if (closed[i].point == node.parent)
            return closed[i];
    return closed[0];
}

bool GameSceneManager::ContainsPathPoint(const PathNode* nodes, int32_t count, GridPoint point)
{
    for (int32_t i = 0; i < count; ++i)
        if (nodes[i].point == point)
            return true;
    return false;
}

// A best-first search that ranks nodes by cost so far plus grid distance to the goal. On success
// it writes the route from the goal end back towards the start and returns the number of points
// written. path is a reference because the array may be replaced by a new one.
int32_t GameSceneManager::FindPath(cv::Array<GridPoint>*& path, GridPoint start, GridPoint goal, bool diagonal,
                                   bool smooth, cv::List<GridPoint>* excluded, int32_t maxIterations,
                                   bool allowReserved, int32_t stopDistance)
{
    if (start == goal)
        return 0;
    EnsureField(*this);
    PathScratch& s = Scratch();
    s.closed.clear();
    s.open.clear();
    // The parent (-1,-1) lies outside the field and marks the start; the walk back at the end
    // stops on it.
    s.closed.push_back({start, GridPoint{-1, -1}, 0.0f});
    bool found = false;
    // The distance test comes first in each round, so a node closed in the last permitted round is
    // never tested. With maxIterations of 1 only the start is examined.
    for (int32_t iteration = 0; iteration < maxIterations; ++iteration)
    {
        const PathNode current = s.closed.back();
        // The distance has to match exactly. With a stopDistance of 1 the route ends beside the
        // goal, diagonally included, and the goal cell needs no object of its own.
        if (GridDistance(current.point, goal) == stopDistance)
        {
            found = true;
            break;
        }
        const int32_t x = current.point.x, y = current.point.y;
        s.neighbours.clear();
        for (const GridPoint n : {GridPoint{x + 1, y}, GridPoint{x - 1, y}, GridPoint{x, y + 1}, GridPoint{x, y - 1}})
            if (InField(n.x, n.y))
                s.neighbours.push_back(n);
        float step = 1.0f;
        if (diagonal)
            for (const GridPoint n :
                 {GridPoint{x + 1, y + 1}, GridPoint{x - 1, y + 1}, GridPoint{x + 1, y - 1}, GridPoint{x - 1, y - 1}})
                if (InField(n.x, n.y))
                {
                    s.neighbours.push_back(n);
                    step = 1.414f;
                }
        if (excluded != nullptr)
            for (const GridPoint& p : *excluded)
                RemoveFirst(s.neighbours, p);
        if (!allowReserved)
            for (const GridPoint& p : *reservedCells)
                RemoveFirst(s.neighbours, p);
        for (const GridPoint n : s.neighbours)
        {
            // Cells without an object cannot be walked on. A cell that is already open keeps its
            // first parent and cost, even if this node also reaches it.
            if (!InField(n.x, n.y) || (*cellObjects)[CellIndex(n.x, n.y)] == nullptr || HasNodeAt(s.open, n) ||
                HasNodeAt(s.closed, n))
                continue;
            s.open.push_back({n, current.point, current.cost + step});
        }
        if (s.open.empty())
            break;
        float best = 3600.0f;
        size_t bestIndex = 0;
        for (size_t i = 0; i < s.open.size(); ++i)
        {
            // A node with cost 3 that lies 4 cells from the goal scores 7. The strict comparison
            // below lets the earliest opened node win a tie.
            const float score = s.open[i].cost + static_cast<float>(GridDistance(s.open[i].point, goal));
            if (score < best)
            {
                best = score;
                bestIndex = i;
            }
        }
        // The node is copied before it is erased from open, and being last in closed makes it the
        // next round's current node.
        s.closed.push_back(s.open[bestIndex]);
        s.open.erase(s.open.begin() + static_cast<std::ptrdiff_t>(bestIndex));
    }
    // Blocked routes and used-up iterations both end here, with the caller's array untouched.
    // Callers that pass a stopDistance of 1 get -1, the others 0.
    if (!found)
        return stopDistance == 1 ? -1 : 0;

    // The route runs back from the node that met the distance test through the parents, cut to
    // the caller's array (its last slot stays unwritten). An array too short for a second point
    // (or none) is replaced by one that holds the whole route (the closed nodes bound it), so no
    // write falls outside the array.
    const int32_t closedCount = static_cast<int32_t>(s.closed.size());
    if (path == nullptr || (path->Length() < 2 && closedCount > 1))
    {
        cv::Array<GridPoint>* grown = cv::Array<GridPoint>::New(closedCount + 1);
        if (path != nullptr)
            for (int32_t i = 0; i < path->Length(); ++i)
                (*grown)[i] = (*path)[i];
        path = grown;
    }
    const int32_t length = path->Length();
    const PathNode* closed = s.closed.data();
    PathNode written = s.closed.back();
    (*path)[0] = written.point;
    // The route is the start alone, as it already met the distance test.
    if (written.parent.x < 0 || written.parent.y < 0)
        return 1;
    for (int32_t k = 1;; ++k)
    {
        // Each pass moves one step back along the parents, from the node written last.
        PathNode taken = NextPathStep(written, closed, closedCount);
        if (smooth && taken.parent.x >= 0 && taken.parent.y >= 0)
        {
            const PathNode& grand = NextPathStep(taken, closed, closedCount);
            // A corner is dropped when the points on both sides of it differ in x and in y. For
            // (2,2), (2,3), (3,3) the middle point is skipped and the route goes straight from
            // (2,2) to (3,3).
            if (grand.point.x != written.point.x && grand.point.y != written.point.y)
                taken = grand;
        }
        (*path)[k] = taken.point;
        written = taken;
        // Stops at the start node or when the room runs out. With a length of 5 the last index
        // written is 3 and the result is 4; points cut off are those nearest the start, since
        // writing began at the goal end.
        if (k + 2 >= length || written.parent.x < 0 || written.parent.y < 0 || k + 1 >= closedCount)
            return k + 1;
    }
}
}  // namespace Game
