/*
 * Types a label's text by cutting it to a prefix that grows with time. Each Update adds the
 * frame's time to a running total, turns the total into a count of characters, has PrefixEnd turn
 * the count into an offset in the text, and lets Show write that prefix to the label. Once the
 * offset reaches the end, Done stops the typing and runs the callbacks.
 */
#include "Kits/NGUI/TypewriterEffect.h"

#include <cmath>
#include <vector>

#include "Kits/NGUI/NGUIText.h"
#include "Kits/NGUI/UILabel.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace NGUI
{
TypewriterEffect* TypewriterEffect::current = nullptr;

TypewriterEffect::TypewriterEffect() : onFinished(cv::New<cv::List<EventDelegate*>>()) {}

UILabel* TypewriterEffect::Label() { return get_gameObject()->GetComponent<UILabel>(); }

void TypewriterEffect::TakeText()
{
    UILabel* label = Label();
    mFullText = label != nullptr ? label->get_text() : cv::Str();
    if (mFullText.IsNull())
        mFullText = cv::EmptyString();
    // The text is kept in mFullText before Show(0) empties the label; the other way round there
    // would be nothing left to type.
    mOffset = 0;
    mElapsed = 0.0f;
    mReset = false;
    mActive = true;
    Show(0);
}

// Set the label's text before calling this, since TakeText reads whatever the label holds then.
// Enabling is needed because Done switches the behaviour off.
void TypewriterEffect::ResetToBeginning()
{
    TakeText();
    set_enabled(true);
}

void TypewriterEffect::Show(int32_t end)
{
    // The offset is stored even without a label, so the typing still runs to its end and finishes.
    mOffset = end;
    UILabel* label = Label();
    if (label == nullptr)
        return;
    label->set_text(end >= mFullText.Length() ? mFullText : cv::Str(cv::NewString(mFullText.Chars(), end)));
}

// Walks the text from its start on each call. For "a", a surrogate pair and "b", two visible
// characters end at 1 + 2 = 3.
int32_t TypewriterEffect::PrefixEnd(cv::Str text, int32_t visible, bool markup)
{
    const int32_t length = cv::Str::IsNullOrEmpty(text) ? 0 : text.Length();
    const char16_t* chars = length > 0 ? text.Chars() : nullptr;
    std::vector<ColorRGBAf> colours{ColorRGBAf(1.0f, 1.0f, 1.0f, 1.0f)};
    int32_t at = 0;
    for (int32_t shown = 0; at < length && shown < visible; ++shown)
    {
        // Symbols before the character go with it.
        while (markup && at < length)
        {
            const int32_t used = NGUIText::ParseSymbol(chars, length, at, colours);
            if (used <= 0)
                break;
            at += used;
        }
        if (at >= length)
            break;
        if (markup && NGUIText::IsEscapedBracket(chars, length, at))
        {
            at += NGUIText::kEscapedBracketLength;
            // An escaped bracket counts as one character: `continue` still runs the loop's
            // ++shown.
            continue;
        }
        const bool pair = chars[at] >= 0xD800 && chars[at] <= 0xDBFF && at + 1 < length && chars[at + 1] >= 0xDC00 &&
                          chars[at + 1] <= 0xDFFF;
        at += pair ? 2 : 1;
    }
    // Symbols that close the shown part (a colour's end) go with it too.
    while (markup && at < length && visible > 0)
    {
        const int32_t used = NGUIText::ParseSymbol(chars, length, at, colours);
        if (used <= 0)
            break;
        at += used;
    }
    return at;
}

void TypewriterEffect::Done()
{
    mActive = false;
    // Switched off before the callbacks run, so one that calls ResetToBeginning leaves it on.
    set_enabled(false);
    TypewriterEffect* previous = current;
    current = this;
    EventDelegate::Execute(onFinished);
    current = previous;
}

void TypewriterEffect::Finish()
{
    // Before the first frame the text has not been taken yet.
    if (mReset)
        TakeText();
    Show(mFullText.Length());
    Done();
}

void TypewriterEffect::Update()
{
    if (mReset)
        TakeText();
    if (!mActive)
        return;
    // No speed types everything at once.
    if (charsPerSecond <= 0)
    {
        Finish();
        return;
    }
    mElapsed += VexraEngine::Time::get_deltaTime();
    const float rate = static_cast<float>(charsPerSecond);
    // A small allowance so that 0.1 s at 10 a second is one character, not none.
    const double wanted = std::floor(static_cast<double>(mElapsed) * rate + 1e-4);
    // The cap keeps the cast within int32_t, as converting a larger value is undefined.
    const int32_t visible = wanted > 2.0e9 ? 2000000000 : static_cast<int32_t>(wanted);
    UILabel* label = Label();
    const int32_t end = PrefixEnd(mFullText, visible, label != nullptr && label->get_supportEncoding());
    if (end != mOffset)
        Show(end);
    // An empty text finishes here on its first frame, as 0 >= 0.
    if (end >= mFullText.Length())
        Done();
}
}  // namespace NGUI
