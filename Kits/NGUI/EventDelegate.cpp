/*
 * Binds a callback either by behaviour and method name or as a raw delegate, runs it, and manages
 * lists of such entries. Set stores only the description; the first getter or Execute call runs
 * Cache, which looks the name up in the registered class data and keeps the result until a setter
 * or Set clears it. For a method with parameters, Execute asks each parameter source for its
 * value, checks the values against the method and calls its thunk. The list functions compare
 * entries through Equals, which treats gone targets as null, and tolerate callbacks that edit the
 * list being run. The error sink is the one piece of changeable state shared between entries.
 */
#include "Kits/NGUI/EventDelegate.h"

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Object.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Corvic/Scanned.h"
#include "Kits/NGUI/DynamicList.h"
#include "ScriptingAPI/DebugClasses.h"

namespace NGUI
{
namespace
{
void LogDelegateErrorToEngine(cv::Str message) { VexraEngine::Debug::LogError(message); }
// Never null, because SetErrorSink puts the default back in place of null; the list run calls it
// without a check.
EventDelegate::ErrorSink s_DelegateErrorSink = &LogDelegateErrorToEngine;  // main thread only

// Missing: null, or an engine wrapper whose object is gone.
bool IsMissing(const System::Object* object) { return object == nullptr || object->CvEqualsNull(); }

// The callback's target when it is a live behaviour, else null.
VexraEngine::MonoBehaviour* BehaviourOf(EventDelegate::Callback* callback)
{
    // The cast gives null for a callback without a target as well as for a target of another kind,
    // so both count as no behaviour. The callback itself must not be null.
    auto* behaviour = dynamic_cast<VexraEngine::MonoBehaviour*>(callback->BoundTarget());
    return IsMissing(behaviour) ? nullptr : behaviour;
}

// Compares by engine rules: a destroyed behaviour equals null and equals another destroyed one,
// though the pointers differ. Only two live objects are compared by address.
bool SameEngineObject(const System::Object* a, const System::Object* b)
{
    const bool aMissing = IsMissing(a), bMissing = IsMissing(b);
    if (aMissing || bMissing)
        return aMissing == bMissing;
    return a == b;
}

// A null class counts as a reference type, so callers need no check of their own.
bool IsValueClass(const cv::Class* klass) { return klass != nullptr && (klass->flags & cv::kClassValueType) != 0; }

// Whether an argument can be handed to a parameter of the class.
bool ArgumentFits(System::Object* argument, const cv::Class* parameter)
{
    // Null has no value to unbox, so it fits reference parameters only; an int parameter with a
    // null argument makes Execute drop the call.
    if (argument == nullptr)
        return !IsValueClass(parameter);
    if (IsValueClass(parameter))
        return cv::CanUnboxAs(argument->GetClass(), parameter);
    // A parameter of the root object class takes any argument, boxed values included. Otherwise
    // the argument's class must be the parameter's class or derive from it.
    return parameter == cv::corlib::Object() || argument->GetClass() == parameter ||
           cv::IsSubclassOf(argument->GetClass(), parameter);
}

// Registered thunks hand an exception back through an out pointer instead of throwing. This turns
// it into a throw that callers such as the list run can catch.
[[noreturn]] void Rethrow(System::Exception* exception)
{
    exception->CvThrowSelf();
    __builtin_unreachable();  // CvThrowSelf always throws
}

// The first instance method of the name, in the class or its nearest base that has one.
const cv::Method* FindInstanceMethod(const cv::Class* klass, const cv::Str& name)
{
    // Starts at the most derived class, so its method hides one of the same name in a base.
    // Parameters are not compared: among overloads in one class, the first registered one wins.
    for (; klass != nullptr; klass = klass->parent)
        for (uint32_t i = 0; i < klass->methodCount; ++i)
        {
            const cv::Method& method = klass->methods[i];
            if ((method.flags & cv::kMethodStatic) == 0 && name == method.name)
                return &method;
        }
    return nullptr;
}

System::Object* ReadField(System::Object* source, const cv::Field* field)
{
    // A static field has its own address; an instance field lies at its offset from the start of
    // the object, so source must not be null for it.
    const char* address = (field->flags & cv::kFieldAttrStatic) != 0
                              ? static_cast<const char*>(field->staticAddress)
                              : reinterpret_cast<const char*>(source) + field->offset;
    if (address == nullptr)
        return nullptr;
    // A value type is boxed, since callers deal in object references; a reference field already
    // holds one, which is copied out below.
    if (IsValueClass(field->type))
        return cv::BoxRaw(field->type, address);
    System::Object* value;
    std::memcpy(&value, address, sizeof(value));
    return value;
}

// Whether the callback's described method has the name (ordinal; no method equals a null name).
bool HasMethodName(EventDelegate::Callback* callback, const cv::Str& name)
{
    const cv::Method* method = cv::DelegateMethod(callback);
    // A callback without a described method matches only a null name. EqualsCallback has to rule
    // that match out itself.
    return method != nullptr ? name == method->name : name.IsNull();
}

// The shared hash of every entry: the runtime's string hash of a fixed text, made once.
int32_t SharedEntryHash()
{
    static const int32_t hash = cv::ElementHash(cv::Str(CV_LIT(u"EventDelegate")));
    return hash;
}
}  // namespace

// --- Parameter sources ---------------------------------------------------------------------------

EventDelegateParameter::EventDelegateParameter() : expectedType(cv::corlib::Void()) {}

EventDelegateParameter* EventDelegateParameter::New() { return cv::New<EventDelegateParameter>(); }

// Nothing is looked up or checked here; the member is searched for at the first get_value.
EventDelegateParameter* EventDelegateParameter::New(VexraEngine::Object* source, cv::Str member)
{
    auto* parameter = cv::New<EventDelegateParameter>();
    parameter->sourceObject = source;
    parameter->memberName = member;
    return parameter;
}

// A null value is the same as no explicit value: get_value then goes on to the source object,
// which is null here, and ends at null.
EventDelegateParameter* EventDelegateParameter::New(System::Object* value)
{
    auto* parameter = cv::New<EventDelegateParameter>();
    parameter->explicitValue = value;
    return parameter;
}

System::Object* EventDelegateParameter::get_value()
{
    if (explicitValue != nullptr)
        return explicitValue;
    if (!lookupDone)
    {
        // Set before the search, so a failed lookup is not repeated at each call. Code that
        // changes sourceObject or memberName after the first get_value must set this back to
        // false, or the old member stays in use.
        lookupDone = true;
        property = nullptr;
        field = nullptr;
        if (!IsMissing(sourceObject) && !cv::Str::IsNullOrEmpty(memberName))
        {
            // Walks from the object's own class up through its bases and stops at the first class
            // with a matching getter.
            for (const cv::Class* klass = sourceObject->GetClass(); klass != nullptr && property == nullptr;
                 klass = klass->parent)
                for (uint32_t i = 0; i < klass->methodCount; ++i)
                {
                    const cv::Method& method = klass->methods[i];
                    // A property is found by its getter: the member "value" matches a public,
                    // parameterless method "get_value". The prefix test comes before the name is
                    // read from its fifth character, so shorter names are not read past their end.
                    if ((method.flags & cv::kMethodPublic) != 0 && method.parameterCount == 0 &&
                        std::strncmp(method.name, "get_", 4) == 0 && memberName == method.name + 4)
                    {
                        property = &method;
                        break;
                    }
                }
            // Fields are tried only when no getter matched, so a property wins over a field of the
            // same name.
            if (property == nullptr)
            {
                // The UTF-8 copy is allocated with malloc and belongs to this function, hence the
                // free right after the search.
                char* name = cv::StringToUTF8Malloc(memberName.Get());
                const cv::Field* found = cv::FindField(sourceObject->GetClass(), name);
                std::free(name);
                // A field that is not public is treated as not found, and get_value then falls
                // back to the source object.
                if (found != nullptr && (found->flags & cv::kFieldAttrAccessMask) == cv::kFieldAttrPublic)
                    field = found;
            }
        }
    }
    if (property != nullptr)
    {
        System::Exception* exception = nullptr;
        // A static getter takes no instance.
        System::Object* self = (property->flags & cv::kMethodStatic) != 0 ? nullptr : sourceObject;
        System::Object* value = property->invoker(self, nullptr, &exception);
        if (exception != nullptr)
            Rethrow(exception);
        return value;
    }
    if (field != nullptr)
        return ReadField(sourceObject, field);
    // Reached with no member name or with one that matched nothing: the source object itself
    // becomes the argument, and ArgumentFits decides whether the method can take it.
    if (!IsMissing(sourceObject))
        return sourceObject;
    return nullptr;  // the null of the expected type: null for value and reference types alike
}

// With a member name set, this is still the class of the source object, not the type of the
// member.
const cv::Class* EventDelegateParameter::get_type()
{
    if (explicitValue != nullptr)
        return explicitValue->GetClass();
    if (IsMissing(sourceObject))
        return cv::corlib::Void();
    return sourceObject->GetClass();
}

// --- Entries -------------------------------------------------------------------------------------

EventDelegate* EventDelegate::New(Callback* callback)
{
    auto* entry = cv::New<EventDelegate>();
    entry->Set(callback);
    return entry;
}

EventDelegate* EventDelegate::New(VexraEngine::MonoBehaviour* target, cv::Str methodName)
{
    auto* entry = cv::New<EventDelegate>();
    entry->Set(target, methodName);
    return entry;
}

// Keeps the target and the name but drops the parameter sources, so arguments set up earlier are
// lost when a setter runs. The argument buffer may stay, because Execute checks its length before
// using it.
void EventDelegate::ClearCaches()
{
    mCachedCallback = nullptr;
    mRawDelegate = false;
    mCached = false;
    mMethod = nullptr;
    mParameters = nullptr;
}

// On a raw entry this also discards the delegate: the entry becomes a by-name one and stays
// unbound until it has a method name too.
void EventDelegate::set_target(VexraEngine::MonoBehaviour* value)
{
    mTarget = value;
    ClearCaches();
}

void EventDelegate::set_methodName(cv::Str value)
{
    mMethodName = value;
    ClearCaches();
}

void EventDelegate::Clear()
{
    mTarget = nullptr;
    mMethodName = cv::Str();
    mParameters = nullptr;
    mCachedCallback = nullptr;
    mRawDelegate = false;
    mCached = false;
    mMethod = nullptr;
    mArgs = nullptr;
}

cv::Str EventDelegate::GetMethodName(Callback* callback)
{
    if (callback == nullptr)
        return cv::Str();
    const cv::Method* method = cv::DelegateMethod(callback);
    return method != nullptr ? cv::Str(method->name) : cv::Str();
}

void EventDelegate::Set(Callback* callback)
{
    Clear();
    if (callback == nullptr)
        return;
    // A callback on a live behaviour is reduced to target and method name, which lets it compare
    // equal to an entry made from the same pair.
    mTarget = BehaviourOf(callback);
    const cv::Str name = mTarget != nullptr ? GetMethodName(callback) : cv::Str();
    // A callback of a behaviour method the registry does not name cannot be bound again by name:
    // it stays a raw delegate, as one of any other target does.
    if (mTarget == nullptr || cv::Str::IsNullOrEmpty(name))
    {
        mTarget = nullptr;
        mRawDelegate = true;
        mCachedCallback = callback;
        mMethodName = cv::Str();
        return;
    }
    // The callback itself is not kept; Cache finds the method again by this name at first use.
    mMethodName = name;
}

void EventDelegate::Set(VexraEngine::MonoBehaviour* target, cv::Str methodName)
{
    Clear();
    mTarget = target;
    mMethodName = methodName;
}

void EventDelegate::Cache()
{
    // Marked before any outcome is known, so a failed resolution is remembered too and is tried
    // again only after the caches are cleared.
    mCached = true;
    if (mRawDelegate)
        return;
    if (mCachedCallback != nullptr && SameEngineObject(BehaviourOf(mCachedCallback), mTarget) &&
        HasMethodName(mCachedCallback, mMethodName))
        return;
    if (IsMissing(mTarget) || cv::Str::IsNullOrEmpty(mMethodName))
        return;
    mMethod = nullptr;
    const cv::Method* method = FindInstanceMethod(mTarget->GetClass(), mMethodName);
    // Methods with a result are refused, which leaves mMethod null and makes Execute return false.
    if (method == nullptr || method->returnType != cv::corlib::Void())
        return;
    mMethod = method;
    if (method->parameterCount == 0)
    {
        mCachedCallback = cv::CreateBoundDelegate<Callback>(method, mTarget);
        mArgs = nullptr;
        mParameters = nullptr;
        return;
    }
    mCachedCallback = nullptr;
    const auto count = static_cast<int32_t>(method->parameterCount);
    // Sources already present survive when their number fits. Two sources copied by Add stay for a
    // method with two parameters, but a method with three gets three new, empty ones.
    if (mParameters == nullptr || mParameters->Length() != count)
    {
        mParameters = cv::Array<EventDelegateParameter*>::New(count);
        for (int32_t i = 0; i < count; ++i)
            (*mParameters)[i] = EventDelegateParameter::New();
    }
    // Kept sources may have been made for another method, so the expected type is written each
    // time. A null element is allowed and later passes null.
    for (int32_t i = 0; i < count; ++i)
        if ((*mParameters)[i] != nullptr)
            (*mParameters)[i]->expectedType = method->parameters[i];
}

// Gives the entry's own array, so a caller can fill in the argument sources through it. Set the
// target and the name first, since both setters drop the array.
cv::Array<EventDelegateParameter*>* EventDelegate::get_parameters()
{
    if (!mCached)
        Cache();
    return mParameters;
}

const cv::Method* EventDelegate::get_method()
{
    if (!mCached)
        Cache();
    return mMethod;
}

// Judges the description, not the binding: a live target with a name the registry lacks is valid,
// yet Execute returns false for it.
bool EventDelegate::get_isValid()
{
    if (!mCached)
        Cache();
    if (mRawDelegate && mCachedCallback != nullptr)
        return true;
    return !IsMissing(mTarget) && !cv::Str::IsNullOrEmpty(mMethodName);
}

// A raw delegate has no behaviour to ask and counts as enabled. Execute does not consult this, so
// a caller that wants disabled behaviours skipped must test it first.
bool EventDelegate::get_isEnabled()
{
    if (!mCached)
        Cache();
    if (mRawDelegate && mCachedCallback != nullptr)
        return true;
    if (IsMissing(mTarget))
        return false;
    return mTarget->get_enabled();
}

bool EventDelegate::Execute()
{
    if (!mCached)
        Cache();
    System::Exception* exception = nullptr;
    // A resolved parameterless method: straight through its registered thunk (what the bound
    // delegate would call, without the delegate's own step).
    if (!mRawDelegate && mMethod != nullptr && mMethod->parameterCount == 0 && mCachedCallback != nullptr)
    {
        mMethod->invoker(mTarget, nullptr, &exception);
        if (exception != nullptr)
            Rethrow(exception);
        return true;
    }
    // Raw delegates arrive here; a resolved parameterless method has already returned above.
    if (mCachedCallback != nullptr)
    {
        mCachedCallback->Invoke();
        return true;
    }
    if (mMethod == nullptr)
        return false;
    if (mParameters == nullptr || mParameters->Length() == 0)
    {
        mMethod->invoker(mTarget, nullptr, &exception);
        if (exception != nullptr)
            Rethrow(exception);
        return true;
    }
    const int32_t count = mParameters->Length();
    // The buffer is reused between calls and made anew only when the number of parameters changes.
    if (mArgs == nullptr || mArgs->Length() != count)
        mArgs = cv::Array<System::Object*>::New(count);
    // All values are fetched before any is checked, so getters of the sources run even when the
    // call is then dropped. An error raised by a getter leaves Execute from here.
    for (int32_t i = 0; i < count; ++i)
        (*mArgs)[i] = (*mParameters)[i] != nullptr ? (*mParameters)[i]->get_value() : nullptr;
    // Arguments that do not fit the method drop the call (the argument error of a reflective call).
    bool fits = static_cast<uint32_t>(count) == mMethod->parameterCount;
    for (int32_t i = 0; fits && i < count; ++i)
        fits = ArgumentFits((*mArgs)[i], mMethod->parameters[i]);
    if (fits)
    {
        // Up to 16 arguments use the stack array and the vector stays empty; 17 or more use the
        // vector.
        void* slots[16];
        cv::ScannedVector<void*> more(count > 16 ? static_cast<size_t>(count) : 0);
        void** argv = count <= 16 ? slots : more.data();
        for (int32_t i = 0; i < count; ++i)
        {
            System::Object* argument = (*mArgs)[i];
            // The thunk expects a pointer to the data for a value type and the object reference
            // itself for a reference type. ArgumentFits has already ruled out null for value
            // types, so there is something to unbox.
            argv[i] = IsValueClass(mMethod->parameters[i]) ? cv::Unbox(argument) : static_cast<void*>(argument);
        }
        mMethod->invoker(mTarget, argv, &exception);
    }
    // Done before the exception is looked at, so the kept buffer does not hold on to the arguments
    // after a failed call either.
    for (int32_t i = 0; i < count; ++i)
        (*mArgs)[i] = nullptr;
    if (exception != nullptr)
    {
        // An ArgumentException, derived kinds included, ends here quietly like arguments that do
        // not fit; other exceptions go on to the caller.
        if (dynamic_cast<System::ArgumentException*>(exception) == nullptr)
            Rethrow(exception);
    }
    return true;
}

bool EventDelegate::EqualsCallback(Callback* callback)
{
    // Covers raw entries, which have no target or name to compare, and spares bound entries the
    // comparison by name.
    if (mCachedCallback != nullptr && (mCachedCallback == callback || mCachedCallback->EqualsSingle(callback)))
        return true;
    // The last test matters for raw entries: their null target and null name would otherwise match
    // any callback that has neither a behaviour nor a described method.
    return SameEngineObject(BehaviourOf(callback), mTarget) && HasMethodName(callback, mMethodName) &&
           !cv::Str::IsNullOrEmpty(mMethodName);
}

bool EventDelegate::Equals(System::Object* other)
{
    if (other == nullptr)
        return !get_isValid();
    if (auto* callback = dynamic_cast<Callback*>(other))
        return EqualsCallback(callback);
    // Parameter sources and the one-shot flag are not compared.
    if (auto* entry = dynamic_cast<EventDelegate*>(other))
        return SameEngineObject(mTarget, entry->mTarget) && mMethodName == entry->mMethodName;
    return false;
}

// Equal entries must have equal hashes, and equality here changes when a target is destroyed or a
// setter runs. A constant holds through both, but a hashed collection cannot spread entries by it.
int32_t EventDelegate::GetHashCode() const { return SharedEntryHash(); }

cv::Str EventDelegate::ToString()
{
    if (!IsMissing(mTarget))
    {
        char full[256];
        cv::GetFullName(mTarget->GetClass(), full, sizeof(full));
        std::string type = full;
        // Cuts the namespace off: "NGUI.UIToggle" becomes "UIToggle". A name without a dot is used
        // whole.
        const size_t dot = type.rfind('.');
        if (dot != std::string::npos && dot > 0)
            type = type.substr(dot + 1);
        return cv::Str((type + "/").c_str()) +
               (cv::Str::IsNullOrEmpty(mMethodName) ? cv::Str(CV_LIT(u"[delegate]")) : mMethodName);
    }
    return mRawDelegate ? cv::Str(CV_LIT(u"[delegate]")) : cv::Str();
}

// --- Lists ---------------------------------------------------------------------------------------

void EventDelegate::SetErrorSink(ErrorSink sink) { s_DelegateErrorSink = sink != nullptr ? sink : &LogDelegateErrorToEngine; }

void EventDelegate::Execute(List* list)
{
    if (list == nullptr)
        return;
    // The index moves on only in the body, because a removal brings the next entry to the same
    // index.
    for (int32_t i = 0; i < list->get_Count();)
    {
        EventDelegate* entry = list->get_Item(i);
        if (entry == nullptr)
        {
            ++i;
            continue;
        }
        try
        {
            entry->Execute();
        }
        catch (System::Exception* error)
        {
            s_DelegateErrorSink(cv::Str("EventDelegate: a callback raised: ") + error->get_Message());
        }
        // The callback may have shortened or cleared the list, so the index is checked again
        // before it is used.
        if (i >= list->get_Count())
            break;
        // The entry is no longer at its place, so whatever stands there runs next. With A, B, C,
        // if A removes itself, index 0 now holds B, and stepping on would skip it.
        if (list->get_Item(i) != entry)
            continue;
        // Also reached after an error or an unbound entry, so a one-shot entry gets a single
        // attempt.
        if (entry->oneShot)
            list->RemoveAt(i);
        else
            ++i;
    }
}

bool EventDelegate::IsValid(List* list)
{
    if (list == nullptr)
        return false;
    const int32_t count = list->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        EventDelegate* entry = list->get_Item(i);
        // Asking resolves the entry if needed; the search ends at the first valid one and leaves
        // later entries untouched.
        if (entry != nullptr && entry->get_isValid())
            return true;
    }
    return false;
}

EventDelegate* EventDelegate::Set(List* list, Callback* callback)
{
    if (list == nullptr)
        return nullptr;
    // A null callback still gives an entry, an empty one, whereas Add puts nothing in for null.
    EventDelegate* entry = New(callback);
    list->Clear();
    list->Add(entry);
    return entry;
}

void EventDelegate::Set(List* list, EventDelegate* entry)
{
    if (list == nullptr)
        return;
    list->Clear();
    list->Add(entry);
}

EventDelegate* EventDelegate::Add(List* list, Callback* callback, bool oneShot)
{
    if (list == nullptr || callback == nullptr)
        return nullptr;
    const int32_t count = list->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        EventDelegate* entry = list->get_Item(i);
        if (entry != nullptr && entry->Equals(callback))
            return entry;
    }
    EventDelegate* entry = New(callback);
    entry->oneShot = oneShot;
    list->Add(entry);
    return entry;
}

// The entry must not be null, since its flag is read before the list is looked at.
void EventDelegate::Add(List* list, EventDelegate* entry) { Add(list, entry, entry->oneShot); }

void EventDelegate::Add(List* list, EventDelegate* entry, bool oneShot)
{
    // Such an entry cannot be copied by target and name, so its callback is added instead. A blank
    // entry has none, and then nothing is added.
    if (entry->mRawDelegate || IsMissing(entry->mTarget) || cv::Str::IsNullOrEmpty(entry->mMethodName))
    {
        Add(list, entry->mCachedCallback, oneShot);
        return;
    }
    if (list == nullptr)
        return;
    const int32_t count = list->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        EventDelegate* listed = list->get_Item(i);
        // Target and name decide, so a second entry for the same method is not added even when its
        // arguments differ.
        if (listed != nullptr && listed->Equals(entry))
            return;
    }
    // The list gets a copy that resolves by itself; later changes to the target or name of the
    // given entry do not reach it.
    EventDelegate* copy = New(entry->mTarget, entry->mMethodName);
    copy->oneShot = oneShot;
    if (entry->mParameters != nullptr && entry->mParameters->Length() > 0)
    {
        // The array is new but the sources in it are shared, so a value set on one of them shows
        // in both entries.
        copy->mParameters = cv::Array<EventDelegateParameter*>::New(entry->mParameters->Length());
        for (int32_t i = 0; i < entry->mParameters->Length(); ++i)
            (*copy->mParameters)[i] = (*entry->mParameters)[i];
    }
    list->Add(copy);
}

namespace
{
// Removes the first non-null entry equal to the argument (a callback or an entry).
template <class T>
bool RemoveFirstEqual(EventDelegate::List* list, T* argument)
{
    if (list == nullptr)
        return false;
    const int32_t count = list->get_Count();
    for (int32_t i = 0; i < count; ++i)
    {
        EventDelegate* entry = list->get_Item(i);
        if (entry != nullptr && entry->Equals(argument))
        {
            // Returns right after the removal, so the count read before the loop is not used
            // again.
            list->RemoveAt(i);
            return true;
        }
    }
    return false;
}
}  // namespace

bool EventDelegate::Remove(List* list, Callback* callback) { return RemoveFirstEqual(list, callback); }

bool EventDelegate::Remove(List* list, EventDelegate* entry) { return RemoveFirstEqual(list, entry); }

void RegisterCallbackClasses(cv::Image* image)
{
    RegisterDynamicListDefinition(image);
    cv::RegisterClass<EventDelegateParameter>(image);
    cv::RegisterClass<EventDelegate>(image);
}
}  // namespace NGUI
