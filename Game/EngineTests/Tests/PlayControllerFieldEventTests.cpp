// The play controller's field events and treasures in the engine: the storage check (the event
// stays for a second try), the special sound of codes 101 and 102, the plain request of kind 2
// and its reply or failure closing the event, the video-bonus offer with the rewarded video's
// outcomes, and the treasure's requests (kind 1, the bonus kind 58) whose failure, a dropped
// request's included, unlocks the input.
#include <vector>

#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/UiNameCode.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/Flow/PlayController.h"
#include "Game/Player/UserValueRecord.h"
#include "Game/Scene/Ads/AdsHelper.h"
#include "Game/Server/MessageBoxLink.h"
#include "Game/Server/ParameterStore.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
using Game::PlayController;

struct Sent
{
    int32_t kind;
    std::u16string b, c, d;
    uint32_t done, failed;
    void Done() const { static_cast<Game::RequestListener*>(cv::HandleTarget(done))->Invoke(nullptr); }
    void Failed() const { static_cast<Game::RequestListener*>(cv::HandleTarget(failed))->Invoke(nullptr); }
};
std::vector<Sent> s_Sent;
void ClearSent()
{
    for (const auto& sent : s_Sent)
    {
        cv::FreeHandle(sent.done);
        cv::FreeHandle(sent.failed);
    }
    s_Sent.clear();
}
std::vector<int32_t> s_Messages;
bool s_ItemsFull = false, s_EquipmentFull = false, s_BonusPass = false;
int32_t s_SpecialSounds = 0, s_Rate = 0;

std::u16string Text(cv::Str text) { return text.IsNull() ? std::u16string() : std::u16string(text.Chars(), text.Length()); }

class PlayControllerFieldEventTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        ClearSent();
        s_Messages.clear();
        s_ItemsFull = s_EquipmentFull = s_BonusPass = false;
        s_SpecialSounds = 0;
        s_Rate = 0;
        PlayController::FieldEventLink link;
        link.storageFull = [](int32_t storage) { return storage == 1 ? s_ItemsFull : s_EquipmentFull; };
        link.playSpecialObjectSound = [] { ++s_SpecialSounds; };
        link.hasBonusPass = [] { return s_BonusPass; };
        link.treasureRate = [] { return s_Rate; };
        link.roll = [] { return 50; };
        link.sendAction = [](Game::UserValueRecord* record, Game::RequestListener* done, Game::RequestListener* failed) {
            s_Sent.push_back({record->GetA(), Text(record->GetB()), Text(record->GetC()), Text(record->GetD()),
                              cv::NewStrongHandle(done), cv::NewStrongHandle(failed)});
            return true;
        };
        PlayController::SetFieldEventLink(link);
        Game::SetMessageDialogShower([](int32_t type, cv::Str, cv::Delegate<void()>*, cv::Delegate<void()>*, cv::Str,
                                        cv::Str, cv::Str, cv::Str) -> System::Object* {
            s_Messages.push_back(type);
            return nullptr;
        });
        Game::AdsHelper::SetNextOutcome(Game::AdsHelper::Outcome::Completed);
        Game::ParameterStore::Set(CV_LIT(PlayController::kEventOfferKey), cv::BoxValue<int32_t>(0));
        Game::ParameterStore::Set(CV_LIT(PlayController::kTreasureOfferKey), cv::BoxValue<int32_t>(0));
        m_Controller = AddScript<PlayController>(MakeGameObject("CameraRig"));
    }
    void TearDown() override
    {
        PlayController::SetFieldEventLink({});
        Game::SetMessageDialogShower(nullptr);
        ClearSent();
        FieldSceneTest::TearDown();
    }
    // The first stage object row whose reward kind has the code.
    static int32_t RowWithCode(int32_t code)
    {
        auto* row = Game::MasterDataRegistry::get_Instance()->get_StageObjectTable()->Find(
            [code](Game::StageObjectRecord* r) { return Game::UiNameCode::FromName(r->key3) == code; });
        return row != nullptr ? row->id : 0;
    }
    VexraEngine::Transform* Anchor(const char* name)
    {
        return static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(MakeGameObject(name))));
    }
    void SetEvent(int32_t kind, int32_t id, const char* name)
    {
        m_Controller->SetFieldEvent(kind, id, 77, {3, 4}, Anchor(name));
        m_Controller->SetInputLocked(true);
    }
    PlayController* m_Controller = nullptr;
};

std::vector<int32_t> CodesOf(bool (*family)(int32_t))
{
    std::vector<int32_t> codes;
    for (int32_t code = 1; code < 120; ++code)
        if (family(code))
            codes.push_back(code);
    return codes;
}

TEST_F(PlayControllerFieldEventTest, AFullStorageStopsTheEventWhichStaysForASecondTry)
{
    struct Case { bool (*family)(int32_t); bool* full; };
    for (const Case& c : {Case{&Game::UiNameCode::IsItemCode, &s_ItemsFull}, Case{&Game::UiNameCode::IsEquipmentCode, &s_EquipmentFull}})
    {
        int32_t id = 0;
        for (int32_t code : CodesOf(c.family))
            if ((id = RowWithCode(code)) != 0)
                break;
        ASSERT_NE(id, 0);
        ClearSent();
        *c.full = true;
        SetEvent(PlayController::kInstantEventKind, id, "Event");
        m_Controller->EnterFieldEvent();
        EXPECT_TRUE(s_Sent.empty());
        EXPECT_EQ(s_Messages.back(), 1);
        EXPECT_FALSE(m_Controller->inputLocked);
        EXPECT_NE(m_Controller->currentFieldEvent->anchor, nullptr) << "the event stays";
        *c.full = false;
        m_Controller->EnterFieldEvent();
        ASSERT_EQ(s_Sent.size(), 1u);
        EXPECT_EQ(s_Sent[0].kind, PlayController::kFieldEventRequestKind);
        EXPECT_EQ(s_Sent[0].b, u"77");
        s_Sent[0].Done();
        EXPECT_EQ(m_Controller->currentFieldEvent->anchor, nullptr);
        EXPECT_EQ(m_Controller->currentFieldEvent->cell, (Game::GridPoint{3, 4})) << "the cell stays";
    }
}

TEST_F(PlayControllerFieldEventTest, ARequestErrorClosesTheEventWithoutAReply)
{
    const int32_t id = RowWithCode(1) != 0 ? RowWithCode(1) : RowWithCode(40);
    ASSERT_NE(id, 0);
    SetEvent(PlayController::kInstantEventKind, id, "Event");
    m_Controller->EnterFieldEvent();
    ASSERT_EQ(s_Sent.size(), 1u);
    const int32_t closed = m_Controller->fieldEventsClosed;
    s_Sent[0].Failed();
    EXPECT_EQ(m_Controller->fieldEventsClosed, closed + 1);
    EXPECT_EQ(m_Controller->currentFieldEvent->anchor, nullptr);
    EXPECT_FALSE(m_Controller->inputLocked);
}

TEST_F(PlayControllerFieldEventTest, SpecialCodesPlayTheSpecialSound)
{
    for (int32_t code : {101, 102})
    {
        const int32_t id = RowWithCode(code);
        if (id == 0)
            continue;
        ClearSent();
        const int32_t before = s_SpecialSounds;
        SetEvent(PlayController::kInstantEventKind, id, "Event");
        EXPECT_TRUE(m_Controller->ResolveFieldEvent());
        EXPECT_EQ(s_SpecialSounds, before + 1) << code;
    }
}

TEST_F(PlayControllerFieldEventTest, TheVideoOfferSendsTheBonusOnlyWhenTheVideoCompletes)
{
    const int32_t id = RowWithCode(2);
    ASSERT_NE(id, 0);
    Game::ParameterStore::Set(CV_LIT(PlayController::kEventOfferKey), cv::BoxValue<int32_t>(1));
    struct Case { Game::AdsHelper::Outcome outcome; bool pass; const char16_t* bonus; };
    for (const Case& c : {Case{Game::AdsHelper::Outcome::Completed, false, u"1"},
                          Case{Game::AdsHelper::Outcome::Failed, false, u""},
                          Case{Game::AdsHelper::Outcome::Skipped, false, u""},
                          Case{Game::AdsHelper::Outcome::Completed, true, u"1"}})
    {
        ClearSent();
        s_BonusPass = c.pass;
        Game::AdsHelper::SetNextOutcome(c.outcome);
        SetEvent(PlayController::kInstantEventKind, id, "Event");
        EXPECT_FALSE(m_Controller->ResolveFieldEvent());
        if (!c.pass)
        {
            EXPECT_TRUE(s_Sent.empty());
            m_Controller->WatchVideoForEvent();
        }
        ASSERT_EQ(s_Sent.size(), 1u);
        EXPECT_EQ(s_Sent[0].kind, PlayController::kFieldEventRequestKind);
        EXPECT_EQ(s_Sent[0].d, c.bonus);
    }
}

TEST_F(PlayControllerFieldEventTest, TreasuresSendTheirKindsAndAFailureOnlyUnlocks)
{
    struct Case { int32_t rate; int32_t offers; bool running; int32_t kind; };
    for (const Case& c : {Case{0, 1, false, PlayController::kTreasureRequestKind},
                          Case{100, 0, false, PlayController::kTreasureRequestKind},
                          Case{100, 1, false, PlayController::kTreasureBonusRequestKind},
                          Case{100, 1, true, 0}})
    {
        ClearSent();
        s_Rate = c.rate;
        s_BonusPass = true;
        Game::ParameterStore::Set(CV_LIT(PlayController::kTreasureOfferKey), cv::BoxValue<int32_t>(c.offers));
        m_Controller->turnRunning = c.running;
        SetEvent(1, 403001, "Treasure_01");
        m_Controller->EnterFieldEvent();
        if (c.kind == 0)
        {
            EXPECT_TRUE(s_Sent.empty());
            EXPECT_FALSE(m_Controller->inputLocked) << "a turn's treasure only counts";
            continue;
        }
        ASSERT_EQ(s_Sent.size(), 1u);
        EXPECT_EQ(s_Sent[0].kind, c.kind);
        EXPECT_TRUE(m_Controller->inputLocked);
        // The answer never comes: the dropped request's error callback unlocks.
        const int32_t failures = m_Controller->treasureFailures;
        s_Sent[0].Failed();
        EXPECT_FALSE(m_Controller->inputLocked);
        EXPECT_EQ(m_Controller->treasureFailures, failures + 1);
    }
}
}  // namespace
