/*
 * Picks a talk for a moment of the battle and says its lines over the units. Load builds one entry
 * per table row and then swaps in the stored list of one-time talks still to be said. SayOnStage
 * drives the rest: Select rolls the chance and chooses an entry whose condition holds, Play wraps
 * its lines in a routine, and the controller runs it. The manager's routine field links the two
 * ends: Play sets it, Select refuses while it is set, and the routine's OnEnd clears it. The
 * routine's lineShown flag decides who may close the speech window.
 */
#include "Game/UI/BattleTalk/BattleTalk.h"

#include "Game/Battle/BattleUnit.h"
#include "Game/Battle/BattleUnitList.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Common/RandomUtil.h"
#include "Game/Data/Items/PoolDraws.h"
#include "Game/Data/Master/MasterTexts.h"
#include "Game/Device/SecurePrefs.h"
#include "Game/Flow/Play/PlayController.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Convert.h"

namespace Game
{
namespace
{
// Returns a reference to the one static slot, so SetCounter writes the same pointer that TalkCount
// reads. It starts as null.
BattleTalkCondition::Counter& TalkCounter()
{
    static BattleTalkCondition::Counter counter = nullptr;
    return counter;
}

// The two count keys of kinds 0 and 4.
constexpr const char kTalkCountKeyB[] = "battle_talk_count_b";
constexpr const char kTalkCountKeyA[] = "battle_talk_count_a";
constexpr const char kTalkReserveMaxKey[] = "battle_talk_reserve_max";

// With no counter set the count is 0, so a talk of kind 0 or 4 passes for every threshold above 0.
int32_t TalkCount(const char* key) { return TalkCounter() != nullptr ? TalkCounter()(1, cv::Str(key)) : 0; }

// The index of the key among the first count texts; -1 for none (or a null key).
int32_t TalkTextIndex(const System::String* const* texts, int32_t count, cv::Str key)
{
    for (int32_t i = 0; !key.IsNull() && i < count; ++i)
        if (key == cv::Str(const_cast<System::String*>(texts[i])))
            return i;
    return -1;
}

// The ids of a JSON list of integers ("[1,2]"); false for any other text.
bool ParseTalkIds(cv::Str text, cv::List<int32_t>* ids)
{
    // A strict reader: signs, fractions, a comma before the closing bracket and text after it all
    // give false. The ids read before the fault stay in the list, so a caller must ignore the list
    // on false.
    const int32_t n = text.Length();
    int32_t i = 0;
    auto skip = [&] {
        while (i < n && (text[i] == u' ' || text[i] == u'\n' || text[i] == u'\r' || text[i] == u'\t'))
            ++i;
    };
    skip();
    if (i >= n || text[i] != u'[')
        return false;
    ++i;
    skip();
    // "[]" is a valid list with no ids. It needs its own test because the loop below demands a
    // number first.
    if (i < n && text[i] == u']')
        return ++i, skip(), i == n;
    for (;;)
    {
        skip();
        int64_t value = 0;
        const int32_t start = i;
        // The 64-bit value and the bound in the loop keep the sum from overflowing: 2147483648 is
        // one above INT32_MAX, so the loop stops there and the text is refused. No digits at all
        // leaves i at start, which is refused too.
        while (i < n && text[i] >= u'0' && text[i] <= u'9' && value <= INT32_MAX)
            value = value * 10 + (text[i++] - u'0');
        if (i == start || value > INT32_MAX)
            return false;
        ids->Add(static_cast<int32_t>(value));
        skip();
        if (i < n && text[i] == u',')
        {
            ++i;
            continue;
        }
        if (i < n && text[i] == u']')
            break;
        return false;
    }
    ++i;
    skip();
    return i == n;
}

cv::Coroutine TalkLineSteps(cv::List<BattleTalkLine*>* lines, BattleTalkRoutine* routine)
{
    for (int32_t index = 0; index < lines->get_Count(); ++index)
    {
        BattleTalkLine* line = lines->get_Item(index);
        BattleUnitList* units = BattleUnitList::get_Instance();
        // The unit list is fetched again for each line, so the index is tested against the units
        // present now. A skipped line takes no time: with two units, lines of speakers 2 and 3 are
        // passed over at once, as are those with speaker -1.
        if (line->speaker < 0 || line->speaker >= units->get_Count())
            continue;
        BattleUnit* unit = units->GetAt(line->speaker);
        // A key the language rows lack reads as the key itself: such a line is not said.
        const cv::Str text =
            Localization::Exists(line->textKey) ? Localization::Get(line->textKey) : cv::Str(cv::EmptyString());
        if (unit == nullptr || cv::Str::IsNullOrEmpty(text))
            continue;
        // Waits one step at a time until no popup is open. This is tested only before the line is
        // shown; a popup that opens later does not stretch the line's time.
        while (PopupManager::GetInstance()->GetOpenPopupCount() > 0)
            co_yield nullptr;
        PopupManager* popups = PopupManager::GetInstance();
        popups->ShowSpeech(unit->root, text, cv::Bind<&BattleTalkRoutine::OnLineClosed>(routine));
        // Set only when a window is really showing. OnLineClosed clears it if the window closes
        // early, so the hide after the wait does not act on a window that is no longer this
        // routine's.
        routine->lineShown = popups->GetShownSpeech() != nullptr;
        GameLog::Info(cv::Concat({cv::Str("battle talk: "), line->textKey, cv::Str(" over unit "),
                                  cv::ToText(cv::BoxValue<int32_t>(line->speaker))}));
        co_yield cv::New<VexraEngine::WaitForSeconds>(line->seconds);
        // The line's time is up: its window closes (the next line opens it again).
        if (routine->lineShown)
            popups->HideSpeech();
    }
}
}  // namespace

// --- The routine -------------------------------------------------------------------------------------

BattleTalkRoutine* BattleTalkRoutine::Make(BattleTalkManager* owner, cv::List<BattleTalkLine*>* lines)
{
    auto* routine = cv::New<BattleTalkRoutine>();
    routine->manager = owner;
    // The steps get the routine itself because they set its lineShown, which OnEnd needs to know
    // whether a window is left to close.
    routine->Bind(TalkLineSteps(lines, routine));
    return routine;
}

void BattleTalkRoutine::OnEnd()
{
    // Stopped mid-line, the window would keep the line over its speaker for good.
    if (lineShown)
        PopupManager::GetInstance()->HideSpeech();
    lineShown = false;
    // Only the manager's current routine may free it. A late end of an older routine would
    // otherwise clear the field while a newer one is still talking.
    if (manager != nullptr && manager->routine == this)
        manager->OnRoutineFinished();
}

// --- Conditions ---------------------------------------------------------------------------------------

void BattleTalkCondition::SetCounter(Counter counter) { TalkCounter() = counter; }

BattleTalkCondition* BattleTalkCondition::Make(int32_t conditionKind, StageTextRecord* talkRow)
{
    // A null condition makes CanPlay false, so a row with an unknown condition key is loaded but
    // never said.
    if (conditionKind < 0 || conditionKind > 5 || talkRow == nullptr)
        return nullptr;
    auto* condition = cv::New<BattleTalkCondition>();
    condition->row = talkRow;
    condition->kind = conditionKind;
    condition->threshold = talkRow->threshold;
    condition->minUnits = talkRow->minUnits;
    return condition;
}

int32_t BattleTalkCondition::Ratio(int32_t value, int32_t maximum)
{
    const float ratio = static_cast<float>(value) / static_cast<float>(maximum) * 100.0f;
    // A maximum of 0: a positive value is above every threshold, 0 gives 0.
    if (maximum == 0)
        return value > 0 ? INT32_MAX : 0;
    // The fraction is cut off, not rounded: 299 of 1000 is 29.9 and gives 29, which passes kind 1
    // at threshold 29 and kind 2 at threshold 30.
    return static_cast<int32_t>(ratio);
}

bool BattleTalkCondition::IsSatisfied()
{
    BattleUnitList* units = BattleUnitList::get_Instance();
    // A minUnits of 0 lets an empty battle through, so the kinds that look at unit 0 still have to
    // test it for null.
    if (minUnits > units->get_Count())
        return false;
    if (kind == 0)
        return TalkCount(kTalkCountKeyB) < threshold;
    if (kind == 4)
        return TalkCount(kTalkCountKeyA) < threshold;
    BattleUnit* first = units->get_Count() > 0 ? units->GetAt(0) : nullptr;
    IUnitController* controller = first != nullptr ? first->GetController() : nullptr;
    if (kind == 1)
        return controller != nullptr && Ratio(controller->GetHp(), controller->GetMaxHp()) <= threshold;
    if (kind == 2)
        return controller != nullptr && Ratio(controller->GetSp(), controller->GetMaxSp()) < threshold;
    if (kind == 3)
    {
        if (first == nullptr)
            return false;
        const int32_t maximum =
            ModelTable::get_Instance()->GetIntValue(cv::Str(kTalkReserveMaxKey), cv::BoxValue<int32_t>(1000));
        return Ratio(first->skills.GetReserveValue(), maximum) < threshold;
    }
    // Kind 5: a unit 0 that is no character has no such value, and the talk is not said.
    CharacterUnitModel* character = first != nullptr ? first->GetControllerKind1() : nullptr;
    return character != nullptr && character->data != nullptr && character->data->skillPoints < threshold;
}

// --- Entries --------------------------------------------------------------------------------------------

int32_t BattleTalkEntry::ParseSpeaker(cv::Str key) { return TalkTextIndex(MasterTexts::kTipSpeakers, 4, key); }

int32_t BattleTalkEntry::ConditionKind(cv::Str key) { return TalkTextIndex(MasterTexts::kTipConditions, 6, key); }

bool BattleTalkEntry::Init(StageTextRecord* row)
{
    id = row->id;
    lines = cv::New<cv::List<BattleTalkLine*>>();
    const cv::Str speakers[] = {row->speakerKey1, row->speakerKey2, row->speakerKey3, row->speakerKey4};
    const cv::Str idText = cv::ToText(cv::BoxValue<int32_t>(row->id));
    for (int32_t n = 0; n < 4; ++n)
    {
        auto* line = cv::New<BattleTalkLine>();
        // Row 12 gives the keys "12_line1" to "12_line4". All four lines are always made; those
        // with no speaker or no text are passed over when the talk runs.
        line->textKey = idText + cv::Str(kLineSuffixes[n]);
        line->speaker = ParseSpeaker(speakers[n]);
        lines->Add(line);
    }
    condition = BattleTalkCondition::Make(ConditionKind(row->conditionKey), row);
    once = row->oneTimeFlag != 0;
    weightA = row->advanceWeight;
    weightB = row->battleWeight;
    return once;
}

// --- The manager -------------------------------------------------------------------------------------------

BattleTalkManager::BattleTalkManager()
    : prefsKey(cv::Str(BattleTalkManager::kPendingKey)), weightsA(cv::New<cv::List<int32_t>>()), weightsB(cv::New<cv::List<int32_t>>())
{}

cv::List<BattleTalkEntry*>* BattleTalkManager::ReadPending()
{
    // Null and an empty list mean different things to Load: null (nothing stored yet) keeps every
    // one-time talk pending, while an empty list means none is left to say.
    const cv::Str stored = SecurePrefs::GetString(prefsKey, cv::EmptyString());
    if (cv::Str::IsNullOrEmpty(stored))
        return nullptr;
    auto* ids = cv::New<cv::List<int32_t>>();
    auto* found = cv::New<cv::List<BattleTalkEntry*>>();
    if (!ParseTalkIds(stored, ids))
    {
        GameLog::Error(cv::Str("battle talk: the stored one-time list is not a list of ids; it is taken as empty"));
        return found;
    }
    bool unknown = false;
    for (int32_t id : *ids)
    {
        BattleTalkEntry* entry = nullptr;
        // The id must belong to an entry that is still one-time; a row that has lost its flag does
        // not match. The entries must therefore be built before this runs.
        for (BattleTalkEntry* e : *entries)
            if (e->id == id && e->once)
                entry = e;
        if (entry != nullptr)
            found->Add(entry);
        else
            unknown = true;
    }
    if (unknown)
    {
        GameLog::Error(cv::Str("battle talk: the stored one-time list names talks no row has; they are dropped"));
        found->Clear();
    }
    return found;
}

void BattleTalkManager::Load()
{
    // Init comes first because ReadPending looks the stored ids up in entries. It also fills
    // pending with all one-time talks, which stays in force when nothing is stored.
    Init(true);
    if (cv::List<BattleTalkEntry*>* stored = ReadPending())
        pending = stored;
}

void BattleTalkManager::Init(bool fresh)
{
    chancePercent = kChancePercent;
    entries = cv::New<cv::List<BattleTalkEntry*>>();
    // The weight lists are emptied along with the new entries list, since an index drawn from the
    // weights is used directly as an index into entries. All three must keep the same length and
    // order.
    weightsA->Clear();
    weightsB->Clear();
    if (fresh || pending == nullptr)
        pending = cv::New<cv::List<BattleTalkEntry*>>();
    StageTextTable* table = MasterDataRegistry::get_Instance()->get_StageTextTable();
    if (table == nullptr || table->GetAll() == nullptr)
        return;
    for (StageTextRecord* row : *table->GetAll())
    {
        auto* entry = cv::New<BattleTalkEntry>();
        // The entry's Init must stay on the left of the test: with fresh false the right side adds
        // nothing, but the entry still has to be filled before its weights are read below.
        if (entry->Init(row) && fresh)
            pending->Add(entry);
        weightsA->Add(entry->weightA);
        weightsB->Add(entry->weightB);
        entries->Add(entry);
    }
}

void BattleTalkManager::Save()
{
    if (pending == nullptr)
        return;
    // Talks 3 and 7 are written as "[3,7]", and an empty list as "[]", which ReadPending can tell
    // from nothing stored.
    cv::Str text("[");
    for (int32_t i = 0; i < pending->get_Count(); ++i)
        text = cv::Concat({text, cv::Str(i > 0 ? "," : ""), cv::ToText(cv::BoxValue<int32_t>(pending->get_Item(i)->id))});
    SecurePrefs::SetString(prefsKey, text + cv::Str("]"));
}

bool BattleTalkManager::Select(bool preferOnce)
{
    if (routine != nullptr)
        return false;
    // The roll comes before any choice, so a failed roll uses up no pending talk.
    if (!RandomUtil::ChancePercent(chancePercent))
        return false;
    // Pending talks are tried in list order, without weights, and the first one whose condition
    // holds wins. If none can be said now, the weighted draw below takes over.
    if (preferOnce)
        for (int32_t i = 0; i < pending->get_Count(); ++i)
            if (BattleTalkEntry* entry = pending->get_Item(i); entry != nullptr && entry->CanPlay())
            {
                selected = entry;
                // Removed and saved at the moment of choice, not when the talk ends, so a talk cut
                // short does not return to the pending list.
                pending->RemoveAt(i);
                Save();
                return true;
            }
    // The draw knows nothing of conditions: if the drawn entry cannot be said, there is no second
    // draw and this moment stays silent.
    const int32_t index = PickWeightedIndex(preferOnce ? weightsA : weightsB);
    if (index < 0 || index >= entries->get_Count())
    {
        selected = nullptr;
        return false;
    }
    BattleTalkEntry* entry = entries->get_Item(index);
    if (!entry->CanPlay())
        return false;
    selected = entry;
    return true;
}

PlayRoutine* BattleTalkManager::Play()
{
    if (selected == nullptr)
        return nullptr;
    selected->once = false;
    // From here on Select returns false until OnRoutineFinished, so the routine returned must be
    // run or disposed to its end, or the manager stays silent.
    routine = BattleTalkRoutine::Make(this, selected->lines);
    return routine;
}

System::Object* BattleTalkManager::MakeForStage()
{
    auto* manager = cv::New<BattleTalkManager>();
    manager->Load();
    return manager;
}

bool BattleTalkManager::SayOnStage(System::Object* talk, bool advance, PlayController* controller)
{
    auto* manager = cv::As<BattleTalkManager>(talk);
    // The controller is tested before Select is called, because Select may take a talk off the
    // pending list for good, and without a controller nothing could run it.
    if (manager == nullptr || controller == nullptr || !manager->Select(advance))
        return false;
    PlayRoutine* started = manager->Play();
    if (started == nullptr)
        return false;
    controller->StartCoroutine(started);
    return true;
}

void RegisterBattleTalkClasses(cv::Image* image)
{
    cv::RegisterClass<BattleTalkCondition>(image);
    cv::RegisterClass<BattleTalkLine>(image);
    cv::RegisterClass<BattleTalkEntry>(image);
    cv::RegisterClass<BattleTalkRoutine>(image);
    cv::RegisterClass<BattleTalkManager>(image);
}
}  // namespace Game
