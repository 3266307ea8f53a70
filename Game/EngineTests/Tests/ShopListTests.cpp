// The shop's lists on scene objects: the offer column (windows on the server clock, the end
// inclusive, banners by product id, purchase progress, broken date texts skipped one by one) and
// the step grid (columns of three, limits over the stored progress, the bundle bonus line, the
// next-level note).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Common/ServerClock.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/ProfileRecords.h"
#include "Game/Player/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/ModelTable.h"
#include "Game/Server/ParameterStore.h"
#include "Game/UI/ScreenParts.h"
#include "Game/UI/Screens/Shop/EventScreen.h"
#include "Game/UI/Screens/Shop/EventShopLists.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITexture.h"

namespace ShopListTests
{
namespace Lists = Game::EventShopLists;
using VexraEngine::Transform;

std::vector<std::string> gShopLines;

class ShopListTest : public GameClockSceneTest
{
protected:
    void SetUp() override
    {
        GameClockSceneTest::SetUp();
        gShopLines.clear();
        Game::GameLog::SetSink([](bool, cv::Str line) { gShopLines.push_back(Utf8Of(line)); });
        Game::UserProfile::get_Instance()->set_EventProgress(cv::New<cv::List<Game::EventProgressRecord*>>());
        now = Game::ServerClockState::ToUnixMillis(System::DateTime(2030, 5, 1, 12, 0, 0));
        grid = MakeSceneChild(nullptr, "Grid")->get_transform();
    }
    void TearDown() override
    {
        Game::GameLog::SetSink(nullptr);
        Game::MasterDataRegistry::get_Instance()->get_EventTable()->Clear();
        Game::UserProfile::get_Instance()->set_EventProgress(cv::New<cv::List<Game::EventProgressRecord*>>());
        Game::ParameterStore::get_Instance()->Clear();
        Game::Localization::ClearOverrides();
        GameClockSceneTest::TearDown();
    }
    static VexraEngine::GameObject* Child(VexraEngine::GameObject* parent, const char* name)
    {
        return MakeSceneChild(parent->get_transform(), name);
    }
    static NGUI::UILabel* LabelChild(VexraEngine::GameObject* parent, const char* name)
    {
        return Child(parent, name)->AddComponent<NGUI::UILabel>();
    }
    // An offer item: banners p_a, p_b and p_c under child 0, then the named parts.
    VexraEngine::GameObject* OfferPrefab()
    {
        VexraEngine::GameObject* item = MakeSceneChild(nullptr, "OfferItem");
        item->AddComponent<Game::IntTag>();
        VexraEngine::GameObject* banners = Child(item, "Banners");
        for (const char* name : {"p_a", "p_b", "p_c"})
            Child(banners, name)->SetActive(false);
        Child(item, "Tag");
        LabelChild(item, "Title");
        LabelChild(item, "Description");
        LabelChild(item, "Detail");
        VexraEngine::GameObject* purchase = Child(item, "Purchase");
        LabelChild(purchase, "Progress");
        Child(purchase, "SoldOut");
        LabelChild(item, "TermDays");
        Child(item, "Bought")->SetActive(false);
        LabelChild(item, "Price");
        item->SetActive(false);
        return item;
    }
    VexraEngine::GameObject* StepPrefab()
    {
        VexraEngine::GameObject* item = MakeSceneChild(nullptr, "StepItem");
        item->AddComponent<Game::IntTag>();
        Child(item, "Icon")->AddComponent<NGUI::UISprite>();
        VexraEngine::GameObject* holder = Child(item, "Character");
        holder->AddComponent<NGUI::UITexture>();
        Child(holder, "Rarity")->AddComponent<NGUI::UISprite>();
        LabelChild(item, "Name");
        LabelChild(Child(item, "Bonus"), "Value");
        LabelChild(LabelChild(item, "Limit")->get_gameObject(), "Remaining");
        Child(item, "SoldOut");
        LabelChild(item, "LevelNote");
        Child(LabelChild(item, "Price")->get_gameObject(), "Currency")->AddComponent<NGUI::UISprite>();
        item->SetActive(false);
        return item;
    }
    // Offers as the server's patch gives them, in the event table, in the listed order.
    static cv::List<Game::EventRecord*>* Offers(const char16_t* json)
    {
        Game::EventTable* table = Game::MasterDataRegistry::get_Instance()->get_EventTable();
        table->MergeAllJson(cv::Str(cv::NewString(json, static_cast<int32_t>(std::char_traits<char16_t>::length(json)))));
        auto* offers = cv::New<cv::List<Game::EventRecord*>>();
        for (Game::EventRecord* row : *table->GetAll())
            offers->Add(row);
        return offers;
    }
    static void Bought(int32_t offerId, int32_t count)
    {
        auto* entry = cv::New<Game::EventProgressRecord>();
        entry->eventId = offerId;
        entry->valueA = count;
        Game::UserProfile::get_Instance()->eventProgress->Add(entry);
    }
    // The shown items: "id@x,y".
    std::vector<std::string> Shown() const
    {
        std::vector<std::string> shown;
        for (int32_t i = 0; i < grid->get_childCount(); ++i)
        {
            Transform* item = grid->GetChild(i);
            if (!item->get_gameObject()->get_activeSelf())
                continue;
            const Vector3f at = item->get_localPosition();
            shown.push_back(std::to_string(item->GetComponent<Game::IntTag>()->get_Value()) + "@" +
                            std::to_string(static_cast<int>(at.x)) + "," + std::to_string(static_cast<int>(at.y)));
        }
        return shown;
    }
    static bool On(Transform* item, const char16_t* name)
    {
        Transform* part = Lists::NamedChild(item, cv::Str(cv::NewString(name, static_cast<int32_t>(std::char_traits<char16_t>::length(name)))));
        return part != nullptr && part->get_gameObject()->get_activeSelf();
    }
    static std::string LabelOf(Transform* at) { return Utf8Of(at->GetComponent<NGUI::UILabel>()->get_text()); }

    int64_t now = 0;
    Transform* grid = nullptr;
};

// Five offers in the list, given out of order: the one ending at now is shown, the one starting a
// millisecond later is not, the one whose start is no date is skipped with a line naming it; the
// three shown are sorted and laid at y = 420, 210 and 0.
TEST_F(ShopListTest, OffersInTheirWindowsFillTheColumnFromTheTopAndABrokenDateSkipsOnlyItsOffer)
{
    cv::List<Game::EventRecord*>* offers = Offers(
        uR"([{"id":804,"no":1,"key1":"p_b","value5":4,"key9":"2030-04-01","key10":"2030-06-01"},
            {"id":801,"no":2,"key1":"p_a","value5":1,"key4":"new","key9":"2030-04-01","key10":"2030-05-01 12:00:00"},
            {"id":805,"no":3,"key1":"p_c","value5":5,"key9":"2030-04-01","key10":"2030-06-01"},
            {"id":803,"no":4,"key1":"p_a","value5":3,"key9":"9999-99-99","key10":"2030-06-01"},
            {"id":802,"no":5,"key1":"p_a","value5":2,"key9":"2030-05-01 12:00:00.001","key10":"2030-06-01"}])");
    VexraEngine::GameObject* prefab = OfferPrefab();
    Game::Localization::SetOverride(CV_LIT(u"801_name"), CV_LIT(u"Starter pack"));
    const Lists::GridTarget target{grid, prefab, nullptr};
    EXPECT_EQ(Lists::BuildOffers(target, offers, now), 3);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"801@0,420", "804@0,210", "805@0,0"}));
    ASSERT_EQ(gShopLines.size(), 1u);
    EXPECT_NE(gShopLines[0].find("offer 803"), std::string::npos) << gShopLines[0];
    EXPECT_NE(gShopLines[0].find("9999-99-99"), std::string::npos) << gShopLines[0];
    Transform* first = grid->GetChild(0);
    EXPECT_EQ(LabelOf(Lists::NamedChild(first, CV_LIT(u"Title"))), "Starter pack");
    EXPECT_TRUE(On(first->GetChild(0), u"p_a")) << "the banner of the offer's product";
    EXPECT_TRUE(On(first, u"Tag")) << "the second tag text shows the badge";
    EXPECT_FALSE(On(grid->GetChild(1), u"Tag")) << "no tag text hides it";

    // A second build reuses the three items; one window closing leaves the later ones moving up.
    offers->get_Item(0)->key10 = CV_LIT(u"2030-05-01 11:59:59");
    EXPECT_EQ(Lists::BuildOffers(target, offers, now), 2);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"804@0,420", "805@0,210"}));
    EXPECT_EQ(grid->get_childCount(), 3);
}

// A product with no banner child takes no slot; a bought offer shows its progress against its
// limit (sold out at the limit), a limit of 0 hides the purchase area, an offer the store does not
// know shows an empty price.
TEST_F(ShopListTest, BannersAndPurchaseProgressDecideWhatAnOfferItemShows)
{
    cv::List<Game::EventRecord*>* offers = Offers(
        uR"([{"id":811,"no":1,"key1":"p_missing","value5":1,"key9":"2030-04-01","key10":"2030-06-01"},
            {"id":812,"no":2,"key1":"p_a","value5":2,"value6":3,"key9":"2030-04-01","key10":"2030-06-01"},
            {"id":813,"no":3,"key1":"p_b","value5":3,"value6":0,"key9":"2030-04-01","key10":"2030-06-01"},
            {"id":814,"no":4,"key1":"p_c","value5":4,"key9":"2030-04-01","key10":"2030-06-01"}])");
    Bought(812, 3);
    Bought(813, 1);
    const Lists::GridTarget target{grid, OfferPrefab(), nullptr};
    EXPECT_EQ(Lists::BuildOffers(target, offers, now), 3);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"812@0,315", "813@0,105", "814@0,-105"}));
    Transform* soldOut = grid->GetChild(0);
    EXPECT_TRUE(On(soldOut, u"Purchase"));
    EXPECT_TRUE(On(soldOut->Find(CV_LIT(u"Purchase")), u"SoldOut"));
    EXPECT_EQ(LabelOf(soldOut->Find(CV_LIT(u"Purchase/Progress"))), "3/3");
    EXPECT_TRUE(On(soldOut, u"Bought"));
    EXPECT_FALSE(On(soldOut, u"Price"));
    EXPECT_FALSE(On(grid->GetChild(1), u"Purchase")) << "limit 0";
    Transform* open = grid->GetChild(2);
    EXPECT_TRUE(On(open, u"Price"));
    EXPECT_EQ(LabelOf(Lists::NamedChild(open, CV_LIT(u"Price"))), "") << "a product the store does not know";
    EXPECT_FALSE(On(open, u"Purchase"));
}

// Bad master data: 10,000 offers whose dates are "9999-99-99" or empty build nothing, in bounded
// time, and write a bounded number of lines (the empty texts are the default date, no fault).
TEST_F(ShopListTest, TenThousandOffersWithBrokenOrEmptyDatesBuildNothingAndLogABoundedNumberOfLines)
{
    const auto number = [](int32_t n) {
        const std::string digits = std::to_string(n);
        return std::u16string(digits.begin(), digits.end());
    };
    std::u16string json = u"[";
    for (int32_t i = 0; i < 10000; ++i)
    {
        const std::u16string date = i % 2 == 0 ? u"9999-99-99" : u"";
        json += (i == 0 ? u"{\"id\":" : u",{\"id\":") + number(100000 + i) + u",\"no\":" + number(i + 1) +
                u",\"key1\":\"p_a\",\"key9\":\"" + date + u"\",\"key10\":\"" + date + u"\"}";
    }
    json += u"]";
    cv::List<Game::EventRecord*>* offers = Offers(json.c_str());
    ASSERT_EQ(offers->get_Count(), 10000);
    const Lists::GridTarget target{grid, OfferPrefab(), nullptr};
    EXPECT_EQ(Lists::BuildOffers(target, offers, now), 0);
    EXPECT_EQ(grid->get_childCount(), 0);
    ASSERT_EQ(gShopLines.size(), static_cast<size_t>(Lists::kMaxWindowLogLines + 1));
    EXPECT_NE(gShopLines.back().find("4980 more offers"), std::string::npos) << gShopLines.back();
}

// Bundles (mode 3): the bonus line shows (bonus × 0.01) × value8 while the bonus is 1 or more;
// the next-level note's number is the next multiple of 10 above the leader's level, none from 101.
TEST_F(ShopListTest, TheBundleBonusLineAndTheNextLevelNote)
{
    cv::List<Game::EventRecord*>* offers =
        Offers(uR"([{"id":821,"no":1,"key1":"p_a","key3":"bundle_a","value8":5000}])");
    Game::Localization::SetOverride(CV_LIT(Lists::kBonusPrefixKey), CV_LIT(u"+"));
    Game::ModelTable::get_Instance()->SetLocked(CV_LIT(Lists::kBonusKey), CV_LIT(u"20"));
    const Lists::GridTarget target{grid, StepPrefab(), nullptr};
    EXPECT_EQ(Lists::BuildSteps(target, 3, offers, nullptr, nullptr), 1);
    Transform* item = grid->GetChild(0);
    EXPECT_TRUE(On(item, u"Bonus"));
    EXPECT_EQ(LabelOf(item->Find(CV_LIT(u"Bonus/Value"))), "+1000");
    EXPECT_EQ(Utf8Of(item->GetChild(0)->GetComponent<NGUI::UISprite>()->get_spriteName()), "bundle_a");
    EXPECT_FALSE(On(item, u"Limit"));
    Game::ModelTable::get_Instance()->SetLocked(CV_LIT(Lists::kBonusKey), CV_LIT(u"0"));
    Lists::BuildSteps(target, 3, offers, nullptr, nullptr);
    EXPECT_FALSE(On(item, u"Bonus"));

    for (const auto& [level, note] : std::vector<std::pair<int32_t, int32_t>>{{35, 40}, {40, 50}, {100, 110}, {101, 0}})
        EXPECT_EQ(Lists::NextLevelNote(level), note) << level;
}
}  // namespace ShopListTests
