// The managed AsyncOperation's finalizer: it lets the native operation go through InternalDestroy
// (the members that forward to internal calls come from the rows: EngineMembers.cpp); the
// resource request's asset and the untyped resource load.
#include "ScriptingAPI/EngineClasses.h"
#include "ScriptingAPI/FinalizerRelease.h"

namespace VexraEngine
{
void AsyncOperation::Finalize()
{
    // InternalDestroy clears the field first: after an earlier call this one releases nothing.
    ReleaseFromFinalizer("AsyncOperation: its operation could not be released (InternalDestroy raised).",
                         [this] { InternalDestroy(); });
}

Object* ResourceRequest::get_asset()
{
    return Resources::Load(m_ResourcePath, m_Type);
}

Object* Resources::Load(cv::Str path)
{
    return Load(path, cv::TypeObjectForClass(Object::StaticClass()));
}
}  // namespace VexraEngine
