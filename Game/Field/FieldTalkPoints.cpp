/*
 * Runs a field character's talk from marker to message, registers the characters, and moves two
 * kinds of follower. The registrar waits for the field manager and passes it each child, which
 * leads to NpcTalkPoint::Setup. Setup wires a marker whose tap calls Approach; Approach starts a
 * walk that ends in ArriveAndTalk, which runs the talk action and shows a line. Start must run
 * before Setup, because Setup uses the transform, play controller and message display cached
 * there. The followers cache their own transform in Start and move in the late update.
 */
#include "Game/Field/FieldTalkPoints.h"

#include <algorithm>

#include "Game/Common/RandomUtil.h"
#include "Game/Field/FieldManager.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Flow/Play/PlayControllerTypes.h"
#include "Game/Common/Localization.h"
#include "Game/Field/FieldUiLink.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
// The tagged scene object; a missing one raises a null-reference exception at its use.
cv::Ref<VexraEngine::GameObject> Tagged(const char* tag)
{
    return VexraEngine::GameObject::FindGameObjectWithTag(cv::Str(tag));
}

// The engine's rotation interpolation: componentwise along the shorter way, normalised.
Quaternionf LerpRotation(const Quaternionf& from, const Quaternionf& to, float t)
{
    t = std::clamp(t, 0.0f, 1.0f);
    // A quaternion and its negative are the same rotation. A negative dot means the long way
    // round, so the end is negated: from w = 1 to w = -1 the blend stays at w = 1, where a plain
    // blend at t = 0.5 would sum to zero.
    const float dot = from.x * to.x + from.y * to.y + from.z * to.z + from.w * to.w;
    const Quaternionf end = dot < 0.0f ? -to : to;
    return NormalizeSafe(from * (1.0f - t) + end * t);
}

// The field cell under the point (the cell tag of the tile a ray straight down hits) and the
// tile the field holds there, else the object the ray hit.
struct ApproachSpot
{
    GridPoint cell;
    VexraEngine::GameObject* object;
};
// The cell is returned even when the object comes from the fallback ray. The object is null when
// neither the field nor the ray yields one.
ApproachSpot FindApproachSpot(GameSceneManager* scene, int32_t layerMask, Vector3f point)
{
    const GridPoint cell = GameSceneManager::RaycastDownCell(layerMask, point);
    VexraEngine::Transform* tile = scene->GetObjectByIndex(cell);
    if (cv::Ref<VexraEngine::Transform>(tile) == nullptr)
        tile = GameSceneManager::RaycastDown(layerMask, point);
    return {cell, cv::Ref<VexraEngine::Transform>(tile) != nullptr ? tile->get_gameObject() : nullptr};
}
}  // namespace

// --- NpcTalkPoint ----------------------------------------------------------------------------------

void NpcTalkPoint::Start()
{
    ownTransform = get_transform();
    playController = ComponentOf<PlayController>(Tagged(kPlayControllerTag).operator->());
    messageDisplay = FindFieldCharacters(Tagged(kMessageDisplayTag).operator->());
}

void NpcTalkPoint::Setup(UiCallback* talkAction, cv::Str keyPrefix, VexraEngine::GameObject* markerPrefab)
{
    linePrefix = keyPrefix;
    // Without an action there is no marker and no walk target, but the prefix is already stored,
    // so lines can still be shown.
    if (talkAction == nullptr)
        return;
    onTalk = talkAction;

    // The marker, under the interface root's marker parent when there is one (the kit's add-child:
    // the parent's layer, a reset local transform).
    VexraEngine::Transform* root = FieldUiLink::GetInterfaceRoot();
    cv::Ref<VexraEngine::Transform> parent = root != nullptr ? root->Find(cv::Str(kMarkerParentName)) : nullptr;
    cv::Ref<VexraEngine::GameObject> instance;
    if (parent != nullptr)
    {
        instance = cv::Cast<VexraEngine::GameObject>(
            VexraEngine::Object::Internal_CloneSingleWithParent(markerPrefab, parent.Get(), false));
        VexraEngine::Transform* placed = instance->get_transform();
        placed->set_localPosition(Vector3f::zero);
        placed->set_localRotation(Quaternionf(0, 0, 0, 1));
        placed->set_localScale(Vector3f::one);
        instance->set_layer(parent->get_gameObject()->get_layer());
    }
    else
    {
        instance = cv::Cast<VexraEngine::GameObject>(VexraEngine::Object::Internal_CloneSingle(markerPrefab));
    }
    marker = instance->get_transform();
    const cv::Str characterName = get_gameObject()->get_name();

    // The marker prefab must have the button on its first child and the sprite on that child's
    // first child.
    cv::Ref<VexraEngine::Transform> buttonHolder = marker->GetChild(0);
    cv::Ref<NGUI::UISprite> sprite = ComponentOf<NGUI::UISprite>(buttonHolder->GetChild(0));
    sprite->set_spriteName(characterName);
    // One delegate serves both the marker's button and the message display, so a tap on either
    // starts the same approach.
    UiCallback* tap = cv::Bind<&NpcTalkPoint::Approach>(this);
    cv::Ref<NGUI::UIButton> button = ComponentOf<NGUI::UIButton>(buttonHolder.Get());
    NGUI::EventDelegate::Add(button->onClick, tap);
    if (messageDisplay == nullptr)
        cv::ThrowNullReference();
    messageDisplay->SetActiveState14(characterName, tap);
    cv::Ref<UIFollowTarget> follow = ComponentOf<UIFollowTarget>(marker.Get());
    follow->target = ownTransform;
    // Activated only once the sprite, the tap and the follow target are in place.
    instance->SetActive(true);

    // The spot one unit in front of the character along its own facing.
    cv::Ref<GameSceneManager> scene = GameSceneManager::GetInstance();
    const int32_t layerMask = playController->walkLayerMask;
    const Vector3f position = ownTransform->get_position();
    const Vector3f forward = ownTransform->TransformDirection(Vector3f(0, 0, 1));
    // For a character at (5, 0, 5) facing +z, the ray goes down at (5, 0, 6).
    const ApproachSpot spot = FindApproachSpot(scene.Get(), layerMask, position + forward);
    approachTarget = spot.object;

    if (ComponentOf<FieldObstacle>(get_gameObject()) == nullptr)
        return;
    ReserveSurroundings(spot.cell, layerMask);
}

void NpcTalkPoint::ReserveSurroundings(GridPoint approachCell, int32_t layerMask)
{
    // The world's axes, not the character's: the reserved square does not turn with it.
    const Vector3f p = ownTransform->get_position();
    // The thirteen points are the character's own, the eight around it, and one more two units out
    // along each axis direction.
    const Vector3f f(0, 0, 1), r(1, 0, 0);
    const Vector3f points[] = {p,     p + f,     p - f,     p + r,     p - r,     p + f * 2, p - f * 2,
                               p + r * 2, p - r * 2, p + r + f, p + r - f, p - r + f, p - r - f};
    GameSceneManager* scene = GameSceneManager::GetInstance();
    for (const Vector3f& point : points)
    {
        // A point with no ground under it has no cell to reserve.
        if (GameSceneManager::RaycastDown(layerMask, point) == nullptr)
            continue;
        // The approach cell is spared, otherwise the tile the player has to walk to would be
        // removed from the field. Several points may fall in one cell, which is then removed
        // again.
        const GridPoint cell = GameSceneManager::RaycastDownCell(layerMask, point);
        if (!(cell == approachCell))
            scene->RemoveObject(cell);
    }
}

void NpcTalkPoint::Approach()
{
    if (onTalk == nullptr)
        return;
    // The direction from the approach tile to the character, flattened so that height differences
    // do not tilt it: character (5, 0, 5) and tile (5, 1, 6) give (0, 0, -1). Without a target it
    // stays zero and the walk is still requested.
    Vector3f facing = Vector3f::zero;
    if (approachTarget != nullptr)
    {
        facing = ownTransform->get_position() - approachTarget->get_transform()->get_position();
        facing.y = 0.0f;
    }
    playController->walk.WalkTo(approachTarget.Get(), cv::Bind<&NpcTalkPoint::ArriveAndTalk>(this), facing);
}

void NpcTalkPoint::ArriveAndTalk()
{
    if (onTalk != nullptr)
        onTalk->Invoke();
    // The marker is brought back both by the end of the talk and by the message's own callback;
    // ShowMarker can run twice without harm.
    playController->SetTalkEndCallback(cv::Bind<&NpcTalkPoint::ShowMarker>(this));
    ShowLine(cv::Str(kArriveSuffix));
}

void NpcTalkPoint::Greet() { ShowLine(cv::Str(kGreetSuffix)); }

void NpcTalkPoint::ShowLine(cv::Str suffix)
{
    const cv::Str key = linePrefix + suffix;
    // The variants are "<key>1" up to the first missing number; with all eleven present only the
    // first is used.
    int32_t bound = 1;
    // Numbers must run without gaps: with 1, 2 and 4 present the search stops at 3, and variant 4
    // is never reached.
    for (int32_t n = 1; n <= kMaxVariants; ++n)
        if (!Localization::Exists(key + cv::Format(CV_LIT(u"{0}"), n)))
        {
            bound = n;
            break;
        }
    // Set by every line shown, greetings and arrivals included, so the first-time toggle line
    // appears only if nothing was said before.
    hasTalked = true;
    const int32_t variant = RandomUtil::Range(1, bound);
    const cv::Str text = Localization::Get(key + cv::Format(CV_LIT(u"{0}"), variant));
    FieldUiLink::ShowFieldMessage(ownTransform.Get(), get_gameObject()->get_name(), text, cv::EmptyString(),
                                  cv::Bind<&NpcTalkPoint::ShowMarker>(this));
}

void NpcTalkPoint::SetTalkVisible(bool show)
{
    // While talk is disabled, hiding is ignored as well as showing.
    if (!talkEnabled)
        return;
    if (show)
        ShowLine(cv::Str(hasTalked ? kAgainToggleSuffix : kFirstToggleSuffix));
    else
        FieldUiLink::HideFieldMessage();
}

void NpcTalkPoint::RemoveMarker()
{
    if (marker != nullptr)
        VexraEngine::Object::Destroy(marker->get_gameObject(), 0.0f);
}

void NpcTalkPoint::ShowMarker()
{
    // The callbacks holding this method can fire after RemoveMarker, so a marker that is gone is
    // skipped.
    if (marker != nullptr)
        marker->get_gameObject()->SetActive(true);
}

// --- FieldNpcRegistrar -----------------------------------------------------------------------------

cv::Coroutine FieldNpcRegistrar::Start()
{
    cv::Ref<FieldManager> manager = ComponentOf<FieldManager>(Tagged(kFieldManagerTag).operator->());
    if (manager == nullptr)
        co_return;
    cv::Ref<VexraEngine::Transform> own = get_transform();
    // Yields once even if the manager is ready, so registration never happens in the same step as
    // this start; Setup depends on what the talk points' Start has cached.
    co_yield nullptr;
    // The manager can be destroyed during the wait, so it is tested on each resume and once more
    // after the loop.
    while (manager != nullptr && !manager->ready)
        co_yield nullptr;
    if (manager == nullptr)
        co_return;
    for (int32_t i = 0; i < own->get_childCount(); ++i)
    {
        VexraEngine::Transform* child = own->GetChild(i);
        // The child's object name becomes the character name, and through the manager part of its
        // line keys.
        manager->RegisterCharacter(child->get_name(), child);
    }
}

// --- Followers -------------------------------------------------------------------------------------

void OffsetFollower::Start() { ownTransform = get_transform(); }

void OffsetFollower::LateUpdate()
{
    // A destroyed target leaves the follower where it last stood.
    if (target == nullptr || ownTransform == nullptr)
        return;
    ownTransform->set_position(target->get_position() + followOffset);
}

void TrailingFollower::Start() { ownTransform = get_transform(); }

void TrailingFollower::LateUpdate() { Follow(VexraEngine::Time::get_deltaTime()); }

void TrailingFollower::Follow(float frameTime)
{
    if (target == nullptr || ownTransform == nullptr)
        return;
    // Height is along the world's up axis, distance along the target's own facing, so a negative
    // distance places the follower behind it.
    const Vector3f goal = target->get_position() + Vector3f(0, 1, 0) * height +
                          target->TransformDirection(Vector3f(0, 0, 1)) * distance;
    // The share of the remaining gap closed this frame: 0.1 s at speed 5 closes half. The clamp
    // makes a long frame land on the goal instead of passing it.
    const float factor = std::clamp(frameTime * static_cast<float>(followSpeed), 0.0f, 1.0f);
    ownTransform->set_position(Lerp(ownTransform->get_position(), goal, factor));
    ownTransform->set_rotation(LerpRotation(ownTransform->get_rotation(), target->get_rotation(), frameTime * kTurnSpeed));
}
}  // namespace Game
