/*
 * Steps enumerators, calls methods by name, times a wait on the real-time clock and lets a
 * coroutine's record go. InvokeMoveNext checks the address and the object before it steps, and
 * stores the answer only after MoveNext has returned, so an exception leaves the byte untouched. A
 * WaitForRealSeconds can take that same path: its inherited MoveNext asks get_stillWaiting, which
 * compares the clock with the resumeAt fixed at construction.
 */
#include "ScriptingAPI/YieldInstructions.h"

#include <cstdlib>

#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/FinalizerRelease.h"

namespace VexraEngine
{
void Coroutine::Finalize()
{
    // The release clears the handle's field, so that the record goes once however often it is
    // asked to.
    ReleaseFromFinalizer("Coroutine: its record could not be released (ReleaseCoroutine raised).",
                         [this] { ReleaseCoroutine(); });
}

WaitForRealSeconds::WaitForRealSeconds(float time) : resumeAt(Time::get_realtimeSinceStartup() + time) {}

bool WaitForRealSeconds::get_stillWaiting()
{
    return Time::get_realtimeSinceStartup() < resumeAt;
}

void SetupCoroutine::InvokeMoveNext(System::Object* enumerator, intptr_t returnValueAddress)
{
    if (returnValueAddress == 0)
    {
        System::Exception* error = cv::NewExceptionByName(nullptr, "System", "ArgumentException",
                                                          "Return value address cannot be 0.");
        error->paramName = CV_LIT(u"returnValueAddress");
        cv::Throw(error);
    }
    if (enumerator == nullptr)
        cv::ThrowByName("System", "NullReferenceException", "Object reference not set to an instance of an object");
    // The cast goes across from the object to its interface, so it has to be checked at run time;
    // an object that is no enumerator ends in the exception below.
    auto* routine = dynamic_cast<System::Collections::IEnumerator*>(enumerator);
    if (routine == nullptr)
        cv::ThrowByName("System", "InvalidCastException", "Specified cast is not valid.");
    *reinterpret_cast<uint8_t*>(returnValueAddress) = routine->MoveNext() ? 1 : 0;
}

System::Object* SetupCoroutine::InvokeMember(System::Object* behaviour, cv::Str name, System::Object* value)
{
    if (behaviour == nullptr)
        cv::ThrowByName("System", "NullReferenceException", "Object reference not set to an instance of an object");
    cv::Array<System::Object*>* arguments = nullptr;
    if (value != nullptr)
    {
        arguments = cv::Array<System::Object*>::New(1);
        (*arguments)[0] = value;
    }
    const int32_t count = arguments != nullptr ? 1 : 0;
    // The destructor frees the converted name on each way out of the method.
    struct Utf8
    {
        char* text;
        ~Utf8() { std::free(text); }
    } methodName{cv::StringToUTF8Malloc(name.Get())};
    const char* utf8 = methodName.text != nullptr ? methodName.text : "";
    // Instance methods of the class and its bases, public or not.
    const cv::Method* method = nullptr;
    // Goes from the object's own class up through its parents, so an override is found before the
    // method it replaces. A static method with a fitting name and count is passed over and the
    // search moves on to the parent.
    for (const cv::Class* klass = behaviour->GetClass(); klass != nullptr && method == nullptr; klass = klass->parent)
    {
        const cv::Method* candidate = cv::ClassOwnMethod(klass, utf8, count);
        if (candidate != nullptr && (candidate->flags & cv::kMethodStatic) == 0)
            method = candidate;
    }
    System::Exception* exception = nullptr;
    System::Object* result = cv::InvokeConverted(method, behaviour, arguments, &exception);
    if (exception != nullptr)
        cv::Throw(exception);
    return result;
}

}  // namespace VexraEngine
