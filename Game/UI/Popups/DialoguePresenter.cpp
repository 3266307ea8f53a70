/*
 * Shows dialogue text page by page in one of three panels, either for a single opener's message or
 * for a whole script. Both ways meet in the same steps: markers are replaced where the panel
 * allows it, `SplitPages` fills `pages`, `ShowPage` shows the first one, and `OnPageTyped` clears
 * `typing` when it stands whole. `AdvancePage` then takes the next page, raises `advanceRequested`
 * for the waiting script coroutine, or closes the popup. A `score` of 0 or more adds a counted
 * result after the last page; a negative one means there is none.
 */
#include "Game/UI/Popups/DialoguePresenter.h"
#include "Game/UI/Popups/DialogueRun.h"

#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/LocalMover.h"
#include "Game/UI/Popups/PopupSteps.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/NGUIText.h"
#include "Kits/NGUI/TypewriterEffect.h"
#include "Kits/NGUI/UITweener.h"

namespace Game
{
namespace DialogueParts
{
// Also the start of the portrait and rank colour fades, and the rank colour of a value under 10.
const ColorRGBAf kClear(0.0f, 0.0f, 0.0f, 0.0f);
const ColorRGBAf kWhite(1.0f, 1.0f, 1.0f, 1.0f);
constexpr float kPortraitY = 368.0f;
// A side portrait starts 400 from the centre and slides in to 300; the sign of the x value picks
// the side.
constexpr float kSideHome = 400.0f;
constexpr float kSideTarget = 300.0f;

// A null text becomes an empty string, so the helpers built on this need no null check of their
// own.
std::u16string Units(cv::Str text)
{
    return text.IsNull() ? std::u16string() : std::u16string(text.Chars(), static_cast<size_t>(text.Length()));
}

cv::Str FromUnits(const std::u16string& units)
{
    return cv::Str(cv::NewString(units.data(), static_cast<int32_t>(units.size())));
}

bool Contains(cv::Str text, const char16_t* marker)
{
    return !text.IsNull() && Units(text).find(marker) != std::u16string::npos;
}

// Null and empty count as the same text.
bool Same(cv::Str a, cv::Str b) { return Units(a) == Units(b); }

// A text that came from the player (a profile text), made to print literally.
cv::Str Literal(cv::Str text)
{
    // NGUI reads bracketed codes such as [b] in a label's text as formatting; escaped, a code in a
    // player's name shows as it was typed.
    return NGUI::NGUIText::EscapeSymbols(text.IsNull() ? cv::Str(cv::EmptyString()) : text);
}

NGUI::UILabel* LabelAt(VexraEngine::Transform* at) { return ScreenParts::PartOf<NGUI::UILabel>(at); }

// An array that is missing or too short leaves the object where it stands, since scene data may
// replace the default layout.
void Place(VexraEngine::Transform* at, cv::Array<Vector3f>* positions, int32_t index)
{
    if (ScreenParts::IsLive(at) && positions != nullptr && index < positions->Length())
        at->set_localPosition((*positions)[index]);
}

// A count of 1 or 0 as a boxed int or bool argument.
bool ArgOn(cv::Array<System::Object*>* args, int32_t index)
{
    // A boxed bool is taken as it is; failing that, a number other than 0 counts as on, and a
    // missing argument as off.
    bool flag = false;
    int32_t number = 0;
    if (ScreenParts::ArgFlag(args, index, flag))
        return flag;
    return ScreenParts::ArgNumber(args, index, number) && number != 0;
}

// Accepts a boxed float or a whole number, so 85 and 85.0 give the same value; anything else gives
// `otherwise`.
float ArgFloat(cv::Array<System::Object*>* args, int32_t index, float otherwise)
{
    System::Object* box = ScreenParts::ArgAt(args, index);
    if (box != nullptr && box->GetClass() == cv::TypeOf<float>())
        return *static_cast<float*>(cv::Unbox(box));
    int32_t number = 0;
    return ScreenParts::ArgNumber(args, index, number) ? static_cast<float>(number) : otherwise;
}
}  // namespace DialogueParts
using namespace DialogueParts;

// --- Script lines --------------------------------------------------------------------------------

cv::List<DialogueScriptLine*>* DialogueScriptLine::ParseScript(cv::Str text)
{
    // A row holds up to six fields split by tabs: line id, command, style, portrait, second text
    // and text size. Empty rows and rows starting with # are skipped without being counted. The
    // result is a list even when no row was usable.
    auto* lines = cv::New<cv::List<DialogueScriptLine*>>();
    const std::u16string all = Units(text);
    int32_t dropped = 0, unreadable = 0;
    for (size_t start = 0; start < all.size();)
    {
        // A last row without a line break runs to the end of the text; `start` then passes the
        // size and ends the loop.
        size_t end = all.find(u'\n', start);
        if (end == std::u16string::npos)
            end = all.size();
        std::u16string row = all.substr(start, end - start);
        start = end + 1;
        // Files with Windows line ends leave a carriage return here; it goes before the empty
        // test, so that a blank row still counts as blank.
        if (!row.empty() && row.back() == u'\r')
            row.pop_back();
        if (row.empty() || row[0] == u'#')
            continue;
        // The limit counts kept lines, so rows skipped for a bad id do not use it up. Past the
        // limit, rows are counted as dropped without being parsed.
        if (lines->get_Count() >= DialoguePresenter::kMaxScriptLines)
        {
            ++dropped;
            continue;
        }
        std::u16string fields[6];
        size_t field = 0;
        for (const char16_t unit : row)
        {
            // The index stops at 5, so a row with too many tabs cannot write outside the array;
            // fields a short row lacks stay empty.
            if (unit == u'\t')
                field = field + 1 < 6 ? field + 1 : field;
            else if (field < 6)
                fields[field] += unit;
        }
        // Digits alone are accepted, without sign or spaces, and nine at most: 999999999 still
        // fits an int32, while ten digits could overflow. On failure `value` may hold the digits
        // read so far.
        auto number = [](const std::u16string& digits, int32_t& value) {
            if (digits.empty() || digits.size() > 9)
                return false;
            value = 0;
            for (const char16_t digit : digits)
            {
                if (digit < u'0' || digit > u'9')
                    return false;
                value = value * 10 + (digit - u'0');
            }
            return true;
        };
        auto* line = cv::New<DialogueScriptLine>();
        // The id builds the localization keys of the line's text and name, so a row without one
        // has nothing to show.
        if (!number(fields[0], line->lineId))
        {
            ++unreadable;
            continue;
        }
        line->command = FromUnits(fields[1]);
        line->style = FromUnits(fields[2]);
        line->portrait = FromUnits(fields[3]);
        line->secondText = FromUnits(fields[4]);
        // The reset matters: "2x" fails but has already left 2 behind. Size 0 tells `ShowPage` to
        // keep the label's font size.
        if (!number(fields[5], line->textSize))
            line->textSize = 0;
        lines->Add(line);
    }
    if (unreadable > 0)
        GameLog::Error(
            cv::Format(CV_LIT(u"DialoguePresenter: {0} script lines without a line id skipped"), unreadable));
    if (dropped > 0)
        GameLog::Error(cv::Format(CV_LIT(u"DialoguePresenter: the script is cut at {0} lines, {1} dropped"),
                                  DialoguePresenter::kMaxScriptLines, dropped));
    return lines;
}

// --- Presenter -----------------------------------------------------------------------------------

DialoguePresenter::DialoguePresenter()
    : labelWidths(cv::Array<int32_t>::New(2)),
      textPositions(cv::Array<Vector3f>::New(3)),
      tailPositions(cv::Array<Vector3f>::New(3)),
      namePositions(cv::Array<Vector3f>::New(3)),
      portraitName(cv::EmptyString()),
      pages(cv::New<cv::List<cv::Str>>())
{
    // The layout the scene data may replace: a side speaker's text beside the portrait, the
    // centre's wider; the tail and the name plate over the speaker's side.
    (*labelWidths)[0] = 560;
    (*labelWidths)[1] = 760;
    // Index 0 serves style 2 (portrait on the left), 1 serves style 3 (right) and 2 the centre.
    // For index 0 the text moves to x 120, away from the portrait, while tail and name plate go to
    // x -300 on its side.
    const float side[3] = {1.0f, -1.0f, 0.0f};
    for (int32_t i = 0; i < 3; ++i)
    {
        (*textPositions)[i] = Vector3f(120.0f * side[i], -20.0f, 0.0f);
        (*tailPositions)[i] = Vector3f(-300.0f * side[i], 80.0f, 0.0f);
        (*namePositions)[i] = Vector3f(-300.0f * side[i], 70.0f, 0.0f);
    }
}

// The setup methods call this themselves while `dialogueBox` is null, so a message that arrives
// before the engine's Awake still finds its panels.
void DialoguePresenter::Awake()
{
    VexraEngine::Transform* root = get_transform();
    narrationPanel = UIManager::FindNamed(root, kNarrationName);
    dialogueBox = UIManager::FindNamed(root, kDialogueName);
    plainPanel = UIManager::FindNamed(root, kPlainName);
    resultPanel = UIManager::FindNamed(root, kResultName);
    HookTypewriters();
}

// Child 0 of each panel is its text label. Without this hook a typewriter's end would not reach
// `OnPageTyped`, and `typing` would stay set for its page. The method is bound by name, so
// renaming it means changing the string too.
void DialoguePresenter::HookTypewriters()
{
    for (VexraEngine::Transform* panel : {narrationPanel, dialogueBox, plainPanel})
        if (auto* typewriter = ScreenParts::PartOf<NGUI::TypewriterEffect>(ScreenParts::ChildAt(panel, 0)))
            NGUI::EventDelegate::Add(typewriter->onFinished, NGUI::EventDelegate::New(this, CV_LIT(u"OnPageTyped")));
}

void DialoguePresenter::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    // The popup 4 openers' calls (the older screen name included).
    const std::u16string name = Units(call);
    // Arguments in order: texture, text, speaker, size, style, animate flag, callback, one that is
    // not read, and the score. A missing one keeps its default, so a call without a score gets -1
    // and shows no result. Call names other than the ones compared here are ignored.
    if (name == u"DialoguePresenter.SetupVariant2" || name == u"TweenPresenter.SetupVariant2")
    {
        // An opener's message is a message of its own, even after a script ran on this popup.
        scriptMode = false;
        cv::Str text = cv::EmptyString(), speaker = cv::EmptyString();
        int32_t size = 0, style = 0;
        ScreenParts::ArgText(args, 1, text);
        ScreenParts::ArgText(args, 2, speaker);
        ScreenParts::ArgNumber(args, 3, size);
        ScreenParts::ArgNumber(args, 4, style);
        auto* texture = cv::As<VexraEngine::Texture>(ScreenParts::ArgAt(args, 0));
        // Decided here because `SetupVariant2` leaves the portrait alone when there is no live
        // texture.
        ShowOpenerPortrait(ScreenParts::IsLive(texture));
        SetupVariant2(texture, text, speaker, size, style, ArgOn(args, 5),
                      cv::As<cv::Delegate<void(cv::Str, cv::Str)>>(ScreenParts::ArgAt(args, 6)),
                      ArgFloat(args, 8, -1.0f));
    }
    else if (name == u"DialoguePresenter.Setup" || name == u"TweenPresenter.Setup")
        Setup(cv::As<cv::List<DialogueScriptLine*>>(ScreenParts::ArgAt(args, 0)),
              cv::As<cv::Delegate<void()>>(ScreenParts::ArgAt(args, 1)),
              cv::As<cv::Delegate<void(cv::Str, cv::Str)>>(ScreenParts::ArgAt(args, 2)));
}

// An opener's message without a picture (a speaker's name in its place) shows no portrait: the
// popup is reused, and the portrait of an earlier message would otherwise stay beside the new
// speaker. A message with a picture shows the portrait again (its placing restarts it).
void DialoguePresenter::ShowOpenerPortrait(bool shown)
{
    // Runs ahead of `SetupVariant2` in an opener's call, so the panels may not have been looked up
    // yet.
    if (dialogueBox == nullptr)
        Awake();
    ScreenParts::SetShown(UIManager::FindNamed(dialogueBox, kPortraitName), shown);
}

// Shows one of the three panels and hides the other two. `activePanel` has to follow, because
// paging, skipping and the end of typing all look for the current label under it.
void DialoguePresenter::ShowPanel(VexraEngine::Transform* shown)
{
    for (VexraEngine::Transform* panel : {dialogueBox, narrationPanel, plainPanel})
        ScreenParts::SetShown(panel, panel == shown);
    activePanel = shown;
}

// The shared way in for openers and for a script's dialogue lines. A negative `value` means a
// message without a result; `callback` is called when the popup closes on such a message outside a
// script.
void DialoguePresenter::SetupVariant2(VexraEngine::Texture* texture, cv::Str text, cv::Str name, int32_t size,
                                      int32_t style, bool animate, cv::Delegate<void(cv::Str, cv::Str)>* callback,
                                      float value)
{
    if (dialogueBox == nullptr)
        Awake();
    ShowPanel(dialogueBox);
    ScreenParts::SetShown(resultPanel, false);
    text = ReplacePlaceholders(text, false);
    // Child 1 is the name plate; a null name clears it, so that an earlier speaker's name does not
    // stay.
    if (NGUI::UILabel* plate = LabelAt(ScreenParts::ChildAt(dialogueBox, 1)))
        plate->set_text(name.IsNull() ? cv::Str(cv::EmptyString()) : name);
    if (ScreenParts::IsLive(texture))
        PlaceSpeaker(texture, style, animate);
    // Score and callback are stored before `ShowPage`, which may call `OnPageTyped` at once, and
    // that reads the score to decide on the result panel.
    score = value;
    ScreenParts::SetShown(resultPanel, false);
    lineCallback = callback;
    // Split after the markers are replaced, so that the page length limit counts the text as it
    // will be shown.
    SplitPages(text);
    ShowPage(ScreenParts::ChildAt(activePanel, 0), style, size);
}

// Style 2 puts the speaker on the left, 3 on the right, any other in the centre. For style 3 the
// portrait slides from x 400 to 300, `place` is 1, and by the default layout the text sits at x
// -120 with tail and name plate at 300. Without `animate` the picture and layout change but the
// portrait is not restarted.
void DialoguePresenter::PlaceSpeaker(VexraEngine::Texture* texture, int32_t style, bool animate)
{
    VexraEngine::Transform* portrait = UIManager::FindNamed(dialogueBox, kPortraitName);
    VexraEngine::Transform* tail = UIManager::FindNamed(dialogueBox, kTailName);
    VexraEngine::Material* material = nullptr;
    if (auto* renderer = ScreenParts::PartOf<VexraEngine::Renderer>(portrait))
    {
        material = renderer->get_material();
        material->set_mainTexture(texture);
    }
    const bool side = style == 2 || style == 3;
    const float sign = style == 2 ? -1.0f : 1.0f;
    if (auto* mover = ScreenParts::PartOf<LocalMoverA>(portrait))
    {
        mover->home = Vector3f(side ? sign * kSideHome : 0.0f, kPortraitY, 0.0f);
        mover->target = Vector3f(side ? sign * kSideTarget : 0.0f, kPortraitY, 0.0f);
    }
    const int32_t place = style == 3 ? 1 : style == 2 ? 0 : 2;
    VexraEngine::Transform* textLabel = ScreenParts::ChildAt(dialogueBox, 0);
    // Width 0 is the narrower one beside a portrait, width 1 the centre's; an array with fewer
    // than two entries leaves the label's width as it is.
    if (NGUI::UILabel* label = LabelAt(textLabel);
        label != nullptr && labelWidths != nullptr && labelWidths->Length() >= 2)
        label->set_width((*labelWidths)[side ? 0 : 1]);
    Place(textLabel, textPositions, place);
    Place(tail, tailPositions, place);
    Place(ScreenParts::ChildAt(dialogueBox, 1), namePositions, place);
    if (ScreenParts::IsLive(tail))
        tail->set_localRotation(VexraEngine::Quaternion::Euler(0.0f, style == 2 ? 180.0f : 0.0f, 0.0f));
    if (!animate || !ScreenParts::IsLive(portrait))
        return;
    // Just the side speakers fade in; a centred portrait is restarted without a fade.
    if (side && material != nullptr)
        StartCoroutine(PlayRoutine::Make(Steps::PortraitFade(material)));
    // Hidden now and shown a frame later, so that its mover starts at home and slides in.
    portrait->get_gameObject()->SetActive(false);
    // Started on the presenter, since the portrait's own object is inactive at this point and
    // could not run it.
    StartCoroutine(GameSceneManager::ReactivateRoutine(portrait->get_gameObject()));
}

// Pages are separated by a vertical bar: "a|b" gives two pages, "a||b" three with an empty one in
// the middle, and an empty text still gives one empty page, so there is something to show and to
// tap away.
void DialoguePresenter::SplitPages(cv::Str text)
{
    pages->Clear();
    const std::u16string all = Units(text);
    bool cut = false;
    for (size_t start = 0;;)
    {
        size_t end = all.find(u'|', start);
        const bool last = end == std::u16string::npos;
        if (last)
            end = all.size();
        // Tested before adding, so a text with exactly `kMaxPages` pages is not reported as cut.
        if (pages->get_Count() == kMaxPages)
        {
            cut = true;
            break;
        }
        size_t length = end - start;
        // The rest of an overlong page is dropped, not carried over to the next page.
        if (length > static_cast<size_t>(kMaxPageLength))
        {
            length = kMaxPageLength;
            // Never between the two halves of a surrogate pair.
            if (all[start + length - 1] >= 0xD800 && all[start + length - 1] <= 0xDBFF)
                --length;
            cut = true;
        }
        pages->Add(FromUnits(all.substr(start, length)));
        if (last)
            break;
        start = end + 1;
    }
    if (cut)
        GameLog::Error(cv::Format(CV_LIT(u"DialoguePresenter: a text of {0} characters is cut to {1} pages of at most "
                                         u"{2} characters"),
                                  static_cast<int32_t>(all.size()), kMaxPages, kMaxPageLength));
}

// Shows the first entry of `pages` in the label at `at`; size 0 keeps the current font size. Style
// 1 shakes the label, other styles use its typewriter or else its tween. Callers set `activePanel`
// first, since a typewriter's end is matched against it.
void DialoguePresenter::ShowPage(VexraEngine::Transform* at, int32_t style, int32_t size)
{
    if (pages->get_Count() < 1)
        return;
    const cv::Str page = pages->get_Item(0);
    // A page of one character or none counts as typed from the start, so the first tap already
    // moves on.
    typing = page.Length() > 1;
    shownStyle = style;
    NGUI::UILabel* label = LabelAt(at);
    if (label != nullptr)
    {
        label->set_text(page);
        if (size != 0)
            label->set_fontSize(size);
    }
    bool typed = false;
    if (ScreenParts::IsLive(at))
    {
        at->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
        if (style == 1)
        {
            GameSceneManager* scene = GameSceneManager::GetExisting();
            if (scene != nullptr)
            {
                // The shake's end callback stands in for the typewriter's event. Without a scene
                // manager `typed` stays false and the page is finished at once.
                StartCoroutine(scene->CreateShakeRoutine(at, 40, 24, cv::Bind<&DialoguePresenter::OnPageTyped>(this),
                                                         false, Vector3f(20.0f, 20.0f, 0.0f), -0.9f));
                typed = true;
            }
        }
        else if (auto* typewriter = ScreenParts::PartOf<NGUI::TypewriterEffect>(at))
        {
            typewriter->ResetToBeginning();
            typed = true;
        }
        else if (auto* tween = ScreenParts::PartOf<NGUI::UITweener>(at))
        {
            // A tween just moves the label; `typed` stays false, so the page may be tapped away
            // while the tween still plays.
            tween->ResetToBeginning();
            tween->PlayForward();
        }
    }
    // Has to come before the call below: `OnPageTyped` returns early while the arrow is inactive,
    // and `typing` would then stay set.
    ScreenParts::SetShown(nextArrow, true);
    // A label nothing types shows its page whole at once.
    if (!typed)
        OnPageTyped();
}

// One tap does one thing, and the order of the tests decides which: finish the typing, show the
// next page, let the script go on, or close the popup.
void DialoguePresenter::AdvancePage()
{
    if (typing)
    {
        // A typewriter still typing shows its page whole (a shaking page's typewriter types nothing).
        if (auto* typewriter = ScreenParts::PartOf<NGUI::TypewriterEffect>(ScreenParts::ChildAt(activePanel, 0));
            typewriter != nullptr && typewriter->get_isActive())
            typewriter->Finish();
        return;
    }
    if (pages->get_Count() > 1)
    {
        pages->RemoveAt(0);
        // Later pages pass style 0 and size 0, so they do not shake again and keep the font size
        // the first page set.
        ShowPage(ScreenParts::ChildAt(activePanel, 0), 0, 0);
        return;
    }
    if (scriptMode)
    {
        // The script coroutine looks at this flag once a frame and moves to its next line; the
        // popup stays open between lines.
        advanceRequested = true;
        return;
    }
    // With a result on show, taps are dropped until `closeAllowed` is set, so the count-up cannot
    // be cut short. This way out does not call `lineCallback`.
    if (score >= 0.0f)
    {
        if (closeAllowed)
            PopupManager::GetInstance()->ClosePopup(kPopupId, false);
        return;
    }
    PopupManager::GetInstance()->ClosePopup(kPopupId, false);
    // Called after the close, with two empty texts.
    if (cv::Delegate<void(cv::Str, cv::Str)>* callback = lineCallback)
        callback->Invoke(cv::EmptyString(), cv::EmptyString());
}

// Does in one call what takes two taps in `AdvancePage`: finishing the typewriter raises
// `OnPageTyped`, which clears `typing`, so the call below already moves on. A shaking page has no
// active typewriter, stays `typing`, and the call below just returns.
void DialoguePresenter::SkipPage()
{
    if (typing)
        if (auto* typewriter = ScreenParts::PartOf<NGUI::TypewriterEffect>(ScreenParts::ChildAt(activePanel, 0));
            typewriter != nullptr && typewriter->get_isActive())
            typewriter->Finish();
    AdvancePage();
}

// Reached three ways: from a typewriter's event, from the end of a shake, and straight from
// `ShowPage`. While the arrow is hidden, as after `ResetPanels`, a late end of typing is ignored.
void DialoguePresenter::OnPageTyped()
{
    if (ScreenParts::IsLive(nextArrow) && !nextArrow->get_gameObject()->get_activeInHierarchy())
        return;
    // Only the shown page's typewriter ends its typing (another panel's finishing is no news).
    if (NGUI::TypewriterEffect* finished = NGUI::TypewriterEffect::current;
        finished != nullptr && finished->get_transform() != ScreenParts::ChildAt(activePanel, 0))
        return;
    typing = false;
    // The result waits for the last page and needs a score of 0 or more.
    if (pages->get_Count() > 1 || score < 0.0f)
        return;
    ScreenParts::SetShown(resultPanel, true);
    // Count-up, rank steps and colour share this duration, so they run side by side; a higher
    // score takes longer.
    const float duration = score * kSecondsPerPoint;
    // `AllowClose` goes along as the count-up's callback, tying the permission to close to the
    // count rather than to the text.
    if (NGUI::UILabel* scoreLabel = LabelAt(ScreenParts::ChildAt(resultPanel, 0)))
        StartCoroutine(GameSceneManager::CountUpRoutine(
            scoreLabel, cv::EmptyString(), cv::Bind<&DialoguePresenter::AllowClose>(this), cv::EmptyString(),
            cv::EmptyString(), nullptr, 0.0f, duration, 0.0f, score));
    const ColorRGBAf colour = RankColour(score);
    auto* sprite = ScreenParts::PartOf<NGUI::UISprite>(ScreenParts::ChildAt(resultPanel, 1));
    if (sprite != nullptr)
        sprite->set_color(kClear);
    NGUI::UILabel* rankLabel = LabelAt(ScreenParts::ChildAt(resultPanel, 3));
    if (score > 0.0f)
    {
        if (rankLabel != nullptr)
            rankLabel->set_text(cv::EmptyString());
        // One step for each full 10 points: a score of 45 gives 4 steps, numbered 0 to 3, whose
        // keys end in 1, 2, 3 and 3.
        StartCoroutine(PlayRoutine::Make(Steps::RankSteps(this, static_cast<int32_t>(score / 10.0f),
                                                          ScreenParts::ChildAt(resultPanel, 2), rankLabel, duration)));
        if (sprite != nullptr)
            StartCoroutine(PlayRoutine::Make(Steps::ColourEase(sprite, colour, duration)));
    }
    else if (rankLabel != nullptr)
        rankLabel->set_text(Localization::Get(CV_LIT(kNoScoreKey)));
}

// Withdraws the permission to close that an earlier result gave; otherwise the next result could
// be tapped away while it still counts.
void DialoguePresenter::ResetPanels()
{
    closeAllowed = false;
    ScreenParts::SetShown(nextArrow, false);
    ScreenParts::SetShown(resultPanel, false);
}

// Reports the end at most once for each `Setup`. The flag is set before the call, so a callback
// that comes back here does nothing.
void DialoguePresenter::NotifyFinished()
{
    if (finishCallback != nullptr && !finishNotified)
    {
        finishNotified = true;
        finishCallback->Invoke();
    }
}

// Starts a script. `scriptMode` makes `AdvancePage` signal the coroutine instead of closing the
// popup.
void DialoguePresenter::Setup(cv::List<DialogueScriptLine*>* lines, cv::Delegate<void()>* onFinished,
                              cv::Delegate<void(cv::Str, cv::Str)>* onLine)
{
    if (dialogueBox == nullptr)
        Awake();
    scriptMode = true;
    finishNotified = false;
    // Stored before the first line shows, so that the first line reports too.
    finishCallback = onFinished;
    scriptLineCallback = onLine;
    // Last, because StartCoroutine runs the script up to its first wait at once, and the first
    // line already uses the fields set above.
    StartCoroutine(PlayRoutine::Make(Steps::Script(this, lines)));
}

// Passes `true` for narration, so the narration's own name marker is replaced and the choice
// marker is left alone.
void DialoguePresenter::ShowNarration(cv::Str text, int32_t style, int32_t size)
{
    ShowPanel(narrationPanel);
    SplitPages(ReplacePlaceholders(text, true));
    ShowPage(ScreenParts::ChildAt(narrationPanel, 0), style, size);
}

// Takes the text as it stands, without replacing markers.
void DialoguePresenter::ShowPlainText(cv::Str text, int32_t style, int32_t size)
{
    ShowPanel(plainPanel);
    SplitPages(text);
    ShowPage(ScreenParts::ChildAt(plainPanel, 0), style, size);
}

// Replaces each occurrence from left to right. The search goes on behind the match in the source
// text, so a replacement that itself contains the marker is not expanded again. A text without the
// marker comes back unchanged.
cv::Str DialoguePresenter::ReplaceMarker(cv::Str text, const char16_t* marker, cv::Str replacement)
{
    std::u16string units = Units(text);
    const std::u16string find(marker), with = Units(replacement);
    // An empty marker would match at each position without moving forward, and the loop below
    // would not end.
    if (find.empty() || units.find(find) == std::u16string::npos)
        return text;
    std::u16string out;
    size_t start = 0;
    for (size_t at = units.find(find); at != std::u16string::npos; at = units.find(find, start))
    {
        out.append(units, start, at - start);
        out += with;
        start = at + find.size();
    }
    out.append(units, start, std::u16string::npos);
    return FromUnits(out);
}

// Replaces one kind of marker per text: the first kind found in this order wins, at all its
// places, and other kinds stay as written. Null becomes empty. Profile texts are made literal
// first; the localized choice text is inserted as it is, so its formatting codes still work.
cv::Str DialoguePresenter::ReplacePlaceholders(cv::Str text, bool narration)
{
    if (text.IsNull())
        return cv::EmptyString();
    UserProfile* profile = UserProfile::get_Instance();
    if (narration && Contains(text, kNarrationNameMarker))
        return ReplaceMarker(text, kNarrationNameMarker, Literal(profile->GetProfileText()));
    if (Contains(text, kNameMarker))
        return ReplaceMarker(text, kNameMarker, Literal(profile->GetProfileText()));
    if (Contains(text, kPreferenceMarker))
        return ReplaceMarker(text, kPreferenceMarker, Literal(profile->GetPreferenceText()));
    if (!narration && Contains(text, kChoiceMarker))
        return ReplaceMarker(
            text, kChoiceMarker,
            Localization::Get(cv::Str(profile->GetProfileNumber() == 0 ? CV_LIT(u"dialogue_choice_a")
                                                                       : CV_LIT(u"dialogue_choice_b"))));
    return text;
}

// Maps a step number to five ranks: 0 gives the first, 1 the second, 2 and 3 the third, 4 to 7 the
// fourth, and 8 or more the fifth.
cv::Str DialoguePresenter::GetRankKey(int32_t step)
{
    const int32_t key = step > 7 ? 4 : step > 3 ? 3 : step > 1 ? 2 : step == 1 ? 1 : 0;
    switch (key)
    {
    case 4: return CV_LIT(u"dialogue_rank_5");
    case 3: return CV_LIT(u"dialogue_rank_4");
    case 2: return CV_LIT(u"dialogue_rank_3");
    case 1: return CV_LIT(u"dialogue_rank_2");
    default: return CV_LIT(u"dialogue_rank_1");
    }
}

// Each bound belongs to the higher colour: 80 is yellow, 79.9 magenta, 20 cyan and 10 red. Below
// 10 the colour is clear, so the sprite stays invisible.
ColorRGBAf DialoguePresenter::RankColour(float value)
{
    if (value >= 80.0f)
        return ColorRGBAf(1.0f, 0.92156863f, 0.015686275f, 1.0f);
    if (value >= 40.0f)
        return ColorRGBAf(1.0f, 0.0f, 1.0f, 1.0f);
    if (value >= 20.0f)
        return ColorRGBAf(0.0f, 1.0f, 1.0f, 1.0f);
    if (value >= 10.0f)
        return ColorRGBAf(1.0f, 0.0f, 0.0f, 1.0f);
    return kClear;
}

// --- Steps ---------------------------------------------------------------------------------------

cv::Coroutine DialoguePresenter::Steps::Script(DialoguePresenter* presenter, cv::List<DialogueScriptLine*>* lines)
{
    // The list is used over many frames, so it is kept in a reference of the coroutine's own. A
    // null list plays no lines and goes straight to the finish callback.
    cv::Ref<cv::List<DialogueScriptLine*>> held(lines);
    int32_t count = lines != nullptr ? lines->get_Count() : 0;
    if (count > kMaxScriptLines)
    {
        GameLog::Error(cv::Format(CV_LIT(u"DialoguePresenter: a script of {0} lines plays its first {1}"), count,
                                  kMaxScriptLines));
        count = kMaxScriptLines;
    }
    UserProfile* profile = UserProfile::get_Instance();
    std::u16string previous;
    for (int32_t i = 0; i < count; ++i)
    {
        DialogueScriptLine* line = held->get_Item(i);
        // Drops a tap left from before this line, which would otherwise skip it unseen.
        presenter->advanceRequested = false;
        if (line != nullptr)
        {
            const cv::Str id = cv::DecimalText(line->lineId);
            const cv::Str text = Localization::Get(cv::Concat({id, CV_LIT(kTextSuffix)}));
            const std::u16string styleWord = Units(line->style), command = Units(line->command);
            const int32_t style = styleWord == kShakeStyle   ? 1
                                  : styleWord == kLeftStyle  ? 2
                                  : styleWord == kRightStyle ? 3
                                                             : 0;
            if (command == kDialogueCommand)
            {
                // A name that contains a marker is replaced as a whole, not just at the marker.
                cv::Str name = Localization::Get(cv::Concat({id, CV_LIT(kNameSuffix)}));
                if (Contains(name, kNameMarker))
                    name = Literal(profile->GetProfileText());
                else if (Contains(name, kPreferenceMarker))
                    name = Literal(profile->GetPreferenceText());
                cv::Str portrait = line->portrait.IsNull() ? cv::Str(cv::EmptyString()) : line->portrait;
                if (Contains(portrait, kNameMarker))
                {
                    const int32_t number = profile->GetProfileNumber();
                    if (number == 0 || number == 1)
                        portrait = number == 0 ? CV_LIT(u"player_a") : CV_LIT(u"player_b");
                }
                else if (Contains(portrait, kSceneMarker))
                    portrait = profile->GetStartSceneName();
                if (!Same(portrait, presenter->portraitName))
                    presenter->portraitName = portrait;
                auto* texture =
                    VexraEngine::Resources::Load<VexraEngine::Texture>(cv::Concat({CV_LIT(kPortraitFolder), portrait}));
                // The portrait slides in on the first line and when it differs from the last
                // dialogue line's. Narration or plain lines in between do not touch `previous`, so
                // the same speaker coming back is not animated again.
                const bool animate = i == 0 || Units(portrait) != previous;
                previous = Units(portrait);
                // No callback and a score of -1: script lines show no result, and they report
                // through `scriptLineCallback` below.
                presenter->SetupVariant2(texture, text, name, line->textSize, style, animate, nullptr, -1.0f);
                // A line without a portrait the game has shows none (an error line when the content
                // names one): the popup would otherwise keep an earlier speaker's beside this line.
                if (!ScreenParts::IsLive(texture))
                {
                    if (animate && !cv::Str::IsNullOrEmpty(portrait))
                        GameLog::Error(cv::Format(CV_LIT(u"DialoguePresenter: line {0} names the portrait \"{1}\", which the game does not have"),
                                                  id, portrait));
                    presenter->ShowOpenerPortrait(false);
                }
                if (cv::Delegate<void(cv::Str, cv::Str)>* report = presenter->scriptLineCallback)
                    report->Invoke(portrait, line->secondText.IsNull() ? cv::Str(cv::EmptyString()) : line->secondText);
            }
            else if (command == kNarrationCommand)
                presenter->ShowNarration(text, style, line->textSize);
            else if (command == kPlainCommand)
            {
                if (GameSceneManager* scene = GameSceneManager::GetExisting(); ScreenParts::IsLive(scene))
                    scene->PlayScreenEffect(1.0f, 2.5f);
                presenter->ShowPlainText(text, style, line->textSize);
            }
            else
            {
                // Nothing to show: the line waits for a tap.
                presenter->pages->Clear();
                // Must be false here: nothing types on such a line, so a `typing` left set would
                // swallow each tap and the script would hang.
                presenter->typing = false;
            }
        }
        // A null entry in the list waits for a tap here too.
        while (!presenter->advanceRequested)
            co_yield nullptr;
        presenter->advanceRequested = false;
    }
    // Cleared before the callback, which may start another script through `Setup`; clearing it
    // afterwards would switch that script's mode off.
    presenter->scriptMode = false;
    if (presenter->finishCallback != nullptr)
    {
        // Marks the end as reported, so that a later `NotifyFinished` does not call the callback
        // again.
        presenter->finishNotified = true;
        presenter->finishCallback->Invoke();
    }
}

cv::Coroutine DialoguePresenter::Steps::RankSteps(DialoguePresenter* presenter, int32_t steps,
                                                  VexraEngine::Transform* particles, NGUI::UILabel* rankLabel,
                                                  float duration)
{
    // Scores under 10 come in with 0 steps; returning here also avoids the division by zero below.
    if (steps <= 0)
        co_return;
    // Each step at its own time from the first (start + k x interval), so that the frames' lengths
    // do not add up into a later last step.
    const float interval = duration / static_cast<float>(steps);
    const float start = VexraEngine::Time::get_time();
    for (int32_t k = 0; steps > 0; ++k, --steps)
    {
        // With 4 steps over 2 s the steps fall at 0, 0.5, 1 and 1.5 s. After a long frame, several
        // overdue steps run in the same frame.
        while (VexraEngine::Time::get_time() - start < interval * static_cast<float>(k))
            co_yield nullptr;
        if (ScreenParts::IsLive(rankLabel))
            rankLabel->set_text(Localization::Get(GetRankKey(k)));
        PopupSteps::Play(ScreenParts::PartOf<VexraEngine::ParticleSystem>(particles));
        if (SoundManager* sounds = PopupSteps::Sounds(); sounds != nullptr && ScreenParts::IsLive(presenter->stepClip))
            sounds->PlayEffect(presenter->stepClip, false, false);
    }
}

cv::Coroutine DialoguePresenter::Steps::ColourEase(NGUI::UISprite* sprite, ColorRGBAf colour, float duration)
{
    for (float elapsed = 0.0f; elapsed < duration;)
    {
        co_yield nullptr;
        if (!ScreenParts::IsLive(sprite))
            co_return;
        const float delta = VexraEngine::Time::get_deltaTime();
        elapsed += delta;
        // Moves from the current colour by the fraction `delta` of what is left: at 0.02 s a frame
        // that is 2 percent of the remainder, so the change slows down towards the end.
        sprite->set_color(VexraEngine::Color::Lerp(sprite->get_color(), colour, delta));
    }
}

// Fades a side portrait's tint from clear to white within a second. It sets the clear colour
// before its first wait, so the portrait does not flash up at full strength.
cv::Coroutine DialoguePresenter::Steps::PortraitFade(VexraEngine::Material* material)
{
    cv::Ref<VexraEngine::Material> held(material);
    held->SetColor(CV_LIT(kTintProperty), kClear);
    for (float elapsed = 0.0f; elapsed < 1.0f;)
    {
        co_yield nullptr;
        if (held.IsNull())
            co_return;
        const float delta = VexraEngine::Time::get_deltaTime();
        elapsed += delta;
        // Each step covers six times the frame time of the remaining way, about 12 percent at 0.02
        // s a frame.
        held->SetColor(CV_LIT(kTintProperty),
                       VexraEngine::Color::Lerp(held->GetColor(CV_LIT(kTintProperty)), kWhite, delta * 6.0f));
    }
    // The easing just comes close to white, so the exact value is set at the end.
    held->SetColor(CV_LIT(kTintProperty), kWhite);
}

void RegisterDialogueClasses(cv::Image* image)
{
    cv::RegisterClass<DialogueScriptLine>(image);
    cv::RegisterClass<DialoguePresenter>(image);
    // `DialogueRun` has no registration function of its own in use here; it is registered along
    // with the presenter.
    cv::RegisterClass<DialogueRun>(image);
}
}  // namespace Game
