#include "Kits/NGUI/UILabel.h"

namespace NGUI
{
namespace
{
UILabel::FontSizeOffset s_FontSizeOffset = nullptr;  // main thread only
}  // namespace

void UILabel::SetFontSizeOffsetProvider(FontSizeOffset provider) { s_FontSizeOffset = provider; }

void UILabel::set_text(cv::Str value)
{
    const bool empty = cv::Str::IsNullOrEmpty(value);
    if (empty ? cv::Str::IsNullOrEmpty(mText) : (!mText.IsNull() && mText == value))
        return;
    mText = empty ? cv::Str(cv::EmptyString()) : value;
    ++changeCount;
}

int32_t UILabel::GetPrintedFontSize() const { return mFontSize + (s_FontSizeOffset != nullptr ? s_FontSizeOffset() : 0); }

bool UILabel::TickerApplies(int32_t printedWidth) const
{
    return overflowMethod == kTicker && (mPivot == kPivotLeft || mPivot == kPivotCenter) && printedWidth > mWidth;
}
}  // namespace NGUI
