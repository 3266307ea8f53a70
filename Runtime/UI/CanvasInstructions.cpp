/*
 * Maintains a canvas's draw records: appends them, derives root-space bounds and flatness from
 * local box and matrix, and detaches slots and mesh references at teardown.
 */
#include "Runtime/UI/CanvasInstructions.h"

#include <cmath>

namespace UI
{
void CanvasInstruction::ReleaseMesh()
{
    if (meshData != nullptr)
    {
        meshData->Release();
        meshData = nullptr;
    }
}

void CanvasInstruction::SetRectVectors(const MinMaxAABB& box)
{
    rectVectors[0] = Vector4f(box.m_Min.x, box.m_Min.y, -box.m_Max.x, -box.m_Max.y);
    rectVectors[1] = Vector4f(box.m_Max.x, box.m_Max.y, -box.m_Min.x, -box.m_Min.y);
}

void CanvasInstruction::UpdateRootBounds()
{
    rootBounds = TransformBounds(matrix, localBounds);
    SetRectVectors(rootBounds);
    flat = (std::fabs(rootBounds.m_Min.z) <= 0.001f && std::fabs(rootBounds.m_Max.z) <= 0.001f) ? 1 : 0;
}

MinMaxAABB TransformBounds(const Matrix4x4f& matrix, const MinMaxAABB& box)
{
    MinMaxAABB result;
    // An invalid box yields the default box, and its corners are never transformed.
    if (!box.IsValid())
        return result;
    // The bits of corner pick max over min for x, y and z, so corner 5 is (max, min, max). A
    // rotation can make any corner the extreme one.
    for (int corner = 0; corner < 8; ++corner)
    {
        const Vector3f p((corner & 1) ? box.m_Max.x : box.m_Min.x, (corner & 2) ? box.m_Max.y : box.m_Min.y,
                         (corner & 4) ? box.m_Max.z : box.m_Min.z);
        result.Encapsulate(matrix.MultiplyPoint3(p));
    }
    return result;
}

CanvasData::CanvasData() : slots(MemLabel::Renderer), records(MemLabel::Renderer), clipChanges(MemLabel::Renderer) {}

CanvasData::~CanvasData() { DetachAll(); }

int32_t CanvasData::AppendRecord()
{
    const int32_t index = static_cast<int32_t>(records.size());
    if (records.size() == records.capacity())
        records.reserve(records.capacity() < 8 ? 8 : records.capacity() * 2);
    records.push_back(CanvasInstruction());
    records.back().recordIndex = index;
    return index;
}

void CanvasData::DetachAll()
{
    // A slot that has since moved to another canvas has a different owner and must keep its state.
    for (InstructionSlot* slot : slots)
        if (slot != nullptr && slot->owner == this)
            slot->Reset();
    // The references are raw pointers, so they must be released before the array is cleared.
    for (CanvasInstruction& record : records)
        record.ReleaseMesh();
    slots.clear();
    records.clear();
    totalVertexCount = 0;
    totalIndexCount = 0;
}
}  // namespace UI
