// The decoding libraries opened on first use: every entry of each found by its soname, and a
// missing library or entry reported by name with the table left empty.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Kits/FMOD/CodecLibraries.h"

namespace
{
// One library's lookup over a soname: whether it succeeded, the failure and its entries.
struct CodecLookup
{
    bool ok = false;
    std::string failure;
    std::vector<std::pair<const char*, const void*>> entries;
};

CodecLookup LookUpSndfile(const char* soname)
{
    fmodkit::SndfileEntryPoints table;
    CodecLookup result;
    result.ok = fmodkit::LoadSndfileEntryPoints(soname, table, result.failure);
#define VEXRA_CODEC_TEST_ENTRY(name) result.entries.emplace_back(#name, reinterpret_cast<const void*>(table.name));
    VEXRA_SNDFILE_ENTRIES(VEXRA_CODEC_TEST_ENTRY)
    return result;
}

CodecLookup LookUpOpenmpt(const char* soname)
{
    fmodkit::OpenmptEntryPoints table;
    CodecLookup result;
    result.ok = fmodkit::LoadOpenmptEntryPoints(soname, table, result.failure);
    VEXRA_OPENMPT_ENTRIES(VEXRA_CODEC_TEST_ENTRY)
#undef VEXRA_CODEC_TEST_ENTRY
    return result;
}

struct CodecLibrary
{
    const char* name;
    std::function<CodecLookup(const char*)> lookUp;
    const char* soname;
    const char* firstEntry;
};

std::vector<CodecLibrary> CodecLibraries()
{
    return {{"sndfile", &LookUpSndfile, fmodkit::SndfileSoname(), "sf_close"},
            {"openmpt", &LookUpOpenmpt, fmodkit::OpenmptSoname(), "openmpt_error_func_ignore"}};
}
}  // namespace

TEST(CodecLibraries, EachSonameGivesEveryEntry)
{
    for (const CodecLibrary& library : CodecLibraries())
    {
        const CodecLookup found = library.lookUp(library.soname);
        ASSERT_TRUE(found.ok) << library.name << ": " << found.failure;
        for (const auto& [name, entry] : found.entries)
            EXPECT_NE(entry, nullptr) << library.name << " " << name;
    }
    // The process's tables are the same lookups, made once.
    ASSERT_NE(fmodkit::Sndfile(), nullptr) << fmodkit::CodecLibraryFailure(false);
    ASSERT_NE(fmodkit::Openmpt(), nullptr) << fmodkit::CodecLibraryFailure(true);
    EXPECT_EQ(fmodkit::Sndfile(), fmodkit::Sndfile());
    EXPECT_EQ(fmodkit::CodecLibraryFailure(false), "");
    EXPECT_EQ(fmodkit::CodecLibraryFailure(true), "");
}

TEST(CodecLibraries, AMissingLibraryOrEntryIsNamedAndLeavesNoEntry)
{
    for (const CodecLibrary& library : CodecLibraries())
    {
        // No such library; then a library that opens but exports none of the entries.
        const std::string missing = std::string("libvexra-missing-") + library.name + ".so.1";
        const struct
        {
            std::string soname;
            std::string expected;
        } cases[] = {{missing, missing}, {"libc.so.6", std::string("missing ") + library.firstEntry}};
        for (const auto& c : cases)
        {
            const CodecLookup found = library.lookUp(c.soname.c_str());
            EXPECT_FALSE(found.ok) << library.name << " " << c.soname;
            EXPECT_NE(found.failure.find(c.expected), std::string::npos) << found.failure;
            for (const auto& [name, entry] : found.entries)
                EXPECT_EQ(entry, nullptr) << library.name << " " << c.soname << " " << name;
        }
    }
}
