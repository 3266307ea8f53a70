#pragma once
// Popup 4, the dialogue presenter: story text in one of three panels (narration, the dialogue box,
// a plain panel), either one message (`SetupVariant2`, the popup 4 opener's call) or a script of
// lines stepped through on taps (`Setup`). An opener's message whose first argument is no texture
// (the guide hands its speaker's name there) hides the portrait; one with a texture shows it. The
// dialogue box has a portrait that slides in from the left or the right (its `LocalMoverA`: home
// (-/+400, 368), target (-/+300, 368), centred (0, 368)) and fades in (the material's kTintProperty
// from clear to white over 1 s), a name plate and a speech tail turned 180 degrees about the up
// axis for a left speaker. A text is split into pages at '|'; each page is typed by the label's
// kit typewriter (a label without one shows its page at once), shaken for style 1, or its kit
// tween replayed; a tap (`AdvancePage`) while typing shows
// the whole page, else shows the next page, asks a script for its next line, or closes popup 4
// (with a score shown only after the count-up, `AllowClose`). After the last page of a message
// with a score of 0 or more the result panel shows: the score counted from 0 over score x 0.03 s,
// the rank label stepped score / 10 times at equal intervals ("dialogue_rank_1" to "_5" by step), the sprite eased
// toward the rank colour; a score of 0 shows kNoScoreKey, -1 no panel.
//
// Placeholders: the player-name marker (kNameMarker; narration also kNarrationNameMarker, tested
// first) by `UserProfile::GetProfileText`, the preference marker by `GetPreferenceText`, the
// choice marker (messages only) by the localised "dialogue_choice_a" (profile number 0) or
// "dialogue_choice_b". Only the first kind found is replaced, but every occurrence of it. Profile texts come
// from the player (a name the server stores): they are escaped for the kit's markup
// (`NGUIText::EscapeSymbols`), so a name shows literally and cannot recolour, resize or link the
// dialogue.
//
// Script lines (`DialogueScriptLine`): a line id (texts "<id>_text" and "<id>_name"), a command
// word (kDialogueCommand, kNarrationCommand, kPlainCommand: a screen pulse first; any other shows
// nothing and waits a tap), a style word (kShakeStyle 1, kLeftStyle 2, kRightStyle 3, else 0), a
// portrait name (texture kPortraitFolder + name; the player-name marker picks "player_a" or "player_b"
// by profile number 0 or 1, kSceneMarker the start scene's name), a second text and a text size. The
// portrait slides and fades only on the first line and when it changes. Each dialogue line reports
// its portrait name and second text to the script's line callback.
//
// Bounds: a script keeps at most kMaxScriptLines lines, a text at most kMaxPages pages and a page
// at most kMaxPageLength characters; what is cut is logged once per text or script. Main thread
// only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
// One line of a story script (the story data's record; read-only here).
class DialogueScriptLine final : public System::Object
{
public:
    int32_t lineId = 0;
    cv::Str command;
    cv::Str style;
    cv::Str portrait;
    cv::Str secondText;
    int32_t textSize = 0;

    // The lines of a script text: one a line, fields separated by tabs in the order above (a
    // missing field empty or 0; a line id that reads as no number skips the line, logged). At
    // most DialoguePresenter::kMaxScriptLines lines; the rest are dropped with one log line.
    static cv::List<DialogueScriptLine*>* ParseScript(cv::Str text);
    CV_CLASS(DialogueScriptLine, System::Object,
             CV_NONSERIALIZED(lineId, command, style, portrait, secondText, textSize));
};

class DialoguePresenter final : public PopupScreenComponent
{
public:
    static constexpr int32_t kPopupId = 4;
    static constexpr const char16_t kNarrationName[] = u"NarrationPanel";
    static constexpr const char16_t kDialogueName[] = u"DialogueBox";
    static constexpr const char16_t kPlainName[] = u"PlainPanel";
    static constexpr const char16_t kResultName[] = u"ResultPanel";
    static constexpr const char16_t kPortraitName[] = u"Portrait";
    static constexpr const char16_t kTailName[] = u"SpeechTail";
    static constexpr const char16_t kNameMarker[] = u"{name}";
    static constexpr const char16_t kNarrationNameMarker[] = u"{Name}";
    static constexpr const char16_t kPreferenceMarker[] = u"{pref}";
    static constexpr const char16_t kChoiceMarker[] = u"{choice}";
    static constexpr const char16_t kSceneMarker[] = u"{scene}";
    static constexpr const char16_t kShakeStyle[] = u"shake";
    static constexpr const char16_t kLeftStyle[] = u"left";
    static constexpr const char16_t kRightStyle[] = u"right";
    static constexpr const char16_t kDialogueCommand[] = u"talk";
    static constexpr const char16_t kNarrationCommand[] = u"narrate";
    static constexpr const char16_t kPlainCommand[] = u"flash";
    static constexpr const char16_t kTextSuffix[] = u"_text";
    static constexpr const char16_t kNameSuffix[] = u"_name";
    static constexpr const char16_t kPortraitFolder[] = u"Dialogue/Portraits/";
    static constexpr const char16_t kNoScoreKey[] = u"dialogue_rank_none";
    static constexpr const char16_t kTintProperty[] = u"_TintColor";
    static constexpr int32_t kMaxScriptLines = 5000;
    static constexpr int32_t kMaxPages = 200;
    static constexpr int32_t kMaxPageLength = 4096;
    static constexpr float kSecondsPerPoint = 0.03f;

    VexraEngine::Transform* narrationPanel = nullptr;
    VexraEngine::Transform* dialogueBox = nullptr;
    VexraEngine::Transform* plainPanel = nullptr;
    VexraEngine::Transform* resultPanel = nullptr;
    VexraEngine::Transform* activePanel = nullptr;
    cv::Delegate<void()>* finishCallback = nullptr;
    cv::Delegate<void(cv::Str, cv::Str)>* lineCallback = nullptr;
    // A script's line callback: each dialogue line's portrait name and second text.
    cv::Delegate<void(cv::Str, cv::Str)>* scriptLineCallback = nullptr;
    // Entry 0 a side speaker's text width, entry 1 the centre's; positions: 0 left, 1 right, 2 centre.
    cv::Array<int32_t>* labelWidths = nullptr;
    cv::Array<Vector3f>* textPositions = nullptr;
    cv::Array<Vector3f>* tailPositions = nullptr;
    cv::Array<Vector3f>* namePositions = nullptr;
    bool scriptMode = false;
    bool finishNotified = false;
    cv::Str portraitName;
    float score = -1.0f;
    cv::List<cv::Str>* pages = nullptr;
    VexraEngine::Transform* nextArrow = nullptr;
    bool typing = false;
    VexraEngine::AudioClip* stepClip = nullptr;
    bool advanceRequested = false;
    bool closeAllowed = false;
    int32_t shownStyle = 0;

    DialoguePresenter();
    void Awake();
    void ReceiveCall(cv::Str call, cv::Array<System::Object*>* args) override;
    void Setup(cv::List<DialogueScriptLine*>* lines, cv::Delegate<void()>* onFinished,
               cv::Delegate<void(cv::Str, cv::Str)>* onLine);
    void SetupVariant2(VexraEngine::Texture* texture, cv::Str text, cv::Str name, int32_t size, int32_t style,
                       bool animate, cv::Delegate<void(cv::Str, cv::Str)>* callback, float value);
    void AdvancePage();
    void SkipPage();
    void OnPageTyped();
    void ResetPanels();
    void NotifyFinished();
    void AllowClose() { closeAllowed = true; }

    // The text with the placeholders replaced (narration: both player-name forms, then the
    // preference; a message: player name, preference, choice), profile texts escaped.
    static cv::Str ReplacePlaceholders(cv::Str text, bool narration);
    // Every occurrence of the marker replaced by the replacement; a text without the marker as it was.
    static cv::Str ReplaceMarker(cv::Str text, const char16_t* marker, cv::Str replacement);
    // The rank key of step k (0 and below key 1, 1 key 2, 2-3 key 3, 4-7 key 4, above 7 key 5).
    static cv::Str GetRankKey(int32_t step);
    static ColorRGBAf RankColour(float value);

    CV_CLASS(DialoguePresenter, PopupScreenComponent,
             CV_SERIALIZED(labelWidths, textPositions, tailPositions, namePositions, nextArrow, stepClip),
             CV_NONSERIALIZED(narrationPanel, dialogueBox, plainPanel, resultPanel, activePanel, finishCallback,
                              lineCallback, scriptLineCallback, scriptMode, finishNotified, portraitName, score, pages,
                              typing, advanceRequested, closeAllowed, shownStyle),
             CV_METHODS(Awake, AdvancePage, SkipPage, OnPageTyped, ResetPanels, NotifyFinished, AllowClose));

    // The coroutines' steps.
    class Steps
    {
    public:
        static cv::Coroutine Script(DialoguePresenter* presenter, cv::List<DialogueScriptLine*>* lines);
        static cv::Coroutine RankSteps(DialoguePresenter* presenter, int32_t steps, VexraEngine::Transform* particles,
                                       NGUI::UILabel* rankLabel, float duration);
        static cv::Coroutine ColourEase(NGUI::UISprite* sprite, ColorRGBAf colour, float duration);
        static cv::Coroutine PortraitFade(VexraEngine::Material* material);
    };

private:
    void SplitPages(cv::Str text);
    void ShowPage(VexraEngine::Transform* label, int32_t style, int32_t size);
    void ShowPanel(VexraEngine::Transform* shown);
    void ShowNarration(cv::Str text, int32_t style, int32_t size);
    void ShowPlainText(cv::Str text, int32_t style, int32_t size);
    void PlaceSpeaker(VexraEngine::Texture* texture, int32_t style, bool animate);
    // An opener's message: the portrait shown only when the message brings a picture.
    void ShowOpenerPortrait(bool shown);
    void HookTypewriters();
};

void RegisterDialogueClasses(cv::Image* image);
}  // namespace Game
