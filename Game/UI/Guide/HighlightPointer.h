#pragma once
// Singles out one interface element for the player: the element is lifted out of its place into
// the overlay's container (above the overlay's full-screen touch blocker, SceneMoverBehaviour02),
// a pointing hand bobs beside it (the kit's position tween on the container's child 3 playing
// between two positions), and OnHide puts the element back under its parent at its sibling index,
// its world position kept. The container is made once from "UI/HighlightPointer" under the
// overlay's object (children 0 and 1 switched off) on the front interface layer ("UIFront"), and
// the lifted element's objects are on it while shown (their own layers back at OnHide): while the
// interface is locked (only that layer takes touches) the element is the one thing to tap.
//
// Placing the hand for an element or anchor A with the element's box collider C: x and y are A's
// local position, y raised by C's height (75 without one), plus the local x and y of every parent
// from A's up to and including the container. Up to y 350 the hand points down from below:
// unturned, from y - 30 to y - 5; above it, it is turned 180 degrees about z and bobs from
// y - (height + 75) to y - (height + 50) (whole units), the height C's (75 without one). The
// tween's z is A's local z.
//
//     Game::HighlightPointer::GetInstance()->Show(button->get_transform(), nullptr);
//     Game::HighlightPointer::GetInstance()->HideIfShown();
//
// A second show while shown lifts the new element and forgets the first one's place (the next
// OnHide puts back only the second). A missing prefab is logged and shows nothing. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Scene/SceneMoverBehaviour02.h"
#include "Game/UI/Manager/UiContentNames.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Coroutine.h"
#include "ScriptingAPI/PhysicsClasses.h"

namespace NGUI
{
class TweenPosition;
}

namespace Game
{
class HighlightPointer final : public SceneMoverBehaviour02
{
public:
    static constexpr const char* kObjectName = UiContentNames::kHighlightPointerObject;
    static constexpr const char* kPrefabPath = UiContentNames::kHighlightPointerPrefab;
    static constexpr int32_t kPointerChild = 3;
    static constexpr float kDefaultHeight = 75.0f;
    static constexpr float kFlipAbove = 350.0f;

    System::Object* userData = nullptr;
    VexraEngine::Transform* homeParent = nullptr;
    int32_t homeSibling = 0;
    VexraEngine::Transform* target = nullptr;
    VexraEngine::Transform* container = nullptr;
    VexraEngine::Transform* pointer = nullptr;
    // The lifted element's objects and their own layers.
    cv::List<VexraEngine::GameObject*>* liftedObjects = nullptr;
    cv::List<int32_t>* liftedLayers = nullptr;

    // The stored pointer; else the first live one in the scene; else a new overlay object's.
    static HighlightPointer* GetInstance();
    // A new pointer starts hidden.
    void Awake();
    void Show(VexraEngine::Transform* element, System::Object* data);
    // As Show, the hand placed at the anchor (a transform inside the element); the collider is the
    // element's.
    void ShowAt(VexraEngine::Transform* element, VexraEngine::Transform* anchor, System::Object* data);
    void OnHide() override;
    // Every frame until the pointer's routines stop: the hand bobs up to the main camera's screen
    // point of the world position (from 30 below it) and the pointer shows; without a main camera
    // it ends at once.
    cv::Coroutine TrackWorldPoint(NGUI::TweenPosition* tween, Vector3f world);
    // The tween's two positions for an anchor inside the container and the element's collider
    // (null: none); the hand's rotation.
    void Place(VexraEngine::Transform* anchor, NGUI::TweenPosition* tween, VexraEngine::BoxCollider* collider);

    CV_CLASS(HighlightPointer, SceneMoverBehaviour02,
             CV_NONSERIALIZED(userData, homeParent, homeSibling, target, container, pointer, liftedObjects, liftedLayers),
             CV_METHODS(Awake));

    // The front interface layer (-1 when the project has none).
    static int32_t FrontLayer();

private:
    bool EnsureContainer();
    void LiftLayers(VexraEngine::Transform* element);
    void RestoreLayers();
};
}  // namespace Game
