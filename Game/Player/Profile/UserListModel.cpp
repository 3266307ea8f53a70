/*
 * Answers questions about the player's reward steps by joining the stored step record with rows of
 * the step reward table, and sends the two requests that concern them. An answer to the record
 * request goes through the result handler at the end, which builds a new UserStepRecord and passes
 * it to SetRecord, and that redraws the display. The current row, the reward name and the claim
 * request all start from the record's current id, so without a matching row they give null, an
 * empty text or no request.
 */
#include "Game/Player/Profile/UserListModel.h"

#include <string>
#include <string_view>

#include "Game/Common/GameLog.h"
#include "Game/Common/ValueConvert.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Player/Results/RewardManager.h"
#include "Game/Player/Results/ServerResultHandlers.h"
#include "Game/Player/Results/UserValueRecord.h"
#include "Game/Server/Stores/ModelTable.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/ServerCallGate.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Player/Stores/ServerStorage.h"
#include "Game/Common/Localization.h"
#include "Game/Server/Transport/MessageBoxLink.h"
#include "Game/Player/Links/GameUi.h"
#include "Game/Data/UiNameCode.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
std::u16string_view View(cv::Str text)
{
    // The view borrows the string's characters, so the string must outlive it. A null text becomes
    // an empty view.
    return text.IsNull() ? std::u16string_view() : std::u16string_view(text.Chars(), static_cast<size_t>(text.Length()));
}

bool HasToken(cv::Str text, cv::Str token) { return View(text).find(View(token)) != std::u16string_view::npos; }

// The pattern must not be empty: an empty one matches at the same place again and the loop would
// not end.
cv::Str ReplaceAll(cv::Str text, cv::Str from, cv::Str to)
{
    const std::u16string_view source = View(text), pattern = View(from), replacement = View(to);
    std::u16string out;
    size_t at = 0;
    // The search goes on behind the match in the source, so inserted text is not scanned again:
    // "{area} or {area}" becomes "{0} or {0}".
    for (size_t found; (found = source.find(pattern, at)) != std::u16string_view::npos; at = found + pattern.size())
        out.append(source.substr(at, found - at)).append(replacement);
    out.append(source.substr(at));
    return cv::Str(cv::NewString(out.data(), static_cast<int32_t>(out.size())));
}

// The text used as a format with one argument; a text whose placeholders name no argument (a
// damaged translation or override) is logged and shown as it is.
cv::Str FormatOrRaw(cv::Str text, cv::Str argument)
{
    try
    {
        return cv::Format(text.Get(), argument);
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The step text \"{0}\" is not a usable format: {1}"), text, e->get_Message()));
        return text;
    }
}
}  // namespace

void UserListModel::SetRecord(UserStepRecord* value)
{
    record = value;
    GameUi::RefreshStepDisplay();
}

int32_t UserListModel::GetStepCount() { return MasterDataRegistry::get_Instance()->get_StepRewardTable()->GetAll()->get_Count(); }

// With 10 rows a claimed count of 12 is reported as 10. IsRewardAvailable compares the raw count
// instead.
int32_t UserListModel::GetClaimedClamped() const
{
    const int32_t claimed = GetClaimedCount();
    const int32_t rows = GetStepCount();
    return claimed <= rows ? claimed : rows;
}

StepRewardRecord* UserListModel::GetStepRow(int32_t number)
{
    // Looks up by the row's no, its place in the order, while GetCurrentRow looks up by id; the
    // two numbers are not interchangeable.
    return MasterDataRegistry::get_Instance()->get_StepRewardTable()->Find(
        [&](StepRewardRecord* r) { return r->no == number; });
}

StepRewardRecord* UserListModel::GetCurrentRow() const
{
    const int32_t id = GetCurrentId();
    return MasterDataRegistry::get_Instance()->get_StepRewardTable()->Find([&](StepRewardRecord* r) { return r->id == id; });
}

cv::Str UserListModel::GetStepText(int32_t number)
{
    StepRewardRecord* row = GetStepRow(number);
    if (row == nullptr)
        return cv::EmptyString();
    // The text key is built from the row's id, not from the number passed in: id 7 gives
    // "7_step_text".
    cv::Str text = Localization::Get(cv::Concat({cv::DecimalText(row->id), TextSuffix()}));
    if (cv::Str::IsNullOrEmpty(text))
        return cv::EmptyString();
    // The value placeholder is tested first, so a text that holds both placeholders gets the
    // target value and does not reach the area branch.
    if (HasToken(text, ValueToken()))
        return FormatOrRaw(text, cv::DecimalText(row->targetValue));
    if (!HasToken(text, AreaToken()))
        return cv::EmptyString();
    // Turning the area placeholder into {0} lets the same format helper insert the area. Here
    // targetValue is an area number, not an amount.
    text = ReplaceAll(text, AreaToken(), ValueToken());
    const int32_t areaNumber = row->targetValue;
    AreaRecord* area = MasterDataRegistry::get_Instance()->get_AreaTable()->Find(
        [&](AreaRecord* r) { return r->areaNumber == areaNumber; });
    cv::Str chapter, name;
    if (area != nullptr)
    {
        chapter = Localization::Get(cv::Concat({AreaNamePrefix(), cv::DecimalText(area->subNumber)}));
        name = Localization::Get(area->groupNameKey);
    }
    return FormatOrRaw(text, cv::Concat({CV_LIT(u"["), chapter, CV_LIT(u" "), name, CV_LIT(u"]")}));
}

cv::Str UserListModel::GetCurrentRewardName() const
{
    StepRewardRecord* row = GetCurrentRow();
    if (row == nullptr)
        return cv::EmptyString();
    return RewardManager::get_Instance()->GetDisplayName(UiNameCode::FromName(row->rewardKind), row->rewardId.Get());
}

bool UserListModel::IsRewardAvailable() const
{
    // The boxed 1 is handed over as the starting value for the key; a value that converts to 0
    // switches claiming off.
    if (ValueConvert::ToInt(ModelTable::get_Instance()->GetOrCreate(FeatureKey(), cv::BoxValue<int32_t>(1)).Get()) == 0)
        return false;
    if (record == nullptr)
        return false;
    // An equal count still passes: with 10 rows, 10 goes on to the next test and 11 is refused.
    if (record->claimedCount > GetStepCount())
        return false;
    if (ServerRequestManager::GetInstance()->get_Mode() != kClaimMode)
        return false;
    return record->state != 2;
}

void UserListModel::RequestRecord(Callback* callback)
{
    // The answer's four values reach the record through the code's result handler before this
    // completion runs.
    auto* done = RequestListener::FromLambda([callback](ServerRequest*) {
        if (callback != nullptr)
            callback->Invoke();
        // Drawn again after the callback, so changes the callback makes to the record show up too.
        GameUi::RefreshStepDisplay();
    });
    ServerCallGate::Send(kRecordRequestCode, cv::New<ParamBag>(), true, done, nullptr, nullptr);
}

void UserListModel::RequestClaim(Callback* callback)
{
    StepRewardRecord* row = GetCurrentRow();
    if (row == nullptr)
        return;
    // When the current row is missing or the storage is full, nothing is sent and the callback
    // does not run, so a caller must not wait for it.
    if (UiNameCode::FromName(row->rewardKind) == kItemKind && ServerStorage::get_Instance()->IsFull(1))
    {
        ShowMessageBoxKey(StorageFullKey());
        return;
    }
    auto* done = RequestListener::FromLambda([callback](ServerRequest*) {
        if (callback != nullptr)
            callback->Invoke();
    });
    RewardManager::get_Instance()->SendUserAction(cv::New<UserValueRecord>(kClaimAction), done, nullptr, 1);
}

// A step record: the mode (read only) and the record's four values, in order.
void ServerResultHandlers::OnResult1230(int32_t, RequestCallbacks* request)
{
    GuardedResult(1230, [&] {
        ResponseBag* answer = ResultReader::Answer(request);
        ResultReader::Int(answer, CV_LIT(u"mainArg"));
        const int32_t currentId = ResultReader::Int(answer, CV_LIT(u"entryNumber"));
        const int32_t claimed = ResultReader::Int(answer, CV_LIT(u"entryMark"));
        const int32_t value = ResultReader::Int(answer, CV_LIT(u"extraA"));
        const int32_t state = ResultReader::Int(answer, CV_LIT(u"f1230a"));
        UserListModel::get_Instance()->SetRecord(cv::New<UserStepRecord>(currentId, claimed, value, state));
    });
}
}  // namespace Game
