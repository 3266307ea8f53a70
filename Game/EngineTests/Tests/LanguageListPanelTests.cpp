// Popup 37's language list on scene objects: the nine items on their grid with their sprites and
// the marker on the stored language, and a click that switches the language at once (the stored
// option, the labels in and outside an interface root, the marker, the tagged object's message).
#include <gtest/gtest.h>

#include "Game/Common/Localization.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Server/Session/DeviceInfo.h"
#include "Game/UI/Widgets/LocalizedLabel.h"
#include "Game/UI/Screens/Misc/LanguageListPanel.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace LanguageListPanelTests
{
using Game::LanguageListPanel;

// Records the tagged object's language messages.
class LanguageNoticeProbe final : public VexraEngine::MonoBehaviour
{
public:
    int32_t heard = 0;
    void RefreshLanguage() { ++heard; }
    CV_CLASS(LanguageNoticeProbe, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(heard), CV_METHODS(RefreshLanguage));
};

class LanguageListPanelTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        ASSERT_TRUE(Game::Localization::ReadTable(cv::Str("KEY,en,de\ngreet,Hello,Hallo\n")));
        VexraEngine::PlayerPrefs::SetString(Game::Localization::LanguageKey(), CV_LIT(u"ja"));
    }
    void TearDown() override
    {
        NGUI::UIButton::current = nullptr;
        VexraEngine::PlayerPrefs::DeleteKey(Game::Localization::LanguageKey());
        Game::Localization::SetTableLoader(nullptr);
        FieldSceneTest::TearDown();
    }
    // The item prefab: a button with the name and flag sprites, a spare child, the check holder
    // with its marker and the name's label.
    static VexraEngine::GameObject* MakeItemPrefab()
    {
        VexraEngine::GameObject* item = MakeSceneChild(nullptr, "Item");
        item->AddComponent<NGUI::UIButton>();
        MakeSceneChild(item->get_transform(), "Name")->AddComponent<NGUI::UISprite>();
        MakeSceneChild(item->get_transform(), "Flag")->AddComponent<NGUI::UISprite>();
        MakeSceneChild(item->get_transform(), "Back");
        MakeSceneChild(MakeSceneChild(item->get_transform(), "Check")->get_transform(), "Marker");
        MakeSceneChild(item->get_transform(), "Label")->AddComponent<NGUI::UILabel>();
        item->SetActive(false);
        return item;
    }
    LanguageListPanel* OpenList()
    {
        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "Popup37");
        MakeSceneChild(MakeSceneChild(root->get_transform(), "Scroll")->get_transform(), "Grid");
        auto* panel = root->AddComponent<LanguageListPanel>();
        panel->itemPrefab = MakeItemPrefab();
        panel->Start();
        return panel;
    }
    static VexraEngine::Transform* Grid(LanguageListPanel* panel) { return panel->get_transform()->GetChild(0)->GetChild(0); }
    static bool Marked(VexraEngine::Transform* item) { return item->GetChild(3)->GetChild(0)->get_gameObject()->get_activeSelf(); }
    static void Click(VexraEngine::Transform* item, LanguageListPanel* panel)
    {
        NGUI::UIButton::current = item->GetComponent<NGUI::UIButton>();
        panel->OnClickItem();
        NGUI::UIButton::current = nullptr;
    }
};

// Nine items in table order on rows of 4, 4 and 1 (y 76, 0, -76; the last alone at x 0), each
// named by its language with its two sprites; only the stored language's item is marked.
TEST_F(LanguageListPanelTest, TheNineItemsLieOnTheirGridWithTheMarkerOnTheStoredLanguage)
{
    LanguageListPanel* panel = OpenList();
    VexraEngine::Transform* grid = Grid(panel);
    ASSERT_EQ(grid->get_childCount(), 9);
    EXPECT_EQ(panel->itemCount, 9);
    const float expected[][2] = {{-360, 76}, {-120, 76}, {120, 76}, {360, 76}, {-360, 0}, {-120, 0}, {120, 0}, {360, 0}, {0, -76}};
    for (int32_t i = 0; i < 9; ++i)
    {
        VexraEngine::Transform* item = grid->GetChild(i);
        const cv::Str name(cv::NewString(LanguageListPanel::kLanguages[i].name,
                                         static_cast<int32_t>(std::char_traits<char16_t>::length(LanguageListPanel::kLanguages[i].name))));
        EXPECT_EQ(Utf8Of(item->get_gameObject()->get_name()), Utf8Of(name));
        EXPECT_FLOAT_EQ(item->get_localPosition().x, expected[i][0]) << i;
        EXPECT_FLOAT_EQ(item->get_localPosition().y, expected[i][1]) << i;
        EXPECT_EQ(Marked(item), i == 1) << i;
        EXPECT_EQ(Utf8Of(item->GetChild(4)->GetComponent<NGUI::UILabel>()->get_text()), Utf8Of(name)) << i;
    }
    EXPECT_EQ(panel->selectedItem, grid->GetChild(1));
    EXPECT_EQ(Utf8Of(grid->GetChild(5)->GetChild(0)->GetComponent<NGUI::UISprite>()->get_spriteName()), "lang_name_Deutsch");
    EXPECT_EQ(Utf8Of(grid->GetChild(5)->GetChild(1)->GetComponent<NGUI::UISprite>()->get_spriteName()), "lang_flag_Deutsch");
    for (int32_t i : {3, 4})
    {
        EXPECT_EQ(Utf8Of(grid->GetChild(i)->GetChild(1)->GetComponent<NGUI::UISprite>()->get_spriteName()), "lang_flag_中文") << i;
        EXPECT_NE(Utf8Of(grid->GetChild(i)->GetChild(0)->GetComponent<NGUI::UISprite>()->get_spriteName()), "lang_name_中文") << i;
    }
}

// A click stores the language and switches at once: a localised label outside any interface root
// reads the new language (a hidden one once it shows), the marker moves, the device keeps the display name and the tagged
// object hears of it. The current language clicked again keeps the marker and still tells it.
TEST_F(LanguageListPanelTest, AClickSwitchesAtOnceAndTellsTheTaggedObject)
{
    VexraEngine::GameObject* world = MakeSceneChild(nullptr, "WorldLabel");
    auto* text = world->AddComponent<NGUI::UILabel>();
    auto* localized = world->AddComponent<Game::LocalizedLabel>();
    localized->key = CV_LIT(u"greet");
    localized->OnLocalize();
    VexraEngine::GameObject* listener = MakeSceneChild(nullptr, "Listener");
    listener->set_tag(CV_LIT(LanguageListPanel::kNotifyTag));
    auto* probe = listener->AddComponent<LanguageNoticeProbe>();

    LanguageListPanel* panel = OpenList();
    VexraEngine::Transform* grid = Grid(panel);
    VexraEngine::GameObject* hidden = MakeSceneChild(nullptr, "HiddenLabel");
    auto* hiddenText = hidden->AddComponent<NGUI::UILabel>();
    hidden->AddComponent<Game::LocalizedLabel>()->key = CV_LIT(u"greet");
    hidden->SetActive(false);
    Click(grid->GetChild(5), panel);
    hidden->SetActive(true);
    EXPECT_EQ(Utf8Of(hiddenText->get_text()), "Hallo") << "a label hidden during the switch reads it when shown";
    EXPECT_EQ(Utf8Of(Game::Localization::GetLanguage()), "de");
    EXPECT_EQ(Utf8Of(VexraEngine::PlayerPrefs::GetString(Game::Localization::LanguageKey(), CV_LIT(u""))), "de");
    EXPECT_EQ(Utf8Of(text->get_text()), "Hallo");
    EXPECT_EQ(Utf8Of(Game::DeviceInfo::get_Instance()->languageName), "Deutsch");
    EXPECT_FALSE(Marked(grid->GetChild(1)));
    EXPECT_TRUE(Marked(grid->GetChild(5)));
    EXPECT_EQ(panel->selectedItem, grid->GetChild(5));
    EXPECT_EQ(probe->heard, 1);

    Click(grid->GetChild(5), panel);
    EXPECT_TRUE(Marked(grid->GetChild(5)));
    EXPECT_EQ(probe->heard, 2);
    Click(grid->GetChild(0), panel);
    EXPECT_EQ(Utf8Of(text->get_text()), "Hello");
    EXPECT_EQ(probe->heard, 3);
}

// With no item of the stored language nothing is marked and the first click marks its item; a
// click from a button outside the list, or an item renamed to no language, changes nothing.
TEST_F(LanguageListPanelTest, NoStoredMatchAndForeignClicks)
{
    VexraEngine::PlayerPrefs::SetString(Game::Localization::LanguageKey(), CV_LIT(u"pt"));
    LanguageListPanel* panel = OpenList();
    VexraEngine::Transform* grid = Grid(panel);
    EXPECT_EQ(panel->selectedItem, nullptr);
    for (int32_t i = 0; i < 9; ++i)
        EXPECT_FALSE(Marked(grid->GetChild(i))) << i;

    VexraEngine::GameObject* stranger = MakeSceneChild(nullptr, "Deutsch");
    stranger->AddComponent<NGUI::UIButton>();
    Click(stranger->get_transform(), panel);
    grid->GetChild(2)->get_gameObject()->set_name(CV_LIT(u"Klingon"));
    Click(grid->GetChild(2), panel);
    EXPECT_EQ(Utf8Of(Game::Localization::GetLanguage()), "pt");
    EXPECT_EQ(panel->selectedItem, nullptr);

    Click(grid->GetChild(7), panel);
    EXPECT_EQ(Utf8Of(Game::Localization::GetLanguage()), "es");
    EXPECT_TRUE(Marked(grid->GetChild(7)));
}
}  // namespace LanguageListPanelTests

void RegisterLanguageListTestScripts(cv::Image* image) { cv::RegisterClass<LanguageListPanelTests::LanguageNoticeProbe>(image); }
