#include "Runtime/UI/CanvasBatching.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "Runtime/Core/Math/ColorUtility.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Core/Threads/JobRanges.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Meshes/MeshVertexFormat.h"
#include "Runtime/Objects/BaseObject.h"
#include "Runtime/ShaderProperties/FastPropertyName.h"
#include "Runtime/ShaderProperties/ShaderPropertySheet.h"
#include "Runtime/UI/CanvasInstructions.h"

namespace UI
{
namespace
{
constexpr int32_t kMinRecordsPerJob = 1024;
// A build of one range and at most this many vertices runs on the calling thread: waking a worker
// and waiting for it costs more than such a chain.
constexpr int32_t kMaxInlineBuildVertices = 4096;
constexpr uint32_t kMaxItemVertices = 65536;

// One element the build draws: a record (with its transform, rects, colour and textures, read
// where the record lies) and the one of its sub-meshes it draws, with that sub-mesh's material.
// Kept small, since the preparation writes one per element and the sort and the merge read them.
struct CanvasRenderElement
{
    const CanvasInstruction* r;
    const SubMesh* subMesh;   // kNoSubMesh for a record that uses none
    int32_t materialID;
};

const SubMesh kNoSubMesh;

struct CanvasGeometryInstruction
{
    const SharedMeshData* meshData;
    uint32_t firstVertex, vertexCount, firstIndexByte, indexCount;
    const Matrix4x4f* matrix;   // the record's
    ColorRGBAf color;
    int32_t baseVertex;
    uint8_t valid;
};

// An element's place in the draw order: by depth, then material, then main texture, then the
// element's own order.
struct SortKey
{
    int32_t depth, materialID, textureID, element;
};

struct CellSpan
{
    int64_t x0, x1, y0, y1;   // inclusive; empty when x1 < x0 or y1 < y0
};

// An element in the depth sort's grid: its rect, its index and depth.
struct GridEntry
{
    float rect[4];   // xmin, ymin, xmax, ymax
    int32_t element;
    int32_t depth;
};

// The bucket grid of the depth sort: the entries of each cell, one after the other (the depth
// test reads a cell's entries in a row). The cells are one array over the span the elements cover
// when it is small enough, otherwise a map. Kept by the build across frames, so that the cells
// keep their memory (a frame of the same layout allocates nothing); used by the sort job only.
class SortGrid
{
public:
    static constexpr int64_t kMaxDenseCells = 1 << 16;
    static constexpr int64_t kMaxDenseCoordinate = 1 << 24;
    // Empty, over the cells x0-x1 by y0-y1 (inclusive).
    void Reset(int64_t x0, int64_t x1, int64_t y0, int64_t y1)
    {
        Clear();
        const bool bounded = x0 <= x1 && y0 <= y1 && x0 > -kMaxDenseCoordinate && x1 < kMaxDenseCoordinate &&
                             y0 > -kMaxDenseCoordinate && y1 < kMaxDenseCoordinate;
        m_IsDense = bounded && (x1 - x0 + 1) * (y1 - y0 + 1) <= kMaxDenseCells;
        if (!m_IsDense)
            return;
        m_X0 = x0;
        m_Y0 = y0;
        m_Height = y1 - y0 + 1;
        // Every cell is empty after Clear; cells are only ever added.
        const size_t cells = static_cast<size_t>((x1 - x0 + 1) * m_Height);
        if (m_Dense.size() < cells)
            m_Dense.resize(cells);
    }
    // The entries of a cell, or null when it has none.
    const std::vector<GridEntry>* Find(int64_t x, int64_t y) const
    {
        if (m_IsDense)
        {
            const std::vector<GridEntry>& cell = m_Dense[Index(x, y)];
            return cell.empty() ? nullptr : &cell;
        }
        const auto it = m_Sparse.find({x, y});
        return it != m_Sparse.end() ? &it->second : nullptr;
    }
    void Add(int64_t x, int64_t y, const GridEntry& entry)
    {
        if (!m_IsDense)
        {
            m_Sparse[{x, y}].push_back(entry);
            return;
        }
        std::vector<GridEntry>& cell = m_Dense[Index(x, y)];
        if (cell.empty())
            m_Touched.push_back(Index(x, y));
        cell.push_back(entry);
    }
    // No entries (the span stays); the cells keep their memory.
    void Clear()
    {
        for (size_t index : m_Touched)
            m_Dense[index].clear();
        m_Touched.clear();
        m_Sparse.clear();
    }

private:
    size_t Index(int64_t x, int64_t y) const { return static_cast<size_t>((x - m_X0) * m_Height + (y - m_Y0)); }
    bool m_IsDense = false;
    int64_t m_X0 = 0, m_Y0 = 0, m_Height = 0;
    std::vector<std::vector<GridEntry>> m_Dense;
    std::vector<size_t> m_Touched;
    std::map<std::pair<int64_t, int64_t>, std::vector<GridEntry>> m_Sparse;
};

struct PreparedRange
{
    int32_t firstRecord = 0, recordCount = 0, firstElement = 0, kept = 0, vertices = 0, indices = 0;
    MinMaxAABB bounds;
};
}  // namespace

// One build in flight: the chain's inputs, its per-step arrays and the mapped buffers. A finished
// build is kept by its canvas and reused by the next (Reset), so that the arrays keep their memory
// across frames.
struct CanvasBatchWrite
{
    CanvasBuildParams params;
    CanvasBatchData* data = nullptr;
    bool linear = false;
    uint8_t tintAlpha = 255;
    uint32_t whiteTexture = 0;   // bound for elements without a texture, read on the main thread
    int32_t stride = 24;
    // As many per record as it produces: each range writes its own part, then the kept elements
    // are moved together at the front (the first `elementCount`).
    std::vector<CanvasRenderElement> elements;
    size_t elementCount = 0;
    std::vector<PreparedRange> ranges;
    std::vector<SortKey> keys;
    std::vector<int32_t> sorted;                 // element indexes in draw order
    std::vector<CanvasGeometryInstruction> instructions;
    std::vector<CellSpan> cells;                 // per element, the grid cells it covers
    SortGrid grid;
    int32_t totalVertices = 0, totalIndices = 0;
    MinMaxAABB bounds;
    uint8_t* vertices = nullptr;
    uint8_t* indices = nullptr;
    JobFence prepareFence, sortFence, writeFence;

    // Back to a build of nothing, every array emptied but keeping its memory.
    void Reset()
    {
        params = CanvasBuildParams();
        data = nullptr;
        ranges.clear();
        elementCount = 0;
        keys.clear();
        sorted.clear();
        instructions.clear();
        totalVertices = totalIndices = 0;
        bounds.Init();
        vertices = indices = nullptr;
    }
};

namespace
{
bool RectIsEmpty(const CanvasInstruction& r) { return !(r.rectVectors[0].x < r.rectVectors[1].x && r.rectVectors[0].y < r.rectVectors[1].y); }
bool RectIsFinite(const CanvasInstruction& r)
{
    return std::isfinite(r.rectVectors[0].x) && std::isfinite(r.rectVectors[0].y) && std::isfinite(r.rectVectors[1].x) &&
           std::isfinite(r.rectVectors[1].y);
}

bool SameClipValues(uint8_t aClipping, const Rectf& a, uint8_t bClipping, const Rectf& b)
{
    if (aClipping != bClipping)
        return false;
    if (aClipping == 0)
        return true;
    return std::fabs(a.x - b.x) <= 1e-6f && std::fabs(a.y - b.y) <= 1e-6f && std::fabs(a.width - b.width) <= 1e-6f &&
           std::fabs(a.height - b.height) <= 1e-6f;
}

bool SameClip(const CanvasRenderElement& a, const CanvasRenderElement& b)
{
    return SameClipValues(a.r->rectClipping, a.r->clipRect, b.r->rectClipping, b.r->clipRect);
}

// Whether `later` can join a draw whose state `earlier` set (the alpha texture is not compared).
bool CanShareBatch(const CanvasRenderElement& earlier, const CanvasRenderElement& later)
{
    return later.r->flat != 0 && later.r->nestedCanvas == 0 && earlier.materialID == later.materialID &&
           earlier.r->mainTextureID == later.r->mainTextureID && earlier.r->textureSampleAdd == later.r->textureSampleAdd &&
           SameClip(earlier, later);
}

void PrepareRange(void* userData, uint32_t index)
{
    auto& w = *static_cast<CanvasBatchWrite*>(userData);
    PreparedRange& range = w.ranges[index];
    CanvasRenderElement* out = w.elements.data() + range.firstElement;
    int32_t kept = 0;
    // Neighbouring elements mostly share a material: its lookup (under the object table's lock)
    // is made once per run of the same id.
    int32_t lastMaterialID = 0;
    bool lastMaterialExists = false;
    const auto materialExists = [&](int32_t id) {
        if (id != lastMaterialID)
        {
            lastMaterialID = id;
            lastMaterialExists = Object::IDToPointer(id) != nullptr;
        }
        return lastMaterialExists;
    };
    for (int32_t r = range.firstRecord; r < range.firstRecord + range.recordCount; ++r)
    {
        const CanvasInstruction& record = w.params.records[r];
        const int32_t produced = std::max(1, record.usedCount);
        for (int32_t s = 0; s < produced; ++s)
        {
            const bool used = s < record.usedCount;
            const SubMesh& subMesh = used ? record.subMeshes[s] : kNoSubMesh;
            const int32_t materialID = used ? record.materials[s] : 0;
            bool visible = record.nestedCanvas != 0;
            if (!visible)
                visible = !(w.params.screenSpace && RectIsEmpty(record)) && record.meshData != nullptr &&
                          subMesh.vertexCount != 0 && subMesh.indexCount != 0 && record.cull == 0 &&
                          record.color.a > 0.0f && record.groupAlpha > 0.0f && materialID != 0 &&
                          materialExists(materialID);
            if (!visible)
            {
                // The reference the build took for this element.
                if (record.meshData != nullptr)
                    record.meshData->Release();
                continue;
            }
            out[kept] = {&record, &subMesh, materialID};
            if (record.nestedCanvas == 0)
            {
                range.vertices += static_cast<int32_t>(subMesh.vertexCount);
                range.indices += static_cast<int32_t>(subMesh.indexCount);
                range.bounds.Encapsulate(record.rootBounds);
            }
            ++kept;
        }
    }
    range.kept = kept;
}

void CombineRanges(void* userData)
{
    auto& w = *static_cast<CanvasBatchWrite*>(userData);
    size_t total = 0;
    for (const PreparedRange& range : w.ranges)
    {
        // Ranges lie in order, so a range's kept elements only ever move down.
        if (static_cast<size_t>(range.firstElement) != total)
            std::memmove(w.elements.data() + total, w.elements.data() + range.firstElement,
                         sizeof(CanvasRenderElement) * static_cast<size_t>(range.kept));
        total += static_cast<size_t>(range.kept);
        w.totalVertices += range.vertices;
        w.totalIndices += range.indices;
        if (range.vertices > 0)
            w.bounds.Encapsulate(range.bounds);
    }
    w.elementCount = total;
}

// A cell index, clamped so that far coordinates stay in range (clamping keeps spans that overlap
// overlapping, so no overlap is missed; far elements only share cells).
int64_t CellIndex(double cell)
{
    constexpr double kLimit = static_cast<double>(int64_t{1} << 40);
    return static_cast<int64_t>(std::clamp(cell, -kLimit, kLimit));
}

// The cells an element covers; none when its rect is not finite (it takes part in no overlap test).
CellSpan CellsOf(const CanvasRenderElement& e, double b)
{
    if (!RectIsFinite(*e.r))
        return {0, -1, 0, -1};
    const Vector4f& lo = e.r->rectVectors[0];
    const Vector4f& hi = e.r->rectVectors[1];
    return {CellIndex(std::floor(lo.x / b)), CellIndex(std::ceil(hi.x / b) - 1.0), CellIndex(std::floor(lo.y / b)),
            CellIndex(std::ceil(hi.y / b) - 1.0)};
}

// The widest extent of the elements' finite rects (the build's bounds, unless they are not
// finite).
double FlatExtent(const CanvasBatchWrite& w)
{
    const double bounds = std::max(static_cast<double>(w.bounds.m_Max.x) - w.bounds.m_Min.x,
                                   static_cast<double>(w.bounds.m_Max.y) - w.bounds.m_Min.y);
    if (std::isfinite(bounds))
        return bounds;
    double x0 = 0.0, x1 = 0.0, y0 = 0.0, y1 = 0.0;
    bool any = false;
    for (size_t i = 0; i < w.elementCount; ++i)
    {
        const CanvasInstruction& r = *w.elements[i].r;
        if (r.nestedCanvas != 0 || !RectIsFinite(r))
            continue;
        const Vector4f& lo = r.rectVectors[0];
        const Vector4f& hi = r.rectVectors[1];
        x0 = any ? std::min<double>(x0, lo.x) : lo.x;
        y0 = any ? std::min<double>(y0, lo.y) : lo.y;
        x1 = any ? std::max<double>(x1, hi.x) : hi.x;
        y1 = any ? std::max<double>(y1, hi.y) : hi.y;
        any = true;
    }
    return std::max(x1 - x0, y1 - y0);
}

bool KeyLess(const SortKey& a, const SortKey& c)
{
    if (a.depth != c.depth)
        return a.depth < c.depth;
    if (a.materialID != c.materialID)
        return a.materialID < c.materialID;
    if (a.textureID != c.textureID)
        return a.textureID < c.textureID;
    return a.element < c.element;
}

// The element indexes of `keys` (key i holds element i) in draw order. Elements mostly fall in a
// few runs of equal depth, material and texture: while they do, the groups are ordered alone and
// the elements placed by a counting pass (stable, so each group stays in element order); past
// kMaxGroups groups the keys are sorted whole.
void OrderKeys(std::vector<SortKey>& keys, std::vector<int32_t>& sorted)
{
    constexpr int32_t kMaxGroups = 32;
    SortKey groups[kMaxGroups];   // element: the group's count, then its next place
    int32_t groupCount = 0, last = -1;
    const size_t count = keys.size();
    sorted.resize(count);
    const auto same = [](const SortKey& a, const SortKey& c) {
        return a.depth == c.depth && a.materialID == c.materialID && a.textureID == c.textureID;
    };
    for (size_t i = 0; i < count; ++i)
    {
        SortKey& key = keys[i];
        if (last < 0 || !same(groups[last], key))
        {
            last = -1;
            for (int32_t g = 0; g < groupCount && last < 0; ++g)
                if (same(groups[g], key))
                    last = g;
            if (last < 0 && groupCount == kMaxGroups)
            {
                // The keys before this one hold their group: they get their element back.
                for (size_t k = 0; k < i; ++k)
                    keys[k].element = static_cast<int32_t>(k);
                std::sort(keys.begin(), keys.end(), &KeyLess);
                for (size_t k = 0; k < count; ++k)
                    sorted[k] = keys[k].element;
                return;
            }
            if (last < 0)
            {
                last = groupCount++;
                groups[last] = key;
                groups[last].element = 0;
            }
        }
        ++groups[last].element;
        key.element = last;
    }
    int32_t order[kMaxGroups];
    for (int32_t g = 0; g < groupCount; ++g)
        order[g] = g;
    std::sort(order, order + groupCount, [&](int32_t a, int32_t c) { return KeyLess(groups[a], groups[c]); });
    int32_t place = 0;
    for (int32_t g = 0; g < groupCount; ++g)
    {
        SortKey& group = groups[order[g]];
        const int32_t n = group.element;
        group.element = place;
        place += n;
    }
    for (size_t i = 0; i < count; ++i)
        sorted[static_cast<size_t>(groups[keys[i].element].element++)] = static_cast<int32_t>(i);
}

void SortElements(void* userData)
{
    auto& w = *static_cast<CanvasBatchWrite*>(userData);
    const size_t count = w.elementCount;
    // The bucket is the larger of the canvas's bucket in pixels and its fraction of the covered
    // extent, and never less than 1/256 of that extent, so that an element covers a bounded number
    // of cells whatever the settings (the bucket size changes only how the overlaps are found).
    double b = std::max(w.params.bucketSizeInPixels, 1);
    const double extent = count > 0 ? FlatExtent(w) : 0.0;
    const double fraction = w.params.bucketFraction;
    if (count > 0 && w.bounds.IsValid())
    {
        if (std::isfinite(fraction) && fraction > 0.0)
            b = std::max(b, std::floor(fraction * extent));
    }
    else
    {
        b = std::max(b, 120.0);
    }
    b = std::max(b, extent / 256.0);

    // The span of cells the flat elements cover.
    CellSpan span = {std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min(),
                     std::numeric_limits<int64_t>::max(), std::numeric_limits<int64_t>::min()};
    if (w.cells.size() < count)
        w.cells.resize(count);
    for (size_t i = 0; i < count; ++i)
    {
        const CanvasRenderElement& e = w.elements[i];
        if (e.r->flat == 0 || e.r->nestedCanvas != 0)
            continue;
        const CellSpan cells = CellsOf(e, b);
        w.cells[i] = cells;
        if (cells.x1 < cells.x0 || cells.y1 < cells.y0)
            continue;
        span = {std::min(span.x0, cells.x0), std::max(span.x1, cells.x1), std::min(span.y0, cells.y0),
                std::max(span.y1, cells.y1)};
    }
    SortGrid& grid = w.grid;
    grid.Reset(span.x0, span.x1, span.y0, span.y1);
    // The draw order's keys, gathered while the depths are given so that the sort compares them
    // without reaching into the elements and their records.
    w.keys.resize(count);
    int32_t base = 0;
    int32_t greatest = -1;   // greatest depth given so far (relative to base for flat runs)
    bool inRun = false;
    int32_t runDepth = 0;
    for (size_t i = 0; i < count; ++i)
    {
        const CanvasRenderElement& e = w.elements[i];
        if (e.r->flat != 0 && e.r->nestedCanvas == 0)
        {
            if (inRun)
            {
                grid.Clear();
                base = runDepth + 1;
                greatest = -1;
                inRun = false;
            }
            const float xmin = e.r->rectVectors[0].x, ymin = e.r->rectVectors[0].y;
            const float xmax = e.r->rectVectors[1].x, ymax = e.r->rectVectors[1].y;
            const CellSpan& cells = w.cells[i];
            const int64_t x0 = cells.x0, x1 = cells.x1, y0 = cells.y0, y1 = cells.y1;
            int32_t depth = 0;
            for (int64_t x = x0; x <= x1; ++x)
                for (int64_t y = y0; y <= y1; ++y)
                {
                    const std::vector<GridEntry>* entries = grid.Find(x, y);
                    if (entries == nullptr)
                        continue;
                    int32_t d = -1;
                    bool shares = true;
                    for (const GridEntry& g : *entries)
                    {
                        if (!(xmax > g.rect[0] && ymax > g.rect[1] && xmin < g.rect[2] && ymin < g.rect[3]))
                            continue;
                        if (g.depth > d)
                        {
                            d = g.depth;
                            shares = true;
                        }
                        if (g.depth == d && !CanShareBatch(w.elements[g.element], e))
                            shares = false;
                    }
                    if (d >= 0)
                        depth = std::max(depth, shares ? d : d + 1);
                }
            const GridEntry entry = {{xmin, ymin, xmax, ymax}, static_cast<int32_t>(i), depth};
            for (int64_t x = x0; x <= x1; ++x)
                for (int64_t y = y0; y <= y1; ++y)
                    grid.Add(x, y, entry);
            greatest = std::max(greatest, depth);
            w.keys[i].depth = depth + base;
        }
        else
        {
            // Not flat, or a nested canvas: above everything so far, each in a depth of its own.
            runDepth = inRun ? runDepth + 1 : base + greatest + 1;
            inRun = true;
            w.keys[i].depth = runDepth;
        }
    }
    for (size_t i = 0; i < count; ++i)
    {
        SortKey& key = w.keys[i];
        key.materialID = w.elements[i].materialID;
        key.textureID = w.elements[i].r->mainTextureID;
        key.element = static_cast<int32_t>(i);
    }
    OrderKeys(w.keys, w.sorted);
}

ShaderPropertySheet* PrepareSheet(CanvasBatchData& data, int32_t itemIndex)
{
    CanvasDrawItem& item = data.drawItems[itemIndex];
    if (item.sheet != nullptr && item.sheet->GetRefCount() > 1)
    {
        item.sheet->Release();
        item.sheet = nullptr;
    }
    if (item.sheet == nullptr)
        item.sheet = VEXRA_NEW(ShaderPropertySheet, MemLabel::Renderer)(MemLabel::Renderer);
    item.sheet->Clear();
    item.sheet->Reserve(6);
    return item.sheet;
}

void FillSheet(ShaderPropertySheet& sheet, const CanvasRenderElement& e, uint32_t whiteTexture)
{
    const CanvasShaderProperties& p = GetCanvasShaderProperties();
    // An element without a texture shows its colour, as over the UI shaders' "white" default.
    sheet.SetTextureBinding(p.mainTex, e.r->mainTextureID != 0 ? static_cast<uint32_t>(e.r->mainTextureID) : whiteTexture, 2);
    sheet.SetVector(p.mainTexTexelSize, Vector4f(e.r->texelInfo));
    sheet.SetTextureBinding(p.alphaTex, static_cast<uint32_t>(e.r->alphaTextureID), 2);
    sheet.SetVector(p.textureSampleAdd, e.r->textureSampleAdd != 0 ? Vector4f(1, 1, 1, 0) : Vector4f(0, 0, 0, 0));
    sheet.SetFloat(p.useClipRect, e.r->rectClipping != 0 ? 1.0f : 0.0f);
    constexpr float inf = std::numeric_limits<float>::infinity();
    sheet.SetVector(p.clipRect, e.r->rectClipping != 0 ? Vector4f(e.r->clipRect.x, e.r->clipRect.y, e.r->clipRect.x + e.r->clipRect.width,
                                                               e.r->clipRect.y + e.r->clipRect.height)
                                                    : Vector4f(-inf, -inf, inf, inf));
}

void BuildBatchList(void* userData)
{
    auto& w = *static_cast<CanvasBatchWrite*>(userData);
    CanvasBatchData& data = *w.data;
    const size_t count = w.sorted.size();
    // Every entry is written below (a marker's as invalid), so the array is only sized.
    w.instructions.resize(count);
    const ColorRGBAf tint = ColorRGBAf(1, 1, 1, w.tintAlpha / 255.0f);
    int32_t vertexTotal = 0, indexTotal = 0;
    MinMaxAABB bounds;
    size_t i = 0;
    while (i < count)
    {
        const CanvasRenderElement& first = w.elements[w.sorted[i]];
        CanvasBatch batch;
        batch.firstDrawItem = data.drawItemCount;
        if (first.r->nestedCanvas != 0)
        {
            batch.nestedCanvas = 1;
            data.batches.push_back(batch);
            w.instructions[i].valid = 0;
            ++i;
            continue;
        }
        batch.materialID = first.materialID;
        while (i < count)
        {
            const CanvasRenderElement& head = w.elements[w.sorted[i]];
            if (head.r->nestedCanvas != 0 || head.materialID != batch.materialID)
                break;
            // A new draw item from this element on.
            const int32_t itemIndex = data.drawItemCount++;
            if (data.drawItems.size() < static_cast<size_t>(data.drawItemCount))
                data.drawItems.push_back(CanvasDrawItem());
            FillSheet(*PrepareSheet(data, itemIndex), head, w.whiteTexture);
            data.drawItems[itemIndex].headRecord = static_cast<int32_t>(head.r - w.params.records);
            DrawBuffersRange range;
            range.topology = 0;
            range.firstIndexByte = static_cast<uint32_t>(2 * indexTotal);
            range.baseVertex = vertexTotal;
            range.firstVertex = 0;
            uint32_t itemVertices = 0, itemIndices = 0;
            while (i < count)
            {
                const CanvasRenderElement& e = w.elements[w.sorted[i]];
                if (e.r->nestedCanvas != 0 || e.materialID != batch.materialID)
                    break;
                const bool agrees = e.r->rectClipping == head.r->rectClipping && e.r->mainTextureID == head.r->mainTextureID &&
                                    e.r->textureSampleAdd == head.r->textureSampleAdd && SameClip(head, e);
                // An item addresses at most 65535 vertices; an element alone of that size still
                // gets an item of its own (its indices reach past 16 bits relative to no base).
                if (!agrees || (itemVertices > 0 && itemVertices + e.subMesh->vertexCount >= kMaxItemVertices))
                    break;
                CanvasGeometryInstruction& g = w.instructions[i];
                g.meshData = e.r->meshData;
                g.firstVertex = e.subMesh->firstVertex;
                g.vertexCount = e.subMesh->vertexCount;
                g.firstIndexByte = e.subMesh->firstByte;
                g.indexCount = e.subMesh->indexCount;
                g.matrix = &e.r->matrix;
                g.baseVertex = range.baseVertex;
                g.valid = 1;
                ColorRGBAf t = tint, c = e.r->color;
                if (w.linear)
                {
                    t = GammaToLinearSpace(t);
                    c = GammaToLinearSpace(c);
                }
                g.color = ColorRGBAf(t.r * c.r, t.g * c.g, t.b * c.b, t.a * c.a * e.r->groupAlpha);
                itemVertices += e.subMesh->vertexCount;
                itemIndices += e.subMesh->indexCount;
                vertexTotal += static_cast<int32_t>(e.subMesh->vertexCount);
                indexTotal += static_cast<int32_t>(e.subMesh->indexCount);
                bounds.Encapsulate(e.r->rootBounds);
                ++i;
                if (itemVertices >= kMaxItemVertices)
                    break;
            }
            range.indexCount = itemIndices;
            range.vertexCount = itemVertices;
            data.drawItems[itemIndex].range = range;
        }
        batch.drawItemCount = data.drawItemCount - batch.firstDrawItem;
        data.batches.push_back(batch);
    }
    data.bounds = bounds;
}

// One channel of a mesh's vertices, looked up once per element: reads up to `want` floats of a
// vertex (float or unsigned byte channels; zeros past the channel's dimension, all zeros for a
// missing channel or another format).
struct ChannelReader
{
    const uint8_t* data = nullptr;
    uint32_t stride = 0;
    int32_t dimension = 0;
    uint8_t format = 0;

    ChannelReader() = default;
    ChannelReader(const VertexData& vertices, int32_t channel, uint32_t firstVertex)
    {
        const ChannelInfo& info = vertices.GetChannel(channel);
        if (info.dimension == 0)
            return;
        const VertexChannelPointer p = vertices.GetChannelPointer(channel, firstVertex);
        data = p.data;
        stride = p.stride;
        dimension = info.dimension;
        format = info.format;
    }
    bool Present() const { return data != nullptr; }
    void Read(uint32_t vertex, float* out, int32_t want) const
    {
        for (int32_t k = 0; k < want; ++k)
            out[k] = 0.0f;
        if (data == nullptr)
            return;
        const uint8_t* at = data + static_cast<size_t>(vertex) * stride;
        const int32_t n = std::min<int32_t>(want, dimension);
        if (format == kChannelFormatFloat)
            std::memcpy(out, at, sizeof(float) * static_cast<size_t>(n));
        else if (format == kChannelFormatUNorm8)
            for (int32_t k = 0; k < n; ++k)
                out[k] = at[k] / 255.0f;
    }
};

uint8_t ToByte(float v) { return static_cast<uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); }

void WriteVertices(void* userData)
{
    auto& w = *static_cast<CanvasBatchWrite*>(userData);
    const int32_t flags = w.params.channelFlags;
    uint8_t* out = w.vertices;
    uint16_t* indexOut = reinterpret_cast<uint16_t*>(w.indices);
    const bool write = w.vertices != nullptr && w.indices != nullptr;
    int32_t written = 0;
    for (const CanvasGeometryInstruction& g : w.instructions)
    {
        if (g.valid == 0)
            continue;
        if (write)
        {
            const VertexData& vd = g.meshData->m_VertexData;
            const ChannelReader positions(vd, kVertexChannelPosition, g.firstVertex);
            // Only the channels the layout writes are looked up.
            const auto reader = [&](int32_t channel, bool wanted) {
                return wanted ? ChannelReader(vd, channel, g.firstVertex) : ChannelReader();
            };
            const ChannelReader normals = reader(kVertexChannelNormal, (flags & 8) != 0);
            const ChannelReader colors(vd, kVertexChannelColor, g.firstVertex);
            const ChannelReader tangents = reader(kVertexChannelTangent, (flags & 16) != 0);
            const ChannelReader uvs[4] = {{vd, kVertexChannelTexCoord0, g.firstVertex},
                                          reader(kVertexChannelTexCoord0 + 1, (flags & 1) != 0),
                                          reader(kVertexChannelTexCoord0 + 2, (flags & 2) != 0),
                                          reader(kVertexChannelTexCoord0 + 3, (flags & 4) != 0)};
            // The common layout (float positions, byte colours or none, float texture coordinates or
            // none, no extra channels) has a loop of its own: the same values, without the per-channel
            // format checks.
            const bool common = flags == 0 && positions.Present() && positions.format == kChannelFormatFloat &&
                                positions.dimension >= 3 &&
                                (!colors.Present() || (colors.format == kChannelFormatUNorm8 && colors.dimension == 4)) &&
                                (!uvs[0].Present() || (uvs[0].format == kChannelFormatFloat && uvs[0].dimension >= 2));
            // Without vertex colours every vertex takes the element's colour: its bytes are made once
            // (white times the colour is the colour itself).
            const uint8_t elementRgba[4] = {ToByte(g.color.r), ToByte(g.color.g), ToByte(g.color.b), ToByte(g.color.a)};
            for (uint32_t v = 0; common && v < g.vertexCount; ++v)
            {
                Vector3f p;
                std::memcpy(&p, positions.data + static_cast<size_t>(v) * positions.stride, 12);
                const Vector3f position = g.matrix->MultiplyPoint3(p);
                std::memcpy(out, &position, 12);
                if (colors.Present())
                {
                    const uint8_t* at = colors.data + static_cast<size_t>(v) * colors.stride;
                    ColorRGBAf c(at[0] / 255.0f, at[1] / 255.0f, at[2] / 255.0f, at[3] / 255.0f);
                    if (w.linear)
                        c = GammaToLinearSpace(c);
                    const uint8_t rgba[4] = {ToByte(c.r * g.color.r), ToByte(c.g * g.color.g), ToByte(c.b * g.color.b),
                                             ToByte(c.a * g.color.a)};
                    std::memcpy(out + 12, rgba, 4);
                }
                else
                    std::memcpy(out + 12, elementRgba, 4);
                if (uvs[0].Present())
                    std::memcpy(out + 16, uvs[0].data + static_cast<size_t>(v) * uvs[0].stride, 8);
                else
                    std::memset(out + 16, 0, 8);
                out += 24;
            }
            for (uint32_t v = 0; !common && v < g.vertexCount; ++v)
            {
                float tmp[4];
                positions.Read(v, tmp, 3);
                const Vector3f position = g.matrix->MultiplyPoint3(Vector3f(tmp[0], tmp[1], tmp[2]));
                std::memcpy(out, &position, 12);
                out += 12;
                if (flags & 8)
                {
                    Vector3f normal(0, 0, -1);
                    if (normals.Present())
                    {
                        normals.Read(v, tmp, 3);
                        normal = Vector3f(tmp[0], tmp[1], tmp[2]);
                    }
                    normal = g.matrix->MultiplyVector3(normal);
                    std::memcpy(out, &normal, 12);
                    out += 12;
                }
                ColorRGBAf c(1, 1, 1, 1);
                if (colors.Present())
                {
                    colors.Read(v, tmp, 4);
                    c = ColorRGBAf(tmp[0], tmp[1], tmp[2], tmp[3]);
                    if (w.linear)
                        c = GammaToLinearSpace(c);
                }
                const uint8_t rgba[4] = {ToByte(c.r * g.color.r), ToByte(c.g * g.color.g), ToByte(c.b * g.color.b),
                                         ToByte(c.a * g.color.a)};
                std::memcpy(out, rgba, 4);
                out += 4;
                for (int32_t uv = 0; uv < 4; ++uv)
                {
                    if (uv > 0 && (flags & (1 << (uv - 1))) == 0)
                        continue;
                    uvs[uv].Read(v, tmp, 2);
                    std::memcpy(out, tmp, 8);
                    out += 8;
                }
                if (flags & 16)
                {
                    float tangent[4] = {1, 0, 0, -1};
                    if (tangents.Present())
                        tangents.Read(v, tangent, 4);
                    const Vector3f t = g.matrix->MultiplyVector3(Vector3f(tangent[0], tangent[1], tangent[2]));
                    const float packed[4] = {t.x, t.y, t.z, tangent[3]};
                    std::memcpy(out, packed, 16);
                    out += 16;
                }
            }
            const uint32_t indexCount = g.meshData->GetIndexCount();
            const uint16_t* source = g.meshData->GetIndices();
            const int32_t shift = written - g.baseVertex - static_cast<int32_t>(g.firstVertex);
            const uint32_t first = g.firstIndexByte / 2;
            // The indices past the mesh's read as 0; a range within it needs no check per index.
            const uint32_t inside = first < indexCount ? std::min(g.indexCount, indexCount - first) : 0;
            const uint16_t* from = inside > 0 ? source + first : source;
            for (uint32_t k = 0; k < inside; ++k)
                *indexOut++ = static_cast<uint16_t>(std::clamp(from[k] + shift, 0, 65535));
            for (uint32_t k = inside; k < g.indexCount; ++k)
                *indexOut++ = static_cast<uint16_t>(std::clamp(shift, 0, 65535));
        }
        written += static_cast<int32_t>(g.vertexCount);
        const_cast<SharedMeshData*>(g.meshData)->Release();
    }
    w.instructions.clear();
    w.elementCount = 0;
}

GfxBuffer* EnsureBuffer(GfxBuffer* buffer, uint32_t bytes, int32_t target)
{
    GfxDevice& device = GetGfxDevice();
    if (buffer != nullptr && buffer->desc.size >= bytes)
        return buffer;
    if (buffer != nullptr)
        device.DeleteBuffer(buffer);
    GfxBufferDesc desc;
    desc.size = bytes;
    desc.target = target;
    desc.mode = kGfxBufferModeDynamic;
    return device.CreateBuffer(desc, nullptr, 0);
}

VertexDeclaration* CanvasVertexDeclaration(int32_t flags)
{
    VertexChannelLayout layout = {};
    uint8_t offset = 0;
    auto add = [&](int32_t channel, uint8_t format, uint8_t dimension) {
        layout.channels[channel] = {0, offset, format, dimension};
        offset = static_cast<uint8_t>(offset + GetChannelFormatSize(format) * dimension);
    };
    add(kVertexChannelPosition, kChannelFormatFloat, 3);
    if (flags & 8)
        add(kVertexChannelNormal, kChannelFormatFloat, 3);
    add(kVertexChannelColor, kChannelFormatUNorm8, 4);
    add(kVertexChannelTexCoord0, kChannelFormatFloat, 2);
    for (int32_t uv = 1; uv < 4; ++uv)
        if (flags & (1 << (uv - 1)))
            add(kVertexChannelTexCoord0 + uv, kChannelFormatFloat, 2);
    if (flags & 16)
        add(kVertexChannelTangent, kChannelFormatFloat, 4);
    uint32_t mask = 0;
    for (int32_t c = 0; c < kVertexChannelCount; ++c)
        if (layout.channels[c].dimension != 0)
            mask |= 1u << c;
    return GetMeshVertexFormatManager().GetMeshVertexFormat(layout)->GetVertexDeclaration(mask, nullptr, false);
}
}  // namespace

namespace
{
// The device's built-in "white" texture (0 while the built-in textures are not made).
uint32_t BuiltinWhiteTexture()
{
    FastPropertyName name;
    name.index = ShaderPropertyName::Find("white");
    if (!name.IsBuiltinTexture() || name.BuiltinIndex() >= kShaderTexEnvCount || !IsGfxDevice())
        return 0;
    return GetGfxDevice().GetBuiltinParamValues().textures[name.BuiltinIndex()].textureID;
}
}  // namespace

const CanvasShaderProperties& GetCanvasShaderProperties()
{
    static const CanvasShaderProperties properties = {
        FastPropertyName("_MainTex").index,           FastPropertyName("_AlphaTex").index,
        FastPropertyName("_MainTex_TexelSize").index, FastPropertyName("_TextureSampleAdd").index,
        FastPropertyName("_UseClipRect").index,       FastPropertyName("_ClipRect").index};
    return properties;
}

int32_t CanvasVertexStride(int32_t flags)
{
    return 24 + ((flags & 8) ? 12 : 0) + ((flags & 1) ? 8 : 0) + ((flags & 2) ? 8 : 0) + ((flags & 4) ? 8 : 0) +
           ((flags & 16) ? 16 : 0);
}

CanvasBatchData::CanvasBatchData() : batches(MemLabel::Renderer), drawItems(MemLabel::Renderer) {}

CanvasBatchData::~CanvasBatchData() { Release(); }

void CanvasBatchData::Sync()
{
    JobFence::Sync(fence);
    if (pendingWrite == nullptr)
        return;
    CanvasBatchWrite* write = pendingWrite;
    pendingWrite = nullptr;
    JobFence::Sync(write->prepareFence);
    JobFence::Sync(write->sortFence);
    JobFence::Sync(write->writeFence);
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (write->vertices != nullptr)
            device.EndBufferWrite(vertexBuffer, static_cast<size_t>(write->stride) * write->totalVertices);
        if (write->indices != nullptr)
            device.EndBufferWrite(indexBuffer, 2u * static_cast<size_t>(write->totalIndices));
    }
    write->Reset();
    delete spareWrite;
    spareWrite = write;
}

void CanvasBatchData::Release()
{
    Sync();
    delete spareWrite;
    spareWrite = nullptr;
    for (CanvasDrawItem& item : drawItems)
        if (item.sheet != nullptr)
            item.sheet->Release();
    drawItems.clear();
    batches.clear();
    drawItemCount = 0;
    builtRecordCount = -1;
    if (IsGfxDevice())
    {
        if (vertexBuffer != nullptr)
            GetGfxDevice().DeleteBuffer(vertexBuffer);
        if (indexBuffer != nullptr)
            GetGfxDevice().DeleteBuffer(indexBuffer);
    }
    vertexBuffer = nullptr;
    indexBuffer = nullptr;
    bounds.Init();
}

void BuildCanvasBatches(CanvasBatchData& data, const CanvasBuildParams& params)
{
    data.Sync();
    data.batches.clear();
    data.drawItemCount = 0;
    data.bounds.Init();

    data.builtRecordCount = params.recordCount;
    data.vertexStride = CanvasVertexStride(params.channelFlags);
    const bool device = IsGfxDevice();
    if (device)
    {
        data.vertexDeclaration = CanvasVertexDeclaration(params.channelFlags);
        if (params.totalVertexCount > 0)
            data.vertexBuffer = EnsureBuffer(data.vertexBuffer,
                                             static_cast<uint32_t>(data.vertexStride * params.totalVertexCount),
                                             kGfxBufferTargetVertex);
        if (params.totalIndexCount > 0)
            data.indexBuffer =
                EnsureBuffer(data.indexBuffer, static_cast<uint32_t>(2 * params.totalIndexCount), kGfxBufferTargetIndex);
    }
    if (params.recordCount == 0 || params.totalVertexCount == 0 || params.totalIndexCount == 0)
        return;

    // The property names resolve here, on the main thread, before the batch job reads them.
    GetCanvasShaderProperties();
    CanvasBatchWrite* write = data.spareWrite != nullptr ? data.spareWrite : new CanvasBatchWrite();
    data.spareWrite = nullptr;
    write->params = params;
    write->data = &data;
    write->stride = data.vertexStride;
    write->linear = GetActiveColorSpace() == 1;
    write->tintAlpha = static_cast<uint8_t>(std::clamp(std::floor(params.alpha * 255.0f + 0.5f), 0.0f, 255.0f));
    write->whiteTexture = BuiltinWhiteTexture();
    JobRange ranges[16];
    const int32_t rangeCount = SplitJobRanges(ranges, params.recordCount, kMinRecordsPerJob);
    write->ranges.resize(static_cast<size_t>(rangeCount));
    // Each range's first element, and one reference per element the preparation will produce from
    // a record (one per used sub-mesh, at least one).
    int32_t produced = 0;
    for (int32_t i = 0; i < rangeCount; ++i)
    {
        PreparedRange& range = write->ranges[i];
        range.firstRecord = static_cast<int32_t>(ranges[i].startIndex);
        range.recordCount = static_cast<int32_t>(ranges[i].itemCount);
        range.firstElement = produced;
        for (int32_t r = range.firstRecord; r < range.firstRecord + range.recordCount; ++r)
        {
            const int32_t count = std::max(1, params.records[r].usedCount);
            produced += count;
            if (params.records[r].meshData != nullptr)
                params.records[r].meshData->RetainMany(count);
        }
    }
    // Grown only: the preparation writes every field of the elements it keeps.
    if (write->elements.size() < static_cast<size_t>(produced))
        write->elements.resize(static_cast<size_t>(produced));
    data.pendingWrite = write;
    if (device && data.vertexBuffer != nullptr && data.indexBuffer != nullptr)
    {
        GfxDevice& gfx = GetGfxDevice();
        write->vertices = static_cast<uint8_t*>(
            gfx.BeginBufferWrite(data.vertexBuffer, 0, static_cast<size_t>(data.vertexStride) * params.totalVertexCount));
        write->indices =
            static_cast<uint8_t*>(gfx.BeginBufferWrite(data.indexBuffer, 0, 2u * static_cast<size_t>(params.totalIndexCount)));
        // A buffer that failed to map leaves this frame's geometry unwritten.
        if (write->vertices == nullptr || write->indices == nullptr)
        {
            if (write->vertices != nullptr)
                gfx.EndBufferWrite(data.vertexBuffer, 0);
            if (write->indices != nullptr)
                gfx.EndBufferWrite(data.indexBuffer, 0);
            write->vertices = nullptr;
            write->indices = nullptr;
        }
    }
    if (rangeCount == 1 && params.totalVertexCount <= kMaxInlineBuildVertices)
    {
        PrepareRange(write, 0);
        CombineRanges(write);
        SortElements(write);
        BuildBatchList(write);
        WriteVertices(write);
        return;
    }
    // The whole chain goes to the workers in one kick (one wake-up) when the dispatcher ends.
    JobBatchDispatcher dispatcher(kJobModeQueue, -1);
    dispatcher.ScheduleJobForEach(write->prepareFence, &PrepareRange, write, rangeCount, &CombineRanges);
    dispatcher.ScheduleJob(write->sortFence, &SortElements, write, write->prepareFence);
    dispatcher.ScheduleJob(data.fence, &BuildBatchList, write, write->sortFence);
    dispatcher.ScheduleJob(write->writeFence, &WriteVertices, write, data.fence);
}

bool UpdateCanvasClipsInPlace(CanvasBatchData& data, const CanvasInstruction* records, int32_t recordCount,
                              const CanvasClipChange* changes, int32_t changeCount)
{
    if (changeCount == 0)
        return true;
    if (recordCount != data.builtRecordCount)
        return false;
    const CanvasClipChange& first = changes[0];
    if (first.recordIndex < 0 || first.recordIndex >= recordCount)
        return false;
    const uint8_t oldClipping = first.rectClipping, newClipping = records[first.recordIndex].rectClipping;
    const Rectf oldRect = first.clipRect, newRect = records[first.recordIndex].clipRect;
    data.movedClips.resize_initialized(static_cast<size_t>(recordCount), 0);
    bool sameAsBuilt = true;
    for (int32_t i = 0; i < changeCount && sameAsBuilt; ++i)
    {
        const CanvasClipChange& change = changes[i];
        sameAsBuilt = change.recordIndex >= 0 && change.recordIndex < recordCount;
        if (!sameAsBuilt)
            break;
        const CanvasInstruction& record = records[change.recordIndex];
        sameAsBuilt = record.nestedCanvas == 0 && change.rectClipping == oldClipping && change.clipRect == oldRect &&
                      record.rectClipping == newClipping && record.clipRect == newRect;
        data.movedClips[change.recordIndex] = 1;
    }
    // Every other record compares with the moved ones as before: the sort and the batches agree.
    for (int32_t r = 0; r < recordCount && sameAsBuilt; ++r)
        if (data.movedClips[r] == 0)
            sameAsBuilt = SameClipValues(records[r].rectClipping, records[r].clipRect, oldClipping, oldRect) ==
                          SameClipValues(records[r].rectClipping, records[r].clipRect, newClipping, newRect);
    if (sameAsBuilt)
    {
        const uint32_t whiteTexture = BuiltinWhiteTexture();
        for (int32_t i = 0; i < data.drawItemCount; ++i)
        {
            const int32_t head = data.drawItems[i].headRecord;
            if (head < 0 || head >= recordCount || data.movedClips[head] == 0)
                continue;
            const CanvasRenderElement element{&records[head], &kNoSubMesh, 0};
            FillSheet(*PrepareSheet(data, i), element, whiteTexture);
        }
    }
    for (int32_t i = 0; i < changeCount; ++i)
        if (changes[i].recordIndex >= 0 && changes[i].recordIndex < recordCount)
            data.movedClips[changes[i].recordIndex] = 0;
    return sameAsBuilt;
}
}  // namespace UI
