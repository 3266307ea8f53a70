/*
 * Packs a request kind and its texts, in the order given, into a record and hands it to a single
 * process-wide sender. SetSender must run before Build can send, and a later call replaces the
 * earlier sender.
 */
#include "Game/Player/UserValueRecord.h"

#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Format.h"
#include "Game/Common/GameLog.h"

namespace Game
{
namespace
{
RequestParams::Sender gSender = nullptr;
}

UserValueRecord* UserValueRecord::Make(int32_t kind, std::initializer_list<cv::Str> values)
{
    auto* record = cv::New<UserValueRecord>();
    record->kind = kind;
    record->values = cv::New<cv::List<cv::Str>>();
    for (cv::Str value : values)
        record->values->Add(value);
    return record;
}

void RequestParams::SetSender(Sender sender) { gSender = sender; }

bool RequestParams::Build(UserValueRecord* record, RequestDone* callback)
{
    // Checked before the sender, because the log line below reads the record's kind.
    if (record == nullptr)
        return false;
    if (gSender == nullptr)
    {
        GameLog::Error(
            cv::Format(CV_LIT(u"No server request sender is installed; request {0} is not sent."), record->kind));
        return false;
    }
    return gSender(record, callback);
}
}  // namespace Game
