/*
 * Lays out text in one pass, giving character k the four vertices from 4 * k, even for tags and
 * spaces, so that character and vertex indices stay in step. Prepare parses markup, requests
 * glyphs and sizes the arrays, and has to run before Generate. Generate then feeds characters to
 * Glyph, Space, Tab and Newline, which share the pen, the line start and the break mark.
 * Characters are first placed relative to the previous baseline; when a line ends, AlignLine
 * shifts it sideways and FinishLine moves it down to its own baseline. GetTextRect and FillMesh
 * read the result.
 */
#include "Runtime/TextRendering/TextMeshGenerator.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Math/AABB.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Meshes/Mesh.h"
#include "Runtime/TextRendering/Font.h"
#include "Runtime/Textures/Texture.h"

namespace TextRendering
{
namespace
{
constexpr int32_t kMaxSize = 500;

float Sign(float v)
{
    return v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
}
}  // namespace

TextMeshGenerator::TextMeshGenerator(const uint16_t* text, int32_t length, FontImpl& font,
                                     const TextLayoutSettings& settings, UIVertex* vertices, int32_t vertexCapacity)
    : m_Text(text), m_Length(text != nullptr ? std::max(length, 0) : 0), m_Font(font), m_Settings(settings),
      m_Vertices(vertices), m_VertexCapacity(vertices != nullptr ? std::max(vertexCapacity, 0) : 0),
      m_Formats(MemLabel::Font), m_Stack(MemLabel::Font), m_MinY(FLT_MAX), m_Cursor(MemLabel::Font),
      m_Advance(MemLabel::Font), m_Sizes(MemLabel::Font), m_Lines(MemLabel::Font)
{
    // The array members cannot take a label in the initialiser list, so their lists are replaced
    // here.
    for (dynamic_array<uint16_t>& list : m_Indices)
        list = dynamic_array<uint16_t>(MemLabel::Font);
    const int32_t size = m_Settings.fontSize != 0 ? m_Settings.fontSize : font.GetOwner().m_FontSize;
    // Rounds to the nearest whole size: 13 at a scale of 1.5 gives 19.5 and becomes 20.
    m_BaseSize = static_cast<int32_t>(std::floor(size * m_Settings.sizeScale + 0.5f));
    // The bottom stack entry is the format of text outside any tag, with material 0.
    m_Stack.push_back(TextFormat{m_Settings.fontStyle, m_Settings.color, m_BaseSize, 0});
}

float TextMeshGenerator::R(float v) const
{
    if (!m_Settings.pixelCorrect)
        return v;
    const float s = m_Settings.rasterScale;
    // Snaps to the raster grid, whose step is 1 / s: with s = 2, 3.3 becomes floor(7.1) / 2 = 3.5.
    // The raster scale must not be zero here.
    return std::floor(v * s + 0.5f) / s;
}

float TextMeshGenerator::ScaledMetric(float value, float size) const
{
    const int32_t fontSize = m_Font.GetOwner().m_FontSize;
    // Font metrics belong to the font's own size, so they are scaled to the size in use: an ascent
    // of 12 at size 16 becomes 24 at size 32. Sizes above kMaxSize count as kMaxSize, and a zero
    // on either side leaves the metric unscaled.
    if (size != 0.0f && fontSize != 0)
        return R(value * std::min(size, static_cast<float>(kMaxSize)) / fontSize);
    return R(value);
}

bool TextMeshGenerator::Prepare()
{
    if (m_Settings.richText)
        ParseFormatChanges(m_Text, m_Length, m_Formats);
    for (FormatChange& change : m_Formats)
    {
        if (change.flags & kFormatSize)
            change.size = change.size != 0
                              ? static_cast<int32_t>(change.size * m_Settings.sizeMultiplier * m_Settings.sizeScale)
                              : static_cast<int32_t>(m_BaseSize * m_Settings.sizeMultiplier);
        if (change.flags & (kFormatMaterial | kFormatImage))
        {
            // The unsigned comparison also catches negative indices. A rejected index becomes 0
            // before the count below is taken, so m_MaterialCount stays within kMaxMaterials.
            if (static_cast<uint32_t>(change.material) >= static_cast<uint32_t>(kMaxMaterials))
            {
                // A quad's closing record repeats its opening one: one warning per tag.
                if (!(change.flags & kFormatPop))
                    WarningString(Format("Only %d materials are allowed per TextMesh.", kMaxMaterials).c_str());
                change.material = 0;
            }
            m_MaterialCount = std::max(m_MaterialCount, change.material + 1);
        }
    }
    {
        DisallowImmediateDestroyScope noDestroy;
        // The space is requested separately because the tab width needs its advance even when the
        // text contains none. Requests are made here, ahead of Generate, since they may rebuild
        // the font texture whose coordinates Glyph reads.
        const uint16_t space = ' ';
        m_Font.RequestCharactersInTexture(&space, 1, m_BaseSize, m_Settings.fontStyle, nullptr, m_Settings.rasterScale);
        m_Font.RequestCharactersInTexture(m_Text, m_Length, m_BaseSize, m_Settings.fontStyle,
                                          m_Formats.empty() ? nullptr : &m_Formats, m_Settings.rasterScale);
    }
    const float a = m_Font.GetCharacterAdvance(' ', m_BaseSize, m_Settings.fontStyle, m_FontFlags, m_Settings.rasterScale);
    // A tab size of 4 and a space advance of 4.3 give trunc(17.2) = 17. A space without an advance
    // counts as 4 wide.
    m_TabWidth = std::trunc(m_Settings.tabSize * (a != 0.0f ? a : 4.0f));

    // One quad is held back for the closing newline: a capacity of 44 vertices leaves room for 10
    // characters.
    m_CharLimit = std::min(m_Length, std::max((m_VertexCapacity - 4) / 4, 0));
    // Indices are 16 bits wide. At 16382 characters the total is 65532 vertices and still fits;
    // one more character would make it 65536.
    if (4 * int64_t(m_CharLimit) + 4 > 65535)
    {
        ErrorString("String too long for TextMeshGenerator. Cutting off characters.");
        m_CharLimit = kMaxCharacters;
    }
    // The extra entry belongs to the closing newline at index m_CharLimit.
    m_Cursor.resize_initialized(size_t(m_CharLimit) + 1, Vector2f(0.0f, 0.0f));
    m_Advance.resize_initialized(size_t(m_CharLimit) + 1, 0.0f);
    m_Sizes.resize_initialized(size_t(m_CharLimit) + 1, 0.0f);
    m_CharCount = m_CharLimit + 1;
    m_VertexCount = 0;
    m_AllFit = true;
    return true;
}

void TextMeshGenerator::AddTriangles(int32_t k, int32_t material)
{
    dynamic_array<uint16_t>& list = m_Indices[std::clamp(material, 0, kMaxMaterials - 1)];
    const uint16_t base = static_cast<uint16_t>(4 * k);
    // Each triangle ends with the quad's lowest index, and quads are added in rising order.
    // FinishLine depends on both when it removes a line from the back of the list. Quad 2 gives 9,
    // 10, 8 and 10, 11, 8.
    const uint16_t tris[6] = {uint16_t(base + 1), uint16_t(base + 2), base, uint16_t(base + 2), uint16_t(base + 3), base};
    list.insert(list.end(), tris, tris + 6);
}

void TextMeshGenerator::WriteInvisible(int32_t k)
{
    // The four corners share one point and get no triangles, so nothing is drawn, but the
    // character keeps its vertex slots.
    const Vector3f pen(m_PenX, m_PenY, m_PenZ);
    for (int32_t v = 0; v < 4; ++v)
    {
        m_Vertices[4 * k + v].position = pen;
        m_Vertices[4 * k + v].color = m_Stack.back().color;
    }
    m_VertexCount = std::max(m_VertexCount, 4 * k + 4);
}

void TextMeshGenerator::ApplyFormats(int32_t& k)
{
    // Handles the tags that start at or before k and moves k past their characters, so adjacent
    // tags are consumed in one call. On return k is the next character to lay out, at most
    // m_CharLimit.
    while (m_NextFormat < m_Formats.size() && m_Formats[m_NextFormat].startPosition <= k &&
           m_Formats[m_NextFormat].startPosition < m_CharLimit)
    {
        const FormatChange& change = m_Formats[m_NextFormat++];
        ApplyFormatChange(m_Stack, change);
        const int32_t end = change.startPosition + change.skipCharacters;
        // An opening image tag draws its quad in the slot of the tag's first character; the loop
        // below makes the rest invisible. The closing record must not draw a second one.
        if ((change.flags & kFormatImage) && !(change.flags & kFormatPop) && k < m_CharLimit)
        {
            const TextFormat& top = m_Stack.back();
            float h = R(static_cast<float>(top.size));
            if (h == 0.0f)
                h = m_Font.GetOwner().m_FontSize != 0 ? R(static_cast<float>(m_Font.GetOwner().m_FontSize)) : R(m_Font.m_Ascent);
            const Rectf& q = change.imageRect;
            // The width follows the aspect ratio of the image rectangle: a height of 20 and a
            // rectangle twice as wide as high give 40. A rectangle of zero height gives no width.
            const float w = q.height != 0.0f ? R(h * (q.width / q.height)) : 0.0f;
            const float x = m_PenX, y = m_PenY;
            UIVertex* v = m_Vertices + 4 * k;
            v[0].position = Vector3f(x, y - h, m_PenZ);
            v[1].position = Vector3f(x + w, y - h, m_PenZ);
            v[2].position = Vector3f(x + w, y, m_PenZ);
            v[3].position = Vector3f(x, y, m_PenZ);
            // Texture v runs opposite to layout y, so the top corners take the far v edge.
            v[0].uv0 = Vector2f(q.x, q.y + q.height);
            v[1].uv0 = Vector2f(q.x + q.width, q.y + q.height);
            v[2].uv0 = Vector2f(q.x + q.width, q.y);
            v[3].uv0 = Vector2f(q.x, q.y);
            for (int32_t i = 0; i < 4; ++i)
                v[i].color = top.color;
            AddTriangles(k, top.material);
            m_VertexCount = std::max(m_VertexCount, 4 * k + 4);
            m_Cursor[k] = Vector2f(m_PenX, m_PenY);
            m_Advance[k] = w;
            m_Sizes[k] = h;
            // After spaces the image begins a new word, so the line may break in front of it.
            if (m_SpaceCount > 0)
            {
                m_SpaceCount = 0;
                m_BreakMark = k;
                m_WidthToMark = m_PenX;
            }
            if (m_Settings.extents.x > 0.0f && m_Settings.extents.x < m_PenX + w)
                Wrap(k);
            m_PenX += w;
            m_WordWidth += w;
            m_LineWidth += w;
            // Keeps the next glyph from being kerned against the one before the image.
            m_PrevChar = 0;
            ++k;
        }
        for (; k < end && k < m_CharLimit; ++k)
        {
            WriteInvisible(k);
            m_Cursor[k] = Vector2f(m_PenX, m_PenY);
            m_Advance[k] = 0.0f;
            m_Sizes[k] = 0.0f;
        }
    }
    // FinishLine takes the line height from these sizes. Tag characters hold 0, so they do not add
    // to it, while the character after them counts with its new format.
    m_Sizes[k] = static_cast<float>(m_Stack.back().size);
}

bool TextMeshGenerator::Glyph(int32_t k, uint16_t c)
{
    const TextFormat& top = m_Stack.back();
    Rectf vert, uv;
    bool flipped = false;
    m_Font.GetCharacterRenderInfo(c, top.size, top.style, vert, uv, flipped, m_FontFlags, m_Settings.rasterScale);
    const float b = R(m_Font.GetCharacterAdvance(c, top.size, top.style, m_FontFlags, m_Settings.rasterScale));
    m_Advance[k] = b;
    // A glyph with nothing to draw gets a flat quad as wide as its advance, so alignment by
    // geometry still sees its width.
    if (vert.width == 0.0f)
    {
        vert.width = b;
        vert.height = 0.0f;
    }
    // Glyph rectangles are y-up and layout is y-down, hence the negated y values.
    float left = vert.x, right = vert.x + vert.width, topEdge = -vert.y, bottom = -(vert.y + vert.height);
    if (m_Settings.pixelCorrect)
    {
        const float s = m_Settings.rasterScale;
        left = R(vert.x);
        right = R(vert.x + vert.width);
        topEdge = R(-vert.y);
        bottom = std::floor(0.5f - (vert.y + vert.height) * s) / s;
    }
    if (m_Font.HasKerning() && m_PrevChar != -1)
        if (const float* kerning = m_Font.FindKerning(static_cast<uint16_t>(m_PrevChar), c))
        {
            const int32_t fontSize = m_Font.GetOwner().m_FontSize;
            // Kerning is stored for the font's own size: -1 at size 16 becomes -2 at size 32. It
            // moves the pen before the quad is placed, so it shifts this glyph and those after it.
            const float factor = (m_BaseSize != 0 && top.size != 0 && fontSize != 0) ? float(top.size) / fontSize : 1.0f;
            const float kern = R(*kerning * factor);
            m_PenX += kern;
            m_WordWidth += kern;
            m_LineWidth += kern;
        }
    if (m_Font.m_CharacterPadding == 0)
        if (const Texture* texture = m_Font.GetTexturePointer())
        {
            // Without padding the quad grows by half a raster pixel per side and its texture
            // rectangle by half a texel per side, so edges are not cut off. Sign keeps the growth
            // outward when a texture extent is negative: a width of -10 texels becomes -11.
            const float t = 0.5f / m_Settings.rasterScale;
            left -= t;
            right += t;
            topEdge -= t;
            bottom += t;
            const int32_t tw = texture->GetDataWidth(), th = texture->GetDataHeight();
            if (tw > 0 && th > 0)
            {
                const float du = Sign(uv.width) / tw, dv = Sign(uv.height) / th;
                uv.x -= du * 0.5f;
                uv.width += du;
                uv.y -= dv * 0.5f;
                uv.height += dv;
            }
        }
    const float x = m_PenX, y = m_PenY;
    UIVertex* v = m_Vertices + 4 * k;
    v[0].position = Vector3f(x + left, y + topEdge, m_PenZ);
    v[1].position = Vector3f(x + right, y + topEdge, m_PenZ);
    v[2].position = Vector3f(x + right, y + bottom, m_PenZ);
    v[3].position = Vector3f(x + left, y + bottom, m_PenZ);
    v[1].uv0 = Vector2f(uv.x + uv.width, uv.y + uv.height);
    v[3].uv0 = Vector2f(uv.x, uv.y);
    Vector2f uv0(uv.x, uv.y + uv.height), uv2(uv.x + uv.width, uv.y);
    // Swapping two opposite corners transposes the picture, for glyphs stored turned in the
    // texture.
    if (flipped)
        std::swap(uv0, uv2);
    v[0].uv0 = uv0;
    v[2].uv0 = uv2;
    for (int32_t i = 0; i < 4; ++i)
        v[i].color = top.color;
    AddTriangles(k, top.material);
    m_VertexCount = std::max(m_VertexCount, 4 * k + 4);
    // The first glyph after spaces starts a word: m_BreakMark remembers its index and
    // m_WidthToMark the pen in front of it, which Wrap needs to carry the word to the next line.
    if (m_SpaceCount > 0)
    {
        m_SpaceCount = 0;
        m_BreakMark = k;
        m_WidthToMark = m_PenX;
    }
    // The test runs after the quad is written and before the pen advances. Wrap moves this glyph
    // along with its word, and the advance is then added on the new line.
    if (m_Settings.extents.x > 0.0f && m_Settings.extents.x < m_PenX + b && !Wrap(k))
        return false;
    m_PenX += b;
    m_WordWidth += b;
    m_LineWidth += b;
    m_PrevChar = c;
    return true;
}

void TextMeshGenerator::Space(int32_t k)
{
    const TextFormat& top = m_Stack.back();
    const float a = R(m_Font.GetCharacterAdvance(' ', top.size, top.style, m_FontFlags, m_Settings.rasterScale));
    // Remembers the last character before the run of spaces, so that a wrapped line is aligned
    // without its trailing spaces. A space does not cause a wrap itself and may hang past the
    // width.
    if (m_SpaceCount == 0)
        m_LastVisible = k - 1;
    ++m_SpaceCount;
    WriteInvisible(k);
    m_Advance[k] = a;
    m_LineWidth += a;
    m_WordWidth = 0.0f;
    m_PenX += a;
}

bool TextMeshGenerator::Tab(int32_t k)
{
    if (m_SpaceCount == 0)
        m_LastVisible = k;
    ++m_SpaceCount;
    float stops = 1.0f, stopX = m_PenX;
    if (m_TabWidth > 0.0f)
    {
        // Moves to the next stop strictly to the right of the pen: with a tab width of 16, a pen
        // at 20 goes to 32 and a pen at 32 goes to 48.
        stops = std::floor(m_PenX / m_TabWidth) + 1.0f;
        stopX = R(m_TabWidth * stops);
    }
    m_Advance[k] = stopX - m_PenX;
    m_PenX = m_LineWidth = stopX;
    m_WordWidth = 0.0f;
    WriteInvisible(k);
    if (m_Settings.extents.x > 0.0f && m_Settings.extents.x < stops * m_TabWidth)
        return Wrap(k);
    return true;
}

bool TextMeshGenerator::Newline(int32_t k)
{
    WriteInvisible(k);
    m_Advance[k] = 0.0f;
    // Spaces before a newline count towards the aligned width here, unlike in Wrap, which stops at
    // m_LastVisible.
    AlignLine(m_LineStart, k - 1, k);
    m_TextWidth = std::max(m_TextWidth, m_LineWidth);
    float advance = 0.0f;
    if (!FinishLine(m_LineStart, k + 1, advance))
        return false;
    m_PenX = m_LineWidth = m_WordWidth = 0.0f;
    m_SpaceCount = 0;
    // Equal values mean that the new line has no break point yet; Wrap tests for exactly this.
    // FinishLine records m_LineStart, so it may change only after that call.
    m_LineStart = m_BreakMark = k + 1;
    m_LastVisible = k + 1;
    return true;
}

bool TextMeshGenerator::Wrap(int32_t k)
{
    // No space on this line, so the word itself is split before k. With a wrap width of 50 and
    // glyphs 12 wide, the fifth glyph would reach 60: four stay, and it moves back by 48 to x 0.
    if (m_BreakMark == m_LineStart)
    {
        m_BreakMark = k;
        m_WordWidth = 0.0f;
        m_WidthToMark = m_PenX;
        m_LastVisible = k - 1;
        m_AllFit = false;
    }
    AlignLine(m_LineStart, m_LastVisible, m_BreakMark - 1);
    m_TextWidth = std::max(m_TextWidth, m_WidthToMark);
    float advance = 0.0f;
    if (!FinishLine(m_LineStart, m_BreakMark, advance))
        return false;
    // Carries the started word to the next line. For "ab cd" with characters 12 wide and a wrap
    // width of 50, d would reach 60, so c and d move left by 36 and the pen goes from 48 to 12.
    // The vertical move brings them to the finished line's baseline, from which their own line is
    // later advanced.
    MoveCharacters(m_BreakMark, k, -m_WidthToMark, advance);
    m_PenX -= m_WidthToMark;
    m_LineWidth = m_WordWidth;
    m_LineStart = m_LastVisible = m_BreakMark;
    m_WidthToMark = 0.0f;
    return true;
}

void TextMeshGenerator::MoveCharacters(int32_t first, int32_t last, float dx, float dy)
{
    for (int32_t i = std::max(first, 0); i <= last && i <= m_CharLimit; ++i)
    {
        for (int32_t v = 0; v < 4; ++v)
        {
            m_Vertices[4 * i + v].position.x += dx;
            m_Vertices[4 * i + v].position.y += dy;
        }
        m_Cursor[i].x += dx;
        m_Cursor[i].y += dy;
    }
}

bool TextMeshGenerator::FinishLine(int32_t first, int32_t end, float& advance)
{
    float m = 0.0f;
    // The largest size on the line sets its metrics. An empty line still gets a height from its
    // newline's entry.
    for (int32_t i = first; i < end && i <= m_CharLimit; ++i)
        m = std::max(m, m_Sizes[i]);
    const Font& owner = m_Font.GetOwner();
    const float A = ScaledMetric(m_Font.m_Ascent, m);
    const float D = ScaledMetric(m_Font.m_Descent, m);
    const float S = ScaledMetric(owner.m_LineSpacing, m);
    const float L = S - (A - D);
    // The first baseline lies one ascent below the top. With ascent 12, descent -4 and line
    // spacing 18, L is 2, so baselines fall at 12 and at 12 + (2 + 12 + 4) = 30. The line spacing
    // factor scales the steps between lines, not the first one.
    const float V = R(m_Lines.empty() ? A : m_Settings.lineSpacing * (L + A - m_PrevDescent));
    MoveCharacters(first, end - 1, 0.0f, V);
    m_PenY += V;
    advance = V;
    // Unlike the wrap width, a height of 0 does not switch the test off: text without a height
    // limit needs keepOverflow or a large height.
    if (m_Settings.extents.y < m_PenY - D)
    {
        m_AllFit = false;
        if (!m_Settings.keepOverflow)
        {
            // The line goes: its vertices, its triangles and its characters' entries.
            m_VertexCount = 4 * first;
            // Works because a triangle's last index is its quad's base: the removal stops at the
            // first triangle that belongs to a character before this line.
            for (dynamic_array<uint16_t>& list : m_Indices)
                while (!list.empty() && list.back() >= 4 * first)
                    list.resize_uninitialized(list.size() - 3);
            m_CharCount = first;
            for (int32_t i = first; i <= m_CharLimit; ++i)
                m_Sizes[i] = 0.0f;
            return false;
        }
    }
    if (m_Settings.geometryBounds)
        for (int32_t i = first; i < end && i <= m_CharLimit; ++i)
            for (int32_t v = 0; v < 4; ++v)
            {
                m_MinY = std::min(m_MinY, m_Vertices[4 * i + v].position.y);
                m_MaxY = std::max(m_MaxY, m_Vertices[4 * i + v].position.y);
            }
    else
    {
        m_MinY = std::min(m_MinY, m_PenY - A - (m_Font.m_UseLegacyBoundsCalculation ? L : 0.0f));
        m_MaxY = std::max(m_MaxY, m_PenY - D);
    }
    m_PrevDescent = D;
    float unrounded = owner.m_LineSpacing;
    if (m != 0.0f && owner.m_FontSize != 0)
        unrounded = owner.m_LineSpacing * std::min(m, static_cast<float>(kMaxSize)) / owner.m_FontSize;
    m_Lines.push_back(UILineInfo{m_LineStart, static_cast<int32_t>(unrounded), m_PenY - A, L});
    return true;
}

void TextMeshGenerator::AlignLine(int32_t first, int32_t lastVisible, int32_t shiftEnd)
{
    if (first > m_CharLimit)
        return;
    float left, right;
    if (m_Settings.geometryBounds)
    {
        // Corner 0 is the left edge of the first quad and corner 1 the right edge of the last
        // visible one. An empty range has zero width.
        left = m_Vertices[4 * first].position.x;
        right = lastVisible >= first ? m_Vertices[4 * lastVisible + 1].position.x : left;
    }
    else
    {
        left = m_Cursor[first].x;
        right = lastVisible >= first ? m_Cursor[lastVisible].x + m_Advance[lastVisible] : left;
    }
    float shift;
    switch (m_Settings.alignment)
    {
        case 0: shift = -left; break;
        // Lines are aligned around x = 0, so they need no common width: a line from 0 to 40 is
        // shifted by -20 to be centred. GetTextRect describes the same arrangement.
        case 1: shift = -(left + right) / 2.0f; break;
        case 2: shift = -right; break;
        default: return;
    }
    shift = R(shift);
    for (int32_t i = first; i <= shiftEnd && i <= m_CharLimit; ++i)
    {
        for (int32_t v = 0; v < 4; ++v)
            m_Vertices[4 * i + v].position.x += shift;
        m_Cursor[i].x += shift;
    }
}

bool TextMeshGenerator::Generate()
{
    if (m_Vertices == nullptr || m_VertexCapacity < 4 * (m_CharLimit + 1))
        return false;
    const int32_t n = m_CharLimit;
    for (int32_t k = 0; k <= n; ++k)
    {
        ApplyFormats(k);
        if (k > n)
            break;
        // A newline is added after the last character so that the final line is also aligned and
        // finished.
        const uint16_t c = k < n ? m_Text[k] : uint16_t('\n');
        const float size = m_Stack.back().size;
        // The cursor marks the top of the character, one ascent above the baseline. It is set
        // before the handlers run, so that wraps and line ends move it together with the quad.
        m_Cursor[k] = Vector2f(m_PenX, m_PenY - ScaledMetric(m_Font.m_Ascent, size));
        switch (c)
        {
            case '\t':
                if (!Tab(k))
                    return false;
                break;
            case ' ': Space(k); break;
            case '\n':
                if (!Newline(k))
                {
                    m_AllFit = m_AllFit && k == n;
                    if (!m_Settings.keepOverflow)
                        return m_AllFit;
                }
                break;
            default:
                if (!Glyph(k, c))
                    return false;
                break;
        }
    }
    return m_AllFit;
}

Rectf TextMeshGenerator::GetTextRect() const
{
    // Without a finished line m_MinY still holds its FLT_MAX start value, so the rectangle gets
    // zero height instead.
    const float minY = m_Lines.empty() ? 0.0f : R(m_MinY);
    const float maxY = m_Lines.empty() ? 0.0f : R(m_MaxY);
    const float W = R(m_TextWidth);
    switch (m_Settings.alignment)
    {
        case 2: return Rectf{-W, minY, std::fabs(W), maxY - minY};
        case 1: return Rectf{-(m_Settings.pixelCorrect ? R(W / 2.0f) : W / 2.0f), minY, W, maxY - minY};
        case 0: return Rectf{0.0f, minY, W, maxY - minY};
        default: return Rectf{0.0f, minY, 0.0f, maxY - minY};
    }
}

Vector3f TextMeshGenerator::GetAnchorOffset(const Vector2f& extents, const Rectf& rect, int32_t anchor,
                                            const Vector2f& pivot, bool round)
{
    // Anchor 5 gives row 1 and column 2, the middle right. Values outside 0..8 add no anchor
    // offset, but the pivot still applies.
    const int32_t row = anchor / 3, column = anchor % 3;
    float x = 0.0f, y = 0.0f;
    if (anchor >= 0 && anchor <= 8)
    {
        x = column == 1 ? extents.x / 2.0f : (column == 2 ? extents.x : 0.0f);
        // rect.y is taken out so that the rectangle's real top is placed: an area 100 high and a
        // rectangle at 0 with height 40 give 30 for the middle row. x does not use the rectangle,
        // because lines are already aligned around 0.
        y = row == 0 ? -rect.y : (row == 1 ? (extents.y - rect.height) / 2.0f - rect.y : extents.y - (rect.y + rect.height));
    }
    x -= pivot.x * extents.x;
    // The pivot is measured upwards from the bottom while y runs down, hence 1 - pivot.y.
    y -= (1.0f - pivot.y) * extents.y;
    if (round)
    {
        x = std::floor(x + 0.5f);
        y = std::floor(y + 0.5f);
    }
    return Vector3f(x, y, 0.0f);
}

void TextMeshGenerator::FillMesh(Mesh*& mesh, const Rectf& rect) const
{
    if (mesh == nullptr)
    {
        mesh = Object::Produce<Mesh>(MemLabel::Font);
        mesh->Reset();
        mesh->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
        mesh->SetHideFlags(61);
    }
    else
        mesh->Clear(true);
    // The count follows the text length, not m_VertexCount. Vertices of a removed line are copied
    // too, but no triangle refers to them.
    const uint32_t count = static_cast<uint32_t>(std::min<int64_t>(4 * (int64_t(m_Length) + 1), std::min(65532, m_VertexCapacity)));
    dynamic_array<Vector3f> positions(count, Vector3f(0.0f, 0.0f, 0.0f), MemLabel::TempAlloc);
    dynamic_array<uint32_t> colors(count, 0u, MemLabel::TempAlloc);
    dynamic_array<Vector2f> uvs(count, Vector2f(0.0f, 0.0f), MemLabel::TempAlloc);
    for (uint32_t i = 0; i < count; ++i)
    {
        positions[i] = m_Vertices[i].position;
        colors[i] = m_Vertices[i].color.AsUInt32();
        uvs[i] = m_Vertices[i].uv0;
    }
    mesh->SetVertices(positions.data(), count);
    mesh->SetColors32(colors.data(), count);
    mesh->SetUVs(0, &uvs.data()->x, 2, count);
    // Materials without triangles keep an empty submesh, so the submesh index stays equal to the
    // material index.
    mesh->SetSubMeshCount(m_MaterialCount, false);
    for (int32_t m = 0; m < m_MaterialCount; ++m)
        if (!m_Indices[m].empty())
            mesh->SetIndices16(m_Indices[m].data(), static_cast<uint32_t>(m_Indices[m].size()), m, kPrimitiveTriangles, false);
    // The box is given by its centre and half sizes: a rectangle at (-20, 0) of 40 by 16 gives (0,
    // 8) and (20, 8).
    mesh->SetBounds(AABB(Vector3f(rect.x + rect.width / 2.0f, rect.y + rect.height / 2.0f, 0.0f),
                         Vector3f(rect.width / 2.0f, rect.height / 2.0f, 0.0f)));
}
}  // namespace TextRendering
