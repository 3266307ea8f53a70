// The result handlers whose stores need the preference store: the session and the profile's
// records, the roster's units and parties, the placed objects and the equipment. Each answer is
// built as the request layer decodes it (records with their values in wire order) and handed to
// the code's default handler; every top-level int32 boxed as an int64 must fail the handler.
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/ServerClock.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Flow/GameSceneManager.h"
#include "Game/Player/CharacterUnitModel.h"
#include "Game/Player/PartyCollection.h"
#include "Game/Player/PlacedObjectManager.h"
#include "Game/Player/PlayerStateManager.h"
#include "Game/Player/ServerResultHandlers.h"
#include "Game/Player/UnitRosterManager.h"
#include "Game/Player/UserProfile.h"
#include "Game/Player/UserProfileData.h"
#include "Game/Server/DataWipe.h"
#include "Game/Server/KeyTextStore.h"
#include "Game/Server/MessageTable.h"
#include "Game/Server/ModelTable.h"
#include "Game/Server/ParameterStore.h"
#include "Game/Player/ServerCacheA.h"
#include "Game/Server/ServerRequestManager.h"
#include "Game/Server/ServerSession.h"
#include "Game/UI/MessageBoxManager.h"
#include "Game/UI/UIManager.h"
#include "Kits/UIKit/UserDefaults.h"
#include "Game/UI/Tests/AnswerVariants.h"

namespace ProfileResultHandlerTests
{
using namespace Game;
using GameTests::WithInt64;
std::string Utf8(cv::Str text) { return Utf8Of(text); }

std::vector<std::string>& Logged()
{
    static std::vector<std::string> lines;
    return lines;
}
void RecordLog(bool, cv::Str line) { Logged().push_back(Utf8(line)); }

System::Object* I(int32_t v) { return cv::BoxValue<int32_t>(v); }
System::Object* L(int64_t v) { return cv::BoxValue<int64_t>(v); }
System::Object* F(float v) { return cv::BoxValue<float>(v); }
System::Object* T(const char* v) { return v == nullptr ? nullptr : cv::Str(v).Get(); }

ServerRecord* Rec(std::initializer_list<System::Object*> values)
{
    auto* record = cv::New<ServerRecord>();
    for (System::Object* v : values)
        record->values->Add(v);
    return record;
}
cv::List<System::Object*>* List(std::initializer_list<System::Object*> items)
{
    auto* list = cv::New<cv::List<System::Object*>>();
    for (System::Object* item : items)
        list->Add(item);
    return list;
}
ResponseBag* Bag(std::initializer_list<std::pair<const char*, System::Object*>> values)
{
    auto* bag = cv::New<ResponseBag>();
    for (const auto& [key, value] : values)
        bag->Set(cv::Str(key), value);
    return bag;
}

// Runs the code's default handler on the answer; false when it failed.
bool Handle(int32_t code, ResponseBag* answer, ParamBag* params = nullptr)
{
    auto* message = cv::New<ServerMessage>(code, nullptr);
    message->resultBag = answer;
    message->Params = params != nullptr ? params : cv::New<ParamBag>();
    try
    {
        ServerResultHandlers::DefaultHandler(code)->Invoke(1, message);
        return true;
    }
    catch (System::Exception*)
    {
        return false;
    }
}


class ProfileResultTest : public BindingsTest
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        char pattern[] = "/tmp/profile-results-XXXXXX";
        m_Folder = mkdtemp(pattern);
        GameLog::SetSink(&RecordLog);
        Logged().clear();
        VexraEngine::PlayerPrefs::Save();
        uikit::UserDefaults::ConfigureStandard(m_Folder, "com.example.game", 0, nullptr, nullptr);
        SecurePrefs::ResetKeyPrefix();
        ResetSingletonsForTests();
        KeyTextStore::ResetForTests();
        ServerRequestManager::ResetForTests();
        GameSceneManager::SetInstance(cv::New<GameSceneManager>());
        ServerClock::SetServerTime(System::DateTime(2026, 3, 29, 1, 0, 0));
        UserProfile* profile = UserProfile::get_Instance();
        profile->Reset();
        profile->loaded = true;
        profile->readyFlag = true;
        profile->levelInfo->record->ProgressStep = 1;
        profile->levelInfo->CapacityA = 50;
        UnitRosterManager::get_Instance()->InitNewPlayer();
    }
    void TearDown() override
    {
        GameSceneManager::SetInstance(nullptr);
        ServerClock::ResetForTests();
        GameLog::SetSink(nullptr);
        ResetSingletonsForTests();
        KeyTextStore::ResetForTests();
        ServerRequestManager::ResetForTests();
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        std::filesystem::remove_all(m_Folder);
        BindingsTest::TearDown();
    }
    static void ExpectInt64Fails(int32_t code, ResponseBag* bag)
    {
        for (int32_t i = 0; i < bag->get_Count(); ++i)
        {
            System::Object* value = bag->entries->values->get_Item(i);
            if (value == nullptr || value->GetClass() != cv::TypeOf<int32_t>())
                continue;
            const cv::Str key(bag->entries->keys->get_Item(i));
            EXPECT_FALSE(Handle(code, WithInt64(bag, key))) << code << " " << Utf8(key);
        }
    }
    std::string m_Folder;
};

ServerRecord* UnitRecord(int64_t key, int32_t characterId, int32_t level)
{
    return Rec({L(key), I(0), I(characterId), I(0), I(level), I(10), I(11), I(0), I(1), I(1), I(0), I(0), I(0), I(0), I(0),
                T("[1,2,1,1]"), I(0), I(0), L(0), I(0), T(""), T("[]"), L(0)});
}

TEST_F(ProfileResultTest, EachProfileCodesAnswerHasItsEffectAndItsInt64BoxedIntsFailTheHandler)
{
    UserProfile* profile = UserProfile::get_Instance();
    const int64_t y = 1774745000;  // 2026-03-29 00:43:20 UTC
    struct Case
    {
        int32_t code;
        ResponseBag* answer;
        std::function<void()> check;
    };
    const std::vector<Case> cases = {
        {1101, Bag({{"stampValue", L(INT64_C(9000000001))}, {"nameText", T("token-a")}, {"nameNumber", I(3)}}),
         [] {
             EXPECT_EQ(ServerSession::get_Instance()->GetPlayerId(), INT64_C(9000000001));
             EXPECT_EQ(Utf8(ServerSession::get_Instance()->accessToken), "token-a");
             EXPECT_EQ(Utf8(DataWipe::GetPlayerIdText()), "9000000001");
         }},
        {1204,
         Bag({{"mainLongArg", L(0)}, {"f1204r", L(0)}, {"f1204s", List({UnitRecord(501, 100002, 4), UnitRecord(502, 100003, 2)})},
              {"f1204t", List({Rec({L(77), I(140005), I(0), I(1)})})}}),
         [] {
             UnitRosterManager* roster = UnitRosterManager::get_Instance();
             CharacterUnitModel* unit = roster->TryGet(501);
             ASSERT_NE(unit, nullptr);
             EXPECT_EQ(unit->get_UnitData()->get_Level(), 4);
             EXPECT_NE(roster->TryGet(502), nullptr);
         }},
        {1205, Bag({{"f1205a", I(0)}, {"f1205b", I(0)}, {"f1205f", List({Rec({I(1), I(1), T("[501,0,0,0,0]")})})}}),
         [] {
             UnitParty* party = UnitRosterManager::get_Instance()->FindParty(1, 1);
             ASSERT_NE(party, nullptr);
             EXPECT_EQ(party->get_Data()->members->get_Item(0), 501);
         }},
        {1206,
         Bag({{"selectA", I(0)}, {"selectB", I(0)}, {"mainArg", I(0)},
              {"f1206a", List({Rec({I(30), I(4), I(5), I(6), I(7), I(8), I(0), I(0)})})}, {"f1206b", List({Rec({I(2), I(100002), I(3)})})}}),
         [] {
             int32_t value = 0;
             EXPECT_TRUE(ServerCacheA::get_Instance()->values->TryGetValue(30, value));
             EXPECT_EQ(value, 4);
         }},
        {1207,
         Bag({{"mainLongArg", L(0)}, {"modeNumber", I(0)}, {"secondLongArg", L(0)},
              {"f1207g", List({Rec({L(INT64_C(40000000000000001)), I(1), I(210001), I(2), L(y), L(0), I(1), I(2), I(3), I(4), I(5), I(0), I(0), I(0), T("[0]")})})}}),
         [] { EXPECT_TRUE(UserStorage::get_Instance()->ContainsUid(1, INT64_C(40000000000000001))); }},
        {1212, Bag({{"mainArg", I(0)}, {"entryId", L(66)}, {"f1212a", T(nullptr)}, {"f1212b", T(nullptr)}, {"f1212c", T("[5,6]")}}),
         [&] {
             ASSERT_NE(profile->slotHolder, nullptr);
             EXPECT_EQ(profile->slotHolder->sourceId, 66);
             EXPECT_EQ(profile->slotHolder->idList->get_Count(), 2);
         }},
        {1213, Bag({{"mainArg", I(2)}, {"selectB", I(0)}, {"f1213f", List({Rec({I(5), I(9)}), Rec({I(6), I(1)})})}}),
         [&] { EXPECT_EQ(profile->GetGroupCount(2), 2); }},
        {1214,
         Bag({{"mainArg", I(0)}, {"f1214a", List({Rec({I(3), T(""), T(""), T("")})})},
              {"f1214b", List({Rec({I(31), I(3), T(""), I(0), T(""), T(""), I(0)}), Rec({I(32), I(4), T(""), I(0), T(""), T(""), I(0)})})},
              {"f1214c", List({Rec({I(8), T("2026-03-29 00:00:00"), T("2026-03-30 00:00:00"), T("")})})}}),
         [&] {
             EXPECT_EQ(UIManager::GetInstance()->CountOf(UIManager::kStartBanner), 1);
             ASSERT_NE(profile->GetRecordList(3), nullptr);
             EXPECT_EQ(profile->GetRecordList(3)->get_Count(), 1);
         }},
        {1215, Bag({{"mainArg", I(0)}, {"f1215e", List({Rec({L(12), I(34), T(""), I(1), T(""), L(0), I(0)})})}}),
         [&] {
             ASSERT_NE(profile->keyedValues, nullptr);
             EXPECT_EQ(profile->keyedValues->get_Item(0)->key, 12);
             EXPECT_EQ(profile->keyedValues->get_Item(0)->mark, 1);
         }},
        {1216,
         Bag({{"mainArg", I(0)}, {"selectC", I(7)}, {"f1216a", I(50)}, {"f1216b", I(1)}, {"f1216c", Rec({I(7), T(""), I(0), F(1.5f), T("")})},
              {"f1216d", List({Rec({L(1), L(0), T("c1"), T(""), I(10), T(""), L(0)})})},
              {"f1216e", List({Rec({L(2), L(0), T("d1"), T(""), I(20), T(""), L(0)}), Rec({L(3), L(0), T("d2"), T(""), I(30), T(""), L(0)})})}}),
         [&] {
             EXPECT_EQ(profile->spareListA->get_Count(), 1);
             EXPECT_EQ(profile->spareListB->get_Count(), 2);
             EXPECT_FLOAT_EQ(cv::As<CurrentRecord>(profile->spareRecord)->value, 1.5f);
         }},
        {1220, Bag({{"selectB", I(0)}, {"f1220a", List({Rec({I(4), I(1), I(2), L(0), L(0), T("")})})}}),
         [&] { EXPECT_EQ(profile->eventProgress->get_Count(), 1); }},
        {1302, Bag({{"leadNumber", I(3)}, {"firstText", T("5")}, {"secondText", T(std::to_string(y).c_str())}, {"thirdText", T("")}}),
         [&] { EXPECT_EQ(profile->levelInfo->record->DateStamp, ServerClockState::FromUnixMillis(y * 1000)); }},
        {1316, Bag({{"leadNumber", I(2)}, {"selectC", I(7)}, {"firstText", T("2")}, {"secondText", T("99")}, {"thirdText", T("")}}),
         [&] { EXPECT_EQ(cv::As<KeyedEntry>(profile->spareListB->get_Item(0))->value, 99); }},
        {1401,
         Bag({{"mainArg", I(0)}, {"mainLongArg", L(0)},
              {"f1401a", Rec({L(900), I(0), I(0), I(0), T("Ayla"), T("K"),
                              T(R"([{"key":71,"characterId":100000,"level":3,"band":2,"classId":101002,"skillIds":"[1,2,3,4]","skillLevels":"[2,2,1,1]"},)"
                                R"({"key":72,"characterId":9,"level":3}])"),
                              T(""), T(""), T(""), T("")})}}),
         [] {
             PlayerStateManager* state = PlayerStateManager::get_Instance();
             ASSERT_EQ(state->GetUnitCount(), 1) << "the unknown character is left out";
             CharacterUnitModel* model = state->TakeUnitModel(0);
             ASSERT_NE(model, nullptr);
             EXPECT_TRUE(model->get_Flag());
             EXPECT_EQ(state->TakeUnitModel(1), nullptr);
             EXPECT_EQ(state->builtUnits->get_Count(), 1);
             EXPECT_EQ(state->currentPlayer->classOverrides->get_Item(0), 101002);
         }},
    };
    for (const Case& c : cases)
    {
        Logged().clear();
        ASSERT_TRUE(Handle(c.code, c.answer)) << c.code << (Logged().empty() ? "" : " " + Logged().back());
        c.check();
        ExpectInt64Fails(c.code, c.answer);
    }
}

// Each reported event grants what its kind in the event table says: the two bonus kinds set the
// level bonuses from the tunables (defaults 5, 5, 5, 5, 10) and recompute the capacities, the two
// flag kinds set a flag and recompute nothing; unknown events and other kinds change nothing.
TEST_F(ProfileResultTest, EventProgressGrantsWhatEachEventsKindSays)
{
    ASSERT_EQ(MasterDataRegistry::get_Instance()->get_EventTable()->MergeAllJson(
                  CV_LIT(u"[{\"id\":7001,\"no\":1,\"key1\":\"event_bonus_first\"},"
                         u"{\"id\":7002,\"no\":2,\"key1\":\"event_bonus_second\"},"
                         u"{\"id\":7003,\"no\":3,\"key1\":\"event_flag_1\"},"
                         u"{\"id\":7004,\"no\":4,\"key1\":\"event_flag_2\"},"
                         u"{\"id\":7005,\"no\":5,\"key1\":\"Event_Bonus_First\"},"
                         u"{\"id\":7006,\"no\":6}]")),
              6);
    struct Case
    {
        const char* what;
        int32_t subjectId;
        std::vector<int32_t> events;
        bool tuned;
        int32_t c1, b1, c2, b2, a;
        bool flag1, flag2, recomputed;
    };
    const Case cases[] = {
        {"first bonus kind", 0, {7001}, false, 5, 5, 0, 0, 0, false, false, true},
        {"second bonus kind", 0, {7002}, false, 0, 0, 5, 5, 10, false, false, true},
        {"the two flags", 0, {7003, 7004}, false, 0, 0, 0, 0, 0, true, true, false},
        {"a flag beside a bonus", 0, {7004, 7001}, false, 5, 5, 0, 0, 0, false, true, true},
        {"merged under a subject", 7002, {7002}, false, 0, 0, 5, 5, 10, false, false, true},
        {"kind texts compare exactly", 0, {7005, 7006}, false, 0, 0, 0, 0, 0, false, false, false},
        {"an event the table does not hold", 0, {9999}, false, 0, 0, 0, 0, 0, false, false, false},
        {"an empty list", 0, {}, false, 0, 0, 0, 0, 0, false, false, false},
        {"tunables set by the server", 0, {7001, 7002}, true, 7, 8, 9, 11, 12, false, false, true},
    };
    for (const Case& c : cases)
    {
        ModelTable* tunables = ModelTable::get_Instance();
        const char* values[] = {"7", "8", "9", "11", "12"};
        const char* keys[] = {"event_bonus_c1", "event_bonus_b1", "event_bonus_c2", "event_bonus_b2", "event_bonus_a"};
        for (int32_t i = 0; c.tuned && i < 5; ++i)
            tunables->Set(cv::Str(keys[i]), cv::Str(values[i]));
        PlayerLevelInfo* info = UserProfile::get_Instance()->levelInfo;
        info->bonusC1 = info->bonusB1 = info->bonusC2 = info->bonusB2 = info->bonusA = 0;
        info->flag1 = info->flag2 = false;
        info->CapacityA = info->CapacityB = info->CapacityC = -1;
        auto* list = cv::New<cv::List<System::Object*>>();
        for (int32_t id : c.events)
            list->Add(Rec({I(id), I(1), I(0), L(0), L(0), T("")}));
        ASSERT_TRUE(Handle(1220, Bag({{"selectB", I(c.subjectId)}, {"f1220a", list}}))) << c.what;
        EXPECT_EQ(info->bonusC1, c.c1) << c.what;
        EXPECT_EQ(info->bonusB1, c.b1) << c.what;
        EXPECT_EQ(info->bonusC2, c.c2) << c.what;
        EXPECT_EQ(info->bonusB2, c.b2) << c.what;
        EXPECT_EQ(info->bonusA, c.a) << c.what;
        EXPECT_EQ(info->flag1, c.flag1) << c.what;
        EXPECT_EQ(info->flag2, c.flag2) << c.what;
        const int32_t after[] = {info->CapacityA, info->CapacityB, info->CapacityC};
        info->Recompute();
        const int32_t recomputed[] = {info->CapacityA, info->CapacityB, info->CapacityC};
        for (int32_t i = 0; i < 3; ++i)
            EXPECT_EQ(after[i], c.recomputed ? recomputed[i] : -1) << c.what << ", capacity " << i;
    }
}

TEST_F(ProfileResultTest, TheAccountCheckAnswersByItsResultCode)
{
    struct Case
    {
        int32_t code;
        bool flagC, ready;
        int32_t starts, titles;
        bool wiped;
        int32_t boxes;
    };
    const Case cases[] = {
        {1000, true, false, 0, 0, false, 0}, {1001, false, true, 1, 0, false, 0}, {2001, false, true, 0, 1, true, 0},
        {2002, false, true, 0, 0, false, 1}, {2003, false, true, 0, 1, false, 0}, {1234, false, true, 0, 0, false, 0},
    };
    for (const Case& c : cases)
    {
        GameSceneManager::SetInstance(cv::New<GameSceneManager>());
        UserProfile* profile = UserProfile::get_Instance();
        profile->flagC = false;
        profile->readyFlag = true;
        profile->flagB = true;
        profile->levelInfo->record->ProgressStep = 2;
        const int32_t shown = MessageBoxManager::ShownCount();
        ASSERT_TRUE(Handle(1103, Bag({{"f1103a", I(c.code)}, {"f1103b", T("")}, {"f1103c", T("")}, {"f1103d", T("")}}))) << c.code;
        GameSceneManager* scenes = GameSceneManager::GetInstance();
        EXPECT_EQ(profile->flagC, c.flagC) << c.code;
        EXPECT_EQ(profile->readyFlag, c.ready) << c.code;
        EXPECT_EQ(scenes->flowStarts, c.starts) << c.code;
        EXPECT_EQ(scenes->titleReturns, c.titles) << c.code;
        EXPECT_EQ(scenes->lastTitleWipe, c.wiped) << c.code;
        EXPECT_EQ(MessageBoxManager::ShownCount() - shown, c.boxes) << c.code;
        EXPECT_EQ(profile->GetProgressStep(), c.code == 1001 ? 3 : 2) << c.code;
    }
    MessageBoxManager::LastDialog()->onConfirm->Invoke();
    EXPECT_EQ(GameSceneManager::GetInstance()->errorBoxesClosed, 1);
}

TEST_F(ProfileResultTest, ModesAndKindsThatChangeNothingAndFailuresThatKeepEarlierWrites)
{
    UserProfile* profile = UserProfile::get_Instance();
    auto group = List({Rec({I(5), I(9)})});
    for (int32_t mode : {3, 4, 7})
    {
        ASSERT_TRUE(Handle(1213, Bag({{"mainArg", I(mode)}, {"selectB", I(5)}, {"f1213f", group}}))) << mode;
        EXPECT_EQ(profile->GetGroupCount(1), 0) << mode;
        EXPECT_EQ(profile->GetGroupCount(2), 0) << mode;
        EXPECT_EQ(profile->groupEntryCount, 0) << mode;
    }
    ASSERT_TRUE(Handle(1213, Bag({{"mainArg", I(5)}, {"selectB", I(0)}, {"f1213f", List({})}})));
    EXPECT_EQ(profile->groupEntryCount, 0);

    // 1302 kind 3 with equal values, a zero, or a count of seconds past year 9999 leaves the stamp.
    const System::DateTime stamp = profile->levelInfo->record->DateStamp;
    for (const char* b : {"5", "0", "999999999999999"})
    {
        ASSERT_TRUE(Handle(1302, Bag({{"leadNumber", I(3)}, {"firstText", T("5")}, {"secondText", T(b)}, {"thirdText", T("")}}))) << b;
        EXPECT_EQ(profile->levelInfo->record->DateStamp, stamp) << b;
    }
    // 1316 kind 1 without a current record fails.
    profile->spareRecord = nullptr;
    EXPECT_FALSE(Handle(1316, Bag({{"leadNumber", I(1)}, {"selectC", I(7)}, {"firstText", T("")}, {"secondText", T("2.5")}, {"thirdText", T("")}})));

    // 1214: garbage dates are logged and skipped (the banner stops); a mode-0 answer without its
    // schedules fails after the banner step, which stays done.
    Logged().clear();
    ASSERT_TRUE(Handle(1214, Bag({{"mainArg", I(1)}, {"f1214a", nullptr}, {"f1214b", nullptr},
                               {"f1214c", List({Rec({I(8), T("yesterday"), T("2026-13-45 99:00"), T("")})})}})));
    EXPECT_EQ(UIManager::GetInstance()->CountOf(UIManager::kStopBanner), 1);
    EXPECT_EQ(UIManager::GetInstance()->CountOf(UIManager::kStartBanner), 0);
    ASSERT_FALSE(Logged().empty());
    EXPECT_NE(Logged().front().find("is skipped"), std::string::npos) << Logged().front();
    EXPECT_FALSE(Handle(1214, Bag({{"mainArg", I(0)}, {"f1214a", nullptr}, {"f1214b", nullptr},
                                {"f1214c", List({Rec({I(8), T("2026-03-29 00:00:00"), T("2026-03-30 00:00:00"), T("")})})}})));
    EXPECT_EQ(UIManager::GetInstance()->CountOf(UIManager::kStartBanner), 1) << "the banner started before the failure";
    // The banner limit of 4 stops it without looking at the dates.
    ParameterStore::Set(CV_LIT(u"banner_limit"), I(4));
    ASSERT_TRUE(Handle(1214, Bag({{"mainArg", I(1)}, {"f1214a", nullptr}, {"f1214b", nullptr},
                               {"f1214c", List({Rec({I(8), T("2026-03-29 00:00:00"), T("2026-03-30 00:00:00"), T("")})})}})));
    EXPECT_EQ(UIManager::GetInstance()->CountOf(UIManager::kStopBanner), 2);

    // 1204 from another owner changes nothing; with the merge stamp a unit is updated in place.
    ASSERT_TRUE(Handle(1204, Bag({{"mainLongArg", L(3)}, {"f1204r", L(0)}, {"f1204s", List({UnitRecord(601, 100002, 4)})}})));
    EXPECT_EQ(UnitRosterManager::get_Instance()->TryGet(601), nullptr);
    ASSERT_TRUE(Handle(1204, Bag({{"mainLongArg", L(0)}, {"f1204r", L(1)}, {"f1204s", List({UnitRecord(601, 100002, 4)})}})));
    ASSERT_TRUE(Handle(1204, Bag({{"mainLongArg", L(0)}, {"f1204r", L(1)}, {"f1204s", List({UnitRecord(601, 100002, 6)})}})));
    ASSERT_NE(UnitRosterManager::get_Instance()->TryGet(601), nullptr);
    EXPECT_EQ(UnitRosterManager::get_Instance()->TryGet(601)->get_UnitData()->get_Level(), 6);
    EXPECT_FALSE(Handle(1204, Bag({{"mainLongArg", L(0)}, {"f1204r", L(0)}})) ) << "the unit list is required";
}
}  // namespace ProfileResultHandlerTests
