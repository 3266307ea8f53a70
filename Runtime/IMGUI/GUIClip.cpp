/*
 * Maintains a stack of nested clip rectangles during a GUI event and rewrites the event's mouse
 * position into the coordinates of the innermost one. BeginOnEvent saves the absolute mouse
 * positions and pushes a root record. Push, Pop and SetMatrix then change the stack or the GUI
 * matrix and end in Apply, which derives the local mouse, the visible rect and, on repaint, the
 * device matrices afresh from the saved values. EndOnEvent drops a record and puts the absolute
 * values back.
 */
#include "Runtime/IMGUI/GUIClip.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/ShaderProperties/BuiltinShaderParams.h"
#include "Runtime/Textures/RenderTexture.h"
#include "Runtime/Textures/ScreenManager.h"

namespace
{
// The record every reset pushes: local and absolute coordinates coincide.
GUIClipRecord RootRecord()
{
    GUIClipRecord root;
    // Position and scroll offset cancel (-10000 + 10000 = 0), so ToLocal subtracts nothing, and
    // the rect reaches from -10000 to 30000 on both axes.
    root.physicalRect = Rectf(-10000.0f, -10000.0f, 40000.0f, 40000.0f);
    root.rect = root.physicalRect;
    root.scrollOffset = Vector2f(10000.0f, 10000.0f);
    return root;
}

Vector2f Project(const Matrix4x4f& m, const Vector2f& p)
{
    const float x = m[0] * p.x + m[4] * p.y + m[12];
    const float y = m[1] * p.x + m[5] * p.y + m[13];
    const float w = m[3] * p.x + m[7] * p.y + m[15];
    // Dividing by a w this small would blow up, so such a point maps to the origin.
    if (std::fabs(w) <= 1e-7f)
        return Vector2f(0.0f, 0.0f);
    return Vector2f(x / w, y / w);
}

Matrix4x4f MultiplyMatrices(const Matrix4x4f& a, const Matrix4x4f& b)
{
    Matrix4x4f result = a;
    result *= b;
    return result;
}
}  // namespace

void GUIClipState::BeginOnEvent(InputEvent& event)
{
    // Saved before Apply, which overwrites the event's position. A mouse at x 100 with delta 4
    // came from 96.
    m_AbsoluteMousePosition = event.mousePosition;
    m_PreviousAbsoluteMousePosition = Vector2f(event.mousePosition.x - event.delta.x,
                                               event.mousePosition.y - event.delta.y);
    m_Combined = m_CombinedInverse = m_GUIMatrix = m_GUIMatrixInverse = Matrix4x4f::identity;
    m_Stack.clear();
    m_Stack.push_back(RootRecord());
    Apply(event);
}

void GUIClipState::EndOnEvent(InputEvent& event)
{
    // Used and ignored events may end with an unbalanced stack without an error.
    if (event.type != kEventIgnore && event.type != kEventUsed && m_Stack.size() != 1)
    {
        if (m_Stack.empty())
        {
            ErrorString("GUI Error: You are popping more GUIClips than you are pushing. Make sure they are balanced)");
            return;
        }
        ErrorString("GUI Error: You are pushing more GUIClips than you are popping. Make sure they are balanced)");
    }
    if (!m_Stack.empty())
        m_Stack.pop_back();
    event.delta = Vector2f(m_AbsoluteMousePosition.x - m_PreviousAbsoluteMousePosition.x,
                           m_AbsoluteMousePosition.y - m_PreviousAbsoluteMousePosition.y);
    event.mousePosition = m_AbsoluteMousePosition;
}

void GUIClipState::Push(InputEvent& event, const Rectf& rect, const Vector2f& scrollOffsetIn,
                        const Vector2f& renderOffset, bool resetOffset)
{
    if (m_Stack.empty())
    {
        ErrorString("GUIClip pushing empty stack not allowed.");
        return;
    }
    const GUIClipRecord parent = m_Stack.back();
    Vector2f scrollOffset = scrollOffsetIn;
    // The rect is in the parent's local space; adding the parent's origin gives the space of the
    // physical rects. With a parent at 100 scrolled by -30, rect.x 10 and width 50 give x0 80 and
    // right 130.
    float x0 = rect.x + parent.physicalRect.x + parent.scrollOffset.x;
    float y0 = rect.y + parent.physicalRect.y + parent.scrollOffset.y;
    const float right = x0 + rect.width;
    const float bottom = y0 + rect.height;
    // What is cut off on the left goes into the scroll offset, so the local origin stays put: in
    // the example x0 becomes 100 and an offset of 0 becomes -20, and 100 - 20 is still 80.
    if (x0 < parent.physicalRect.x)
    {
        scrollOffset.x += x0 - parent.physicalRect.x;
        x0 = parent.physicalRect.x;
    }
    if (y0 < parent.physicalRect.y)
    {
        scrollOffset.y += y0 - parent.physicalRect.y;
        y0 = parent.physicalRect.y;
    }
    const float x1 = std::min(right, parent.physicalRect.x + parent.physicalRect.width);
    const float y1 = std::min(bottom, parent.physicalRect.y + parent.physicalRect.height);
    // The max keeps the size at 0 when the child lies wholly outside the parent.
    float width = std::max(x0, x1) - x0;
    float height = std::max(y0, y1) - y0;

    GUIClipRecord record;
    record.rect = rect;
    if (!resetOffset)
    {
        record.physicalRect = Rectf(x0, y0, width, height);
        record.scrollOffset = scrollOffset;
        record.globalScrollOffset = Vector2f(parent.globalScrollOffset.x + scrollOffset.x,
                                             parent.globalScrollOffset.y + scrollOffset.y);
        record.renderOffset = Vector2f(parent.renderOffset.x + renderOffset.x, parent.renderOffset.y + renderOffset.y);
    }
    else
    {
        // Resizes the rect about its centre by the inverse GUI scale; the small term avoids
        // dividing by a scale of 0. With scale 2, x0 10 and width 100 become about 35 and 50, the
        // centre staying at 60.
        const float sx = 1.0f / (m_GUIMatrix[0] + 0.000001f);
        const float sy = 1.0f / (m_GUIMatrix[5] + 0.000001f);
        x0 += width * (1.0f - sx) * 0.5f;
        y0 += height * (1.0f - sy) * 0.5f;
        width *= sx;
        height *= sy;
        scrollOffset = Vector2f(m_GUIMatrix[12] * sx, m_GUIMatrix[13] * sy);
        record.physicalRect = Rectf(x0, y0, width, height);
        record.scrollOffset = scrollOffset;
        record.globalScrollOffset = Vector2f(scrollOffset.x + parent.globalScrollOffset.x,
                                             scrollOffset.y + parent.globalScrollOffset.y);
        record.renderOffset = Vector2f(renderOffset.x + scrollOffset.x + x0, renderOffset.y + scrollOffset.y + y0);
    }
    m_Stack.push_back(record);
    Apply(event);
}

void GUIClipState::Pop(InputEvent& event)
{
    // The root record has to stay, because Apply reads the top of the stack.
    if (m_Stack.size() < 2)
    {
        ErrorString("Invalid GUIClip stack popping");
        return;
    }
    m_Stack.pop_back();
    Apply(event);
}

void GUIClipState::SetMatrix(InputEvent& event, const Matrix4x4f& matrix)
{
    // Inverted into a local first, so a refused matrix leaves the current pair intact.
    Matrix4x4f inverse;
    if (!Matrix4x4f::Invert(matrix, inverse))
    {
        ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you "
                    "scale by 0 on Z-axis?");
        return;
    }
    m_GUIMatrix = matrix;
    m_GUIMatrixInverse = inverse;
    // Without a record there is nothing to apply to, so the matrix is just stored.
    if (!m_Stack.empty())
        Apply(event);
}

Vector2f GUIClipState::ToLocal(const Vector2f& absolute) const
{
    if (m_Stack.empty())
        return Vector2f(0.0f, 0.0f);
    const GUIClipRecord& top = m_Stack.back();
    // With a GUI scale of 2 and a clip origin of 80, absolute 200 is first undone to 100 and then
    // becomes local 20.
    const Vector2f p = Project(m_CombinedInverse, absolute);
    return Vector2f(p.x - (top.physicalRect.x + top.scrollOffset.x), p.y - (top.physicalRect.y + top.scrollOffset.y));
}

void GUIClipState::Apply(InputEvent& event)
{
    const GUIClipRecord& top = m_Stack.back();
    m_Combined = MultiplyMatrices(m_GUIMatrix, top.matrix);
    // The record's own matrix is part of the product, so SetMatrix's check does not cover this
    // inversion.
    if (!Matrix4x4f::Invert(m_Combined, m_CombinedInverse))
        m_CombinedInverse = Matrix4x4f::identity;

    event.mousePosition = ToLocal(m_AbsoluteMousePosition);
    // Tested before the origin is subtracted, since physicalRect is not in local space.
    m_MouseInside = GUIRectContains(top.physicalRect, Project(m_CombinedInverse, m_AbsoluteMousePosition)) ? -1 : 0;
    if (event.type != kEventScrollWheel)
    {
        // Both positions pass through the same mapping, so offsets cancel and scale remains: 10
        // absolute units are 5 at scale 2. A wheel event's delta is a scroll amount and is left
        // alone.
        const Vector2f previous = ToLocal(m_PreviousAbsoluteMousePosition);
        event.delta = Vector2f(event.mousePosition.x - previous.x, event.mousePosition.y - previous.y);
    }
    // An offset of -20 means 20 units are cut off, so the visible part starts at local 20.
    m_VisibleRect = Rectf(-top.scrollOffset.x, -top.scrollOffset.y, top.physicalRect.width, top.physicalRect.height);

    if (event.type != kEventRepaint || !IsGfxDevice())
        return;
    const float w = std::max(top.physicalRect.width, 0.0f);
    const float h = std::max(top.physicalRect.height, 0.0f);
    const Vector2f origin(top.physicalRect.x - top.renderOffset.x, top.physicalRect.y - top.renderOffset.y);
    float targetWidth, targetHeight;
    if (RenderTexture* active = RenderTexture::GetActive(0))
    {
        targetWidth = static_cast<float>(active->GetWidth());
        targetHeight = static_cast<float>(active->GetHeight());
    }
    else
    {
        targetWidth = static_cast<float>(GetScreenManager().GetWidth());
        targetHeight = static_cast<float>(GetScreenManager().GetHeight());
    }
    // Both sizes are divisors below.
    if (targetWidth <= 0.0f || targetHeight <= 0.0f)
        return;
    const Vector3f scale(w / targetWidth, h / targetHeight, 1.0f);
    const Vector2f p = Project(m_Combined, origin);
    Matrix4x4f m;
    m.SetScale(scale);
    m[12] = scale.x * p.x;
    m[13] = scale.y * p.y;
    GfxDevice& device = GetGfxDevice();
    // The viewport covers the whole target; the clip's size and position enter through the
    // projection instead.
    device.SetViewport(RectInt{0, 0, static_cast<int32_t>(targetWidth), static_cast<int32_t>(targetHeight)});
    Vector2f q = Project(m_Combined, Vector2f(-top.scrollOffset.x, -top.scrollOffset.y));
    q.x *= scale.x;
    q.y *= scale.y;
    Matrix4x4f projection;
    // The larger y is passed as the bottom, which makes y grow downwards.
    projection.SetOrtho(q.x, q.x + top.physicalRect.width / m_PixelsPerPoint,
                        q.y + top.physicalRect.height / m_PixelsPerPoint, q.y, -1.0f, 100.0f);
    projection *= MultiplyMatrices(m, m_Combined);
    device.SetProjectionMatrix(projection);
    device.SetViewMatrix(Matrix4x4f::identity);
    SetGUIClipTextureMatrix(m_VisibleRect, top.inverseMatrix);
}

Matrix4x4f CalculateGUIClipTextureMatrix(const Rectf& rect, const Matrix4x4f& matrix)
{
    Matrix4x4f result = Matrix4x4f::identity;
    const float infinity = std::numeric_limits<float>::infinity();
    result[0] = rect.width > 0.0f ? 0.875f / rect.width : infinity;
    result[5] = rect.height > 0.0f ? 0.875f / rect.height : infinity;
    // Maps the rect to 0.0625 .. 0.9375: with x -10 and width 100 the scale is 0.00875 and the
    // offset 0.15, so -10 gives 0.0625 and 90 gives 0.9375.
    result[12] = 0.0625f - rect.x * result[0];
    result[13] = 0.0625f - rect.y * result[5];
    result[10] = 0.0f;
    result[14] = 1.0f;
    result[15] = 1.0f;
    result *= matrix;
    return result;
}

void SetGUIClipTextureMatrix(const Rectf& rect, const Matrix4x4f& matrix)
{
    if (!IsGfxDevice())
        return;
    static int32_t s_Index = -1;
    // The name is looked up until it is found; later calls reuse the index.
    if (s_Index < 0 && !GetBuiltinMatrixParamIndex("vexra_GUIClipTextureMatrix", s_Index))
        return;
    GetGfxDevice().GetBuiltinParamValues().SetMatrix(s_Index, CalculateGUIClipTextureMatrix(rect, matrix));
}
