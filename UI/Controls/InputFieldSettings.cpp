// The input field's settings, content kinds, value setter and character filters.
#include <algorithm>
#include <string>

#include "Kits/Unicode/CaseMap.h"
#include "UI/Controls/InputField.h"
#include "UI/Core/ChangeSetter.h"
#include "UI/EventSystems/EventSystem.h"

namespace VexraEngine::UI
{
namespace
{
// Removed from every assigned value; and, on one line, the line breaks.
constexpr char16_t kStrippedAlways = u'\0';
// Both characters are removed, so "a", carriage return, line feed, "b" becomes "ab" on one line.
constexpr char16_t kStrippedOneLine[2] = {u'\n', u'\r'};
// Punctuation an e-mail address may hold besides the at sign and the point.
constexpr char16_t kEmailSpecials[] = u"!#$%&'*+-/=?^_`{|}~";

// ASCII only, so the letter-and-digit and e-mail filters refuse accented letters, which the name
// filter accepts.
bool IsAsciiLetter(char16_t c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z'); }
bool IsAsciiDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A letter's case from the one case table: +1 upper (it has a lower-case form), -1 lower (it has an
// upper-case form), 0 none.
int32_t FieldLetterCase(char16_t c)
{
    // 'A' gives 1, 'a' gives -1 and '5' gives 0.
    if (unicode::ToLowerInvariant(c) != c)
        return 1;
    return unicode::ToUpperInvariant(c) != c ? -1 : 0;
}

// Cased letters, the lower-case letters without an upper-case form of Latin-1 and Latin
// Extended-A, and the CJK ideographs, kana and Hangul syllables.
bool FieldIsLetter(char16_t c)
{
    return FieldLetterCase(c) != 0 || c == 0xAA || c == 0xBA || c == 0xDF || c == 0x138 || c == 0x149 ||
           (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3040 && c <= 0x30FF) || (c >= 0xAC00 && c <= 0xD7A3);
}
}  // namespace

// The view borrows the characters and does not copy them, so the caller must keep them alive and
// unmoved while it is used.
FilterText FilterText::Of(const char16_t* chars, int32_t length)
{
    FilterText text;
    text.head = chars;
    text.headLength = length;
    text.NoteAll(chars, length);
    return text;
}

// Adds to the marks already set, so InsertText can note the head and then the tail in one view.
void FilterText::NoteAll(const char16_t* chars, int32_t length)
{
    for (int32_t i = 0; i < length; ++i)
        Note(chars[i]);
}

// Marks are only ever turned on. They answer "is there one already" without a scan for each new
// character, but after a deletion a fresh view must be filled.
void FilterText::Note(char16_t c)
{
    hasApostrophe = hasApostrophe || c == u'\'';
    hasAtSign = hasAtSign || c == u'@';
    hasPoint = hasPoint || c == u'.';
}

void InputField::Construct()
{
    screenKeyboard = nullptr;
    textWidget = nullptr;
    hintGraphic = nullptr;
    contentKind = ContentKind::FreeText;
    inputType = EntryKind::Plain;
    asteriskChar = u'*';
    keyboardType = 0;
    lineMode = LineMode::OneLine;
    hideMobileInput = false;
    validation = CharFilter::NoFilter;
    // Zero means no limit; the checks on the limit apply only above zero.
    characterLimit = 0;
    onEditEnded = cv::New<EditEndEvent>();
    onValueChanged = cv::New<ValueChangeEvent>();
    onValidateInput = nullptr;
    cursorColor = ColorRGBAf(50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f);
    useCursorColor = false;
    selectionColor = ColorRGBAf(168.0f / 255.0f, 206.0f / 255.0f, 1.0f, 192.0f / 255.0f);
    textValue = CV_LIT(u"");
    cursorBlinkRate = 0.85f;
    cursorWidth = 1;
    isReadOnly = false;
    textBeforeEdit = CV_LIT(u"");
    // A single event object, which OnUpdateSelected refills for each queued event.
    eventBuffer = Event::Create();
    // The listeners are bound once and kept, because set_textWidget must remove from the old label
    // the same objects it added.
    geometryListenerCaret = cv::Bind<&InputField::OnGeometryDirtyCaret>(this);
    geometryListenerLabel = cv::Bind<&InputField::OnGeometryDirtyLabel>(this);
    materialListener = cv::Bind<&InputField::OnMaterialDirty>(this);
    Selectable::Construct();
    // The label is still null at this point, so nothing is set yet; set_textWidget applies the
    // wrap mode when a label comes.
    ApplyLineWrapMode();
}

void InputField::set_textValue(cv::Str value)
{
    // Assigning the same text raises no change and leaves the caret alone.
    if (value == textValue)
        return;
    std::u16string incoming;
    // A null value leaves this empty, and the field then stores an empty string.
    if (value.Get() != nullptr)
        incoming.assign(value.Chars(), static_cast<size_t>(value.Length()));
    const bool oneLine = lineMode == LineMode::OneLine;
    // Stripping comes before the limit, so removed characters do not use it up.
    incoming.erase(std::remove_if(incoming.begin(), incoming.end(),
                                  [oneLine](char16_t c) {
                                      return c == kStrippedAlways ||
                                             (oneLine && (c == kStrippedOneLine[0] || c == kStrippedOneLine[1]));
                                  }),
                   incoming.end());
    const int32_t length = static_cast<int32_t>(incoming.size());
    std::u16string result;
    if (FiltersInput())
    {
        // The limit caps how many characters are examined, not how many remain.
        textValue = CV_LIT(u"");
        // The caret stands at the end of the incoming text while the filter runs; the correction
        // below brings it back to what was really stored.
        anchorPos = focusPos = length;
        // With letters and digits allowed and a limit of 3, "a-bc" has "a-b" examined and "ab"
        // stored.
        const int32_t examined = characterLimit > 0 ? std::min(characterLimit, length) : length;
        result.reserve(static_cast<size_t>(examined));
        FilterText view;
        for (int32_t i = 0; i < examined; ++i)
        {
            view.head = result.data();
            view.headLength = static_cast<int32_t>(result.size());
            // Each character is judged at the end of the text accepted so far, as if it had been
            // typed there.
            const char16_t r = ValidateIn(view, view.headLength, incoming[static_cast<size_t>(i)]);
            if (r == 0)
                continue;
            result.push_back(r);
            view.Note(r);
        }
    }
    else
    {
        result = std::move(incoming);
        if (characterLimit > 0 && static_cast<int32_t>(result.size()) > characterLimit)
            result.resize(static_cast<size_t>(characterLimit));
    }
    textValue = cv::NewString(result.data(), static_cast<int32_t>(result.size()));
    // Keeps an open keyboard in step, so that FollowKeyboard does not take the old keyboard text
    // for new typing.
    if (cv::Ref<TouchScreenKeyboard>(screenKeyboard) != nullptr)
        screenKeyboard->set_text(textValue);
    // An anchor past the end takes the focus with it and drops the selection; a focus past the end
    // is pulled in alone and the anchor stays.
    const int32_t stored = TextLength();
    if (anchorPos > stored)
        anchorPos = focusPos = stored;
    else if (focusPos > stored)
        focusPos = stored;
    RaiseValueChanged();
    RebuildDisplayedText();
}

void InputField::set_textWidget(Text* value)
{
    Text* old = textWidget;
    // Storing the same label again stops here, so its listeners are not added twice.
    if (!ChangeSetter::StoreReference(textWidget, value))
        return;
    // Listeners are moved only while the field is active.
    if (IsActive())
    {
        // The dirty listeners follow the text the field shows.
        if (cv::Ref<Text>(old) != nullptr)
        {
            // The old label must let go first; otherwise its changes would keep calling this
            // field.
            old->RemoveGeometryDirtyListener(geometryListenerCaret);
            old->RemoveGeometryDirtyListener(geometryListenerLabel);
            old->RemoveMaterialDirtyListener(materialListener);
        }
        if (cv::Ref<Text>(textWidget) != nullptr)
        {
            textWidget->AddGeometryDirtyListener(geometryListenerCaret);
            textWidget->AddGeometryDirtyListener(geometryListenerLabel);
            textWidget->AddMaterialDirtyListener(materialListener);
        }
    }
    // A new label knows nothing of the line mode, so the wrap setting is applied to it.
    ApplyLineWrapMode();
}

void InputField::set_hintGraphic(Graphic* value) { ChangeSetter::StoreReference(hintGraphic, value); }

void InputField::set_contentKind(ContentKind value)
{
    // Choosing a kind overwrites the input type, the keyboard and the filter from its preset, and
    // for some kinds the line mode.
    if (ChangeSetter::StoreValue(contentKind, value))
        ApplyContentKind();
}

void InputField::set_lineMode(LineMode value)
{
    if (!ChangeSetter::StoreValue(lineMode, value))
        return;
    // The two named kinds leave the line mode open in their presets, so changing it does not
    // contradict them. Any other preset kind becomes UserDefined.
    SwitchToUserDefinedUnless(ContentKind::FreeText, ContentKind::CorrectedText);
    ApplyLineWrapMode();
}

void InputField::set_inputType(EntryKind value)
{
    // Each preset fixes the input type, so setting it by hand means the field no longer matches
    // its kind. The keyboard and filter setters follow the same rule.
    if (ChangeSetter::StoreValue(inputType, value))
        SwitchToUserDefined();
}

void InputField::set_keyboardType(int32_t value)
{
    if (ChangeSetter::StoreValue(keyboardType, value))
        SwitchToUserDefined();
}

void InputField::set_validation(CharFilter value)
{
    if (ChangeSetter::StoreValue(validation, value))
        SwitchToUserDefined();
}

void InputField::set_asteriskChar(char16_t value)
{
    if (ChangeSetter::StoreValue(asteriskChar, value))
        RebuildDisplayedText();
}

void InputField::set_characterLimit(int32_t value)
{
    // A negative limit becomes 0, no limit. The stored text is not cut here; the limit acts on
    // later input and assignments.
    if (ChangeSetter::StoreValue(characterLimit, std::max(0, value)))
        RebuildDisplayedText();
}

void InputField::set_cursorBlinkRate(float value)
{
    // A new rate matters to the blinking only during an edit.
    if (ChangeSetter::StoreValue(cursorBlinkRate, value) && isEditing)
        EnsureBlinking();
}

void InputField::set_cursorWidth(int32_t value)
{
    if (ChangeSetter::StoreValue(cursorWidth, value))
        RequestCaretRedraw();
}

void InputField::set_cursorColor(ColorRGBAf value)
{
    if (ChangeSetter::StoreColor(cursorColor, value))
        RequestCaretRedraw();
}

void InputField::set_useCursorColor(bool value)
{
    if (ChangeSetter::StoreValue(useCursorColor, value))
        RequestCaretRedraw();
}

void InputField::set_selectionColor(ColorRGBAf value)
{
    if (ChangeSetter::StoreColor(selectionColor, value))
        RequestCaretRedraw();
}

// The stored choice counts only on the listed platforms; on the others the answer is true whatever
// was set.
bool InputField::get_hidesMobileInput()
{
    switch (static_cast<int32_t>(Application::get_platform()))
    {
    case 8:
    case 11:
    case 23:
    case 31:
        return hideMobileInput;
    default:
        return true;
    }
}

void InputField::set_hidesMobileInput(bool value) { ChangeSetter::StoreValue(hideMobileInput, value); }

void InputField::set_onEditEnded(EditEndEvent* value) { onEditEnded = value; }
void InputField::set_onValueChanged(ValueChangeEvent* value) { onValueChanged = value; }
void InputField::set_onValidateInput(CharValidator* value) { onValidateInput = value; }

// OnSelect asks this: on platform 31, selecting the field does not start an edit.
bool InputField::get_beginsOnSelect() { return static_cast<int32_t>(Application::get_platform()) != 31; }

// Null means that there is no event system or no active module, and callers then use the global
// Input.
EventSystems::InputSource* InputField::ActiveInputSource()
{
    EventSystems::EventSystem* system = EventSystems::EventSystem::get_ActiveSystem();
    if (cv::Ref<EventSystems::EventSystem>(system) == nullptr ||
        cv::Ref<EventSystems::InputModuleBase>(system->get_activeModule()) == nullptr)
        return nullptr;
    return system->get_activeModule()->get_inputSource();
}

cv::Str InputField::CompositionText()
{
    if (EventSystems::InputSource* source = ActiveInputSource())
        return source->get_compositionString();
    return Input::get_compositionString();
}

int32_t InputField::CompositionLength()
{
    const cv::Str composition = CompositionText();
    return composition.IsNull() ? 0 : composition.Length();
}

// Ignored while text is being composed, so the caret is not moved away during the composition.
// Otherwise the value is clamped to the text.
void InputField::set_anchorIndex(int32_t value)
{
    if (CompositionLength() > 0)
        return;
    anchorPos = ClampPosition(value);
}

void InputField::set_focusIndex(int32_t value)
{
    if (CompositionLength() > 0)
        return;
    focusPos = ClampPosition(value);
}

// Both ends get the same value, which leaves a caret without a selection; during a composition
// both setters ignore it.
void InputField::set_cursorIndex(int32_t value)
{
    set_anchorIndex(value);
    set_focusIndex(value);
}

int32_t InputField::TextLength() const { return textValue.IsNull() ? 0 : textValue.Length(); }

// The text's length itself is allowed, as the caret may stand after the last character. Code that
// reads a character must therefore check for less than the length.
int32_t InputField::ClampPosition(int32_t position) const { return std::clamp(position, 0, TextLength()); }

// Writes the fields directly. Going through their setters would call SwitchToUserDefined and lose
// the kind that was just chosen.
void InputField::ApplyContentKind()
{
    struct Preset
    {
        bool oneLine;
        EntryKind input;
        int32_t keyboard;
        CharFilter filter;
    };
    // The kind's numeric value picks the row, so the rows must stay in the order of ContentKind.
    static constexpr Preset kPresets[] = {
        {false, EntryKind::Plain, 0, CharFilter::NoFilter},         {false, EntryKind::AutoCorrected, 0, CharFilter::NoFilter},
        {true, EntryKind::Plain, 4, CharFilter::IntegerChars},      {true, EntryKind::Plain, 2, CharFilter::DecimalChars},
        {true, EntryKind::Plain, 1, CharFilter::LettersDigits},     {true, EntryKind::Plain, 6, CharFilter::NameChars},
        {true, EntryKind::Plain, 7, CharFilter::EmailChars},        {true, EntryKind::Masked, 0, CharFilter::NoFilter},
        {true, EntryKind::Masked, 4, CharFilter::IntegerChars},
    };
    const int32_t kind = static_cast<int32_t>(contentKind);
    // A kind without a row keeps the current settings and only has the wrap mode applied.
    if (kind >= 0 && kind < static_cast<int32_t>(sizeof(kPresets) / sizeof(kPresets[0])))
    {
        const Preset& preset = kPresets[kind];
        // The first two kinds do not force one line; they leave the line mode as it is.
        if (preset.oneLine)
            lineMode = LineMode::OneLine;
        inputType = preset.input;
        keyboardType = preset.keyboard;
        validation = preset.filter;
    }
    ApplyLineWrapMode();
}

void InputField::SwitchToUserDefined()
{
    // This comes back through set_contentKind and ApplyContentKind, which call none of the
    // switching setters, so it cannot loop.
    if (contentKind != ContentKind::UserDefined)
        set_contentKind(ContentKind::UserDefined);
}

void InputField::SwitchToUserDefinedUnless(ContentKind first, ContentKind second)
{
    if (contentKind == ContentKind::UserDefined || contentKind == first || contentKind == second)
        return;
    SwitchToUserDefined();
}

void InputField::ApplyLineWrapMode()
{
    if (cv::Ref<Text>(textWidget) != nullptr)
        textWidget->set_horizontalWrap(get_isMultiLine() ? 0 : 1);
}

void InputField::RaiseValueChanged()
{
    // Listeners receive the stored value, so callers must write textValue before raising.
    if (onValueChanged != nullptr)
        onValueChanged->Invoke(textValue);
}

void InputField::RaiseEditEnded()
{
    if (onEditEnded != nullptr)
        onEditEnded->Invoke(textValue);
}

char16_t InputField::FilterChar(cv::Str text, int32_t index, char16_t ch)
{
    // Null text is filtered as empty. Otherwise the view is built with a full scan of the text;
    // loops over many characters keep one view and call ValidateIn instead.
    if (text.IsNull())
        return FilterCharIn(FilterText(), index, ch);
    return FilterCharIn(FilterText::Of(text.Chars(), text.Length()), index, ch);
}

char16_t InputField::ValidateIn(const FilterText& text, int32_t index, char16_t ch)
{
    // A validator set by the user replaces the built-in filter entirely. It needs a real string,
    // so head and tail are joined for every character it judges.
    if (onValidateInput != nullptr)
        return onValidateInput->Invoke(
            cv::ConcatParts({cv::TextPart(text.head, text.headLength), cv::TextPart(text.tail, text.tailLength)}), index,
            ch);
    if (validation != CharFilter::NoFilter)
        return FilterCharIn(text, index, ch);
    return ch;
}

// Returns the character as it is, in another case, or zero to refuse it. A disabled field lets
// everything through.
char16_t InputField::FilterCharIn(const FilterText& text, int32_t index, char16_t ch)
{
    if (validation == CharFilter::NoFilter || !get_enabled())
        return ch;
    const int32_t length = text.Length();
    auto at = [&text](int32_t i) { return text.At(i); };
    switch (validation)
    {
    case CharFilter::IntegerChars:
    case CharFilter::DecimalChars:
    {
        const int32_t anchor = get_anchorIndex();
        const int32_t focus = get_focusIndex();
        const bool startsWithMinus = text.At(0) == u'-';
        const bool blocked = index == 0 && startsWithMinus;
        const bool minusSelected = startsWithMinus && ((anchor == 0 && focus > 0) || (focus == 0 && anchor > 0));
        const bool touchesStart = anchor == 0 || focus == 0;
        // Nothing may go in front of a leading minus unless the selection covers it. In "-5" with
        // the caret at 0, "3" is refused; with the minus selected, it is accepted and replaces it.
        if (blocked && !minusSelected)
            return 0;
        if (IsAsciiDigit(ch))
            return ch;
        // One point at most, and only in the decimal filter.
        if (ch == u'.')
            return validation == CharFilter::DecimalChars && !text.hasPoint ? ch : char16_t(0);
        if (ch == u'-')
            return index == 0 || touchesStart ? ch : char16_t(0);
        return 0;
    }
    case CharFilter::LettersDigits:
        return IsAsciiLetter(ch) || IsAsciiDigit(ch) ? ch : char16_t(0);
    case CharFilter::NameChars:
    {
        const char16_t previous = index > 0 ? at(index - 1) : char16_t(0);
        const bool afterBreak = index > 0 && (previous == u' ' || previous == u'\'');
        if (FieldIsLetter(ch))
        {
            const int32_t letterCase = FieldLetterCase(ch);
            // A word's first letter is made a capital and the letters after it small: "john SMITH"
            // becomes "John Smith". After an apostrophe the case stays as typed, so both "O'neil"
            // and "O'Neil" are possible.
            if (letterCase < 0 && (index == 0 || previous == u' '))
                return unicode::ToUpperInvariant(ch);
            if (letterCase > 0 && index > 0 && previous != u' ' && previous != u'\'')
                return unicode::ToLowerInvariant(ch);
            return ch;
        }
        if (ch == u'\'' || ch == u' ')
        {
            // One apostrophe in the whole text, and no space or apostrophe directly after another.
            if (ch == u'\'' && text.hasApostrophe)
                return 0;
            if (afterBreak)
                return 0;
            if (index >= length)
                return ch;
            // The character now at the index will follow the inserted one, so it must not be a
            // space or an apostrophe either.
            const char16_t next = at(index);
            return next == u' ' || next == u'\'' ? char16_t(0) : ch;
        }
        return 0;
    }
    case CharFilter::EmailChars:
    {
        if (IsAsciiLetter(ch) || IsAsciiDigit(ch))
            return ch;
        if (ch == u'@' && !text.hasAtSign)
            return ch;
        // The zero check and the "- 1" keep the array's terminator from counting as a permitted
        // character.
        if (ch != 0 && std::char_traits<char16_t>::find(kEmailSpecials, sizeof(kEmailSpecials) / 2 - 1, ch) != nullptr)
            return ch;
        if (ch == u'.')
        {
            // Empty text returns here, since the clamps below need at least one character.
            if (length == 0)
                return ch;
            // At the end of the text both indices clamp to the last character: after "a.", index 2
            // becomes 1, finds the point and refuses another.
            const char16_t here = at(std::clamp(index, 0, length - 1));
            const char16_t next = at(std::clamp(index + 1, 0, length - 1));
            return here == u'.' || next == u'.' ? char16_t(0) : ch;
        }
        return 0;
    }
    default:
        return 0;
    }
}

// Chooses between the two editing paths: the on-screen keyboard followed in LateUpdate, or key
// events typed through HandleKey.
bool InputField::KeyboardSupported() { return TouchScreenKeyboard::IsSupportedHere(); }

cv::Str InputField::get_clipboardText() { return GUIUtility::get_systemCopyBuffer(); }
void InputField::set_clipboardText(cv::Str value) { GUIUtility::set_systemCopyBuffer(value); }
}  // namespace VexraEngine::UI
