/*
 * Holds an input's value and caret and keeps them in step with the on-screen keyboard. Changes to
 * the value here go through set_value, which validates it, puts the caret at its end, refreshes
 * the label and runs the change list. set_isSelected opens and closes the keyboard; Update copies
 * its text until it is done, then submits or restores. The statics are shared by all inputs: one
 * is selected at a time, and a list asked for while another runs is skipped.
 */
#include "Kits/NGUI/UIInput.h"

#include <string>

namespace NGUI
{
UIInput* UIInput::current = nullptr;
UIInput* UIInput::selection = nullptr;

namespace
{
bool IsHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(char16_t unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

cv::Str InputText(const std::u16string& units) { return cv::NewString(units.data(), static_cast<int32_t>(units.size())); }

std::u16string InputUnits(cv::Str text)
{
    if (cv::Str::IsNullOrEmpty(text))
        return {};
    return std::u16string(text.Chars(), static_cast<size_t>(text.Length()));
}
}  // namespace

UIInput::UIInput()
    : onChange(cv::New<cv::List<EventDelegate*>>()), onSubmit(cv::New<cv::List<EventDelegate*>>())
{
}

cv::Str UIInput::Validate(cv::Str text) const
{
    std::u16string units = InputUnits(text);
    if (!multiLine)
        std::erase_if(units, [](char16_t unit) { return unit == u'\n' || unit == u'\r'; });
    if (characterLimit > 0 && units.size() > static_cast<size_t>(characterLimit))
    {
        // Limit 3 and a text of two letters and a pair (4 units): the cut would fall inside the
        // pair, so 2 units stay.
        size_t keep = static_cast<size_t>(characterLimit);
        // A pair is kept whole or not at all.
        if (IsHighSurrogate(units[keep - 1]) && IsLowSurrogate(units[keep]))
            --keep;
        units.resize(keep);
    }
    return InputText(units);
}

void UIInput::set_value(cv::Str value)
{
    const cv::Str valid = Validate(value);
    // Compared before mValue is overwritten. get_value reads null as empty, so clearing an input
    // that never had a value runs no list.
    const bool changed = !(valid == get_value());
    mValue = valid;
    mCaret = valid.Length();
    UpdateLabel();
    // A value set from inside a running list is stored and shown but starts no change list, so a
    // callback that sets a value cannot recurse.
    if (changed && current == nullptr)
    {
        current = this;
        EventDelegate::Execute(onChange);
        current = nullptr;
    }
}

void UIInput::set_caret(int32_t position)
{
    const int32_t length = get_value().Length();
    mCaret = position < 0 ? 0 : position > length ? length : position;
}

void UIInput::Insert(cv::Str text)
{
    std::u16string units = InputUnits(get_value());
    const size_t caret = static_cast<size_t>(mCaret) > units.size() ? units.size() : static_cast<size_t>(mCaret);
    std::u16string typed = InputUnits(Validate(text));
    // The typing takes only the room the limit leaves, a pair whole or not at all.
    if (characterLimit > 0)
    {
        // Limit 5, value of 3 units, 4 typed: room is 2, so the first 2 go in. Cutting the typed
        // part keeps the text after the caret, which a cut of the joined text would lose.
        const size_t room = units.size() >= static_cast<size_t>(characterLimit)
                                ? 0
                                : static_cast<size_t>(characterLimit) - units.size();
        if (typed.size() > room)
        {
            size_t keep = room;
            if (keep > 0 && IsHighSurrogate(typed[keep - 1]))
                --keep;
            typed.resize(keep);
        }
    }
    units.insert(caret, typed);
    const int32_t caretAfter = static_cast<int32_t>(caret + typed.size());
    set_value(InputText(units));
    // set_value left the caret at the end, and a change callback may have shortened the value;
    // set_caret keeps the place inside what is there now.
    set_caret(caretAfter);
}

void UIInput::RemoveSelection()
{
    std::u16string units = InputUnits(get_value());
    size_t caret = static_cast<size_t>(mCaret) > units.size() ? units.size() : static_cast<size_t>(mCaret);
    if (caret == 0)
        return;
    // For a letter followed by a pair with the caret at 3, from steps from 2 to 1, both units go
    // and the caret ends at 1.
    size_t from = caret - 1;
    if (from > 0 && IsLowSurrogate(units[from]) && IsHighSurrogate(units[from - 1]))
        --from;
    units.erase(from, caret - from);
    set_value(InputText(units));
    set_caret(static_cast<int32_t>(from));
}

void UIInput::set_isSelected(bool selected)
{
    if (selected == get_isSelected())
        return;
    if (selected)
    {
        // The other input goes first: its deselection sets selection to null, which would wipe
        // this one if it were already stored.
        if (selection != nullptr)
            selection->set_isSelected(false);
        selection = this;
        mSelectedValue = get_value();
        mCaret = mSelectedValue.Length();
        if (!CvEqualsNull())
        {
            VexraEngine::TouchScreenKeyboard::set_hideInput(hideInput);
            mKeyboard = VexraEngine::TouchScreenKeyboard::Open(get_value(), keyboardType, false, multiLine);
        }
    }
    else
    {
        selection = nullptr;
        CloseKeyboard();
    }
    UpdateLabel();
}

void UIInput::CloseKeyboard()
{
    if (mKeyboard == nullptr)
        return;
    VexraEngine::TouchScreenKeyboard* keyboard = mKeyboard;
    mKeyboard = nullptr;
    if (keyboard->get_active())
        keyboard->set_active(false);
}

void UIInput::Submit()
{
    // Called from inside a running list, it skips the submit list but still deselects.
    if (current == nullptr)
    {
        current = this;
        EventDelegate::Execute(onSubmit);
        current = nullptr;
    }
    set_isSelected(false);
}

void UIInput::OnDisable()
{
    if (get_isSelected())
        set_isSelected(false);
}

void UIInput::Update()
{
    if (mKeyboard == nullptr || !get_isSelected())
        return;
    const cv::Str typed = mKeyboard->get_text();
    // The validated text is compared: with limit 3, a keyboard holding four letters would
    // otherwise differ from the value every frame.
    if (!(Validate(typed) == get_value()))
        set_value(typed);
    // Until the keyboard is done (shown or not yet) the input stays selected.
    if (!mKeyboard->get_done())
        return;
    if (mKeyboard->get_wasCanceled())
    {
        // Runs the change list too if typing had altered the value, while the input is still
        // selected.
        set_value(mSelectedValue);
        set_isSelected(false);
    }
    else
        Submit();
}

void UIInput::UpdateLabel()
{
    if (label == nullptr)
        return;
    const cv::Str value = get_value();
    // A selected input shows its empty value, not the default text, so set_isSelected refreshes
    // the label both ways.
    label->set_text(value.Length() == 0 && !get_isSelected() ? defaultText : value);
}
}  // namespace NGUI
