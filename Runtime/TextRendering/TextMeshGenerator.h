#pragma once
// TextMeshGenerator: lays a UTF-16 string out with one font into one quad of four vertices per
// character (top-left, top-right, bottom-right, bottom-left) and a triangle list per material.
// Lines break at newlines, tab stops and the wrap width; rich-text tags change the format and get
// invisible quads; kerning applies between glyphs; every line is aligned left, centre or right.
// Layout space is y-down: the pen starts at (0, 0) and lines go to positive y.
//
//     dynamic_array<UIVertex> vertices(4 * (length + 1), UIVertex(), MemLabel::Font);
//     TextMeshGenerator generator(text, length, font.GetImpl(), settings, vertices.data(), vertices.size());
//     generator.Prepare();
//     const bool allFit = generator.Generate();
//     const Rectf rect = generator.GetTextRect();
//
// A generator lives for one layout, on its caller's stack. Main thread only (it asks the font for
// glyphs, which may rebuild its texture).
#include <cstdint>

#include "Runtime/Core/Containers/DynamicArray.h"
#include "Runtime/Core/Math/Color.h"
#include "Runtime/Core/Math/Rect.h"
#include "Runtime/Core/Math/Vector2.h"
#include "Runtime/Core/Math/Vector3.h"
#include "Runtime/Core/Math/Vector4.h"
#include "Runtime/TextRendering/RichText.h"

class Mesh;

namespace TextRendering
{
class FontImpl;

struct UIVertex
{
    Vector3f position{0.0f, 0.0f, 0.0f};
    Vector3f normal{0.0f, 0.0f, -1.0f};
    ColorRGBA32 color{255, 255, 255, 255};
    Vector2f uv0{0.0f, 0.0f};
    Vector2f uv1{0.0f, 0.0f};
    Vector2f uv2{0.0f, 0.0f};
    Vector2f uv3{0.0f, 0.0f};
    Vector4f tangent{1.0f, 0.0f, 0.0f, -1.0f};
};

struct UILineInfo
{
    int32_t startCharIdx = 0;
    int32_t height = 0;
    float topY = 0.0f;
    float leading = 0.0f;
};

// The inputs of one layout besides the text, the font and the output vertices.
struct TextLayoutSettings
{
    ColorRGBA32 color{255, 255, 255, 255};
    int32_t fontSize = 0;            // 0: the font's size
    Vector2f extents{0.0f, 0.0f};    // wrap width (<= 0: no wrapping), maximum height
    bool richText = false;
    int32_t fontStyle = 0;
    float sizeMultiplier = 1.0f;     // applied to sizes given by markup
    float lineSpacing = 1.0f;
    float sizeScale = 1.0f;
    float rasterScale = 1.0f;
    int32_t alignment = 0;           // 0 left, 1 centre, 2 right, else none
    int32_t tabSize = 4;
    bool pixelCorrect = false;
    bool keepOverflow = false;       // keep lines that go below the maximum height
    bool geometryBounds = false;     // bounds and alignment from glyph geometry
};

class TextMeshGenerator
{
public:
    static constexpr int32_t kMaxMaterials = 8;
    static constexpr int32_t kMaxCharacters = 16382;

    TextMeshGenerator(const uint16_t* text, int32_t length, FontImpl& font, const TextLayoutSettings& settings,
                      UIVertex* vertices, int32_t vertexCapacity);

    bool Prepare();
    // The all-fit flag: false when a line overflowed the maximum height or a word was broken.
    bool Generate();
    Rectf GetTextRect() const;
    // The offset that places the text rectangle in an area of the given size by anchor (0..8,
    // rows upper, middle, lower; columns left, centre, right) and pivot.
    static Vector3f GetAnchorOffset(const Vector2f& extents, const Rectf& textRect, int32_t anchor,
                                    const Vector2f& pivot, bool round);
    // Fills (creating when null) the mesh with the positions, colours, uv0 and the triangles of
    // every material; bounds from textRect.
    void FillMesh(Mesh*& mesh, const Rectf& textRect) const;

    int32_t GetCharacterLimit() const { return m_CharLimit; }
    int32_t GetVertexCount() const { return m_VertexCount; }
    int32_t GetCharacterCount() const { return m_CharCount; }
    const dynamic_array<Vector2f>& GetCursorPositions() const { return m_Cursor; }
    const dynamic_array<float>& GetAdvances() const { return m_Advance; }
    const dynamic_array<UILineInfo>& GetLines() const { return m_Lines; }
    const dynamic_array<uint16_t>& GetIndices(int32_t material) const { return m_Indices[material]; }
    int32_t GetMaterialCount() const { return m_MaterialCount; }
    // Bits 0 and 1: a size or style was asked of a static font and ignored.
    uint32_t GetFontFlags() const { return m_FontFlags; }
    // Gives the first triangle list storage for reserve indices before Generate.
    void ReserveFirstIndexList(size_t reserve) { m_Indices[0].reserve(reserve); }

private:
    float R(float v) const;
    float ScaledMetric(float value, float size) const;
    void ApplyFormats(int32_t& k);
    void WriteInvisible(int32_t k);
    bool Glyph(int32_t k, uint16_t c);
    void Space(int32_t k);
    bool Tab(int32_t k);
    bool Newline(int32_t k);
    bool Wrap(int32_t k);
    // The line advance, or a negative value when the line overflowed and was removed.
    bool FinishLine(int32_t first, int32_t end, float& advance);
    void AlignLine(int32_t first, int32_t lastVisible, int32_t shiftEnd);
    void MoveCharacters(int32_t first, int32_t last, float dx, float dy);
    void AddTriangles(int32_t k, int32_t material);

    const uint16_t* m_Text;
    int32_t m_Length;
    FontImpl& m_Font;
    TextLayoutSettings m_Settings;
    UIVertex* m_Vertices;
    int32_t m_VertexCapacity;

    dynamic_array<FormatChange> m_Formats;
    size_t m_NextFormat = 0;
    dynamic_array<uint16_t> m_Indices[kMaxMaterials];
    int32_t m_MaterialCount = 1;
    int32_t m_BaseSize = 0;
    dynamic_array<TextFormat> m_Stack;
    int32_t m_PrevChar = -1;
    float m_PenX = 0.0f, m_PenY = 0.0f, m_PenZ = 0.0f;
    int32_t m_LineStart = 0, m_BreakMark = 0, m_SpaceCount = 0, m_LastVisible = -1;
    float m_WidthToMark = 0.0f, m_WordWidth = 0.0f, m_LineWidth = 0.0f, m_TextWidth = 0.0f;
    float m_MinY, m_MaxY = 0.0f, m_PrevDescent = 0.0f;
    bool m_AllFit = true;
    float m_TabWidth = 0.0f;
    int32_t m_CharLimit = 0;
    int32_t m_CharCount = 0;
    int32_t m_VertexCount = 0;
    uint32_t m_FontFlags = 0;
    dynamic_array<Vector2f> m_Cursor;
    dynamic_array<float> m_Advance;
    dynamic_array<float> m_Sizes;
    dynamic_array<UILineInfo> m_Lines;
};
}  // namespace TextRendering
