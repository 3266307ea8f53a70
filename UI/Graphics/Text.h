#pragma once
// The text widget (menu "UI/Text"): lays its content out with the engine's text generator under
// its FontSettings, draws the glyph quads moved by one common offset that puts the first vertex on
// the pixel grid, and answers its preferred width (one unbounded line) and height (wrapped at its
// width) as a layout size source. Two generators: one draws, one answers size queries, so that a
// query does not throw the drawn layout away. Enabled texts are tracked under their font and are
// rebuilt when the engine rebuilds that font's glyph texture.
//
//     text->set_content(CV_LIT(u"Score"));   // geometry and layout marked, laid out in the pass
//
// A text with no font draws nothing and keeps its previous geometry. FontRebuildTracker keeps the
// enabled texts per font.
#include <cstdint>

#include "ScriptingAPI/ComponentMenuAttribute.h"
#include "ScriptingAPI/UIClasses.h"
#include "UI/Graphics/FontSettings.h"
#include "UI/Graphics/MaskedGraphic.h"
#include "UI/Layout/LayoutQueries.h"

namespace VexraEngine::UI
{
enum class TextAnchor : int32_t
{
    UpperLeft = 0,
    UpperCenter = 1,
    UpperRight = 2,
    MiddleLeft = 3,
    MiddleCenter = 4,
    MiddleRight = 5,
    LowerLeft = 6,
    LowerCenter = 7,
    LowerRight = 8,
};
CV_ENUM(TextAnchor)

class Text final : public MaskedGraphic, public ILayoutSizeSource
{
public:
    FontSettings* fontSettings = nullptr;
    cv::Str content;
    TextGenerator* renderGenerator = nullptr;
    TextGenerator* layoutGenerator = nullptr;
    bool suppressFontNotice = false;
    cv::Array<UIVertex>* quadScratch = nullptr;

    void Construct();
    System::Object* CvObject() noexcept override { return this; }

    Font* get_fontAsset() const { return fontSettings->m_FontAsset; }
    void set_fontAsset(Font* value);
    cv::Str get_content() const { return content; }
    void set_content(cv::Str value);
#define VEXRA_DETAIL_TEXT_SETTINGS(X)                              \
    X(bool, markupEnabled, m_Markup, true)                         \
    X(bool, autoFit, m_AutoFit, true)                              \
    X(int32_t, autoFitMin, m_AutoFitMin, true)                     \
    X(int32_t, autoFitMax, m_AutoFitMax, true)                     \
    X(bool, geometryAlign, m_GeometryAlign, false)                 \
    X(int32_t, pointSize, m_PointSize, true)                       \
    X(int32_t, horizontalWrap, m_HorizontalWrap, true)             \
    X(int32_t, verticalWrap, m_VerticalWrap, true)                 \
    X(float, lineGap, m_LineGap, true)                             \
    X(int32_t, style, m_Style, true)
#define VEXRA_DETAIL_TEXT_ACCESSORS(Type, name, field, layout) \
    Type get_##name() const { return fontSettings->field; }    \
    void set_##name(Type value) { StoreSetting(fontSettings->field, value, layout); }
    VEXRA_DETAIL_TEXT_SETTINGS(VEXRA_DETAIL_TEXT_ACCESSORS)
#undef VEXRA_DETAIL_TEXT_ACCESSORS
#undef VEXRA_DETAIL_TEXT_SETTINGS
    TextAnchor get_anchor() const { return static_cast<TextAnchor>(fontSettings->m_Anchor); }
    void set_anchor(TextAnchor value) { StoreSetting(fontSettings->m_Anchor, static_cast<int32_t>(value), true); }

    TextGenerator* get_renderGenerator();
    TextGenerator* get_layoutGenerator();
    Texture* DrawTexture() override;
    float get_pixelsPerUnit();
    TextGenerationSettings BuildSettings(Vector2f extents);
    static Vector2f AnchorPivot(TextAnchor anchor);
    void OnFontAtlasRebuilt();
    void ApplyGeometry() override;
    void OnPopulateMesh(VertexHelper* builder) override;
    using Graphic::OnPopulateMesh;
    void OnEnable() override;
    void OnDisable() override;
    void Reset();

    void ComputeInputHorizontal() override {}
    void ComputeInputVertical() override {}
    float GetWidthMin() override { return 0.0f; }
    float GetWidthPreferred() override;
    float GetWidthFlexible() override { return -1.0f; }
    float GetHeightMin() override { return 0.0f; }
    float GetHeightPreferred() override;
    float GetHeightFlexible() override { return -1.0f; }
    int32_t GetPriority() override { return 0; }

    CV_CLASS(Text, MaskedGraphic, CV_SERIALIZED(fontSettings, content),
             CV_NONSERIALIZED(renderGenerator, layoutGenerator, suppressFontNotice, quadScratch),
             CV_METHOD_AS(Construct, ".ctor"), CV_INTERFACES(ILayoutSizeSource),
             VEXRA_COMPONENT_MENU("UI/Text", 10));

private:
    template <class T>
    void StoreSetting(T& stored, T value, bool marksLayout)
    {
        if (stored == value)
            return;
        stored = value;
        MarkGeometryDirty();
        if (marksLayout)
            MarkLayoutDirty();
    }
};

// Font -> the enabled texts that use it. It listens to the engine's font-texture-rebuilt event
// while at least one font is tracked and tells each text of the rebuilt font (OnFontAtlasRebuilt).
class FontRebuildTracker final : public System::Object
{
public:
    cv::Dictionary<Font*, cv::List<Text*>*>* m_TextsByFont = nullptr;
    Font::TextureRebuiltHandler* m_Handler = nullptr;

    static FontRebuildTracker* get_Instance();
    // Nothing for a text without a live font; a text is listed once.
    static void Track(Text* text);
    static void Untrack(Text* text);
    static void OnFontTextureRebuilt(Font* font);
    // The texts listed under the font (0 when none).
    static int32_t CountFor(Font* font);
    bool get_subscribed() const { return m_Handler != nullptr; }

    CV_CLASS(FontRebuildTracker, System::Object, CV_NONSERIALIZED(m_TextsByFont, m_Handler),
             CV_METHODS(OnFontTextureRebuilt));
};
}  // namespace VexraEngine::UI
