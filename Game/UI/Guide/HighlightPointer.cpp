/*
 * Borrows an interface element and later returns it. A show records the element's parent, sibling
 * index and layers before changing them, and the hide replays those records, so the order of steps
 * in both is what keeps the element intact. The container and its hand are loaded on the first
 * show and reused while they live. Showing switches on both the container and the pointer's own
 * object, and hiding switches off both.
 */
#include "Game/UI/Guide/HighlightPointer.h"

#include "Game/Common/GameLog.h"
#include "Game/Flow/FlowNames.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/NGUI/UITweener.h"

namespace Game
{
namespace
{
struct HighlightPointerStatics
{
    HighlightPointer* instance = nullptr;
};
HighlightPointer*& PointerInstance() { return cv::Statics<HighlightPointerStatics>().instance; }

template <class T>
bool Alive(T* object)
{
    return !cv::Ref<T>(object).IsNull();
}
}  // namespace

HighlightPointer* HighlightPointer::GetInstance()
{
    // A reference to the stored slot, so each assignment below is also what the next call finds.
    HighlightPointer*& instance = PointerInstance();
    if (Alive(instance))
        return instance;
    instance = VexraEngine::Object::FindObjectOfType<HighlightPointer>();
    if (Alive(instance))
        return instance;
    instance = CreateHostObject(cv::Str(kObjectName))->AddComponent<HighlightPointer>();
    return instance;
}

void HighlightPointer::Awake() { get_gameObject()->SetActive(false); }

bool HighlightPointer::EnsureContainer()
{
    if (Alive(container))
        return true;
    container = UIManager::LoadChildPrefab(get_gameObject(), cv::Str(kPrefabPath));
    // The hand is child 3, so a prefab with three children or fewer is refused. Clearing the
    // container makes the next show try the load again.
    if (container == nullptr || container->get_childCount() <= kPointerChild)
    {
        GameLog::Error(cv::Str("HighlightPointer: no pointer prefab with a hand at \"") + cv::Str(kPrefabPath) + cv::Str("\""));
        container = nullptr;
        return false;
    }
    container->GetChild(0)->get_gameObject()->SetActive(false);
    container->GetChild(1)->get_gameObject()->SetActive(false);
    // Set only here, so code that uses the hand must run after this method has returned true.
    pointer = container->GetChild(kPointerChild);
    // Drawn (its panel's draw calls take its layer) and hit on the front interface layer.
    if (const int32_t front = FrontLayer(); front >= 0)
        container->get_gameObject()->set_layer(front);
    return true;
}

int32_t HighlightPointer::FrontLayer() { return VexraEngine::LayerMask::NameToLayer(CV_LIT(FlowNames::kUiLayerB)); }

void HighlightPointer::LiftLayers(VexraEngine::Transform* element)
{
    // The lists are made even when no front layer exists; the restore then walks empty lists and
    // changes nothing.
    liftedObjects = cv::New<cv::List<VexraEngine::GameObject*>>();
    liftedLayers = cv::New<cv::List<int32_t>>();
    const int32_t front = FrontLayer();
    if (front < 0)
        return;
    // The element's tree, walked with an explicit stack; each object's own layer kept for OnHide.
    cv::List<VexraEngine::Transform*>* open = cv::New<cv::List<VexraEngine::Transform*>>();
    open->Add(element);
    while (open->get_Count() > 0)
    {
        VexraEngine::Transform* at = open->get_Item(open->get_Count() - 1);
        open->RemoveAt(open->get_Count() - 1);
        VexraEngine::GameObject* object = at->get_gameObject();
        // Object and layer are added in the same pass, so index i means the same object in both
        // lists whatever order the tree is walked in.
        liftedObjects->Add(object);
        liftedLayers->Add(object->get_layer());
        object->set_layer(front);
        for (int32_t i = 0; i < at->get_childCount(); ++i)
            open->Add(at->GetChild(i));
    }
}

void HighlightPointer::RestoreLayers()
{
    if (liftedObjects == nullptr)
        return;
    // Objects that have gone since the lift are skipped by index, which keeps the rest matched to
    // their layers.
    for (int32_t i = 0; i < liftedObjects->get_Count(); ++i)
        if (VexraEngine::GameObject* object = liftedObjects->get_Item(i); Alive(object))
            object->set_layer(liftedLayers->get_Item(i));
    // Without lists a further restore does nothing, so both a new show and a hide may call this.
    liftedObjects = nullptr;
    liftedLayers = nullptr;
}

void HighlightPointer::Show(VexraEngine::Transform* element, System::Object* data) { ShowAt(element, element, data); }

void HighlightPointer::ShowAt(VexraEngine::Transform* element, VexraEngine::Transform* anchor, System::Object* data)
{
    // Checked before anything is touched: when the prefab fails to load, the element stays where
    // it was.
    if (!EnsureContainer())
        return;
    // Must come before the new lift. Showing an element that is still lifted would otherwise
    // record the front layer as its own.
    RestoreLayers();
    target = element;
    // Parent and index are read before SetParent, which changes both.
    homeParent = element->get_parent();
    homeSibling = element->GetSiblingIndex();
    element->SetParent(container, true);
    LiftLayers(element);
    userData = data;
    // Placing follows the reparenting because the walk up from the anchor ends at the container.
    Place(anchor, pointer->GetComponent<NGUI::TweenPosition>(), element->GetComponent<VexraEngine::BoxCollider>());
    if (!container->get_gameObject()->get_activeInHierarchy())
        container->get_gameObject()->SetActive(true);
    get_gameObject()->SetActive(true);
}

void HighlightPointer::Place(VexraEngine::Transform* anchor, NGUI::TweenPosition* tween, VexraEngine::BoxCollider* collider)
{
    const float height = collider != nullptr ? collider->get_size().y : kDefaultHeight;
    const Vector3f local = anchor->get_localPosition();
    float x = local.x;
    float y = local.y + height;
    // Sums plain local positions, so scale and rotation of the parents do not enter. The
    // container's own offset is added before the break.
    for (VexraEngine::Transform* up = anchor->get_parent(); up != nullptr; up = up->get_parent())
    {
        const Vector3f step = up->get_localPosition();
        x += step.x;
        y += step.y;
        if (up == container)
            break;
    }
    float fromOffset = -30.0f, toOffset = -5.0f;
    // Example: an anchor at local y 300 with a collider 80 high and parents at 0 gives y 380,
    // above 350. The offsets become -155 and -130, so the hand bobs from 225 to 250.
    if (y <= kFlipAbove)
        pointer->set_localEulerAngles(Vector3f(0.0f, 0.0f, 0.0f));
    else
    {
        pointer->set_localEulerAngles(Vector3f(0.0f, 0.0f, 180.0f));
        fromOffset = -static_cast<float>(static_cast<int32_t>(height + 75.0f));
        toOffset = -static_cast<float>(static_cast<int32_t>(height + 50.0f));
    }
    if (tween != nullptr)
    {
        tween->from = Vector3f(x, y + fromOffset, local.z);
        tween->to = Vector3f(x, y + toOffset, local.z);
    }
    get_gameObject()->SetActive(true);
}

void HighlightPointer::OnHide()
{
    // Ends a running TrackWorldPoint, which would switch the object on again in its next frame.
    StopAllCoroutines();
    get_gameObject()->SetActive(false);
    if (Alive(container))
        container->get_gameObject()->SetActive(false);
    RestoreLayers();
    if (!Alive(target))
        return;
    // An element whose parent has gone moves to the scene root. The sibling index counts among the
    // new parent's children, so it is set after the parent.
    target->SetParent(Alive(homeParent) ? homeParent : nullptr, true);
    target->SetSiblingIndex(homeSibling);
}

cv::Coroutine HighlightPointer::TrackWorldPoint(NGUI::TweenPosition* tween, Vector3f world)
{
    for (;;)
    {
        // Fetched anew each frame, so a change of main camera is followed.
        VexraEngine::Camera* camera = VexraEngine::Camera::get_main();
        if (!Alive(camera))
            co_return;
        const Vector3f screen = camera->WorldToScreenPoint(world);
        if (tween != nullptr)
        {
            tween->from = Vector3f(screen.x, screen.y - 30.0f, screen.z);
            tween->to = screen;
        }
        get_gameObject()->SetActive(true);
        co_yield nullptr;
    }
}
}  // namespace Game
