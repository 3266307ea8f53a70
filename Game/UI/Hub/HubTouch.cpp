// The hub scene's touch: the camera drag, page swipes, taps on the hub's objects, Escape and the
// page slide of the camera.
#include "Game/UI/Hub/HubSceneParts.h"

#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Roster/PartyCollection.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/Scene/SceneObjects.h"
#include "Game/UI/Hub/HubMenuPanel.h"
#include "Game/UI/Guide/GuideManager.h"
#include "Game/UI/Hub/HubSwipeInput.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/SpringPosition.h"

namespace Game
{
namespace HubTouchParts
{
bool HasProfile()
{
    return !cv::Str::IsNullOrEmpty(UserProfile::get_Instance()->GetProfileText());
}
Vector2f Pointer()
{
    const Vector3f at = VexraEngine::Input::get_mousePosition();
    return Vector2f(at.x, at.y);
}
// The object of layer kHubObjectLayer the camera's ray through the pointer hits, or null.
VexraEngine::GameObject* HubObjectUnderPointer(VexraEngine::Camera* camera, int32_t mask)
{
    if (!IsLiveObject(camera))
        return nullptr;
    VexraEngine::RaycastHit hit;
    // The ray reports the nearest collider within the mask, and the layer is tested only
    // afterwards. An object of another layer that the mask lets through therefore hides a hub
    // object behind it.
    if (!VexraEngine::Physics::Raycast(camera->ScreenPointToRay(VexraEngine::Input::get_mousePosition()), &hit,
                                       UiAnimatorBehaviour02::kWorldRayLength, mask))
        return nullptr;
    VexraEngine::Collider* collider = hit.get_collider();
    if (!IsLiveObject(collider))
        return nullptr;
    VexraEngine::GameObject* object = collider->get_gameObject();
    return object->get_layer() == UiAnimatorBehaviour02::kHubObjectLayer ? object : nullptr;
}

// Moves the camera sideways for kSlideSeconds, swaps the scene's page while it is away, then
// places it just short of its rest position so that Update eases it in. While `sliding` is set,
// Update leaves an untouched camera to this routine.
cv::Coroutine PageSlideSteps(UiAnimatorBehaviour02* behaviour, int32_t page, int32_t direction)
{
    // The behaviour can be destroyed between two frames, so the reference is tested again after
    // each yield.
    cv::Ref<UiAnimatorBehaviour02> self(behaviour);
    self->sliding = true;
    const float speed = UiAnimatorBehaviour02::kSlideSpeed * static_cast<float>(direction);
    // The camera travels diagonally, x and z in opposite senses, and the direction's sign flips
    // both: a speed of 10 gives (10, 0, -10) for direction 1 and (-10, 0, 10) for -1.
    const Vector3f velocity(speed, 0.0f, -speed);
    float elapsed = 0.0f;
    // Waiting here puts the first move on a later step, and it keeps the clearing of slideRoutine
    // at the end from running before StartPageSlide has stored the routine.
    co_yield nullptr;
    while (true)
    {
        if (self.IsNull() || !IsLiveObject(self->cameraTransform))
            co_return;
        const float step = VexraEngine::Time::get_deltaTime();
        elapsed += step;
        const Vector3f at = self->cameraTransform->get_position();
        self->cameraTransform->set_position(Vector3f(at.x + velocity.x * step, at.y, at.z + velocity.z * step));
        // Tested after the move, so the slide covers at least kSlideSeconds and overshoots by less
        // than one frame's step.
        if (elapsed >= UiAnimatorBehaviour02::kSlideSeconds)
            break;
        co_yield nullptr;
    }
    if (IsLiveObject(self->sceneObjects))
        self->sceneObjects->ApplyPage(page);
    // Restarts on the opposite side of the rest position, a tenth of a second's travel away: a
    // velocity of 10 in x puts the camera 1 unit below rest.x. The easing that follows then goes
    // on in the direction of the slide.
    const Vector3f rest = self->cameraRest;
    self->cameraTransform->set_position(Vector3f(rest.x - 0.1f * velocity.x, rest.y, rest.z - 0.1f * velocity.z));
    // Lifts the lock that ReleasePress set when the swipe began the page change.
    self->ResetTouch(false);
    self->sliding = false;
    self->slideRoutine = nullptr;
    if (IsLiveObject(self->hubMenu))
        if (auto* menu = cv::As<HubMenuPanel>(self->hubMenu))
            menu->Refresh();
    GameLog::Info(cv::Format(CV_LIT(u"UiAnimatorBehaviour02: page {0}"), page));
}
}  // namespace HubTouchParts
namespace HTP = HubTouchParts;

HubMenuPanel* UiAnimatorBehaviour02::Menu()
{
    // Looked up afresh on each call, as the menu may be destroyed or not yet set; callers must
    // test the result for null.
    return IsLiveObject(hubMenu) ? cv::As<HubMenuPanel>(hubMenu) : nullptr;
}

// Runs the press as a small state machine. `pressed` holds from the first accepted frame to the
// release, and `pressIgnored` marks a press that belongs to something else and must have no effect
// until it is let go. In the frames that reach the end, the camera eases towards a target: its
// rest position, or that position shifted by the drag.
void UiAnimatorBehaviour02::Update()
{
    if (!HTP::HasProfile() || !IsLiveObject(cameraTransform))
        return;
    const Vector2f pointer = HTP::Pointer();
    Vector3f target = cameraRest;
    // Any key counts as a press, not just the pointer, which is how Escape gets into this branch.
    if (VexraEngine::Input::get_anyKey() || VexraEngine::Input::GetMouseButton(0))
    {
        if (!pressed)
        {
            // Tested before the lock, so Escape also works while a page slide has the touch
            // locked.
            if (VexraEngine::Input::GetKeyDown(kEscapeKey))
            {
                if (!PopupManager::CheckManagerStates())
                    GameSceneManager::ShowQuitConfirmation();
                // Marking the press as ignored keeps a held Escape from asking again on the next
                // frame and its release from being taken for a tap.
                pressed = pressIgnored = true;
                return;
            }
            // `pressed` stays false here, so a finger still down when the lock ends starts a fresh
            // press from where it is then.
            if (locked)
                return;
            PopupManager* popups = PopupManager::GetInstance();
            // The interface is tested before the world, so a press on a widget does not also reach
            // the hub object behind it. An open popup takes the press wherever it lands.
            const bool onUi = !uiCamera.IsNull() &&
                              VexraEngine::Physics::Raycast(uiCamera->ScreenPointToRay(VexraEngine::Input::get_mousePosition()),
                                                            kUiRayLength, uiMask);
            if ((IsLiveObject(popups) && popups->GetOpenPopupCount() >= 1) || onUi)
            {
                pressed = pressIgnored = true;
                return;
            }
            releaseIgnored = false;
            pressX = pointer.x;
            dragDelta = 0.0f;
            if (Menu() != nullptr)
                Menu()->ShowLabels(true);
            // The marker is fetched only when a hub object is hit, so a press on empty ground does
            // not load it.
            if (VexraEngine::GameObject* object = HTP::HubObjectUnderPointer(VexraEngine::Camera::get_main(), worldMask))
                if (VexraEngine::Transform* marker = GetTapMarker())
                {
                    marker->set_position(object->get_transform()->get_position());
                    marker->get_gameObject()->SetActive(true);
                }
            pressed = true;
        }
        if (pressIgnored)
            return;
        // Positive means a drag to the left: pressed at 500 and now at 300 gives 200. This is the
        // opposite sign to the distance HubSwipeInput::PageStep takes.
        dragDelta = pressX - pointer.x;
        target = Vector3f(cameraRest.x + dragAxis.x * dragDelta, cameraRest.y + dragAxis.y * dragDelta,
                          cameraRest.z + dragAxis.z * dragDelta);
    }
    else
    {
        if (pressed)
        {
            pressed = false;
            // The end of an ignored press only clears the flag; ReleasePress is skipped, so
            // neither a swipe nor a tap comes of it.
            if (pressIgnored)
            {
                pressIgnored = false;
                return;
            }
            ReleasePress();
            return;
        }
        // Easing towards the rest position now would pull against the movement of PageSlideSteps.
        if (sliding)
            return;
    }
    // Covers a share of the remaining way each frame, so the camera slows as it nears the target.
    // Lerp limits the share to 1, so a long frame lands on the target and not beyond it.
    cameraTransform->set_position(
        VexraEngine::Vector3::Lerp(cameraTransform->get_position(), target, VexraEngine::Time::get_deltaTime() * kCameraEase));
}

// Decides what the finished press was: beyond kSwipePixels either way it is a swipe, otherwise,
// the limit itself included, a tap on whatever hub object is under the pointer. With
// releaseIgnored set, only the closing steps run.
void UiAnimatorBehaviour02::ReleasePress()
{
    if (!releaseIgnored)
    {
        // A menu that still carries the swipe stand-in (HubSwipeInput) pages through it alone.
        const bool menuPages = Menu() != nullptr && IsLiveObject(Menu()->GetComponent<HubSwipeInput>()) &&
                               Menu()->GetComponent<HubSwipeInput>()->get_enabled();
        if (dragDelta > kSwipePixels || dragDelta < -kSwipePixels)
        {
            if (!menuPages)
            {
                // Locked until the page slide the page change starts has ended.
                ResetTouch(true);
                if (Menu() != nullptr && dragDelta > 0.0f)
                    Menu()->ShowNextPage();
                else if (Menu() != nullptr)
                    Menu()->ShowPreviousPage();
            }
        }
        else if (VexraEngine::GameObject* object = HTP::HubObjectUnderPointer(VexraEngine::Camera::get_main(), worldMask))
        {
            auto* action = object->GetComponent<HubAction>();
            if (IsLiveObject(action))
            {
                // The scene objects hear of the action first, before it can open a popup or change
                // the page.
                if (IsLiveObject(sceneObjects))
                    sceneObjects->OnAction(action->actionId);
                if (!RunTapAction(action->actionId))
                    return;
            }
        }
    }
    UIManager::SetHubPress(false);
    if (Menu() != nullptr)
        Menu()->ShowLabels(false);
    if (IsLiveObject(tapMarker))
        tapMarker->get_gameObject()->SetActive(false);
}

// Records and logs the action, then runs it. The result tells ReleasePress whether to go on with
// its closing steps; only the sortie check can answer false, and an unknown id does nothing and
// answers true.
bool UiAnimatorBehaviour02::RunTapAction(int32_t actionId)
{
    lastAction = actionId;
    GameLog::Info(cv::Format(CV_LIT(u"UiAnimatorBehaviour02: tapped action {0}"), actionId));
    PopupManager* popups = PopupManager::GetInstance();
    switch (actionId)
    {
    // Page 0 stays open to every profile: the profile's lock of it (a notice instead) waits for
    // the user record's unlock flags.
    case 0: if (Menu() != nullptr) Menu()->EnterPage0(); break;
    case 1: if (Menu() != nullptr) Menu()->EnterPage1(); break;
    case 2: if (Menu() != nullptr) Menu()->EnterPage2(); break;
    case 3: if (Menu() != nullptr) Menu()->EnterPage3(); break;
    case 4: return RunSortieCheck();
    case 5: popups->ShowPopup63(); break;
    case 6: popups->ShowPopup1Variant2(); break;
    case 7: popups->ShowPopup7(); break;
    case 8: if (Menu() != nullptr) Menu()->Refresh(); break;
    case 9: popups->ShowPopup53(); break;
    case 10: popups->ShowPopup68(); break;
    // Actions 11 and 12 open the same popup and differ only in the boxed number passed to it.
    case 11: popups->ShowPopup81(cv::BoxValue<int32_t>(1)); break;
    case 12: popups->ShowPopup81(cv::BoxValue<int32_t>(2)); break;
    // The numbers cross over: action 13 replays guide 2 and action 14 guide 1.
    case 13: GuideManager::GetInstance()->Replay(2); break;
    case 14: GuideManager::GetInstance()->Replay(1); break;
    default: break;
    }
    return true;
}

// Gathers the party's states, picks at most one reason to refuse and shows it. Returns false when
// refused, true when the party may go.
bool UiAnimatorBehaviour02::RunSortieCheck()
{
    bool leader = false;
    bool away = false;
    // With no current party, or an empty one, both flags stay false.
    if (UnitParty* party = UnitRosterManager::get_Instance()->GetCurrentParty())
    {
        cv::List<CharacterUnitModel*>* members = party->GetMembers(false);
        for (int32_t i = 0; i < members->get_Count(); ++i)
        {
            const int32_t state = (*members)[i]->GetState();
            leader = leader || state == kLeaderState;
            away = away || state < 0;
        }
    }
    cv::Str message;
    DataRecordSet* records = DataRecordSet::get_Instance();
    // From kSystemRecordFirst up only the missing leader can refuse, and only once the session is
    // ready. Below it, the owned units and the members' states decide.
    if (records->GetFirstValue() >= kSystemRecordFirst)
    {
        // The stage record's member limit is not read yet: only the leader check applies.
        if (ServerSession::get_Instance()->IsReady() && !leader)
            message = UIManager::TextOf(kSortieNoLeader);
    }
    else
    {
        bool usable = false;
        cv::List<CharacterUnitModel*>* units = UnitRosterManager::get_Instance()->GetList(0);
        for (int32_t i = 0; units != nullptr && i < units->get_Count() && !usable; ++i)
            usable = (*units)[i]->IsAvailable();
        // Having no available unit outranks an absent member. If some owned unit is available and
        // the party's states are 0 and -1, the message is kSortieAway.
        if (!usable)
            message = UIManager::TextOf(kSortieNoUnit);
        else if (away)
            message = UIManager::TextOf(kSortieAway);
    }
    if (!cv::Str::IsNullOrEmpty(message))
    {
        MessageBoxManager::ShowMessageKey(message);
        if (Menu() != nullptr)
            Menu()->ShowLabels(false);
        return false;
    }
    // The party may set out. The stage set's progress numbers, its title and the sortie's start
    // handler are not read yet, so no confirmation (popup 70) opens.
    GameLog::Info(CV_LIT(u"UiAnimatorBehaviour02: the sortie may start; its confirmation waits for the stage set's progress and title"));
    return true;
}

VexraEngine::Transform* UiAnimatorBehaviour02::GetTapMarker()
{
    // Made on first use and kept. A failed load stores null, so the next call tries again, and a
    // destroyed marker is replaced the same way.
    if (!IsLiveObject(tapMarker))
    {
        auto* prefab = VexraEngine::Resources::Load<VexraEngine::GameObject>(cv::Str(cv::NewString(kTapMarker, static_cast<int32_t>(std::char_traits<char16_t>::length(kTapMarker)))));
        auto* made = IsLiveObject(prefab) ? cv::As<VexraEngine::GameObject>(VexraEngine::Object::Instantiate(prefab)) : nullptr;
        tapMarker = IsLiveObject(made) ? made->get_transform() : nullptr;
    }
    return tapMarker;
}

void UiAnimatorBehaviour02::StartPageSlide(int32_t page, int32_t direction)
{
    // A slide still running is stopped first, or two routines would move the camera at once.
    if (slideRoutine != nullptr)
    {
        StopCoroutine(slideRoutine);
        slideRoutine = nullptr;
    }
    slideRoutine = StartCoroutine(PlayRoutine::Make(HTP::PageSlideSteps(this, page, direction)));
}

void UiAnimatorBehaviour02::PlayPageTransition(int32_t page, int32_t direction)
{
    transitionPage = page;
    transitionDirection = direction;
    ++transitions;
    if (!pages.IsNull())
        NGUI::SpringPosition::Begin(pages->get_gameObject(), Vector3f(0.0f, 0.0f, 0.0f), kPageSpringStrength);
    // The slide's end is what unlocks touch; without a camera there is no slide, so the lock is
    // lifted at once.
    if (IsLiveObject(cameraTransform))
        StartPageSlide(page, direction);
    else
        ResetTouch(false);
}
}  // namespace Game
