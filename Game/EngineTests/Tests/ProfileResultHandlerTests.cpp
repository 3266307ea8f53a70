// The result handlers whose stores need the preference store: the session and the profile's
// records, the roster's units and parties, the placed objects and the equipment. Each request goes
// through the call gate to the tests' loopback game server, whose answer bytes the request layer
// reads and hands to the code's default handler; every top-level int32 of the answer it read,
// boxed as an int64 instead, must fail the handler (the wire cannot say that, so those variants of
// the read answer are handed to the handler directly).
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
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Player/Profile/DailyRecords.h"
#include "Game/Player/Stores/ItemInventory.h"
#include "Game/Player/Roster/PartyCollection.h"
#include "Game/Player/Units/PlacedObjectManager.h"
#include "Game/Player/Profile/PlayerStateManager.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Roster/UnitRosterManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/Server/Session/DataWipe.h"
#include "Game/Server/Stores/KeyTextStore.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Player/Units/CharacterBondManager.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Session/ServerSession.h"
#include "Game/UI/MessageBoxes/MessageBoxManager.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/UIKit/UserDefaults.h"
#include "Game/Common/Tests/ServerReplyWriter.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Player/Stores/AreaRewardProgress.h"
#include "Game/Player/Stores/GiftBox.h"
#include "Game/Server/Records/DataResponseRecords.h"
#include "Game/Server/Records/KeyedUpload.h"
#include "Game/Server/Messages/ServerRecordList.h"
#include "Game/Server/Tests/AnswerFixture.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Server/Tests/LoopbackSession.h"
#include "Game/UI/Tests/AnswerVariants.h"
#include "Game/UI/Units/UnitEquipmentTab.h"

namespace ProfileResultHandlerTests
{
using namespace Game;
using GameTests::WithInt64;
std::string Utf8(cv::Str text) { return Utf8Of(text); }
using GameTests::LogText;
using GameTests::ReplyWriter;

System::Object* I(int32_t v) { return cv::BoxValue<int32_t>(v); }

// Runs the code's default handler on the answer; false when it failed.
bool Handle(int32_t code, ResponseBag* answer)
{
    auto* message = cv::New<ServerMessage>(code, nullptr);
    message->resultBag = answer;
    message->Params = cv::New<ParamBag>();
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

// What the last exchange's callbacks saw: whether the answer completed (a failed handler skips
// the completion callback), and the answer the request layer read (kept in scanned memory).
struct Answered
{
    bool completed = false;
    bool failed = false;
    ResponseBag* bag = nullptr;
};
Answered& Outcome() { return cv::Statics<Answered>(); }
std::vector<std::string> gClientLines;
void RecordClientLine(cv::Str line) { gClientLines.push_back(Utf8(line)); }

ParamBag* Params(std::initializer_list<std::pair<const char*, System::Object*>> values)
{
    auto* bag = cv::New<ParamBag>();
    for (const auto& [key, value] : values)
        bag->Set(cv::Str(key), value);
    return bag;
}

class ProfileResultTest : public BindingsTest, public GameTests::LoopbackSession
{
protected:
    void SetUp() override
    {
        BindingsTest::SetUp();
        char pattern[] = "/tmp/profile-results-XXXXXX";
        m_Folder = mkdtemp(pattern);
        VexraEngine::PlayerPrefs::Save();
        uikit::UserDefaults::ConfigureStandard(m_Folder, "com.example.game", 0, nullptr, nullptr);
        SecurePrefs::ResetKeyPrefix();
        ResetSingletonsForTests();
        KeyTextStore::ResetForTests();
        gClientLines.clear();
        MessageFactory::SetScriptAssembly("Game.dll");
        StartSession(&RecordClientLine);
        // On a game object of its own, as the game makes it: the timed rewards' event count runs
        // its routine on it (1214).
        m_Scenes = cv::New<VexraEngine::GameObject>();
        VexraEngine::GameObject::Internal_CreateGameObject(m_Scenes.Get(), CV_LIT(u"Scenes"));
        GameSceneManager::SetInstance(m_Scenes->AddComponent<GameSceneManager>());
        ServerClock::SetServerTime(System::DateTime(2026, 3, 29, 1, 0, 0));
        UserProfile* profile = UserProfile::get_Instance();
        profile->Reset();
        profile->loaded = true;
        profile->readyFlag = true;
        profile->levelInfo->record->ProgressStep = 1;
        profile->levelInfo->CapacityA = 50;
        UnitRosterManager::get_Instance()->InitNewPlayer();
        ServerRequestManager::GetInstance()->playerStateReady = true;
        ASSERT_TRUE(m_Client->EnsureConnection());
        m_Client->connection->Connect();
        ASSERT_TRUE(m_Client->IsConnected());
    }
    void TearDown() override
    {
        GameSceneManager::SetInstance(nullptr);
        if (!m_Scenes.IsNull())
            VexraEngine::Object::DestroyImmediate(m_Scenes.Get());
        StopSession();
        ServerClock::ResetForTests();
        ResetSingletonsForTests();
        KeyTextStore::ResetForTests();
        ServerRequestManager::ResetForTests();
        uikit::UserDefaults::ConfigureStandard("", "", 0, nullptr, nullptr);
        std::filesystem::remove_all(m_Folder);
        BindingsTest::TearDown();
    }
    // Sends the code through the call gate with the answer the server gives it and runs frames
    // until the answer was handled; whether it completed.
    bool Exchange(int32_t code, const std::string& answer, ParamBag* params = nullptr, bool refused = false)
    {
        m_Server->SetPayload(code, answer);
        Outcome() = Answered();
        const size_t before = m_Server->SeenCount();
        auto* completed = RequestListener::FromLambda([](ServerRequest* r) {
            Outcome().completed = true;
            Outcome().bag = cv::As<ResponseBag>(r->get_Result());
        });
        auto* failed = RequestListener::FromLambda([](ServerRequest*) { Outcome().failed = true; });
        EXPECT_TRUE(ServerCallGate::Send(code, params != nullptr ? params : cv::New<ParamBag>(), true, completed, failed,
                                         nullptr))
            << code;
        EXPECT_TRUE(PumpUntil([&] { return m_Server->SeenCount() > before && m_Client->PendingCount() == 0; }))
            << code << "\n" << LogText();
        EXPECT_EQ(Outcome().failed, refused) << code << (refused ? ": the answer is refused" : ": the server answered");
        EXPECT_EQ(LogText().find("ended early"), std::string::npos) << code << ": an answer of the right shape\n" << LogText();
        return Outcome().completed;
    }
    static void ExpectInt64Fails(int32_t code, ResponseBag* bag)
    {
        ASSERT_NE(bag, nullptr) << code;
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
    cv::Ref<VexraEngine::GameObject> m_Scenes;
};

// A unit of the roster's answers as a part: its key, character and level, the other values fixed.
ReplyWriter& UnitPart(ReplyWriter& w, int64_t key, int32_t characterId, int32_t level)
{
    w.BeginPart().Int64(key).Int32(0).Int32(characterId).Int32(0).Int32(level).Int32(10).Int32(11).Int32(0).Int32(1).Int32(1);
    for (int32_t i = 0; i < 5; ++i)
        w.Int32(0);
    return w.Text("[1,2,1,1]").Int32(0).Int32(0).Int64(0).Int32(0).Text("").Text("[]").Int64(0).EndPart();
}

// A 1204 answer: the owner, the merge stamp, the units (key, character, level) and the owned
// presets (none unless asked for: one of preset 140005).
std::string UnitsAnswer(int64_t owner, int64_t stamp, const std::vector<std::tuple<int64_t, int32_t, int32_t>>& units,
                        bool withPreset = false)
{
    ReplyWriter w;
    w.Int64(owner).Int64(stamp).Int32(static_cast<int32_t>(units.size()));
    for (const auto& [key, characterId, level] : units)
        UnitPart(w, key, characterId, level);
    w.Int32(withPreset ? 1 : 0);
    if (withPreset)
        w.BeginPart().Int64(77).Int32(140005).Int32(0).Int32(1).EndPart();
    return w.Get();
}

// A 1214 answer: the mode, its schedules, their entries and one timed-reward period with its two
// dates (step 8, four coin rewards).
std::string BannersAnswer(int32_t mode, bool withSchedules, const char* start, const char* end)
{
    ReplyWriter w;
    w.Int32(mode);
    if (withSchedules)
        w.Int32(1).BeginPart().Int32(3).Text("").Text("").Text("").EndPart().Int32(2);
    else
        w.Int32(0).Int32(0);
    for (int32_t id : {31, 32})
        if (withSchedules)
            w.BeginPart().Int32(id).Int32(id - 28).Text("").Int32(0).Text("").Text("").Int32(0).EndPart();
    w.Int32(1).BeginPart().Int32(1).Text("").Text(start).Text(end).Int32(8);
    for (int32_t i = 0; i < 4; ++i)
        w.Text("coin").Text("").Int32(100);
    return w.EndPart().Get();
}

// A 1220 answer: the subject and the reported events, each with value 1.
std::string EventsAnswer(int32_t subject, const std::vector<int32_t>& events)
{
    ReplyWriter w;
    w.Int32(subject).Int32(static_cast<int32_t>(events.size()));
    for (int32_t id : events)
        w.BeginPart().Int32(id).Int32(1).Int32(0).Int64(0).Int64(0).Text("").EndPart();
    return w.Get();
}

// A copy of the answer read with the value under the key replaced.
ResponseBag* WithValue(ResponseBag* bag, const char* key, System::Object* value)
{
    auto* copy = cv::New<ResponseBag>();
    for (int32_t i = 0; i < bag->get_Count(); ++i)
        copy->Set(cv::Str(bag->entries->keys->get_Item(i)), bag->entries->values->get_Item(i));
    copy->Set(cv::Str(key), value);
    return copy;
}

TEST_F(ProfileResultTest, EachProfileCodesAnswerHasItsEffectAndItsInt64BoxedIntsFailTheHandler)
{
    UserProfile* profile = UserProfile::get_Instance();
    const int64_t y = 1774745000;  // 2026-03-29 00:43:20 UTC
    const std::string players =
        R"([{"key":71,"characterId":100000,"level":3,"band":2,"classId":101002,"skillIds":"[1,2,3,4]","skillLevels":"[2,2,1,1]"},)"
        R"({"key":72,"characterId":9,"level":3}])";
    struct Case
    {
        int32_t code;
        std::string answer;
        std::function<void()> check;
        ParamBag* params = nullptr;
    };
    const std::vector<Case> cases = {
        {1101, ReplyWriter().Int64(INT64_C(9000000001)).Text("token-a").Int32(3).Get(),
         [] {
             EXPECT_EQ(ServerSession::get_Instance()->GetPlayerId(), INT64_C(9000000001));
             EXPECT_EQ(Utf8(ServerSession::get_Instance()->accessToken), "token-a");
             EXPECT_EQ(Utf8(DataWipe::GetPlayerIdText()), "9000000001");
         },
         Params({{"nameNumber", I(3)}})},
        {1204, UnitsAnswer(0, 0, {{501, 100002, 4}, {502, 100003, 2}}, true),
         [] {
             UnitRosterManager* roster = UnitRosterManager::get_Instance();
             CharacterUnitModel* unit = roster->TryGet(501);
             ASSERT_NE(unit, nullptr);
             EXPECT_EQ(unit->get_UnitData()->get_Level(), 4);
             EXPECT_NE(roster->TryGet(502), nullptr);
         }},
        {1205, ReplyWriter().Int32(0).Int32(0).Int32(1).BeginPart().Int32(1).Int32(1).Text("[501,0,0,0,0]").EndPart().Get(),
         [] {
             UnitParty* party = UnitRosterManager::get_Instance()->FindParty(1, 1);
             ASSERT_NE(party, nullptr);
             EXPECT_EQ(party->get_Data()->members->get_Item(0), 501);
         }},
        {1206,
         ReplyWriter().Int32(0).Int32(0).Int32(0).Int32(1).BeginPart().Int32(30).Int32(4).Int32(5).Int32(6).Int32(7).Int32(8)
             .Int32(0).Int32(0).EndPart().Int32(1).BeginPart().Int32(2).Int32(100002).Int32(3).EndPart().Get(),
         [] {
             CharacterBondManager* bonds = CharacterBondManager::get_Instance();
             EXPECT_EQ(bonds->GetBondPoints(30), 4);
             EXPECT_EQ(bonds->GetStageValue(30), 5);
             EXPECT_EQ(bonds->GetValueC(30), 8);
         }},
        {1207,
         ReplyWriter().Int64(0).Int32(0).Int64(0).Int32(1).BeginPart().Int64(INT64_C(40000000000000001)).Int32(1).Int32(210001)
             .Int32(2).Int64(y).Int64(0).Int32(1).Int32(2).Int32(3).Int32(4).Int32(5).Int32(0).Int32(0).Int32(0).Text("[0]")
             .EndPart().Get(),
         [] { EXPECT_TRUE(UserStorage::get_Instance()->ContainsUid(1, INT64_C(40000000000000001))); }},
        {1212, ReplyWriter().Int32(0).Int64(66).Text("").Text("").Text("[5,6]").Get(),
         [&] {
             ASSERT_NE(profile->slotHolder, nullptr);
             EXPECT_EQ(profile->slotHolder->sourceId, 66);
             EXPECT_EQ(profile->slotHolder->idList->get_Count(), 2);
         }},
        {1213,
         [] {
             ReplyWriter w;
             w.Int32(2).Int32(0).Int32(2);
             for (auto [number, value] : {std::pair{5, 9}, std::pair{6, 1}})
             {
                 w.BeginPart().Int32(number).Int32(value);
                 for (int32_t i = 0; i < 5; ++i)
                     w.Int32(0);
                 w.Text("").Text("").Int32(0).EndPart();
             }
             return w.Get();
         }(),
         [&] { EXPECT_EQ(profile->GetGroupCount(2), 2); }},
        {1214, BannersAnswer(0, true, "2026-03-29 00:00:00", "2026-03-30 00:00:00"),
         [&] {
             EXPECT_EQ(UIManager::GetInstance()->CountOf(UIManager::kStartBanner), 1);
             ASSERT_NE(profile->GetRecordList(3), nullptr);
             EXPECT_EQ(profile->GetRecordList(3)->get_Count(), 1);
         }},
        {1215, ReplyWriter().Int32(0).Int32(1).BeginPart().Int64(12).Int32(34).Text("").Int32(1).Text("").Int64(0).Int32(0).EndPart().Get(),
         [&] {
             ASSERT_NE(profile->keyedValues, nullptr);
             EXPECT_EQ(profile->keyedValues->get_Item(0)->key, 12);
             EXPECT_EQ(profile->keyedValues->get_Item(0)->mark, 1);
         }},
        {1216,
         ReplyWriter().Int32(0).Int32(7).Int32(50).Int32(1).Text("").Int32(0).Single(1.5f).Text("").Int32(1)
             .BeginPart().Int64(1).Int64(0).Text("c1").Text("").Int32(10).Text("").Int64(0).EndPart().Int32(2)
             .BeginPart().Int64(2).Int64(0).Text("d1").Text("").Int32(20).Text("").Int64(0).EndPart()
             .BeginPart().Int64(3).Int64(0).Text("d2").Text("").Int32(30).Text("").Int64(0).EndPart().Get(),
         [&] {
             EXPECT_EQ(profile->spareListA->get_Count(), 1);
             EXPECT_EQ(profile->spareListB->get_Count(), 2);
             EXPECT_FLOAT_EQ(cv::As<CurrentRecord>(profile->spareRecord)->value, 1.5f);
         }},
        {1220, ReplyWriter().Int32(0).Int32(1).BeginPart().Int32(4).Int32(1).Int32(2).Int64(0).Int64(0).Text("").EndPart().Get(),
         [&] { EXPECT_EQ(profile->eventProgress->get_Count(), 1); }},
        {1302, ReplyWriter().Int32(3).Text("5").Text(std::to_string(y)).Text("").Get(),
         [&] { EXPECT_EQ(profile->levelInfo->record->DateStamp, ServerClockState::FromUnixMillis(y * 1000)); }},
        {1316, ReplyWriter().Int32(2).Int32(7).Text("2").Text("99").Text("").Get(),
         [&] { EXPECT_EQ(cv::As<KeyedEntry>(profile->spareListB->get_Item(0))->value, 99); }},
        {1401,
         ReplyWriter().Int32(0).Int64(0).Int64(900).Int32(0).Int32(0).Int32(0).Text("Ayla").Text("K").Text(players).Text("")
             .Text("").Text("").Text("").Get(),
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
        SCOPED_TRACE(c.code);
        GameTests::ClearLog();
        ASSERT_TRUE(Exchange(c.code, c.answer, c.params)) << LogText();
        EXPECT_EQ(m_Server->Seen().back().Int("code"), c.code);
        c.check();
        ExpectInt64Fails(c.code, Outcome().bag);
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
    // Progress merged under a subject asks the gift box for what is new (mode 1): none.
    m_Server->SetPayload(1210, ReplyWriter().Int32(1).Int64(0).Int32(0).Get());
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
        const size_t before = m_Server->SeenCount();
        ASSERT_TRUE(Exchange(1220, EventsAnswer(c.subjectId, c.events))) << c.what << "\n" << LogText();
        if (c.subjectId != 0)
        {
            ASSERT_TRUE(PumpUntil([&] { return m_Server->SeenCount() == before + 2 && m_Client->PendingCount() == 0; }))
                << c.what;
            EXPECT_EQ(m_Server->Seen().back().Int("code"), 1210) << c.what;
            EXPECT_EQ(m_Server->Seen().back().Int("mainArg"), 1) << c.what;
        }
        else
            EXPECT_EQ(m_Server->SeenCount(), before + 1) << c.what;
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
        // A return to the title of an earlier case reset the request manager and closed the
        // connection.
        ServerRequestManager::GetInstance()->playerStateReady = true;
        if (!m_Client->IsConnected())
        {
            ASSERT_TRUE(m_Client->EnsureConnection());
            m_Client->connection->Connect();
        }
        UserProfile* profile = UserProfile::get_Instance();
        profile->flagC = false;
        profile->readyFlag = true;
        profile->flagB = true;
        profile->levelInfo->record->ProgressStep = 2;
        const int32_t shown = MessageBoxManager::ShownCount();
        ASSERT_TRUE(Exchange(1103, ReplyWriter().Int32(c.code).Text("").Text("").Text("").Get(), Params({{"f1103a", I(0)}})))
            << c.code;
        GameSceneManager* scenes = GameSceneManager::GetInstance();
        EXPECT_EQ(profile->flagC, c.flagC) << c.code;
        // A return to the title resets the player data (the ready flag and the progress with it).
        EXPECT_EQ(profile->readyFlag, c.ready && c.titles == 0) << c.code;
        EXPECT_EQ(scenes->flowStarts, c.starts) << c.code;
        EXPECT_EQ(scenes->titleReturns, c.titles) << c.code;
        EXPECT_EQ(scenes->lastTitleWipe, c.wiped) << c.code;
        EXPECT_EQ(MessageBoxManager::ShownCount() - shown, c.boxes) << c.code;
        EXPECT_EQ(profile->GetProgressStep(), c.titles != 0 ? 0 : (c.code == 1001 ? 3 : 2)) << c.code;
    }
    // Answered through the box, as the player does, so that no box is left waiting for a later test.
    MessageBoxManager::LastDialog()->Confirm();
    EXPECT_FALSE(MessageBoxManager::IsBusy());
    EXPECT_EQ(GameSceneManager::GetInstance()->errorBoxesClosed, 1);
}

TEST_F(ProfileResultTest, ModesAndKindsThatChangeNothingAndFailuresThatKeepEarlierWrites)
{
    UserProfile* profile = UserProfile::get_Instance();
    const auto groups = [](int32_t mode, int32_t subject, int32_t count) {
        ReplyWriter w;
        w.Int32(mode).Int32(subject).Int32(count);
        for (int32_t i = 0; i < count; ++i)
            w.BeginPart().Int32(5).Int32(9).Int32(0).Int32(0).Int32(0).Int32(0).Int32(0).Text("").Text("").Int32(0).EndPart();
        return w.Get();
    };
    for (int32_t mode : {3, 4, 7})
    {
        ASSERT_TRUE(Exchange(1213, groups(mode, 5, 1))) << mode;
        EXPECT_EQ(profile->GetGroupCount(1), 0) << mode;
        EXPECT_EQ(profile->GetGroupCount(2), 0) << mode;
        EXPECT_EQ(profile->groupEntryCount, 0) << mode;
    }
    ASSERT_TRUE(Exchange(1213, groups(5, 0, 0)));
    EXPECT_EQ(profile->groupEntryCount, 0);

    // 1302 kind 3 with equal values, a zero, or a count of seconds past year 9999 leaves the stamp.
    const System::DateTime stamp = profile->levelInfo->record->DateStamp;
    for (const char* b : {"5", "0", "999999999999999"})
    {
        ASSERT_TRUE(Exchange(1302, ReplyWriter().Int32(3).Text("5").Text(b).Text("").Get())) << b;
        EXPECT_EQ(profile->levelInfo->record->DateStamp, stamp) << b;
    }
    // 1316 kind 1 without a current record fails.
    profile->spareRecord = nullptr;
    EXPECT_FALSE(Exchange(1316, ReplyWriter().Int32(1).Int32(7).Text("").Text("2.5").Text("").Get()));

    // 1214: garbage dates are logged and skipped (the banner stops); a mode-0 answer without its
    // schedules fails after the banner step, which stays done.
    GameTests::ClearLog();
    ASSERT_TRUE(Exchange(1214, BannersAnswer(1, false, "yesterday", "2026-13-45 99:00")));
    EXPECT_EQ(UIManager::GetInstance()->CountOf(UIManager::kStopBanner), 1);
    EXPECT_EQ(UIManager::GetInstance()->CountOf(UIManager::kStartBanner), 0);
    EXPECT_NE(LogText().find("is skipped"), std::string::npos) << LogText();
    ASSERT_TRUE(Exchange(1214, BannersAnswer(0, false, "2026-03-29 00:00:00", "2026-03-30 00:00:00"))) << LogText();
    EXPECT_EQ(UIManager::GetInstance()->CountOf(UIManager::kStartBanner), 1);
    // The wire always carries the lists; an answer whose schedules are missing is the read one
    // without them.
    EXPECT_FALSE(Handle(1214, WithValue(Outcome().bag, "f1214a", nullptr)));
    EXPECT_EQ(UIManager::GetInstance()->CountOf(UIManager::kStartBanner), 2) << "the banner started before the failure";
    // The banner limit of 4 stops it without looking at the dates.
    ParameterStore::Set(CV_LIT(u"banner_limit"), I(4));
    ASSERT_TRUE(Exchange(1214, BannersAnswer(1, false, "2026-03-29 00:00:00", "2026-03-30 00:00:00")));
    EXPECT_EQ(UIManager::GetInstance()->CountOf(UIManager::kStopBanner), 2);

    // 1204 from another owner changes nothing; with the merge stamp a unit is updated in place.
    ASSERT_TRUE(Exchange(1204, UnitsAnswer(3, 0, {{601, 100002, 4}})));
    EXPECT_EQ(UnitRosterManager::get_Instance()->TryGet(601), nullptr);
    ASSERT_TRUE(Exchange(1204, UnitsAnswer(0, 1, {{601, 100002, 4}})));
    ASSERT_TRUE(Exchange(1204, UnitsAnswer(0, 1, {{601, 100002, 6}})));
    ASSERT_NE(UnitRosterManager::get_Instance()->TryGet(601), nullptr);
    EXPECT_EQ(UnitRosterManager::get_Instance()->TryGet(601)->get_UnitData()->get_Level(), 6);
    EXPECT_FALSE(Handle(1204, WithValue(Outcome().bag, "f1204s", nullptr))) << "the unit list is required";
}

// Whole exchanges with answers from the loopback server's fixture files (the ones
// Tools/LoopbackServer serves): ten-entry answers read into their record classes and kept by the
// player's state, the profile's keyed upload on the wire, and hostile answers (a time past the date
// range, JSON text that is not JSON, a list cut short) refused whole with the engine's log line and
// the player's state left as it was.
const std::string kFixtures = std::string(VEXRA_SOURCE_DIR) + "/Game/Server/Tests/Fixtures/";

std::string FixtureAnswer(const char* file)
{
    const GameTests::FixtureResult answer = GameTests::LoadAnswerFixture(kFixtures + file);
    EXPECT_TRUE(answer.ok) << answer.error;
    return answer.payload;
}

template <class T>
T* EntryAt(ResponseBag* bag, const char* key, int32_t index)
{
    return cv::Cast<T>(cv::Cast<cv::List<System::Object*>>(bag->Get(cv::Str(key)))->get_Item(index));
}

int32_t ListCount(ResponseBag* bag, const char* key)
{
    return cv::Cast<cv::List<System::Object*>>(bag->Get(cv::Str(key)))->get_Count();
}

TEST_F(ProfileResultTest, FixtureAnswersOfTenEntriesReadIntoTheirRecordsAndReachThePlayersState)
{
    const GameTests::Scenario scenario = GameTests::LoadScenario(kFixtures + "exchanges.scenario");
    ASSERT_TRUE(scenario.ok) << scenario.error;
    ASSERT_TRUE(Exchange(1204, scenario.answers.at(1204).front())) << LogText();
    ASSERT_EQ(ListCount(Outcome().bag, "f1204t"), 10);
    EXPECT_EQ(EntryAt<Response1204Entry>(Outcome().bag, "f1204t", 0)->UniqueId, 9000000000000001)
        << "a 64-bit id read exactly";
    EXPECT_EQ(Utf8(JsonUtil::Serialize(EntryAt<Response1204Entry>(Outcome().bag, "f1204t", 9))),
              R"({"UniqueId":40000000000000009,"MasterId":210010,"Count":10,"MemberFlag":1})");

    ASSERT_TRUE(Exchange(1211, scenario.answers.at(1211).front())) << LogText();
    ASSERT_EQ(ListCount(Outcome().bag, "f1211e"), 10);
    auto* area = EntryAt<Response1211Entry>(Outcome().bag, "f1211e", 9);
    EXPECT_EQ(area->InstanceId, 9000000000000010);
    EXPECT_EQ(Utf8(area->ClaimedRewards), "[9,10]");
    ASSERT_EQ(AreaRewardProgress::get_Instance()->Records->get_Count(), 10) << "the handler kept every entry";
    EXPECT_EQ(AreaRewardProgress::get_Instance()->Records->get_Item(0)->InstanceId, 9000000000000001);

    ASSERT_TRUE(Exchange(1213, scenario.answers.at(1213).front())) << LogText();
    ASSERT_EQ(ListCount(Outcome().bag, "f1213f"), 10);
    EXPECT_EQ(Utf8(JsonUtil::Serialize(EntryAt<Response1213Entry>(Outcome().bag, "f1213f", 4))),
              R"({"EntryValue1":113005,"EntryValue2":4,"EntryValue3":8,"EntryValue4":12,"EntryValue5":16,)"
              R"("EntryValue6":20,"EntryValue7":24,"EntryValue8":"entry4","EntryValue9":"note4","EntryValue10":28})");
    ASSERT_NE(UserProfile::get_Instance()->GetGroupList(1), nullptr);
    EXPECT_EQ(UserProfile::get_Instance()->GetGroupList(1)->get_Count(), 10);
    EXPECT_EQ(LogText().find("refused"), std::string::npos) << LogText();
}

// The profile answer carries the daily calendars (the daily screen's scripted run serves this
// fixture): calendar 1's twenty entries and its status reach the profile; an entry of a kind the
// screen has no tab for is logged and left out; a mistyped value keeps the calendars as they were.
TEST_F(ProfileResultTest, TheProfileAnswersDailyCalendarsReachTheProfileAndABadOneKeepsThem)
{
    UserProfile* profile = UserProfile::get_Instance();
    profile->calendarLists = nullptr;
    profile->calendarStatuses = nullptr;
    ASSERT_TRUE(Exchange(1202, FixtureAnswer("daily-tasks-1202.txt"))) << LogText();
    cv::List<CalendarEntryRecord*>* first = profile->GetCalendar(1);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(first->get_Count(), 20);
    EXPECT_EQ(first->get_Item(0)->day, 1);
    EXPECT_EQ(Utf8(first->get_Item(0)->rewardKindName), "material");
    EXPECT_EQ(Utf8(first->get_Item(0)->rewardKey), "Knob");
    EXPECT_EQ(first->get_Item(0)->rewardAmount, 10);
    EXPECT_EQ(Utf8(first->get_Item(19)->rewardKindName), "item");
    EXPECT_EQ(profile->GetCalendar(2), nullptr);
    ASSERT_NE(profile->GetCalendarStatus(1), nullptr);
    EXPECT_EQ(profile->GetCalendarStatus(1)->claimedCount, 3);
    EXPECT_TRUE(profile->CanClaimCalendar(1));

    ResponseBag* read = Outcome().bag;
    auto entry = [](int32_t kind, System::Object* day) {
        auto* bag = cv::New<ResponseBag>();
        bag->Set(cv::Str("f1202ra"), I(kind));
        bag->Set(cv::Str("f1202rb"), day);
        bag->Set(cv::Str("f1202rc"), cv::Str("coin").Get());
        bag->Set(cv::Str("f1202rd"), cv::Str("").Get());
        bag->Set(cv::Str("f1202re"), I(5));
        return static_cast<System::Object*>(bag);
    };
    auto* other = cv::New<cv::List<System::Object*>>();
    other->Add(entry(2, I(1)));
    other->Add(entry(3, I(1)));
    ASSERT_TRUE(Handle(1202, WithValue(read, "f1202r", other))) << LogText();
    EXPECT_EQ(profile->GetCalendar(1), nullptr) << "the answer's calendars replace the profile's";
    ASSERT_NE(profile->GetCalendar(2), nullptr);
    EXPECT_EQ(profile->GetCalendar(2)->get_Count(), 1);
    EXPECT_NE(LogText().find("kind 3 is left out"), std::string::npos) << LogText();

    auto* mistyped = cv::New<cv::List<System::Object*>>();
    mistyped->Add(entry(1, I(1)));
    mistyped->Add(entry(1, cv::Str("two").Get()));
    EXPECT_FALSE(Handle(1202, WithValue(read, "f1202r", mistyped)));
    EXPECT_EQ(profile->GetCalendar(1), nullptr);
    EXPECT_EQ(profile->GetCalendar(2)->get_Count(), 1) << "a mistyped entry keeps the calendars as they were";
    profile->calendarLists = nullptr;
    profile->calendarStatuses = nullptr;
}

TEST_F(ProfileResultTest, TheProfilesKeyedUploadGoesOnTheWireAsItsGoldenText)
{
    auto* profile = cv::New<UserProfileData>();
    profile->SetValue(cv::Str("user_id"), cv::Str("9000000000000001").Get());
    profile->SetValue(cv::Str("profile_text"), cv::Str("Ayla").Get());
    profile->SetValue(cv::Str("profile_value4"), I(250));
    profile->SetValue(cv::Str("profile_time13"), cv::BoxValue<int64_t>(1500000000000));
    profile->SetValue(cv::Str("comment_text"), cv::Str("hello").Get());
    const cv::Str upload = KeyedUpload::Json(profile, *profile->FieldTable(), profile->GetKeys());
    std::string golden;
    ASSERT_TRUE(GameTests::FixtureText::ReadFile(kFixtures + "profile-upload.golden", golden));
    golden = GameTests::FixtureText::Trim(golden);
    EXPECT_EQ(Utf8(upload), golden);

    Exchange(1302, ReplyWriter().Int32(1).Text("").Text("").Text("").Get(),
             Params({{"leadNumber", I(1)}, {"firstText", upload.Get()}}));
    const GameTests::SeenFrame sent = m_Server->Seen().back();
    EXPECT_EQ(sent.Int("code"), 1302);
    // The text is escaped as a value, then the whole body once more.
    EXPECT_EQ(GameTests::Unescape(sent.fields.at("firstText")), golden) << "the server reads the upload back";
}

TEST_F(ProfileResultTest, HostileFixtureAnswersAreRefusedWholeAndLeaveThePlayersState)
{
    const GameTests::Scenario scenario = GameTests::LoadScenario(kFixtures + "exchanges.scenario");
    ASSERT_TRUE(scenario.ok) << scenario.error;
    ASSERT_TRUE(Exchange(1211, scenario.answers.at(1211).front())) << LogText();
    ASSERT_TRUE(Exchange(1213, scenario.answers.at(1213).front())) << LogText();
    const int32_t gifts = GiftBox::get_Instance()->Count();
    const struct
    {
        int32_t code;
        const char* fixture;
        const char* line;
    } cases[] = {
        {1210, "hostile-1210-time.txt", "Server answer 1210 refused: Value for key 'start_at' refused: '300000000000000000'"},
        {1211, "hostile-1211-json.txt", "Server answer 1211 refused: Value for key 'claimed_rewards' refused: '[1,'"},
        {1213, "hostile-1213-cut.txt", "Server answer 1213 refused: its ServerEntry1213 list ends before its last entry"},
    };
    for (const auto& c : cases)
    {
        GameTests::ClearLog();
        EXPECT_FALSE(Exchange(c.code, FixtureAnswer(c.fixture), nullptr, true)) << c.fixture;
        EXPECT_NE(LogText().find(c.line), std::string::npos) << c.fixture << "\n" << LogText();
        EXPECT_EQ(GiftBox::get_Instance()->Count(), gifts) << c.fixture;
        ASSERT_EQ(AreaRewardProgress::get_Instance()->Records->get_Count(), 10) << c.fixture;
        EXPECT_EQ(AreaRewardProgress::get_Instance()->Records->get_Item(0)->InstanceId, 9000000000000001)
            << c.fixture;
        EXPECT_EQ(UserProfile::get_Instance()->GetGroupList(1)->get_Count(), 10) << c.fixture;
    }
}

// The possessions against the loopback game server: the storage answer fills the item and
// material stacks; a use of a category-1 item on a unit and a material combination go out as
// action requests (the record's JSON as the server reads it), their answers' grants change the
// stacks; a refused use shows its message and sends nothing.
std::string UseAnswer(const std::string& recordJson)
{
    ReplyWriter payload;
    payload.Int32(0).Text(recordJson);
    return payload.Get();
}

TEST_F(ProfileResultTest, TheStorageAnswerFillsTheStacksAndTheActionsChangeThemByTheirAnswers)
{
    ItemInventory* items = ItemInventory::get_Instance();
    MaterialInventory* materials = MaterialInventory::get_Instance();
    ASSERT_TRUE(Exchange(1208, FixtureAnswer("answer-1208.txt"))) << LogText();
    ASSERT_EQ(items->stacks->get_Count(), 2);
    EXPECT_EQ(items->FindEntry(9000000000000201)->GetCountIfValid(), 1) << "12 of an item: one piece a stack";
    EXPECT_EQ(items->FindEntry(9000000000000202)->GetSlotCodeIfValid(), 2);
    ASSERT_EQ(materials->stacks->get_Count(), 1);
    EXPECT_EQ(materials->GetCountByUid(9000000000000301), 40);

    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->mainUnits->get_Item(0);
    const int64_t unitKey = unit->get_UnitData()->get_UnitKey();
    const std::string unitText = std::to_string(unitKey);
    UserProfile::get_Instance()->levelInfo->record->CurrencyA = 100000;

    // Refused: the unit's value A is at its total. A message box, nothing sent, nothing changed.
    unit->SetCurrentStatA(unit->ComputeStatA());
    size_t before = m_Server->SeenCount();
    EXPECT_FALSE(items->UseItem(items->FindEntry(9000000000000201), 1, unitKey));
    EXPECT_EQ(GameTests::LogCount("Message box: msg_item_stat_full"), 1u) << LogText();
    EXPECT_EQ(m_Server->SeenCount(), before);
    EXPECT_EQ(items->stacks->get_Count(), 2);

    // Sent: action 5 with the stack's and the unit's unique ids; the answer takes the stack.
    unit->SetCurrentStatA(0);
    m_Server->SetPayload(1400, UseAnswer(R"({"code":5,"entries":[{"int1":21,"text1":"203001","int2":-1,)"
                                         R"("text2":"9000000000000201","text3":"0"}],"text1":"","text2":"",)"
                                         R"("text3":"","text4":"","number":0})"));
    before = m_Server->SeenCount();
    ASSERT_TRUE(items->UseItem(items->FindEntry(9000000000000201), 1, unitKey));
    ASSERT_TRUE(PumpUntil([&] { return m_Server->SeenCount() > before && m_Client->PendingCount() == 0; })) << LogText();
    GameTests::SeenFrame sent = m_Server->Seen().back();
    EXPECT_EQ(sent.Int("mainArg"), 5);
    EXPECT_EQ(GameTests::Unescape(sent.fields.at("f1400a")),
              R"({"code":5,"entries":[],"text1":"9000000000000201","text2":")" + unitText +
                  R"(","text3":"","text4":"","number":0})");
    EXPECT_EQ(items->FindEntry(9000000000000201), nullptr) << "the server took the stack\n" << LogText();
    EXPECT_EQ(items->stacks->get_Count(), 1);
    EXPECT_GT(unit->GetCurrentStatA(), 0) << "value A restored";

    // A material combination: action 72 with the stack's unique id and the times; the answer's
    // grant sets the stack's new count.
    Game::MaterialRecord* input = MasterDataRegistry::get_Instance()->get_MaterialTable()->Get(220009);
    ItemCombineRecord* recipe = MasterDataRegistry::get_Instance()->get_ItemCombineTable()->Get(605002);
    recipe->inputKey = input->nameKey;
    recipe->inputCount = 30;
    m_Server->SetPayload(1400, UseAnswer(R"({"code":72,"entries":[{"int1":41,"text1":"220009","int2":-30,)"
                                         R"("text2":"9000000000000301","text3":"10"}],"text1":"","text2":"",)"
                                         R"("text3":"","text4":"","number":0})"));
    before = m_Server->SeenCount();
    ASSERT_TRUE(materials->Combine(3, input->nameKey, 1, nullptr));
    ASSERT_TRUE(PumpUntil([&] { return m_Server->SeenCount() > before && m_Client->PendingCount() == 0; })) << LogText();
    sent = m_Server->Seen().back();
    EXPECT_EQ(sent.Int("mainArg"), 72);
    EXPECT_EQ(GameTests::Unescape(sent.fields.at("f1400a")),
              R"({"code":72,"entries":[],"text1":"9000000000000301","text2":"1","text3":"","text4":"","number":0})");
    EXPECT_EQ(materials->GetCountByUid(9000000000000301), 10) << LogText();

    // Refused: twice the recipe is more than the stack holds; nothing sent.
    before = m_Server->SeenCount();
    EXPECT_FALSE(materials->Combine(3, input->nameKey, 2, nullptr));
    EXPECT_EQ(GameTests::LogCount("Message box: msg_combine_not_enough"), 1u) << LogText();
    EXPECT_EQ(m_Server->SeenCount(), before);
    EXPECT_EQ(materials->GetCountByUid(9000000000000301), 10);
}

// A use the server answers with an error: the menu screens close, and the stack stays as it was
// (the inventories change only by a successful answer).
TEST_F(ProfileResultTest, AnItemUseTheServerRefusesClosesTheMenuScreensAndKeepsTheStack)
{
    ItemInventory* items = ItemInventory::get_Instance();
    ASSERT_TRUE(Exchange(1208, FixtureAnswer("answer-1208.txt"))) << LogText();
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->mainUnits->get_Item(0);
    unit->SetCurrentStatA(0);
    const int32_t valueA = unit->GetCurrentStatA();
    UIManager::GetInstance()->ClearCalls();
    m_Server->SetResult(1400, 10050);
    const size_t before = m_Server->SeenCount();
    ASSERT_TRUE(items->UseItem(items->FindEntry(9000000000000201), 1, unit->get_UnitData()->get_UnitKey()));
    EXPECT_EQ(UIManager::GetInstance()->CountOf(UIManager::kCloseAllMenus), 0) << "nothing closes before the answer";
    ASSERT_TRUE(PumpUntil([&] { return m_Server->SeenCount() > before && m_Client->PendingCount() == 0; })) << LogText();
    EXPECT_EQ(m_Server->Seen().back().Int("mainArg"), 5);
    EXPECT_EQ(UIManager::GetInstance()->CountOf(UIManager::kCloseAllMenus), 1) << LogText();
    ASSERT_NE(items->FindEntry(9000000000000201), nullptr);
    EXPECT_EQ(items->FindEntry(9000000000000201)->GetCountIfValid(), 1);
    EXPECT_EQ(items->stacks->get_Count(), 2);
    EXPECT_EQ(unit->GetCurrentStatA(), valueA) << "no value restored";
}
}  // namespace ProfileResultHandlerTests

namespace ProfileResultHandlerTests
{
// The 1307 requests the server has read since the count, as "uid:unit" of their two texts.
std::vector<std::string> EquipsSeen(const std::vector<GameTests::SeenFrame>& seen, size_t from)
{
    std::vector<std::string> equips;
    for (size_t i = from; i < seen.size(); ++i)
        if (seen[i].Int("code") == 1307 && seen[i].Int("leadNumber") == 2)
                equips.push_back(GameTests::Unescape(seen[i].fields.at("firstText")) + ":" +
                                 GameTests::Unescape(seen[i].fields.at("secondText")));
    return equips;
}

// Equips made without a signed-in link are sent when the login answer signs the player in; a
// refused one stays marked for the next sign-in, a taken one leaves the list, and a damaged mark
// or a damaged stored list is logged and dropped without a request.
TEST_F(ProfileResultTest, EquipsMadeWithoutALinkAreSentAtTheNextSignInUntilTheServerTakesThem)
{
    UserStorage* store = UserStorage::get_Instance();
    const std::string login = ReplyWriter().Int64(INT64_C(9000000001)).Text("token-a").Int32(3).Get();
    const std::string equipAnswer = ReplyWriter().Int32(2).Text("").Text("").Text("").Get();
    SecurePrefs::SetString(UserStorage::UnsentEquipsKey(),
                           CV_LIT(u"[\"41:501\",\"x:1\",\"42\",\"9223372036854775807:502\",\"9223372036854775808:1\"]"));
    store->MarkEquipUnsent(41, 503);  // a newer equip of the piece replaces its mark

    m_Server->SetPayload(1307, equipAnswer);
    m_Server->SetResult(1307, 9);
    size_t before = m_Server->SeenCount();
    ASSERT_TRUE(Exchange(1101, login, Params({{"nameNumber", I(3)}})));
    ASSERT_TRUE(PumpUntil([&] { return m_Client->PendingCount() == 0; }));
    std::vector<std::string> sent = EquipsSeen(m_Server->Seen(), before);
    EXPECT_EQ(sent, (std::vector<std::string>{"9223372036854775807:502", "41:503"})) << LogText();
    EXPECT_EQ(GameTests::LogCount("An unsent equip \"x:1\" is damaged and was dropped"), 1u) << LogText();
    EXPECT_EQ(GameTests::LogCount("An unsent equip \"42\" is damaged and was dropped"), 1u);
    EXPECT_EQ(GameTests::LogCount("An unsent equip \"9223372036854775808:1\" is damaged and was dropped"), 1u)
        << "past the 64-bit range";
    cv::List<cv::Str>* kept = store->GetUnsentEquips();
    ASSERT_EQ(kept->get_Count(), 2) << "refused equips stay for the next sign-in\n" << LogText();

    m_Server->SetResult(1307, 0);
    before = m_Server->SeenCount();
    ASSERT_TRUE(Exchange(1101, login, Params({{"nameNumber", I(3)}})));
    ASSERT_TRUE(PumpUntil([&] { return m_Client->PendingCount() == 0; }));
    EXPECT_EQ(EquipsSeen(m_Server->Seen(), before).size(), 2u) << LogText();
    EXPECT_EQ(store->GetUnsentEquips()->get_Count(), 0) << "the server took both";
    EXPECT_EQ(Utf8(SecurePrefs::GetString(UserStorage::UnsentEquipsKey(), cv::EmptyString())), "");

    // A damaged stored list: logged, dropped, nothing sent.
    SecurePrefs::SetString(UserStorage::UnsentEquipsKey(), CV_LIT(u"[\"41:501\""));
    before = m_Server->SeenCount();
    ASSERT_TRUE(Exchange(1101, login, Params({{"nameNumber", I(3)}})));
    EXPECT_TRUE(EquipsSeen(m_Server->Seen(), before).empty());
    EXPECT_NE(LogText().find("The stored unsent equips are damaged"), std::string::npos) << LogText();
}
}  // namespace ProfileResultHandlerTests

namespace ProfileResultHandlerTests
{
// The inventory screen's possessions as the loopback server answers them: a unit wearing all five
// slots, a locked bag piece, an item of every effect kind (the level band among them) and a
// material list past the material tab's 100 slots reach the stores whole.
TEST_F(ProfileResultTest, TheInventoryPossessionsFixtureFillsEveryStoreTheScreenShows)
{
    ASSERT_TRUE(Exchange(1204, UnitsAnswer(0, 0, {{501, 100002, 30}}))) << LogText();
    ASSERT_TRUE(Exchange(1207, FixtureAnswer("inventory-possessions-1207.txt"))) << LogText();
    ASSERT_TRUE(Exchange(1208, FixtureAnswer("inventory-possessions-1208.txt"))) << LogText();

    UserStorage* store = UserStorage::get_Instance();
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(501);
    ASSERT_NE(unit, nullptr);
    EquipmentSet* set = UnitRosterManager::get_Instance()->GetEquipmentSet(501);
    ASSERT_NE(set, nullptr);
    for (int32_t slot = 0; slot < 5; ++slot)
        EXPECT_NE(set->GetSlot(slot), nullptr) << "slot " << slot << "\n" << LogText();
    EXPECT_EQ(store->GetListForKind(1)->get_Count(), 2);
    EXPECT_EQ(store->GetListForKind(2)->get_Count(), 1);
    ASSERT_NE(store->GetOrNull(40000000000000106), nullptr);
    EXPECT_GT(store->GetOrNull(40000000000000106)->GetFirstMark(), 0) << "the locked piece";

    ItemInventory* items = ItemInventory::get_Instance();
    std::vector<std::string> categories;
    for (ListEntry* entry : *items->GetListBySlot(1))
        categories.push_back(Utf8(entry->get_Value()->categoryKey));
    EXPECT_EQ(categories, (std::vector<std::string>{"item_category_01", "item_category_02", "item_category_03",
                                                    "item_category_04", "item_category_06"}));
    EXPECT_EQ(items->GetListBySlot(2)->get_Count(), 1);
    EXPECT_EQ(MaterialInventory::get_Instance()->get_Entries()->get_Count(), 110);
}
}  // namespace ProfileResultHandlerTests

namespace ProfileResultHandlerTests
{
// The equipment answer's acquired time is the server's Unix milliseconds: the storage keeps the
// time the server sent (2017-07-14 02:40:00 UTC for 1500000000000), and a time of 0 stays the epoch.
TEST_F(ProfileResultTest, TheEquipmentAnswersAcquiredTimeIsReadAsUnixMilliseconds)
{
    ASSERT_TRUE(Exchange(1207, FixtureAnswer("answer-1207.txt"))) << LogText();
    UserStorage* store = UserStorage::get_Instance();
    struct Case
    {
        int64_t uid;
        System::DateTime acquired;
    } cases[] = {{INT64_C(9000000000000101), System::DateTime(2017, 7, 14, 2, 40, 0)},
                 {INT64_C(9000000000000102), System::DateTime(1970, 1, 1, 0, 0, 0)}};
    for (const Case& c : cases)
    {
        DataEntry* piece = store->GetOrNull(c.uid);
        ASSERT_NE(piece, nullptr) << c.uid;
        EXPECT_EQ(piece->get_First()->acquiredAt, c.acquired) << c.uid;
    }
}
}  // namespace ProfileResultHandlerTests

namespace ProfileResultHandlerTests
{
// The unit detail's possessions: bag pieces for each of the five slots reach the storage, and each
// slot's candidates come highest grade first.
TEST_F(ProfileResultTest, TheUnitDetailPossessionsGiveEverySlotCandidatesByGrade)
{
    ASSERT_TRUE(Exchange(1204, UnitsAnswer(0, 0, {{501, 100002, 30}}))) << LogText();
    ASSERT_TRUE(Exchange(1207, FixtureAnswer("unit-detail-possessions-1207.txt"))) << LogText();
    UserStorage* store = UserStorage::get_Instance();
    EXPECT_EQ(store->GetListForKind(1)->get_Count(), 11);
    for (int32_t slot = 0; slot < 5; ++slot)
    {
        std::vector<int32_t> grades;
        for (DataEntry* entry : *Game::UnitEquipmentTab::ListCandidates(store, slot))
            grades.push_back(entry->get_Second()->rarity);
        EXPECT_EQ(grades, slot == 0 ? (std::vector<int32_t>{5, 3, 1}) : (std::vector<int32_t>{3, 1})) << "slot " << slot;
    }
}
}  // namespace ProfileResultHandlerTests

namespace ProfileResultHandlerTests
{
// A growth allocation over the wire: the unit action goes out under the message's own keys, and
// the server's answer (the kind, the unit key, the allocated values as JSON and the points left as
// text) sets the unit's allocation; an answer whose points are no count keeps the unit's values.
TEST_F(ProfileResultTest, AGrowthAllocationAnswerFromTheWireSetsTheUnitsPoints)
{
    ASSERT_TRUE(Exchange(1204, FixtureAnswer("unit-detail-1204.txt"))) << LogText();
    CharacterUnitModel* unit = UnitRosterManager::get_Instance()->TryGet(70000003);
    ASSERT_NE(unit, nullptr);
    UserUnitData* data = unit->get_UnitData();
    ASSERT_EQ(data->growthPoints, 5);
    ASSERT_TRUE(unit->AllocateToParam1());
    auto* amounts = cv::New<cv::List<int32_t>>();
    const uint32_t keptAmounts = cv::NewStrongHandle(amounts);
    for (int32_t v : {1, 0, 0})
        amounts->Add(v);
    static int32_t done, failed;
    done = failed = 0;
    auto* onDone = cv::Delegate<void()>::FromLambda([] { ++done; });
    auto* onFail = cv::Delegate<void()>::FromLambda([] { ++failed; });
    const uint32_t keptDone = cv::NewStrongHandle(onDone), keptFail = cv::NewStrongHandle(onFail);
    m_Server->SetAnswers(1304, {FixtureAnswer("unit-detail-1304.txt"), [] {
                                    ReplyWriter w;
                                    return w.Int32(3).Text("70000003").Text("[2,0,0]").Text("three").Get();
                                }()});
    size_t before = m_Server->SeenCount();
    ASSERT_TRUE(unit->SendAllocation(amounts, onDone, onFail));
    ASSERT_TRUE(PumpUntil([&] { return done + failed == 1 && m_Client->PendingCount() == 0; })) << LogText();
    ASSERT_EQ(m_Server->SeenCount(), before + 1);
    const GameTests::SeenFrame sent = m_Server->Seen().back();
    EXPECT_EQ(sent.Int("code"), 1304);
    EXPECT_EQ(sent.Int("leadNumber"), 3);
    EXPECT_EQ(sent.fields.at("firstText"), "70000003");
    EXPECT_EQ(GameTests::Unescape(sent.fields.at("secondText")), "[1,0,0]");
    EXPECT_EQ(done, 1) << LogText();
    EXPECT_EQ(data->allocated1, 1);
    EXPECT_EQ(data->allocated3, 0);
    EXPECT_EQ(data->growthPoints, 4);

    ASSERT_TRUE(unit->AllocateToParam1());
    before = m_Server->SeenCount();
    ASSERT_TRUE(unit->SendAllocation(amounts, onDone, onFail));
    ASSERT_TRUE(PumpUntil([&] { return done + failed == 2 && m_Client->PendingCount() == 0; })) << LogText();
    EXPECT_EQ(failed, 1) << "points that are no count are a failure";
    EXPECT_EQ(data->allocated1, 2) << "the refused answer changes nothing";
    EXPECT_NE(LogText().find("growth points are not a count"), std::string::npos) << LogText();
    for (uint32_t handle : {keptAmounts, keptDone, keptFail})
        cv::FreeHandle(handle);
}
}  // namespace ProfileResultHandlerTests
