#pragma once
// The GUI clip stack: each record turns the local coordinates of a group, scroll view or window
// into absolute screen coordinates and bounds what may be seen. The stack keeps the event's mouse
// position in the local space of the innermost record and, for repaint events, programs the
// device (viewport, projection, view and the GUI clip-texture matrix) so that GUI drawing is clipped
// to the innermost visible rectangle.
//
// Matrices are column-major (elements 12 and 13 are the x and y translation). Points are
// projected with a divide by w; a divisor of at most 1e-7 in size yields (0, 0).
//
// Every misuse is logged (error mode) and leaves the stack as it was; none stops the GUI call.
// Main thread only.
#include <cstdint>
#include <vector>

#include "Runtime/Core/Math/Matrix4x4.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"

struct InputEvent;

// Left and top edges inside, right and bottom outside.
inline bool GUIRectContains(const Rectf& r, const Vector2f& p)
{
    return p.x >= r.x && p.x < r.x + r.width && p.y >= r.y && p.y < r.y + r.height;
}

struct GUIClipRecord
{
    Rectf physicalRect;           // absolute, already intersected with the parent's
    Rectf rect;                   // as pushed, in the parent's local coordinates
    Vector2f scrollOffset{0.0f, 0.0f};
    Vector2f globalScrollOffset{0.0f, 0.0f};
    Vector2f renderOffset{0.0f, 0.0f};
    Matrix4x4f matrix = Matrix4x4f::identity;
    Matrix4x4f inverseMatrix = Matrix4x4f::identity;
    float scale = 1.0f;
};

class GUIClipState
{
public:
    // Resets for a new event or GUI call: the absolute mouse position is the event's, every
    // matrix the identity, the stack holds only the root record (whose local coordinates are the
    // absolute ones).
    void BeginOnEvent(InputEvent& event);
    // Checks the balance (not for ignore and used events), removes the root and gives the event
    // its absolute position and delta back.
    void EndOnEvent(InputEvent& event);
    void Clear() { m_Stack.clear(); }

    void Push(InputEvent& event, const Rectf& rect, const Vector2f& scrollOffset, const Vector2f& renderOffset,
              bool resetOffset);
    void Pop(InputEvent& event);
    // GUI.matrix: a matrix without inverse is reported and ignored.
    void SetMatrix(InputEvent& event, const Matrix4x4f& matrix);
    const Matrix4x4f& GetMatrix() const { return m_GUIMatrix; }

    Vector2f ToLocal(const Vector2f& absolute) const;
    // The innermost record's visible rectangle in its own local coordinates.
    const Rectf& GetVisibleRect() const { return m_VisibleRect; }
    bool IsMouseInside() const { return m_MouseInside != 0; }
    size_t GetDepth() const { return m_Stack.size(); }
    const GUIClipRecord* GetTop() const { return m_Stack.empty() ? nullptr : &m_Stack.back(); }
    // The top record's text scale (1 with an empty stack).
    float GetTopScale() const { return m_Stack.empty() ? 1.0f : m_Stack.back().scale; }
    const Vector2f& GetAbsoluteMousePosition() const { return m_AbsoluteMousePosition; }

    // The pixels-per-point value the repaint projection divides by (the display's).
    void SetPixelsPerPoint(float value) { m_PixelsPerPoint = value; }

private:
    void Apply(InputEvent& event);

    std::vector<GUIClipRecord> m_Stack;
    Matrix4x4f m_GUIMatrix = Matrix4x4f::identity;
    Matrix4x4f m_GUIMatrixInverse = Matrix4x4f::identity;
    Matrix4x4f m_Combined = Matrix4x4f::identity;
    Matrix4x4f m_CombinedInverse = Matrix4x4f::identity;
    Vector2f m_AbsoluteMousePosition{0.0f, 0.0f};
    Vector2f m_PreviousAbsoluteMousePosition{0.0f, 0.0f};
    Rectf m_VisibleRect;
    int32_t m_MouseInside = 0;
    float m_PixelsPerPoint = 1.0f;
};

// The matrix that maps rect onto [0.0625, 0.9375] of the 16x16 clip texture (then multiplied by
// matrix on the right). A width or height of 0 or less gives an infinite scale on that axis.
Matrix4x4f CalculateGUIClipTextureMatrix(const Rectf& rect, const Matrix4x4f& matrix);
// Stores it as the device's built-in GUI clip-texture matrix (nothing without a device).
void SetGUIClipTextureMatrix(const Rectf& rect, const Matrix4x4f& matrix);
