// The play controller's field events and treasures in the engine: the storage check (the event
// stays for a second try), the special sound of codes 101 and 102, the plain request of kind 2
// and its reply or failure closing the event, the video-bonus offer with the rewarded video's
// outcomes, and the treasure's requests (kind 1, the bonus kind 58) whose failure, a dropped
// request's included, unlocks the input.
#include <string>
#include <utility>
#include <vector>

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/Flow/SkillRun.h"
#include "Game/Common/Localization.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Data/UiNameCode.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Scene/Ads/AdsHelper.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Corvic/Scanned.h"

namespace CellAimProbe
{
CV_NAMESPACE("CellAimProbe");
// A unit that aims its own cell commands: it names the target it was given, accepts it when told
// to, and records the commands it performed.
class AimingUnit final : public Game::BattleUnit, public Game::ICellTargetHandler
{
public:
    // The test sets these two fields to choose what the unit answers. A command gets through only
    // when accepts is true and the target handed back is the very object stored here, as
    // AcceptsTarget compares pointers.
    System::Object* named = nullptr;
    bool accepts = false;
    int32_t performed = 0, lastA = 0, lastB = 0;
    Game::GridCell lastCell;
    System::Object* lastTarget = nullptr;
    System::Object* lastController = nullptr;
    bool lastOneDamage = false;
    System::Object* NameTarget(Game::GridCell) override { return named; }
    bool AcceptsTarget(System::Object* target) override { return accepts && target == named; }
    void PerformCommand(int32_t a, int32_t b, Game::GridCell cell, Game::BattleUnit* owner, System::Object* target,
                        System::Object*, System::Object* controller, bool oneDamage) override
    {
        // The owner handed to the handler must be the unit that implements it, so a command routed
        // to the wrong unit fails here even when the recorded values look right.
        EXPECT_EQ(owner, this);
        ++performed;
        lastA = a;
        lastB = b;
        lastCell = cell;
        lastTarget = target;
        lastController = controller;
        lastOneDamage = oneDamage;
    }
    System::Object* CvObject() noexcept override { return this; }
    CV_CLASS(AimingUnit, Game::BattleUnit, CV_INTERFACES(Game::ICellTargetHandler),
             CV_NONSERIALIZED(named, accepts, performed, lastA, lastB, lastCell, lastTarget, lastController,
                              lastOneDamage));
};
}  // namespace CellAimProbe

// This sits outside the unnamed namespace below, so it has external linkage and a registration
// step in another source file can call it.
void RegisterCellAimTestScripts(cv::Image* image) { cv::RegisterClass<CellAimProbe::AimingUnit>(image); }

namespace
{
using Game::PlayController;

// One captured request: the record's values copied out, and the two listeners as strong handles.
// Copying a Sent copies only the handle numbers, so each handle must be freed once, which
// ClearSent does for the entries in s_Sent.
struct Sent
{
    int32_t kind;
    std::u16string b, c, d;
    uint32_t done, failed;
    // The listener is invoked with a null reply, and the handle stays allocated afterwards.
    // ClearSent is still the one place that frees it.
    void Done() const { static_cast<Game::RequestListener*>(cv::HandleTarget(done))->Invoke(nullptr); }
    void Failed() const { static_cast<Game::RequestListener*>(cv::HandleTarget(failed))->Invoke(nullptr); }
};
std::vector<Sent> s_Sent;
// Frees both handles of each entry before emptying the list. Clearing the vector alone would lose
// the handle numbers and keep the listeners held. With an empty list it does nothing, so SetUp,
// TearDown and the loops inside the tests can call it freely.
void ClearSent()
{
    for (const auto& sent : s_Sent)
    {
        cv::FreeHandle(sent.done);
        cv::FreeHandle(sent.failed);
    }
    s_Sent.clear();
}
// The link callbacks installed in SetUp capture nothing, so what they answer and what they record
// lives at file scope. These values outlive a test, which is why SetUp resets each of them.
std::vector<int32_t> s_Messages;
std::vector<std::vector<std::u16string>> s_MessageTexts;
bool s_ItemsFull = false, s_EquipmentFull = false, s_BonusPass = false;
int32_t s_SpecialSounds = 0, s_Rate = 0;

// A null string and an empty one both come back as an empty std::u16string, so comparisons made
// through this helper can't tell the two apart.
std::u16string Text(cv::Str text) { return text.IsNull() ? std::u16string() : std::u16string(text.Chars(), text.Length()); }

class PlayControllerFieldEventTest : public FieldSceneTest
{
protected:
    // The base fixture goes first and the controller is created last, when the links, the dialog
    // hook and the offer parameters already have their test values.
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        ClearSent();
        s_Messages.clear();
        s_MessageTexts.clear();
        s_ItemsFull = s_EquipmentFull = s_BonusPass = false;
        s_SpecialSounds = 0;
        s_Rate = 0;
        PlayController::FieldEventLink link;
        // Storage 1 reads the item flag and any other number reads the equipment flag, so a test
        // can fill one storage without the other.
        link.storageFull = [](int32_t storage) { return storage == 1 ? s_ItemsFull : s_EquipmentFull; };
        link.playSpecialObjectSound = [] { ++s_SpecialSounds; };
        link.hasBonusPass = [] { return s_BonusPass; };
        link.treasureRate = [] { return s_Rate; };
        // A fixed roll takes chance out of the treasure bonus. Tests use rate 0 or 100, which lie
        // on either side of 50, so the outcome is the same on every run.
        link.roll = [] { return 50; };
        // Captures the request instead of sending it. The texts are copied and the listeners held
        // by strong handles because the test uses them after this call has returned. No answer
        // comes by itself: the test calls Done or Failed when it wants one.
        link.sendAction = [](Game::UserValueRecord* record, Game::RequestListener* done, Game::RequestListener* failed) {
            s_Sent.push_back({record->GetA(), Text(record->GetB()), Text(record->GetC()), Text(record->GetD()),
                              cv::NewStrongHandle(done), cv::NewStrongHandle(failed)});
            return true;
        };
        Game::PlayFieldEvents::SetFieldEventLink(link);
        // Records the dialog's type and four texts and drops both delegates, so no button is ever
        // pressed. A test that wants the player to accept an offer calls the controller's method
        // itself, as the video test does with WatchVideoForEvent.
        Game::SetMessageDialogShower([](int32_t type, cv::Str, cv::Delegate<void()>*, cv::Delegate<void()>*, cv::Str t1,
                                        cv::Str t2, cv::Str t3, cv::Str t4) -> System::Object* {
            s_Messages.push_back(type);
            s_MessageTexts.push_back({Text(t1), Text(t2), Text(t3), Text(t4)});
            return nullptr;
        });
        // The outcome is set outside the fixture, so one chosen by an earlier test, such as a
        // skipped video, is replaced here.
        Game::AdsHelper::SetNextOutcome(Game::AdsHelper::Outcome::Completed);
        // Both offers start switched off, so an event or treasure takes the plain path unless the
        // test sets its parameter to 1.
        Game::ParameterStore::Set(CV_LIT(Game::PlayFieldEvents::kEventOfferKey), cv::BoxValue<int32_t>(0));
        Game::ParameterStore::Set(CV_LIT(Game::PlayFieldEvents::kTreasureOfferKey), cv::BoxValue<int32_t>(0));
        m_Controller = AddScript<PlayController>(MakeGameObject("CameraRig"));
    }
    void TearDown() override
    {
        // Default-constructed links replace the test's callbacks, so a later fixture doesn't run
        // into them. The captured handles are freed before the base fixture is torn down.
        Game::PlayFieldEvents::SetFieldEventLink({});
        Game::PlayFieldEvents::SetFieldPlayLink({});
        Game::SetMessageDialogShower(nullptr);
        ClearSent();
        FieldSceneTest::TearDown();
    }
    // The first stage object row whose reward kind has the code.
    static int32_t RowWithCode(int32_t code)
    {
        auto* row = Game::MasterDataRegistry::get_Instance()->get_StageObjectTable()->Find(
            [code](Game::StageObjectRecord* r) { return Game::UiNameCode::FromName(r->key3) == code; });
        // Zero stands for no matching row. Callers must check for it before they use the id, with
        // an assertion or by skipping the code.
        return row != nullptr ? row->id : 0;
    }
    VexraEngine::Transform* Anchor(const char* name)
    {
        return static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(MakeGameObject(name))));
    }
    // Puts an event on the controller with the fixed number 77 and cell (3, 4), which the storage
    // test later looks for in the request and after closing. The input is locked by hand so that a
    // test can see whether the controller unlocks it.
    void SetEvent(int32_t kind, int32_t id, const char* name)
    {
        m_Controller->SetFieldEvent(kind, id, 77, {3, 4}, Anchor(name));
        m_Controller->stage.SetInputLocked(true);
    }
    PlayController* m_Controller = nullptr;
};

// Collects the codes from 1 to 119 that the predicate accepts, in rising order. The caller can
// then look for a family's first code that has a row without fixing a number in the test.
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
    // The same steps run for both storages, each paired with the flag that fills it. A check that
    // asked about the wrong storage would send the request in the first half and fail.
    for (const Case& c : {Case{&Game::UiNameCode::IsItemCode, &s_ItemsFull}, Case{&Game::UiNameCode::IsEquipmentCode, &s_EquipmentFull}})
    {
        int32_t id = 0;
        // The assignment inside the condition keeps the last lookup's result. The loop stops at
        // the first code with a row, and if no code has one, id ends as 0 and the assertion below
        // stops the test.
        for (int32_t code : CodesOf(c.family))
            if ((id = RowWithCode(code)) != 0)
                break;
        ASSERT_NE(id, 0);
        ClearSent();
        *c.full = true;
        SetEvent(Game::PlayAttacks::kInstantEventKind, id, "Event");
        m_Controller->fieldEvents.EnterFieldEvent();
        EXPECT_TRUE(s_Sent.empty());
        EXPECT_EQ(s_Messages.back(), 1);
        EXPECT_FALSE(m_Controller->inputLocked);
        EXPECT_NE(m_Controller->currentFieldEvent->anchor, nullptr) << "the event stays";
        *c.full = false;
        // The event is entered again without a new SetEvent. A request can go out now only because
        // the refused attempt left the event in place.
        m_Controller->fieldEvents.EnterFieldEvent();
        ASSERT_EQ(s_Sent.size(), 1u);
        EXPECT_EQ(s_Sent[0].kind, Game::PlayFieldEvents::kFieldEventRequestKind);
        EXPECT_EQ(s_Sent[0].b, u"77");
        s_Sent[0].Done();
        // A null anchor is how these tests recognise a closed event. The cell can't serve for
        // that, since it keeps (3, 4) after closing.
        EXPECT_EQ(m_Controller->currentFieldEvent->anchor, nullptr);
        EXPECT_EQ(m_Controller->currentFieldEvent->cell, (Game::GridPoint{3, 4})) << "the cell stays";
    }
}

TEST_F(PlayControllerFieldEventTest, ARequestErrorClosesTheEventWithoutAReply)
{
    // Code 1 is preferred and code 40 stands in when the table has no row for it.
    const int32_t id = RowWithCode(1) != 0 ? RowWithCode(1) : RowWithCode(40);
    ASSERT_NE(id, 0);
    Game::BattleUnit* lead = Game::BattleUnitList::get_Instance()->Add(nullptr, 0, {1, 1});
    SetEvent(Game::PlayAttacks::kInstantEventKind, id, "Event");
    m_Controller->fieldEvents.EnterFieldEvent();
    EXPECT_FLOAT_EQ(lead->speedValue, Game::PlayFieldEvents::kEventMoveSpeed) << "the first unit slows to 2";
    ASSERT_EQ(s_Sent.size(), 1u);
    // The counter is read after entering the event and compared as a difference, so only a close
    // caused by the failure callback counts.
    const int32_t closed = m_Controller->fieldEventsClosed;
    s_Sent[0].Failed();
    EXPECT_EQ(m_Controller->fieldEventsClosed, closed + 1);
    EXPECT_EQ(m_Controller->currentFieldEvent->anchor, nullptr);
    EXPECT_FALSE(m_Controller->inputLocked);
}

// An event closed before its request is answered (an event only viewed closes as it is entered):
// the late answer or failure closes nothing more, nor the next event set in the meantime.
TEST_F(PlayControllerFieldEventTest, AnAnswerAfterItsEventClosedClosesNothingMore)
{
    const int32_t id = RowWithCode(1) != 0 ? RowWithCode(1) : RowWithCode(40);
    ASSERT_NE(id, 0);
    Game::BattleUnitList::get_Instance()->Add(nullptr, 0, {1, 1});
    for (const bool fails : {false, true})
    {
        SCOPED_TRACE(fails ? "a late failure" : "a late answer");
        ClearSent();
        SetEvent(Game::PlayAttacks::kInstantEventKind, id, "Event");
        m_Controller->fieldEvents.EnterFieldEvent();
        ASSERT_EQ(s_Sent.size(), 1u);
        // Closing by hand between sending and answering leaves the captured listeners belonging to
        // an event that is already gone.
        m_Controller->fieldEvents.CloseFieldEvent(nullptr);
        SetEvent(Game::PlayAttacks::kInstantEventKind, id + 1, "Next");
        // Read after the manual close and after the next event is set, so that only the late
        // callback could still change the count.
        const int32_t closed = m_Controller->fieldEventsClosed;
        if (fails)
            s_Sent[0].Failed();
        else
            s_Sent[0].Done();
        EXPECT_EQ(m_Controller->fieldEventsClosed, closed);
        EXPECT_NE(m_Controller->currentFieldEvent->anchor, nullptr) << "the next event stays";
    }
}

TEST_F(PlayControllerFieldEventTest, SpecialCodesPlayTheSpecialSound)
{
    // A code without a row in the master table is skipped. The sound counter keeps adding up over
    // both codes, so each pass compares it with its own starting value.
    for (int32_t code : {101, 102})
    {
        const int32_t id = RowWithCode(code);
        if (id == 0)
            continue;
        ClearSent();
        const int32_t before = s_SpecialSounds;
        SetEvent(Game::PlayAttacks::kInstantEventKind, id, "Event");
        EXPECT_TRUE(m_Controller->fieldEvents.ResolveFieldEvent());
        EXPECT_EQ(s_SpecialSounds, before + 1) << code;
    }
}

TEST_F(PlayControllerFieldEventTest, TheVideoOfferSendsTheBonusOnlyWhenTheVideoCompletes)
{
    const int32_t id = RowWithCode(2);
    ASSERT_NE(id, 0);
    Game::ParameterStore::Set(CV_LIT(Game::PlayFieldEvents::kEventOfferKey), cv::BoxValue<int32_t>(1));
    struct Case { Game::AdsHelper::Outcome outcome; bool pass; const char16_t* bonus; };
    // Without the pass, nothing is sent until the video has been watched. The request then goes
    // out in all three outcomes, and only its last text differs: "1" for a completed video, empty
    // for a failed or skipped one. With the pass, the bonus request goes out at once and no video
    // is asked for.
    for (const Case& c : {Case{Game::AdsHelper::Outcome::Completed, false, u"1"},
                          Case{Game::AdsHelper::Outcome::Failed, false, u""},
                          Case{Game::AdsHelper::Outcome::Skipped, false, u""},
                          Case{Game::AdsHelper::Outcome::Completed, true, u"1"}})
    {
        ClearSent();
        s_BonusPass = c.pass;
        Game::AdsHelper::SetNextOutcome(c.outcome);
        SetEvent(Game::PlayAttacks::kInstantEventKind, id, "Event");
        EXPECT_FALSE(m_Controller->fieldEvents.ResolveFieldEvent());
        if (!c.pass)
        {
            EXPECT_TRUE(s_Sent.empty());
            m_Controller->WatchVideoForEvent();
        }
        ASSERT_EQ(s_Sent.size(), 1u);
        EXPECT_EQ(s_Sent[0].kind, Game::PlayFieldEvents::kFieldEventRequestKind);
        EXPECT_EQ(s_Sent[0].d, c.bonus);
    }
}

TEST_F(PlayControllerFieldEventTest, TreasuresSendTheirKindsAndAFailureOnlyUnlocks)
{
    struct Case { int32_t rate; int32_t offers; bool running; int32_t kind; };
    // The bonus kind needs both a rate that beats the roll of 50 and the offer parameter. Rate 0
    // with the offer on gives the plain kind, and so does rate 100 with the offer off. Rate 100
    // with the offer on gives the bonus kind. The last row has the same values during a running
    // turn and sends nothing.
    for (const Case& c : {Case{0, 1, false, Game::PlayFieldEvents::kTreasureRequestKind},
                          Case{100, 0, false, Game::PlayFieldEvents::kTreasureRequestKind},
                          Case{100, 1, false, Game::PlayFieldEvents::kTreasureBonusRequestKind},
                          Case{100, 1, true, 0}})
    {
        ClearSent();
        s_Rate = c.rate;
        // With the pass on, the bonus request goes out directly. With it off, the same settings
        // open an offer dialog and send nothing, as the offers' text test shows.
        s_BonusPass = true;
        Game::ParameterStore::Set(CV_LIT(Game::PlayFieldEvents::kTreasureOfferKey), cv::BoxValue<int32_t>(c.offers));
        m_Controller->turnRunning = c.running;
        SetEvent(1, 403001, "Treasure_01");
        m_Controller->fieldEvents.EnterFieldEvent();
        if (c.kind == 0)
        {
            EXPECT_TRUE(s_Sent.empty());
            EXPECT_FALSE(m_Controller->inputLocked) << "a turn's treasure only counts";
            continue;
        }
        ASSERT_EQ(s_Sent.size(), 1u);
        EXPECT_EQ(s_Sent[0].kind, c.kind);
        // The input stays locked while the request is open, so the unlocking checked below must
        // come from the failure callback.
        EXPECT_TRUE(m_Controller->inputLocked);
        // The answer never comes: the dropped request's error callback unlocks.
        const int32_t failures = m_Controller->treasureFailures;
        s_Sent[0].Failed();
        EXPECT_FALSE(m_Controller->inputLocked);
        EXPECT_EQ(m_Controller->treasureFailures, failures + 1);
    }
}

// --- The special stage, the offers' texts, the cell commands, the deployment and leaving.
struct Granted
{
    int32_t kind;
    std::u16string key, value;
};
std::vector<Granted> s_Granted;
std::vector<std::pair<int32_t, int32_t>> s_Views;

TEST_F(PlayControllerFieldEventTest, ASpecialStageGrantsItsObjectsLocallyAndSendsNothing)
{
    s_Granted.clear();
    s_Views.clear();
    PlayController::FieldPlayLink link;
    link.specialStage = [] { return true; };
    link.grantReward = [](int32_t kind, cv::Str key, int32_t count, int64_t id, cv::Str value, cv::Str second) {
        // These checks hold for every grant in the table: one piece, a non-zero id and an empty
        // second text. Only the kind, key and value vary, so only those are recorded.
        EXPECT_EQ(count, 1);
        EXPECT_NE(id, 0);
        EXPECT_TRUE(Text(second).empty());
        s_Granted.push_back({kind, Text(key), Text(value)});
    };
    link.showEventView = [](int32_t event, int32_t view) { s_Views.push_back({event, view}); };
    Game::PlayFieldEvents::SetFieldPlayLink(link);
    // The expected equipment key is read through the localization at run time, so the test
    // compares with whatever text is loaded.
    const std::u16string equipment = Text(Game::Localization::Get(CV_LIT(Game::PlayFieldEvents::kSpecialEquipmentKey)));
    struct Case { int32_t id; int32_t kind; std::u16string key, value; int32_t event, view; };
    // Each row gives the event id, the expected grant and the expected view. An event number of 0
    // means no view and no suspend. The fourth row, for example, grants kind 40 with value "1",
    // shows view 20 of event 2 and raises specialSuspends by one. The last row grants nothing but
    // must still open and close.
    const Case cases[] = {
        {Game::PlayFieldEvents::kSpecialMaterialEvent, 40, Game::PlayFieldEvents::kSpecialMaterialKeyA, u"1", 0, 0},
        {Game::PlayFieldEvents::kSpecialEquipmentEvent, 30, equipment, u"", 0, 0},
        {Game::PlayFieldEvents::kEventOneViewEvent, 40, Game::PlayFieldEvents::kSpecialMaterialKeyB, u"", 1, 31},
        {Game::PlayFieldEvents::kEventTwoViewEvent, 40, Game::PlayFieldEvents::kSpecialMaterialKeyC, u"1", 2, 20},
        {403001, 0, u"", u"", 0, 0},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.id);
        s_Granted.clear();
        s_Views.clear();
        const int32_t suspends = m_Controller->specialSuspends, closed = m_Controller->fieldEventsClosed;
        SetEvent(Game::PlayAttacks::kInstantEventKind, c.id, "Event");
        // False is the normal result here, although the event was handled: the grant has been made
        // and the event closed within this call.
        EXPECT_FALSE(m_Controller->fieldEvents.ResolveFieldEvent());
        EXPECT_TRUE(s_Sent.empty());
        EXPECT_EQ(m_Controller->fieldEventsClosed, closed + 1) << "opened and closed";
        EXPECT_FALSE(m_Controller->inputLocked);
        if (c.kind == 0)
        {
            EXPECT_TRUE(s_Granted.empty());
            continue;
        }
        ASSERT_EQ(s_Granted.size(), 1u);
        EXPECT_EQ(s_Granted[0].kind, c.kind);
        EXPECT_EQ(s_Granted[0].key, c.key);
        EXPECT_EQ(s_Granted[0].value, c.value);
        EXPECT_EQ(m_Controller->specialSuspends, suspends + (c.event != 0 ? 1 : 0));
        if (c.event != 0)
            EXPECT_EQ(s_Views, (std::vector<std::pair<int32_t, int32_t>>{{c.event, c.view}}));
        else
            EXPECT_TRUE(s_Views.empty());
    }
}

TEST_F(PlayControllerFieldEventTest, TheOffersShowTheirLabelAndBonusTexts)
{
    PlayController::FieldPlayLink link;
    // Different numbers for the two arguments show up a swap: the event's dialog must have 7 as
    // its second text and 9 as its fourth.
    link.bonusNumber = [](int32_t which) { return which == 0 ? 7 : 9; };
    Game::PlayFieldEvents::SetFieldPlayLink(link);
    Game::ParameterStore::Set(CV_LIT(Game::PlayFieldEvents::kEventOfferKey), cv::BoxValue<int32_t>(1));
    Game::ParameterStore::Set(CV_LIT(Game::PlayFieldEvents::kTreasureOfferKey), cv::BoxValue<int32_t>(1));
    // A rate of 100 beats the roll of 50, and SetUp left the pass off, so the treasure asks with a
    // dialog instead of sending its bonus request.
    s_Rate = 100;
    const std::u16string label = Game::PlayFieldEvents::kOfferLabelText;
    SetEvent(Game::PlayAttacks::kInstantEventKind, RowWithCode(2), "Event");
    EXPECT_FALSE(m_Controller->fieldEvents.ResolveFieldEvent());
    SetEvent(1, 403001, "Treasure_01");
    EXPECT_TRUE(m_Controller->fieldEvents.OpenTreasure());
    ASSERT_EQ(s_MessageTexts.size(), 2u);
    EXPECT_EQ(s_Messages, (std::vector<int32_t>{4, 4}));
    EXPECT_EQ(s_MessageTexts[0], (std::vector<std::u16string>{label, u"7", label, u"9"}));
    EXPECT_EQ(s_MessageTexts[1], (std::vector<std::u16string>{label, u"0", u"", Game::PlayFieldEvents::kTreasureOfferTail}));
    EXPECT_TRUE(s_Sent.empty());
}

std::vector<Game::GridCell> s_Taken;
Game::GridCell s_ObjectCell{-1, -1};
cv::ScannedVector<VexraEngine::Transform*> s_Highlights;

TEST_F(PlayControllerFieldEventTest, CellCommandsTakeTheCellsObjectOrStepTheRun)
{
    // Static, so that the callback below can read it without a capture. It is set back to null at
    // the end because it would otherwise keep pointing at this test's object.
    static VexraEngine::Transform* object = nullptr;
    PlayController::FieldPlayLink link;
    link.takeObjectAt = [](Game::GridCell cell) -> VexraEngine::Transform* {
        // The cell is recorded before it is compared, so a lookup that finds nothing still counts
        // as taken.
        s_Taken.push_back(cell);
        return cell == s_ObjectCell ? object : nullptr;
    };
    Game::PlayFieldEvents::SetFieldPlayLink(link);
    // Starts from the link SetUp installed and changes only the highlight callback. A fresh link
    // would drop the request capture, and the check that nothing was sent would then prove
    // nothing.
    PlayController::FieldEventLink events = Game::PlayFieldEvents::GetFieldEventLink();
    events.highlight = [](VexraEngine::Transform* anchor, int32_t amount) {
        EXPECT_EQ(amount, Game::PlayFieldEvents::kCellHighlightAmount);
        s_Highlights.push_back(anchor);
    };
    Game::PlayFieldEvents::SetFieldEventLink(events);
    auto* run = cv::New<Game::SkillRun>();
    // The handle holds the run for the whole test, including the case where the controller has no
    // current run.
    const uint32_t runHandle = cv::NewStrongHandle(run);
    run->owner = Game::BattleUnitList::get_Instance()->Add(nullptr, 0, {1, 1});
    struct Case { const char* name; int32_t kind; bool running; bool hasRun; int32_t steps, taken, highlights, treasures; };
    // With a running turn and kind 2, the cell is looked up once. An object found there is
    // highlighted, and only the one named as a treasure raises turnTreasures. Kind 0 steps the run
    // once and leaves the cell alone. Without a running turn or a current run, nothing happens at
    // all.
    for (const Case& c : {Case{"Treasure_05", 2, true, true, 0, 1, 1, 1}, Case{"Rock", 2, true, true, 0, 1, 1, 0},
                          Case{nullptr, 2, true, true, 0, 1, 0, 0}, Case{"Treasure_05", 0, true, true, 1, 0, 0, 0},
                          Case{"Treasure_05", 2, false, true, 0, 0, 0, 0}, Case{"Treasure_05", 2, true, false, 0, 0, 0, 0}})
    {
        SCOPED_TRACE(std::string(c.name != nullptr ? c.name : "none") + " kind " + std::to_string(c.kind));
        s_Taken.clear();
        s_Highlights.clear();
        object = c.name != nullptr ? Anchor(c.name) : nullptr;
        s_ObjectCell = {4, 5};
        run->targetingKind = c.kind;
        run->steps = 0;
        m_Controller->currentSkillRun = c.hasRun ? run : nullptr;
        m_Controller->turnRunning = c.running;
        const int32_t treasures = m_Controller->turnTreasures;
        m_Controller->fieldEvents.ApplyCellCommand(1, {4, 5}, 2);
        EXPECT_EQ(run->steps, c.steps);
        EXPECT_EQ(static_cast<int32_t>(s_Taken.size()), c.taken);
        EXPECT_EQ(static_cast<int32_t>(s_Highlights.size()), c.highlights);
        EXPECT_EQ(m_Controller->turnTreasures, treasures + c.treasures) << "a turn's treasure only counts";
        EXPECT_TRUE(s_Sent.empty());
    }
    // Every cell of a list in order.
    s_Taken.clear();
    run->targetingKind = 2;
    // The last case above left the controller without a run, so it has to be set again before the
    // list is tried.
    m_Controller->currentSkillRun = run;
    m_Controller->turnRunning = true;
    auto* cells = cv::New<cv::List<Game::GridCell>>();
    for (Game::GridCell cell : {Game::GridCell{1, 2}, Game::GridCell{3, 4}, Game::GridCell{5, 6}})
        cells->Add(cell);
    m_Controller->fieldEvents.ApplyCellCommandToCells(1, cells, 2);
    // The object lies at (4, 5), outside this list, so every lookup comes back empty. The order of
    // the lookups is what counts here.
    EXPECT_EQ(s_Taken, (std::vector<Game::GridCell>{{1, 2}, {3, 4}, {5, 6}}));
    // The controller lets go of the run before its handle is freed, so it isn't left pointing at
    // it.
    m_Controller->currentSkillRun = nullptr;
    cv::FreeHandle(runHandle);
    object = nullptr;
}

int32_t s_EnemyLookups = 0;

TEST_F(PlayControllerFieldEventTest, AnAimedCellCommandGoesToTheOwnersHandlerOnlyForATargetItAccepts)
{
    PlayController::FieldPlayLink link;
    // Counts the fallback lookup and finds no enemy, so the test sees whether the controller
    // searched without any command following from it.
    link.findEnemyAt = [](Game::GridCell) -> Game::BattleUnit* {
        ++s_EnemyLookups;
        return nullptr;
    };
    Game::PlayFieldEvents::SetFieldPlayLink(link);
    s_EnemyLookups = 0;
    auto* aiming = Keep(cv::New<CellAimProbe::AimingUnit>());
    aiming->named = Keep(cv::New<Game::BattleUnit>());
    auto* run = Keep(cv::New<Game::SkillRun>());
    run->targetingKind = Game::SkillRun::kCellTargeting;
    m_Controller->currentSkillRun = run;
    m_Controller->turnRunning = true;
    m_Controller->oneDamageMode = true;
    struct Case { bool handler, accepts; int32_t performed, lookups; };
    // An owner that is a handler decides alone: if it refuses the target, nothing is performed and
    // no enemy is looked up. Only an owner without the handler interface leads to the lookup,
    // once.
    for (const Case& c : {Case{true, false, 0, 0}, Case{true, true, 1, 0}, Case{false, true, 0, 1}})
    {
        aiming->performed = 0;
        aiming->accepts = c.accepts;
        s_EnemyLookups = 0;
        run->owner = c.handler ? aiming : Keep(cv::New<Game::BattleUnit>());
        m_Controller->fieldEvents.ApplyCellCommand(3, {6, 7}, 4);
        EXPECT_EQ(aiming->performed, c.performed);
        EXPECT_EQ(s_EnemyLookups, c.lookups);
    }
    // Only the second case performed a command, and the loop resets just the performed count, so
    // these fields still hold that case's values: 3 and 4 around cell (6, 7).
    EXPECT_EQ(aiming->lastA, 3);
    EXPECT_EQ(aiming->lastB, 4);
    EXPECT_EQ(aiming->lastCell, (Game::GridCell{6, 7}));
    EXPECT_EQ(aiming->lastTarget, aiming->named);
    EXPECT_EQ(aiming->lastController, static_cast<System::Object*>(m_Controller));
    EXPECT_TRUE(aiming->lastOneDamage);
    m_Controller->currentSkillRun = nullptr;
}

std::vector<std::string> s_Steps;
bool s_CanDeploy = false, s_Placed = false;

TEST_F(PlayControllerFieldEventTest, ADeployedUnitIsPlacedRegisteredAndThePanelsLaidOut)
{
    static Game::CharacterUnitModel* model = nullptr;
    model = cv::New<Game::CharacterUnitModel>();
    const uint32_t modelHandle = cv::NewStrongHandle(model);
    PlayController::FieldPlayLink link;
    link.canDeploy = [](Game::CharacterUnitModel*) { return s_CanDeploy; };
    link.placeUnit = [](Game::CharacterUnitModel* data, int32_t slot) {
        s_Steps.push_back("place " + std::to_string(slot));
        // Adds the unit to the list only when placement is meant to succeed, so the entry callback
        // has a unit carrying this model to receive.
        if (s_Placed)
            Game::BattleUnitList::get_Instance()->Add(data, 0, {2, 2});
        return s_Placed;
    };
    link.addUnitEntry = [](Game::BattleUnit* unit) {
        EXPECT_EQ(unit->model, model);
        s_Steps.push_back("entry");
    };
    link.layoutUnitPanels = [] { s_Steps.push_back("layout"); };
    Game::PlayFieldEvents::SetFieldPlayLink(link);
    // One unit already stands in the list, and the expected slot for the new one is 1. The failed
    // placement in the second case adds no unit, so the third case expects slot 1 again.
    Game::BattleUnitList::get_Instance()->Add(nullptr, 0, {1, 1});
    struct Case { bool can, placed; std::vector<std::string> steps; int32_t deployed; };
    // A refused deployment takes no step at all. Once placement has been tried, the panels are
    // laid out whether it worked or not, but the entry and the deployed count follow only a
    // success, with the entry made before the layout.
    for (const Case& c : {Case{false, true, {}, 0}, Case{true, false, {"place 1", "layout"}, 0},
                          Case{true, true, {"place 1", "entry", "layout"}, 1}})
    {
        s_Steps.clear();
        s_CanDeploy = c.can;
        s_Placed = c.placed;
        const int32_t deployed = m_Controller->deployedUnits;
        m_Controller->fieldEvents.DeployUnit(model);
        EXPECT_EQ(s_Steps, c.steps);
        EXPECT_EQ(m_Controller->deployedUnits, deployed + c.deployed);
    }
    cv::FreeHandle(modelHandle);
    model = nullptr;
}

TEST_F(PlayControllerFieldEventTest, LeavingClearsTheSavedEntryResetsAndLeavesAfterTheFade)
{
    static uint32_t fadeThen = 0;
    // SetUp doesn't clear this list, and the deployment test fills it too, so old steps have to go
    // before the order is compared.
    s_Steps.clear();
    PlayController::FieldPlayLink link;
    link.clearSavedEntry = [] { s_Steps.push_back("clear"); };
    link.resetManagers = [] { s_Steps.push_back("reset"); };
    link.fadeOutThen = [](cv::Delegate<void()>* then) {
        s_Steps.push_back("fade");
        // The continuation is kept and not run, which lets the test look at the controller in the
        // middle of the fade and finish it by hand later.
        fadeThen = cv::NewStrongHandle(then);
    };
    Game::PlayFieldEvents::SetFieldPlayLink(link);
    m_Controller->playPaused = false;
    m_Controller->fieldEvents.LeavePlay();
    EXPECT_EQ(s_Steps, (std::vector<std::string>{"clear", "reset", "fade"}));
    EXPECT_FALSE(m_Controller->playPaused) << "the play stops only after the fade";
    ASSERT_NE(fadeThen, 0u);
    static_cast<cv::Delegate<void()>*>(cv::HandleTarget(fadeThen))->Invoke();
    EXPECT_TRUE(m_Controller->playPaused);
    EXPECT_TRUE(m_Controller->inputLocked);
    cv::FreeHandle(fadeThen);
    // The variable is static and outlives the test. Left at its old number, it would satisfy the
    // non-zero check in a repeated run even if no fade had been started.
    fadeThen = 0;
}
}  // namespace
