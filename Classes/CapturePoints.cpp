/*
 * Requests PNG screenshots at named points and at listed frame numbers, and writes them into one
 * configured folder. The folder and the frame list are process-wide state, filled by the two
 * setters, which check their input first and leave the earlier value in place on failure. Both
 * capture calls end in the same helper, which does nothing while no folder is set.
 */
#include "Classes/CapturePoints.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include <sys/stat.h>

#include "Runtime/Core/Containers/Format.h"
#include "Runtime/Core/Startup/Log.h"
#include "Runtime/Player/Screenshot.h"

namespace
{
std::string& CaptureFolder()
{
    static std::string folder;
    return folder;
}

std::vector<int32_t>& CaptureFrames()
{
    static std::vector<int32_t> frames;
    return frames;
}

// Makes every missing folder of the path; false when one cannot be made or a file is in the way.
bool MakeFolders(const std::string& path)
{
    // Searching from index 1 skips a leading slash. "/a/b" makes "/a" and then "/a/b", parents
    // first, because mkdir creates one level at a time.
    for (size_t slash = path.find('/', 1);; slash = path.find('/', slash + 1))
    {
        const std::string part = slash == std::string::npos ? path : path.substr(0, slash);
        if (!part.empty() && mkdir(part.c_str(), 0755) != 0 && errno != EEXIST)
            return false;
        if (slash == std::string::npos)
            break;
    }
    // EEXIST is also what mkdir reports for a plain file of that name, so the finished path is
    // checked to be a folder.
    struct stat info{};
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

void Capture(const std::string& name)
{
    const std::string& folder = CaptureFolder();
    if (folder.empty())
        return;
    const std::string path = folder + "/" + name + ".png";
    RequestScreenshotCopy(path.c_str());
    PrintConsole("-> capture %s: %s\n", name.c_str(), path.c_str());
}
}  // namespace

bool SetCaptureFolder(const std::string& folder, std::string& error)
{
    if (folder.empty())
    {
        error = "-capture takes a folder";
        return false;
    }
    if (!MakeFolders(folder))
    {
        error = "-capture: cannot make the folder " + folder;
        return false;
    }
    CaptureFolder() = folder;
    return true;
}

const std::string& GetCaptureFolder() { return CaptureFolder(); }

bool SetCaptureFrames(const char* list, std::string& error)
{
    std::vector<int32_t> frames;
    const char* text = list != nullptr ? list : "";
    while (true)
    {
        char* end = nullptr;
        errno = 0;
        // strtol alone would accept leading blanks and signs, so the first character must be a
        // digit. Otherwise end stays null and the list is refused, which also covers a null or
        // empty list and a trailing comma as in "5,".
        const long value = *text >= '0' && *text <= '9' ? std::strtol(text, &end, 10) : 0;
        if (end == nullptr || errno != 0 || value < 1 || value > INT32_MAX || (*end != ',' && *end != '\0'))
        {
            error = Format("-capture-frames takes frame numbers from 1 separated by commas, not \"%s\"", list != nullptr ? list : "")
                        .c_str();
            return false;
        }
        frames.push_back(static_cast<int32_t>(value));
        if (*end == '\0')
            break;
        text = end + 1;
    }
    // Sorted for the binary search in CaptureListedFrame, and sorting brings duplicates together
    // for unique: "30,5,30" is stored as 5, 30.
    std::sort(frames.begin(), frames.end());
    frames.erase(std::unique(frames.begin(), frames.end()), frames.end());
    CaptureFrames() = frames;
    return true;
}

void CaptureNamedPoint(const std::string& name) { Capture(name); }

void CaptureListedFrame(int32_t frame)
{
    const std::vector<int32_t>& frames = CaptureFrames();
    // An empty list matches no frame. With 5 and 30 listed, frame 30 is captured as "frame-30".
    if (std::binary_search(frames.begin(), frames.end(), frame))
        Capture("frame-" + std::to_string(frame));
}

void ResetCapturePoints()
{
    CaptureFolder().clear();
    CaptureFrames().clear();
}
