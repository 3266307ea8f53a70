/*
 * Fills a table of function pointers by opening four shared libraries by soname and looking up
 * each listed entry under its own name. LoadVideoEntryPoints does this work afresh for whatever
 * sonames it is given. VideoLibraries goes through LoadedOnce instead, which runs the load one
 * time, keeps its outcome, good or bad, and hands out the stored table or the stored reason.
 */
#include "Kits/AVFoundation/VideoLibraries.h"

#include <mutex>

#include "Kits/SharedLibrary/SharedLibrary.h"

namespace av
{
namespace
{
#define VEXRA_VIDEO_STRING(text) #text
// The major goes through a second macro so that it is expanded before it is quoted: a major of 59
// with the stem "avcodec" gives "libavcodec.so.59", while #major here would quote the macro's
// name.
#define VEXRA_VIDEO_SONAME(stem, major) "lib" stem ".so." VEXRA_VIDEO_STRING(major)

struct LoadedVideo
{
    VideoEntryPoints table;
    std::string failure;
    bool ok = false;
};

LoadedVideo& LoadedOnce()
{
    static LoadedVideo loaded;
    static std::once_flag once;
    // Threads that arrive during the first load wait here until it ends, so none sees a
    // half-filled table. A failed load returns normally, so it counts as done and is not tried
    // again.
    std::call_once(once, [] {
        loaded.ok = LoadVideoEntryPoints(VideoLibrarySonames(), loaded.table, loaded.failure);
        // Failures come back through the sources' error(); the libraries' own lines would only
        // repeat them.
        if (loaded.ok)
            loaded.table.av_log_set_level(AV_LOG_QUIET);
    });
    return loaded;
}
}  // namespace

VideoLibraryNames VideoLibrarySonames()
{
    return VideoLibraryNames{VEXRA_VIDEO_SONAME("avutil", LIBAVUTIL_VERSION_MAJOR),
                             VEXRA_VIDEO_SONAME("swscale", LIBSWSCALE_VERSION_MAJOR),
                             VEXRA_VIDEO_SONAME("avcodec", LIBAVCODEC_VERSION_MAJOR),
                             VEXRA_VIDEO_SONAME("avformat", LIBAVFORMAT_VERSION_MAJOR)};
}

bool LoadVideoEntryPoints(const VideoLibraryNames& names, VideoEntryPoints& table, std::string& failure)
{
    table = VideoEntryPoints{};
    failure.clear();
    void* libraries[4] = {};
    const char* sonames[4] = {names.util, names.scale, names.codec, names.format};
    for (int i = 0; i < 4; ++i)
    {
        // Kept open for the rest of the process: the sources hold the libraries' objects.
        libraries[i] = sharedlib::Open(sonames[i], failure);
        if (libraries[i] == nullptr)
        {
            // Only the libraries before index i were opened. The table is still the empty one
            // assigned at the start.
            for (int opened = 0; opened < i; ++opened)
                sharedlib::Close(libraries[opened]);
            return false;
        }
    }
    sharedlib::EntryLookup look(libraries, 4, failure);
#define VEXRA_VIDEO_LOOK(name) look(table.name, #name);
    // One lookup per listed entry. If the lookup ends incomplete, the whole table is emptied, so a
    // caller gets all entries or none.
    VEXRA_VIDEO_ENTRIES(VEXRA_VIDEO_LOOK)
#undef VEXRA_VIDEO_LOOK
    if (!look.Complete())
        table = VideoEntryPoints{};
    return look.Complete();
}

const VideoEntryPoints* VideoLibraries(std::string& failure)
{
    LoadedVideo& loaded = LoadedOnce();
    if (!loaded.ok)
    {
        failure = loaded.failure;
        return nullptr;
    }
    return &loaded.table;
}

#undef VEXRA_VIDEO_SONAME
#undef VEXRA_VIDEO_STRING
}  // namespace av
