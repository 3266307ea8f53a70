// The play controller's handlers in the engine: the treasure and field-event answers with the
// values they store and the walk they resume, failed action requests that change nothing of the
// play but the lock and the continuation, the lost play's report handlers and slots, the party's
// renumbering, the partners' reset and the auto-play stop without charge.
#include <string>
#include <vector>

#include "Game/EngineTests/Tests/ActionAnswer.h"
#include "Game/EngineTests/Tests/FieldSceneFixture.h"
#include "Game/Flow/Play/PlayControllerTypes.h"
#include "Game/Flow/UserOptions.h"
#include "Game/Player/Profile/DataRecordSet.h"
#include "Game/Player/Units/UnitExtraState.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Server/Stores/ParameterStore.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Corvic/Scanned.h"
#include "Runtime/Core/Startup/LogCapture.h"

namespace PlayControllerCallbackTests
{
using Game::BattleUnit;
using Game::PlayController;
using Game::ServerRequest;

// One captured action request. Nothing is answered when the request goes out: the test picks Done
// or Failed later, so it can check the state in between. The two listeners are held as strong
// handles, which keep them alive until ClearSent frees them; a Sent must not be invoked after
// that.
struct Sent
{
    int32_t kind;
    std::u16string c;
    uint32_t done, failed;
    // Resolves the handle to the listener and invokes it, as an arriving answer would. A null
    // answer is allowed and plays the part of one without a readable record.
    void Done(ServerRequest* answer) const { static_cast<Game::RequestListener*>(cv::HandleTarget(done))->Invoke(answer); }
    void Failed() const { static_cast<Game::RequestListener*>(cv::HandleTarget(failed))->Invoke(nullptr); }
};
// These lists are at namespace scope so that the captureless lambdas in SetUp can fill them.
std::vector<Sent> s_Sent;
std::vector<int32_t> s_Popups;
// One message dialog the code under test asked for. The confirm delegate is kept by strong handle,
// and 0 means the dialog came without one.
struct Box
{
    int32_t type;
    uint32_t confirm;
};
std::vector<Box> s_Boxes;

// Frees the captured handles and empties both lists. Besides SetUp and TearDown, the table-driven
// tests call it before each case, so that s_Sent[0] is that case's own request and a size of 1
// means one request was sent.
void ClearSent()
{
    // The vector holds plain handle numbers, so they have to be freed before clear() drops them,
    // or the listeners would stay alive for good.
    for (const auto& sent : s_Sent)
    {
        cv::FreeHandle(sent.done);
        cv::FreeHandle(sent.failed);
    }
    s_Sent.clear();
    for (const auto& box : s_Boxes)
        if (box.confirm != 0)
            cv::FreeHandle(box.confirm);
    s_Boxes.clear();
}

// A null string and an empty one both come back empty, so a comparison on the result cannot tell
// them apart.
std::u16string Text(cv::Str text) { return text.IsNull() ? std::u16string() : std::u16string(text.Chars(), text.Length()); }

// Reads a stored number back through the parser for record values. The boxed 0 is handed over as
// the fallback, so a result of 0 does not prove that something was written; the cases therefore
// store a known number first.
int32_t Stored(const char16_t* key)
{
    int32_t value = 0;
    Game::UserValueRecord::TryParseInt(Game::ParameterStore::Get(Game::PlayText(key), cv::BoxValue<int32_t>(0)), value);
    return value;
}

// Builds an answer whose record carries three separate texts. Tests pass three different numbers
// so that the stored value shows which field was read: with 7, 9 and 4, a stored 9 can have come
// from D alone.
ServerRequest* Answer(const char16_t* c, const char16_t* d, const char16_t* e)
{
    auto* record = cv::New<Game::UserValueRecord>(1);
    record->SetC(Game::PlayText(c));
    record->SetD(Game::PlayText(d));
    record->SetE(Game::PlayText(e));
    return GameTests::ActionAnswer(record);
}

// Runs a real PlayController against links that record instead of acting: requests land in s_Sent,
// dialogs in s_Boxes and charge popups in s_Popups. Three party units stand by to show whether the
// walk resumes.
class PlayControllerCallbackTest : public FieldSceneTest
{
protected:
    void SetUp() override
    {
        FieldSceneTest::SetUp();
        ClearSent();
        s_Popups.clear();
        PlayController::FieldEventLink link;
        link.hasBonusPass = [] { return true; };
        link.sendAction = [](Game::UserValueRecord* record, Game::RequestListener* done, Game::RequestListener* failed) {
            // Copies what the tests compare out of the record at once and pins both listeners.
            // Returning true reports the request as sent, although no answer follows until a test
            // gives one.
            s_Sent.push_back({record->GetA(), Text(record->GetC()), cv::NewStrongHandle(done), cv::NewStrongHandle(failed)});
            return true;
        };
        Game::PlayFieldEvents::SetFieldEventLink(link);
        Game::UserOptions::get_Instance()->data = cv::New<Game::UserOptionsData>();
        PlayController::CallbackLink callbacks;
        callbacks.showChargePopup = [](int32_t argument) { s_Popups.push_back(argument); };
        Game::PlayTurns::SetCallbackLink(callbacks);
        // The dialog is noted and null is returned, so no dialog object exists and confirming
        // means invoking the stored delegate by hand.
        Game::SetMessageDialogShower([](int32_t type, cv::Str, cv::Delegate<void()>* confirm, cv::Delegate<void()>*,
                                        cv::Str, cv::Str, cv::Str, cv::Str) -> System::Object* {
            s_Boxes.push_back({type, confirm != nullptr ? cv::NewStrongHandle(confirm) : 0u});
            return nullptr;
        });
        // Both offer counts start at 0 whatever the store held before this test.
        Game::ParameterStore::Set(CV_LIT(Game::PlayFieldEvents::kEventOfferKey), cv::BoxValue<int32_t>(0));
        Game::ParameterStore::Set(CV_LIT(Game::PlayFieldEvents::kTreasureOfferKey), cv::BoxValue<int32_t>(0));
        m_Controller = AddScript<PlayController>(MakeGameObject("CameraRig"));
        Game::BattleUnitList* units = Game::BattleUnitList::get_Instance();
        // Three units of side 0 on neighbouring cells: (2, 2), (3, 2) and (4, 2).
        for (int i = 0; i < 3; ++i)
            m_Units.push_back(units->Add(Game::CharacterUnitModel::Create(i + 1, 100002, 0, 0, 5, 0), 0, {2 + i, 2}));
    }
    void TearDown() override
    {
        // The links and the dialog shower are taken out before the handles are freed, so that
        // nothing can add to the lists during the cleanup. The base fixture goes last because the
        // scene belongs to it.
        Game::PlayFieldEvents::SetFieldEventLink({});
        Game::PlayTurns::SetCallbackLink({});
        Game::SetMessageDialogShower(nullptr);
        ClearSent();
        FieldSceneTest::TearDown();
    }
    VexraEngine::Transform* Anchor(const char* name)
    {
        return static_cast<VexraEngine::Transform*>(Wrap(&TransformOf(MakeGameObject(name))));
    }
    // A pending treasure with the input locked and a route of the given length.
    void Pending(int32_t route)
    {
        m_Controller->SetFieldEvent(1, 403001, 77, {3, 4}, Anchor("Treasure_01"));
        m_Controller->stage.SetInputLocked(true);
        m_Controller->routeLength = route;
        // busy is set and the units' flags are cleared beforehand, so a later change of either can
        // be put down to the answer's handler. Resuming the walk clears busy and sets Flag2 on the
        // units.
        m_Controller->busy = true;
        for (BattleUnit* unit : m_Units)
            unit->set_Flag2(false);
    }
    // True when Flag2 is set on all the units of the fixture; a single one left standing makes it
    // false. Pending clears the flags first, so true means they were set since then.
    bool AllWalking() const
    {
        for (BattleUnit* unit : m_Units)
            if (!unit->get_Flag2())
                return false;
        return true;
    }
    PlayController* m_Controller = nullptr;
    // Holds managed units in a member of a native object, hence the scanned vector in place of a
    // plain one.
    cv::ScannedVector<BattleUnit*> m_Units;
};

// The three ways a treasure request goes out, each sending one request.
enum class Treasure { Plain, Declined, Bonus };
// Plain builds the request here and binds the treasure handlers itself, while Declined and Bonus
// go through the controller's own entry points. Declined is expected to send the same kind as
// Plain.
void Send(PlayController* controller, Treasure how)
{
    if (how == Treasure::Plain)
        controller->fieldEvents.SendFieldAction(cv::New<Game::UserValueRecord>(Game::PlayFieldEvents::kTreasureRequestKind),
                                    cv::Bind<&PlayController::OnTreasureOpened>(controller),
                                    cv::Bind<&PlayController::OnTreasureFailed>(controller));
    else if (how == Treasure::Declined)
        controller->DeclineTreasureOffer();
    else
        controller->RequestTreasureWithBonusNow();
}

TEST_F(PlayControllerCallbackTest, TreasureAnswersStoreTheirValuesAndWalkOnOnlyWithARoute)
{
    // route is the pending route length, kind the expected request, value the record set's current
    // value after the answer, offers the stored offer count, and walks whether the units move on.
    struct Case
    {
        Treasure how;
        int32_t route;
        int32_t kind, value, offers;
        bool walks;
    };
    // With the answer 7, 9, 4 the plain and the declined request store C, the 7, as the current
    // value and leave the offer count at 0. The bonus stores D, the 9, as the current value and C,
    // the 7, as the offer count. The walk depends on the route alone: 0 stays, 2 walks.
    for (const Case& c : {Case{Treasure::Plain, 0, 1, 7, 0, false}, Case{Treasure::Declined, 2, 1, 7, 0, true},
                          Case{Treasure::Bonus, 0, 58, 9, 7, false}, Case{Treasure::Bonus, 2, 58, 9, 7, true}})
    {
        // The trace number packs the case: the bonus (2) with a route of 2 gives 22.
        SCOPED_TRACE(static_cast<int>(c.how) * 10 + c.route);
        ClearSent();
        Game::ParameterStore::Set(CV_LIT(Game::PlayFieldEvents::kTreasureOfferKey), cv::BoxValue<int32_t>(0));
        Game::DataRecordSet* records = Game::DataRecordSet::get_Instance();
        records->SetCurrentValue(0);
        // The record set is shared by all cases and its save counter runs on, so the test compares
        // the difference.
        const int32_t saves = records->recordSaves;
        Pending(c.route);
        Send(m_Controller, c.how);
        ASSERT_EQ(s_Sent.size(), 1u);
        EXPECT_EQ(s_Sent[0].kind, c.kind);
        s_Sent[0].Done(Answer(u"7", u"9", u"4"));
        EXPECT_FALSE(m_Controller->inputLocked);
        EXPECT_EQ(records->GetCurrentValue(), c.value);
        EXPECT_EQ(records->recordSaves, saves + 1);
        EXPECT_EQ(Stored(Game::PlayFieldEvents::kTreasureOfferKey), c.offers);
        EXPECT_EQ(AllWalking(), c.walks);
        EXPECT_EQ(m_Controller->busy, !c.walks) << "busy stays as it was without a route";
    }
}

// A failed request leaves every value of the play as it was; only the input comes back and the
// play goes on (the units walk on when a route is pending). An answer without a readable action
// record is logged and handled as far as it can be: unlock and continue, nothing stored.
TEST_F(PlayControllerCallbackTest, AFailedOrUnreadableTreasureAnswerChangesOnlyTheLockAndTheContinuation)
{
    for (Treasure how : {Treasure::Plain, Treasure::Declined, Treasure::Bonus})
        for (int32_t route : {0, 3})
            for (bool failed : {true, false})
            {
                // The trace number packs all three loops: the bonus (2) with route 3 and a failure
                // gives 200 + 30 + 1 = 231.
                SCOPED_TRACE(static_cast<int>(how) * 100 + route * 10 + failed);
                ClearSent();
                // The 5 here and the 11 below are not 0, so a handler that reset a value instead
                // of leaving it alone would be noticed.
                Game::ParameterStore::Set(CV_LIT(Game::PlayFieldEvents::kTreasureOfferKey), cv::BoxValue<int32_t>(5));
                Game::DataRecordSet* records = Game::DataRecordSet::get_Instance();
                records->SetCurrentValue(11);
                const int32_t saves = records->recordSaves;
                const int32_t failures = m_Controller->treasureFailures;
                Pending(route);
                Send(m_Controller, how);
                ASSERT_EQ(s_Sent.size(), 1u);
                // The capture starts after the request has gone out, so the count below covers the
                // answer's handling alone.
                LogCapture log;
                if (failed)
                    s_Sent[0].Failed();
                else
                    s_Sent[0].Done(nullptr);
                EXPECT_FALSE(m_Controller->inputLocked);
                EXPECT_EQ(records->GetCurrentValue(), 11);
                EXPECT_EQ(Stored(Game::PlayFieldEvents::kTreasureOfferKey), 5);
                EXPECT_EQ(m_Controller->currentFieldEvent->eventId, 403001) << "the treasure's event is kept";
                EXPECT_EQ(m_Controller->routeLength, route);
                EXPECT_EQ(AllWalking(), route > 0);
                EXPECT_EQ(m_Controller->busy, route == 0);
                // The failure counter moves for the failed listener only; an unreadable answer
                // arrives through the done listener and is told apart by its log line.
                EXPECT_EQ(m_Controller->treasureFailures, failures + (failed ? 1 : 0));
                EXPECT_EQ(records->recordSaves, saves);
                // The text names which request was answered; the declined treasure shares the
                // wording of the plain one.
                const std::string logged = std::string("PlayController: the answer to ") +
                                           (how == Treasure::Bonus ? "the treasure's bonus" : "the treasure") +
                                           " holds no readable action record";
                EXPECT_EQ(log.CountOf(logged), failed ? 0u : 1u);
            }
}

TEST_F(PlayControllerCallbackTest, TheEventBonusStoresTheOfferCountAndADeclineSendsTheAutoPlayFlag)
{
    m_Controller->SetFieldEvent(2, 403002, 31, {5, 6}, Anchor("Event"));
    m_Controller->stage.SetInputLocked(true);
    m_Controller->RequestEventWithBonusNow();
    ASSERT_EQ(s_Sent.size(), 1u);
    // The answer holds 1, 2 and 6, and the offer count becomes 6: the event's bonus takes it from
    // E, where the treasure's bonus takes it from C.
    s_Sent[0].Done(Answer(u"1", u"2", u"6"));
    EXPECT_EQ(Stored(Game::PlayFieldEvents::kEventOfferKey), 6);
    EXPECT_EQ(m_Controller->currentFieldEvent->anchor, nullptr) << "closed without a result";
    EXPECT_FALSE(m_Controller->inputLocked);

    for (bool autoOn : {false, true})
    {
        ClearSent();
        Game::UserOptions::get_Instance()->data->autoActive = autoOn;
        // The event is set anew on each pass, because the bonus answer above has closed it and
        // cleared its anchor.
        m_Controller->SetFieldEvent(2, 403002, 31, {5, 6}, Anchor("Event"));
        m_Controller->DeclineEventOffer();
        ASSERT_EQ(s_Sent.size(), 1u);
        EXPECT_EQ(s_Sent[0].kind, Game::PlayFieldEvents::kFieldEventRequestKind);
        // The decline carries the auto-play state as text in C: "1" when it is on, "0" when it is
        // off.
        EXPECT_EQ(s_Sent[0].c, autoOn ? u"1" : u"0");
    }
}

// Each of the four report handlers, answer or failure, ends the play once; the released slots
// are those of state 0 only.
TEST_F(PlayControllerCallbackTest, EveryLossReportHandlerEndsThePlayAndOnlyFreeSlotsAreReleased)
{
    using Handler = void (PlayController::*)(ServerRequest*);
    // The handlers are called directly with a null answer, so ending the play may not depend on
    // what the answer contains.
    for (Handler handler : {&PlayController::OnLossReportSent, &PlayController::OnLossReportFailed,
                            &PlayController::OnLossReportSentB, &PlayController::OnLossReportFailedB})
    {
        const int32_t ends = m_Controller->playEnds;
        // Unlocked first, so that the lock found afterwards is the work of this handler and not
        // left over from the one before.
        m_Controller->stage.SetInputLocked(false);
        LogCapture quiet;  // the stage's end without a scene to leave to
        (m_Controller->*handler)(nullptr);
        EXPECT_EQ(m_Controller->playEnds, ends + 1);
        EXPECT_TRUE(m_Controller->inputLocked);
    }
    struct Case { int32_t state, after; };
    // State 0 is released and becomes -1, while 1 and 2 are kept. The last case starts at -1 and
    // has to stay there.
    for (const Case& c : {Case{0, -1}, Case{1, 1}, Case{2, 2}, Case{-1, -1}})
    {
        m_Units[0]->GetControllerKind1()->data->state = c.state;
        Game::PlayTurns::ReleaseFallenUnitSlotHandler()->Invoke(m_Units[0]);
        EXPECT_EQ(m_Units[0]->GetRosterState(), c.after) << c.state;
    }
    // A fresh unit has no character behind it and reports roster state 100. The release has to
    // cope with that and change nothing.
    auto* bare = cv::New<BattleUnit>();
    PlayController::ReleaseFallenUnitSlot(bare);
    EXPECT_EQ(bare->GetRosterState(), 100) << "a unit without a character stays";
    // Compares the two returned delegates by identity: asking twice gives the same object.
    EXPECT_EQ(Game::PlayTurns::ReleaseFallenUnitSlotHandler(), Game::PlayTurns::ReleaseFallenUnitSlotHandler())
        << "made once";
}

TEST_F(PlayControllerCallbackTest, PartnersAreClearedOnBothSidesAndTheNoChargeStopOpensTheChargePopup)
{
    Game::BattleUnitList* units = Game::BattleUnitList::get_Instance();
    BattleUnit* enemy = units->Add(Game::CharacterUnitModel::Create(9, 100002, 0, 0, 5, 0), 2, {8, 8});
    m_Units[0]->set_Partner(m_Units[1]);
    // The enemy's partner is a party unit, so the reset has to go through the opposing side's list
    // as well as the party's.
    enemy->set_Partner(m_Units[2]);
    Game::PlayTurns::ClearUnitPartners();
    EXPECT_EQ(m_Units[0]->get_Partner(), nullptr);
    EXPECT_EQ(enemy->get_Partner(), nullptr);

    // The party renumbered from the last unit to the first: the order goes to the character's
    // record too.
    for (BattleUnit* unit : m_Units)
    {
        // The order is written to the character's extra state, so each unit needs one before the
        // renumbering for the value to be read back.
        auto* extra = cv::New<Game::UnitExtraState>();
        extra->areaName = CV_LIT(u"field");
        unit->GetControllerKind1()->SetExtraState(extra);
    }
    units->RemovePlayerUnit(m_Units[0]);
    // Removing the first unit leaves two. The loop then gives index 1 to m_Units[2] and index 0 to
    // m_Units[1], so the result may not rely on ascending calls.
    for (int32_t i = units->get_Count() - 1; i >= 0; --i)
        Game::PlayTurns::RenumberPlayerUnitHandler()->Invoke(units->GetAt(i), i);
    EXPECT_EQ(m_Units[1]->PartyIndex, 0);
    EXPECT_EQ(m_Units[2]->PartyIndex, 1);
    EXPECT_EQ(m_Units[2]->GetControllerKind1()->get_ExtraState()->order, 1);

    Game::UserOptions::get_Instance()->data->autoActive = true;
    m_Controller->stage.SetInputLocked(true);
    // Stopping for want of charge unlocks the input and switches auto-play off right away, but the
    // charge popup waits for the dialog to be confirmed.
    m_Controller->turns.StopAutoPlayNoCharge();
    EXPECT_FALSE(m_Controller->inputLocked);
    EXPECT_FALSE(Game::UserOptions::get_Instance()->IsAutoActive());
    ASSERT_EQ(s_Boxes.size(), 1u);
    EXPECT_EQ(s_Boxes[0].type, 2);
    ASSERT_NE(s_Boxes[0].confirm, 0u);
    // Checked before the confirm delegate runs; afterwards the list holds a single entry, which
    // shows that the popup came from the confirmation.
    EXPECT_TRUE(s_Popups.empty());
    static_cast<cv::Delegate<void()>*>(cv::HandleTarget(s_Boxes[0].confirm))->Invoke();
    EXPECT_EQ(s_Popups, (std::vector<int32_t>{PlayController::kChargePopupArgument}));
}
}  // namespace PlayControllerCallbackTests
