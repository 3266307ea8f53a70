#include "Kits/NGUI/EventDelegate.h"

#include "ScriptingAPI/EngineClasses.h"

namespace NGUI
{
namespace
{
void LogToEngine(cv::Str message) { VexraEngine::Debug::LogError(message); }
EventDelegate::ErrorSink s_ErrorSink = &LogToEngine;  // main thread only

bool SameCallback(cv::Delegate<void()>* a, cv::Delegate<void()>* b)
{
    return a == b || (a != nullptr && b != nullptr && a->EqualsSingle(b));
}
}  // namespace

void EventDelegate::SetErrorSink(ErrorSink sink) { s_ErrorSink = sink != nullptr ? sink : &LogToEngine; }

EventDelegate* EventDelegate::Add(cv::List<EventDelegate*>* list, cv::Delegate<void()>* callback, bool oneShot)
{
    if (list == nullptr || callback == nullptr)
        return nullptr;
    for (EventDelegate* entry : *list)
        if (SameCallback(entry->callback, callback))
            return entry;
    auto* entry = cv::New<EventDelegate>();
    entry->callback = callback;
    entry->oneShot = oneShot;
    list->Add(entry);
    return entry;
}

bool EventDelegate::Remove(cv::List<EventDelegate*>* list, cv::Delegate<void()>* callback)
{
    if (list == nullptr)
        return false;
    for (int32_t i = 0; i < list->get_Count(); ++i)
        if (SameCallback(list->get_Item(i)->callback, callback))
        {
            list->RemoveAt(i);
            return true;
        }
    return false;
}

void EventDelegate::Execute(cv::List<EventDelegate*>* list)
{
    if (list == nullptr)
        return;
    auto* entries = cv::New<cv::List<EventDelegate*>>();
    for (EventDelegate* entry : *list)
        entries->Add(entry);
    for (EventDelegate* entry : *entries)
    {
        if (entry->oneShot)
            list->Remove(entry);
        try
        {
            if (entry->callback != nullptr)
                entry->callback->Invoke();
        }
        catch (System::Exception* error)
        {
            s_ErrorSink(cv::Str("EventDelegate: a callback raised: ") + error->get_Message());
        }
    }
}
}  // namespace NGUI
