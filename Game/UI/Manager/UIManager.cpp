/*
 * Takes the game's requests to the interface, notes each as a UiCall and, for some, goes on to
 * change what is on screen. Record is the common path: it appends to calls and writes a log line,
 * and CountOf later reads that list. Interface objects are made on demand from prefabs, mostly
 * under the tagged root, and cached. A cached object can be destroyed behind the manager's back,
 * so each cache is tested for a live object before use. The date test at the end stands apart and
 * uses no manager state.
 */
#include "Game/UI/Manager/UIManager.h"

#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/NGUI/NGUITools.h"
#include "Game/Common/GameLog.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Format.h"
#include "Game/Common/ServerClock.h"
#include "Game/Player/Links/GameUi.h"

#include <cstddef>
#include <string>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game
{
namespace
{
// A record's name as a managed string, made once for each of the manager's constant names (every
// popup open and close records several): kept by the text's address on the calling thread and
// checked against the text on each use, since a caller's own buffer may hold another text later.
cv::Str Name(const char16_t* what)
{
    // Looks the text up by address, then compares the characters. If the buffer now holds other
    // text, a fresh string is returned and the kept entry stays as it was. Once 64 names are kept,
    // further ones are made anew on each call.
    const int32_t length = static_cast<int32_t>(std::char_traits<char16_t>::length(what));
    struct KeptName
    {
        const char16_t* text;
        System::String* name;
    };
    constexpr size_t kKeptNames = 64;
    thread_local KeptName kept[kKeptNames];
    thread_local size_t keptCount = 0;
    for (size_t i = 0; i < keptCount; ++i)
        if (kept[i].text == what)
        {
            System::String* name = kept[i].name;
            if (name->Length() == length && std::char_traits<char16_t>::compare(name->Chars(), what, length) == 0)
                return cv::Str(name);
            return cv::Str(cv::NewString(what, length));
        }
    System::String* name = cv::NewString(what, length);
    if (keptCount < kKeptNames)
    {
        // The strong handle keeps the string alive for the collector, as the thread-local table
        // holds only a raw pointer.
        cv::NewStrongHandle(name);
        kept[keptCount++] = {what, name};
    }
    return cv::Str(name);
}
}  // namespace

// Record and the track indicator methods use these lists without a null test, so they must exist
// from construction; elements is made later, in GetElement.
UIManager::UIManager()
    : calls(cv::New<cv::List<UiCall*>>()),
      xpGains(cv::New<cv::List<XpGainRecord*>>()),
      shownTrackIndicators(cv::New<cv::List<int32_t>>()),
      automationDetails(cv::New<cv::List<cv::Str>>())
{
}

void UIManager::SetTrackIndicatorShown(int32_t kind, bool shown)
{
    // Adding a kind only when absent keeps it in the list once, so a single Remove is enough to
    // hide it.
    if (shown && !shownTrackIndicators->Contains(kind))
        shownTrackIndicators->Add(kind);
    else if (!shown)
        shownTrackIndicators->Remove(kind);
}

void UIManager::RefreshTrackIndicators() { Record(kTrackIndicators, 0, nullptr, 0); }

void UIManager::ApplyTracksToPlay() { Record(kTracksToPlay, 0, nullptr, 0); }

void UIManager::ShowAutomationResult(int32_t code, int32_t value, int32_t kind, cv::Str key, int32_t count)
{
    // A UiCall has one value field, which the count takes, so the code and value go here: code 2
    // with value 5 is kept as "2:5".
    automationDetails->Add(cv::Concat({cv::DecimalText(code), CV_LIT(u":"), cv::DecimalText(value)}));
    Record(kAutomationResult, kind, key.Get(), count);
}

void UIManager::RefreshStepDisplay() { Record(kStepDisplay, 0, nullptr, 0); }

void UIManager::RefreshPointsDisplay() { Record(kPointsDisplay, 0, nullptr, 0); }

void UIManager::StartBanner(int32_t value)
{
    Record(kStartBanner, 0, nullptr, value);
    StartEventCountRefresh(value);
}

void UIManager::StopBanner()
{
    Record(kStopBanner, 0, nullptr, 0);
    RemoveEventCount();
}

void UIManager::ShowBannerText(cv::Str text) { Record(kBannerText, 0, text.Get(), 0); }

void UIManager::Record(const char16_t* what, int32_t kind, System::Object* key, int64_t value)
{
    // A null key is recorded as empty text, never as null. The list grows with every call until
    // ClearCalls empties it.
    auto* call = cv::New<UiCall>();
    call->what = Name(what);
    call->kind = kind;
    call->key = key == nullptr ? cv::Str(cv::EmptyString()) : CommonUtil::ToText(key);
    call->value = value;
    calls->Add(call);
    // The trace line made in one allocation, its numbers written in place.
    GameLog::Info(cv::ConcatParts({CV_LIT(u"UI: "), call->what, CV_LIT(u" kind "), cv::DecimalDigits(kind),
                                   CV_LIT(u" key \""), call->key, CV_LIT(u"\" value "), cv::DecimalDigits(value)}));
}

void UIManager::ShowRewardPopup(int32_t kind, System::Object* key, int32_t count)
{
    // Recorded before the row is tested, so the call is noted even where no card can be shown.
    Record(kRewardPopup, kind, key, count);
    if (HasAcquisitionRow())
        ShowAcquisitionAfterEffect(kind, key, count);
}

void UIManager::ShowRewardNotice(int32_t kind, System::Object* key, int32_t count)
{
    // A kind outside the range leaves neither a record nor a card, unlike ShowRewardPopup, which
    // has no such test.
    if (kind < 0 || kind > kLastNoticeKind)
        return;
    Record(kRewardNotice, kind, key, count);
    if (HasAcquisitionRow())
        ShowAcquisition(kind, key, count);
}

void UIManager::RefreshMaterialDisplay() { Record(kMaterialDisplay, 0, nullptr, 0); }

void UIManager::StartRefreshRoutine(int32_t value) { Record(kRefreshRoutine, 0, nullptr, value); }

void UIManager::RequestUpdate() { Record(kUpdateRequest, 0, nullptr, 0); }

void UIManager::ShowUnitPopup(int32_t popupId, int64_t unitKey) { Record(kUnitPopup, popupId, nullptr, unitKey); }

cv::Str UIManager::TextOf(const char16_t* text) { return Name(text); }

int32_t UIManager::CountOf(const char16_t* what)
{
    const cv::Str name = Name(what);
    int32_t count = 0;
    for (UiCall* call : *calls)
        if (call->what == name)
            ++count;
    return count;
}

VexraEngine::Transform* UIManager::GetInterfaceRoot()
{
    VEXRA_ASSERT_MAIN_THREAD();  // a scene lookup, kept
    // The root is looked up again once the kept one is gone. A failed lookup is not remembered, so
    // each later call searches by tag again.
    if (interfaceRoot == nullptr)
    {
        try
        {
            cv::Ref<VexraEngine::GameObject> root(VexraEngine::GameObject::FindGameObjectWithTag(cv::Str(kRootTag)));
            interfaceRoot = root != nullptr ? root->get_transform() : nullptr;
        }
        catch (System::Exception*)
        {
            interfaceRoot = nullptr;  // the tag is not defined
        }
    }
    return interfaceRoot != nullptr ? interfaceRoot.Get() : nullptr;
}

void UIManager::SetMarkerActive(bool active)
{
    VexraEngine::GameObject* panel = panelObject != nullptr ? panelObject.Get() : nullptr;
    if (panel == nullptr)
        return;
    VexraEngine::Transform* root = panel->get_transform();
    // The holder is child 5, so the panel needs at least six children before GetChild may be
    // called.
    if (root->get_childCount() <= kMarkerHolder)
        return;
    if (VexraEngine::Transform* marker = root->GetChild(kMarkerHolder)->Find(TextOf(kMarkerName)))
        marker->get_gameObject()->SetActive(active);
}

VexraEngine::Transform* UIManager::CreateUnderRoot(cv::Str prefabPath)
{
    VexraEngine::Transform* root = GetInterfaceRoot();
    GameSceneManager* flow = GameSceneManager::GetExisting();
    if (root == nullptr || flow == nullptr)
    {
        VexraEngine::Debug::LogError(cv::Str("UIManager: no interface root to create \"") + prefabPath +
                                     cv::Str("\" under."));
        return nullptr;
    }
    // The scene manager logs a missing prefab with its path.
    return flow->InstantiateResource(root, prefabPath);
}

VexraEngine::Transform* UIManager::LoadChildPrefab(VexraEngine::GameObject* parent, cv::Str path)
{
    auto* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(path);
    if (prefab == nullptr)
        return nullptr;
    VexraEngine::GameObject* copy = NGUI::NGUITools::AddChild(parent, prefab);
    if (copy == nullptr)
        return nullptr;
    VexraEngine::Transform* transform = copy->get_transform();
    // NGUI's AddChild puts the copy at local zero, so the prefab's own position is written back;
    // rotation and scale stay as the kit set them.
    transform->set_localPosition(prefab->get_transform()->get_localPosition());
    return transform;
}

// Each path has at most one cached element. A live one is returned even while hidden;
// ShowMadeElement is the call that also activates it.
VexraEngine::Transform* UIManager::GetElement(cv::Str prefabPath)
{
    if (elements == nullptr)
        elements = cv::New<cv::Dictionary<cv::Str, VexraEngine::Transform*>>();
    VexraEngine::Transform* cached = nullptr;
    // The engine-object rule: a destroyed element reads as missing.
    if (elements->TryGetValue(prefabPath, cached) && !cv::Ref<VexraEngine::Transform>(cached).IsNull())
        return cached;
    VexraEngine::Transform* made = CreateUnderRoot(prefabPath);
    if (made == nullptr)
    {
        // Drops the entry of a destroyed element, so the dictionary does not hold on to a dead
        // transform. The next request tries the prefab again.
        elements->Remove(prefabPath);
        return nullptr;
    }
    elements->set_Item(prefabPath, made);
    return made;
}

VexraEngine::Transform* UIManager::ShowMadeElement(cv::Str prefabPath)
{
    VexraEngine::Transform* made = GetElement(prefabPath);
    if (made != nullptr)
        made->get_gameObject()->SetActive(true);
    return made;
}

VexraEngine::Transform* UIManager::FindMadeElement(cv::Str prefabPath)
{
    UIManager* ui = get_Instance();
    VexraEngine::Transform* made = nullptr;
    // Tests the manager, its dictionary, the entry and the live object in that order, as each test
    // relies on the one before.
    if (ui == nullptr || ui->elements == nullptr || !ui->elements->TryGetValue(prefabPath, made) ||
        cv::Ref<VexraEngine::Transform>(made).IsNull())
        return nullptr;
    return made;
}

bool UIManager::IsMadeElementShown(cv::Str prefabPath)
{
    VexraEngine::Transform* made = FindMadeElement(prefabPath);
    // Counts as shown only if all its parents are active too. HideMadeElement relies on this:
    // under a hidden parent it returns false and leaves the element's own active flag set, so the
    // element appears again with its parent.
    return made != nullptr && made->get_gameObject()->get_activeInHierarchy();
}

bool UIManager::HideMadeElement(cv::Str prefabPath)
{
    if (!IsMadeElementShown(prefabPath))
        return false;
    FindMadeElement(prefabPath)->get_gameObject()->SetActive(false);
    return true;
}

VexraEngine::Transform* UIManager::GetClickEffect()
{
    if (!clickEffect.IsNull())
        return clickEffect.Get();
    // The scene manager logs a missing prefab with its path.
    clickEffect = GameSceneManager::GetInstance()->InstantiateResourceAtRoot(cv::Str(kClickEffectPath));
    return clickEffect.IsNull() ? nullptr : clickEffect.Get();
}

void UIManager::SpawnClickEffect(const Vector3f& position)
{
    // Recorded before the effect is fetched, so the spawn is counted even when the prefab is
    // missing.
    RecordCall(kClickEffect, 0, 0);
    VexraEngine::Transform* effect = GetClickEffect();
    if (effect == nullptr)
        return;
    // Moved before Play, so that the new burst starts at the given position and not at the
    // previous one.
    effect->set_position(position);
    // Its particles burst again from the button (an effect without a particle system only moves).
    if (auto* particles = effect->GetComponentInChildren<VexraEngine::ParticleSystem>())
        particles->Play();
}

bool UIManager::HandleBackKey() { return PopupManager::GetInstance()->HandleBackKey(); }

cv::Str UIManager::SpecialEntryName() { return GameUi::SpecialEntryName(); }

namespace
{
// A server date text: a wall-clock UTC value, or an instant with its zone (turned back to UTC).
bool ParseServerDate(cv::Str text, System::DateTime& date)
{
    if (!cv::ParseDateTime(text.Chars(), text.Length(), date))
        return false;
    // Rebuilding the date from UTC ticks alone drops its local kind, so both forms of text reach
    // the comparison as plain UTC values. A time of 09:00 with zone +09:00 becomes 00:00.
    if (date.get_Kind() == System::DateTimeKind::Local)
        date = System::DateTime(date.ToUniversalTime().get_Ticks());
    return true;
}
}  // namespace

bool UIManager::IsActiveNow(cv::Str startText, cv::Str endText, int64_t nowMillis)
{
    // A missing date means not active and is not logged; only a text that fails to parse is
    // reported as an error.
    if (cv::Str::IsNullOrEmpty(startText) || cv::Str::IsNullOrEmpty(endText))
        return false;
    System::DateTime start;
    System::DateTime end;
    if (!ParseServerDate(startText, start) || !ParseServerDate(endText, end))
    {
        GameLog::Error(cv::Format(CV_LIT(u"A dated entry with the dates \"{0}\" and \"{1}\" is skipped"), startText, endText));
        return false;
    }
    // Both bounds are exclusive: with start 1000 and end 2000 the entry is active from 1001 to
    // 1999. An end at or before the start is never active.
    return ServerClockState::ToUnixMillis(start) < nowMillis && nowMillis < ServerClockState::ToUnixMillis(end);
}
}  // namespace Game
