#pragma once
// The release a managed finalizer makes of its native record. Finalizers run inside the
// collector's own call, so no exception may leave them: a managed exception raised by the release
// is logged as `what` instead.
#include "Kits/Corvic/Runtime.h"
#include "Runtime/Core/Startup/Log.h"

template <class Release>
void ReleaseFromFinalizer(const char* what, Release release)
{
    try
    {
        release();
    }
    catch (System::Exception*)
    {
        ErrorString(what);
    }
}
