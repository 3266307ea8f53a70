#pragma once
// The kit's label: a widget printing its text with the kit's shared printer (`NGUIText`) in the
// glyphs of its dynamic font (`trueTypeFont`), drawn with the font's material. A text equal to the
// stored one (or null for empty) returns early and rebuilds nothing. The overflow method is the
// kit's 0 to 3 or the ticker, 4, which lays out as clamp content: shrink, clamp and resize-height
// wrap at the width and keep the height's lines, shrink first stepping the printed size down until
// the text fits (NGUIText::ShrunkFontSize), resize freely neither wraps nor clamps. `supportEncoding` switches the kit's colour and link markup on
// (the default) or off. The printer's font size is the label's size plus the offset a game
// provides (none: 0), asked for on every print; the label's own size never includes it. A ticker
// label hands each new text and its start to the game's ticker hooks (none: it stays a plain
// clamp-content label). When a
// font's texture is rebuilt (new characters moved the glyphs), every label fills again, and so
// it does when a root applies a new screen size: the glyphs are rasterised at the screen's pixel
// size (the root's pixels per unit times the label's scale below the root, times its size). Main
// thread only.
#include <cstdint>

#include "Kits/Corvic/String.h"
#include "Kits/NGUI/NGUIText.h"
#include "Kits/NGUI/UIWidget.h"
#include "ScriptingAPI/TextClasses.h"

namespace NGUI
{
class UILabel : public UIWidget
{
public:
    enum Overflow : int32_t
    {
        kShrinkContent,
        kClampContent,
        kResizeFreely,
        kResizeHeight,
        kTicker,
    };
    static constexpr int32_t kPivotLeft = kLeft;
    static constexpr int32_t kPivotCenter = kCenter;
    // The width a text is measured at when it may take all it needs.
    static constexpr int32_t kUnlimitedWidth = 100000;
    using FontSizeOffset = int32_t (*)();
    static void SetFontSizeOffsetProvider(FontSizeOffset provider);
    // The game's ticker: applyText runs after a ticker label stored a new text (with its transform
    // and the text, before the label is marked changed), setup after a ticker label's start. The
    // hooks stay owned by the caller (static data); null uninstalls them.
    struct TickerHooks
    {
        void (*applyText)(VexraEngine::Transform* transform, cv::Str text);
        void (*setup)(UILabel* label);
    };
    static void SetTickerHooks(const TickerHooks* hooks);

    VexraEngine::Font* trueTypeFont = nullptr;
    cv::Str mText;
    int32_t mFontSize = 16;
    int32_t mFontStyle = 0;
    int32_t overflowMethod = kShrinkContent;
    bool supportEncoding = true;
    int32_t mFilledRebuildCount = 0;
    int32_t mFilledScaleCount = 0;

    cv::Str get_text() const { return mText; }
    void set_text(cv::Str value);
    int32_t get_fontSize() const { return mFontSize; }
    void set_fontSize(int32_t value);
    bool get_supportEncoding() const { return supportEncoding; }
    void set_supportEncoding(bool value);
    int32_t get_overflowMethod() const { return overflowMethod; }
    void set_overflowMethod(int32_t value);
    // The kit's start work; then a ticker label asks the game's hook for its set-up.
    void Start();
    // The size the printer uses: the font size plus the provider's offset.
    int32_t GetPrintedFontSize() const;
    // Whether a ticker label whose text prints `printedWidth` wide scrolls it: wider than the
    // label, and a left or centre pivot.
    bool TickerApplies(int32_t printedWidth) const;
    // The printer's settings for this label (the printed size, shrunk to fit for shrink content,
    // the widget's rectangle, the overflow's wrapping, the markup switch).
    NGUIText::Settings GetPrintSettings() const;
    // The text's printed size at the label's settings.
    Vector2f get_printedSize();
    // Whole-unit placement; a label that may grow (resize freely, or a ticker measured at
    // kUnlimitedWidth) first takes at least its text's printed size, made even.
    void MakePixelPerfect() override;
    VexraEngine::Material* get_material() override;
    void OnFill(std::vector<SpriteQuad>& quads) override;
    // Screen pixels per unit of the label's space: its root's density times its scale below the
    // root (1 without a root).
    float GetPixelDensity() const;
    // A font texture was rebuilt (its glyphs moved), or a root applied a new screen size, since the
    // label filled.
    bool IsFillStale() const override;
    // How often a font's texture was rebuilt since the first label listened.
    static int32_t GetFontRebuildCount();

    CV_CLASS(UILabel, UIWidget, CV_SERIALIZED(trueTypeFont, mText, mFontSize, mFontStyle, overflowMethod, supportEncoding),
             CV_NONSERIALIZED(mFilledRebuildCount, mFilledScaleCount),
             CV_METHODS(get_text, set_text, get_fontSize, set_fontSize, get_supportEncoding, set_supportEncoding,
                        get_overflowMethod, set_overflowMethod, GetPrintedFontSize, MakePixelPerfect, get_material,
                        Start));
};
}  // namespace NGUI
