/*
 * Serves immediate drawing: matrix push and pop, clears and single mesh draws, issued straight to
 * the current graphics device. The three matrix stacks are static state shared by the GL
 * functions; a push saves view, world and projection together so that a pop can put them back.
 * GL::Clear chooses between the device's own clear and a quad drawn with the clear shader.
 * Graphics::DrawMeshNow depends on a pass set earlier through ShaderScripting, whose result
 * supplies the channel mask.
 */
#include "Runtime/BatchRendering/ImmediateGraphics.h"

#include <algorithm>

#include "Runtime/BatchRendering/MeshDrawing.h"
#include "Runtime/Camera/Camera.h"
#include "Runtime/Camera/RenderManager.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Lumaform/PassApplication.h"
#include "Runtime/Lumaform/RuntimeShader.h"
#include "Runtime/Lumaform/Shader.h"
#include "Runtime/Lumaform/ShaderScripting.h"
#include "Runtime/Meshes/Mesh.h"

namespace
{
Matrix4x4f IdentityMatrix()
{
    Matrix4x4f identity;
    identity.SetIdentity();
    return identity;
}

MatrixStack s_MatrixStacks[3];
}  // namespace

void MatrixStack::Reset()
{
    // Depth 1 is the empty state: it counts the slot that the next push will write.
    m_Depth = 1;
    m_Slots[0].SetIdentity();
}

void MatrixStack::Push(const Matrix4x4f& matrix)
{
    // Depth runs from 1 to kSlots, so at most kSlots - 1 matrices can be saved. One more is logged
    // and dropped, leaving the stack unchanged.
    if (m_Depth >= kSlots)
    {
        ErrorString("Matrix stack full depth reached");
        return;
    }
    // The matrix goes into the top slot before the depth grows, so the matching Pop makes that
    // slot the top again.
    m_Slots[m_Depth - 1] = matrix;
    ++m_Depth;
}

void MatrixStack::Pop()
{
    if (m_Depth <= 1)
    {
        ErrorString("Matrix stack empty");
        return;
    }
    --m_Depth;
}

namespace GL
{
void PushMatrix()
{
    GfxDevice& device = CurrentGraphicsDevice();
    s_MatrixStacks[kViewStack].Push(device.GetViewMatrix());
    s_MatrixStacks[kWorldStack].Push(device.GetWorldMatrix());
    s_MatrixStacks[kProjectionStack].Push(device.GetProjectionMatrix());
}

void PopMatrix()
{
    // The pops come before the reads below, because a saved matrix is on top only once its stack
    // has shrunk.
    s_MatrixStacks[kWorldStack].Pop();
    s_MatrixStacks[kViewStack].Pop();
    s_MatrixStacks[kProjectionStack].Pop();
    GfxDevice& device = CurrentGraphicsDevice();
    device.SetProjectionMatrix(s_MatrixStacks[kProjectionStack].GetMatrix());
    device.SetViewMatrix(s_MatrixStacks[kViewStack].GetMatrix());
    device.SetWorldMatrix(s_MatrixStacks[kWorldStack].GetMatrix());
}

void LoadOrtho()
{
    GfxDevice& device = CurrentGraphicsDevice();
    Matrix4x4f ortho;
    // Maps x and y from 0 to 1 onto the viewport. The old projection and view are not saved here,
    // so a caller that needs them back wraps the call in PushMatrix and PopMatrix.
    ortho.SetOrtho(0.0f, 1.0f, 0.0f, 1.0f, -1.0f, 100.0f);
    device.SetProjectionMatrix(ortho);
    device.SetViewMatrix(IdentityMatrix());
}

void LoadIdentity()
{
    CurrentGraphicsDevice().SetViewMatrix(IdentityMatrix());
}

const MatrixStack& GetMatrixStack(MatrixStackKind kind)
{
    return s_MatrixStacks[kind];
}

void ResetMatrixStacks()
{
    // Pending pushes are forgotten, and the device keeps its current matrices.
    for (MatrixStack& stack : s_MatrixStacks)
        stack.Reset();
}

void Clear(uint32_t clearFlags, const ColorRGBAf& color, int32_t stencil, const ShaderPropertySheet* sheet, float depth)
{
    GfxDevice& device = CurrentGraphicsDevice();
    const RectInt viewport = device.GetViewport();
    // The active target's size at mip 0 (this player's clears run on targets bound at their top
    // level). A device that names no colour surface has no target to be partial of.
    const RenderSurfaceHandle surface = device.GetActiveRenderColorSurface(0);
    const int32_t width = surface != nullptr ? std::max(1, surface->width) : 0;
    const int32_t height = surface != nullptr ? std::max(1, surface->height) : 0;
    // On a 1280 by 720 target, a viewport of 640 by 720 at the origin is partial. It then takes
    // the drawn clear if the device's own clear ignores the viewport.
    const bool wholeTarget = surface == nullptr || (viewport.x == 0 && viewport.y == 0 && viewport.width == width &&
                                                    viewport.height == height);
    if ((!GetGraphicsCaps().clearRespectsViewport && !wholeTarget) || GetGraphicsCaps().alwaysClearWithDraw)
        ClearWithDraw(clearFlags, color, sheet);
    else
        device.Clear(clearFlags, color, depth, stencil);
}
}  // namespace GL

namespace
{
// The clear shader's active sub-shader when it has its 8 passes, else null.
Lumaform::SubShader* ClearShaderPasses(Shader*& shader)
{
    shader = Shader::GetClearShader();
    if (shader == nullptr)
        return nullptr;
    shader->ParseIfNeeded();
    Lumaform::RuntimeShader* runtime = shader->GetRuntimeShader();
    if (runtime == nullptr || runtime->GetSubShaderCount() == 0)
        return nullptr;
    Lumaform::SubShader& subShader = runtime->GetActiveSubShader();
    // The count of exactly 8 makes every index from clearFlags & 7 valid in ApplyClearShaderPass.
    return subShader.GetPassCount() == 8 ? &subShader : nullptr;
}
}  // namespace

bool ApplyClearShaderPass(uint32_t clearFlags, const ShaderPropertySheet* sheet, int32_t& channelMask)
{
    Shader* shader = nullptr;
    Lumaform::SubShader* subShader = ClearShaderPasses(shader);
    if (subShader == nullptr)
        return false;
    // The low three flag bits pick the pass directly, so flags 5 use pass 5; higher bits are
    // ignored.
    const int32_t passIndex = static_cast<int32_t>(clearFlags & 7u);
    channelMask = Lumaform::ApplyPass(*subShader->GetPass(passIndex), 0, sheet, GetDefaultPassContext(), shader,
                                      passIndex, nullptr, nullptr);
    return true;
}

void ClearWithDraw(uint32_t clearFlags, const ColorRGBAf& color, const ShaderPropertySheet* sheet)
{
    Shader* shader = nullptr;
    // Checked before any device state changes, so a missing clear shader leaves the device as it
    // was and nothing is cleared.
    if (ClearShaderPasses(shader) == nullptr)
        return;
    GfxDevice& device = CurrentGraphicsDevice();
    DeviceMatricesState savedMatrices(device);
    LoadUnitOrthoMatrix(device, -1.0f, 100.0f);
    int32_t mask = 0;
    // The pass must be applied before ImmediateBegin, which needs the channel mask it answers.
    ApplyClearShaderPass(clearFlags, sheet, mask);
    const bool wireframe = device.GetWireframe();
    // Wireframe would draw the quad's edges and leave its inside uncleared, so it is off for this
    // draw and put back afterwards.
    device.SetWireframe(false);
    device.ImmediateBegin(kPrimitiveQuads, mask);
    device.ImmediateColor(color.r, color.g, color.b, color.a);
    // The corners span the unit square of the ortho matrix and so cover the viewport; z = -100
    // matches the far distance of 100 given above.
    device.ImmediateVertex(0.0f, 0.0f, -100.0f);
    device.ImmediateVertex(0.0f, 1.0f, -100.0f);
    device.ImmediateVertex(1.0f, 1.0f, -100.0f);
    device.ImmediateVertex(1.0f, 0.0f, -100.0f);
    device.ImmediateEnd();
    device.SetWireframe(wireframe);
}

void DrawMesh(uint32_t channelMask, Mesh& mesh, int32_t subMeshIndex, const Matrix4x4f& matrix, uint32_t transformType)
{
    GfxDevice& device = CurrentGraphicsDevice();
    const Matrix4x4f savedWorld = device.GetWorldMatrix();
    device.SetWorldMatrixAndType(matrix, transformType);
    // An index of -1 draws every sub-mesh in turn, all under the same world matrix.
    if (subMeshIndex == -1)
    {
        const int32_t count = mesh.GetSubMeshCount();
        for (int32_t index = 0; index < count; ++index)
            DrawMeshSubsetWithChannels(channelMask, mesh, index, nullptr);
    }
    else
    {
        DrawMeshSubsetWithChannels(channelMask, mesh, subMeshIndex, nullptr);
    }
    device.SetWorldMatrix(savedWorld);
}

namespace Graphics
{
void DrawMeshNow(Mesh& mesh, const Matrix4x4f& matrix, int32_t subMeshIndex, uint32_t transformType)
{
    if (ShaderScripting::GetLastScriptedPassShader() == nullptr)
    {
        ErrorString("DrawMesh requires material.SetPass before!");
        return;
    }
    const int32_t channelMask = ShaderScripting::GetLastScriptedPassResult();
    // Tested while the mask is still signed, since the cast below would turn -1 into a mask with
    // all bits set.
    if (channelMask == -1)
    {
        ErrorString("DrawMesh requires a successful material.SetPass before!");
        return;
    }
    GfxDevice& device = CurrentGraphicsDevice();
    const Matrix4x4f savedView = device.GetViewMatrix();
    RenderManager* manager = GetRenderManager();
    // While a camera is rendering, its view replaces the device's for this draw only. Without a
    // manager or a rendering camera, the view already set on the device is used.
    if (Camera* camera = manager != nullptr ? manager->GetCurrentCamera() : nullptr; camera != nullptr && camera->IsRendering())
        device.SetViewMatrix(camera->GetWorldToCameraMatrix());
    DrawMesh(static_cast<uint32_t>(channelMask), mesh, subMeshIndex, matrix, transformType);
    device.SetViewMatrix(savedView);
}

}  // namespace Graphics
