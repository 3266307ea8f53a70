/*
 * Turns a label's text and settings into glyph quads and reports when they are out of date.
 * GetPrintSettings gathers what the printer needs; measuring and filling both start from it, so
 * they agree on size and wrapping. OnFill notes two global counters, font rebuilds and root scale
 * changes, and IsFillStale compares them later. The font size offset and the ticker hooks are
 * static, shared by all labels.
 */
#include "Kits/NGUI/UILabel.h"

#include <algorithm>
#include <cmath>

#include "Kits/NGUI/UIRoot.h"

namespace NGUI
{
namespace
{
UILabel::FontSizeOffset s_FontSizeOffset = nullptr;  // main thread only
const UILabel::TickerHooks* s_TickerHooks = nullptr;  // main thread only
int32_t s_FontRebuilds = 0;                          // main thread only

// Counts the font texture rebuilds, from the first label that fills with a live font on.
void ListenToFontRebuilds()
{
    // One handler serves all labels; a second would count each rebuild twice.
    static bool listening = false;
    if (listening)
        return;
    listening = true;
    VexraEngine::Font::add_textureRebuilt(
        VexraEngine::Font::TextureRebuiltHandler::FromLambda([](VexraEngine::Font*) { ++s_FontRebuilds; }));
}
}  // namespace

int32_t UILabel::GetFontRebuildCount() { return s_FontRebuilds; }

bool UILabel::IsFillStale() const
{
    // Each label holds its own copies of the counters, so one rebuild makes all filled labels
    // stale without a list of them.
    return mFilledRebuildCount != s_FontRebuilds || mFilledScaleCount != UIRoot::GetScaleChangeCount();
}

float UILabel::GetPixelDensity() const
{
    if (CvEqualsNull())
        return 1.0f;
    // The engine's component lookups are not const; they change nothing here.
    auto* self = const_cast<UILabel*>(this);
    UIRoot* root = self->get_gameObject()->GetComponentInParent<UIRoot>();
    if (!IsAlive(root))
        return 1.0f;
    // The label's own scale below the root's (a popup shown larger) enlarges its glyphs too.
    const float rootScale = std::fabs(root->get_transform()->get_lossyScale().y);
    const float ownScale = std::fabs(self->get_transform()->get_lossyScale().y);
    // A root scale of 0.002 and a label scale of 0.003 give 1.5, so a root density of 2 becomes 3.
    // A zero root scale or a quotient that is not finite counts as 1.
    const float relative = rootScale > 0.0f && std::isfinite(ownScale / rootScale) ? ownScale / rootScale : 1.0f;
    return root->GetPixelDensity() * relative;
}

void UILabel::SetFontSizeOffsetProvider(FontSizeOffset provider) { s_FontSizeOffset = provider; }

void UILabel::set_text(cv::Str value)
{
    const bool empty = cv::Str::IsNullOrEmpty(value);
    // A null stored text equals an empty value; the IsNull test keeps the comparison away from a
    // null string.
    if (empty ? cv::Str::IsNullOrEmpty(mText) : (!mText.IsNull() && mText == value))
        return;
    mText = empty ? cv::Str(cv::EmptyString()) : value;
    // A label without an engine object hands the hook a null transform.
    if (overflowMethod == kTicker && s_TickerHooks != nullptr && s_TickerHooks->applyText != nullptr)
        s_TickerHooks->applyText(CvEqualsNull() ? nullptr : get_transform(), mText);
    MarkAsChanged();
}

void UILabel::SetTickerHooks(const TickerHooks* hooks) { s_TickerHooks = hooks; }

void UILabel::Start()
{
    if (overflowMethod == kTicker && s_TickerHooks != nullptr && s_TickerHooks->setup != nullptr)
        s_TickerHooks->setup(this);
}

void UILabel::set_fontSize(int32_t value) { ChangeSetting(mFontSize, std::max(value, 1)); }

void UILabel::set_supportEncoding(bool value)
{
    if (value == supportEncoding)
        return;
    supportEncoding = value;
    MarkAsChanged();
}

void UILabel::set_overflowMethod(int32_t value)
{
    // Values outside the enum are ignored. The test leans on the enum's order, so a method added
    // after kTicker needs this bound moved.
    if (value >= kShrinkContent && value <= kTicker)
        ChangeSetting(overflowMethod, value);
}

int32_t UILabel::GetPrintedFontSize() const { return mFontSize + (s_FontSizeOffset != nullptr ? s_FontSizeOffset() : 0); }

bool UILabel::TickerApplies(int32_t printedWidth) const
{
    // A text exactly as wide as the label fits and does not scroll.
    return overflowMethod == kTicker && (mPivot == kPivotLeft || mPivot == kPivotCenter) && printedWidth > mWidth;
}

NGUIText::Settings UILabel::GetPrintSettings() const
{
    NGUIText::Settings settings;
    settings.font = trueTypeFont;
    settings.fontSize = GetPrintedFontSize();
    settings.fontStyle = mFontStyle;
    settings.pixelDensity = GetPixelDensity();
    settings.pivot = mPivot;
    settings.rect = get_drawingDimensions();
    // Shrink, clamp and ticker wrap and keep the height; resize height wraps but lets the height
    // go; resize freely does neither.
    settings.wrap = overflowMethod != kResizeFreely;
    settings.keepHeight = overflowMethod != kResizeFreely && overflowMethod != kResizeHeight;
    settings.encoding = supportEncoding;
    // Comes last, because the shrinking reads the settings filled in above.
    if (overflowMethod == kShrinkContent)
        settings.fontSize = NGUIText::ShrunkFontSize(settings, mText);
    return settings;
}

Vector2f UILabel::get_printedSize() { return NGUIText::CalculatePrintedSize(GetPrintSettings(), mText); }

void UILabel::MakePixelPerfect()
{
    if (overflowMethod == kResizeFreely || overflowMethod == kTicker)
    {
        NGUIText::Settings settings = GetPrintSettings();
        // A rectangle from the origin right and down, so large that the label's present size does
        // not limit the measure.
        settings.rect = Vector4f(0.0f, -static_cast<float>(kUnlimitedWidth), static_cast<float>(kUnlimitedWidth), 0.0f);
        settings.wrap = false;
        settings.keepHeight = false;
        const Vector2f printed = NGUIText::CalculatePrintedSize(settings, mText);
        // Rounds up to a whole, then to an even number: 37.2 gives 38, and 40.3 gives 41 and then
        // 42.
        auto even = [](float value) {
            const int32_t whole = static_cast<int32_t>(std::ceil(value));
            return whole + (whole & 1);
        };
        // The present size is the floor, so a shorter text does not shrink the label here.
        SetDimensions(std::max(mWidth, even(printed.x)), std::max(mHeight, even(printed.y)));
    }
    UIWidget::MakePixelPerfect();
}

VexraEngine::Material* UILabel::get_material()
{
    // Without a live font there is no material, and the panel's rebuild then leaves the label out
    // of its draw calls.
    return IsAlive(trueTypeFont) ? trueTypeFont->get_material() : nullptr;
}

void UILabel::OnFill(std::vector<SpriteQuad>& quads)
{
    // Listening starts before the print, so that a rebuild caused by this very print is counted.
    if (IsAlive(trueTypeFont))
        ListenToFontRebuilds();
    NGUIText::Print(GetPrintSettings(), mText, quads);
    // A rebuild the print itself caused (its characters were new) is read by the next print.
    mFilledRebuildCount = s_FontRebuilds;
    mFilledScaleCount = UIRoot::GetScaleChangeCount();
}
}  // namespace NGUI
