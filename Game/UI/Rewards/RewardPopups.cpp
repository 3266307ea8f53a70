/*
 * Runs popup 18, which reveals a character: its picture fades in, its labels fill, its stars
 * appear and its number shows or counts up. ReceiveCall unpacks the opener's arguments into Setup,
 * which finds the child widgets once through Init, fills the fixed parts and starts RevealRoutine.
 * That routine reads the mode stored by Setup, plays the timed part, waits for a key or tap, then
 * closes the popup and runs the mode's follow-up. Widgets are optional: a missing one is skipped
 * and the rest of the reveal goes on. Objects that the fade, count and ghost coroutines hold
 * across frames are checked again after each wait.
 */
#include "Game/UI/Rewards/RewardPopups.h"

#include <cmath>
#include <string>

#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Player/Units/CharacterBondManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Scene/Audio/SoundManager.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Rewards/RewardRun.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/NGUITools.h"
#include "Kits/NGUI/TypewriterEffect.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
SoundManager* RewardSounds() { return PopupManager::GetInstance()->GetSoundManager(); }

// Null when the child has no renderer; StartMaterialFade and Setup both test the result before
// using it.
VexraEngine::Material* RendererMaterial(VexraEngine::Transform* at)
{
    auto* renderer = ScreenParts::PartOf<VexraEngine::Renderer>(at);
    return renderer != nullptr ? renderer->get_material() : nullptr;
}

void SetRevealText(NGUI::UILabel* label, cv::Str text)
{
    if (ScreenParts::IsLive(label))
        label->set_text(text);
}

// The material's main colour from `start`: after the wait, for `first` seconds toward colour A,
// then for `second` seconds toward colour B (each frame a fifth of the way per 0.04 s, the
// colour lerp by 5 x the frame time), then exactly colour B.
cv::Coroutine MaterialFadeSteps(VexraEngine::Material* material, float wait, float first, float second,
                                ColorRGBAf start, ColorRGBAf colourA, ColorRGBAf colourB)
{
    // The material can be destroyed while the coroutine is suspended, so it is held by reference
    // and tested after each frame's yield and before the final write.
    cv::Ref<VexraEngine::Material> held(material);
    held->set_color(start);
    if (wait > 0.0f)
        co_yield cv::New<VexraEngine::WaitForSeconds>(wait);
    for (int32_t phase = 0; phase < 2; ++phase)
    {
        const ColorRGBAf toward = phase == 0 ? colourA : colourB;
        for (float elapsed = 0.0f; elapsed < (phase == 0 ? first : second);)
        {
            co_yield nullptr;
            if (held.IsNull())
                co_return;
            const float delta = VexraEngine::Time::get_deltaTime();
            elapsed += delta;
            // The lerp starts from the current colour, not from `start`, so each frame covers a
            // share of what is left: at 60 frames a second about 8 percent. The colour nears its
            // target but does not land on it, which is why colour B is set outright after the
            // loops.
            held->set_color(VexraEngine::Color::Lerp(held->get_color(), toward, 5.0f * delta));
        }
    }
    if (!held.IsNull())
        held->set_color(colourB);
}

void StartMaterialFade(VexraEngine::MonoBehaviour* host, VexraEngine::Material* material, float wait, float first,
                       float second, ColorRGBAf start, ColorRGBAf colourA, ColorRGBAf colourB)
{
    // The liveness test belongs here because MaterialFadeSteps writes the start colour without
    // testing the material first.
    if (ScreenParts::IsLive(material))
        host->StartCoroutine(PlayRoutine::Make(MaterialFadeSteps(material, wait, first, second, start, colourA, colourB)));
}

// Every escaped break marker of the text turned into the line break.
cv::Str WithLineBreaks(cv::Str text)
{
    // Null and empty both give the empty string, so the copy below has characters to read.
    if (cv::Str::IsNullOrEmpty(text))
        return cv::EmptyString();
    std::u16string out(text.Chars(), static_cast<size_t>(text.Length()));
    const std::u16string marker(CharacterRevealPopup::kEscapedBreak), lineBreak(CharacterRevealPopup::kLineBreak);
    // The search resumes behind the inserted break, so replaced text is not scanned again and the
    // loop ends whatever the two strings contain.
    for (size_t at = out.find(marker); at != std::u16string::npos; at = out.find(marker, at + lineBreak.size()))
        out.replace(at, marker.size(), lineBreak);
    return cv::Str(cv::NewString(out.data(), static_cast<int32_t>(out.size())));
}

// A key went down this frame, or a finger touched the screen (a touch screen has no keys).
bool KeyOrTapDown()
{
    if (VexraEngine::Input::get_anyKeyDown())
        return true;
    const int32_t count = VexraEngine::Input::get_touchCount();
    for (int32_t i = 0; i < count; ++i)
        if (VexraEngine::Input::GetTouch(i).m_Phase == static_cast<int32_t>(VexraEngine::TouchPhase::Began))
            return true;
    return false;
}

const ColorRGBAf kRevealClear(0.0f, 0.0f, 0.0f, 0.0f);
const ColorRGBAf kRevealWhite(1.0f, 1.0f, 1.0f, 1.0f);
const ColorRGBAf kRevealGray(0.5f, 0.5f, 0.5f, 1.0f);

// The character's profile row's five entries: (key, value).
struct UnlockEntry
{
    // The key is matched against a text row's bonusKey; the value is formatted into that row's
    // text.
    cv::Str key;
    int32_t value;
};
}  // namespace

// --- Popup 18 ------------------------------------------------------------------------------------

void CharacterRevealPopup::ReceiveCall(cv::Str call, cv::Array<System::Object*>* args)
{
    if (call != cv::Str(CV_LIT(u"CharacterRevealPopup.Setup")))
        return;
    // Empty arguments (the acquisition's opening) are mode 0 with the roster's current unit.
    int32_t revealMode = 0, previous = 0;
    ScreenParts::ArgNumber(args, 0, revealMode);
    ScreenParts::ArgNumber(args, 1, previous);
    Setup(revealMode, previous, cv::As<CharacterUnitModel>(ScreenParts::ArgAt(args, 2)));
}

// Runs once, from the first Setup. The root's children are found by index: 0 the picture, 1 the
// info block, 2 the intro text, 3 the flash. The info block has to be found before the star row,
// number and ghost, which are looked up beneath it. Reordering the popup's children breaks these
// lookups.
void CharacterRevealPopup::Init()
{
    initialised = true;
    VexraEngine::Transform* root = get_transform();
    infoBlock = ScreenParts::ChildAt(root, 1);
    starRow = ScreenParts::ChildAt(infoBlock, 0);
    pictureMaterial = RendererMaterial(ScreenParts::ChildAt(root, 0));
    flashMaterial = RendererMaterial(ScreenParts::ChildAt(root, 3));
    introText = ScreenParts::ChildAt(root, 2);
    pointsBlock = UIManager::FindNamed(root, kPointsBlockName);
    numberLabel = ScreenParts::PartOf<NGUI::UILabel>(UIManager::FindNamed(infoBlock, kNumberName));
    ghostLabel = ScreenParts::PartOf<NGUI::UILabel>(UIManager::FindNamed(infoBlock, kGhostName));
}

// The place depends on the full count n, so a star that appears early already stands where it
// belongs in the finished row and does not move as others join it.
Vector3f CharacterRevealPopup::StarPlace(int32_t n, int32_t i) { return GameSceneManager::CenteredRowOffset(n, i, kStarSpacing); }

void CharacterRevealPopup::PlayClip(VexraEngine::AudioClip* clip)
{
    if (SoundManager* sounds = RewardSounds(); sounds != nullptr && clip != nullptr)
        sounds->PlayEffect(clip, false, false);
}

// Can run again on a popup that is already open: the widgets are kept, the texts are replaced and
// the reveal starts over. The mode and previous value are stored before RevealRoutine starts,
// because the routine reads them from the members.
void CharacterRevealPopup::Setup(int32_t revealMode, int32_t previous, CharacterUnitModel* unit)
{
    if (!initialised)
        Init();
    mode = revealMode;
    previousValue = previous;
    // Without a unit from the caller, the roster's last added one is shown.
    if (unit == nullptr)
        unit = UnitRosterManager::get_Instance()->lastAdded;
    // With no unit at all there is nothing to reveal, so the popup closes before a label or
    // coroutine is touched.
    if (unit == nullptr)
    {
        PopupManager::GetInstance()->ClosePopup(kPopupId, false);
        return;
    }
    const int32_t masterId = unit->GetMasterId();
    if (ScreenParts::IsLive(pictureMaterial))
        pictureMaterial->set_mainTexture(VexraEngine::Resources::Load<VexraEngine::Texture>(
            cv::Concat({CV_LIT(kPicturePath), cv::DecimalText(masterId)})));
    // Picture: transparent for 0.3 s, then 1.2 s toward white, since both phases have the same
    // target. The first 0.6 s leave about 5 percent of the way to go, the second well under 1
    // percent, so the final exact colour makes no visible jump.
    StartMaterialFade(this, pictureMaterial, 0.3f, 0.6f, 0.6f, kRevealClear, kRevealWhite, kRevealWhite);
    // Flash: 1.5 s from transparent toward gray, then 0.6 s back to transparent, so it is still
    // rising while the picture fades in and is gone after about 2.1 s.
    StartMaterialFade(this, flashMaterial, 0.0f, 1.5f, 0.6f, kRevealClear, kRevealGray, kRevealClear);
    SetRevealText(ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(infoBlock, 1)), unit->GetDisplayText());
    SetRevealText(ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(infoBlock, 3)),
                  Localization::Get(unit->GetClassTextKey()));
    // The class icon's sprite is named by the class row's id in decimal; without a row the icon
    // keeps its sprite.
    if (auto* classIcon = ScreenParts::PartOf<NGUI::UISprite>(ScreenParts::ChildAt(infoBlock, 4)))
        if (CharacterClassRecord* classRow = unit->get_ClassRecord())
            classIcon->set_spriteName(cv::DecimalText(classRow->id));
    // A reveal still running would write to the same stars and labels as the new one, so it is
    // stopped first.
    if (revealRoutine != nullptr)
        StopCoroutine(revealRoutine);
    revealRoutine = StartCoroutine(PlayRoutine::Make(RevealRoutine(unit)));
    UIManager::GetInstance()->RecordCall(kOpenSound, mode, masterId);
    PlayClip(openClip);
}

// Gives star i and grows the row when it is short: with five children, i = 5 appends a sixth,
// copied from child 0 and left inactive. A call adds at most one star, so callers must ask for 0,
// 1, 2 and so on in order. Null when the row is missing or has no child to copy.
VexraEngine::Transform* CharacterRevealPopup::StarAt(int32_t i)
{
    if (!ScreenParts::IsLive(starRow))
        return nullptr;
    if (i < starRow->get_childCount())
        return starRow->GetChild(i);
    if (starRow->get_childCount() == 0)
        return nullptr;
    VexraEngine::GameObject* copy = NGUI::NGUITools::AddChild(starRow->get_gameObject(), starRow->GetChild(0)->get_gameObject());
    copy->SetActive(false);
    return copy->get_transform();
}

// The unit's band is the number of stars and its level cap is the number shown. Mode 0 types the
// intro text and brings the stars in one by one; mode 1 counts the number up from the previous
// value and shows the stars together; mode 2 is mode 0 without the intro. Another mode skips these
// steps and goes straight to the wait for input.
cv::Coroutine CharacterRevealPopup::RevealRoutine(CharacterUnitModel* unit)
{
    const int32_t n = unit->GetBand();
    const int32_t bandValue = unit->GetLevelCap();
    // An earlier reveal may have left more stars on than this one needs, and the loops below only
    // switch on the first n.
    if (ScreenParts::IsLive(starRow))
        for (int32_t i = 0; i < starRow->get_childCount(); ++i)
            starRow->GetChild(i)->get_gameObject()->SetActive(false);
    if (ScreenParts::IsLive(ghostLabel))
        ghostLabel->get_gameObject()->SetActive(false);
    auto* intro = ScreenParts::PartOf<NGUI::UILabel>(introText);
    bool starsOneByOne = false;
    switch (mode)
    {
    case 0:
    {
        cv::Str text = Localization::Get(cv::Concat({cv::DecimalText(unit->GetMasterId()), CV_LIT(kIntroSuffix)}));
        text = WithLineBreaks(text);
        SetRevealText(intro, text);
        // The typing restarts after the new text is in the label, so it runs over this text from
        // its first character.
        if (auto* typing = ScreenParts::PartOf<NGUI::TypewriterEffect>(introText))
            typing->ResetToBeginning();
        SetRevealText(numberLabel, cv::DecimalText(bandValue));
        if (ScreenParts::IsLive(numberLabel))
            numberLabel->set_fontSize(50);
        starsOneByOne = true;
        break;
    }
    case 1:
    {
        SetRevealText(intro, cv::EmptyString());
        SetRevealText(numberLabel, cv::DecimalText(bandValue));
        if (ScreenParts::IsLive(numberLabel))
            numberLabel->set_fontSize(70);
        // The counter puts the previous value into the label, holds it for 0.6 s, then takes 1 s
        // to reach the cap. PlayTick runs on the frames where the shown number changes.
        if (ScreenParts::IsLive(numberLabel))
            StartCoroutine(PlayRoutine::Make(
                CountUpRoutine(numberLabel, cv::Bind<&CharacterRevealPopup::PlayTick>(this), 0.6f, 1.0f, previousValue, bandValue)));
        // All stars are created and placed first, and switched on together one frame later. This
        // pass also creates the missing ones, in the order StarAt needs.
        for (int32_t i = 0; i < n; ++i)
            if (VexraEngine::Transform* star = StarAt(i))
                star->set_localPosition(StarPlace(n, i));
        HidePointsBlock();
        co_yield nullptr;
        for (int32_t i = 0; i < n; ++i)
            if (VexraEngine::Transform* star = StarAt(i))
            {
                star->get_gameObject()->SetActive(true);
                star->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
            }
        break;
    }
    case 2:
        SetRevealText(intro, cv::EmptyString());
        SetRevealText(numberLabel, cv::DecimalText(bandValue));
        if (ScreenParts::IsLive(numberLabel))
            numberLabel->set_fontSize(50);
        starsOneByOne = true;
        break;
    default:
        break;
    }
    if (starsOneByOne)
    {
        for (int32_t i = 0; i < n; ++i)
        {
            // The star is fetched before the wait, so a new copy is made while still hidden. Each
            // star waits 0.2 s, even a missing one, so with n = 5 the last appears after about 1
            // s.
            VexraEngine::Transform* star = StarAt(i);
            co_yield cv::New<VexraEngine::WaitForSeconds>(0.2f);
            if (star == nullptr)
                continue;
            star->get_gameObject()->SetActive(true);
            UIManager::GetInstance()->RecordCall(kTickSound, i + 1, 0);
            PlayClip(tickClip);
            star->set_localPosition(StarPlace(n, i));
        }
        ShowPointsBlock(unit);
    }
    // Input is ignored for 1.5 s, so a tap made during the animation does not close the popup at
    // once. KeyOrTapDown looks only at the current frame, so earlier presses are not remembered.
    co_yield cv::New<VexraEngine::WaitForSeconds>(1.5f);
    co_yield nullptr;
    while (!KeyOrTapDown())
        co_yield nullptr;
    // The mode is copied before Close so that the follow-up does not depend on the popup's members
    // afterwards. Close also stops this very coroutine, so nothing after it may wait for another
    // frame. Mode 2 then closes the points popup as well, mode 1 reports the new cap in a message
    // box, and mode 0 just ends.
    const int32_t closedMode = mode;
    Close();
    if (closedMode == 2)
        PopupManager::GetInstance()->ClosePopup(kPointsPopupId, false);
    else if (closedMode == 1)
        MessageBoxManager::Show(0, cv::Format(Localization::Get(CV_LIT(kBandValueMessageKey)), bandValue), nullptr, nullptr,
                                cv::EmptyString(), cv::EmptyString(), cv::EmptyString(), cv::EmptyString());
}

// Shows the bond points with the gain for this band. A leader has no points block.
void CharacterRevealPopup::ShowPointsBlock(CharacterUnitModel* unit)
{
    if (!ScreenParts::IsLive(pointsBlock))
        return;
    if (unit->IsLeader())
    {
        HidePointsBlock();
        return;
    }
    pointsBlock->get_gameObject()->SetActive(true);
    const int32_t characterId = unit->GetMasterId();
    CharacterBondManager* bonds = CharacterBondManager::get_Instance();
    bonds->ShowBond(characterId, ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(pointsBlock, 1)),
                    ScreenParts::PartOf<NGUI::UISprite>(ScreenParts::ChildAt(pointsBlock, 2)));
    const int32_t points = bonds->GetBondPoints(characterId);
    // A band without its row gains nothing: the block shows the points as they stand.
    ThresholdRecordA* gainRow = MasterDataRegistry::get_Instance()->get_ThresholdTableA()->GetByNumber(unit->GetBand());
    const int32_t gain = gainRow != nullptr ? gainRow->points : 0;
    // The stored points already include the gain, so the old total is worked backwards: 120 points
    // with a gain of 20 count from 100.
    const int32_t before = points - gain;
    if (auto* pointsLabel = ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(pointsBlock, 0)))
    {
        pointsLabel->set_text(cv::DecimalText(before));
        GameSceneManager::GetInstance()->StartSequenceCoroutine(pointsLabel, cv::EmptyString(), nullptr, cv::Str(),
                                                                cv::EmptyString(), nullptr, 0.0f, 1.0f,
                                                                static_cast<float>(before), static_cast<float>(points));
        pointsLabel->set_text(cv::DecimalText(points));
    }
    auto* unlock = ScreenParts::PartOf<NGUI::UILabel>(UIManager::FindNamed(pointsBlock, kUnlockName));
    if (unlock == nullptr)
        return;
    unlock->set_text(cv::EmptyString());
    // The level's sprite name stands for the level: the same name before and after means no new
    // level, and the unlock text stays hidden. A start from 0 shows the text even when the name is
    // unchanged.
    if (bonds->GetLevelSpriteName(before) == bonds->GetLevelSpriteName(points) && before != 0)
    {
        unlock->get_gameObject()->SetActive(false);
        return;
    }
    unlock->get_gameObject()->SetActive(true);
    unlock->set_text(UnlockText(characterId, points));
}

// Lists every entry reached at these points, not only the newly reached ones: with thresholds 50,
// 100 and 200, 120 points give the first two. Entries are skipped one by one rather than ending
// the loop, so one without a text row does not hide those after it. Empty when the character has
// no profile row.
cv::Str CharacterRevealPopup::UnlockText(int32_t characterId, int32_t points)
{
    MasterDataRegistry* data = MasterDataRegistry::get_Instance();
    CharacterProfileRecord* profile =
        data->get_CharacterProfileTable()->Find([&](CharacterProfileRecord* r) { return r->characterId == characterId; });
    if (profile == nullptr)
        return cv::EmptyString();
    const UnlockEntry entries[] = {{profile->rewardKey1, profile->rewardAmount1}, {profile->rewardKey2, profile->rewardAmount2},
                                   {profile->rewardKey3, profile->rewardAmount3}, {profile->rewardKey4, profile->rewardAmount4},
                                   {profile->rewardKey5, profile->rewardAmount5}};
    // Entry i belongs to threshold i, so the order of the five pairs above matters.
    cv::Array<int32_t>* thresholds = CharacterBondManager::get_Instance()->LevelThresholds;
    cv::Str text = cv::EmptyString();
    for (int32_t i = 0; i < 5; ++i)
    {
        const cv::Str key = entries[i].key;
        CharacterTextRecord* row = data->get_CharacterTextTable()->Find([&](CharacterTextRecord* r) { return r->bonusKey == key; });
        if (row == nullptr || points < (*thresholds)[i])
            continue;
        const cv::Str id = cv::DecimalText(row->id);
        text = cv::Concat({text, CV_LIT(kEntryPrefix), Localization::Get(cv::Concat({id, CV_LIT(kEntryNameSuffix)})),
                           CV_LIT(kEntrySeparator),
                           cv::Format(Localization::Get(cv::Concat({id, CV_LIT(kEntryValueSuffix)})), entries[i].value),
                           CV_LIT(kLineBreak)});
    }
    return text;
}

void CharacterRevealPopup::HidePointsBlock() { ScreenParts::SetShown(pointsBlock, false); }

// Counts in either direction. The label must be live on entry, since the start value is written
// before the first test; it stays on show during the delay.
cv::Coroutine CharacterRevealPopup::CountUpRoutine(NGUI::UILabel* label, cv::Delegate<void()>* onStep, float delay,
                                                   float duration, int32_t from, int32_t to)
{
    cv::Ref<NGUI::UILabel> held(label);
    float current = static_cast<float>(from);
    const float target = static_cast<float>(to);
    held->set_text(cv::DecimalText(static_cast<int32_t>(current)));
    const float span = std::fabs(target - current);
    // The speed in units per second: 40 to 60 in 1 s gives 20. A duration of zero or less gives a
    // thousand times the span, which finishes within a frame or so, and avoids the division by
    // zero.
    const float rate = span < 1.0f || !(duration > 0.0f) ? (span < 1.0f ? 1.0f : span * 1000.0f) : span / duration;
    if (delay > 0.0f)
        co_yield cv::New<VexraEngine::WaitForSeconds>(delay);
    // MoveTowards stops exactly on the target rather than passing it, so comparing the floats for
    // equality does end the loop. Equal start and end skip it without a tick.
    while (current != target)
    {
        co_yield nullptr;
        if (held.IsNull())
            co_return;
        const int32_t shown = static_cast<int32_t>(current);
        current = VexraEngine::Mathf::MoveTowards(current, target, rate * VexraEngine::Time::get_deltaTime());
        const int32_t now = static_cast<int32_t>(current);
        held->set_text(cv::DecimalText(now));
        // At most one step call a frame, even when a slow frame skips several numbers: at 20 a
        // second, a 0.1 s frame moves by two and ticks once. The text is set first because the
        // ghost started by PlayTick copies it.
        if (now != shown && onStep != nullptr)
            onStep->Invoke();
    }
    // Written from the integer, so a value too large for a float to hold exactly still ends right.
    if (!held.IsNull())
        held->set_text(cv::DecimalText(to));
}

// Ticks can come faster than a ghost fades, so the running one is stopped and the single ghost
// label starts afresh from the new number.
void CharacterRevealPopup::PlayTick()
{
    if (ghostRoutine != nullptr)
        StopCoroutine(ghostRoutine);
    ghostRoutine = StartCoroutine(PlayRoutine::Make(GhostNumberRoutine()));
    UIManager::GetInstance()->RecordCall(kTickSound, 0, 0);
    PlayClip(tickClip);
}

// A copy of the number swells and fades over the number label. Text, alpha, position and scale are
// all reset at the start, because a run cut short by the next tick leaves them halfway.
cv::Coroutine CharacterRevealPopup::GhostNumberRoutine()
{
    if (!ScreenParts::IsLive(ghostLabel) || !ScreenParts::IsLive(numberLabel))
        co_return;
    cv::Ref<NGUI::UILabel> ghost(ghostLabel);
    ghost->get_gameObject()->SetActive(true);
    ghost->set_text(numberLabel->get_text());
    ghost->set_alpha(1.0f);
    ghost->get_transform()->set_position(numberLabel->get_transform()->get_position());
    ghost->get_transform()->set_localScale(Vector3f(1.0f, 1.0f, 1.0f));
    for (float elapsed = 0.0f; elapsed < 1.0f;)
    {
        co_yield nullptr;
        if (ghost.IsNull())
            co_return;
        const float delta = VexraEngine::Time::get_deltaTime();
        elapsed += delta;
        VexraEngine::Transform* at = ghost->get_transform();
        at->set_localScale(VexraEngine::Vector3::Lerp(at->get_localScale(), Vector3f(3.0f, 3.0f, 3.0f), 3.0f * delta));
        // Alpha falls by 2 a second, so the ghost is invisible after half a second, while the loop
        // runs the full second before it is switched off.
        ghost->set_alpha(VexraEngine::Mathf::MoveTowards(ghost->get_alpha(), 0.0f, 2.0f * delta));
    }
    ghost->get_gameObject()->SetActive(false);
}

// RevealRoutine calls this from inside itself. The handle is cleared so that a later Setup does
// not stop a routine that has already ended.
void CharacterRevealPopup::Close()
{
    if (revealRoutine != nullptr)
    {
        StopCoroutine(revealRoutine);
        revealRoutine = nullptr;
    }
    PopupManager::GetInstance()->ClosePopup(kPopupId, false);
}

void RegisterRewardPopupClasses(cv::Image* image)
{
    cv::RegisterClass<CharacterRevealPopup>(image);
    cv::RegisterClass<RewardRun>(image);
}
}  // namespace Game
