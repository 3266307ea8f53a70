// The shop's lists on scene objects: the offer column (windows on the server clock, the end
// inclusive, banners by product id, purchase progress, broken date texts skipped one by one) and
// the step grid (columns of three, limits over the stored progress, the bundle bonus line, the
// next-level note).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Common/ServerClock.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Stores/CharacterPresetStore.h"
#include "Game/Player/Profile/ProfileRecords.h"
#include "Game/Player/Results/TermRewards.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/UI/Widgets/ScreenParts.h"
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
        Game::CharacterPresetStore::get_Instance()->ownedPresets = nullptr;
        Game::TermRewards::get_Instance()->Clear();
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
    // An offer item: the banners (p_a, p_b and p_c unless named) under child 0, then the named
    // parts.
    VexraEngine::GameObject* OfferPrefab(std::initializer_list<const char*> products = {"p_a", "p_b", "p_c"})
    {
        VexraEngine::GameObject* item = MakeSceneChild(nullptr, "OfferItem");
        item->AddComponent<Game::IntTag>();
        VexraEngine::GameObject* banners = Child(item, "Banners");
        for (const char* name : products)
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

    // A shown prefab: an item made for an offer without its banner stays hidden.
    auto* orphan = cv::New<cv::List<Game::EventRecord*>>();
    orphan->Add(offers->get_Item(0));
    const Lists::GridTarget shownPrefab{MakeSceneChild(nullptr, "Fresh")->get_transform(), OfferPrefab(), nullptr};
    shownPrefab.prefab->SetActive(true);
    EXPECT_EQ(Lists::BuildOffers(shownPrefab, orphan, now), 0);
    ASSERT_EQ(shownPrefab.grid->get_childCount(), 1);
    EXPECT_FALSE(shownPrefab.grid->GetChild(0)->get_gameObject()->get_activeSelf());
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

// Seven steps in three columns; a first limit of 1 with one bought is sold out (0 of 1 left), a
// second limit counts the same way, a step without limits hides the limit area; a stored progress
// text that is no list leaves every count at 0, with a line.
TEST_F(ShopListTest, StepsLayInColumnsOfThreeWithTheirLimitsOverTheStoredProgress)
{
    Game::EventStepTable* table = Game::MasterDataRegistry::get_Instance()->get_EventStepTable();
    table->MergeAllJson(CV_LIT(uR"([{"id":901,"no":1,"value2":60,"value3":1,"key8":"gem_a","key4":"kind_gem"},
        {"id":902,"no":2,"value2":120},{"id":903,"no":3,"value4":2},{"id":904,"no":4},{"id":905,"no":5},
        {"id":906,"no":6},{"id":907,"no":7}])"));
    auto* steps = cv::New<cv::List<Game::EventStepRecord*>>();
    for (Game::EventStepRecord* row : *table->GetAll())
        steps->Add(row);
    auto* progress = cv::New<cv::List<Game::EventStepProgress*>>();
    Game::ParameterStore::Set(CV_LIT(Lists::kStepProgressKey), CV_LIT(uR"([{"stepId":901,"bought":1},{"stepId":903,"bought":1}])"));
    Lists::BuildStepProgress(steps, progress);
    ASSERT_EQ(progress->get_Count(), 7);
    EXPECT_EQ(Lists::BoughtCount(progress, 901), 1);
    EXPECT_EQ(Lists::BoughtCount(progress, 902), 0);

    const Lists::GridTarget target{grid, StepPrefab(), nullptr};
    EXPECT_EQ(Lists::BuildSteps(target, 1, nullptr, steps, progress), 7);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"901@-250,250", "902@0,250", "903@250,250", "904@-250,0", "905@0,0",
                                                 "906@250,0", "907@-250,-250"}));
    Transform* first = grid->GetChild(0);
    EXPECT_EQ(LabelOf(first->Find(CV_LIT(u"Limit/Remaining"))), "0/1");
    EXPECT_TRUE(On(first, u"SoldOut"));
    EXPECT_EQ(Utf8Of(first->GetChild(0)->GetComponent<NGUI::UISprite>()->get_spriteName()), "gem_a");
    EXPECT_EQ(LabelOf(Lists::NamedChild(first, CV_LIT(u"Price"))), "60");
    EXPECT_FALSE(On(grid->GetChild(1), u"Limit"));
    EXPECT_FALSE(On(grid->GetChild(1), u"SoldOut"));
    EXPECT_EQ(LabelOf(grid->GetChild(2)->Find(CV_LIT(u"Limit/Remaining"))), "1/2");
    EXPECT_FALSE(On(grid->GetChild(2), u"SoldOut"));

    Game::ParameterStore::Set(CV_LIT(Lists::kStepProgressKey), CV_LIT(u"{not a list"));
    Lists::BuildStepProgress(steps, progress);
    EXPECT_EQ(Lists::BoughtCount(progress, 901), 0);
    EXPECT_EQ(gShopLines.size(), 1u);
    table->Clear();
}

// Six packs in their windows lay in two rows of three at y = 237.5 and -237.5; an owned look and a
// bought offer show the sold-out marker and the owned tint with no countdown, the others a white
// picture and a countdown to their end; an offer outside its window or naming no look leaves no
// gap; nothing in a window shows the empty notice.
TEST_F(ShopListTest, PacksShowTheirLooksOwnedStateAndCountdownsInRowsOfThree)
{
    cv::List<Game::EventRecord*>* offers = Offers(
        uR"([{"id":831,"no":1,"key6":"preset_starter_a","value5":1,"key9":"2030-04-01","key10":"2030-05-03"},
            {"id":832,"no":2,"key6":"preset_starter_b","value5":2,"key9":"2030-04-01","key10":"2030-06-01"},
            {"id":833,"no":3,"key6":"preset_starter_c","value5":3,"key9":"2030-04-01","key10":"2030-06-01"},
            {"id":830,"no":4,"key6":"preset_starter_c","value5":0,"key9":"2030-05-02","key10":"2030-06-01"},
            {"id":839,"no":5,"key6":"no_such_look","value5":0,"key9":"2030-04-01","key10":"2030-06-01"},
            {"id":834,"no":6,"key6":"preset_starter_d","value5":4,"key9":"2030-04-01","key10":"2030-06-01"},
            {"id":835,"no":7,"key6":"preset_event_a","value5":5,"key9":"2030-04-01","key10":"2030-06-01"},
            {"id":836,"no":8,"key6":"preset_event_b","value5":6,"key9":"2030-04-01","key10":"2030-06-01"}])");
    // Six offers in the mode (the last two rows dropped): the future one and the look-less one
    // take no slot, and the layout counts all six (two rows).
    offers->RemoveAt(offers->get_Count() - 1);
    offers->RemoveAt(offers->get_Count() - 1);
    auto* owned = cv::New<cv::List<Game::OwnedPresetRecord*>>();
    owned->Add(cv::New<Game::OwnedPresetRecord>(1, 140002, 1, 0));
    Game::CharacterPresetStore::get_Instance()->ownedPresets = owned;
    Bought(833, 1);
    auto* presets = Game::MasterDataRegistry::get_Instance()->get_CharacterPresetTable()->GetAll();
    VexraEngine::GameObject* panel = MakeSceneChild(nullptr, "PackPanel");
    grid->SetParent(panel->get_transform(), false);
    VexraEngine::GameObject* empty = Child(panel, "Empty");
    VexraEngine::GameObject* prefab = MakeSceneChild(nullptr, "PackItem");
    prefab->AddComponent<Game::IntTag>();
    Child(prefab, "Picture")->AddComponent<NGUI::UITexture>();
    LabelChild(prefab, "Title");
    LabelChild(LabelChild(prefab, "LookDetail")->get_gameObject(), "Second");
    LabelChild(prefab, "Price");
    Child(prefab, "SoldOut");
    LabelChild(prefab, "Remaining");
    prefab->SetActive(false);
    const ColorRGBAf tint(0.5f, 0.5f, 0.5f, 1.0f);
    const Lists::GridTarget target{grid, prefab, nullptr};
    cv::ScannedVector<Lists::PackCountdown> countdowns;
    EXPECT_EQ(Lists::BuildPacks(target, offers, presets, now, tint, countdowns), 4);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"140001@-250,237", "140002@0,237", "140003@250,237", "140004@-250,-237"}));
    EXPECT_FLOAT_EQ(grid->GetChild(0)->get_localPosition().y, 237.5f);
    EXPECT_FLOAT_EQ(grid->GetChild(3)->get_localPosition().y, -237.5f);
    EXPECT_FALSE(empty->get_activeSelf());
    for (int32_t i : {1, 2})
    {
        Transform* item = grid->GetChild(i);
        EXPECT_TRUE(On(item, u"SoldOut")) << i;
        EXPECT_FALSE(On(item, u"Remaining")) << i;
        EXPECT_FLOAT_EQ(item->GetChild(0)->GetComponent<NGUI::UITexture>()->get_color().r, 0.5f) << i;
    }
    EXPECT_FALSE(On(grid->GetChild(0), u"SoldOut"));
    EXPECT_TRUE(On(grid->GetChild(0), u"Remaining"));
    EXPECT_FLOAT_EQ(grid->GetChild(0)->GetChild(0)->GetComponent<NGUI::UITexture>()->get_color().r, 1.0f);
    ASSERT_EQ(countdowns.size(), 2u) << "the two that are neither owned nor bought";
    EXPECT_EQ(Game::ServerClockState::ToUnixMillis(countdowns[0].end) - now, 36LL * 3600 * 1000);
    ASSERT_EQ(gShopLines.size(), 1u);
    EXPECT_NE(gShopLines[0].find("pack 839"), std::string::npos) << gShopLines[0];

    countdowns.clear();
    EXPECT_EQ(Lists::BuildPacks(target, offers, presets, Game::ServerClockState::ToUnixMillis(System::DateTime(2031, 1, 1)),
                                tint, countdowns),
              0);
    EXPECT_TRUE(Shown().empty());
    EXPECT_TRUE(empty->get_activeSelf());
}

// Stored entries: three that name rows lay at x = -268, 0 and 268; one that names no row is
// dropped and the others keep their own done states; tiers by value 4 at 19, 20, 39 and 40; an
// empty stored text shows the empty notice and leaves the items as they were.
TEST_F(ShopListTest, StoredEntriesShowTheirRowsTiersAndDoneMarks)
{
    VexraEngine::GameObject* panel = MakeSceneChild(nullptr, "EntryPanel");
    grid->SetParent(panel->get_transform(), false);
    VexraEngine::GameObject* empty = Child(panel, "Empty");
    VexraEngine::GameObject* prefab = MakeSceneChild(nullptr, "EntryItem");
    prefab->AddComponent<Game::IntTag>();
    VexraEngine::GameObject* reward = Child(prefab, "Reward");
    LabelChild(reward, "Amount");
    Child(reward, "Icon")->AddComponent<NGUI::UISprite>();
    LabelChild(prefab, "Caption");
    LabelChild(prefab, "Name");
    Child(prefab, "Done");
    LabelChild(Child(prefab, "Number"), "Value");
    for (const char* tier : {"TierLow", "TierMiddle", "TierHigh"})
        LabelChild(prefab, tier);
    prefab->SetActive(false);
    auto* rows = cv::New<cv::List<Game::EventEntryRecord*>>();
    for (const auto& [id, tier] : std::vector<std::pair<int32_t, int32_t>>{{951, 19}, {952, 20}, {953, 39}, {954, 40}})
    {
        auto* row = cv::New<Game::EventEntryRecord>();
        row->id = id;
        row->rewardAmount = 10;
        row->price = 3;
        row->discountPercent = tier;
        rows->Add(row);
    }
    Game::Localization::SetOverride(CV_LIT(Lists::kTierFormatKey), CV_LIT(u"{0}%"));
    const cv::Str key = CV_LIT(Game::EventScreen::kEntryListKey);
    const Lists::GridTarget target{grid, prefab, nullptr};
    Game::ParameterStore::Set(key, CV_LIT(uR"([{"id":950,"state":1},{"id":951,"state":0},{"id":952,"state":2},{"id":954}])"));
    EXPECT_EQ(Lists::BuildEntries(target, rows), 3);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"951@-268,0", "952@0,0", "954@268,0"}));
    EXPECT_FALSE(empty->get_activeSelf());
    EXPECT_FALSE(On(grid->GetChild(0), u"Done"));
    EXPECT_TRUE(On(grid->GetChild(0), u"Name"));
    EXPECT_TRUE(On(grid->GetChild(1), u"Done")) << "state count 2";
    EXPECT_FALSE(On(grid->GetChild(1), u"Name"));
    EXPECT_TRUE(On(grid->GetChild(0), u"TierLow"));
    EXPECT_TRUE(On(grid->GetChild(1), u"TierMiddle"));
    EXPECT_EQ(LabelOf(Lists::NamedChild(grid->GetChild(1), CV_LIT(u"TierMiddle"))), "20%");
    EXPECT_TRUE(On(grid->GetChild(2), u"TierHigh"));
    EXPECT_FALSE(On(grid->GetChild(2), u"TierLow"));
    EXPECT_EQ(LabelOf(grid->GetChild(0)->Find(CV_LIT(u"Reward/Amount"))), "10");
    EXPECT_EQ(LabelOf(grid->GetChild(0)->Find(CV_LIT(u"Number/Value"))), "3");
    for (int32_t value : {19, 20, 39, 40})
        EXPECT_EQ(Lists::TierOf(value), value < 20 ? 0 : value < 40 ? 1 : 2) << value;

    Game::ParameterStore::Set(key, CV_LIT(u""));
    EXPECT_EQ(Lists::BuildEntries(target, rows), -1);
    EXPECT_TRUE(empty->get_activeSelf());
    EXPECT_EQ(Shown().size(), 3u) << "the items stay as they were";
    Game::ParameterStore::Set(key, CV_LIT(u"[{\"id\":"));
    EXPECT_EQ(Lists::BuildEntries(target, rows), -1);
    EXPECT_EQ(gShopLines.size(), 1u) << "a stored text that is no list is logged";
}

// Term rewards (mode 5, no offers or steps): a character reward shows the character holder with
// its rarity sprite, any other its icon; a received one is sold out; the tags are the indexes.
TEST_F(ShopListTest, TermRewardsShowCharactersOrIconsAndTheirReceivedState)
{
    Game::TermRewards::get_Instance()->ApplyTermReply(
        CV_LIT(uR"([{"kind":12,"key":"100002","amount":1,"received":1},{"kind":2,"key":"","amount":50,"received":0}])"), now);
    const Lists::GridTarget target{grid, StepPrefab(), nullptr};
    auto* none = cv::New<cv::List<Game::EventRecord*>>();
    EXPECT_EQ(Lists::BuildSteps(target, 5, none, nullptr, nullptr), 2);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"0@-125,0", "1@125,0"})) << "one short row is centred";
    Transform* character = grid->GetChild(0);
    EXPECT_FALSE(character->GetChild(0)->get_gameObject()->get_activeSelf());
    EXPECT_TRUE(character->GetChild(1)->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Utf8Of(character->GetChild(1)->GetChild(0)->GetComponent<NGUI::UISprite>()->get_spriteName()), "rarity_2");
    EXPECT_TRUE(On(character, u"SoldOut"));
    Transform* gems = grid->GetChild(1);
    EXPECT_TRUE(gems->GetChild(0)->get_gameObject()->get_activeSelf());
    EXPECT_EQ(gems->GetChild(0)->GetComponent<NGUI::UISprite>()->get_width(), 72);
    EXPECT_EQ(LabelOf(Lists::NamedChild(gems, CV_LIT(u"Price"))), "50");
    EXPECT_FALSE(On(gems, u"SoldOut"));
    EXPECT_EQ(Lists::BuildSteps(target, 2, none, nullptr, nullptr), 0) << "other modes without rows build nothing";
}

// The shop's fixture rows (the loopback server's 1402 patch for the shop and the stored texts
// beside it), merged as the patch merges them: three of the five offers at y = 420, 210 and 0 with
// the broken date logged, seven steps of the first kind with the first sold out by the stored
// progress, five packs of six (the last ended under any clock after the scripted run's), three
// stored entries of four (one names no row), three term rewards.
TEST_F(ShopListTest, TheShopFixtureRowsListAsTheScenarioShowsThem)
{
    const std::string folder = std::string(VEXRA_SOURCE_DIR) + "/Game/Server/Tests/Fixtures/";
    const auto read = [&](const char* file) {
        std::ifstream in(folder + file);
        std::stringstream text;
        text << in.rdbuf();
        EXPECT_TRUE(in.good() || in.eof()) << file;
        return text.str();
    };
    // Each part: "  text <record>", "  int 2", "  text <row>".
    std::istringstream patch(read("shop-1402.txt"));
    std::string line, record;
    int32_t parts = 0;
    Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
    while (std::getline(patch, line))
    {
        if (line.rfind("  text ", 0) != 0)
            continue;
        const std::string value = line.substr(7);
        if (value[0] != '{')
        {
            record = value;
            continue;
        }
        const cv::Str row = cv::Str(("[" + value + "]").c_str());
        const int32_t merged = record == "EventRecord" ? data->get_EventTable()->MergeAllJson(row)
                                                       : data->get_EventStepTable()->MergeAllJson(row);
        EXPECT_EQ(merged, 1) << value;
        ++parts;
    }
    EXPECT_EQ(parts, 22);
    const int64_t today = Game::ServerClock::NowUnixMillis();
    const auto ofKind = [&](const char* kind) {
        auto* rows = cv::New<cv::List<Game::EventRecord*>>();
        for (Game::EventRecord* row : *data->get_EventTable()->GetAll())
            if (row->key2 == cv::Str(kind))
                rows->Add(row);
        return rows;
    };
    const Lists::GridTarget offers{
        grid, OfferPrefab({"offer_starter", "offer_weekly", "offer_gems", "offer_ended", "offer_broken"}), nullptr};
    EXPECT_EQ(Lists::BuildOffers(offers, ofKind("shop_offer"), today), 3);
    EXPECT_EQ(Shown(), (std::vector<std::string>{"960001@0,420", "960002@0,210", "960003@0,0"}));
    ASSERT_EQ(gShopLines.size(), 1u);
    EXPECT_NE(gShopLines[0].find("offer 960005"), std::string::npos) << gShopLines[0];

    Transform* stepGrid = MakeSceneChild(nullptr, "StepGrid")->get_transform();
    auto* steps = cv::New<cv::List<Game::EventStepRecord*>>();
    for (Game::EventStepRecord* row : *data->get_EventStepTable()->GetAll())
        if (row->key2 == cv::Str("shop_step_daily"))
            steps->Add(row);
    // The stored progress is the text the scenario's 1319 answer stores back (its second text).
    std::istringstream answer(read("shop-1319.txt"));
    std::string stored;
    for (int texts = 0; texts < 2 && std::getline(answer, line);)
        if (line.rfind("text ", 0) == 0 && ++texts == 2)
            stored = line.substr(5);
    Game::ParameterStore::Set(CV_LIT(Lists::kStepProgressKey), cv::Str(stored.c_str()));
    auto* progress = cv::New<cv::List<Game::EventStepProgress*>>();
    Lists::BuildStepProgress(steps, progress);
    EXPECT_EQ(Lists::BuildSteps(Lists::GridTarget{stepGrid, StepPrefab(), nullptr}, 1, nullptr, steps, progress), 7);
    EXPECT_TRUE(On(stepGrid->GetChild(0), u"SoldOut"));
    EXPECT_FALSE(On(stepGrid->GetChild(1), u"SoldOut")) << "one of three bought";

    Transform* packGrid = MakeSceneChild(nullptr, "PackGrid")->get_transform();
    VexraEngine::GameObject* pack = MakeSceneChild(nullptr, "PackItem");
    pack->AddComponent<Game::IntTag>();
    Child(pack, "Picture")->AddComponent<NGUI::UITexture>();
    LabelChild(pack, "Title");
    pack->SetActive(false);
    cv::ScannedVector<Lists::PackCountdown> countdowns;
    EXPECT_EQ(Lists::BuildPacks(Lists::GridTarget{packGrid, pack, nullptr}, ofKind("shop_pack"),
                                data->get_CharacterPresetTable()->GetAll(), today, ColorRGBAf(0.5f, 0.5f, 0.5f, 1.0f),
                                countdowns),
              5);

    Transform* entryGrid = MakeSceneChild(nullptr, "EntryGrid")->get_transform();
    VexraEngine::GameObject* entry = MakeSceneChild(nullptr, "EntryItem");
    entry->AddComponent<Game::IntTag>();
    entry->SetActive(false);
    Game::ParameterStore::Set(CV_LIT(Game::EventScreen::kEntryListKey), cv::Str(read("shop-entries.json").c_str()));
    EXPECT_EQ(Lists::BuildEntries(Lists::GridTarget{entryGrid, entry, nullptr}, data->get_EventEntryTable()->GetAll()), 3);

    Game::TermRewards::get_Instance()->ApplyTermReply(cv::Str(read("shop-term-rewards.json").c_str()), today);
    EXPECT_EQ(Lists::BuildSteps(Lists::GridTarget{stepGrid, StepPrefab(), nullptr}, 5, nullptr, nullptr, nullptr), 3);
    data->get_EventStepTable()->Clear();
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
