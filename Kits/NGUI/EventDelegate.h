#pragma once
// Callback entries: what a widget calls when it fires. An entry names its callee either as a
// behaviour and the name of one of its methods (with a parameter source per argument), or as a
// raw parameterless delegate whose target is no live behaviour. A by-name entry is resolved once
// (cached) through the methods the managed runtime has registered for the behaviour's class and
// its bases: a parameterless method becomes a bound delegate, so a tap costs one delegate call;
// a method with parameters is invoked through its registered thunk with an argument buffer kept
// between calls. A name the registry lacks, or a method with a result, leaves the entry unbound
// (Execute gives false, nothing is reported). Any setter makes the entry resolve again.
//
// Callback lists (`cv::List<EventDelegate*>*`, null allowed, null elements skipped) are built
// with Add, Set and Remove and run with Execute: in order, the count read again at every step (a
// callback may change its own list), one-shot entries removed after their run, and an error of
// one entry kept from the others (reported through the error sink, then the next entry runs).
// Main thread only.
//
//     NGUI::EventDelegate::Add(button->onClick, cv::Bind<&Shop::OnBuy>(shop));        // by name
//     NGUI::EventDelegate::Add(button->onClick, cv::Delegate<void()>::FromLambda(...)); // raw
//     NGUI::EventDelegate::Execute(button->onClick);
#include <cstddef>

#include "Kits/Corvic/Array.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Delegate.h"
#include "Kits/Corvic/String.h"
#include "Kits/NGUI/NGUINamespace.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace NGUI
{
// One argument source of a by-name entry: an explicit value, else a public property or field
// (looked up once by name, read afresh at every call) of a source object, else the source object
// itself, else the expected type's null (null for value types too).
class EventDelegateParameter final : public System::Object
{
public:
    VexraEngine::Object* sourceObject = nullptr;
    cv::Str memberName;
    System::Object* explicitValue = nullptr;
    // The type the resolved method expects here (corlib's Void until resolution sets it).
    const cv::Class* expectedType = nullptr;
    bool lookupDone = false;
    // The property's getter or the field found by name.
    const cv::Method* property = nullptr;
    const cv::Field* field = nullptr;

    EventDelegateParameter();
    static EventDelegateParameter* New();
    static EventDelegateParameter* New(VexraEngine::Object* source, cv::Str member);
    static EventDelegateParameter* New(System::Object* value);

    System::Object* get_value();
    void set_value(System::Object* value) { explicitValue = value; }
    // The run-time type of the explicit value, else Void without a source, else the source's.
    const cv::Class* get_type();

    CV_CLASS(EventDelegateParameter, System::Object, CV_NONSERIALIZED(sourceObject, memberName, explicitValue, lookupDone),
             CV_NATIVE(expectedType, property, field));
};

class EventDelegate final : public System::Object
{
public:
    using Callback = cv::Delegate<void()>;
    using List = cv::List<EventDelegate*>;

    // The stored description (read with the getters; set with the setters, which clear the caches).
    VexraEngine::MonoBehaviour* mTarget = nullptr;
    cv::Str mMethodName;
    cv::Array<EventDelegateParameter*>* mParameters = nullptr;
    bool oneShot = false;
    // Caches rebuilt on demand.
    Callback* mCachedCallback = nullptr;
    bool mRawDelegate = false;
    bool mCached = false;
    const cv::Method* mMethod = nullptr;
    cv::Array<System::Object*>* mArgs = nullptr;

    static EventDelegate* New(Callback* callback);
    static EventDelegate* New(VexraEngine::MonoBehaviour* target, cv::Str methodName);

    VexraEngine::MonoBehaviour* get_target() const { return mTarget; }
    void set_target(VexraEngine::MonoBehaviour* value);
    cv::Str get_methodName() const { return mMethodName; }
    void set_methodName(cv::Str value);
    // Resolves first when needed.
    cv::Array<EventDelegateParameter*>* get_parameters();
    // The resolved method (null while unbound); resolves first when needed.
    const cv::Method* get_method();
    bool get_isValid();
    bool get_isEnabled();

    void Set(Callback* callback);
    void Set(VexraEngine::MonoBehaviour* target, cv::Str methodName);
    // Every field to its initial value but oneShot.
    void Clear();
    // Whether something was called. Errors of the callee propagate (an argument mismatch of a
    // method with parameters is dropped).
    bool Execute();
    // Null: whether the entry is not valid; a callback: the same delegate, or its behaviour and
    // method name; an entry: the same target and method name; anything else: false.
    bool Equals(System::Object* other);
    // One value shared by every entry.
    int32_t GetHashCode() const;
    // "Type/Method" (the target type's short name), "Type/[delegate]" without a method name,
    // "[delegate]" for a raw entry without target, null otherwise.
    cv::Str ToString();

    // The name of a delegate's method (null when it has no described method).
    static cv::Str GetMethodName(Callback* callback);

    // Where an error raised by one entry of a list is reported (the engine's error log unless a
    // program sets another; null restores it).
    using ErrorSink = void (*)(cv::Str message);
    static void SetErrorSink(ErrorSink sink);

    static void Execute(List* list);
    static bool IsValid(List* list);
    // Clears the list and puts in an entry of the callback (returned; null for a null list).
    static EventDelegate* Set(List* list, Callback* callback);
    // Clears the list and puts in the entry itself.
    static void Set(List* list, EventDelegate* entry);
    // The listed entry equal to the callback (its one-shot flag unchanged), else a new one
    // appended. Null for a null list or a null callback.
    static EventDelegate* Add(List* list, Callback* callback, bool oneShot = false);
    static void Add(List* list, EventDelegate* entry);
    // A null callback adds nothing.
    static EventDelegate* Add(List*, std::nullptr_t, bool = false) { return nullptr; }
    static void Add(List* list, EventDelegate* entry, bool oneShot);
    // Removes the first entry equal to the argument; false when none is listed.
    static bool Remove(List* list, Callback* callback);
    static bool Remove(List* list, EventDelegate* entry);

    CV_CLASS(EventDelegate, System::Object,
             CV_NONSERIALIZED(mTarget, mMethodName, mParameters, oneShot, mCachedCallback, mRawDelegate, mCached, mArgs),
             CV_NATIVE(mMethod));

private:
    void Cache();
    void ClearCaches();
    bool EqualsCallback(Callback* callback);
};

// Registers the dynamic list's definition, the parameter sources and the entries, in that order.
void RegisterCallbackClasses(cv::Image* image);
}  // namespace NGUI
