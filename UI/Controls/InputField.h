#pragma once
// The text entry control (menu "UI/Input Field", order 31): a selectable that edits textValue and
// shows it through a separate Text, with a caret and a selection drawn as a mesh of its own on a
// caret object beside the text, keys from the GUI event queue or the on-screen keyboard, the
// system clipboard, pointer placement and drag selection.
//
//     field->set_textWidget(label);
//     field->set_contentKind(ContentKind::MailAddress);   // one line, the e-mail filter
//     field->get_onEditEnded()->AddListener(EditEndEvent::Action::FromLambda([](cv::Str text) { ... }));
//
// - Content kinds preset lineMode, inputType, keyboardType and validation (ApplyContentKind);
//   changing one of those by hand turns the kind into UserDefined.
// - The value setter drops line breaks in OneLine, runs every character through onValidateInput
//   (else the validation filter, FilterChar), cuts to characterLimit, and raises onValueChanged;
//   the same text again raises nothing. A filter result of 0 drops the character.
// - anchorPos and focusPos index textValue (equal: the caret); focusPos is the end a selection
//   extends. While editing, the shown text is a window (visibleStart..visibleEnd) that scrolls to
//   keep the caret in view: per character on one line, per whole line in the multi-line modes.
// - Editing begins in the late update after a click, a submit or BeginEditing; where the on-screen
//   keyboard is supported (TouchScreenKeyboard::IsSupportedHere) its text is the master, else keys
//   arrive through UpdateSelected. Escape (or the keyboard's cancel) restores the text of the
//   edit's start: onValueChanged, then onEditEnded.
// - A read-only field allows caret moves, selection and copy only; copy and cut of a Masked field
//   put empty text on the clipboard.
// - Pasted and keyboard text of any length is filtered in one pass over a native buffer and stops
//   at the limit; a paste raises onValueChanged once.
#include <cstdint>
#include <string>

#include "ScriptingAPI/ComponentMenuAttribute.h"
#include "ScriptingAPI/UIClasses.h"
#include "ScriptingAPI/ApplicationClasses.h"
#include "ScriptingAPI/YieldInstructions.h"
#include "UI/Controls/Selectable.h"
#include "UI/Core/CanvasRebuildQueue.h"
#include "UI/Core/TypedEvents.h"
#include "UI/EventSystems/InputSource.h"
#include "UI/Graphics/Text.h"
#include "UI/Layout/LayoutQueries.h"

namespace VexraEngine::UI
{
class InputField;

enum class ContentKind : int32_t
{
    FreeText = 0,
    CorrectedText = 1,
    WholeNumber = 2,
    FractionNumber = 3,
    LettersAndDigits = 4,
    PersonName = 5,
    MailAddress = 6,
    HiddenText = 7,
    NumericPin = 8,
    UserDefined = 9,
};
CV_ENUM(ContentKind)

enum class LineMode : int32_t
{
    OneLine = 0,
    ManyLinesSubmit = 1,
    ManyLinesNewline = 2,
};
CV_ENUM(LineMode)

enum class EntryKind : int32_t
{
    Plain = 0,
    AutoCorrected = 1,
    Masked = 2,
};
CV_ENUM(EntryKind)

enum class CharFilter : int32_t
{
    NoFilter = 0,
    IntegerChars = 1,
    DecimalChars = 2,
    LettersDigits = 3,
    NameChars = 4,
    EmailChars = 5,
};
CV_ENUM(CharFilter)

enum class EditOutcome : int32_t
{
    KeepEditing = 0,
    FinishEditing = 1,
};
CV_ENUM(EditOutcome)

// (text, index, character) -> the character to insert at index, 0 to reject it.
using CharValidator = cv::Delegate<char16_t(cv::Str, int32_t, char16_t)>;

class EditEndEvent final : public Events::VexraEvent1<cv::Str>
{
public:
    CV_CLASS(EditEndEvent, Events::VexraEvent1<cv::Str>);
};

class ValueChangeEvent final : public Events::VexraEvent1<cv::Str>
{
public:
    CV_CLASS(ValueChangeEvent, Events::VexraEvent1<cv::Str>);
};

// The text a filter sees: a head and a tail (the characters before and after an insertion point,
// so that a long paste appends to the head rather than inserting into one string) and which of the
// searched characters it holds (kept by the one-pass filters as they append, so no character is
// searched for twice).
struct FilterText
{
    const char16_t* head = nullptr;
    int32_t headLength = 0;
    const char16_t* tail = nullptr;
    int32_t tailLength = 0;
    bool hasApostrophe = false;
    bool hasAtSign = false;
    bool hasPoint = false;

    static FilterText Of(const char16_t* chars, int32_t length);
    int32_t Length() const { return headLength + tailLength; }
    // The character at i, 0 outside the text.
    char16_t At(int32_t i) const
    {
        if (i < 0)
            return 0;
        if (i < headLength)
            return head[i];
        i -= headLength;
        return i < tailLength ? tail[i] : char16_t(0);
    }
    void Note(char16_t c);
    void NoteAll(const char16_t* chars, int32_t length);
};

// The caret blink: shows the caret at once, then each frame while editing at a positive rate the
// phase of unscaled time since the blink's start. Not restartable.
class CaretBlinkRun final : public System::Object, public System::Collections::IEnumerator
{
public:
    InputField* owner = nullptr;
    System::Object* current = nullptr;
    // 0 not started, 1 blinking, -1 finished.
    int32_t state = 0;

    System::Object* CvObject() noexcept override { return this; }
    bool MoveNext() override;
    System::Object* get_Current() override { return current; }
    [[noreturn]] void Reset() override;
    CV_CLASS(CaretBlinkRun, System::Object, CV_NONSERIALIZED(owner, current, state),
             CV_INTERFACES(System::Collections::IEnumerator), CV_METHODS(MoveNext, get_Current, Reset));
};

// Moves the selection's focus toward a pointer dragged outside the text, one step every 0.1 s of
// real time in the multi-line modes, 0.05 s on one line. Not restartable.
class DragScrollRun final : public System::Object, public System::Collections::IEnumerator
{
public:
    InputField* owner = nullptr;
    EventSystems::PointerData* pointer = nullptr;
    System::Object* current = nullptr;
    int32_t state = 0;

    System::Object* CvObject() noexcept override { return this; }
    bool MoveNext() override;
    System::Object* get_Current() override { return current; }
    [[noreturn]] void Reset() override;
    CV_CLASS(DragScrollRun, System::Object, CV_NONSERIALIZED(owner, pointer, current, state),
             CV_INTERFACES(System::Collections::IEnumerator), CV_METHODS(MoveNext, get_Current, Reset));
};

class InputField : public Selectable,
                   public EventSystems::IUpdateSelectedReceiver,
                   public EventSystems::IBeginDragReceiver,
                   public EventSystems::IDragReceiver,
                   public EventSystems::IEndDragReceiver,
                   public EventSystems::IPointerClickReceiver,
                   public EventSystems::ISubmitReceiver,
                   public ICanvasRebuildTarget,
                   public ILayoutSizeSource
{
public:
    // Run-time: the keyboard of this edit.
    TouchScreenKeyboard* screenKeyboard = nullptr;
    // Settings.
    Text* textWidget = nullptr;
    Graphic* hintGraphic = nullptr;
    ContentKind contentKind = ContentKind::FreeText;
    EntryKind inputType = EntryKind::Plain;
    char16_t asteriskChar = u'*';
    int32_t keyboardType = 0;
    LineMode lineMode = LineMode::OneLine;
    bool hideMobileInput = false;
    CharFilter validation = CharFilter::NoFilter;
    int32_t characterLimit = 0;
    EditEndEvent* onEditEnded = nullptr;
    ValueChangeEvent* onValueChanged = nullptr;
    CharValidator* onValidateInput = nullptr;
    ColorRGBAf cursorColor{50.0f / 255.0f, 50.0f / 255.0f, 50.0f / 255.0f, 1.0f};
    bool useCursorColor = false;
    ColorRGBAf selectionColor{168.0f / 255.0f, 206.0f / 255.0f, 1.0f, 192.0f / 255.0f};
    cv::Str textValue;
    float cursorBlinkRate = 0.85f;
    int32_t cursorWidth = 1;
    bool isReadOnly = false;
    // Run-time.
    int32_t anchorPos = 0;
    int32_t focusPos = 0;
    RectTransform* caretRect = nullptr;
    cv::Array<UIVertex>* caretQuad = nullptr;
    TextGenerator* measureGenerator = nullptr;
    CanvasRenderer* caretRenderer = nullptr;
    bool labelUpdateGuard = false;
    Mesh* caretMesh = nullptr;
    bool isEditing = false;
    bool beginEditPending = false;
    bool dragActive = false;
    bool dragOutside = false;
    bool caretShown = false;
    Coroutine* blinkContinuation = nullptr;
    float blinkStartTime = 0.0f;
    int32_t visibleStart = 0;
    int32_t visibleEnd = 0;
    Coroutine* dragContinuation = nullptr;
    cv::Str textBeforeEdit;
    bool editCancelled = false;
    bool pressFeedbackDone = false;
    Event* eventBuffer = nullptr;
    Graphic::DirtyListener* geometryListenerCaret = nullptr;
    Graphic::DirtyListener* geometryListenerLabel = nullptr;
    Graphic::DirtyListener* materialListener = nullptr;

    // The six characters that end words for word-wise caret moves.
    static constexpr char16_t kWordSeparators[6] = {u' ', u'.', u',', u'\t', u'\r', u'\n'};

    void Construct();
    System::Object* CvObject() noexcept override { return this; }

    // --- Settings ---------------------------------------------------------------------------
    cv::Str get_textValue() const { return textValue; }
    void set_textValue(cv::Str value);
    Text* get_textWidget() const { return textWidget; }
    void set_textWidget(Text* value);
    Graphic* get_hintGraphic() const { return hintGraphic; }
    void set_hintGraphic(Graphic* value);
    ContentKind get_contentKind() const { return contentKind; }
    void set_contentKind(ContentKind value);
    LineMode get_lineMode() const { return lineMode; }
    void set_lineMode(LineMode value);
    EntryKind get_inputType() const { return inputType; }
    void set_inputType(EntryKind value);
    int32_t get_keyboardType() const { return keyboardType; }
    void set_keyboardType(int32_t value);
    CharFilter get_validation() const { return validation; }
    void set_validation(CharFilter value);
    char16_t get_asteriskChar() const { return asteriskChar; }
    void set_asteriskChar(char16_t value);
    int32_t get_characterLimit() const { return characterLimit; }
    void set_characterLimit(int32_t value);
    float get_cursorBlinkRate() const { return cursorBlinkRate; }
    void set_cursorBlinkRate(float value);
    int32_t get_cursorWidth() const { return cursorWidth; }
    void set_cursorWidth(int32_t value);
    ColorRGBAf get_cursorColor() const { return cursorColor; }
    void set_cursorColor(ColorRGBAf value);
    bool get_useCursorColor() const { return useCursorColor; }
    void set_useCursorColor(bool value);
    ColorRGBAf get_selectionColor() const { return selectionColor; }
    void set_selectionColor(ColorRGBAf value);
    bool get_hidesMobileInput();
    void set_hidesMobileInput(bool value);
    bool get_isReadOnly() const { return isReadOnly; }
    void set_isReadOnly(bool value) { isReadOnly = value; }
    EditEndEvent* get_onEditEnded() const { return onEditEnded; }
    void set_onEditEnded(EditEndEvent* value);
    ValueChangeEvent* get_onValueChanged() const { return onValueChanged; }
    void set_onValueChanged(ValueChangeEvent* value);
    // Obsolete alias: "onValueChange has been renamed to onValueChanged".
    ValueChangeEvent* get_onValueChange() const { return onValueChanged; }
    void set_onValueChange(ValueChangeEvent* value) { set_onValueChanged(value); }
    CharValidator* get_onValidateInput() const { return onValidateInput; }
    void set_onValidateInput(CharValidator* value);

    bool get_isEditing() const { return isEditing; }
    bool get_editCancelled() const { return editCancelled; }
    bool get_isMultiLine() const { return lineMode != LineMode::OneLine; }
    bool get_beginsOnSelect();
    // The active event system's input source, or none.
    static EventSystems::InputSource* ActiveInputSource();
    // The input source's composition (IME) text, else the engine's.
    cv::Str CompositionText();
    int32_t CompositionLength();
    int32_t get_anchorIndex() { return anchorPos + CompositionLength(); }
    void set_anchorIndex(int32_t value);
    int32_t get_focusIndex() { return focusPos + CompositionLength(); }
    void set_focusIndex(int32_t value);
    int32_t get_cursorIndex() { return focusPos + CompositionLength(); }
    void set_cursorIndex(int32_t value);
    int32_t ClampPosition(int32_t position) const;
    int32_t TextLength() const;
    bool HasSelection() { return get_anchorIndex() != get_focusIndex(); }

    void ApplyContentKind();
    void SwitchToUserDefined();
    void SwitchToUserDefinedUnless(ContentKind first, ContentKind second);
    void ApplyLineWrapMode();
    void RaiseValueChanged();
    void RaiseEditEnded();
    // The validation filter: the character to insert at index of text, 0 to reject it.
    char16_t FilterChar(cv::Str text, int32_t index, char16_t ch);
    char16_t FilterCharIn(const FilterText& text, int32_t index, char16_t ch);
    // onValidateInput when set, else the validation filter (none: the character as it is).
    char16_t ValidateIn(const FilterText& text, int32_t index, char16_t ch);
    bool FiltersInput() const { return onValidateInput != nullptr || validation != CharFilter::NoFilter; }
    // Whether the on-screen keyboard edits this field (the platform has one).
    static bool KeyboardSupported();
    static cv::Str get_clipboardText();
    static void set_clipboardText(cv::Str value);

    // --- Drawing ----------------------------------------------------------------------------
    void RefreshLabel() { RebuildDisplayedText(); }
    void RebuildDisplayedText();
    void RequestCaretRedraw();
    void RefreshCaretMaterial();
    int32_t IndexAtPoint(Vector2f local);
    int32_t LineAtPoint(Vector2f local, TextGenerator* generator);
    static int32_t LineFirstIndex(TextGenerator* generator, int32_t line);
    static int32_t LineLastIndex(TextGenerator* generator, int32_t line);
    static int32_t LineOfIndex(TextGenerator* generator, int32_t position);
    // Obsolete: "This function is no longer used. Please use
    // RectTransformUtility.ScreenPointToLocalPointInRectangle() instead."
    Vector2f ScreenPointToLocal(Vector2f screen);
    void ScrollToIndex(int32_t position);
    void RedrawCaret();
    void AlignCaretRect();
    void BuildCaretMesh(Mesh* mesh);
    void AddCaretQuad(VertexHelper* builder, Vector2f offset);
    void AddSelectionQuads(VertexHelper* builder, Vector2f offset);
    void CreateCaretQuad();
    void RestartBlink();
    void EnsureBlinking();
    void OnGeometryDirtyCaret() { RequestCaretRedraw(); }
    void OnGeometryDirtyLabel() { RebuildDisplayedText(); }
    void OnMaterialDirty() { RefreshCaretMaterial(); }

    void Rebuild(RebuildStage stage) override;
    Transform* GetTransform() override { return get_transform(); }
    void LayoutRebuildDone() override {}
    void GraphicRebuildDone() override {}
    bool WasDestroyed() override { return UIComponentBase::WasDestroyed(); }

    void ComputeInputHorizontal() override {}
    void ComputeInputVertical() override {}
    float GetWidthMin() override { return 0.0f; }
    float GetWidthPreferred() override;
    float GetWidthFlexible() override { return -1.0f; }
    float GetHeightMin() override { return 0.0f; }
    float GetHeightPreferred() override;
    float GetHeightFlexible() override { return -1.0f; }
    int32_t GetPriority() override { return 1; }

    // --- Editing ----------------------------------------------------------------------------
    void BeginEditing();
    void BeginEditingNow();
    void EndEditing();
    EditOutcome HandleEvent(Event* event) { return HandleKey(event); }
    EditOutcome HandleKey(Event* event);
    void SelectEverything();
    void CaretToStart(bool extend);
    void CaretToEnd(bool extend);
    void StepUp(bool extend) { StepUp(extend, true); }
    void StepDown(bool extend) { StepDown(extend, true); }
    void StepUp(bool extend, bool toFirst);
    void StepDown(bool extend, bool toLast);
    void StepLeft(bool extend, bool word);
    void StepRight(bool extend, bool word);
    int32_t NextWordStart();
    int32_t PreviousWordStart();
    int32_t IndexOnLineAbove(int32_t position, bool toFirst);
    int32_t IndexOnLineBelow(int32_t position, bool toLast);
    void TypeChar(char16_t c);
    void InsertAtCaret(char16_t c);
    void InsertText(cv::Str text);
    void DeleteBackward();
    void DeleteForward();
    void DeleteSelection();
    cv::Str SelectedText();
    bool CanDisplayChar(char16_t c);
    bool CanDrag(EventSystems::PointerData* data);
    void SyncSelectionFromKeyboard();
    void FollowKeyboard();

    void OnUpdateSelected(EventSystems::SystemEventData* data) override;
    void OnBeginDrag(EventSystems::PointerData* data) override;
    void OnDrag(EventSystems::PointerData* data) override;
    void OnEndDrag(EventSystems::PointerData* data) override;
    void OnPointerClick(EventSystems::PointerData* data) override;
    void OnSubmit(EventSystems::SystemEventData* data) override;
    void OnPointerDown(EventSystems::PointerData* data) override;
    void OnSelect(EventSystems::SystemEventData* data) override;
    void OnDeselect(EventSystems::SystemEventData* data) override;
    void ApplyStateTransition(SelectableState state, bool instant) override;

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate();

    CV_CLASS(InputField, Selectable, CV_NONSERIALIZED(screenKeyboard),
             CV_FIELD(textWidget, {cv::kFieldAttrPublic, "text"}), CV_SERIALIZED(hintGraphic, contentKind),
             CV_FIELD(inputType, {cv::kFieldAttrPublic, "inputType"}),
             CV_FIELD(asteriskChar, {cv::kFieldAttrPublic, "asteriskChar"}),
             CV_FIELD(keyboardType, {cv::kFieldAttrPublic, "keyboardType"}), CV_SERIALIZED(lineMode),
             CV_FIELD(hideMobileInput, {cv::kFieldAttrPublic, "hideMobileInput"}),
             CV_FIELD(validation, {cv::kFieldAttrPublic, "validation"}),
             CV_FIELD(characterLimit, {cv::kFieldAttrPublic, "characterLimit"}),
             CV_FIELD(onEditEnded, {cv::kFieldAttrPublic, "m_EndEdit"}),
             CV_FIELD(onValueChanged, {cv::kFieldAttrPublic, "m_OnValueChange"}), CV_NONSERIALIZED(onValidateInput),
             CV_SERIALIZED(cursorColor, useCursorColor),
             CV_FIELD(selectionColor, {cv::kFieldAttrPublic, "selectionColor"}),
             CV_FIELD(textValue, {cv::kFieldAttrPublic, "mValue"}),
             CV_SERIALIZED(cursorBlinkRate, cursorWidth, isReadOnly),
             CV_NONSERIALIZED(anchorPos, focusPos, caretRect, caretQuad, measureGenerator, caretRenderer,
                              labelUpdateGuard, caretMesh, isEditing, beginEditPending, dragActive, dragOutside),
             CV_NONSERIALIZED(caretShown, blinkContinuation, blinkStartTime, visibleStart, visibleEnd,
                              dragContinuation, textBeforeEdit, editCancelled, pressFeedbackDone, eventBuffer),
             CV_NONSERIALIZED(geometryListenerCaret, geometryListenerLabel, materialListener),
             CV_METHOD_AS(Construct, ".ctor"),
             CV_METHODS(OnGeometryDirtyCaret, OnGeometryDirtyLabel, OnMaterialDirty, SelectEverything, RefreshLabel),
             CV_INTERFACES(EventSystems::IUpdateSelectedReceiver, EventSystems::IBeginDragReceiver,
                           EventSystems::IDragReceiver, EventSystems::IEndDragReceiver,
                           EventSystems::IPointerClickReceiver, EventSystems::ISubmitReceiver, ICanvasRebuildTarget,
                           ILayoutSizeSource),
             VEXRA_COMPONENT_MENU("UI/Input Field", 31));
};
}  // namespace VexraEngine::UI
