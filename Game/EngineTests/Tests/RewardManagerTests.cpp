// The reward service over a new player's profile on the encrypted preference store: every kind's
// check and grant into its store, the refusals and their messages, the names, icons and widgets
// by code and by kind name, the user action request on the wire, and a user action's answer
// granted through its result handler with one popup and then notices, including the rewards a
// local check refuses after the server has applied them.
#include <gtest/gtest.h>


#include <functional>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/EngineTests/Tests/ActionAnswer.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/EngineTests/Tests/GamePrefsFolder.h"
#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/SkillRegistry.h"
#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Common/Singleton.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Data/Model/StatBlock.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Player/Stores/CharacterPresetStore.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/PlayerProfile.h"
#include "Game/Player/Profile/PlayerStateManager.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Server/Stores/CountedEntryStore.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Common/Localization.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/Data/UiNameCode.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace RewardManagerTests
{
using Game::RewardManager;
using Game::UIManager;

std::vector<std::string> gLines;
void Record(bool, cv::Str line) { gLines.push_back(Utf8Of(line)); }

// The message boxes shown since the last clear, in order.
std::vector<std::string> Boxes()
{
    std::vector<std::string> boxes;
    for (const std::string& line : gLines)
        if (line.rfind("Message box: ", 0) == 0)
            boxes.push_back(line.substr(13));
    return boxes;
}
size_t Count(const std::string& prefix)
{
    size_t count = 0;
    for (const std::string& line : gLines)
        count += line.rfind(prefix, 0) == 0;
    return count;
}

cv::Str T(const std::string& text) { return cv::Str(text.c_str()); }
System::Object* K(const std::string& text) { return T(text).Get(); }

class RewardManagerTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        m_Prefs.Create("reward-manager");
        m_Prefs.NewStart();
        data = Game::MasterDataRegistry::get_Instance();
        AddRows();
        profile = Game::UserProfile::get_Instance();
        profile->CreateNew(CV_LIT(u""), 1, false);
        rewards = RewardManager::get_Instance();
        gLines.clear();
        Game::GameLog::SetSink(&Record);
    }
    void TearDown() override
    {
        Game::GameLog::SetSink(nullptr);
        Game::RequestParams::SetSender(nullptr);
        // The requests the test sent wait on the client's scene object, which the next test finds again.
        Game::ServerClient::Instance()->ClearPending();
        Game::ServerClient::SetInstance(nullptr);
        m_Prefs.Remove();
        BindingsTest::TearDown();
    }
    // An equipment category and two pieces: 70 plain (rarity 3, level 4), 71 fixed (flag 1).
    void AddRows()
    {
        ASSERT_GT(data->get_EquipmentCategoryTable()->MergeAllJson(
                      CV_LIT(u"[{\"id\":1,\"no\":1,\"categoryKey\":\"cat_helm\",\"key\":\"equip_slot_2\"}]")),
                  0);
        ASSERT_GT(data->get_EquipmentTable()->MergeAllJson(T(
                      R"([{"id":70,"no":1,"nameKey":"helm","categoryKey":"cat_helm","rarity":3,"level":4,)"
                      R"("key1":"blank","key2":"blank","key3":"blank","key4":"icon_helm","key5":"growth_1"},)"
                      R"({"id":71,"no":2,"nameKey":"crown","categoryKey":"cat_helm","rarity":5,"flag":1,"level":9,)"
                      R"("key1":"blank","key2":"blank","key3":"blank","key4":"icon_crown","key5":"growth_1"}])")),
                  0);
        ASSERT_GT(data->get_GrowthProfileTable()->MergeAllJson(
                      CV_LIT(u"[{\"id\":81,\"no\":1,\"key1\":\"growth_1\",\"value2\":1}]")),
                  0);
        item = data->get_ItemTable()->GetAt(0);
        material = data->get_MaterialTable()->GetAt(0);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(material, nullptr);
    }
    Game::UnitRosterManager* Roster() { return Game::UnitRosterManager::get_Instance(); }
    Game::UserStorage* Storage() { return Game::UserStorage::get_Instance(); }
    // A kit widget on a game object of its own.
    template <class T>
    T* AddKitWidget(const char* name)
    {
        return AddScriptComponent<T>(MakeGameObject(name));
    }
    int32_t Calls(const char16_t* what) { return UIManager::GetInstance()->CountOf(what); }
    // The answer of a user action: its record's JSON under the action key, as the request layer
    // hands it to the handler.
    static Game::ServerMessage* Answer(Game::UserValueRecord* record)
    {
        auto* bag = cv::New<Game::ResponseBag>();
        bag->Set(RewardManager::ActionModeKey(), cv::BoxValue<int32_t>(record->code));
        bag->Set(RewardManager::ActionDataKey(), Game::JsonUtil::Serialize(record).Get());
        auto* message = cv::New<Game::ServerMessage>(1400, Game::ServerResultHandlers::DefaultHandler(1400));
        message->resultBag = bag;
        return message;
    }
    static std::string EquipmentJson(int64_t uid)
    {
        return "{\"uid\":" + std::to_string(uid) + ",\"code\":1}";
    }

    Game::MasterDataRegistry* data = nullptr;
    Game::UserProfile* profile = nullptr;
    RewardManager* rewards = nullptr;
    Game::ItemRecord* item = nullptr;
    Game::MaterialRecord* material = nullptr;
    GamePrefsFolder m_Prefs;
};

constexpr int64_t kUnitKey = INT64_C(17000000000000001);  // 1.7 x 10^16 + 1: beyond a double's exact range

TEST_F(RewardManagerTest, EveryKindIsCheckedAndGrantedIntoItsOwnStore)
{
    const std::string itemId = std::to_string(item->id), materialId = std::to_string(material->id);
    const std::string itemKey = Utf8Of(item->nameKey), materialKey = Utf8Of(material->nameKey);
    Game::BattleUnitList* battle = Game::BattleUnitList::get_Instance();
    auto* fighter = cv::New<Game::BattleUnit>();
    fighter->maxHitPoints = 200;
    fighter->hitPoints = 50;
    fighter->maxPointsA = 10;
    fighter->pointsA = 9;
    battle->PlayerUnits->Add(fighter);
    auto* kept = cv::New<Game::CharacterUnitModel>();
    kept->data = cv::New<Game::UserUnitData>();
    kept->data->unitKey = INT64_C(9000000000000001);
    Roster()->AddUnit(kept, false);

    struct Case
    {
        const char* what;
        int32_t kind;
        std::string key;
        int32_t amount;
        std::string target, value;
        bool canApply;
        int32_t granted;
        std::function<std::string()> state;
        std::string expected;
    };
    auto n = [](int64_t v) { return std::to_string(v); };
    const Case cases[] = {
        {"currency A", 1, "", 500, "", "100500", true, 500, [&] { return n(profile->GetCurrencyA()); }, "100500"},
        {"currency A, second name", 3, "", 0, "", "7", true, 0, [&] { return n(profile->GetCurrencyA()); }, "7"},
        {"currency B", 2, "", 30, "", "30", true, 30, [&] { return n(profile->GetCurrencyB()); }, "30"},
        {"a counted entry", 5, "12", 1, "", "3", true, 1,
         [&] { auto* e = Game::CountedEntryStore::get_Instance()->Find(12); return e ? n(e->uses) + "/" + n(e->value) : "none"; }, "1/3"},
        {"points", 6, "", 40, "", "40", true, 40, [&] { return n(Game::PlayerStateManager::get_Instance()->GetPoints()); }, "40"},
        {"charges", 7, "", 2, "", "2", true, 2, [&] { return n(Game::PlayerStateManager::get_Instance()->GetCharges()); }, "2"},
        {"kind 8 is never valid", 8, "", 1, "", "1", false, 0, [] { return std::string("-"); }, "-"},
        {"an item by name key", 20, itemKey, 4, "e-1", "4", true, 4,
         [&] { return n(Game::ItemInventory::get_Instance()->GetCount(1, item->id)); }, "4"},
        {"an item by id, the server's count", 21, itemId, 2, "e-1", "6", true, 2,
         [&] { return n(Game::ItemInventory::get_Instance()->GetCount(1, item->id)); }, "6"},
        {"an unknown item key", 20, "no_such_item", 1, "", "1", false, 0, [] { return std::string("-"); }, "-"},
        {"a material by key", 40, materialKey, 5, "m-1", "5", true, 5,
         [&] { return n(Game::MaterialInventory::get_Instance()->GetCount(1, material->id)); }, "5"},
        {"a material by id", 41, materialId, 1, "m-1", "9", true, 1,
         [&] { return n(Game::MaterialInventory::get_Instance()->GetCount(1, material->id)); }, "9"},
        {"an equipment piece by key", 30, "helm", 1, "", EquipmentJson(INT64_C(40000000000000007)), true, 1,
         [&] { return n(Storage()->GetListForKind(1)->get_Count()); }, "1"},
        {"an equipment piece by id", 31, "71", 1, "", EquipmentJson(INT64_C(40000000000000008)), true, 1,
         [&] { return n(Storage()->GetListForKind(1)->get_Count()); }, "2"},
        {"an equipment piece taken", 31, "71", 0, "40000000000000008", "", true, -1,
         [&] { return n(Storage()->GetListForKind(1)->get_Count()); }, "1"},
        {"a unit, its 64-bit key exact", 11, "100002", 1, "",
         "{\"unitKey\":" + n(kUnitKey) + ",\"capPreset\":1,\"valueA\":0,\"valueB\":0}", true, 1,
         [&] { auto* u = Roster()->TryGet(kUnitKey); return u ? n(u->GetUnitKey()) + "/" + n(u->get_UnitData()->characterId) : "none"; },
         n(kUnitKey) + "/100002"},
        {"unit updates", 103, "", 0, "",
         "[{\"unitKey\":9000000000000001,\"level\":12,\"experience\":340,\"skillPoints\":2,\"growthPoints\":5}]", true, 0,
         [&] { auto* d = kept->get_UnitData(); return n(d->level) + "/" + n(d->xp) + "/" + n(d->skillPoints) + "/" + n(d->growthPoints); },
         "12/340/2/5"},
        {"a unit taken", 12, "100002", 0, n(kUnitKey), "", true, 0,
         [&] { return Roster()->TryGet(kUnitKey) == nullptr ? std::string("gone") : std::string("held"); }, "gone"},
        {"battle restore A", 101, "", 50, "", "", true, 0, [&] { return n(fighter->pointsA); }, "10"},
        {"battle restore B", 102, "", 25, "", "", true, 0, [&] { return n(fighter->hitPoints); }, "100"},
        {"a record value", 104, "", 1, "", "77", true, 0,
         [&] { return n(Game::DataRecordSet::get_Instance()->GetFirstValue()) + "/" + n(Calls(UIManager::kRefreshRoutine)); }, "77/1"},
        {"an empty unit bundle", 51, "no_pool", 1, "", "", false, 0, [] { return std::string("-"); }, "-"},
        {"an unknown item bundle", 52, "no_pool", 1, "", "", false, 0, [] { return std::string("-"); }, "-"},
        {"an unknown equipment bundle", 53, "no_pool", 1, "", "", false, 0, [] { return std::string("-"); }, "-"},
        {"an unknown material bundle", 54, "no_pool", 1, "", "", false, 0, [] { return std::string("-"); }, "-"},
        {"a code outside the table", 999, "", 1, "", "1", false, 0, [] { return std::string("-"); }, "-"},
    };
    for (const Case& c : cases)
    {
        System::Object* key = c.key.empty() ? nullptr : K(c.key);
        EXPECT_EQ(rewards->CanApply(c.kind, key, c.amount, RewardManager::StorageBoxOf(c.kind)), c.canApply) << c.what;
        EXPECT_EQ(rewards->GrantChecked(c.kind, key, c.amount, T(c.target), T(c.value), cv::Str()), c.granted) << c.what;
        EXPECT_EQ(c.state(), c.expected) << c.what;
    }
    EXPECT_EQ(Boxes(), std::vector<std::string>(7, "msg_reward_refused")) << "every refused kind, nothing else";
}

TEST_F(RewardManagerTest, RefusalsShowTheirMessagesAndGrantNothing)
{
    const int32_t before = profile->GetCurrencyA();
    struct Case
    {
        const char* what;
        std::function<void()> arrange;
        int32_t kind;
        std::string key;
        int32_t amount;
        std::vector<std::string> boxes;
        std::function<bool()> unchanged;
    };
    const Case cases[] = {
        {"a cost of currency A beyond the balance", [] {}, 1, "", -(before + 1),
         {"msg_coin_insufficient", "msg_reward_refused"}, [&] { return profile->GetCurrencyA() == before; }},
        {"a unit when the roster is full", [&] { profile->levelInfo->CapacityA = Roster()->GetMainCount(); }, 11, "100002", 1,
         {"msg_unit_box_full", "msg_reward_refused"}, [&] { return Roster()->GetMainCount() == profile->levelInfo->CapacityA; }},
        {"an item when its box is full", [&] { profile->levelInfo->CapacityB = 0; }, 21, std::to_string(item->id), 1,
         {"msg_reward_refused", "msg_reward_refused"}, [&] { return Game::ItemInventory::get_Instance()->GetCount(1, item->id) == 0; }},
        {"equipment when its box is full: no box message of its own", [&] { profile->levelInfo->CapacityC = 0; }, 31, "70", 1,
         {"msg_reward_refused"}, [&] { return Storage()->GetListForKind(1)->get_Count() == 0; }},
        {"a cost of an item not owned", [] {}, 21, std::to_string(item->id), -1,
         {"msg_item_insufficient", "msg_reward_refused"}, [&] { return Game::ItemInventory::get_Instance()->GetCount(1, item->id) == 0; }},
        {"a key that is no number: logged", [] {}, 21, "twelve", -1, {"msg_reward_refused"},
         [] { return Count("Reward key \"twelve\" is not a number: ") == 1; }},
    };
    for (const Case& c : cases)
    {
        c.arrange();
        gLines.clear();
        EXPECT_EQ(rewards->GrantChecked(c.kind, c.key.empty() ? nullptr : K(c.key), c.amount, cv::Str(),
                                        T(EquipmentJson(INT64_C(40000000000000009))), cv::Str()),
                  0)
            << c.what;
        EXPECT_EQ(Boxes(), c.boxes) << c.what;
        EXPECT_TRUE(c.unchanged()) << c.what;
    }
    // A removal (amount 0 or less) is not held to the capacity.
    gLines.clear();
    EXPECT_TRUE(rewards->CanApply(11, K("100002"), 0, 0));
    EXPECT_TRUE(Boxes().empty());
    // Through the old entry point: a check of the profile's balance.
    EXPECT_FALSE(Game::RewardKinds::Apply(1, nullptr, -(before + 1), false));
    EXPECT_TRUE(Game::RewardKinds::Apply(1, nullptr, -before, false));
}

// The owned count an item or material check compares with is what the stacks hold in the box,
// with the counts granted under entry keys that name no stack; an action's answer that takes held
// stacks passes its checks (no shortage message) and leaves the stacks as the server says.
TEST_F(RewardManagerTest, TheChecksCountTheHeldStacksAndAnAnswerTakingThemPasses)
{
    Game::ItemInventory* items = Game::ItemInventory::get_Instance();
    Game::MaterialInventory* materials = Game::MaterialInventory::get_Instance();
    const int64_t kItemA = INT64_C(9000000000000201), kItemB = INT64_C(9000000000000202);
    const int64_t kMaterial = INT64_C(9000000000000301);
    ASSERT_TRUE(items->AddItem(1, kItemA, item->id, 1, false));
    ASSERT_TRUE(items->AddItem(1, kItemB, item->id, 1, false));
    // A material stack of the storage answer carries no slot code: materials are not split by slot.
    ASSERT_TRUE(materials->AddMaterial(0, kMaterial, material->id, 40, false));
    ASSERT_EQ(materials->GetCountByUid(kMaterial), 40);
    const struct
    {
        int32_t kind, id, amount;
        bool passes;
        std::vector<std::string> boxes;
    } cases[] = {
        {21, item->id, -2, true, {}},
        {21, item->id, -3, false, {"msg_item_insufficient"}},
        {41, material->id, -40, true, {}},
        {41, material->id, -41, false, {"msg_material_insufficient"}},
        {41, material->id, 5, true, {}},
    };
    for (const auto& c : cases)
    {
        gLines.clear();
        EXPECT_EQ(rewards->CanApply(c.kind, K(std::to_string(c.id)), c.amount, 1), c.passes) << c.kind << " " << c.amount;
        EXPECT_EQ(Boxes(), c.boxes) << c.kind << " " << c.amount;
    }
    EXPECT_EQ(items->GetCount(1, item->id), 2);
    EXPECT_EQ(items->GetCount(2, item->id), 0) << "the other box holds none";
    EXPECT_EQ(materials->GetCount(1, material->id), 40);

    // The answer of a use and a combination: one item stack taken, the material stack left at 10.
    gLines.clear();
    auto* answer = cv::New<Game::UserValueRecord>(5);
    answer->AddEntry(21, T(std::to_string(item->id)), -1, T(std::to_string(kItemA)), CV_LIT(u"0"));
    answer->AddEntry(41, T(std::to_string(material->id)), -30, T(std::to_string(kMaterial)), CV_LIT(u"10"));
    Game::ServerResultHandlers::OnResult1400(1400, Answer(answer));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Count("The server granted"), 0u);
    EXPECT_EQ(items->FindEntry(kItemA), nullptr);
    EXPECT_NE(items->FindEntry(kItemB), nullptr);
    EXPECT_EQ(materials->GetCountByUid(kMaterial), 10);
    EXPECT_EQ(items->GetCount(1, item->id), 1);
    EXPECT_EQ(materials->GetCount(1, material->id), 10);
    // A grant under a key that names no stack counts beside the stacks.
    items->GrantById(CV_LIT(u"e-1"), item->id, 3);
    EXPECT_EQ(items->GetCount(1, item->id), 4);
    EXPECT_TRUE(rewards->CanApply(21, K(std::to_string(item->id)), -4, 1));
}

TEST_F(RewardManagerTest, NoticesFollowTheNotificationMode)
{
    struct Case
    {
        int32_t mode;
        std::vector<int32_t> amounts;  // granted in turn as currency A
        int32_t popups, notices, modeAfter;
    };
    const Case cases[] = {
        {2, {5, 6}, 1, 1, 1},
        {1, {5, 6}, 0, 2, 1},
        {2, {0, 6}, 1, 0, 1},  // a grant of 0 sets the balance and shows nothing
        {0, {5}, 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        UIManager::GetInstance()->ClearCalls();
        rewards->set_NotifyMode(c.mode);
        for (int32_t amount : c.amounts)
        {
            rewards->set_Granted(false);
            EXPECT_EQ(rewards->Grant(1, nullptr, amount, cv::Str(), T("900"), cv::Str()), amount);
            EXPECT_TRUE(rewards->get_Granted());
            EXPECT_EQ(profile->GetCurrencyA(), 900);
        }
        EXPECT_EQ(Calls(UIManager::kRewardPopup), c.popups) << "mode " << c.mode;
        EXPECT_EQ(Calls(UIManager::kRewardNotice), c.notices) << "mode " << c.mode;
        EXPECT_EQ(rewards->get_NotifyMode(), c.modeAfter) << "mode " << c.mode;
    }
    // A material of the counter's key redraws the counter.
    UIManager::GetInstance()->ClearCalls();
    rewards->Grant(41, K("220020"), 1, cv::Str(), T("3"), cv::Str());
    EXPECT_EQ(Calls(UIManager::kMaterialDisplay), data->get_MaterialTable()->Get(220020) != nullptr ? 1 : 0);
}

// Without a sender of its own a built record goes out as the user action, and its callback gets
// the answer's record; an installed sender takes its place.
TEST_F(RewardManagerTest, ABuiltRecordIsSentAsTheUserActionAndItsCallbackGetsTheAnswersRecord)
{
    Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = CV_LIT(u"127.0.0.1:9");
    Game::ServerClient::SetInstance(nullptr);
    Game::ServerClient* client = Game::ServerClient::Instance();
    Game::UserValueRecord* heard = nullptr;
    auto* done = Game::RequestDone::FromLambda([&](Game::UserValueRecord* answer) { heard = answer; });
    ASSERT_TRUE(Game::RequestParams::Build(Game::UserValueRecord::Make(89, {CV_LIT(u"a")}), done));
    cv::List<Game::ServerRequest*>* sent = client->FindPendingByCode(1400);
    ASSERT_EQ(sent->get_Count(), 1);
    EXPECT_EQ(cv::UnboxAs<int32_t>(sent->get_Item(0)->get_Params()->Get(RewardManager::ActionModeKey())), 89);
    sent->get_Item(0)->message->Completed->Invoke(GameTests::ActionAnswer(Game::UserValueRecord::Make(89, {CV_LIT(u"b")})));
    ASSERT_NE(heard, nullptr);
    EXPECT_EQ(Utf8Of(heard->text1), "b");
    Game::RequestParams::SetSender([](Game::UserValueRecord*, Game::RequestDone*) { return false; });
    EXPECT_FALSE(Game::RequestParams::Build(Game::UserValueRecord::Make(89, {}), nullptr));
    EXPECT_EQ(client->FindPendingByCode(1400)->get_Count(), 1);
    Game::ServerRequestManager::GetInstance()->Reset();  // the request stays pending otherwise
}

TEST_F(RewardManagerTest, TheUserActionGoesOutWithItsCodeAndRecordAsJson)
{
    Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = CV_LIT(u"127.0.0.1:9");
    Game::ServerClient::SetInstance(nullptr);
    Game::ServerClient* client = Game::ServerClient::Instance();
    auto* record = Game::UserValueRecord::Make(67, {CV_LIT(u"first"), CV_LIT(u"9000000000000001")});
    record->AddEntry(21, CV_LIT(u"203001"), 2, CV_LIT(u"e-7"), CV_LIT(u"5"));
    record->SetF(3);
    EXPECT_TRUE(rewards->SendUserAction(record, nullptr, nullptr, 2));
    EXPECT_EQ(rewards->get_NotifyMode(), 2);
    EXPECT_TRUE(rewards->SendUserAction(Game::UserValueRecord::Make(64, {}), nullptr, nullptr, 1));
    cv::List<Game::ServerRequest*>* sent = client->FindPendingByCode(1400);
    ASSERT_EQ(sent->get_Count(), 2);
    std::vector<int32_t> codes;
    for (Game::ServerRequest* request : *sent)
    {
        cv::Array<Game::ParamBagEntry*>* entries = request->get_Params()->ToArray();
        ASSERT_EQ(entries->Length(), 2);
        EXPECT_EQ(Utf8Of((*entries)[0]->first), "mainArg");
        EXPECT_EQ(Utf8Of((*entries)[1]->first), "f1400a");
        const int32_t code = cv::UnboxAs<int32_t>((*entries)[0]->second);
        codes.push_back(code);
        auto* back = Game::JsonUtil::Deserialize<Game::UserValueRecord>(Game::CommonUtil::ToText((*entries)[1]->second));
        ASSERT_NE(back, nullptr);
        EXPECT_EQ(back->code, code);
        if (code != 67)
            continue;
        EXPECT_EQ(Utf8Of(back->text2), "9000000000000001");
        EXPECT_EQ(back->number, 3);
        ASSERT_EQ(back->entries->get_Count(), 1);
        {
            Game::UserValueEntry* entry = (*back->entries)[0];
            EXPECT_EQ(entry->int1, 21);
            EXPECT_EQ(Utf8Of(entry->text1), "203001");
            EXPECT_EQ(entry->int2, 2);
            EXPECT_EQ(Utf8Of(entry->text2), "e-7");
            EXPECT_EQ(Utf8Of(entry->text3), "5");
        }
    }
    std::sort(codes.begin(), codes.end());
    EXPECT_EQ(codes, (std::vector<int32_t>{64, 67}));
    EXPECT_EQ(Game::ServerResultHandlers::DefaultHandler(1400), Game::ServerResultHandlers::DefaultHandler(1400))
        << "one parser for every request";
    Game::ServerClient::SetInstance(nullptr);
}

TEST_F(RewardManagerTest, AnAnswersRewardsAreGrantedOnceEachWithOnePopupThenNotices)
{
    rewards->set_NotifyMode(2);
    auto* answer = cv::New<Game::UserValueRecord>(12);
    answer->AddEntry(1, cv::Str(), 300, cv::Str(), CV_LIT(u"100300"));
    answer->AddEntry(11, CV_LIT(u"100002"), 1, cv::Str(),
                     T("{\"unitKey\":" + std::to_string(kUnitKey) + ",\"capPreset\":1}"));
    answer->AddEntry(31, CV_LIT(u"70"), 1, cv::Str(), T(EquipmentJson(INT64_C(40000000000000011))));
    answer->AddEntry(21, T(std::to_string(item->id)), 2, CV_LIT(u"e-3"), CV_LIT(u"2"));
    const int32_t units = Roster()->GetMainCount();
    Game::ServerResultHandlers::OnResult1400(1400, Answer(answer));
    EXPECT_EQ(profile->GetCurrencyA(), 100300);
    EXPECT_EQ(Roster()->GetMainCount(), units + 1);
    ASSERT_NE(Roster()->TryGet(kUnitKey), nullptr);
    EXPECT_EQ(Storage()->GetListForKind(1)->get_Count(), 1);
    EXPECT_EQ(Game::ItemInventory::get_Instance()->GetCount(1, item->id), 2);
    cv::List<Game::UiCall*>* calls = UIManager::GetInstance()->calls;
    ASSERT_EQ(calls->get_Count(), 4);
    const int32_t kinds[] = {1, 11, 31, 21};
    for (int32_t i = 0; i < 4; ++i)
    {
        EXPECT_EQ(Utf8Of((*calls)[i]->what), i == 0 ? "RewardPopup" : "RewardNotice") << i;
        EXPECT_EQ((*calls)[i]->kind, kinds[i]) << i;
    }
    EXPECT_EQ((*calls)[3]->value, 2) << "the amount is shown";
    EXPECT_TRUE(Boxes().empty());
    EXPECT_EQ(Count("The server granted"), 0u);
}

TEST_F(RewardManagerTest, AServerGrantALocalCheckRefusesIsLoggedAndTheServersStateKept)
{
    profile->levelInfo->CapacityA = Roster()->GetMainCount();  // a full roster
    profile->levelInfo->CapacityB = 0;                          // a full item box
    auto* answer = cv::New<Game::UserValueRecord>(12);
    answer->AddEntry(11, CV_LIT(u"100002"), 1, cv::Str(), T("{\"unitKey\":" + std::to_string(kUnitKey) + "}"));
    answer->AddEntry(21, T(std::to_string(item->id)), 2, CV_LIT(u"e-3"), CV_LIT(u"8"));
    answer->AddEntry(1, cv::Str(), 5, cv::Str(), CV_LIT(u"12345"));
    const int32_t units = Roster()->GetMainCount();
    Game::ServerResultHandlers::OnResult1400(1400, Answer(answer));
    EXPECT_EQ(Boxes(), (std::vector<std::string>{"msg_unit_box_full", "msg_reward_refused"}))
        << "the full roster refuses the unit with the box message";
    EXPECT_EQ(Roster()->GetMainCount(), units) << "the roster holds no more than its capacity";
    EXPECT_EQ(Count("The server granted kind 11 key \"100002\" amount 1, which the local check refuses"), 1u);
    EXPECT_EQ(Count("The unit of character 100002 was not added to the roster."), 1u);
    EXPECT_EQ(Count("The server granted kind 21"), 1u);
    EXPECT_EQ(Game::ItemInventory::get_Instance()->GetCount(1, item->id), 8) << "the server's count is kept";
    EXPECT_EQ(profile->GetCurrencyA(), 12345);
    // A damaged answer fails the handler with its log line and grants nothing.
    auto* bag = cv::New<Game::ResponseBag>();
    bag->Set(RewardManager::ActionModeKey(), cv::BoxValue<int32_t>(12));
    bag->Set(RewardManager::ActionDataKey(), CV_LIT(u"{\"entries\":[{\"int1\":1,"));
    auto* message = cv::New<Game::ServerMessage>(1400, nullptr);
    message->resultBag = bag;
    EXPECT_ANY_THROW(Game::ServerResultHandlers::OnResult1400(1400, message));
    EXPECT_EQ(Count("The answer to request 1400 was not applied: "), 1u);
    EXPECT_EQ(profile->GetCurrencyA(), 12345);
}

// The answer's record must be there; a record without a list (the removed enemies' report's result
// record) grants nothing; a null reward fails the handler after the rewards before it, and the next
// answer is walked afresh.
TEST_F(RewardManagerTest, ABundleMustBeThereAndANullRewardEndsItKeepingTheEarlierGrants)
{
    struct Case
    {
        const char* what;
        const char* text;  // null: no text under the action key
        bool applied;
        int32_t currencyA;
    };
    const Case cases[] = {
        {"no text", nullptr, false, 100},
        {"an empty text", "", false, 100},
        {"a record that is null", "null", false, 100},
        {"a null list", R"({"code":12,"entries":null})", false, 100},
        {"the removed enemies' result record", R"({"stageValue":"12","startParameter":"3","unitResults":"[]"})", true,
         100},
        {"a null reward between two", R"({"code":12,"entries":[{"int1":1,"int2":5,"text3":"500"},null,)"
                                      R"({"int1":1,"int2":5,"text3":"900"}],"text1":"bundle"})",
         false, 500},
        {"the next bundle", R"({"code":12,"entries":[{"int1":1,"int2":5,"text3":"700"}],"text1":"bundle"})", true, 700},
    };
    profile->SetCurrencyA(100);
    for (const Case& c : cases)
    {
        gLines.clear();
        auto* bag = cv::New<Game::ResponseBag>();
        bag->Set(RewardManager::ActionModeKey(), cv::BoxValue<int32_t>(12));
        if (c.text != nullptr)
            bag->Set(RewardManager::ActionDataKey(), T(c.text).Get());
        auto* message = cv::New<Game::ServerMessage>(1400, nullptr);
        message->resultBag = bag;
        bool applied = true;
        try
        {
            Game::ServerResultHandlers::OnResult1400(1400, message);
        }
        catch (System::Exception*)
        {
            applied = false;
        }
        EXPECT_EQ(applied, c.applied) << c.what;
        EXPECT_EQ(Count("The answer to request 1400 was not applied: "), c.applied ? 0u : 1u) << c.what;
        EXPECT_EQ(profile->GetCurrencyA(), c.currencyA) << c.what;
    }
}

TEST_F(RewardManagerTest, AGrantedPresetIsOwnedAndOpensItsCharactersUnit)
{
    Game::CharacterPresetRecord* preset = data->get_CharacterPresetTable()->GetAt(0);
    ASSERT_NE(preset, nullptr);
    Game::CharacterRecord* character = data->get_CharacterTable()->Find(
        [&](Game::CharacterRecord* row) { return row->nameKey == preset->characterKey; });
    ASSERT_NE(character, nullptr);
    const std::string id = std::to_string(preset->id);
    if (cv::Str::IsNullOrEmpty(preset->skinKey))
        preset->skinKey = CV_LIT(u"preset_code_a");  // the code rewards name the preset by
    struct Case
    {
        const char* what;
        int32_t kind;
        std::string key, value;
        bool withUnit;
    };
    const Case cases[] = {
        {"by row id, without a unit of the character", 10, id, "", false},
        {"by code, the row id as the value, with the unit", 9, Utf8Of(preset->skinKey), id, true},
    };
    int32_t owned = 0;
    for (const Case& c : cases)
    {
        UIManager::GetInstance()->ClearCalls();
        if (c.withUnit)
        {
            auto* unit = cv::New<Game::CharacterUnitModel>();
            unit->data = cv::New<Game::UserUnitData>();
            unit->data->characterId = character->id;
            unit->data->unitKey = kUnitKey;
            unit->data->unitKey = kUnitKey;
            Roster()->AddUnit(unit, false);
        }
        EXPECT_TRUE(rewards->Validate(c.kind, K(c.key))) << c.what;
        EXPECT_EQ(rewards->GrantChecked(c.kind, K(c.key), 1, CV_LIT(u"555"), T(c.value), cv::Str()), 0) << c.what;
        Game::CharacterPresetStore* store = Game::CharacterPresetStore::get_Instance();
        ASSERT_EQ(store->ownedPresets->get_Count(), ++owned) << c.what;
        EXPECT_EQ((*store->ownedPresets)[owned - 1]->presetId, preset->id) << c.what;
        EXPECT_EQ((*store->ownedPresets)[owned - 1]->serial, 555) << c.what;
        EXPECT_EQ(Calls(UIManager::kUnitPopup), c.withUnit ? 1 : 0) << c.what;
        if (c.withUnit)
        {
            EXPECT_EQ(UIManager::GetInstance()->calls->get_Item(0)->value, kUnitKey) << c.what;
        }
        EXPECT_EQ(Calls(UIManager::kRewardNotice) + Calls(UIManager::kRewardPopup), 0) << "a preset shows no notice";
    }
    EXPECT_FALSE(rewards->Validate(10, K("1")));
    EXPECT_FALSE(rewards->Validate(9, K("no_such_code")));
}

TEST_F(RewardManagerTest, NamesAndIconsByCodeAndByKindName)
{
    const std::string itemId = std::to_string(item->id);
    Game::CharacterRecord* character = data->get_CharacterTable()->Get(100002);
    ASSERT_NE(character, nullptr);
    struct Case
    {
        const char* what;
        int32_t kind;
        std::string key, name, icon;
    };
    const Case cases[] = {
        {"currency A", 1, "", "reward_currency_a", "icon_coin"},
        {"currency A, second name", 3, "", "reward_currency_a", "icon_coin"},
        {"currency B", 2, "", "reward_currency_b", "icon_gem"},
        {"stamina", 4, "", "reward_stamina", "icon_stamina"},
        {"counted entry", 5, "1", "reward_counted_entry", "icon_counted_entry"},
        {"points have an icon but no name", 6, "", "", "icon_points"},
        {"kind 8", 8, "", "", "icon_badge"},
        {"a unit", 13, "100002", "100002_name", Utf8Of(character->assetKey)},
        {"a unit of no character", 13, "99", "99_name", ""},
        {"an item by key", 20, Utf8Of(item->nameKey), itemId + "_name", Utf8Of(item->displayKey)},
        {"an item by id", 21, itemId, itemId + "_name", Utf8Of(item->displayKey)},
        {"an item key no row has", 20, "no_such_item", "", ""},
        {"equipment by key", 30, "crown", "71_name", "icon_crown"},
        {"equipment by id", 31, "70", "70_name", "icon_helm"},
        {"a material by id", 41, std::to_string(material->id), std::to_string(material->id) + "_name",
         Utf8Of(material->displayKey)},
        {"a bundle", 52, "x", "", ""},
    };
    for (const Case& c : cases)
    {
        System::Object* key = c.key.empty() ? nullptr : K(c.key);
        EXPECT_EQ(Utf8Of(rewards->GetDisplayName(c.kind, key)), c.name) << c.what;
        EXPECT_EQ(Utf8Of(rewards->GetIconName(c.kind, key)), c.icon) << c.what;
        const cv::Str name = Game::UiNameCode::ToName(c.kind);
        if (cv::Str::IsNullOrEmpty(name))
            continue;
        EXPECT_EQ(Utf8Of(rewards->GetDisplayNameByName(name, key)), c.name) << c.what << " by name";
        EXPECT_EQ(Utf8Of(rewards->GetIconNameByName(name, key)), c.icon) << c.what << " by name";
    }
    Game::Localization::SetOverride(CV_LIT(u"71_name"), CV_LIT(u"Crown"));
    EXPECT_EQ(Utf8Of(rewards->GetDisplayName(31, K("71"))), "Crown");
    Game::Localization::ClearOverrides();
    EXPECT_EQ(Utf8Of(rewards->GetDisplayNameByName(cv::Str(), nullptr)), "");
}

TEST_F(RewardManagerTest, WidgetsAreFilledPerKindAndMissingWidgetsAreSkipped)
{
    const std::string itemId = std::to_string(item->id);
    Game::CharacterRecord* character = data->get_CharacterTable()->Get(100002);
    struct Case
    {
        const char* what;
        int32_t kind;
        std::string key;
        int32_t amount;
        bool withFrame2;
        int32_t result;
        // icon, frame, frame2, amount label, name label ("<kept>": unchanged), then the icon's mode flag
        std::vector<std::string> shown;
        bool modeFlag;
    };
    const std::string kept = "<kept>";
    const Case cases[] = {
        {"currency A", 1, "", 250, true, 1, {"icon_coin", "", "", "x250", "reward_currency_a"}, false},
        {"currency B", 2, "", 3, true, 1, {"icon_gem", "", "", "x3", "reward_currency_b"}, false},
        {"stamina shows the amount alone", 4, "", 3, true, 1, {"icon_stamina", "", "", "3", "reward_stamina"}, false},
        {"points show a name", 6, "", 8, true, 1, {"icon_points", "", "", "8", "reward_points"}, false},
        {"a unit of grade 4", 14, "100002", 1, true, 1,
         {Utf8Of(character->assetKey), "", "frame_grade_4", "", "100002_name"}, false},
        {"a unit without a frame2 widget", 11, "100002", 1, false, 1,
         {Utf8Of(character->assetKey), "", kept, "", "100002_name"}, false},
        {"an item", 21, itemId, 2, true, 1, {Utf8Of(item->displayKey), "", "", "", itemId + "_name"}, false},
        {"an item no row has", 20, "no_such_item", 2, true, 0, {kept, kept, kept, kept, kept}, false},
        {"plain equipment", 31, "70", 1, true, 1, {"icon_helm", "frame_equipment_3", "", "Lv.4", "70_name"}, false},
        {"fixed equipment", 30, "crown", 1, true, 1, {"icon_crown", "frame_equipment_5", "", "FIX", "71_name"}, true},
        {"a material", 41, std::to_string(material->id), 6, true, 1,
         {Utf8Of(material->displayKey), "", "", "x6", std::to_string(material->id) + "_name"}, false},
        {"charges leave everything", 7, "", 1, true, 0, {kept, kept, kept, kept, kept}, false},
        {"a battle kind leaves everything", 101, "", 1, true, 0, {kept, kept, kept, kept, kept}, false},
    };
    for (const Case& c : cases)
    {
        auto* icon = AddKitWidget<NGUI::UISprite>("Icon");
        auto* frame = AddKitWidget<NGUI::UISprite>("Frame");
        auto* frame2 = AddKitWidget<NGUI::UISprite>("Frame2");
        auto* amount = AddKitWidget<NGUI::UILabel>("Amount");
        auto* name = AddKitWidget<NGUI::UILabel>("Name");
        for (NGUI::UISprite* s : {icon, frame, frame2})
            s->mSpriteName = T(kept);
        for (NGUI::UILabel* l : {amount, name})
            l->mText = T(kept);
        icon->variantB = !c.modeFlag;
        if (!c.withFrame2)
            DestroyObject(Native(frame2));
        const cv::Str kindName = Game::UiNameCode::ToName(c.kind);
        const int32_t result =
            cv::Str::IsNullOrEmpty(kindName)
                ? rewards->SetupWidgets(c.kind, c.key.empty() ? nullptr : K(c.key), c.amount, icon, frame, frame2, amount, name)
                : rewards->SetupWidgetsByName(kindName, c.key.empty() ? nullptr : K(c.key), c.amount, icon, frame, frame2,
                                              amount, name);
        EXPECT_EQ(result, c.result) << c.what;
        const std::vector<std::string> shown = {Utf8Of(icon->mSpriteName), Utf8Of(frame->mSpriteName),
                                                Utf8Of(frame2->mSpriteName), Utf8Of(amount->mText), Utf8Of(name->mText)};
        EXPECT_EQ(shown, c.shown) << c.what;
        if (c.result == 1)
        {
            EXPECT_EQ(icon->variantB, c.modeFlag) << c.what;
        }
    }
    // No widgets at all: nothing to fill, no failure.
    EXPECT_EQ(rewards->SetupWidgets(31, K("70"), 1, nullptr, nullptr, nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(Utf8Of(rewards->GetDisplayName(6, nullptr)), "") << "while the widgets show the points' name";
}

TEST_F(RewardManagerTest, TriplesComeFromTheKindName)
{
    struct Case
    {
        cv::Str name;
        const char* key;
        int32_t kind, id, amount;
    };
    const Case cases[] = {
        {Game::UiNameCode::ToName(21), "203001", 21, 203001, 3},
        {Game::UiNameCode::ToName(1), "0", 1, 0, 3},
        {CV_LIT(u"no_such_kind"), "5", 0, 0, 0},
        {cv::Str(), "5", 0, 0, 0},
    };
    for (const Case& c : cases)
    {
        cv::List<Game::RewardTriple*>* triples = RewardManager::BuildTriples(c.name, K(c.key), 3);
        EXPECT_EQ(triples->get_Count(), c.kind != 0 ? 1 : 0);
        auto* triple = cv::New<Game::RewardTriple>(c.name, K(c.key), 3);
        EXPECT_EQ(triple->kind, c.kind);
        EXPECT_EQ(triple->id, c.id);
        EXPECT_EQ(triple->amount, c.amount);
        EXPECT_EQ(triple->IsValid(), c.kind != 0);
        triple->Clear();
        EXPECT_FALSE(triple->IsValid());
    }
}
// The skill level-up is paid in the profile's first currency, checked through the reward service.
using Game::CharacterUnitModel;
using Game::MessageBoxManager;
using Game::ModelTable;
using Game::RewardKinds;
using Game::UnitRosterManager;
using Game::UserProfile;

// The user action requests (1400) waiting on the client, their records read back from the JSON.
struct SentAction
{
    Game::UserValueRecord* record;
    Game::ServerRequest* request;
};
// The requests an earlier test left waiting, passed over.
int32_t gEarlierActions = 0;
std::vector<SentAction> SentActions()
{
    std::vector<SentAction> sent;
    int32_t index = 0;
    for (Game::ServerRequest* request : *Game::ServerClient::Instance()->FindPendingByCode(1400))
    {
        if (index++ < gEarlierActions)
            continue;
        cv::Array<Game::ParamBagEntry*>* entries = request->get_Params()->ToArray();
        sent.push_back({Game::JsonUtil::Deserialize<Game::UserValueRecord>(
                            Game::CommonUtil::ToText((*entries)[1]->second)),
                        request});
    }
    return sent;
}
// "code:text1,text2" of a sent record.
std::string Line(Game::UserValueRecord* record)
{
    return std::to_string(record->code) + ":" + Utf8Of(record->text1) + "," + Utf8Of(record->text2);
}
// The stored units' text ("" when nothing is stored).
std::string StoredUnits()
{
    return Utf8Of(Game::SecurePrefs::GetString(UnitRosterManager::UnitsStoreKey(), cv::EmptyString()));
}
// The server's answer to a slot action, as the request's success listener hears it.
Game::ServerRequest* SlotAnswer(std::initializer_list<std::pair<const char*, int32_t>> values)
{
    // The action record: B the outcome, C the skill points.
    auto* record = Game::UserValueRecord::Make(32, {});
    for (auto [key, value] : values)
        (std::string(key) == "result" ? record->text1 : record->text2) = cv::DecimalText(value);
    return GameTests::ActionAnswer(record);
}
// An answer whose action data is the given value as it came.
Game::ServerRequest* RawSlotAnswer(System::Object* data)
{
    auto* message = cv::New<Game::ServerMessage>();
    message->resultBag = cv::New<Game::ResponseBag>();
    if (data != nullptr)
        message->resultBag->Set(RewardManager::ActionDataKey(), data);
    auto* request = cv::New<Game::ServerRequest>();
    request->message = message;
    return request;
}
// Unit 6 in the roster, band 5 (every slot open), 310501 in slots 0-2; null when the roster refuses it.
CharacterUnitModel* SlotUnit()
{
    CharacterUnitModel* unit = CharacterUnitModel::Create(6, 100002, 0, 0, 5, 0);
    if (!UnitRosterManager::get_Instance()->AddUnit(unit, false))
        return nullptr;
    auto* ids = cv::New<cv::List<int32_t>>();
    for (int32_t id : {310501, 310501, 310501, 0})
        ids->Add(id);
    unit->SetSkills(ids);
    return unit;
}
// A fresh request manager and client.
void StartClient()
{
    Game::ServerRequestManager::ResetForTests();
    Game::ServerRequestManager::GetInstance()->SocketEndpoint()->defaultAddress = CV_LIT(u"127.0.0.1:9");
    Game::ServerClient::SetInstance(nullptr);
    gEarlierActions = Game::ServerClient::Instance()->FindPendingByCode(1400)->get_Count();
}

TEST_F(RewardManagerTest, SkillLevelUpChecksCapCounterAndTheProfilesCurrency)
{
    StartClient();
    CharacterUnitModel* unit = CharacterUnitModel::Create(7, 100002, 0, 0, 5, 0);
    ASSERT_TRUE(UnitRosterManager::get_Instance()->AddUnit(unit, false));
    UserProfile* profile = UserProfile::get_Instance();
    ModelTable* store = ModelTable::get_Instance();
    struct Case
    {
        const char* what;
        const char* cap;
        int32_t level, counter;
        int64_t coin;
        bool raised;
        cv::Str message;
    };
    const Case cases[] = {
        {"level 1 needs a counter of 3", "10", 1, 2, 1000, false, CharacterUnitModel::SkillPointsShortMessage()},
        {"and 1000 of the first currency", "10", 1, 3, 999, false, RewardKinds::InsufficientCoinKey()},
        {"exactly enough of both", "10", 1, 3, 1000, true, cv::Str()},
        {"level 9 needs 20 and 100000", "10", 9, 19, 100000, false, CharacterUnitModel::SkillPointsShortMessage()},
        {"level 9 raised", "10", 9, 20, 100000, true, cv::Str()},
        {"level 10 is at the default cap", "10", 10, 99, 1000000, false, CharacterUnitModel::SkillMaxLevelMessage()},
        {"a server cap of 12 raises level 10", "12", 10, 25, 150000, true, cv::Str()},
        {"but level 11 has no cost row", "12", 11, 99, 1000000, false, CharacterUnitModel::SkillMaxLevelMessage()},
        {"a cap that is no number keeps 10", "x", 10, 99, 1000000, false, CharacterUnitModel::SkillMaxLevelMessage()},
    };
    int32_t requests = 0;
    for (const Case& c : cases)
    {
        store->Set(cv::Str("skill_level_max"), cv::Str(c.cap));
        (*unit->data->SkillLevels())[0] = c.level;
        unit->data->skillPoints = c.counter;
        profile->SetCurrencyA(static_cast<int32_t>(c.coin));
        Game::SecurePrefs::SetString(UnitRosterManager::UnitsStoreKey(), cv::EmptyString());
        const int32_t shown = MessageBoxManager::ShownCount();
        EXPECT_EQ(unit->LevelUpSkill(0, nullptr), c.raised) << c.what;
        EXPECT_EQ(profile->GetCurrencyA(), c.coin) << "the balance is only checked";
        const std::vector<SentAction> sent = SentActions();
        if (c.raised)
        {
            ++requests;
            ASSERT_EQ(sent.size(), size_t(requests)) << c.what;
            ASSERT_NE(sent.back().record, nullptr);
            EXPECT_EQ(Line(sent.back().record), "32:7,0") << "the unit key and the slot";
            EXPECT_EQ(MessageBoxManager::ShownCount(), shown);
            EXPECT_NE(StoredUnits(), "") << "the roster saves: " << c.what;
        }
        else
        {
            EXPECT_EQ(sent.size(), size_t(requests)) << c.what;
            EXPECT_EQ(MessageBoxManager::ShownCount(), shown + 1) << c.what;
            EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), Utf8Of(c.message)) << c.what;
            EXPECT_EQ(StoredUnits(), "") << "nothing saved: " << c.what;
        }
    }
    // A closed slot is refused without a message.
    CharacterUnitModel* low = CharacterUnitModel::Create(0, 100002, 0, 0, 1, 0);
    const int32_t shown = MessageBoxManager::ShownCount();
    EXPECT_FALSE(low->LevelUpSkill(3, nullptr));
    EXPECT_EQ(MessageBoxManager::ShownCount(), shown);
}

TEST_F(RewardManagerTest, PaidSlotActionsChangeTheUnitOnlyWithTheServersAnswer)
{
    StartClient();
    CharacterUnitModel* unit = SlotUnit();
    ASSERT_NE(unit, nullptr);
    UserProfile* profile = UserProfile::get_Instance();
    profile->SetCurrencyA(5000);
    profile->SetCurrencyB(150);

    // Level up: at the cap the message and nothing spent or sent.
    (*unit->data->SkillLevels())[1] = 10;
    EXPECT_FALSE(unit->LevelUpSkill(1, nullptr));
    EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), Utf8Of(CharacterUnitModel::SkillMaxLevelMessage()));
    EXPECT_TRUE(SentActions().empty());
    // Level 1 needs 3 skill points and 1000 of currency 1.
    (*unit->data->SkillLevels())[1] = 1;
    unit->data->skillPoints = 2;
    EXPECT_FALSE(unit->LevelUpSkill(1, nullptr));
    EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), Utf8Of(CharacterUnitModel::SkillPointsShortMessage()));
    unit->data->skillPoints = 3;
    int32_t done = 0;
    auto* onDone = cv::Delegate<void()>::FromLambda([&done] { ++done; });
    Game::SecurePrefs::SetString(UnitRosterManager::UnitsStoreKey(), cv::EmptyString());
    ASSERT_TRUE(unit->LevelUpSkill(1, onDone));
    std::vector<SentAction> sent = SentActions();
    ASSERT_EQ(sent.size(), size_t(1));
    ASSERT_NE(sent[0].record, nullptr);
    EXPECT_EQ(sent[0].record->code, 32);
    EXPECT_EQ(Utf8Of(sent[0].record->text1), "6");
    EXPECT_EQ(Utf8Of(sent[0].record->text2), "1");
    EXPECT_NE(StoredUnits(), "") << "the roster saves";
    EXPECT_EQ(unit->GetSkillLevel(1), 1) << "nothing changes before the answer";
    EXPECT_EQ(profile->GetCurrencyA(), 5000);
    EXPECT_EQ(rewards->get_NotifyMode(), 1);
    // A failed answer (and one without its result) shows the failure and changes nothing; result 1
    // raises the level and takes the server's skill points.
    Game::RequestListener* answer = sent[0].request->message->Completed;
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(sent[0].request->message->Failed, nullptr);
    answer->Invoke(SlotAnswer({{"result", 0}, {"skillPoints", 7}}));
    answer->Invoke(SlotAnswer({{"skillPoints", 7}}));
    EXPECT_EQ(Utf8Of(MessageBoxManager::LastKey()), "msg_skill_level_up_failed");
    EXPECT_EQ(unit->GetSkillLevel(1), 1);
    EXPECT_EQ(done, 0);
    answer->Invoke(SlotAnswer({{"result", 1}, {"skillPoints", 7}}));
    EXPECT_EQ(unit->GetSkillLevel(1), 2);
    EXPECT_EQ(unit->data->skillPoints, 7);
    EXPECT_EQ(done, 1);
    EXPECT_TRUE(unit->get_EffectsApplied());

    // Reset: currency 2 must cover 100; the answer sets level 1 whatever its A, and hands A on.
    profile->SetCurrencyB(99);
    EXPECT_FALSE(unit->ResetSkillSlot(1, nullptr));
    EXPECT_EQ(SentActions().size(), size_t(1));
    profile->SetCurrencyB(100);
    int32_t handed = -1;
    auto* onReset = cv::Delegate<void(int32_t)>::FromLambda([&handed](int32_t a) { handed = a; });
    ASSERT_TRUE(unit->ResetSkillSlot(1, onReset));
    sent = SentActions();
    ASSERT_EQ(sent.size(), size_t(2));
    const auto isReset = [](const SentAction& action) { return action.record != nullptr && action.record->code == 85; };
    ASSERT_TRUE(isReset(sent[0]) || isReset(sent[1])) << "action 85 sent";
    Game::RequestListener* resetAnswer = (isReset(sent[0]) ? sent[0] : sent[1]).request->message->Completed;
    ASSERT_NE(resetAnswer, nullptr);
    resetAnswer->Invoke(SlotAnswer({{"result", 4}, {"skillPoints", 11}}));
    EXPECT_EQ(unit->GetSkillLevel(1), 1);
    EXPECT_EQ(unit->data->skillPoints, 11);
    EXPECT_EQ(handed, 4);
    // An answer without its values still resets the slot, and the unit keeps its points.
    (*unit->data->SkillLevels())[1] = 3;
    resetAnswer->Invoke(SlotAnswer({}));
    EXPECT_EQ(unit->GetSkillLevel(1), 1);
    EXPECT_EQ(unit->data->skillPoints, 11);
    EXPECT_FALSE(unit->ResetSkillSlot(3, nullptr)) << "an empty slot";

    // A battle unit of the key is refreshed instead of the model alone.
    Game::BattleUnit* battleUnit = Game::BattleUnitList::get_Instance()->Add(unit, 0, {0, 0});
    battleUnit->key = 6;
    unit->HandleResetAnswer(0, 1, 3, nullptr);
    EXPECT_EQ(battleUnit->refreshCount, 1);

    unit->SetSkillPointsAndResetLevels(12);
    EXPECT_EQ(unit->data->skillPoints, 12);
    for (int32_t slot = 0; slot < 4; ++slot)
        EXPECT_EQ(unit->GetSkillLevel(slot), 1);
}

TEST_F(RewardManagerTest, TheSlotAnswersRecordIsReadAsJsonAndItsValuesAsInts)
{
    StartClient();
    CharacterUnitModel* unit = SlotUnit();
    ASSERT_NE(unit, nullptr);
    profile->SetCurrencyA(5000);
    unit->data->skillPoints = 3;
    int32_t done = 0;
    ASSERT_TRUE(unit->LevelUpSkill(1, cv::Delegate<void()>::FromLambda([&done] { ++done; })));
    std::vector<SentAction> sent = SentActions();
    ASSERT_EQ(sent.size(), size_t(1));
    Game::RequestListener* answer = sent[0].request->message->Completed;
    ASSERT_NE(answer, nullptr);

    const std::string notRead = "The skill level up answer's action record is not read";
    const std::string noInts = "The skill level up answer's outcome or skill points are no ints";
    struct Case
    {
        const char* what;
        const char* data;  // null: no action record in the answer
        std::string log;       // the error line's start; "" for none
        int32_t level, points;
    };
    const Case cases[] = {
        {"no record", nullptr, "The skill level up answer holds no action record.", 1, 3},
        {"not JSON", "{\"text1\":", notRead, 1, 3},
        {"a number where a text goes", "{\"text1\":1,\"text2\":\"7\"}", notRead, 1, 3},
        {"outcome missing", "{\"text2\":\"7\"}", noInts, 1, 3},
        {"points missing", "{\"text1\":\"1\"}", noInts, 1, 3},
        {"a fraction", "{\"text1\":\"1\",\"text2\":\"7.5\"}", noInts, 1, 3},
        {"past 32 bits", "{\"text1\":\"1\",\"text2\":\"3000000000\"}", noInts, 1, 3},
        {"garbage", "{\"text1\":\"one\",\"text2\":\"7\"}", noInts, 1, 3},
        {"outcome 0", "{\"text1\":\"0\",\"text2\":\"7\"}", "", 1, 3},
        {"outcome 1", "{\"code\":32,\"text1\":\"1\",\"text2\":\"-2\"}", "", 2, -2},
    };
    for (const Case& c : cases)
    {
        gLines.clear();
        answer->Invoke(RawSlotAnswer(c.data != nullptr ? cv::Str(c.data).Get() : nullptr));
        EXPECT_EQ(unit->GetSkillLevel(1), c.level) << c.what;
        EXPECT_EQ(unit->data->skillPoints, c.points) << c.what;
        EXPECT_EQ(done, c.level == 2 ? 1 : 0) << c.what;
        EXPECT_EQ(Count(c.log.empty() ? "The skill level up answer" : c.log), c.log.empty() ? 0u : 1u) << c.what;
    }
    // Action data that is no text is refused the same way.
    gLines.clear();
    answer->Invoke(RawSlotAnswer(cv::BoxValue<int32_t>(5)));
    EXPECT_EQ(Count("The skill level up answer holds no action record."), size_t(1));
    EXPECT_EQ(unit->GetSkillLevel(1), 2);
}

}  // namespace RewardManagerTests
