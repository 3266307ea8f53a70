/*
 * Shows guide pages over the game's UI one at a time and records which kinds the player has
 * finished. Show refuses a page or starts a GuideSteps routine, which waits for its turn, locks
 * the UI, shows the text and waits for a closing tap. CloseGuide then passes the tap on to the
 * target, while MarkGuideShown stores the kind's bit after the last page and starts GuideDoneSteps
 * to clear up. The routines share guideActive (a page holds the screen) and currentGuide (the kind
 * whose tour is running). GuideRoutine::OnEnd gives both back when a page ends before its close.
 */
#include "Game/Flow/Field/GameFieldManager.h"

#include "Game/Common/Localization.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Session/ServerSession.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"

namespace Game
{
namespace
{
struct FieldGuideStatics
{
    // Written by Awake and GetOrCreateInstance, and cleared in OnDestroy only by the manager it
    // names.
    GameFieldManager* current = nullptr;
};
FieldGuideStatics& FieldGuideState() { return cv::Statics<FieldGuideStatics>(); }

// The screen functions are supplied from outside through GuideScreenLink::Set. An entry may be
// null, so each use tests it before the call.
GuideScreenLink& GuideLink()
{
    static GuideScreenLink link;  // function pointers only: plain static storage
    return link;
}

// The kinds' names, which the texts' keys are built from (index = kind; 0 is none): each names
// the screen whose tour the kind's pages make (Tools/MasterData/gen/GuideTexts.py writes them).
constexpr const char16_t* kGuideKindNames[GameFieldManager::kLastKind + 1] = {
    u"None",         u"Hub",           u"MenuBar",         u"MapPanel",     u"UnitLevel",  u"Equip",
    u"TabBar",       u"Counters",      u"StatusPanel",     u"ItemBar",      u"Battle",     u"StageIntro",
    u"Walk",         u"EventBadge",    u"Skill",           u"Recruit",      u"Inbox",      u"PartyForm",
    u"LevelUp",      u"Dispatch",      u"SkillLevel",      u"CharacterPoints", u"CharacterBoard", u"UnitTimer",
    u"ClassChange",  u"SkillInherit",  u"DispatchLevel",   u"CharacterGroups", u"AutoGauge", u"PrizeBox",
    u"EntryButton",  u"AutoPlay"};

// An engine object can be destroyed while a pointer to it is still held, so a null test alone is
// not enough. The routines repeat this test after waits, since a frame may have destroyed the
// part.
bool IsLiveGuidePart(const VexraEngine::Object* object) { return object != nullptr && !object->CvEqualsNull(); }

// The guide root must keep its children in this order: 0 is the text box, 1 is shown and hidden
// along with the centred box, 2 is the full-screen message panel.
VexraEngine::GameObject* GuideChildObject(VexraEngine::Transform* root, int32_t index)
{
    return cv::Ref<VexraEngine::Transform>(root)->GetChild(index)->get_gameObject();
}

// Without a live scene manager the request is dropped, so guides also run in a scene that has
// none.
void SetUiLocked(bool locked)
{
    if (GameSceneManager* flow = GameSceneManager::GetExisting(); flow != nullptr && !flow->CvEqualsNull())
        flow->SetUiLock(locked);
}

bool FadeQuadShown()
{
    // No scene manager counts as no fade, so the wait in GuideSteps cannot hang for lack of one.
    GameSceneManager* flow = GameSceneManager::GetExisting();
    return flow != nullptr && !flow->CvEqualsNull() && flow->IsFadeQuadVisible();
}

// The label of the guide root's full-screen message: the first label below its panel's first child.
NGUI::UILabel* MessageLabel(VexraEngine::Transform* root)
{
    VexraEngine::Transform* message = root->GetChild(2);
    // A message panel without children is searched itself.
    VexraEngine::Transform* holder = message->get_childCount() > 0 ? message->GetChild(0) : message;
    return holder->GetComponentInChildren<NGUI::UILabel>(true);
}

// The pivot of the guide's label for the pointing direction (the kit's nine-point pivot).
int32_t PivotFor(int32_t x, int32_t y)
{
    // The pivot sits on the side the target is on, so the text grows back towards the middle of
    // the screen. For x = 1, y = -1 (right edge, high up) the result is 2, top right, and the text
    // runs left and down.
    if (x == 0)
        return y > 0 ? 7 : 1;
    if (x > 0)
        return y > 0 ? 8 : 2;
    return y > 0 ? 6 : 0;
}

// Runs one page from queueing to close, going on by a frame at each co_yield. An early co_return
// needs no clean-up here: holdsActive and lockedUi tell OnEnd what this routine has taken so far.
cv::Coroutine GuideSteps(GuideRoutine* routine)
{
    GameFieldManager* manager = routine->manager;
    const GuideScreenLink& link = GuideLink();
    const int32_t kind = routine->kind;
    // Only a tour of another kind holds this page back. A further page of the same kind passes,
    // because currentGuide keeps its value between the pages of one tour.
    while (manager->currentGuide != 0 && manager->currentGuide != kind)
        co_yield nullptr;
    while (manager->guideActive)
        co_yield nullptr;
    // The screen is claimed before the waits below, so a second page queues behind this one even
    // while nothing is visible yet. holdsActive records that the claim is this routine's to
    // return.
    manager->guideActive = true;
    routine->holdsActive = true;
    while (link.isMessageBoxVisible != nullptr && link.isMessageBoxVisible())
    {
        co_yield nullptr;
        if (!manager->guideActive)
        {
            routine->holdsActive = false;  // a skip took it back
            co_return;
        }
    }
    while (FadeQuadShown())
        co_yield nullptr;
    VexraEngine::Transform* target = routine->target;
    if (target != nullptr)
    {
        // The live test comes first in the condition, since the target may be destroyed in any
        // frame of the wait and must not be asked for its game object then.
        while (IsLiveGuidePart(target) && !target->get_gameObject()->get_activeInHierarchy())
            co_yield nullptr;
        if (!IsLiveGuidePart(target))
            co_return;  // destroyed before it showed: OnEnd gives guideActive back
    }

    manager->EnsureGuideRoot();
    VexraEngine::Transform* root = manager->guideRoot;
    // With no guide screen to show, the page ends here. The UI is not locked yet, so OnEnd has
    // only guideActive to give back.
    if (!IsLiveGuidePart(root))
        co_return;
    root->get_gameObject()->SetActive(true);
    GuideChildObject(root, 2)->SetActive(false);
    // From here other kinds wait on currentGuide. lockedUi is set together with the lock so that
    // OnEnd undoes the lock, the notice and currentGuide as one.
    manager->currentGuide = kind;
    SetUiLocked(true);
    routine->lockedUi = true;
    GameFieldManager::SendGuideState(true);
    VexraEngine::Transform* box = root->GetChild(0);
    auto* label = box->GetComponentInChildren<NGUI::UILabel>(true);
    const cv::Str text = Localization::Get(GameFieldManager::PageKey(kind, routine->page));
    cv::Ref<NGUI::UILabel>(label)->set_text(text);
    VexraEngine::Collider* collider = target != nullptr ? target->GetComponent<VexraEngine::Collider>() : nullptr;
    // A target without a live collider is handled like no target at all: the text is centred and
    // any key closes it.
    if (!IsLiveGuidePart(collider))
        collider = nullptr;
    if (collider != nullptr)
    {
        const Vector3f at = target->get_position();
        // The target's world position picks the pointing direction, with a middle band from -0.8
        // to 0.8 that counts as x = 0. A target at (1.0, 20.0) gives x = 1, y = 1 and so pivot 8;
        // at (1.0, 20.5) y turns to -1 and the pivot is 2.
        const int32_t x = at.x > 0.8f ? 1 : (at.x < -0.8f ? -1 : 0);
        const int32_t y = at.y > 20.4f ? -1 : 1;
        label->set_pivot(PivotFor(x, y));
        box->get_gameObject()->SetActive(false);
        GuideChildObject(root, 1)->SetActive(false);
        if (link.pointAt != nullptr)
            link.pointAt(target, box, x, y);
    }
    else
    {
        box->get_gameObject()->SetActive(true);
        box->set_localPosition(Vector3f(0.0f, 0.0f, 0.0f));
        // Pivot 4 is the centre, undoing the edge pivot an earlier pointed page may have left on
        // the same label.
        label->set_pivot(4);
        // Page 1 alone uses the full-screen message with a heading; page 0 and pages from 2 on use
        // the centred box.
        if (routine->page == 1)
        {
            GuideChildObject(root, 0)->SetActive(false);
            GuideChildObject(root, 1)->SetActive(false);
            GuideChildObject(root, 2)->SetActive(true);
            cv::Ref<NGUI::UILabel>(MessageLabel(root))
                ->set_text(GameFieldManager::MessageText(CV_LIT(GameFieldManager::kPageHeadingKey), text));
            // The screen effect is the UI camera's: without one the message shows plain.
            if (GameSceneManager* flow = GameSceneManager::GetExisting();
                flow != nullptr && !flow->CvEqualsNull() && flow->GetUiEventCamera() != nullptr)
                flow->PlayScreenEffect(0.0f, 5.0f);
        }
        else
        {
            GuideChildObject(root, 0)->SetActive(true);
            GuideChildObject(root, 1)->SetActive(true);
            GuideChildObject(root, 2)->SetActive(false);
        }
    }
    // The hold, in unscaled time.
    for (float left = GameFieldManager::kHoldSeconds; left > 0.0f; left -= VexraEngine::Time::get_unscaledDeltaTime())
        co_yield nullptr;

    // A target with both collider and button must be tapped itself. In the other cases any key
    // closes the page.
    const bool onButton = collider != nullptr && IsLiveGuidePart(target->GetComponent<NGUI::UIButton>());
    for (;;)
    {
        if (VexraEngine::Input::get_anyKeyDown())
        {
            if (!onButton)
                break;
            // Escape does not count as a tap on the button. For other keys the mouse position is
            // cast as a ray against this one collider, so a press elsewhere leaves the page open.
            if (!VexraEngine::Input::GetKeyDownInt(GameFieldManager::kEscapeKey) && IsLiveGuidePart(collider))
            {
                // Awake may have run before the camera was available, or the camera may be gone
                // since, so it is fetched again when needed.
                if (!IsLiveGuidePart(manager->guideCamera) && link.uiCamera != nullptr)
                    manager->guideCamera = link.uiCamera();
                if (IsLiveGuidePart(manager->guideCamera))
                {
                    const Ray ray = manager->guideCamera->ScreenPointToRay(VexraEngine::Input::get_mousePosition());
                    VexraEngine::RaycastHit hit{};
                    if (collider->Raycast(ray, &hit, GameFieldManager::kTapDistance))
                        break;
                }
            }
        }
        co_yield nullptr;
    }
    // The routine lets go of its claims before CloseGuide, whose click handlers and callback may
    // open another page. OnEnd would otherwise take back state that now belongs to that page.
    routine->closed = true;
    routine->holdsActive = false;
    routine->lockedUi = false;
    manager->CloseGuide(kind, routine->page, target, routine->callback, false);
}

// Ends a tour after its last page or a skip. pagePositive adds a completion message, so a tour of
// a single page closes without one.
cv::Coroutine GuideDoneSteps(GameFieldManager* manager, bool pagePositive)
{
    SetUiLocked(true);
    co_yield nullptr;
    if (pagePositive)
    {
        manager->EnsureGuideRoot();
        if (VexraEngine::Transform* root = manager->guideRoot; IsLiveGuidePart(root))
        {
            root->get_gameObject()->SetActive(true);
            GuideChildObject(root, 0)->SetActive(false);
            GuideChildObject(root, 1)->SetActive(false);
            GuideChildObject(root, 2)->SetActive(true);
            // The text's key is built from currentGuide, which is why that field is cleared only
            // at the end of this routine.
            const cv::Str name = GameFieldManager::GuideKindName(manager->currentGuide);
            const cv::Str text = Localization::Get(
                cv::Concat({cv::Str(CV_LIT(GameFieldManager::kKeyPrefix)), name, cv::Str(CV_LIT(GameFieldManager::kCompleteSuffix))}));
            cv::Ref<NGUI::UILabel>(MessageLabel(root))
                ->set_text(GameFieldManager::MessageText(CV_LIT(GameFieldManager::kCompleteHeadingKey), text));
            for (float left = GameFieldManager::kCompleteSeconds; left > 0.0f;
                 left -= VexraEngine::Time::get_unscaledDeltaTime())
                co_yield nullptr;
            if (IsLiveGuidePart(root))
                GuideChildObject(root, 2)->SetActive(false);
        }
    }
    if (IsLiveGuidePart(manager->guideRoot))
        manager->guideRoot->get_gameObject()->SetActive(false);
    // Clearing the kind last releases pages of other kinds that wait at the top of GuideSteps.
    manager->currentGuide = 0;
    SetUiLocked(false);
}
}  // namespace

// Replaces the whole link, so entries left unset in the new one become null even if they were set
// before.
void GuideScreenLink::Set(const GuideScreenLink& link) { GuideLink() = link; }
const GuideScreenLink& GuideScreenLink::Get() { return GuideLink(); }

void GuideRoutine::OnEnd()
{
    // However the page's routine ends before its close (its target destroyed, no guide root, a
    // failure, stopped), the screen is given back.
    if (closed || manager == nullptr)
        return;
    // Each claim is returned only if this routine made it. If the target was destroyed while the
    // page waited for it to show, holdsActive is true and lockedUi false, so guideActive is
    // cleared and the UI lock is left alone.
    if (holdsActive && manager->guideActive)
        manager->guideActive = false;
    holdsActive = false;
    if (lockedUi)
    {
        lockedUi = false;
        SetUiLocked(false);
        GameFieldManager::SendGuideState(false);
        // currentGuide is left alone when another kind has taken it since.
        if (manager->currentGuide == kind)
            manager->currentGuide = 0;
    }
}

GameFieldManager* GameFieldManager::GetInstance()
{
    cv::Ref<GameFieldManager> current(FieldGuideState().current);
    return current != nullptr ? current.Get() : nullptr;
}

// Tries the registered manager, then one already in the scene, and only then makes a new object.
// The last two steps register their result, so the next call can stop at the first.
GameFieldManager* GameFieldManager::GetOrCreateInstance()
{
    if (GameFieldManager* live = GetInstance())
        return live;
    if (auto* found = VexraEngine::Object::FindObjectOfType<GameFieldManager>(); IsLiveGuidePart(found))
    {
        FieldGuideState().current = found;
        return found;
    }
    auto* holder = cv::New<VexraEngine::GameObject>();
    holder->Construct(cv::Str(CV_LIT(kObjectName)));
    auto* made = holder->AddComponent<GameFieldManager>();
    FieldGuideState().current = made;
    return made;
}

cv::Str GameFieldManager::GuideKindName(int32_t kind)
{
    // Kind 0 and kinds past the table do not use it: they get a name made from their number, so 0
    // gives Guide0 and 40 gives Guide40.
    if (kind >= 1 && kind <= kLastKind)
    {
        const char16_t* name = kGuideKindNames[kind];
        int32_t length = 0;
        while (name[length] != 0)
            ++length;
        return cv::Str(cv::NewString(name, length));
    }
    return cv::Concat({cv::Str(CV_LIT(u"Guide")), cv::DecimalText(kind)});
}

void GameFieldManager::Awake()
{
    FieldGuideState().current = this;
    LoadShownGuides();
    if (GuideLink().uiCamera != nullptr)
        guideCamera = GuideLink().uiCamera();
}

void GameFieldManager::OnDestroy()
{
    // A manager that is no longer the registered one must not wipe its successor's entry.
    if (FieldGuideState().current == this)
        FieldGuideState().current = nullptr;
}

void GameFieldManager::LoadShownGuides()
{
    // With nothing stored the default is 0, meaning no guide has been shown.
    shownGuides = ValueConvert::ToInt(ParameterStore::Get(CV_LIT(kShownGuidesKey), cv::BoxValue<int32_t>(0)).Get());
}

int32_t GameFieldManager::BitOf(int32_t kind)
{
    // Adding 32 before the second remainder keeps negative kinds in 0 to 31: -1 gives 31, 33 gives
    // 1 and 40 gives 8. The result is always a valid shift count.
    const int32_t bit = ((kind % 32) + 32) % 32;
    if (kind < 0 || kind >= 32)
    {
        // Each kind outside the range is logged once per manager, so repeated queries do not flood
        // the log.
        if (loggedWideKinds == nullptr)
            loggedWideKinds = cv::New<cv::List<int32_t>>();
        if (!loggedWideKinds->Contains(kind))
        {
            loggedWideKinds->Add(kind);
            VexraEngine::Debug::Log(cv::Concat(
                {cv::Str(CV_LIT(u"GameFieldManager: guide kind ")), cv::DecimalText(kind),
                 cv::Str(CV_LIT(u" shares the shown bit of kind ")), cv::DecimalText(bit),
                 cv::Str(CV_LIT(u" (the server keeps 32 bits)."))}));
        }
    }
    return bit;
}

// Answers whether a kind may be shown without starting it. It reloads the stored bits first,
// whereas Show tests the bits already held.
bool GameFieldManager::CanShowGuide(int32_t kind)
{
    if (GuideLink().isUiBlocked != nullptr && GuideLink().isUiBlocked())
        return false;
    if (UserProfile::get_Instance()->GetStateCode() == 4)
        return false;
    const int32_t bit = BitOf(kind);
    LoadShownGuides();
    // The test is done unsigned so that bit 31, the sign bit of the stored int, works like the
    // others. Kind 5 tests the value 32.
    return (static_cast<uint32_t>(shownGuides) & (1u << bit)) == 0;
}

// Returns true when the page's routine was started; the page itself may still wait for others. On
// false the callback is not called, so the caller has to go on by itself.
bool GameFieldManager::Show(int32_t kind, int32_t page, VexraEngine::Transform* target, cv::Delegate<void()>* callback)
{
    // The last request is recorded even when it is refused below.
    lastGuide = kind;
    lastGuideAnchor = target;
    if (GuideLink().isUiBlocked != nullptr && GuideLink().isUiBlocked())
        return false;
    if (UserProfile::get_Instance()->GetStateCode() == 4)
        return false;
    if ((static_cast<uint32_t>(shownGuides) & (1u << BitOf(kind))) != 0)
        return false;
    StartGuideRoutine(kind, page, target, callback);
    return true;
}

void GameFieldManager::StartGuideRoutine(int32_t kind, int32_t page, VexraEngine::Transform* target,
                                         cv::Delegate<void()>* callback)
{
    // Starts the page without the tests that Show makes.
    auto* routine = cv::New<GuideRoutine>();
    routine->manager = this;
    routine->kind = kind;
    routine->page = page;
    routine->target = target;
    routine->callback = callback;
    // The fields are filled in before this, since GuideSteps reads the manager and kind as soon as
    // it runs.
    routine->Start(GuideSteps(routine));
    StartCoroutine(routine);
}

bool GameFieldManager::IsGuideVisible()
{
    return IsLiveGuidePart(guideRoot) && guideRoot->get_gameObject()->get_activeInHierarchy();
}

bool GameFieldManager::IsPanelShown()
{
    return IsGuideVisible() || (panel != nullptr && panel->get_activeInHierarchy());
}

void GameFieldManager::SendGuideState(bool shown)
{
    VexraEngine::GameObject* notice = nullptr;
    try
    {
        notice = VexraEngine::GameObject::FindWithTag(CV_LIT(kNoticeTag));
    }
    catch (System::Exception*)
    {
        notice = nullptr;  // the tag is not defined
    }
    // The notice object is optional, and DontRequireReceiver lets it lack a handler for the
    // message.
    if (IsLiveGuidePart(notice))
        notice->SendMessage(CV_LIT(kGuideStateMessage), cv::BoxValue<bool>(shown),
                            static_cast<int32_t>(VexraEngine::SendMessageOptions::DontRequireReceiver));
}

void GameFieldManager::CloseGuide(int32_t kind, int32_t page, VexraEngine::Transform* target,
                                  cv::Delegate<void()>* callback, bool force)
{
    // The bit is settled and the screen released before the target's click and the callback run,
    // so either of them finds guideActive false and can ask for the next page.
    MarkGuideShown(kind, page, force);
    guideActive = false;
    SetUiLocked(false);
    SendGuideState(false);
    if (IsLiveGuidePart(guideRoot))
    {
        GuideChildObject(guideRoot, 0)->SetActive(false);
        GuideChildObject(guideRoot, 1)->SetActive(false);
    }
    if (IsLiveGuidePart(target))
    {
        if (GuideLink().hidePointer != nullptr)
            GuideLink().hidePointer();
        // The tap that closed the guide reaches the target.
        if (auto* button = target->GetComponent<NGUI::UIButton>(); IsLiveGuidePart(button))
        {
            // NGUI click handlers read the sender from UIButton::current, so it is set just for
            // the duration of the call.
            NGUI::UIButton::current = button;
            NGUI::EventDelegate::Execute(button->onClick);
            NGUI::UIButton::current = nullptr;
        }
    }
    if (callback != nullptr)
        callback->Invoke();
}

cv::Str GameFieldManager::PageKey(int32_t kind, int32_t page)
{
    const cv::Str base = cv::Concat({cv::Str(CV_LIT(kKeyPrefix)), GuideKindName(kind)});
    // The first page's key carries no number: kind 1 gives the prefix plus Hub for page 0 and Hub2
    // for page 2.
    return page == 0 ? base : cv::Concat({base, cv::DecimalText(page)});
}

bool GameFieldManager::HasPage(int32_t kind, int32_t page)
{
    // The number is always appended, so this fits pages from 1 on. MarkGuideShown asks for page +
    // 1, which is never the unnumbered first page.
    return Localization::HasKey(cv::Concat({cv::Str(CV_LIT(kKeyPrefix)), GuideKindName(kind), cv::DecimalText(page)}));
}

cv::Str GameFieldManager::MessageText(cv::Str headingKey, cv::Str text)
{
    // The heading comes as a key and is looked up here, while the text must already be localized.
    return cv::Concat({cv::Str(CV_LIT(kMessageOpen)), Localization::Get(headingKey), cv::Str(CV_LIT(kMessageSeparator)),
                       text, cv::Str(CV_LIT(kMessageClose))});
}

void GameFieldManager::MarkGuideShown(int32_t kind, int32_t page, bool force)
{
    // A tour with a further page is not finished, so its bit stays clear and currentGuide stays
    // set. With pages 0 and 1 of Hub, closing page 0 finds Hub1 and returns; closing page 1 finds
    // no Hub2 and marks the kind. A skip passes force to mark it at once.
    if (!force && HasPage(kind, page + 1))
        return;
    const uint32_t bit = 1u << BitOf(kind);
    // Without a ready session the bit is set neither here nor in the store, so the guide can be
    // shown again. The closing routine below runs either way.
    if (ServerSession::get_Instance()->IsReady() && (static_cast<uint32_t>(shownGuides) & bit) == 0)
    {
        shownGuides = static_cast<int32_t>(static_cast<uint32_t>(shownGuides) | bit);
        ParameterStore::SetChecked(CV_LIT(kShownGuidesKey), cv::BoxValue<int32_t>(shownGuides));
    }
    StartCoroutine(PlayRoutine::Make(GuideDoneSteps(this, page > 0)));
}

void GameFieldManager::EnsureGuideRoot()
{
    // A live root is kept, which also means the skip handler below is added once per root and not
    // once per page.
    if (IsLiveGuidePart(guideRoot))
        return;
    guideRoot = GuideLink().showGuideRoot != nullptr ? GuideLink().showGuideRoot() : nullptr;
    if (!IsLiveGuidePart(guideRoot))
    {
        // The field is left null when no screen could be made, and the next page tries again.
        guideRoot = nullptr;
        return;
    }
    if (VexraEngine::Transform* skip = guideRoot->Find(CV_LIT(kSkipButtonName)); IsLiveGuidePart(skip))
    {
        skip->get_gameObject()->set_layer(kSkipButtonLayer);
        // The handler is bound by its method name, so renaming AskSkipGuide means changing this
        // text too.
        if (auto* button = skip->GetComponent<NGUI::UIButton>(); IsLiveGuidePart(button))
            NGUI::EventDelegate::Add(button->onClick, NGUI::EventDelegate::New(this, CV_LIT(u"AskSkipGuide")));
    }
}

void GameFieldManager::AskSkipGuide()
{
    // The message panel's depth is changed for as long as the question is open; both answers
    // restore it through OnSkipDeclined.
    if (IsLiveGuidePart(guideRoot))
        if (auto* message = guideRoot->GetChild(2)->GetComponent<NGUI::UIPanel>(); IsLiveGuidePart(message))
            message->set_depth(kSkipPanelDepth);
    // The dialog may be answered after this manager is gone, so the callbacks hold a reference and
    // test it first.
    cv::Ref<GameFieldManager> self(this);
    ShowMessageDialog(2, Localization::Get(CV_LIT(kSkipQuestionKey)),
                      cv::Delegate<void()>::FromLambda([self] {
                          if (self != nullptr)
                              self->OnSkipConfirmed();
                      }),
                      cv::Delegate<void()>::FromLambda([self] {
                          if (self != nullptr)
                              self->OnSkipDeclined();
                      }),
                      cv::Str(cv::EmptyString()), cv::Str(cv::EmptyString()), cv::Str(cv::EmptyString()),
                      cv::Str(cv::EmptyString()));
}

void GameFieldManager::OnSkipConfirmed()
{
    // Must come first, while currentGuide still names the tour. Force marks the kind whatever
    // pages remain, and page 0 keeps the completion message away.
    MarkGuideShown(currentGuide, 0, true);
    // A page still waiting for the message box to close sees this in GuideSteps and ends.
    guideActive = false;
    SetUiLocked(false);
    SendGuideState(false);
    if (GuideLink().hidePointer != nullptr)
        GuideLink().hidePointer();
    // Called only for its effect of putting the panel's depth back.
    OnSkipDeclined();
}

void GameFieldManager::OnSkipDeclined()
{
    if (IsLiveGuidePart(guideRoot))
        if (auto* message = guideRoot->GetChild(2)->GetComponent<NGUI::UIPanel>(); IsLiveGuidePart(message))
            message->set_depth(kMessagePanelDepth);
}

// Only asks the question; leaving or staying is decided in the two callbacks, which test the
// manager as in AskSkipGuide.
void GameFieldManager::AskLeaveConfirmation()
{
    cv::Ref<GameFieldManager> self(this);
    ShowMessageDialog(2, Localization::Get(CV_LIT(kLeaveConfirmKey)),
                      cv::Delegate<void()>::FromLambda([self] {
                          if (self != nullptr)
                              self->OnLeaveConfirmed();
                      }),
                      cv::Delegate<void()>::FromLambda([self] {
                          if (self != nullptr)
                              self->OnLeaveCancelled();
                      }),
                      cv::Str(cv::EmptyString()), cv::Str(cv::EmptyString()), cv::Str(cv::EmptyString()),
                      cv::Str(cv::EmptyString()));
}

void RegisterGuideRoutines(cv::Image* image) { cv::RegisterClass<GuideRoutine>(image); }
}  // namespace Game
