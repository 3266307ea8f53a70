// The tab bar on scene objects: its tabs tagged and wired at Awake, a click selecting, telling and
// passing the selection to the linked bar, selection from code colouring only, the unavailable
// tab over the selected one; the link popup's two confirm clicks.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Scene/IntTag.h"
#include "Game/UI/Widgets/SharedItemView.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/UIKit/UserDefaults.h"

namespace SharedItemViewTests
{
using Game::SharedItemView;

// The helpers let a test build a bar in one call and compare every tab's colours as one short
// string.
class SharedItemViewTest : public FieldSceneTest
{
protected:
    // A bar of three tabs: a button with its label on child 0 and the two sprites (the last tab
    // has no underline).
    SharedItemView* MakeBar(const char* name)
    {
        VexraEngine::GameObject* bar = MakeSceneChild(nullptr, name);
        for (int32_t i = 0; i < 3; ++i)
        {
            VexraEngine::GameObject* tab = MakeSceneChild(bar->get_transform(), ("Tab" + std::to_string(i)).c_str());
            tab->AddComponent<NGUI::UIButton>();
            // The label has to be made before the sprites, because Colours reads it as child 0,
            // while the sprites are found by name.
            MakeSceneChild(tab->get_transform(), "Label")->AddComponent<NGUI::UILabel>();
            MakeSceneChild(tab->get_transform(), "Background")->AddComponent<NGUI::UISprite>();
            if (i < 2)
                MakeSceneChild(tab->get_transform(), "Underline")->AddComponent<NGUI::UISprite>();
        }
        // The view goes on last, so the tabs, buttons and sprites already exist when its Awake
        // tags and wires them.
        return bar->AddComponent<SharedItemView>();
    }
    // Gives three letters and a space per tab, for label, background and underline: c clear, r
    // red, k black, w any other colour. A selected middle tab reads "kkw ".
    static std::string Colours(SharedItemView* bar)
    {
        std::string out;
        for (int32_t i = 0; i < bar->get_transform()->get_childCount(); ++i)
        {
            VexraEngine::Transform* tab = bar->get_transform()->GetChild(i);
            auto letter = [](const ColorRGBAf& c) {
                // Alpha is tested first, so a fully transparent colour reads as c whatever its red
                // and green are.
                return c.a == 0.0f ? 'c' : c.r == 1.0f && c.g == 0.0f ? 'r' : c.r == 0.0f ? 'k' : 'w';
            };
            out += letter(tab->GetChild(0)->GetComponent<NGUI::UILabel>()->get_color());
            out += letter(tab->Find(CV_LIT(u"Background"))->GetComponent<NGUI::UISprite>()->get_color());
            VexraEngine::Transform* underline = tab->Find(CV_LIT(u"Underline"));
            // The last tab has no underline, so Find gives null there and a dash keeps its group
            // three characters wide.
            out += underline != nullptr ? letter(underline->GetComponent<NGUI::UISprite>()->get_color()) : '-';
            out += ' ';
        }
        return out;
    }
};

TEST_F(SharedItemViewTest, AClickSelectsTellsAndPassesOnWhileCodeOnlyColours)
{
    SharedItemView* bar = MakeBar("Bar");
    SharedItemView* linked = MakeBar("Linked");
    // The link is set one way only, from bar to linked.
    bar->linkedView = linked;
    int32_t told = 0;
    NGUI::EventDelegate::Add(bar->onChange, cv::Delegate<void()>::FromLambda([&told] { ++told; }));
    EXPECT_EQ(Game::IntTag::ValueOn(bar->get_transform()->GetChild(2), -1), 2) << "tagged at Awake";

    bar->SetSelected(1);
    // Tab 1 has a black label and background with its underline showing; the other tabs are white,
    // and tab 0's underline is clear.
    EXPECT_EQ(Colours(bar), "wwc kkw ww- ");
    EXPECT_EQ(told, 0) << "selection from code does not tell";
    EXPECT_EQ(linked->selected, 0);

    // The click goes through the tab's own button, wired at Awake.
    NGUI::UIButton* third = bar->get_transform()->GetChild(2)->GetComponent<NGUI::UIButton>();
    third->OnClick();
    EXPECT_EQ(bar->selected, 2);
    EXPECT_EQ(told, 1);
    EXPECT_EQ(linked->selected, 2);
    // The linked bar is recoloured too, not just given the new index: its tab 2 is now black.
    EXPECT_EQ(Colours(linked), "wwc wwc kk- ");

    // Tab 2 is still selected from the click, so both states meet on one tab and red has to
    // replace black.
    bar->SetDisabledIndex(2);
    bar->RefreshCurrent();
    EXPECT_EQ(Colours(bar), "wwc wwc rr- ") << "the unavailable tab wins over the selected one";
}

TEST_F(SharedItemViewTest, TheLinkPopupStoresItsConfirmationAtTheSecondConfirmClick)
{
    // mkdtemp writes the final name over the X characters, so this must be a writable array and
    // not a pointer to a literal.
    char pattern[] = "/tmp/link-popup-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    // A fresh folder keeps a confirmation stored by an earlier run from making the first
    // IsConfirmed check fail.
    uikit::UserDefaults::ConfigureStandard(folder, "com.example.game", 0, nullptr, nullptr);
    VexraEngine::GameObject* popup = MakeSceneChild(nullptr, "Popup64");
    auto* link = popup->AddComponent<Game::ExternalLinkButton>();
    NGUI::UIButton* buttons[2] = {MakeSceneChild(popup->get_transform(), "ConfirmA")->AddComponent<NGUI::UIButton>(),
                                  MakeSceneChild(popup->get_transform(), "ConfirmB")->AddComponent<NGUI::UIButton>()};
    // The handler is called directly and not through a button's click, so the test sets the static
    // current button itself before each call.
    NGUI::UIButton::current = buttons[0];
    link->OnConfirmClicked();
    EXPECT_FALSE(buttons[0]->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(buttons[1]->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(Game::ExternalLinkButton::IsConfirmed()) << "one click changes nothing else";
    NGUI::UIButton::current = buttons[1];
    link->OnConfirmClicked();
    // The pointer is static and would otherwise still name this popup's button after the test.
    NGUI::UIButton::current = nullptr;
    EXPECT_TRUE(Game::ExternalLinkButton::IsConfirmed());
    // The default of 0 differs from the expected 2, so a key that was never written fails here.
    EXPECT_EQ(VexraEngine::PlayerPrefs::GetInt(CV_LIT(u"link_popup_confirmed"), 0), 2);
    // The defaults are pointed away from the folder before it is deleted.
    uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
    std::filesystem::remove_all(folder);
}
}  // namespace SharedItemViewTests
