// The managed gradient's and rectangle offset's construction and finalizers: each native record
// comes from Init and goes through Cleanup (the members that forward to internal calls come from
// the rows: EngineMembers.cpp).
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/FinalizerRelease.h"

namespace VexraEngine
{
Gradient* Gradient::Create()
{
    Gradient* gradient = cv::New<Gradient>();
    gradient->Init();
    return gradient;
}

void Gradient::Finalize()
{
    ReleaseFromFinalizer("Gradient: its native gradient could not be released (Cleanup is not registered).",
                         [this] { Cleanup(); });
}

RectOffset* RectOffset::Create(int32_t left, int32_t right, int32_t top, int32_t bottom)
{
    RectOffset* offset = cv::New<RectOffset>();
    offset->Init();
    offset->set_left(left);
    offset->set_right(right);
    offset->set_top(top);
    offset->set_bottom(bottom);
    return offset;
}

void RectOffset::Finalize()
{
    if (m_SourceStyle != nullptr)
        return;   // the style's record: the style frees it
    ReleaseFromFinalizer("RectOffset: its native offsets could not be released (Cleanup is not registered).",
                         [this] { Cleanup(); });
}
}  // namespace VexraEngine
