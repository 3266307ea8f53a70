// The dispatcher's functors, its pool of receiver lists and its failure reports.
#include <string>

#include "ScriptingAPI/ManagedAssert.h"
#include "UI/EventSystems/EventDispatch.h"

namespace VexraEngine::EventSystems
{
namespace
{
std::string ClassName(const cv::Class* klass)
{
    // The name is written into a fixed buffer whose size is passed along. Returning it builds a
    // std::string, so the text outlives the local array.
    char buffer[512];
    cv::GetFullName(klass, buffer, sizeof(buffer));
    return buffer;
}

// Lazily filled state behind the dispatcher, reached through cv::Statics. Every pointer starts
// null and is created by its getter at first use.
struct DispatchState
{
#define VEXRA_DETAIL_SLOT(Kind, Data) HandlerFunction<I##Kind##Receiver>* Kind = nullptr;
    VEXRA_UI_EVENT_KINDS(VEXRA_DETAIL_SLOT)
#undef VEXRA_DETAIL_SLOT
    UI::RecyclePool<cv::List<Component*>>* receiverListPool = nullptr;
};
}  // namespace

namespace detail
{
// Names both the actual and the expected class in the message. The data must not be null, because
// its class is read without a check.
void ThrowEventDataMismatch(SystemEventData* data, const cv::Class* expected)
{
    const std::string text = "the event data is a " + ClassName(data->GetClass()) + ", the event takes a " +
                             ClassName(expected);
    cv::ThrowByName("System", "ArgumentException", text.c_str());
}

// Logs the mismatch instead of throwing it, so control returns to the caller. A null entry is
// accepted and named "null" in the text.
void ReportReceiverMismatch(const cv::Class* expected, System::Object* entry)
{
    const std::string text = "a receiver of " + ClassName(expected) + " is a " +
                             (entry != nullptr ? ClassName(entry->GetClass()) : std::string("null")) + ", which does not implement it";
    System::Exception* inner = cv::NewException(System::InvalidCastException::StaticClass(), "the receiver does not convert to the interface");
    System::Exception* exception = cv::NewException(System::Exception::StaticClass(), text.c_str());
    // Attached before logging, so the report carries the failed conversion as its cause.
    exception->innerException = inner;
    Debug::LogException(exception);
}

void ThrowNullResultList()
{
    cv::ThrowByName("System", "ArgumentException", "the receiver list is null");
}
}  // namespace detail

// Defines one getter per event kind by pasting Kind into the names: for a kind X, get_XFunctor
// calls OnX on an IXReceiver. The functor is built at the first call and the same one is returned
// afterwards. The data is cast to the kind's own type before the receiver runs.
#define VEXRA_DETAIL_FUNCTOR(Kind, Data)                                                                   \
    HandlerFunction<I##Kind##Receiver>* EventDispatch::get_##Kind##Functor()                               \
    {                                                                                                      \
        DispatchState& state = cv::Statics<DispatchState>();                                               \
        if (state.Kind == nullptr)                                                                         \
            state.Kind = HandlerFunction<I##Kind##Receiver>::FromLambda(                                   \
                [](I##Kind##Receiver* receiver, SystemEventData* data) {                                   \
                    receiver->On##Kind(EventDispatch::CastEventData<Data>(data));                          \
                });                                                                                        \
        return state.Kind;                                                                                 \
    }
// Uses the same list as the fields of DispatchState, so a kind added there gets both its slot and
// its getter.
VEXRA_UI_EVENT_KINDS(VEXRA_DETAIL_FUNCTOR)
#undef VEXRA_DETAIL_FUNCTOR

void EventDispatch::CollectChain(GameObject* root, cv::List<Transform*>* list)
{
    // Clearing comes before the null check, so a missing root yields an empty list and not the
    // previous chain.
    list->Clear();
    if (cv::Ref<GameObject>(root) == nullptr)
        return;
    // Goes from the root object upward: a button inside a panel inside a canvas gives button,
    // panel, canvas.
    for (Transform* t = root->get_transform(); cv::Ref<Transform>(t) != nullptr; t = t->get_parent())
        list->Add(t);
}

UI::RecyclePool<cv::List<Component*>>* EventDispatch::ReceiverListPool()
{
    // The creation below takes no lock, so calls must stay on the main thread.
    VEXRA_ASSERT_MAIN_THREAD();
    DispatchState& state = cv::Statics<DispatchState>();
    // The pool gets no first callback; the second empties a list, so old receivers are not carried
    // into its next use.
    if (state.receiverListPool == nullptr)
        state.receiverListPool = UI::RecyclePool<cv::List<Component*>>::Create(
            nullptr, cv::Delegate<void(cv::List<Component*>*)>::FromLambda([](cv::List<Component*>* list) { list->Clear(); }));
    return state.receiverListPool;
}
}  // namespace VexraEngine::EventSystems
