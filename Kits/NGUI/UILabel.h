#pragma once
// The kit's label in its least form: the text (a text equal to the stored one returns early and
// rebuilds nothing), the font size, the pivot (0 to 8, top-left to bottom-right), the width and
// the overflow method (the kit's 0 to 3 and the ticker, 4, which lays out as clamp content); the
// printer's font size is the label's size plus the offset a game provides (none: 0), asked for on
// every print. Glyphs, wrapping and geometry are not built yet. Main thread only.
#include <cstdint>

#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineClasses.h"

namespace NGUI
{
class UILabel : public VexraEngine::MonoBehaviour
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
    static constexpr int32_t kPivotLeft = 3;
    static constexpr int32_t kPivotCenter = 4;
    using FontSizeOffset = int32_t (*)();
    static void SetFontSizeOffsetProvider(FontSizeOffset provider);

    cv::Str mText;
    int32_t mFontSize = 16;
    int32_t mPivot = kPivotCenter;
    int32_t mWidth = 100;
    int32_t overflowMethod = kShrinkContent;
    // How often the text changed (each change marks the label for a rebuild).
    int32_t changeCount = 0;

    cv::Str get_text() const { return mText; }
    void set_text(cv::Str value);
    // The size the printer uses: the font size plus the provider's offset.
    int32_t GetPrintedFontSize() const;
    // Whether a ticker label whose text prints `printedWidth` wide scrolls it: wider than the
    // label, and a left or centre pivot.
    bool TickerApplies(int32_t printedWidth) const;

    CV_CLASS(UILabel, VexraEngine::MonoBehaviour, CV_SERIALIZED(mText, mFontSize, mPivot, mWidth, overflowMethod),
             CV_NONSERIALIZED(changeCount));
};
}  // namespace NGUI
