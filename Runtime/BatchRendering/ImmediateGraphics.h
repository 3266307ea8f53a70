#pragma once
// The immediate graphics calls: drawing a mesh (one sub-mesh or all) with the pass the caller
// applied, drawing a mesh right after a script's Material.SetPass (procedural draws are the
// cameras' area's, Runtime/Camera/ProceduralDrawing.h), clearing the
// active target (by the device, or by drawing a quad with the built-in clear shader when the
// device's clear cannot honour the viewport) and the scripts' GL matrix calls with their three
// matrix stacks (world, view, projection).
//
//     GL::PushMatrix();                 // saves the device's view, world and projection
//     GL::LoadOrtho();                  // 0..1 on both axes, identity view
//     ...immediate-mode quads...
//     GL::PopMatrix();                  // puts all three back on the device
//     GL::Clear(1, red, 0, GetDefaultPassContext().m_GlobalProperties, 1.0f);
//
// Every message here is an error through the engine log without a context object, after which the
// call does nothing else. Main thread only: the stacks are process-wide and unsynchronised.
#include <cstdint>

#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Matrix4x4.h"

class Mesh;
class ShaderPropertySheet;

// Sixteen slots of matrices and a depth that starts at 1 (slot 0 the identity); the top is slot
// depth - 1. A push stores the matrix in the top slot and deepens the stack, so at most fifteen
// pushes nest; a refused push or pop logs its error and leaves the stack as it was, and nothing is
// ever written past the slots.
struct MatrixStack
{
    enum : int32_t { kSlots = 16 };

    MatrixStack() { Reset(); }
    void Reset();
    void Push(const Matrix4x4f& matrix);   // "Matrix stack full depth reached" at depth 16
    void Pop();                            // "Matrix stack empty" at depth 1
    const Matrix4x4f& GetMatrix() const { return m_Slots[m_Depth - 1]; }
    int32_t GetDepth() const { return m_Depth; }

private:
    Matrix4x4f m_Slots[kSlots];
    int32_t m_Depth = 1;
};

namespace GL
{
enum MatrixStackKind : int32_t { kWorldStack = 0, kViewStack = 1, kProjectionStack = 2 };

// Pushes the device's view, world and projection matrices, in this order, onto their stacks.
void PushMatrix();
// Pops the world, view and projection stacks, then sets the projection, view and world matrices
// of the device from the tops (so a pop at the bottom re-applies the bottom matrices).
void PopMatrix();
// Projection Ortho(0, 1, 0, 1, -1, 100) and identity view.
void LoadOrtho();
// Identity view.
void LoadIdentity();
const MatrixStack& GetMatrixStack(MatrixStackKind kind);
// Back to depth 1 with identity bottoms (the stacks outlive every scene; tests start clean).
void ResetMatrixStacks();

// Clears the active target (flags: 1 colour, 2 depth, 4 stencil). By drawing (ClearWithDraw) when
// the device's clear does not honour the viewport and the viewport is not the whole target at
// mip 0, or when the device asks for it; else the device's Clear.
void Clear(uint32_t clearFlags, const ColorRGBAf& color, int32_t stencil, const ShaderPropertySheet* sheet, float depth);
}  // namespace GL

// Clears by drawing a quad over the viewport with pass (clearFlags & 7) of the built-in clear
// shader (pass n clears the combination n of colour, depth and stencil) and the given colour. The
// device's matrices and wireframe state are put back. Nothing happens without the clear shader or
// when its active sub-shader does not have exactly 8 passes.
void ClearWithDraw(uint32_t clearFlags, const ColorRGBAf& color, const ShaderPropertySheet* sheet);
// Applies the clear shader's pass for the clear flags (as ClearWithDraw does) and gives its channel
// mask; false, with nothing applied, without the clear shader or its 8 passes.
bool ApplyClearShaderPass(uint32_t clearFlags, const ShaderPropertySheet* sheet, int32_t& channelMask);

// The mesh with the given channel mask under a world matrix of the given transform type: one
// sub-mesh, or every sub-mesh in order for -1; the device's world matrix is put back afterwards.
void DrawMesh(uint32_t channelMask, Mesh& mesh, int32_t subMeshIndex, const Matrix4x4f& matrix, uint32_t transformType);

namespace Graphics
{
// A mesh drawn with the pass of the script's last Material.SetPass ("DrawMesh requires
// material.SetPass before!" when that pass's shader is gone or there was none, "DrawMesh requires a
// successful material.SetPass before!" when it failed), under the rendering camera's view when a
// camera renders.
void DrawMeshNow(Mesh& mesh, const Matrix4x4f& matrix, int32_t subMeshIndex, uint32_t transformType = 1);
}  // namespace Graphics
