#pragma once
// Event dispatch: the seventeen UI event kinds, their receiver interfaces and the static
// dispatcher that delivers an event to components, not objects. An event of one kind sent to an
// object reaches every eligible component on it that implements the kind's receiver interface
// (an enabled behaviour on an active object; a component that is no behaviour always), in the
// order the object lists its components; a receiver that raises is logged and the others still
// get the event.
//
//     EventDispatch::Deliver<IPointerClickReceiver>(button, pointer, EventDispatch::get_PointerClickFunctor());
//     GameObject* taken = EventDispatch::DeliverUpward<IPointerDownReceiver>(hit, pointer, ...);
//
// DeliverUpward sends to the root, then to its parent and so on, and stops at the first object
// that had a receiver (returned; none when no object on the way had one). FindReceiver finds that
// object without sending. Receiver lists and hierarchy walks come from pools: no allocation per
// delivery once they are warm, and a receiver may deliver again from inside its call.
#include <cstdint>

#include "ScriptingAPI/DebugClasses.h"
#include "UI/Core/Pools.h"
#include "UI/EventSystems/EventData.h"

namespace VexraEngine::EventSystems
{
// The marker every receiver interface extends (in the managed metadata).
class IEventReceiver : public System::Interface
{
public:
    CV_INTERFACE(IEventReceiver);
};

// X(kind, data type): the kinds in the dispatcher's order.
#define VEXRA_UI_EVENT_KINDS(X)                                                                            \
    X(PointerEnter, PointerData) X(PointerExit, PointerData) X(PointerDown, PointerData)                   \
    X(PointerUp, PointerData) X(PointerClick, PointerData) X(InitializePotentialDrag, PointerData)         \
    X(BeginDrag, PointerData) X(Drag, PointerData) X(EndDrag, PointerData) X(Drop, PointerData)            \
    X(Scroll, PointerData) X(UpdateSelected, SystemEventData) X(Select, SystemEventData)                   \
    X(Deselect, SystemEventData) X(Move, AxisData) X(Submit, SystemEventData) X(Cancel, SystemEventData)

#define VEXRA_DETAIL_RECEIVER(Kind, Data)                                                                  \
    class I##Kind##Receiver : public System::Interface                                                     \
    {                                                                                                      \
    public:                                                                                                \
        virtual void On##Kind(Data* data) = 0;                                                             \
        CV_INTERFACE(I##Kind##Receiver, cvb.Implements<IEventReceiver>());                                 \
    };
VEXRA_UI_EVENT_KINDS(VEXRA_DETAIL_RECEIVER)
#undef VEXRA_DETAIL_RECEIVER

// The callback the dispatcher calls each receiver through.
template <class T>
using HandlerFunction = cv::Delegate<void(T*, SystemEventData*)>;

namespace detail
{
[[noreturn]] void ThrowEventDataMismatch(SystemEventData* data, const cv::Class* expected);
void ReportReceiverMismatch(const cv::Class* expected, System::Object* entry);
[[noreturn]] void ThrowNullResultList();
}  // namespace detail

class EventDispatch final : public System::Object
{
public:
#define VEXRA_DETAIL_FUNCTOR(Kind, Data) static HandlerFunction<I##Kind##Receiver>* get_##Kind##Functor();
    VEXRA_UI_EVENT_KINDS(VEXRA_DETAIL_FUNCTOR)
#undef VEXRA_DETAIL_FUNCTOR

    // The data as the type a kind expects: ArgumentException naming both types otherwise (null
    // raises NullReferenceException).
    template <class D>
    static D* CastEventData(SystemEventData* data)
    {
        if (data == nullptr)
            cv::ThrowNullReference();
        if (!cv::IsInstance(data, D::StaticClass()))
            detail::ThrowEventDataMismatch(data, D::StaticClass());
        return static_cast<D*>(static_cast<System::Object*>(data));
    }

    template <class T>
    static bool IsEligibleReceiver(Component* component)
    {
        if (component == nullptr || !cv::IsInstance(component, T::StaticClass()))
            return false;
        if (Behaviour* behaviour = cv::As<Behaviour>(component))
            return behaviour->get_isActiveAndEnabled();
        return true;
    }

    // Appends the object's eligible receivers of T in component order (nothing for none or an object
    // inactive in the hierarchy). A null list raises ArgumentException.
    template <class T>
    static void CollectReceivers(GameObject* object, cv::List<Component*>* results)
    {
        if (results == nullptr)
            detail::ThrowNullResultList();
        if (cv::Ref<GameObject>(object) == nullptr || !object->get_activeInHierarchy())
            return;
        cv::List<Component*>* components = UI::ListRecycler<Component*>::Obtain();
        object->GetComponents<Component>(components);
        for (int32_t i = 0; i < components->get_Count(); ++i)
            if (IsEligibleReceiver<T>((*components)[i]))
                results->Add((*components)[i]);
        UI::ListRecycler<Component*>::Recycle(components);
    }

    template <class T>
    static bool Deliver(GameObject* target, SystemEventData* data, HandlerFunction<T>* functor)
    {
        cv::List<Component*>* receivers = ReceiverListPool()->Obtain();
        CollectReceivers<T>(target, receivers);
        const int32_t count = receivers->get_Count();
        for (int32_t i = 0; i < count; ++i)
        {
            Component* entry = (*receivers)[i];
            T* receiver = cv::As<T>(entry);
            if (receiver == nullptr)
            {
                detail::ReportReceiverMismatch(T::StaticClass(), entry);
                continue;
            }
            try
            {
                functor->Invoke(receiver, data);
            }
            catch (System::Exception* exception)
            {
                Debug::LogException(exception);
            }
        }
        ReceiverListPool()->Recycle(receivers);
        return count > 0;
    }

    template <class T>
    static GameObject* DeliverUpward(GameObject* root, SystemEventData* data, HandlerFunction<T>* functor)
    {
        cv::List<Transform*>* chain = UI::ListRecycler<Transform*>::Obtain();
        CollectChain(root, chain);
        GameObject* taken = nullptr;
        for (int32_t i = 0; i < chain->get_Count() && taken == nullptr; ++i)
        {
            GameObject* object = (*chain)[i]->get_gameObject();
            if (Deliver<T>(object, data, functor))
                taken = object;
        }
        UI::ListRecycler<Transform*>::Recycle(chain);
        return taken;
    }

    template <class T>
    static bool HasReceiver(GameObject* object)
    {
        cv::List<Component*>* receivers = ReceiverListPool()->Obtain();
        CollectReceivers<T>(object, receivers);
        const int32_t count = receivers->get_Count();
        ReceiverListPool()->Recycle(receivers);
        return count != 0;
    }

    template <class T>
    static GameObject* FindReceiver(GameObject* root)
    {
        if (cv::Ref<GameObject>(root) == nullptr)
            return nullptr;
        for (Transform* t = root->get_transform(); cv::Ref<Transform>(t) != nullptr; t = t->get_parent())
            if (HasReceiver<T>(t->get_gameObject()))
                return t->get_gameObject();
        return nullptr;
    }

    // Clears the list, then (for an object) appends its transform and each parent up to the top.
    static void CollectChain(GameObject* root, cv::List<Transform*>* list);
    // The pool of receiver lists (a list comes back empty).
    static UI::RecyclePool<cv::List<Component*>>* ReceiverListPool();

    CV_CLASS(EventDispatch, System::Object);
};
}  // namespace VexraEngine::EventSystems
