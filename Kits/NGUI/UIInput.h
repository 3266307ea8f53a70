#pragma once
// The kit's text input: a value shown on its label (the default text while the value is empty),
// a caret, a length limit and two lists: the change list (`onChange`, every new value) and the
// submit list (`onSubmit`), both run with `current` set. Every value is cut to `characterLimit`
// UTF-16 units (0: no limit) without splitting a surrogate pair, and loses line breaks unless the
// input is multi-line. A click selects the input: on an engine object it opens the on-screen
// keyboard with the value (`VexraEngine.TouchScreenKeyboard`); each frame the keyboard's text
// becomes the value (cut as above), and when the keyboard is done the input is deselected: Done
// submits, Cancel puts back the value it had when selected. Without an engine object (tests) the
// keyboard is not opened and `Insert`, `Submit` and `RemoveSelection` stand for the typing.
// Main thread only.
#include <cstdint>

#include "Kits/Corvic/Collections.h"
#include "ScriptingAPI/ApplicationClasses.h"
#include "Kits/Corvic/String.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UILabel.h"

namespace NGUI
{
class UIInput : public VexraEngine::MonoBehaviour
{
public:
    // The input whose lists run (null outside one); the selected input (null: none).
    static UIInput* current;
    static UIInput* selection;

    UILabel* label = nullptr;
    cv::Str mValue;
    cv::Str defaultText;
    int32_t characterLimit = 0;
    bool multiLine = false;
    bool hideInput = false;
    int32_t keyboardType = 0;
    int32_t mCaret = 0;
    cv::Str mSelectedValue;
    VexraEngine::TouchScreenKeyboard* mKeyboard = nullptr;
    cv::List<EventDelegate*>* onChange = nullptr;
    cv::List<EventDelegate*>* onSubmit = nullptr;

    UIInput();
    cv::Str get_value() const { return cv::Str::IsNullOrEmpty(mValue) ? cv::Str(CV_LIT(u"")) : mValue; }
    // The value cut to the limit, the caret at its end, the label and the change list.
    void set_value(cv::Str value);
    int32_t get_caret() const { return mCaret; }
    // The caret, kept inside the value.
    void set_caret(int32_t position);
    bool get_isSelected() const { return selection == this; }
    void set_isSelected(bool selected);
    // Text typed at the caret: only as much as the limit leaves room for.
    void Insert(cv::Str text);
    // The unit before the caret (a pair as one).
    void RemoveSelection();
    // The submit list, then the input is deselected.
    void Submit();
    // The value as the input keeps it: line breaks gone unless multi-line, cut to the limit.
    cv::Str Validate(cv::Str text) const;
    void OnClick() { set_isSelected(true); }
    void OnDisable();
    void Update();
    void UpdateLabel();

    CV_CLASS(UIInput, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(label, mValue, defaultText, characterLimit, multiLine, hideInput, keyboardType),
             CV_NONSERIALIZED(mCaret, mSelectedValue, mKeyboard, onChange, onSubmit),
             CV_METHODS(get_value, set_value, get_caret, set_caret, get_isSelected, set_isSelected, Insert,
                        RemoveSelection, Submit, Validate, OnClick, OnDisable, Update, UpdateLabel));

private:
    void CloseKeyboard();
};
}  // namespace NGUI
