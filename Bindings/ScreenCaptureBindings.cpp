// The native side of VexraEngine.ScreenCapture: a screenshot request for the player's screenshot
// service (Runtime/Player/Screenshot.h), captured when the frame is presented and stored as PNG on
// the writer thread. The file name is taken relative to the persistent data folder (the sandbox's
// Documents); a name that is empty, absolute or climbs out of that folder through ".." is refused
// with an error in the log and nothing is asked for.
#include "Bindings/BindingsCalls.h"

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Core/Utilities/PathNameUtility.h"
#include "Runtime/Files/AsyncReadManager.h"
#include "Runtime/Mono/ScriptingAPI.h"
#include "Runtime/Player/Screenshot.h"

namespace
{
// Relative, and no component of it is "..".
bool StaysInsideFolder(const core::string& name)
{
    if (name.empty() || name[0] == '/')
        return false;
    size_t start = 0;
    while (start <= name.size())
    {
        size_t slash = name.find('/', start);
        if (slash == core::string::npos)
            slash = name.size();
        if (slash - start == 2 && name[start] == '.' && name[start + 1] == '.')
            return false;
        start = slash + 1;
    }
    return name.back() != '/';
}
}  // namespace

void ScreenCapture_CaptureScreenshot(ScriptingStringPtr filename, int32_t superSize)
{
    const core::string name = filename != nullptr ? ScriptingStringToCoreString(&filename) : core::string();
    if (!StaysInsideFolder(name))
    {
        ErrorString(Format("ScreenCapture.CaptureScreenshot: '%s' is not a file name inside the persistent data folder",
                           name.c_str())
                        .c_str());
        return;
    }
    const core::string folder = GetPersistentDataPath();
    if (folder.empty())
    {
        ErrorString("ScreenCapture.CaptureScreenshot: there is no persistent data folder to write into");
        return;
    }
    RequestScreenshot(AppendPathName(folder, name).c_str(), superSize);
}
