// The tab bar's colours by tab state and the help page's keys and body lines.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Common/Localization.h"
#include "Game/UI/Widgets/TabBarRules.h"
#include "Kits/UIKit/UserDefaults.h"

namespace TabBarRulesTests
{
using Game::TabBarRules;
using Game::TabColour;

// Each case gives a tab, the selected tab and the unavailable one, where -1 matches no tab. In {1,
// 1, 1} the tab is both selected and unavailable, and it gets red without the selected tab's white
// underline.
TEST(TabBarRulesTest, TheUnavailableTabWinsOverTheSelectedOne)
{
    const TabColour red{1, 0, 0, 1}, black{0, 0, 0, 1}, white{1, 1, 1, 1}, clear{0, 0, 0, 0};
    struct Case
    {
        int32_t tab, selected, disabled;
        TabColour label, background, underline;
    };
    const Case cases[] = {
        {0, 0, -1, black, black, white}, {1, 0, -1, white, white, clear}, {1, 1, 1, red, red, clear},
        {2, 1, 2, red, red, clear},      {0, 1, 2, white, white, clear},
    };
    for (const Case& c : cases)
    {
        const Game::TabColours colours = TabBarRules::ColoursOf(c.tab, c.selected, c.disabled);
        EXPECT_TRUE(colours.label == c.label && colours.background == c.background && colours.underline == c.underline)
            << c.tab << " " << c.selected << " " << c.disabled;
    }
}

class HelpPageTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        // mkdtemp writes the folder's name over the X characters, so the pattern has to be a
        // writable array and not a pointer to a literal.
        char pattern[] = "/tmp/help-page-XXXXXX";
        m_Folder = mkdtemp(pattern);
        uikit::UserDefaults::ConfigureStandard(m_Folder, "com.example.game", 0, nullptr, nullptr);
    }
    void TearDown() override
    {
        Game::Localization::ClearOverrides();
        // The defaults are pointed away from the folder before it is deleted.
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        std::filesystem::remove_all(m_Folder);
        BindingsTest::TearDown();
    }
    // Gives the line's key a text, which makes the key exist for HelpBody; a line without this
    // call counts as missing.
    static void Line(int32_t popup, int32_t page, int32_t line)
    {
        Game::Localization::SetOverride(TabBarRules::LineKey(popup, page, line),
                                        cv::Str(("line " + std::to_string(line)).c_str()));
    }
    std::string m_Folder;
};

TEST_F(HelpPageTest, BodyLinesRunFromTwoWhileTheirKeysExistAndStopAtNine)
{
    EXPECT_EQ(Utf8Of(TabBarRules::HeadingKey(0, 0)), "help_0_0_title");
    EXPECT_EQ(Utf8Of(TabBarRules::LineKey(12, 3, 2)), "help_12_3_2");
    for (int32_t line = 1; line <= 11; ++line)
        Line(12, 0, line);
    EXPECT_EQ(Utf8Of(TabBarRules::HelpBody(12, 0)),
              "line 2\nline 3\nline 4\nline 5\nline 6\nline 7\nline 8\nline 9\n");
    // Line 2 missing: an empty body even with later lines.
    Line(12, 1, 3);
    EXPECT_EQ(Utf8Of(TabBarRules::HelpBody(12, 1)), "");
    // A gap ends the body.
    Line(12, 2, 2);
    Line(12, 2, 4);
    EXPECT_EQ(Utf8Of(TabBarRules::HelpBody(12, 2)), "line 2\n");
}
}  // namespace TabBarRulesTests
