// The managed GUI event's and GUI style's construction and finalizers: each native record comes
// from Init and goes through Cleanup (the members that forward to internal calls come from the
// rows: EngineMembers.cpp).
#include "Runtime/Core/Startup/Log.h"
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/FinalizerRelease.h"

namespace VexraEngine
{
Event* Event::Create(int32_t displayIndex)
{
    Event* event = cv::New<Event>();
    event->Init(displayIndex);
    return event;
}

void Event::Finalize()
{
    // Finalizers run inside the collector's own call: no exception may leave them.
    try
    {
        Cleanup();
    }
    catch (System::Exception*)
    {
        ErrorString("Event: its native record could not be released (Cleanup is not registered).");
    }
}
}  // namespace VexraEngine

namespace VexraEngine
{
void GUIUtility::BeginGUI(int32_t, int32_t, int32_t) {}

void GUIUtility::EndGUI(int32_t) {}

bool GUIUtility::EndGUIFromException(System::Exception*) { return false; }

void SendMouseEvents::DoSendMouseEvents(int32_t) { s_MouseTaken = false; }

void GUI::CallWindowDelegate(System::Object* function, int32_t id, int32_t, System::Object*, int32_t, float, float,
                             System::Object*)
{
    if (function != nullptr)
        static_cast<WindowFunction*>(function)->Invoke(id);
}
}  // namespace VexraEngine

namespace VexraEngine
{
GUIStyle* GUIStyle::Create(cv::Str name)
{
    GUIStyle* style = cv::New<GUIStyle>();
    style->Init();
    if (!name.IsNull())
        style->set_name(name);
    return style;
}

void GUIStyle::Finalize()
{
    ReleaseFromFinalizer("GUIStyle: its native style could not be released (Cleanup is not registered).",
                         [this] { Cleanup(); });
}
}  // namespace VexraEngine

namespace VexraEngine
{
int32_t GUITargetAttribute::GetGUITargetAttrValue(System::Type* klass, cv::Str method)
{
    if (klass == nullptr)
        cv::ThrowNullReference();
    const cv::Class* type = cv::ClassFromTypeObject(klass);
    if (type == nullptr || method.IsNull())
        return -1;
    for (const cv::Class* walked = type; walked != nullptr; walked = walked->parent)
        for (uint32_t i = 0; i < walked->methodCount; ++i)
        {
            const cv::Method& found = walked->methods[i];
            if ((found.flags & cv::kMethodStatic) != 0 || !(method == found.name))
                continue;
            for (uint32_t k = 0; k < found.attributeCount; ++k)
                if (found.attributes[k].attributeClass == StaticClass())
                    return static_cast<int32_t>(found.attributes[k].number);
            return -1;
        }
    return -1;
}
}  // namespace VexraEngine
