// Rewards on screen over prefabs of the test's own under a tagged interface root, on the engine's
// clock: the acquisition row's stacking, pooling and centred layout; the bonus toast's queue and
// the floating icons' pool.
#include <gtest/gtest.h>

#include <cctype>
#include <initializer_list>
#include <string>
#include <vector>

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/EngineTests/Tests/SceneChild.h"
#include "Game/Flow/Play/PlayRoutine.h"
#include "Game/Player/Units/CharacterBondManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/EngineTests/Tests/GameClockFixture.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Rewards/RewardPopups.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/NGUI/TypewriterEffect.h"
#include "Kits/NGUI/SpringPosition.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UIPanel.h"
#include "Kits/NGUI/UISprite.h"
#include "Kits/NGUI/UITweener.h"
#include "Runtime/Player/ResourceManager.h"

namespace RewardDisplayTests
{
using Game::UIManager;

class RewardDisplayTest : public GameClockSceneTest
{
protected:
    void SetUp() override
    {
        GameClockSceneTest::SetUp();
        m_Resources = Object::Produce<ResourceManager>();
        SetGameManager(kResourceManager, m_Resources);
        GameObject* root = MakeGameObject("UIRoot");
        Tag(root, "UIRoot");
        MakeGameObject("HudTop", &TransformOf(root));
        auto* managerObject = cv::New<VexraEngine::GameObject>();
        managerObject->Construct(cv::Str("GameSceneManager"));
        Game::GameSceneManager::SetInstance(managerObject->AddComponent<Game::GameSceneManager>());
        m_Ui = UIManager::GetInstance();
        m_Ui->ClearCalls();
        m_Ui->acquisitionBusy = false;
        m_Ui->stackableEntry = nullptr;
        m_Ui->acquisitionCardsMade = 0;
        m_Ui->bonusToast = nullptr;
        m_Ui->bonusToastRoutine = nullptr;
        m_Ui->pendingBonusToasts = 0;
        m_Ui->floatingRewardContainer = nullptr;
        m_Ui->pendingFloatingRewards = 0;
        m_Ui->floatingRewardsMade = 0;
    }
    void TearDown() override
    {
        Game::GameSceneManager::SetInstance(nullptr);
        SetGameManager(kResourceManager, nullptr);
        Object::Delete(m_Resources);
        GameClockSceneTest::TearDown();
    }
    // A prefab at the resource path with the children (a "/" in a name: a child of the child
    // before it), each child given its components by the callback.
    GameObject* Prefab(const char16_t* path, std::initializer_list<const char*> children)
    {
        std::string name = Utf8Of(UIManager::TextOf(path));
        GameObject* prefab = MakeGameObject(name.c_str());
        Transform* last = nullptr;
        for (const char* child : children)
        {
            const bool nested = child[0] == '/';
            GameObject* made = MakeGameObject(nested ? child + 1 : child, nested ? last : &TransformOf(prefab));
            if (!nested)
                last = &TransformOf(made);
        }
        for (char& c : name)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        m_Resources->AddEntry(name.c_str(), prefab->GetInstanceID());
        return prefab;
    }
    static GameObject* ChildOf(GameObject* parent, std::initializer_list<int> path)
    {
        Transform* at = &TransformOf(parent);
        for (int i : path)
            at = &at->GetChild(i);
        return &at->GetGameObject();
    }
    // The row (its child "Cards") and the card: icon (particles, decoration), amount, name, badge.
    void MakeRowPrefabs()
    {
        Prefab(UIManager::kAcquisitionRowPath, {"Cards"});
        GameObject* card = Prefab(UIManager::kAcquisitionCardPath, {"Icon", "/Particles", "/Decoration", "Amount", "Name", "Badge"});
        AddScript<NGUI::UISprite>(ChildOf(card, {0}));
        AddScript<NGUI::UILabel>(ChildOf(card, {1}));
        AddScript<NGUI::UILabel>(ChildOf(card, {2}));
        AddScript<NGUI::UISprite>(ChildOf(card, {3}));
    }
    VexraEngine::Transform* Row() { return m_Ui->GetAcquisitionRow(); }
    // The shown cards as "icon amount @x" in child order.
    std::vector<std::string> ShownCards()
    {
        std::vector<std::string> shown;
        VexraEngine::Transform* row = Row();
        for (int32_t i = 0; i < row->get_childCount(); ++i)
        {
            VexraEngine::Transform* card = row->GetChild(i);
            if (!card->get_gameObject()->get_activeInHierarchy())
                continue;
            const Vector3f target = card->GetComponent<NGUI::SpringPosition>()->target;
            shown.push_back(Utf8Of(card->GetChild(0)->GetComponent<NGUI::UISprite>()->get_spriteName()) + " " +
                            Utf8Of(card->GetChild(1)->GetComponent<NGUI::UILabel>()->get_text()) + " @" +
                            std::to_string(static_cast<int>(target.x)) + "," + std::to_string(static_cast<int>(target.y)));
        }
        return shown;
    }
    static bool RowElementShown(VexraEngine::Transform* row) { return row->get_parent()->get_gameObject()->get_activeSelf(); }

    ResourceManager* m_Resources = nullptr;
    UIManager* m_Ui = nullptr;
};

// Two first-currency rewards in quick succession: the second adds onto the shown card, silently;
// a second-currency card does not take a following first-currency reward; other kinds take the
// prefix, and an equipment piece its level.
TEST_F(RewardDisplayTest, CurrencyStacksOnlyOntoAShownFirstCurrencyCard)
{
    MakeRowPrefabs();
    m_Ui->ShowAcquisition(1, nullptr, 100);
    m_Ui->ShowAcquisition(1, nullptr, 50);
    Step(3);
    EXPECT_EQ(ShownCards(), (std::vector<std::string>{"icon_coin 150 @0,200"}));
    EXPECT_EQ(m_Ui->CountOf(UIManager::kAcquisitionSound), 1) << "no sound for the stacked amount";
    EXPECT_EQ(m_Ui->acquisitionCardsMade, 1);

    m_Ui->ShowAcquisition(2, nullptr, 7);
    Step(4);
    m_Ui->ShowAcquisition(1, nullptr, 5);
    Step(4);
    EXPECT_EQ(ShownCards(), (std::vector<std::string>{"icon_coin 150 @-100,200", "icon_gem 7 @0,200", "icon_coin 5 @100,200"}));
    // A stacked amount stays within what a label reads back.
    m_Ui->ShowAcquisition(1, nullptr, 2147483647);
    Step(1);
    EXPECT_EQ(ShownCards().back(), "icon_coin 2147483647 @100,200");

    Step(20);
    EXPECT_FALSE(RowElementShown(Row())) << "the last card gone hides the row";
    m_Ui->ShowAcquisition(4, nullptr, 3);
    Step(1);
    EXPECT_EQ(ShownCards(), (std::vector<std::string>{"icon_stamina x3 @0,200"}));
    EXPECT_EQ(m_Ui->acquisitionCardsMade, 3) << "a hidden card is taken again";
    Game::EquipmentRecord* piece = Game::MasterDataRegistry::get_Instance()->get_EquipmentTable()->GetAt(0);
    m_Ui->ShowAcquisition(31, cv::BoxValue<int32_t>(piece->id), 1);
    Step(4);
    VexraEngine::Transform* card = Row()->GetChild(Row()->get_childCount() - 1);
    EXPECT_EQ(Utf8Of(card->GetChild(1)->GetComponent<NGUI::UILabel>()->get_text()),
              piece->flag == 1 ? "FIX" : "Lv." + std::to_string(piece->level));
    EXPECT_EQ(Utf8Of(card->GetChild(3)->GetComponent<NGUI::UISprite>()->get_spriteName()),
              piece->rarity > 0 ? "grade_" + std::to_string(piece->rarity) : "");
    m_Ui->ShowAcquisition(31, cv::Str("no such piece").Get(), 1);
    Step(4);
    EXPECT_EQ(Utf8Of(Row()->GetChild(Row()->get_childCount() - 1)->GetChild(1)->GetComponent<NGUI::UILabel>()->get_text()), "")
        << "a piece without its record shows no level";
}

// Five rewards at once: the cards start at least 0.1 s apart, the row re-centred (spacing 100)
// after each start and after each disappearance; kinds outside the shown groups do nothing.
TEST_F(RewardDisplayTest, FiveRewardsShowOneAfterAnotherReCentredAfterEachChange)
{
    MakeRowPrefabs();
    for (int32_t kind : {5, 7, 16, 42, -1})
        m_Ui->ShowAcquisition(kind, nullptr, 1);
    Step(2);
    EXPECT_EQ(m_Ui->CountOf(UIManager::kAcquisitionSound), 0);
    for (int32_t amount = 1; amount <= 5; ++amount)
        m_Ui->ShowAcquisition(2, nullptr, amount);
    // The row as it changes, and the frames at which it did.
    using Cards = std::vector<std::string>;
    std::vector<Cards> layouts;
    std::vector<int> changedAt;
    for (int frame = 0; frame < 40; ++frame)
    {
        if (Cards now = ShownCards(); layouts.empty() || now != layouts.back())
        {
            layouts.push_back(now);
            changedAt.push_back(frame);
        }
        Step(1);
    }
    EXPECT_EQ(layouts, (std::vector<Cards>{
                           {"icon_gem 1 @0,200"},
                           {"icon_gem 1 @-50,200", "icon_gem 2 @50,200"},
                           {"icon_gem 1 @-100,200", "icon_gem 2 @0,200", "icon_gem 3 @100,200"},
                           {"icon_gem 1 @-150,200", "icon_gem 2 @-50,200", "icon_gem 3 @50,200", "icon_gem 4 @150,200"},
                           {"icon_gem 1 @-200,200", "icon_gem 2 @-100,200", "icon_gem 3 @0,200", "icon_gem 4 @100,200",
                            "icon_gem 5 @200,200"},
                           {"icon_gem 2 @-150,200", "icon_gem 3 @-50,200", "icon_gem 4 @50,200", "icon_gem 5 @150,200"},
                           {"icon_gem 3 @-100,200", "icon_gem 4 @0,200", "icon_gem 5 @100,200"},
                           {"icon_gem 4 @-50,200", "icon_gem 5 @50,200"},
                           {"icon_gem 5 @0,200"},
                           {},
                       }));
    ASSERT_EQ(changedAt.size(), 10u);
    for (size_t i = 1; i < 5; ++i)
    {
        EXPECT_GE(changedAt[i] - changedAt[i - 1], 2) << "at least 0.1 s and a frame apart";
        EXPECT_LE(changedAt[i] - changedAt[i - 1], 3);
    }
    EXPECT_GE(changedAt[5] - changedAt[0], 15) << "a card shows 1.5 s";
    EXPECT_LE(changedAt[5] - changedAt[0], 17);
    EXPECT_FALSE(RowElementShown(Row()));
    EXPECT_EQ(m_Ui->acquisitionCardsMade, 5);
    // A card starts at (0, 150) and glides to its place.
    m_Ui->ShowAcquisition(2, nullptr, 9);
    EXPECT_EQ(Row()->GetChild(Row()->get_childCount() - 1)->get_localPosition(), Vector3f(0.0f, 150.0f, 0.0f));
}

class BonusToastTest : public RewardDisplayTest
{
protected:
    void SetUp() override
    {
        RewardDisplayTest::SetUp();
        // A loaded profile in play mode 1 and user state 3, its entry 2 in use.
        Game::UserProfile* profile = Game::UserProfile::get_Instance();
        if (profile->levelInfo == nullptr)
            profile->levelInfo = cv::New<Game::PlayerLevelInfo>();
        profile->loaded = true;
        profile->SetModeCode(1);
        profile->SetStateCode(3, false);
        auto* entry = cv::New<Game::UserCollectionEntry>();
        entry->kind = 2;
        entry->charge = 1;
        entry->switchFlag = 1;
        auto* entries = cv::New<cv::List<Game::UserCollectionEntry*>>();
        entries->Add(entry);
        Game::UserCollectionModel::get_Instance()->Load(entries);
        MakeGameObject("RewardSource");
        // The toast: a panel with a tween, two rows of icon, badge and text.
        GameObject* toast = Prefab(UIManager::kBonusToastPath, {"Source", "/Icon", "/Badge", "/Text", "Reward", "/Icon",
                                                                "/Badge", "/Text"});
        AddScript<NGUI::UIPanel>(toast);
        AddScript<NGUI::TweenScale>(toast)->set_enabled(false);
        for (int row : {0, 1})
        {
            AddScript<NGUI::UISprite>(ChildOf(toast, {row, 0}));
            AddScript<NGUI::UISprite>(ChildOf(toast, {row, 1}));
            AddScript<NGUI::UILabel>(ChildOf(toast, {row, 2}));
        }
        GameObject* icons = Prefab(UIManager::kFloatingRewardsPath, {"Entry", "/Icon", "/Amount"});
        AddScript<NGUI::UIPanel>(ChildOf(icons, {0}))->set_alpha(0.0f);
        AddScript<NGUI::UISprite>(ChildOf(icons, {0, 0}));
        AddScript<NGUI::UILabel>(ChildOf(icons, {0, 1}));
    }
    static std::string RowText(VexraEngine::Transform* toast, int row)
    {
        return Utf8Of(toast->GetChild(row)->GetChild(0)->GetComponent<NGUI::UISprite>()->get_spriteName()) + " " +
               Utf8Of(toast->GetChild(row)->GetChild(2)->GetComponent<NGUI::UILabel>()->get_text());
    }
    static float Alpha(VexraEngine::Transform* at) { return at->GetComponent<NGUI::UIPanel>()->get_alpha(); }
};

// One reward: the toast and the icon start 1.0 s after the call; the toast is fully shown 0.1 s
// later, holds 3 s and is gone 0.2 s after; the icon rises 20 and fades.
TEST_F(BonusToastTest, OneRewardStartsItsToastAndIconAfterOneSecond)
{
    Game::ItemRecord* item = Game::MasterDataRegistry::get_Instance()->get_ItemTable()->GetAt(0);
    m_Ui->ShowBonusReward(88, item->id, 2, nullptr, 30);
    VexraEngine::Transform* toast = m_Ui->GetBonusToast();
    ASSERT_NE(toast, nullptr);
    VexraEngine::Transform* icons = m_Ui->GetFloatingRewardContainer();
    ASSERT_NE(icons, nullptr);
    int toastShown = -1, iconShown = -1, fullyShown = -1, gone = -1;
    float highest = 0.0f;
    for (int frame = 1; frame <= 60; ++frame)
    {
        Step(1);
        if (toastShown < 0 && toast->get_gameObject()->get_activeSelf())
            toastShown = frame;
        if (iconShown < 0 && Alpha(icons->GetChild(0)) > 0.0f)
            iconShown = frame;
        if (toastShown > 0 && fullyShown < 0 && Alpha(toast) == 1.0f)
            fullyShown = frame;
        if (toastShown > 0 && gone < 0 && !toast->get_gameObject()->get_activeSelf())
            gone = frame;
        highest = std::max(highest, icons->GetChild(0)->get_localPosition().y);
    }
    // The waits end on the first frame at or past their time: 1.0 s is 10 frames of 0.1 s, and
    // the test clock's rounding may add one a wait.
    EXPECT_GE(toastShown, 10);
    EXPECT_LE(toastShown, 12);
    EXPECT_EQ(iconShown, toastShown);
    EXPECT_GE(fullyShown - toastShown, 1);
    EXPECT_LE(fullyShown - toastShown, 3);
    EXPECT_NEAR((gone - fullyShown) * 0.1, 3.2, 0.25);
    EXPECT_EQ(RowText(toast, 0), Utf8Of(item->displayKey) + " bonus_toast_item");
    EXPECT_EQ(RowText(toast, 1), "icon_gem bonus_toast_amount");
    EXPECT_GE(highest, 20.0f);
    EXPECT_EQ(Alpha(icons->GetChild(0)), 0.0f) << "faded, free again";
    EXPECT_TRUE(toast->GetComponent<NGUI::TweenScale>()->get_enabled()) << "the toast's animation played";
}

// Three rewards in one frame each count all three waiting: they start together 2.0 s after the
// call, each cutting the earlier one off, so the last one's reward shows; source kind 90 leaves the
// first row as it was. Icons still rising are not reused: each reward takes an entry.
TEST_F(BonusToastTest, ThreeRewardsInOneFrameWaitTogetherAndTheLastOneShows)
{
    Game::ItemRecord* item = Game::MasterDataRegistry::get_Instance()->get_ItemTable()->GetAt(0);
    m_Ui->ShowBonusReward(88, item->id, 2, nullptr, 10);
    m_Ui->ShowBonusReward(90, 0, 1, nullptr, 20);
    m_Ui->ShowBonusReward(90, 0, 4, nullptr, 30);
    VexraEngine::Transform* toast = m_Ui->GetBonusToast();
    EXPECT_EQ(m_Ui->pendingBonusToasts, 3);
    int toastShown = -1;
    for (int frame = 1; frame <= 25 && toastShown < 0; ++frame)
    {
        Step(1);
        if (toast->get_gameObject()->get_activeSelf())
            toastShown = frame;
    }
    EXPECT_GE(toastShown, 20) << "0.5 s and three steps of 0.5 s";
    EXPECT_LE(toastShown, 24);
    EXPECT_EQ(m_Ui->pendingBonusToasts, 0);
    Step(3);
    EXPECT_EQ(RowText(toast, 1), "icon_stamina bonus_toast_amount") << "the last toast cut the others off";
    EXPECT_EQ(RowText(toast, 0), Utf8Of(item->displayKey) + " bonus_toast_item") << "kind 90 keeps the first row";
    EXPECT_EQ(m_Ui->floatingRewardsMade, 2) << "three icons rising at once: the template and two copies";
}
}  // namespace RewardDisplayTests

namespace CharacterRevealTests
{
using Game::CharacterRevealPopup;

class CharacterRevealTest : public GameClockSceneTest
{
protected:
    void SetUp() override
    {
        GameClockSceneTest::SetUp();
        auto* managerObject = cv::New<VexraEngine::GameObject>();
        managerObject->Construct(cv::Str("GameSceneManager"));
        Game::GameSceneManager::SetInstance(managerObject->AddComponent<Game::GameSceneManager>());
        Game::UIManager::GetInstance()->ClearCalls();
        Game::UnitRosterManager::get_Instance()->lastAdded = nullptr;
    }
    void TearDown() override
    {
        Game::UnitRosterManager::get_Instance()->lastAdded = nullptr;
        Game::GameSceneManager::SetInstance(nullptr);
        // The box the test left waiting for its answer would hold the busy checks of later suites.
        if (Game::MessageDialog* last = Game::MessageBoxManager::LastDialog())
            last->open = false;
        GameClockSceneTest::TearDown();
    }
    // Popup 18 as its prefab lays it out, with `stars` stars in its row.
    CharacterRevealPopup* MakePopup(int stars)
    {
        VexraEngine::GameObject* root = MakeSceneChild(nullptr, "Popup18");
        VexraEngine::Transform* at = root->get_transform();
        MakeSceneChild(at, "Picture");
        VexraEngine::Transform* info = MakeSceneChild(at, "Info")->get_transform();
        VexraEngine::Transform* row = MakeSceneChild(info, "Stars")->get_transform();
        for (int i = 0; i < stars; ++i)
            MakeSceneChild(row, "Star");
        MakeSceneChild(info, "Name")->AddComponent<NGUI::UILabel>();
        MakeSceneChild(info, "Spacer");
        MakeSceneChild(info, "Class")->AddComponent<NGUI::UILabel>();
        MakeSceneChild(info, "ClassIcon")->AddComponent<NGUI::UISprite>();
        MakeSceneChild(info, "Number")->AddComponent<NGUI::UILabel>();
        MakeSceneChild(info, "Ghost")->AddComponent<NGUI::UILabel>();
        VexraEngine::GameObject* intro = MakeSceneChild(at, "Intro");
        intro->AddComponent<NGUI::UILabel>();
        intro->AddComponent<NGUI::TypewriterEffect>()->set_enabled(false);
        MakeSceneChild(at, "Flash");
        VexraEngine::Transform* points = MakeSceneChild(at, "PointsBlock")->get_transform();
        MakeSceneChild(points, "Points")->AddComponent<NGUI::UILabel>();
        MakeSceneChild(points, "Rank")->AddComponent<NGUI::UILabel>();
        MakeSceneChild(points, "RankSprite")->AddComponent<NGUI::UISprite>();
        MakeSceneChild(points, "Unlock")->AddComponent<NGUI::UILabel>();
        return root->AddComponent<CharacterRevealPopup>();
    }
    // A unit of the first profiled character in the band, its band value (the level cap) `value`.
    static Game::CharacterUnitModel* MakeUnit(int32_t band, int32_t value)
    {
        Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
        Game::CharacterProfileRecord* profile = data->get_CharacterProfileTable()->GetAt(0);
        Game::CharacterUnitModel* unit =
            Game::CharacterUnitModel::CreateCustom(900001, profile->characterId, 3, profile->classId, 0, 1, nullptr, nullptr, nullptr);
        EXPECT_NE(unit, nullptr);
        // The record's band and cap as the server's would give them (no band row is needed to show them).
        unit->data->band = band;
        unit->data->levelCap = value;
        return unit;
    }
    // The shown stars' x, in child order.
    static std::vector<int> StarsShown(CharacterRevealPopup* popup)
    {
        std::vector<int> xs;
        for (int32_t i = 0; i < popup->starRow->get_childCount(); ++i)
            if (popup->starRow->GetChild(i)->get_gameObject()->get_activeSelf())
                xs.push_back(static_cast<int>(popup->starRow->GetChild(i)->get_localPosition().x));
        return xs;
    }
    void Tap()
    {
        m_Time.input->SetKeyState(32, true);
        Step(1);
        m_Time.input->InputEndFrame();
        m_Time.input->SetKeyState(32, false);
    }
    static bool Running(CharacterRevealPopup* popup) { return popup->revealRoutine != nullptr; }
};

// Stars one by one 0.2 s apart at 44 i - 22 (n - 1): band 3 at -44, 0, 44, band 1 at 0, band 0
// none; a band larger than the prefab's row makes hidden copies of star 0; every opening first
// hides all stars.
TEST_F(CharacterRevealTest, StarsStandByBandAndCopiesFillALargerBand)
{
    struct Case
    {
        int32_t band;
        std::vector<int> xs;
    };
    CharacterRevealPopup* popup = MakePopup(2);
    for (const Case& c : {Case{3, {-44, 0, 44}}, Case{1, {0}}, Case{0, {}}, Case{5, {-88, -44, 0, 44, 88}}, Case{2, {-22, 22}}})
    {
        SCOPED_TRACE(c.band);
        popup->Setup(0, 0, MakeUnit(c.band, 10));
        EXPECT_EQ(StarsShown(popup), std::vector<int>{}) << "hidden at the opening";
        Step(2 + 3 * c.band);
        EXPECT_EQ(StarsShown(popup), c.xs);
        EXPECT_EQ(Game::UIManager::GetInstance()->CountOf(CharacterRevealPopup::kTickSound), c.band) << "a tick a star";
        Game::UIManager::GetInstance()->ClearCalls();
    }
    EXPECT_EQ(popup->starRow->get_childCount(), 5) << "three copies of star 0 kept under the row";
}

// Mode 1: no points block, the count-up from the previous value after 0.6 s with a tick at each
// change, all stars one frame after it starts; a tap during the hold is ignored, one after it
// closes the popup and shows the band-value message.
TEST_F(CharacterRevealTest, ModeOneCountsTheBandValueUpAndShowsAllStarsAtOnce)
{
    CharacterRevealPopup* popup = MakePopup(1);
    const int32_t boxes = Game::MessageBoxManager::ShownCount();
    popup->Setup(1, 10, MakeUnit(3, 13));
    EXPECT_EQ(Utf8Of(popup->numberLabel->get_text()), "10");
    EXPECT_EQ(popup->numberLabel->get_fontSize(), 70);
    EXPECT_FALSE(popup->pointsBlock->get_gameObject()->get_activeSelf());
    EXPECT_EQ(StarsShown(popup), std::vector<int>{});
    Step(1);
    EXPECT_EQ(StarsShown(popup), (std::vector<int>{-44, 0, 44})) << "all in one frame";
    Step(5);
    EXPECT_EQ(Utf8Of(popup->numberLabel->get_text()), "10") << "the delay";
    Tap();
    EXPECT_TRUE(Running(popup)) << "a tap before the hold ends is ignored";
    Step(14);
    EXPECT_EQ(Utf8Of(popup->numberLabel->get_text()), "13");
    EXPECT_EQ(Game::UIManager::GetInstance()->CountOf(CharacterRevealPopup::kTickSound), 3);
    EXPECT_TRUE(popup->ghostLabel->get_gameObject()->get_activeSelf()) << "the ghost of the last step";
    Tap();
    EXPECT_FALSE(Running(popup));
    EXPECT_EQ(Game::MessageBoxManager::ShownCount(), boxes + 1);
}

// Mode 0 without a unit and no current unit closes at once: nothing filled, nothing played.
// A count-up whose label is destroyed ends quietly; one from 5 to 5 ends without a step.
TEST_F(CharacterRevealTest, NoCurrentUnitClosesAtOnceAndACountUpEndsQuietlyWithItsLabel)
{
    CharacterRevealPopup* popup = MakePopup(1);
    popup->Setup(0, 0, nullptr);
    EXPECT_FALSE(Running(popup));
    EXPECT_EQ(Game::UIManager::GetInstance()->CountOf(CharacterRevealPopup::kOpenSound), 0);
    Game::UnitRosterManager::get_Instance()->lastAdded = MakeUnit(2, 10);
    popup->ReceiveCall(cv::Str("CharacterRevealPopup.Setup"), cv::Array<System::Object*>::New(0));
    EXPECT_TRUE(Running(popup)) << "empty arguments: mode 0 with the roster's current unit";

    int steps = 0;
    auto* onStep = cv::Delegate<void()>::FromLambda([&steps] { ++steps; });
    VexraEngine::GameObject* holder = MakeSceneChild(nullptr, "Counted");
    auto* label = holder->AddComponent<NGUI::UILabel>();
    popup->StartCoroutine(Game::PlayRoutine::Make(CharacterRevealPopup::CountUpRoutine(label, onStep, 0.0f, 1.0f, 0, 100)));
    Step(3);
    const int before = steps;
    EXPECT_GT(before, 0);
    VexraEngine::Object::DestroyImmediate(holder);
    Step(5);
    EXPECT_EQ(steps, before);
    VexraEngine::GameObject* same = MakeSceneChild(nullptr, "Same");
    auto* sameLabel = same->AddComponent<NGUI::UILabel>();
    steps = 0;
    popup->StartCoroutine(Game::PlayRoutine::Make(CharacterRevealPopup::CountUpRoutine(sameLabel, onStep, 0.0f, 1.0f, 5, 5)));
    Step(2);
    EXPECT_EQ(steps, 0);
    EXPECT_EQ(Utf8Of(sameLabel->get_text()), "5");
}

// The points block: the band's gain counted up to the bond points, the rank by the bond level, and
// the unlock lines only when the gain crossed a rank (or started from none): one line for each entry
// with a text row whose threshold the points reach, in entry order.
TEST_F(CharacterRevealTest, ThePointsBlockListsTheUnlockedEntriesOnlyWhenARankIsCrossed)
{
    Game::MasterDataRegistry* data = Game::MasterDataRegistry::get_Instance();
    Game::CharacterProfileRecord* profile = data->get_CharacterProfileTable()->GetAt(0);
    Game::CharacterBondManager* bonds = Game::CharacterBondManager::get_Instance();
    cv::Array<int32_t>* thresholds = bonds->LevelThresholds;
    const cv::Str keys[] = {profile->rewardKey1, profile->rewardKey2, profile->rewardKey3, profile->rewardKey4,
                            profile->rewardKey5};
    std::string all;
    for (int i = 0; i < 5; ++i)
        if (Game::CharacterTextRecord* row =
                data->get_CharacterTextTable()->Find([&](Game::CharacterTextRecord* r) { return r->bonusKey == keys[i]; }))
            all += "- " + std::to_string(row->id) + "_name: " + std::to_string(row->id) + "_value\n";
    ASSERT_FALSE(all.empty());
    EXPECT_EQ(Utf8Of(CharacterRevealPopup::UnlockText(profile->characterId, (*thresholds)[4])), all) << "every entry reached";
    EXPECT_EQ(Utf8Of(CharacterRevealPopup::UnlockText(profile->characterId, (*thresholds)[0] - 1)), "");
    EXPECT_EQ(Utf8Of(CharacterRevealPopup::UnlockText(1, (*thresholds)[4])), "") << "a character without a profile row";

    CharacterRevealPopup* popup = MakePopup(1);
    popup->Init();
    auto* unlock = popup->pointsBlock->Find(cv::Str("Unlock"))->GetComponent<NGUI::UILabel>();
    Game::CharacterUnitModel* unit = MakeUnit(1, 10);
    const int32_t gain = data->get_ThresholdTableA()->GetByNumber(1)->points;
    // Within one rank: hidden. From none: shown, though no rank was crossed.
    bonds->SetBondPoints(profile->characterId, (*thresholds)[1] + 10 * gain);
    popup->ShowPointsBlock(unit);
    EXPECT_TRUE(popup->pointsBlock->get_gameObject()->get_activeSelf());
    EXPECT_FALSE(unlock->get_gameObject()->get_activeSelf());
    EXPECT_EQ(Utf8Of(popup->pointsBlock->GetChild(0)->GetComponent<NGUI::UILabel>()->get_text()),
              std::to_string((*thresholds)[1] + 10 * gain));
    bonds->ClearBondAndStage();
    bonds->SetBondPoints(profile->characterId, gain);
    popup->ShowPointsBlock(unit);
    EXPECT_TRUE(unlock->get_gameObject()->get_activeSelf()) << "the character had no points before";
    // The leader unit shows no points block.
    unit->data->state = Game::CharacterUnitModel::kLeaderRole;
    popup->ShowPointsBlock(unit);
    EXPECT_FALSE(popup->pointsBlock->get_gameObject()->get_activeSelf());
    bonds->ClearBondAndStage();
}
}  // namespace CharacterRevealTests
