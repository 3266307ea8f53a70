#pragma once
// The engine assembly's managed classes of one area (RendererClasses.h): renderers (reflection probes, sprite, mesh, line and trail renderers, projectors, the older
// particle emitter), mesh filters, material property blocks, gizmos, Graphics and GL.
// The internal-call members of a class come from its row list (ScriptingAPI/Members/<Class>Members.h,
// declared by including the list in the class); members with managed logic are written here.
#include "ScriptingAPI/EngineObjectClasses.h"
#include "ScriptingAPI/RenderingClasses.h"
#include "ScriptingAPI/CameraClasses.h"

#define VEXRA_ROW VEXRA_ROW_DECLARE

namespace VexraEngine
{
// A reflection probe (the native ReflectionProbe); RenderProbe asks for a render now (into the
// texture, or the probe's own for null) and answers the frame at which it was scheduled.
class ReflectionProbe final : public Behaviour
{
public:
#include "ScriptingAPI/Members/ReflectionProbeMembers.h"
    CV_CLASS(ReflectionProbe, Behaviour);
};

// The base of the renderer components (the native Renderer): enabled, shadows, materials, bounds,
// the property block and sorting.
class Renderer : public Component
{
public:
#include "ScriptingAPI/Members/RendererMembers.h"
    // False is shadow-casting mode 0 (off), true mode 1 (on).
    void set_castShadows(bool value) { set_shadowCastingMode(value ? 1 : 0); }
    CV_CLASS(Renderer, Component);
};

// A renderer that draws a sprite with a colour (the native SpriteRenderer).
class SpriteRenderer final : public Renderer
{
public:
#include "ScriptingAPI/Members/SpriteRendererMembers.h"
    void set_sprite(Sprite* sprite) { SetSprite_INTERNAL(sprite); }
    CV_CLASS(SpriteRenderer, Renderer);
};

// The older particle emitter (the native ParticleEmitter, class 88), in its least form: the
// emission range and the bursts a script fires; the emitter's other settings are not bound yet.
class ParticleEmitter : public Component
{
public:
#include "ScriptingAPI/Members/ParticleEmitterMembers.h"
    // One burst of a count drawn between the emission range's ends (truncated), or of count.
    void Emit();
    void Emit(int32_t count) { Emit2(count); }
    CV_CLASS(ParticleEmitter, Component);
};
}  // namespace VexraEngine

namespace VexraEngine
{
// The renderer that draws its game object's mesh filter's mesh (the native MeshRenderer), in its
// least form: the renderer's members only, its own (additional vertex streams) not bound yet.
class MeshRenderer final : public Renderer
{
public:
    CV_CLASS(MeshRenderer, Renderer);
};

// The mesh a game object's mesh renderer draws (the native MeshFilter).
class MeshFilter final : public Component
{
public:
#include "ScriptingAPI/Members/MeshFilterMembers.h"
    CV_CLASS(MeshFilter, Component);
};

// Projects its material onto the renderers inside its frustum (the native Projector).
class Projector final : public Behaviour
{
public:
#include "ScriptingAPI/Members/ProjectorMembers.h"
    CV_CLASS(Projector, Behaviour);
};

// Per-renderer shader values over the materials' (a native ShaderPropertySheet in the first
// field, made by the constructor, released once by DestroyBlock from the finalizer).
class MaterialPropertyBlock final : public System::Object
{
public:
    void* m_Ptr = nullptr;
#include "ScriptingAPI/Members/MaterialPropertyBlockMembers.h"
    static MaterialPropertyBlock* Create();
    void Construct() { InitBlock(); }
    void SetTexture(int32_t nameID, Texture* texture) { SetTextureImpl(nameID, texture); }
    void Finalize();
    CV_CLASS(MaterialPropertyBlock, System::Object, CV_NATIVE(m_Ptr), CV_FINALIZER(), CV_METHOD_AS(Construct, ".ctor"));
};
CV_ASSERT_OFFSET(MaterialPropertyBlock, m_Ptr, 16)

// The editor's scene-view drawing; in the player every call draws nothing.
class Gizmos final : public System::Object
{
public:
#include "ScriptingAPI/Members/GizmosMembers.h"
    CV_CLASS(Gizmos, System::Object);
};

// A polyline drawn as a band (the native LineRenderer): its widths and points.
class LineRenderer final : public Renderer
{
public:
#include "ScriptingAPI/Members/LineRendererMembers.h"
    // The start width, then the end width.
    void SetWidth(float start, float end)
    {
        set_startWidth(start);
        set_endWidth(end);
    }
    void SetVertexCount(int32_t count) { set_numPositions(count); }
    CV_CLASS(LineRenderer, Renderer);
};

// A ribbon behind a moving game object (the native TrailRenderer).
class TrailRenderer final : public Renderer
{
public:
#include "ScriptingAPI/Members/TrailRendererMembers.h"
    CV_CLASS(TrailRenderer, Renderer);
};

// What Graphics.DrawTexture hands to the engine by reference: the screen rectangle, the source
// rectangle in 0..1 texture coordinates, the borders in texture pixels (0: one quad, else a
// 9-slice), the vertex colour, the pass (-1: every pass) and the texture and material (null
// material: the GUI texture material).
struct Internal_DrawTextureArguments
{
    Rectf screenRect{0.0f, 0.0f, 0.0f, 0.0f};
    Rectf sourceRect{0.0f, 0.0f, 0.0f, 0.0f};
    int32_t leftBorder = 0;
    int32_t rightBorder = 0;
    int32_t topBorder = 0;
    int32_t bottomBorder = 0;
    ColorRGBA32 color{0, 0, 0, 0};
    int32_t pass = 0;
    Texture* texture = nullptr;
    Material* mat = nullptr;
    CV_STRUCT(Internal_DrawTextureArguments,
              CV_NATIVE(screenRect, sourceRect),
              CV_NONSERIALIZED(leftBorder, rightBorder, topBorder, bottomBorder, color, pass, texture, mat));
};

// Rendering operations that work on whole textures. CopyTexture copies on the device and keeps
// the CPU copies of readable textures in step: the whole texture, one element (cube face, array
// slice) with all its mips, one element at one mip, or a rectangle of one element and mip. A
// refused copy is logged and copies nothing.
class Graphics final : public System::Object
{
public:
#include "ScriptingAPI/Members/GraphicsMembers.h"
    // The render texture's colour and depth buffers become the target; null or a destroyed texture
    // selects the screen's back buffer.
    static void SetRenderTarget(RenderTexture* target, int32_t mipLevel = 0, int32_t face = -1, int32_t depthSlice = 0)
    {
        if (!VexraEngine::Object::op_Implicit(target))
        {
            Internal_SetNullRT();
            return;
        }
        const RenderBuffer color = target->get_colorBuffer();
        const RenderBuffer depth = target->get_depthBuffer();
        Internal_SetRTSimple(color, depth, mipLevel, face, depthSlice);
    }
    // Graphics.Blit(source, destination, material[, pass]): every pass of the material's first
    // sub-shader (pass -1) or one, source bound as "_MainTex", into destination (null: the screen).
    static void Blit(Texture* source, RenderTexture* destination, Material* material, int32_t pass = -1)
    {
        Internal_BlitMaterial(source, destination, material, pass, true);
    }
    // Graphics.DrawMeshNow(mesh, matrix[, subMeshIndex]): the mesh (every sub-mesh for -1) drawn at
    // once with the pass of the last Material.SetPass.
    static void DrawMeshNow(Mesh* mesh, const Matrix4x4f& matrix, int32_t subMeshIndex = -1)
    {
        Internal_DrawMeshNow2(mesh, subMeshIndex, matrix);
    }
    // Graphics.DrawTexture: the texture into screenRect (coordinates of the current projection) as
    // one quad or, with borders, a 9-slice; the colour defaults to grey at half alpha (128 a
    // channel), the source to the whole texture, the borders to 0 and the pass to -1 (every pass).
    static void DrawTexture(const Rectf& screenRect, Texture* texture, Material* material = nullptr, int32_t pass = -1)
    {
        DrawTexture(screenRect, texture, 0, 0, 0, 0, material, pass);
    }
    static void DrawTexture(const Rectf& screenRect, Texture* texture, int32_t leftBorder, int32_t rightBorder,
                            int32_t topBorder, int32_t bottomBorder, Material* material = nullptr, int32_t pass = -1)
    {
        DrawTexture(screenRect, texture, Rectf(0.0f, 0.0f, 1.0f, 1.0f), leftBorder, rightBorder, topBorder,
                    bottomBorder, material, pass);
    }
    static void DrawTexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int32_t leftBorder,
                            int32_t rightBorder, int32_t topBorder, int32_t bottomBorder, Material* material = nullptr,
                            int32_t pass = -1)
    {
        const ColorRGBAf grey(128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f, 128.0f / 255.0f);
        DrawTexture(screenRect, texture, sourceRect, leftBorder, rightBorder, topBorder, bottomBorder, grey, material,
                    pass);
    }
    static void DrawTexture(const Rectf& screenRect, Texture* texture, const Rectf& sourceRect, int32_t leftBorder,
                            int32_t rightBorder, int32_t topBorder, int32_t bottomBorder, const ColorRGBAf& color,
                            Material* material = nullptr, int32_t pass = -1)
    {
        Internal_DrawTextureArguments arguments;
        arguments.screenRect = screenRect;
        arguments.sourceRect = sourceRect;
        arguments.leftBorder = leftBorder;
        arguments.rightBorder = rightBorder;
        arguments.topBorder = topBorder;
        arguments.bottomBorder = bottomBorder;
        arguments.color = ColorRGBA32(color);
        arguments.pass = pass;
        arguments.texture = texture;
        arguments.mat = material;
        Internal_DrawTexture(arguments);
    }
    static void CopyTexture(Texture* source, Texture* destination) { CopyTexture_Whole(source, destination); }
    static void CopyTexture(Texture* source, int32_t sourceElement, Texture* destination, int32_t destinationElement)
    {
        CopyTexture_Element(source, sourceElement, destination, destinationElement);
    }
    static void CopyTexture(Texture* source, int32_t sourceElement, int32_t sourceMip, Texture* destination,
                            int32_t destinationElement, int32_t destinationMip)
    {
        CopyTexture_Mip(source, sourceElement, sourceMip, destination, destinationElement, destinationMip);
    }
    static void CopyTexture(Texture* source, int32_t sourceElement, int32_t sourceMip, int32_t sourceX,
                            int32_t sourceY, int32_t width, int32_t height, Texture* destination,
                            int32_t destinationElement, int32_t destinationMip, int32_t destinationX,
                            int32_t destinationY)
    {
        CopyTexture_Region(source, sourceElement, sourceMip, sourceX, sourceY, width, height, destination,
                           destinationElement, destinationMip, destinationX, destinationY);
    }
    CV_CLASS(Graphics, System::Object);
};

// Low-level drawing on the active render target. Clear clears its colour (to backgroundColor) and
// or its depth and stencil (to depth and 0).
class GL final : public System::Object
{
public:
#include "ScriptingAPI/Members/GLMembers.h"
    // Modes 1, 2, 4, 5 and 7 (lines, line strip, triangles, triangle strip, quads); any other
    // raises VexraException "Invalid mode for GL.Begin".
    static void Begin(int32_t mode) { BeginInternal(mode); }
    static void Clear(bool clearDepth, bool clearColor, ColorRGBAf backgroundColor, float depth = 1.0f)
    {
        Internal_Clear(clearDepth, clearColor, backgroundColor, depth);
    }
    CV_CLASS(GL, System::Object);
};
}  // namespace VexraEngine

#undef VEXRA_ROW
