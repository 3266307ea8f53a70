#pragma once
// The kit's callback entries in their least form: a callback with its one-shot flag, and the list
// operations the kit's widgets use (a button's click list): add unless an equal callback is
// listed, execute in order (one-shot entries leave the list after their run), a callback that
// raises is reported and the rest still run. Main thread only.
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"
#include "Kits/NGUI/NGUINamespace.h"

namespace NGUI
{
class EventDelegate final : public System::Object
{
public:
    cv::Delegate<void()>* callback = nullptr;
    bool oneShot = false;

    // Where a raising callback is reported (the engine's error log unless a program sets another).
    using ErrorSink = void (*)(cv::Str message);
    static void SetErrorSink(ErrorSink sink);

    // Adds the callback unless an entry with an equal callback is listed (then that entry is
    // kept, its one-shot flag unchanged); the entry listed. A null callback adds nothing.
    static EventDelegate* Add(cv::List<EventDelegate*>* list, cv::Delegate<void()>* callback, bool oneShot = false);
    // Removes the entry of an equal callback; true when one was listed.
    static bool Remove(cv::List<EventDelegate*>* list, cv::Delegate<void()>* callback);
    // Runs every entry in order, from a copy (a callback may change the list); one-shot entries
    // leave the list once run. A callback that raises is reported with its message.
    static void Execute(cv::List<EventDelegate*>* list);

    CV_CLASS(EventDelegate, System::Object, CV_NONSERIALIZED(callback, oneShot));
};
}  // namespace NGUI
