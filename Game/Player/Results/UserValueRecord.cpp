/*
 * Fills action records, turns action codes and number texts into values, and sends a record on its
 * way. Records start from a constructor or Make and grow through AddEntry. RequestParams::Build
 * then hands them to the replacement sender if one is set, else to RewardManager::SendUserAction,
 * with listeners that pass the answer's record on or log the failure.
 */
#include "Game/Player/Results/UserValueRecord.h"

#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Format.h"
#include "Game/Common/GameLog.h"
#include "Game/Player/Results/RewardManager.h"

namespace Game
{
namespace
{
// Shared by the whole process; while it is null, Build takes the request layer's path.
RequestParams::Sender gSender = nullptr;

// The codes with a display text of their own, as inclusive ranges.
constexpr int32_t kNamedCodes[][2] = {{1, 13}, {15, 19}, {21, 21}, {23, 23}, {32, 90}, {7777, 7777}, {9999, 9999}};
}  // namespace

UserValueRecord::UserValueRecord(int32_t code_, int32_t int1, cv::Str entryText1, int32_t int2) : UserValueRecord(code_)
{
    AddEntry(int1, entryText1, int2, cv::Str(), cv::EmptyString());
}

UserValueRecord::UserValueRecord(int32_t int1, cv::Str entryText1, int32_t int2, cv::Str entryText2, cv::Str entryText3)
    : UserValueRecord()
{
    AddEntry(int1, entryText1, int2, entryText2, entryText3);
}

UserValueRecord* UserValueRecord::Make(int32_t code, std::initializer_list<cv::Str> texts)
{
    // Checked before any text is copied, because the slots array below has four places and a fifth
    // text would be written past its end. With fewer texts the remaining ones keep the empty text.
    if (texts.size() > 4)
        cv::Throw(cv::NewException(System::ArgumentOutOfRangeException::StaticClass(), "A record carries at most four texts."));
    auto* record = cv::New<UserValueRecord>(code);
    cv::Str* slots[] = {&record->text1, &record->text2, &record->text3, &record->text4};
    int32_t i = 0;
    for (cv::Str text : texts)
        *slots[i++] = text;
    return record;
}

void UserValueRecord::AddEntry(int32_t int1, cv::Str entryText1, int32_t int2, cv::Str entryText2, cv::Str entryText3)
{
    entries->Add(cv::New<UserValueEntry>(int1, entryText1, int2, entryText2, entryText3));
}

cv::Str UserValueFormatter::CodeText(int32_t code)
{
    // Both ends of a range count: 13 and 15 give "Action 13" and "Action 15", while 14 lies
    // between two ranges and gives "14".
    for (const auto& range : kNamedCodes)
        if (code >= range[0] && code <= range[1])
            return cv::Format(CV_LIT(u"Action {0}"), code);
    return cv::Format(CV_LIT(u"{0}"), code);
}

void RequestParams::SetSender(Sender sender) { gSender = sender; }

bool RequestParams::Build(UserValueRecord* record, RequestDone* callback)
{
    return Build(record, callback, nullptr);
}

bool RequestParams::Build(UserValueRecord* record, RequestDone* callback, RequestDone* onFailureDone)
{
    if (record == nullptr)
        return false;
    if (gSender != nullptr)
        return gSender(record, callback);
    // The request layer's own path: the user action request, whose answer's record goes to the
    // callback (null when the answer carries none).
    auto* onSuccess = callback == nullptr ? nullptr : RequestListener::FromLambda([callback](ServerRequest* answer) {
        callback->Invoke(RewardManager::ReadActionRecord(answer));
    });
    // Made even without onFailureDone, so that a failure is logged either way. The code is
    // captured by value, which leaves the log line independent of later changes to the record.
    auto* onFailure = RequestListener::FromLambda([code = record->code, onFailureDone](ServerRequest*) {
        GameLog::Error(cv::Format(CV_LIT(u"User action request {0} failed."), code));
        if (onFailureDone != nullptr)
            onFailureDone->Invoke(nullptr);
    });
    RewardManager* rewards = RewardManager::get_Instance();
    // Passing the current mode back means that SendUserAction's assignment leaves it as it was.
    return rewards->SendUserAction(record, onSuccess, onFailure, rewards->get_NotifyMode());
}

bool UserValueRecord::TryParseInt(cv::Str text, int32_t& value)
{
    if (cv::Str::IsNullOrEmpty(text))
        return false;
    bool negative = false, overflow = false;
    uint64_t magnitude = 0;
    if (!cv::ParseInteger(text.Chars(), text.Length(), negative, magnitude, overflow) || overflow)
        return false;
    // The negative side reaches one further: "-2147483648" is accepted, "2147483648" is not. On
    // every false return value keeps what the caller had in it.
    if (magnitude > (negative ? uint64_t{2147483648u} : uint64_t{2147483647u}))
        return false;
    // Negated in 64 bits, since the magnitude 2147483648 has no positive int32_t form.
    value = negative ? static_cast<int32_t>(-static_cast<int64_t>(magnitude)) : static_cast<int32_t>(magnitude);
    return true;
}
}  // namespace Game
