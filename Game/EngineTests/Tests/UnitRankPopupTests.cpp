// Popups 57 and 13 on scene objects: the star bars, the costs and their colours, the checks that
// point from one popup to the other, the highest-cap cases that close popup 13, each action sent
// once and its answer applied (an answer without its values logged and changing nothing).
#include <gtest/gtest.h>

#include <string>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/Localization.h"
#include "Game/EngineTests/Tests/ActionAnswer.h"
#include "Game/EngineTests/Tests/BuildIndexOverride.h"
#include "Game/EngineTests/Tests/CapturedLog.h"
#include "Game/EngineTests/Tests/UnitGrowthFixture.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Player/Units/CharacterBondManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Screens/Character/UnitRankPopups.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITexture.h"

namespace UnitRankPopupTests
{
using namespace Game;
using VexraEngine::GameObject;
using VexraEngine::Transform;

// The cost figures asserted below rest on this character: at rank 1 its promotion takes 1000 of
// currency A and one of material 220007. Picking another character can change those numbers.
constexpr int32_t kCharacter = 100002;  // class 101014 (the second family)
constexpr int64_t kUnitKey = 5100;

// The tests drive real popup components over a hand-built hierarchy and read results back by child
// index, so the order in which the Make helpers create children is part of the contract with the
// popups. One unit, already in the roster, is reshaped by SetRank for each case.
class UnitRankPopupTest : public UnitGrowthTest
{
protected:
    // The base fixture is set up first, before the unit is created and added to the roster. A
    // failed assertion here makes gtest skip the test body, so the tests use the unit without a
    // null check.
    void SetUp() override
    {
        UnitGrowthTest::SetUp();
        BuildIndexOverride::index = 0;
        unit = CharacterUnitModel::Create(kUnitKey, kCharacter, 0, 0, 1, 0);
        ASSERT_NE(unit, nullptr);
        ASSERT_TRUE(UnitRosterManager::get_Instance()->AddUnit(unit, false));
    }
    // The level is written straight into the unit's record after the band and cap, so a case can
    // place it exactly at or one below the cap, such as cap 40 with level 39.
    void SetRank(int32_t rank, int32_t cap, int32_t level)
    {
        unit->SetBandAndCap(rank, cap, false);
        unit->get_UnitData()->level = level;
    }
    // Amount must be child 0 and Price child 1, as the tests read them by those indices. The icon
    // hangs under the amount label rather than beside it, which keeps Price at index 1.
    static void CostView(GameObject* popup)
    {
        GameObject* cost = Child(popup, "Cost");
        With<NGUI::UISprite>(Child(With<NGUI::UILabel>(Child(cost, "Amount"))->get_gameObject(), "Icon"));
        With<NGUI::UILabel>(Child(cost, "Price"));
    }
    // The caller builds the whole hierarchy on an inactive popup; only then is the screen
    // component put on and the object activated, so activation finds each child in place. The open
    // is checked with EXPECT because gtest's ASSERT macros cannot be used in a function that
    // returns a value.
    template <class T>
    T* Register(GameObject* popup, int32_t id)
    {
        auto* screen = With<T>(popup);
        popup->SetActive(true);
        EXPECT_TRUE(PopupManager::GetInstance()->OpenPopup(id, 0, 11, popup->get_transform(), screen,
                                                           cv::EmptyString(), cv::EmptyString(), false, 1));
        return screen;
    }
    // Under Ranks, child 0 is the current rank and child 1 the next; within each, the stars sprite
    // is child 1, behind the picture.
    PromotionPopup* MakePromotion()
    {
        GameObject* popup = Child(nullptr, "Popup57");
        popup->SetActive(false);
        GameObject* ranks = Child(popup, "Ranks");
        for (const char* name : {"Now", "Next"})
        {
            GameObject* at = Child(ranks, name);
            With<NGUI::UITexture>(Child(at, "Picture"));
            With<NGUI::UISprite>(Child(at, "Stars"));
        }
        CostView(popup);
        return Register<PromotionPopup>(popup, PromotionPopup::kPopupId);
    }
    LevelCapPopup* MakeLevelCap()
    {
        GameObject* popup = Child(nullptr, "Popup13");
        popup->SetActive(false);
        GameObject* caps = Child(popup, "Caps");
        for (const char* name : {"Now", "Next"})
        {
            GameObject* at = Child(caps, name);
            // The title needs no component of its own, but it has to exist to keep the value label
            // at index 1, where the path {0, 1} looks for it.
            Child(at, "Title");
            With<NGUI::UILabel>(Child(at, "Value"));
        }
        CostView(popup);
        // The tests reach the level at index 1, the cap nested below it at {1, 0} and the rank
        // sprite at index 3, so a child inserted earlier would shift them all.
        GameObject* view = Child(popup, "Unit");
        Child(view, "Picture");
        With<NGUI::UILabel>(Child(With<NGUI::UILabel>(Child(view, "Level"))->get_gameObject(), "Cap"));
        With<NGUI::UILabel>(Child(view, "Progress"));
        With<NGUI::UISprite>(Child(view, "Rank"));
        With<NGUI::UILabel>(Child(view, "ClassName"));
        With<NGUI::UISprite>(Child(view, "ClassIcon"));
        With<NGUI::UILabel>(Child(view, "Text"));
        return Register<LevelCapPopup>(popup, LevelCapPopup::kPopupId);
    }
    // Each number in the path selects a child one level further down: {1, 0} is the first child of
    // the root's second child. The node at the end must carry a label, since the result is used
    // unchecked.
    static std::string TextAt(Transform* root, std::initializer_list<int32_t> path)
    {
        Transform* at = root;
        for (int32_t i : path)
            at = at->GetChild(i);
        return Utf8Of(at->GetComponent<NGUI::UILabel>()->get_text());
    }
    // Calls a success handler directly with a built answer, and holds a strong handle so the
    // answer stays alive until the handler returns. The parameter is a plain function pointer, so
    // callers can pass only lambdas without captures.
    static void Answer(void (*apply)(ServerRequest*), UserValueRecord* record)
    {
        ServerRequest* answer = GameTests::ActionAnswer(record);
        const uint32_t kept = cv::NewStrongHandle(answer);
        apply(answer);
        cv::FreeHandle(kept);
    }

    BuildIndexOverride scene;
    CharacterUnitModel* unit = nullptr;
};

// The expected widths are 80 x rank for the current bar and 80 x (rank + 1) for the next: rank 3
// gives 240 and 320. Rank 5 still gets a next bar of 480, although popup 13 offers no promotion
// from there.
TEST_F(UnitRankPopupTest, TheStarBarsGrowByEightyPixelsARankAndTheCostColourFollowsTheBalance)
{
    PromotionPopup* popup = MakePromotion();
    struct Case
    {
        int32_t rank, now, next;
    };
    for (const Case& c : {Case{1, 80, 160}, Case{3, 240, 320}, Case{5, 400, 480}})
    {
        SetRank(c.rank, 40, 40);
        PopupManager::GetInstance()->ShowPopup57(unit);
        EXPECT_EQ(popup->unit, unit) << "the opener hands the unit over";
        EXPECT_EQ(popup->rankView->GetChild(0)->GetChild(1)->GetComponent<NGUI::UISprite>()->get_width(), c.now);
        EXPECT_EQ(popup->rankView->GetChild(1)->GetChild(1)->GetComponent<NGUI::UISprite>()->get_width(), c.next);
    }
    // Rank 1 of the second family: 1000 and one "mat_seal_b".
    SetRank(1, 40, 40);
    ASSERT_TRUE(MaterialInventory::get_Instance()->AddMaterial(1, 71, 220007, 1, false));
    NGUI::UILabel* price = popup->costView->GetChild(1)->GetComponent<NGUI::UILabel>();
    // The two balances sit on either side of the price: exactly 1000 is enough and turns the label
    // green, 999 turns it red. The price text itself stays the same.
    for (int32_t balance : {1000, 999})
    {
        UserProfile::get_Instance()->SetCurrencyA(balance);
        popup->Refresh();
        EXPECT_EQ(Utf8Of(price->get_text()), "1000");
        EXPECT_FLOAT_EQ(price->get_color().g, balance >= 1000 ? 1.0f : 0.0f) << balance;
        EXPECT_FLOAT_EQ(price->get_color().r, balance >= 1000 ? 0.0f : 1.0f) << balance;
    }
    // Unlike the price, which uses the label's colour, the amount carries its colour as a tag
    // inside the text, so the tag is part of the expected string.
    EXPECT_EQ(TextAt(popup->costView, {0}), "[ffffff]1/1") << "owned equal to required: enough";
    EXPECT_EQ(Utf8Of(UnitRankParts::AmountText(0, 1)), "[ff0000]0/1");
}

// The refusals are met one at a time, cap, then level, then currency, with the earlier conditions
// already satisfied at each step, so each message can be tied to a single check.
TEST_F(UnitRankPopupTest, PromotionChecksTheCapAndLevelThenSendsOnceAndAppliesTheAnswer)
{
    PromotionPopup* popup = MakePromotion();
    // Below the band's highest cap (40): the dialog offers popup 13.
    SetRank(1, 39, 39);
    // The popup keeps the unit it is given here. Later SetRank calls change that same object, so
    // the popup need not be shown again before the next click.
    PopupManager::GetInstance()->ShowPopup57(unit);
    popup->OnClickPromote();
    MessageDialog* offer = MessageBoxManager::LastDialog();
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->type, 3);
    EXPECT_EQ(Utf8Of(offer->valueText), Utf8Of(Localization::Get(CV_LIT(PromotionPopup::kGoToCapKey))));
    DismissDialogs();
    SetRank(1, 40, 39);
    popup->OnClickPromote();
    EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), Utf8Of(CV_LIT(PromotionPopup::kLevelNotFullKey)));
    EXPECT_EQ(Pending()->get_Count(), 0);

    // Everything full, the currency short by one: refused by the currency check, nothing sent.
    SetRank(1, 40, 40);
    ASSERT_TRUE(MaterialInventory::get_Instance()->AddMaterial(1, 72, 220007, 1, false));
    UserProfile::get_Instance()->SetCurrencyA(999);
    popup->OnClickPromote();
    // The currency check shows the shortage through the game's box shower: its message, nothing sent.
    Confirm();
    EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), Utf8Of(MessageBoxManager::CurrencyAShortageKey()));
    EXPECT_EQ(Pending()->get_Count(), 0);

    // A balance equal to the price passes, and the second confirmation must not queue another
    // request.
    UserProfile::get_Instance()->SetCurrencyA(1000);
    popup->OnClickPromote();
    ConfirmTwice();
    ASSERT_EQ(Pending()->get_Count(), 1) << "one promotion for two confirmations";
    UserValueRecord* sent = SentRecord(0);
    EXPECT_EQ(sent->code, PromotionPopup::kPromoteCode);
    EXPECT_EQ(Utf8Of(sent->text1), std::to_string(unit->GetUnitKey()));

    // A static local can be used in a lambda without being captured, which keeps the lambda
    // convertible to a function pointer. It is assigned in a separate statement because a static's
    // initialiser runs only once and would keep an old popup if the test were repeated in the same
    // process.
    static PromotionPopup* target;
    target = popup;
    // This answer has an empty third value and no fourth. The band must stay 1 even though the
    // second value is a readable 2, so nothing is applied in part.
    Answer([](ServerRequest* r) { target->OnPromoteSucceeded(r); },
           UserValueRecord::Make(40, {cv::Str("1"), cv::Str("2"), cv::Str("")}));
    EXPECT_EQ(unit->GetBand(), 1) << "an answer without its values changes nothing";
    EXPECT_EQ(CapturedLog::Count("The answer has no"), 1u);
    // Bond state is cleared first, so that the 300 points read below come from the second answer
    // alone.
    CharacterBondManager::get_Instance()->ClearBondAndStage();
    Answer([](ServerRequest* r) { target->OnPromoteSucceeded(r); },
           UserValueRecord::Make(40, {cv::Str("1"), cv::Str("2"), cv::Str("41"), cv::Str("300")}));
    EXPECT_EQ(unit->GetBand(), 2);
    EXPECT_EQ(unit->GetLevelCap(), 41);
    EXPECT_EQ(CharacterBondManager::get_Instance()->GetBondPoints(kCharacter), 300);
    EXPECT_FALSE(popup->promoteInFlight);
}

// The first half reads the display one step below the highest cap, where the next cap is 79 + 1 =
// 80, shown over the band's highest, also 80. The second half opens the popup with nothing left to
// raise.
TEST_F(UnitRankPopupTest, TheLevelCapPopupShowsTheNextCapAndAtTheHighestCapPointsOnOrEndsAndCloses)
{
    LevelCapPopup* popup = MakeLevelCap();
    // One below band 2's highest cap (80).
    SetRank(2, 79, 50);
    PopupManager::GetInstance()->ShowPopup13(unit);
    EXPECT_EQ(popup->unit, unit);
    EXPECT_TRUE(popup->get_gameObject()->get_activeSelf());
    EXPECT_EQ(TextAt(popup->capView, {0, 1}), "79");
    EXPECT_EQ(TextAt(popup->capView, {1, 1}), "80 / 80");
    EXPECT_EQ(TextAt(popup->unitView, {1}), "50");
    EXPECT_EQ(TextAt(popup->unitView, {1, 0}), "/79");
    EXPECT_EQ(Utf8Of(popup->unitView->GetChild(3)->GetComponent<NGUI::UISprite>()->get_spriteName()), "rank_2");
    EXPECT_EQ(TextAt(popup->costView, {1}), "2500");

    struct Case
    {
        int32_t rank;
        bool offersPromotion;
    };
    for (const Case& c : {Case{4, true}, Case{5, false}})
    {
        DismissDialogs();
        // Overwrites the last message key, so a key checked in this pass cannot be left over from
        // the previous one.
        MessageBoxManager::ShowMessageKey(CV_LIT(u"none"));
        SetRank(c.rank, UnitRankParts::BandMax(c.rank), 50);
        PopupManager::GetInstance()->ShowPopup13(unit);
        EXPECT_FALSE(popup->get_gameObject()->get_activeSelf()) << c.rank << ": popup 13 closes";
        if (c.offersPromotion)
        {
            MessageDialog* offer = MessageBoxManager::LastDialog();
            ASSERT_NE(offer, nullptr);
            EXPECT_EQ(offer->type, 3);
            EXPECT_EQ(Utf8Of(offer->valueText), Utf8Of(Localization::Get(CV_LIT(LevelCapPopup::kGoToPromotionKey))));
        }
        else
            EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), Utf8Of(CV_LIT(LevelCapPopup::kHighestCapKey)));
        // The handler is called directly on the closed popup to show that it refuses by itself.
        // Rank 4 reports a full cap, while rank 5 repeats the highest-cap message.
        popup->OnClickRaiseCap();
        EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()),
                  Utf8Of(c.offersPromotion ? CV_LIT(LevelCapPopup::kCapFullKey) : CV_LIT(LevelCapPopup::kHighestCapKey)));
    }
    EXPECT_EQ(Pending()->get_Count(), 0);
}

// Currency is set to exactly the price, so the material alone decides: 9 of 10 is refused, and
// adding 1 makes 9 + 1 = 10, which is just enough.
TEST_F(UnitRankPopupTest, TheCapRaiseIsSentOnceAndItsAnswerSetsTheCap)
{
    LevelCapPopup* popup = MakeLevelCap();
    SetRank(1, 30, 30);
    PopupManager::GetInstance()->ShowPopup13(unit);
    // 500 and ten "mat_ore_1": nine held is short, and nothing goes out.
    UserProfile::get_Instance()->SetCurrencyA(500);
    ASSERT_TRUE(MaterialInventory::get_Instance()->AddMaterial(1, 81, 220001, 9, false));
    popup->OnClickRaiseCap();
    Confirm();
    EXPECT_EQ(Pending()->get_Count(), 0);
    ASSERT_TRUE(MaterialInventory::get_Instance()->AddMaterial(1, 82, 220001, 1, false));
    popup->OnClickRaiseCap();
    ConfirmTwice();
    ASSERT_EQ(Pending()->get_Count(), 1) << "one raise for two confirmations";
    EXPECT_EQ(SentRecord(0)->code, LevelCapPopup::kRaiseCapCode);
    static LevelCapPopup* target;
    target = popup;
    // The cap is read from the answer's second value, so one that holds a single value leaves it
    // at 30.
    Answer([](ServerRequest* r) { target->OnRaiseCapSucceeded(r); }, UserValueRecord::Make(39, {cv::Str("1")}));
    EXPECT_EQ(unit->GetLevelCap(), 30) << "an answer without the cap changes nothing";
    Answer([](ServerRequest* r) { target->OnRaiseCapSucceeded(r); },
           UserValueRecord::Make(39, {cv::Str("1"), cv::Str("31")}));
    EXPECT_EQ(unit->GetLevelCap(), 31);
    EXPECT_FALSE(popup->raiseInFlight);
}
}  // namespace UnitRankPopupTests
