// The video libraries opened on first use: every entry found through the sonames the kit was
// built with, and a missing library or entry reported by name, with no entry left half filled.
#include <gtest/gtest.h>

#include <string>

#include "Kits/AVFoundation/VideoLibraries.h"

namespace
{
// Every entry of a table, in the list's order, with its name.
template <class Visit>
void ForEachVideoEntry(const av::VideoEntryPoints& table, Visit visit)
{
#define VEXRA_VIDEO_VISIT(name) visit(#name, reinterpret_cast<const void*>(table.name));
    VEXRA_VIDEO_ENTRIES(VEXRA_VIDEO_VISIT)
#undef VEXRA_VIDEO_VISIT
}
}  // namespace

TEST(VideoLibraries, TheBuiltSonamesGiveEveryEntry)
{
    const av::VideoLibraryNames names = av::VideoLibrarySonames();
    for (const char* soname : {names.util, names.scale, names.codec, names.format})
        EXPECT_NE(std::string(soname).find(".so."), std::string::npos) << soname;
    av::VideoEntryPoints table;
    std::string failure;
    ASSERT_TRUE(av::LoadVideoEntryPoints(names, table, failure)) << failure;
    EXPECT_TRUE(failure.empty()) << failure;
    ForEachVideoEntry(table, [](const char* name, const void* entry) { EXPECT_NE(entry, nullptr) << name; });
    // The process-wide table is the same lookup.
    std::string shared;
    const av::VideoEntryPoints* opened = av::VideoLibraries(shared);
    ASSERT_NE(opened, nullptr) << shared;
    EXPECT_EQ(opened, av::VideoLibraries(shared));
    EXPECT_EQ(reinterpret_cast<const void*>(opened->sws_scale), reinterpret_cast<const void*>(table.sws_scale));
}

TEST(VideoLibraries, AMissingLibraryIsNamedAndLeavesNoEntry)
{
    const av::VideoLibraryNames built = av::VideoLibrarySonames();
    struct Case
    {
        const char* what;
        av::VideoLibraryNames names;
    };
    const Case cases[] = {
        {"util", {"libvexra-missing-util.so.1", built.scale, built.codec, built.format}},
        {"scale", {built.util, "libvexra-missing-scale.so.1", built.codec, built.format}},
        {"codec", {built.util, built.scale, "libvexra-missing-codec.so.1", built.format}},
        {"format", {built.util, built.scale, built.codec, "libvexra-missing-format.so.1"}},
    };
    for (const Case& c : cases)
    {
        av::VideoEntryPoints table;
        std::string failure;
        EXPECT_FALSE(av::LoadVideoEntryPoints(c.names, table, failure)) << c.what;
        EXPECT_NE(failure.find("libvexra-missing-" + std::string(c.what)), std::string::npos) << failure;
        ForEachVideoEntry(table, [&](const char* name, const void* entry) { EXPECT_EQ(entry, nullptr) << c.what << " " << name; });
    }
}

TEST(VideoLibraries, ALibraryWithoutTheEntriesNamesThemAndLeavesNoEntry)
{
    // The C library opens but exports none of the entries.
    av::VideoEntryPoints table;
    std::string failure;
    EXPECT_FALSE(av::LoadVideoEntryPoints({"libc.so.6", "libc.so.6", "libc.so.6", "libc.so.6"}, table, failure));
    EXPECT_EQ(failure.rfind("missing av_dict_get, ", 0), 0u) << failure;
    EXPECT_NE(failure.find("sws_scale"), std::string::npos) << failure;
    ForEachVideoEntry(table, [](const char* name, const void* entry) { EXPECT_EQ(entry, nullptr) << name; });
}
