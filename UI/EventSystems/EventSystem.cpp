// The event system's frame, selection and raycast sorting.
#include <cmath>

#include "UI/EventSystems/EventDispatch.h"
#include "UI/EventSystems/EventSystem.h"
#include "UI/EventSystems/InputModules.h"
#include "UI/EventSystems/Raycasters.h"

namespace VexraEngine::EventSystems
{
namespace
{
// Runs the event system's frame and keeps the shared slot that names the active system, claimed in
// OnEnable and given up in OnDisable. Input modules call RefreshModules to rebuild the module
// list; Update ticks that list, chooses a module and lets it process. Pointer modules call back
// into CastAll for the sorted hits under a pointer and into SelectObject to clear the selection.
// SelectObject guards itself with m_Selecting, so a receiver it notifies cannot start a second
// change inside the first.
struct ActiveSystemSlot
{
    EventSystem* system = nullptr;
};

// Compares instead of subtracting: CompareResults passes INT32_MIN for a missing raycaster, and a
// difference with that value could overflow.
int32_t CompareInts(int32_t a, int32_t b)
{
    return a < b ? -1 : (a > b ? 1 : 0);
}

// The float three-way comparison in which NaN is smaller than every number and equals NaN.
int32_t CompareFloats(float a, float b)
{
    // Handling NaN first keeps the order consistent for sorting; a plain < would make NaN look
    // equal to every number.
    if (std::isnan(a) || std::isnan(b))
        return std::isnan(a) ? (std::isnan(b) ? 0 : -1) : 1;
    return a < b ? -1 : (a > b ? 1 : 0);
}
}  // namespace

EventSystem* EventSystem::get_ActiveSystem()
{
    return cv::Statics<ActiveSystemSlot>().system;
}

void EventSystem::set_ActiveSystem(EventSystem* system)
{
    cv::Statics<ActiveSystemSlot>().system = system;
}

// Claims the slot only while it is empty, so a second enabled system stays idle and its Update
// returns at once.
void EventSystem::OnEnable()
{
    if (cv::Ref<EventSystem>(get_ActiveSystem()) == nullptr)
        set_ActiveSystem(this);
}

void EventSystem::OnDisable()
{
    if (cv::Ref<InputModuleBase>(m_ActiveModule) != nullptr)
        m_ActiveModule->Deactivate();
    m_ActiveModule = nullptr;
    // Only the holder empties the slot; disabling an idle system must not take it from the active
    // one.
    if (get_ActiveSystem() == this)
        set_ActiveSystem(nullptr);
}

void EventSystem::RefreshModules()
{
    if (modules == nullptr)
        modules = cv::New<cv::List<InputModuleBase*>>();
    get_gameObject()->GetComponents<InputModuleBase>(modules);
    // Walks backwards because RemoveAt shifts the later entries down; a forward walk would skip
    // the one after each removal.
    for (int32_t i = modules->get_Count() - 1; i >= 0; --i)
    {
        InputModuleBase* module = (*modules)[i];
        if (cv::Ref<InputModuleBase>(module) == nullptr || !module->IsActive())
            modules->RemoveAt(i);
    }
}

void EventSystem::TickModules()
{
    if (modules == nullptr)
        return;
    for (int32_t i = 0; i < modules->get_Count(); ++i)
        if (cv::Ref<InputModuleBase>((*modules)[i]) != nullptr)
            (*modules)[i]->Tick();
}

// Deactivates the old module before activating the new one. m_ActiveModule is assigned last, so it
// still names the old module while both calls run. Asking for the current module does nothing.
void EventSystem::ChangeModule(InputModuleBase* module)
{
    if (cv::Ref<InputModuleBase>(m_ActiveModule) == cv::Ref<InputModuleBase>(module))
        return;
    if (cv::Ref<InputModuleBase>(m_ActiveModule) != nullptr)
        m_ActiveModule->Deactivate();
    if (cv::Ref<InputModuleBase>(module) != nullptr)
        module->Activate();
    m_ActiveModule = module;
}

void EventSystem::Update()
{
    if (get_ActiveSystem() != this)
        return;
    TickModules();
    // Set when this frame switches modules; the new module then first processes in the next frame.
    bool changed = false;
    const int32_t count = modules != nullptr ? modules->get_Count() : 0;
    for (int32_t i = 0; i < count; ++i)
    {
        InputModuleBase* module = (*modules)[i];
        if (cv::Ref<InputModuleBase>(module) == nullptr)
            continue;
        if (module->IsSupported() && module->WantsActivation())
        {
            if (cv::Ref<InputModuleBase>(m_ActiveModule) != cv::Ref<InputModuleBase>(module))
            {
                ChangeModule(module);
                changed = true;
            }
            // Stops at the first module that wants activation even if it is already active, so
            // list order is priority and later modules cannot take over.
            break;
        }
    }
    // Fallback for when nothing asked for activation and no module is active: the first supported
    // one is taken without asking WantsActivation.
    if (cv::Ref<InputModuleBase>(m_ActiveModule) == nullptr)
    {
        for (int32_t i = 0; i < count; ++i)
        {
            InputModuleBase* module = (*modules)[i];
            if (cv::Ref<InputModuleBase>(module) != nullptr && module->IsSupported())
            {
                ChangeModule(module);
                changed = true;
                break;
            }
        }
    }
    if (!changed && cv::Ref<InputModuleBase>(m_ActiveModule) != nullptr)
        m_ActiveModule->Process();
}

void EventSystem::SelectObject(GameObject* object, SystemEventData* data)
{
    if (m_Selecting)
    {
        Debug::LogError(cv::Format(CV_LIT(u"{0} is not selected: another selection change is running."),
                                   cv::Ref<GameObject>(object) != nullptr ? object->get_name() : cv::Str(CV_LIT(u"Null"))),
                        this);
        return;
    }
    m_Selecting = true;
    // Selecting the current object again sends neither Deselect nor Select; the flag has to be
    // reset by hand as the guard object does not exist yet.
    if (cv::Ref<GameObject>(object) == cv::Ref<GameObject>(m_SelectedObject))
    {
        m_Selecting = false;
        return;
    }
    // The flag is cleared whatever a receiver raises (the dispatcher logs receiver failures).
    struct ClearSelecting
    {
        bool& flag;
        ~ClearSelecting() { flag = false; }
    } clear{m_Selecting};
    EventDispatch::Deliver<IDeselectReceiver>(m_SelectedObject, data, EventDispatch::get_DeselectFunctor());
    // Assigned between the two deliveries: Deselect receivers still see the old object as
    // selected, Select receivers already see the new one.
    m_SelectedObject = object;
    EventDispatch::Deliver<ISelectReceiver>(object, data, EventDispatch::get_SelectFunctor());
}

// Reuses one data object for every call without explicit data, creating it on first use.
void EventSystem::SelectObject(GameObject* object)
{
    if (scratchData == nullptr)
        scratchData = SystemEventData::Create(this);
    SelectObject(object, scratchData);
}

void EventSystem::CastAll(PointerData* data, cv::List<RaycastResult>* results)
{
    results->Clear();
    cv::List<RaycasterBase*>* all = RaycasterRegistry::get_All();
    for (int32_t i = 0; i < all->get_Count(); ++i)
    {
        RaycasterBase* raycaster = (*all)[i];
        if (cv::Ref<RaycasterBase>(raycaster) == nullptr || !raycaster->IsActive())
            continue;
        raycaster->CastPointer(data, results);
    }
    // The sort needs a strict "comes before" test, so only a negative result counts; equal hits
    // give false both ways.
    results->Sort([](const RaycastResult& a, const RaycastResult& b) { return CompareResults(a, b) < 0; });
}

int32_t EventSystem::CompareResults(const RaycastResult& lhs, const RaycastResult& rhs)
{
    // Camera and priorities belong to the raycaster, so two hits of the same raycaster go straight
    // to the per-hit keys.
    if (cv::Ref<RaycasterBase>(lhs.raycaster) != cv::Ref<RaycasterBase>(rhs.raycaster))
    {
        Camera* left = cv::Ref<RaycasterBase>(lhs.raycaster) != nullptr ? lhs.raycaster->get_viewCamera() : nullptr;
        Camera* right = cv::Ref<RaycasterBase>(rhs.raycaster) != nullptr ? rhs.raycaster->get_viewCamera() : nullptr;
        // Depth decides only when both sides have a camera. With depths 0 and 1 the result is 1,
        // so the hit of the depth 1 camera comes first.
        if (cv::Ref<Camera>(left) != nullptr && cv::Ref<Camera>(right) != nullptr &&
            left->get_depth() != right->get_depth())
            return left->get_depth() < right->get_depth() ? 1 : -1;
        // A missing raycaster gets the lowest priority and so sorts behind any raycaster with a
        // higher one.
        const int32_t leftSort = cv::Ref<RaycasterBase>(lhs.raycaster) != nullptr ? lhs.raycaster->get_sortOrderPriority() : INT32_MIN;
        const int32_t rightSort = cv::Ref<RaycasterBase>(rhs.raycaster) != nullptr ? rhs.raycaster->get_sortOrderPriority() : INT32_MIN;
        if (leftSort != rightSort)
            return CompareInts(rightSort, leftSort);
        const int32_t leftRender = cv::Ref<RaycasterBase>(lhs.raycaster) != nullptr ? lhs.raycaster->get_renderOrderPriority() : INT32_MIN;
        const int32_t rightRender = cv::Ref<RaycasterBase>(rhs.raycaster) != nullptr ? rhs.raycaster->get_renderOrderPriority() : INT32_MIN;
        if (leftRender != rightRender)
            return CompareInts(rightRender, leftRender);
    }
    // The ids only tell layers apart; their order comes from the layer values looked up here.
    if (lhs.sortLayer != rhs.sortLayer)
        return CompareInts(SortingLayer::GetLayerValueFromID(rhs.sortLayer), SortingLayer::GetLayerValueFromID(lhs.sortLayer));
    // Swapped arguments put the greater rank first: ranks 3 and 7 give CompareInts(7, 3) = 1, so
    // the right-hand hit leads.
    if (lhs.sortRank != rhs.sortRank)
        return CompareInts(rhs.sortRank, lhs.sortRank);
    if (lhs.drawDepth != rhs.drawDepth)
        return CompareInts(rhs.drawDepth, lhs.drawDepth);
    // Arguments are not swapped here, so the nearer hit leads: distances 2 and 5 give -1.
    if (const int32_t distance = CompareFloats(lhs.hitDistance, rhs.hitDistance); distance != 0)
        return distance;
    return CompareFloats(lhs.resultIndex, rhs.resultIndex);
}

bool EventSystem::IsPointerOverObject(int32_t pointerNumber)
{
    if (cv::Ref<InputModuleBase>(m_ActiveModule) == nullptr)
        return false;
    return m_ActiveModule->IsPointerOverObject(pointerNumber);
}

cv::Str EventSystem::Describe()
{
    cv::Str selected = cv::Ref<GameObject>(m_SelectedObject) != nullptr ? m_SelectedObject->get_name() : cv::Str(CV_LIT(u"Null"));
    cv::Str module = cv::Ref<InputModuleBase>(m_ActiveModule) != nullptr ? m_ActiveModule->Describe()
                                                                          : cv::Str(CV_LIT(u"No module"));
    return cv::Concat({cv::Format(CV_LIT(u"selected: {0}\n\n\n"), selected), module});
}
}  // namespace VexraEngine::EventSystems
