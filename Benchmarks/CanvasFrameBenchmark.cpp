// A UI-heavy frame on the OpenGL ES device on Mesa's software renderer (surfaceless, 256x256 back
// buffer): one overlay canvas of 2,000 elements, 4x4-pixel quads on a 50 x 40 grid, drawn with the
// built-in "UI/Default" shader. Most elements (1,700) show a cell of one 64x64 atlas through the
// default material; every eighth is an icon of a second texture laid over its left neighbour (so
// it sorts above the atlas); every fortieth takes a tinted second material. Every frame each
// element's colour changes, so the canvas rebuilds all of its batches (the job chain: preparation,
// the depth sort, the merge into draw items and the vertex write into the device buffers); the
// engine's frame is the canvases' will-render step as the player loop calls it, then RenderFrame,
// whose display step draws the overlay canvas after the (absent) cameras.
//
// Against it, a hand-written raw GL peer draws the same quads in the same run: each frame it
// recomputes the vertex bytes the engine writes (position, colour bytes, texture coordinates) into
// one array per batch, then per batch binds its texture, sets its material's tint, uploads the
// batch with one glBufferSubData and draws it with one glDrawElements (a 16-bit quad index buffer
// uploaded once at start-up, as such a renderer keeps it). Its program is compiled from the same
// GLSL as the built-in shader. Before timing, both draw the same frame from the same cleared
// target and their read-backs must be equal. Both sides end a frame with glFinish; the times are
// the main thread's CPU time (the engine's batch jobs run partly on the two job workers) and real
// time, medians of interleaved repetitions, printed with their ratio and the load average. The
// goal: the engine's frame within 1.5x of the peer's.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Benchmarks/GlSceneBenchmark.h"
#include "Benchmarks/InterleavedComparison.h"
#include "Runtime/Objects/GameObjectUtility.h"
#include "Runtime/Objects/ObjectDestruction.h"
#include "Runtime/Objects/Transform/RectTransform.h"
#include "Runtime/Player/PlayerLoop.h"
#include "Runtime/Image/SharedTextureData.h"
#include "Runtime/Textures/Texture2D.h"
#include "Runtime/Textures/TextureFormat.h"
#include "Runtime/UI/Canvas.h"
#include "Runtime/UI/CanvasManager.h"
#include "Runtime/UI/CanvasRenderer.h"
#include "Runtime/UI/CanvasInstructions.h"

namespace
{
constexpr int32_t kSize = 256;
constexpr int32_t kElements = 2000;
constexpr int32_t kColumns = 50;
constexpr int32_t kQuad = 4;                       // pixels a side
constexpr int32_t kPitchX = 5, kPitchY = 6;        // grid pitch in pixels
constexpr int32_t kAtlasSize = 64, kAtlasCells = (kAtlasSize / kQuad) * (kAtlasSize / kQuad);
constexpr int32_t kIconSize = 16, kIconCells = (kIconSize / kQuad) * (kIconSize / kQuad);

enum ElementKind : int32_t { kAtlasElement, kIconElement, kTintedElement };
ElementKind KindOf(int32_t i) { return i % 8 == 7 ? kIconElement : i % 40 == 3 ? kTintedElement : kAtlasElement; }

// The element's lower-left corner relative to the canvas centre (integers, so that the engine's
// transform composition is exact); icons sit 2 pixels into their left neighbour.
void Corner(int32_t i, float& x, float& y)
{
    x = static_cast<float>(-125 + (i % kColumns) * kPitchX - (KindOf(i) == kIconElement ? 2 : 0));
    y = static_cast<float>(-120 + (i / kColumns) * kPitchY);
}
// The texture cell an element shows, and a cell's texel rect in a texture of `size` texels.
int32_t CellOf(int32_t i, int32_t size) { return (i * 7) % ((size / kQuad) * (size / kQuad)); }
void CellRect(int32_t cell, int32_t size, float uv[4])
{
    const int32_t perRow = size / kQuad;
    const float s = static_cast<float>(size);
    uv[0] = static_cast<float>((cell % perRow) * kQuad) / s;
    uv[1] = static_cast<float>((cell / perRow) * kQuad) / s;
    uv[2] = uv[0] + static_cast<float>(kQuad) / s;
    uv[3] = uv[1] + static_cast<float>(kQuad) / s;
}
int32_t TextureSizeOf(int32_t i) { return KindOf(i) == kIconElement ? kIconSize : kAtlasSize; }
// The element's colour in a frame, as bytes (the engine stores b / 255 and writes the byte back).
void ColourBytes(int32_t i, int32_t frame, uint8_t rgba[4])
{
    rgba[0] = static_cast<uint8_t>(128 + ((i * 37 + frame * 11) & 127));
    rgba[1] = static_cast<uint8_t>(128 + ((i * 59 + frame * 5) & 127));
    rgba[2] = static_cast<uint8_t>(128 + ((i * 13 + frame * 3) & 127));
    rgba[3] = KindOf(i) == kIconElement ? 192 : 255;
}
// Texels of a texture: 4x4 cells of one colour each, from a seed.
std::vector<uint8_t> CellTexels(int32_t size, uint32_t seed)
{
    std::vector<uint8_t> texels(static_cast<size_t>(size) * size * 4);
    for (int32_t y = 0; y < size; ++y)
        for (int32_t x = 0; x < size; ++x)
        {
            const uint32_t cell = static_cast<uint32_t>((y / kQuad) * (size / kQuad) + x / kQuad) * 2654435761u + seed;
            uint8_t* t = &texels[(static_cast<size_t>(y) * size + x) * 4];
            t[0] = static_cast<uint8_t>(64 + (cell >> 8) % 192);
            t[1] = static_cast<uint8_t>(64 + (cell >> 16) % 192);
            t[2] = static_cast<uint8_t>(64 + (cell >> 24) % 192);
            t[3] = 255;
        }
    return texels;
}
const float kTint[4] = {0.6f, 0.7f, 0.9f, 1.0f};

GlScene* s_Scene = nullptr;
int32_t s_Frame = 0;

// --- The engine's side -----------------------------------------------------------------------

struct EngineUI
{
    GameObject* root = nullptr;
    UI::Canvas* canvas = nullptr;
    std::vector<UI::CanvasRenderer*> elements;
    Material* materials[2] = {};
    Texture2D* textures[2] = {};   // atlas, icons
};
EngineUI s_UI;

Texture2D* MakeTexture(int32_t size, uint32_t seed)
{
    Texture2D* texture = Object::Produce<Texture2D>();
    texture->Reset();
    s_Scene->objects.insert(s_Scene->objects.begin(), texture);
    if (!texture->InitTexture(size, size, kTexFormatRGBA32, 0, 1, -1, 0))
        return nullptr;
    const std::vector<uint8_t> texels = CellTexels(size, seed);
    std::memcpy(texture->GetCPUData()->GetData(), texels.data(), texels.size());
    texture->SetFilterMode(0);
    texture->UploadTexture();
    return texture;
}

// The quad of a texture cell at the origin, 4x4 pixels, white (no vertex colours).
Mesh* MakeCellMesh(int32_t cell, int32_t textureSize)
{
    Mesh* mesh = Object::Produce<Mesh>();
    mesh->Reset();
    s_Scene->objects.insert(s_Scene->objects.begin(), mesh);
    float uv[4];
    CellRect(cell, textureSize, uv);
    const float q = static_cast<float>(kQuad);
    const Vector3f positions[4] = {Vector3f(0, 0, 0), Vector3f(0, q, 0), Vector3f(q, q, 0), Vector3f(q, 0, 0)};
    const float uvs[8] = {uv[0], uv[1], uv[0], uv[3], uv[2], uv[3], uv[2], uv[1]};
    const uint32_t indices[6] = {0, 1, 2, 2, 3, 0};
    mesh->SetVertices(positions, 4);
    mesh->SetUVs(0, uvs, 2, 4);
    mesh->SetSubMeshCount(1);
    mesh->SetIndices(indices, 6, 0, 0);
    return mesh;
}

bool BuildEngineUI()
{
    // One shader, two materials: the default one and a tinted one.
    Shader::GetErrorShader();
    Shader* shader = ReadFixtureShader(VEXRA_BUILT_SHADERS_DIR "/UI-Default.bin");
    if (shader == nullptr)
        return false;
    shader->AwakeFromLoad(kDidLoadFromDisk);
    s_Scene->objects.push_back(shader);
    for (Material*& material : s_UI.materials)
    {
        material = Material::CreateMaterial(shader, 0);
        s_Scene->objects.insert(s_Scene->objects.begin(), material);
    }
    s_UI.materials[1]->SetColor(ShaderPropertyName::Find("_Color"), ColorRGBAf(kTint[0], kTint[1], kTint[2], kTint[3]));
    s_UI.textures[0] = MakeTexture(kAtlasSize, 17);
    s_UI.textures[1] = MakeTexture(kIconSize, 91);
    if (s_UI.textures[0] == nullptr || s_UI.textures[1] == nullptr)
        return false;
    std::vector<Mesh*> atlasCells, iconCells;
    for (int32_t c = 0; c < kAtlasCells; ++c)
        atlasCells.push_back(MakeCellMesh(c, kAtlasSize));
    for (int32_t c = 0; c < kIconCells; ++c)
        iconCells.push_back(MakeCellMesh(c, kIconSize));

    s_UI.root = CreateGameObjectWithComponents("Canvas", {"RectTransform"});
    // Where the overlay canvas's driven rect puts it (the display's centre), before the canvas
    // takes its space from it.
    auto& rootRect = *static_cast<RectTransform*>(s_UI.root->GetTransform());
    rootRect.SetSizeDelta(Vector2f(kSize, kSize));
    rootRect.SetLocalPosition(Vector3f(kSize / 2.0f, kSize / 2.0f, 0.0f));
    s_UI.canvas = static_cast<UI::Canvas*>(AddComponent(*s_UI.root, UI::Canvas::GetClassTypeStatic()));
    s_UI.canvas->m_RenderMode = UI::kRenderModeScreenSpaceOverlay;
    Transform& parent = *static_cast<Transform*>(s_UI.root->GetTransform());
    for (int32_t i = 0; i < kElements; ++i)
    {
        GameObject* go = CreateGameObjectWithComponents("Element", {"RectTransform"});
        auto& transform = *static_cast<RectTransform*>(go->GetTransform());
        transform.SetParent(&parent, kLocalPositionStays);
        // The element's rect (what the depth sort tests for overlap) is its quad.
        transform.SetPivot(Vector2f(0, 0));
        transform.SetSizeDelta(Vector2f(kQuad, kQuad));
        float x = 0.0f, y = 0.0f;
        Corner(i, x, y);
        transform.SetAnchoredPosition(Vector2f(x, y));
        auto* renderer = static_cast<UI::CanvasRenderer*>(AddComponent(*go, UI::CanvasRenderer::GetClassTypeStatic()));
        const ElementKind kind = KindOf(i);
        const size_t cell = static_cast<size_t>(CellOf(i, TextureSizeOf(i)));
        renderer->SetMesh(kind == kIconElement ? iconCells[cell] : atlasCells[cell]);
        renderer->SetMaterialCount(1);
        renderer->SetMaterial(s_UI.materials[kind == kTintedElement ? 1 : 0], 0);
        renderer->SetTexture(s_UI.textures[kind == kIconElement ? 1 : 0]);
        s_UI.elements.push_back(renderer);
    }
    return true;
}

void EngineFrame()
{
    for (int32_t i = 0; i < kElements; ++i)
    {
        uint8_t c[4];
        ColourBytes(i, s_Frame, c);
        s_UI.elements[static_cast<size_t>(i)]->SetColor(
            ColorRGBAf(c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f, c[3] / 255.0f));
    }
    // The player loop's canvas stages before rendering, then the render stage.
    UI::CanvasUpdateRectTransformsLate();
    UI::CanvasWillRenderCanvases();
    PlayerLoopStages::RenderFrame(true);
}

// --- The raw GL peer -------------------------------------------------------------------------

struct PeerVertex
{
    float position[3];
    uint8_t color[4];
    float uv[2];
};
static_assert(sizeof(PeerVertex) == 24, "the canvas vertex layout");

struct PeerBatch
{
    std::vector<int32_t> elements;   // in draw order
    uint32_t texture = 0;
    const float* tint = nullptr;
    uint32_t firstVertex = 0;
};

struct RawPeer
{
    int32_t framebuffer = 0;         // the back buffer's, which the peer binds every frame
    uint32_t program = 0, vertexBuffer = 0, indexBuffer = 0, vertexArray = 0, textures[2] = {};
    int32_t tintLocation = -1;
    std::vector<PeerBatch> batches;
    std::vector<PeerVertex> vertices;
};
RawPeer s_Peer;

// The device's state cache dropped: its invalidation binds its own vertex array again and leaves
// the peer's as the peer set it.
void EndPeerFrames()
{
    s_Scene->device->InvalidateState();
}

uint32_t CompileStage(const GlEntryPoints& gl, GLenum stage, const std::string& source)
{
    const uint32_t shader = gl.glCreateShader(stage);
    const char* text = source.c_str();
    gl.glShaderSource(shader, 1, &text, nullptr);
    gl.glCompileShader(shader);
    GLint ok = 0;
    gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok == 0)
    {
        char log[1024] = {};
        gl.glGetShaderInfoLog(shader, sizeof(log), nullptr, log);
        fprintf(stderr, "CanvasFrameBenchmark: the peer's shader did not compile: %s\n", log);
    }
    return shader;
}

bool MakePeerProgram(const GlEntryPoints& gl)
{
    std::ifstream in(VEXRA_UI_SHADER_SOURCE);
    std::stringstream glsl;
    glsl << in.rdbuf();
    if (glsl.str().empty())
        return false;
    const uint32_t vs = CompileStage(gl, GL_VERTEX_SHADER, "#version 300 es\n#define VERTEX 1\n" + glsl.str());
    const uint32_t fs = CompileStage(gl, GL_FRAGMENT_SHADER,
                                     "#version 300 es\nprecision mediump float;\n#define FRAGMENT 1\n" + glsl.str());
    s_Peer.program = gl.glCreateProgram();
    gl.glAttachShader(s_Peer.program, vs);
    gl.glAttachShader(s_Peer.program, fs);
    gl.glBindAttribLocation(s_Peer.program, 0, "in_POSITION0");
    gl.glBindAttribLocation(s_Peer.program, 1, "in_COLOR0");
    gl.glBindAttribLocation(s_Peer.program, 2, "in_TEXCOORD0");
    gl.glLinkProgram(s_Peer.program);
    gl.glDeleteShader(vs);
    gl.glDeleteShader(fs);
    GLint ok = 0;
    gl.glGetProgramiv(s_Peer.program, GL_LINK_STATUS, &ok);
    if (ok == 0)
        return false;
    const uint32_t p = s_Peer.program;
    gl.glUseProgram(p);
    Matrix4x4f projection;
    projection.SetOrtho(0.0f, static_cast<float>(kSize), 0.0f, static_cast<float>(kSize), -1000.0f, 1000.0f);
    Matrix4x4f centre;
    centre.SetTranslate(Vector3f(kSize / 2.0f, kSize / 2.0f, 0.0f));
    const Matrix4x4f vp = projection * centre;
    gl.glUniformMatrix4fv(gl.glGetUniformLocation(p, "vexra_MatrixVP"), 1, GL_FALSE, vp.GetPtr());
    gl.glUniformMatrix4fv(gl.glGetUniformLocation(p, "vexra_ObjectToWorld"), 1, GL_FALSE, Matrix4x4f::identity.GetPtr());
    const float st[4] = {1, 1, 0, 0}, zero[4] = {0, 0, 0, 0};
    constexpr float inf = std::numeric_limits<float>::infinity();
    const float unbounded[4] = {-inf, -inf, inf, inf};
    gl.glUniform4fv(gl.glGetUniformLocation(p, "_MainTex_ST"), 1, st);
    gl.glUniform4fv(gl.glGetUniformLocation(p, "_TextureSampleAdd"), 1, zero);
    gl.glUniform1fv(gl.glGetUniformLocation(p, "_UseClipRect"), 1, zero);
    gl.glUniform4fv(gl.glGetUniformLocation(p, "_ClipRect"), 1, unbounded);
    gl.glUniform1i(gl.glGetUniformLocation(p, "_MainTex"), 0);
    s_Peer.tintLocation = gl.glGetUniformLocation(p, "_Color");
    return true;
}

// The peer's batches in the engine's order: the atlas elements of the default material and those
// of the tinted one (the sort puts the lower material instance id first), then the icons, which
// overlap the atlas and sort above it; each in hierarchy order.
bool BuildPeer()
{
    const GlEntryPoints& gl = s_Scene->device->GetApi().gl;
    if (!MakePeerProgram(gl))
        return false;
    static const float kWhite[4] = {1, 1, 1, 1};
    PeerBatch atlas, tinted, icons;
    for (int32_t i = 0; i < kElements; ++i)
        (KindOf(i) == kIconElement ? icons : KindOf(i) == kTintedElement ? tinted : atlas).elements.push_back(i);
    gl.glGenTextures(2, s_Peer.textures);
    const int32_t sizes[2] = {kAtlasSize, kIconSize};
    const uint32_t seeds[2] = {17, 91};
    for (int32_t t = 0; t < 2; ++t)
    {
        const std::vector<uint8_t> texels = CellTexels(sizes[t], seeds[t]);
        gl.glBindTexture(GL_TEXTURE_2D, s_Peer.textures[t]);
        gl.glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, sizes[t], sizes[t], 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    }
    atlas.texture = tinted.texture = s_Peer.textures[0];
    icons.texture = s_Peer.textures[1];
    atlas.tint = icons.tint = kWhite;
    tinted.tint = kTint;
    const bool defaultFirst = s_UI.materials[0]->GetInstanceID() < s_UI.materials[1]->GetInstanceID();
    s_Peer.batches = defaultFirst ? std::vector<PeerBatch>{atlas, tinted, icons} : std::vector<PeerBatch>{tinted, atlas, icons};
    uint32_t first = 0;
    for (PeerBatch& batch : s_Peer.batches)
    {
        batch.firstVertex = first;
        first += static_cast<uint32_t>(batch.elements.size()) * 4;
    }
    s_Peer.vertices.resize(first);

    std::vector<uint16_t> quadIndices;
    for (uint16_t q = 0; q < kElements; ++q)
    {
        const uint16_t b = static_cast<uint16_t>(q * 4);
        quadIndices.insert(quadIndices.end(), {b, static_cast<uint16_t>(b + 1), static_cast<uint16_t>(b + 2),
                                               static_cast<uint16_t>(b + 2), static_cast<uint16_t>(b + 3), b});
    }
    gl.glGenVertexArrays(1, &s_Peer.vertexArray);
    gl.glBindVertexArray(s_Peer.vertexArray);
    gl.glGenBuffers(1, &s_Peer.indexBuffer);
    gl.glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, s_Peer.indexBuffer);
    gl.glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(quadIndices.size() * 2), quadIndices.data(),
                    GL_STATIC_DRAW);
    gl.glGenBuffers(1, &s_Peer.vertexBuffer);
    gl.glBindBuffer(GL_ARRAY_BUFFER, s_Peer.vertexBuffer);
    gl.glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(s_Peer.vertices.size() * sizeof(PeerVertex)), nullptr,
                    GL_DYNAMIC_DRAW);
    for (GLuint a = 0; a < 3; ++a)
        gl.glEnableVertexAttribArray(a);
    EndPeerFrames();
    return true;
}

void PeerFrame()
{
    const GlEntryPoints& gl = s_Scene->device->GetApi().gl;
    // The frame's vertices, as the engine writes them: corners in the canvas's space, the colour
    // bytes, the cell's texture coordinates (the quad's corners in the meshes' order).
    for (const PeerBatch& batch : s_Peer.batches)
    {
        PeerVertex* v = s_Peer.vertices.data() + batch.firstVertex;
        for (int32_t i : batch.elements)
        {
            float x = 0.0f, y = 0.0f, uv[4];
            Corner(i, x, y);
            CellRect(CellOf(i, TextureSizeOf(i)), TextureSizeOf(i), uv);
            uint8_t c[4];
            ColourBytes(i, s_Frame, c);
            const float q = static_cast<float>(kQuad);
            const float corners[4][4] = {{x, y, uv[0], uv[1]}, {x, y + q, uv[0], uv[3]}, {x + q, y + q, uv[2], uv[3]},
                                         {x + q, y, uv[2], uv[1]}};
            for (const float* corner : corners)
            {
                *v = PeerVertex{{corner[0], corner[1], 0.0f}, {c[0], c[1], c[2], c[3]}, {corner[2], corner[3]}};
                ++v;
            }
        }
    }
    // The engine's frame ends with the display target bound, not the back buffer's framebuffer.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(s_Peer.framebuffer));
    gl.glViewport(0, 0, kSize, kSize);
    gl.glDisable(GL_DEPTH_TEST);
    gl.glDepthMask(GL_FALSE);
    gl.glDisable(GL_CULL_FACE);
    gl.glDisable(GL_SCISSOR_TEST);
    gl.glEnable(GL_BLEND);
    gl.glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ZERO);
    gl.glUseProgram(s_Peer.program);
    gl.glBindVertexArray(s_Peer.vertexArray);
    gl.glBindBuffer(GL_ARRAY_BUFFER, s_Peer.vertexBuffer);
    gl.glActiveTexture(GL_TEXTURE0);
    for (const PeerBatch& batch : s_Peer.batches)
    {
        const GLsizeiptr bytes = static_cast<GLsizeiptr>(batch.elements.size() * 4 * sizeof(PeerVertex));
        const GLintptr offset = static_cast<GLintptr>(batch.firstVertex * sizeof(PeerVertex));
        gl.glBufferSubData(GL_ARRAY_BUFFER, offset, bytes, s_Peer.vertices.data() + batch.firstVertex);
        const auto at = [&](size_t field) { return reinterpret_cast<const void*>(static_cast<uintptr_t>(offset) + field); };
        gl.glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(PeerVertex), at(offsetof(PeerVertex, position)));
        gl.glVertexAttribPointer(1, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(PeerVertex), at(offsetof(PeerVertex, color)));
        gl.glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(PeerVertex), at(offsetof(PeerVertex, uv)));
        gl.glBindTexture(GL_TEXTURE_2D, batch.texture);
        gl.glUniform4fv(s_Peer.tintLocation, 1, batch.tint);
        gl.glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(batch.elements.size() * 6), GL_UNSIGNED_SHORT, nullptr);
    }
}

void ReleasePeer()
{
    if (s_Scene->device == nullptr)
        return;
    const GlEntryPoints& gl = s_Scene->device->GetApi().gl;
    gl.glDeleteProgram(s_Peer.program);
    gl.glDeleteBuffers(1, &s_Peer.vertexBuffer);
    gl.glDeleteBuffers(1, &s_Peer.indexBuffer);
    gl.glDeleteVertexArrays(1, &s_Peer.vertexArray);
    gl.glDeleteTextures(2, s_Peer.textures);
    EndPeerFrames();
    s_Peer = RawPeer();
}

// --- The run -----------------------------------------------------------------------------------

bool Open()
{
    if (!OpenGlScene(*s_Scene, "CanvasFrameBenchmark", kSize))
        return false;
    if (!BuildEngineUI())
        return false;
    SetPlayerLoopDisplayHook(&UI::CanvasRenderOverlays);
    return BuildPeer();
}

void Release()
{
    ReleasePeer();
    SetPlayerLoopDisplayHook(nullptr);
    if (s_UI.root != nullptr)
        DestroyGameObjectHierarchy(*s_UI.root);
    s_UI = EngineUI();
}

std::vector<uint8_t> ReadBack(GfxDeviceGLES& device)
{
    std::vector<uint8_t> pixels(static_cast<size_t>(kSize) * kSize * 4);
    device.GetApi().gl.glFinish();
    device.CaptureScreenshot(0, 0, kSize, kSize, pixels.data());
    return pixels;
}

void ClearTarget(GfxDeviceGLES& device)
{
    device.InvalidateState();
    AimAtBackBuffer(device, kSize);
    device.Clear(1 | 2, ColorRGBAf(0.1f, 0.1f, 0.15f, 1.0f), 1.0f, 0);
    device.GetApi().gl.glFinish();
}

// The engine's frame and the peer's frame of the same state, each drawn over the same clear: equal
// read-backs, at least a quarter of the pixels drawn and the three batches' draw items as expected.
bool PeerDrawsEngineFrame()
{
    GfxDeviceGLES& device = *s_Scene->device;
    for (int32_t i = 0; i < 3; ++i)
        EngineFrame();
    s_Frame = 5;
    ClearTarget(device);
    EngineFrame();
    const std::vector<uint8_t> engine = ReadBack(device);
    ClearTarget(device);
    device.GetApi().gl.glGetIntegerv(GL_FRAMEBUFFER_BINDING, &s_Peer.framebuffer);
    PeerFrame();
    const std::vector<uint8_t> raw = ReadBack(device);
    EndPeerFrames();
    size_t differing = 0, drawn = 0;
    for (size_t p = 0; p < engine.size(); p += 4)
    {
        differing += std::memcmp(&engine[p], &raw[p], 4) != 0 ? 1 : 0;
        drawn += engine[p] > 40 ? 1 : 0;
    }
    const UI::CanvasBatchData& data = s_UI.canvas->GetBatchData();
    if (differing != 0 || drawn < engine.size() / 4 / 4 || data.drawItemCount != 3)
    {
        fprintf(stderr, "CanvasFrameBenchmark: the peer's frame differs from the engine's in %zu pixels (%zu drawn, %d draw items)\n",
                differing, drawn, data.drawItemCount);
        return false;
    }
    printf("CanvasFrameBenchmark: the peer draws the engine's frame (%zu of %d pixels drawn, %d draw items)\n", drawn,
           kSize * kSize, data.drawItemCount);
    return true;
}

// Frames of one side, each a new state of the elements, ended with glFinish.
void RunFrames(benchmark::State& state, void (*frame)())
{
    const GlEntryPoints& gl = s_Scene->device->GetApi().gl;
    for (auto _ : state)
    {
        ++s_Frame;
        frame();
        gl.glFinish();
    }
    state.SetItemsProcessed(state.iterations() * kElements);
}

void BM_CanvasFrame(benchmark::State& state) { RunFrames(state, &EngineFrame); }

void BM_RawGlCanvasFrame(benchmark::State& state)
{
    RunFrames(state, &PeerFrame);
    EndPeerFrames();
}
}  // namespace

BENCHMARK(BM_CanvasFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);
BENCHMARK(BM_RawGlCanvasFrame)->Unit(benchmark::kMicrosecond)->Repetitions(9)->ReportAggregatesOnly(true);

int main(int argc, char** argv)
{
    GlScene scene;
    s_Scene = &scene;
    return RunGlSceneProgram(
        scene, &Open,
        [&] {
            if (!PeerDrawsEngineFrame())
                return 1;
            return RunInterleavedComparisons("CanvasFrameBenchmark", argc, argv, {{"BM_CanvasFrame", "BM_RawGlCanvasFrame"}});
        },
        &Release);
}
