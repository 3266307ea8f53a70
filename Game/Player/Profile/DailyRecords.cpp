// The profile's daily reward calendars and task lists: the records, their lists and the task
// list's request.
#include "Game/Player/Profile/DailyRecords.h"

#include "Game/Common/GameLog.h"

#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
int32_t DailyIntAt(ServerRecord* record, int32_t index) { return cv::UnboxAs<int32_t>(record->ValueAt(index)); }

// Turns a null value into the empty text, so the text fields of a task are not left null by a
// missing value.
cv::Str DailyTextAt(ServerRecord* record, int32_t index)
{
    System::Object* value = record->ValueAt(index);
    return value == nullptr ? cv::Str(cv::EmptyString()) : cv::Str(cv::Cast<System::String>(value));
}
}  // namespace

// Null gives null, and an entry that is already a TaskEntryRecord comes back as the same object,
// not a copy. A ServerRecord is read by position; anything else throws InvalidCastException.
TaskEntryRecord* TaskEntryRecord::From(System::Object* source)
{
    if (source == nullptr)
        return nullptr;
    if (auto* same = cv::As<TaskEntryRecord>(source))
        return same;
    auto* record = cv::As<ServerRecord>(source);
    if (record == nullptr)
        cv::Throw(cv::NewException(System::InvalidCastException::StaticClass(),
                                   "A server record was expected for a task entry."));
    auto* task = cv::New<TaskEntryRecord>();
    task->id = DailyIntAt(record, 0);
    task->sortKey = DailyIntAt(record, 1);
    task->status = DailyIntAt(record, 2);
    task->progress = DailyIntAt(record, 3);
    task->target = DailyIntAt(record, 4);
    task->nameParameter = DailyIntAt(record, 5);
    // Position 6 of the record is passed over, so the texts sit at 7 and 8 and the amount at 9.
    task->rewardKindName = DailyTextAt(record, 7);
    task->rewardKey = DailyTextAt(record, 8);
    task->rewardAmount = DailyIntAt(record, 9);
    return task;
}

// Null means that no calendar is kept for the kind. GetTaskList differs: it answers with an empty
// list.
cv::List<CalendarEntryRecord*>* UserProfile::GetCalendar(int32_t kind)
{
    cv::List<CalendarEntryRecord*>* list = nullptr;
    return calendarLists != nullptr && calendarLists->TryGetValue(kind, list) ? list : nullptr;
}

void UserProfile::SetCalendar(int32_t kind, cv::List<CalendarEntryRecord*>* entries)
{
    if (calendarLists == nullptr)
        calendarLists = cv::New<cv::Dictionary<int32_t, cv::List<CalendarEntryRecord*>*>>();
    // Null removes the kind, while an empty list is kept as a calendar without entries.
    if (entries == nullptr)
        calendarLists->Remove(kind);
    else
        calendarLists->set_Item(kind, entries);
}

void UserProfile::SetCalendarStatuses(cv::List<CalendarStatusRecord*>* statuses) { calendarStatuses = statuses; }

// Works in two phases: it first builds new lists from the answer, then puts them in place of the
// kept ones. Keep the storing last, or a failure while reading could leave the profile half
// updated.
void UserProfile::ApplyDailyRecords(ParamBag* answer)
{
    if (answer == nullptr)
        cv::ThrowNullReference();
    // Both lists are read whole before either is kept: a mistyped value changes nothing.
    cv::List<System::Object*>* entries = ResultReader::List(answer, CV_LIT(u"f1202r"));
    cv::List<System::Object*>* statuses = ResultReader::List(answer, CV_LIT(u"f1202s"));
    // One empty list stands in for either list when the answer lacks it, so both loops can run.
    // Nothing may be added to it.
    auto* none = cv::New<cv::List<System::Object*>>();
    auto* calendars = cv::New<cv::Dictionary<int32_t, cv::List<CalendarEntryRecord*>*>>();
    for (System::Object* element : *(entries != nullptr ? entries : none))
    {
        auto* bag = cv::Cast<ParamBag>(element);
        const int32_t kind = ResultReader::Int(bag, CV_LIT(u"f1202ra"));
        // The storing loop below walks the same two kinds, so a new kind has to be added in both
        // places.
        if (kind != 1 && kind != 2)
        {
            GameLog::Error(cv::Format(CV_LIT(u"Daily rewards: a calendar entry of kind {0} is left out (kinds 1 and 2 are shown)"), kind));
            continue;
        }
        cv::List<CalendarEntryRecord*>* list = nullptr;
        // The first entry of a kind creates its list and later ones are appended, which keeps the
        // answer's order within each kind.
        if (!calendars->TryGetValue(kind, list))
        {
            list = cv::New<cv::List<CalendarEntryRecord*>>();
            calendars->set_Item(kind, list);
        }
        const cv::Str kindName = ResultReader::Text(bag, CV_LIT(u"f1202rc"));
        const cv::Str key = ResultReader::Text(bag, CV_LIT(u"f1202rd"));
        list->Add(cv::New<CalendarEntryRecord>(ResultReader::Int(bag, CV_LIT(u"f1202rb")),
                                               kindName.IsNull() ? cv::Str(cv::EmptyString()) : kindName,
                                               key.IsNull() ? cv::Str(cv::EmptyString()) : key,
                                               ResultReader::Int(bag, CV_LIT(u"f1202re"))));
    }
    auto* kept = cv::New<cv::List<CalendarStatusRecord*>>();
    for (System::Object* element : *(statuses != nullptr ? statuses : none))
    {
        auto* bag = cv::Cast<ParamBag>(element);
        kept->Add(cv::New<CalendarStatusRecord>(ResultReader::Int(bag, CV_LIT(u"f1202sa")),
                                                ResultReader::Int(bag, CV_LIT(u"f1202sb")),
                                                ResultReader::Int(bag, CV_LIT(u"f1202sc"))));
    }
    // A missing list leaves the kept calendars alone, but a list that is present replaces both. If
    // it holds entries of kind 1 only, kind 2 gets null and is removed; if it is empty, both are
    // removed.
    if (entries != nullptr)
        for (const int32_t kind : {1, 2})
        {
            cv::List<CalendarEntryRecord*>* list = nullptr;
            SetCalendar(kind, calendars->TryGetValue(kind, list) ? list : nullptr);
        }
    // The statuses are replaced as a whole, not merged by kind.
    if (statuses != nullptr)
        SetCalendarStatuses(kept);
}

CalendarStatusRecord* UserProfile::GetCalendarStatus(int32_t kind)
{
    if (calendarStatuses == nullptr)
        return nullptr;
    for (CalendarStatusRecord* status : *calendarStatuses)
        if (status != nullptr && status->kind == kind)
            return status;
    return nullptr;
}

bool UserProfile::CanClaimCalendar(int32_t kind)
{
    cv::List<CalendarEntryRecord*>* entries = GetCalendar(kind);
    const bool hasEntries = entries != nullptr && entries->get_Count() > 0;
    // Without any status, having entries is enough to claim.
    if (calendarStatuses == nullptr || calendarStatuses->get_Count() == 0)
        return hasEntries;
    CalendarStatusRecord* status = GetCalendarStatus(kind);
    // A status for the kind decides alone: claimable 1 gives true even without entries, and 0
    // gives false even with them. If only other kinds have a status, the entries decide again.
    return status != nullptr ? status->claimable == 1 : hasEntries;
}

void UserProfile::SetCalendarClaimed(int32_t kind, int32_t claimedCount)
{
    if (calendarStatuses == nullptr)
        calendarStatuses = cv::New<cv::List<CalendarStatusRecord*>>();
    // The loop does not stop at the first match, so duplicates of a kind are all updated. The
    // append waits until the loop is over, so the list does not grow while it is being walked.
    bool found = false;
    for (CalendarStatusRecord* status : *calendarStatuses)
        if (status != nullptr && status->kind == kind)
        {
            status->claimedCount = claimedCount;
            status->claimable = 0;
            found = true;
        }
    if (!found)
        calendarStatuses->Add(cv::New<CalendarStatusRecord>(kind, claimedCount, 0));
}

// Never returns null. The empty list given for an unknown kind is new and not kept, so entries
// added to it are lost; use SetTaskList to store some.
cv::List<TaskEntryRecord*>* UserProfile::GetTaskList(int32_t kind)
{
    cv::List<TaskEntryRecord*>* list = nullptr;
    return taskLists != nullptr && taskLists->TryGetValue(kind, list) && list != nullptr
               ? list
               : cv::New<cv::List<TaskEntryRecord*>>();
}

int32_t UserProfile::GetTaskCount(int32_t kind)
{
    cv::List<TaskEntryRecord*>* list = nullptr;
    return taskLists != nullptr && taskLists->TryGetValue(kind, list) && list != nullptr ? list->get_Count() : 0;
}

void UserProfile::SetTaskList(int32_t kind, cv::List<TaskEntryRecord*>* entries)
{
    if (taskLists == nullptr)
        taskLists = cv::New<cv::Dictionary<int32_t, cv::List<TaskEntryRecord*>*>>();
    // Null is stored as an empty list, so the kind stays in the dictionary, unlike in SetCalendar.
    taskLists->set_Item(kind, entries != nullptr ? entries : cv::New<cv::List<TaskEntryRecord*>>());
}

// Passes everything on to Send1213 and returns its result. No task list is changed in this method
// itself.
bool UserProfile::FetchTaskList(int32_t kind, int32_t value, RequestListener* onSuccess, RequestListener* onFailure)
{
    return ServerResultHandlers::Send1213(kind, value, onSuccess, onFailure);
}
}  // namespace Game
