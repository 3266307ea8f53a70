/*
 * Checks the font lookup against a folder with just a regular and a bold DejaVu Sans, so the
 * results do not depend on what else is installed. The fixture copies both faces and points the
 * lookup at them before each test, then undoes both steps.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "Kits/CoreText/FontDescriptor.h"

namespace
{
// A folder holding copies of two of the installed DejaVu faces.
class CoreTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folder.
        m_Folder = std::filesystem::temp_directory_path() / ("coretext-" + std::to_string(::getpid()));
        std::filesystem::create_directories(m_Folder);
        for (const char* name : {"DejaVuSans.ttf", "DejaVuSans-Bold.ttf"})
            std::filesystem::copy_file(std::filesystem::path("/usr/share/fonts/truetype/dejavu") / name, m_Folder / name,
                                       std::filesystem::copy_options::overwrite_existing);
        ASSERT_TRUE(ct::SetFontFolder(m_Folder.c_str()));
    }
    void TearDown() override
    {
        // The lookup leaves the folder before its files are deleted.
        ct::SetFontFolder(nullptr);
        std::filesystem::remove_all(m_Folder);
    }
    std::filesystem::path m_Folder;
};
}  // namespace

TEST_F(CoreTextTest, FamilyAndTraitsFindTheFolderFontWithTheTraitsItHas)
{
    struct Case
    {
        const char* family;
        bool bold, italic;
        const char* file;  // null: no match
        bool foundBold, foundItalic;
    };
    // "DejaVu Serif" is not in the folder, so whatever nearest font fontconfig offers is of
    // another family and is refused.
    const Case cases[] = {
        {"DejaVu Sans", false, false, "DejaVuSans.ttf", false, false},
        {"dejavu sans", true, false, "DejaVuSans-Bold.ttf", true, false},
        // No italic in the folder: the nearest face of the family, without the trait.
        {"DejaVu Sans", false, true, "DejaVuSans.ttf", false, false},
        {"DejaVu Serif", false, false, nullptr, false, false},
        {"", false, false, nullptr, false, false},
    };
    for (const Case& c : cases)
    {
        const ct::FontMatch match = ct::CopyFontForFamily(c.family, c.bold, c.italic);
        if (c.file == nullptr)
        {
            EXPECT_TRUE(match.path.empty()) << c.family;
            continue;
        }
        EXPECT_EQ(std::filesystem::path(match.path).filename(), c.file) << c.family << c.bold << c.italic;
        // The name comes back in the font's own spelling, also for the row that asks for "dejavu
        // sans".
        EXPECT_EQ(match.familyName, "DejaVu Sans");
        EXPECT_EQ(match.bold, c.foundBold) << c.family;
        EXPECT_EQ(match.italic, c.foundItalic) << c.family;
        EXPECT_EQ(match.faceIndex, 0);
    }
}

TEST_F(CoreTextTest, EveryLookupIsCounted)
{
    // The count runs for the whole process and other tests add to it, so only the difference is
    // checked: one hit and one miss make 2.
    const uint64_t before = ct::GetFontLookupCount();
    ct::CopyFontForFamily("DejaVu Sans", false, false);
    ct::CopyFontForFamily("Nothing Such", false, false);
    EXPECT_EQ(ct::GetFontLookupCount(), before + 2);
}
