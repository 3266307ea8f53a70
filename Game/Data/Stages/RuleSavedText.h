#pragma once
// Reading back the JSON texts a rule stop saved (outside input: the player's preference file or
// the server): a text that does not parse, is not an array of the records, holds more than `limit`
// records or a null record is refused with one line to the log naming what was read.
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
namespace RuleSavedText
{
// The records of the text, or null when it is refused (logged). An empty text is refused too:
// whoever reads one expected records.
template <class T>
cv::List<T*>* ReadList(cv::Str text, cv::Str what, int32_t limit)
{
    cv::List<T*>* records = nullptr;
    try
    {
        if (!cv::Str::IsNullOrEmpty(text))
            records = JsonUtil::Deserialize<cv::List<T*>>(text);
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The saved {0} is damaged and was not restored: {1}"), what,
                                  e->get_Message()));
        return nullptr;
    }
    if (records == nullptr)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The saved {0} holds nothing and was not restored"), what));
        return nullptr;
    }
    if (records->get_Count() > limit)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The saved {0} holds {1} records, more than {2}, and was not restored"),
                                  what, cv::DecimalText(records->get_Count()), cv::DecimalText(limit)));
        return nullptr;
    }
    for (T* record : *records)
        if (record == nullptr)
        {
            GameLog::Error(cv::Format(CV_LIT(u"The saved {0} holds a null record and was not restored"),
                                      what));
            return nullptr;
        }
    return records;
}

// One record of the text, or null when it is refused (logged).
template <class T>
T* ReadRecord(cv::Str text, cv::Str what)
{
    T* record = nullptr;
    try
    {
        if (!cv::Str::IsNullOrEmpty(text))
            record = JsonUtil::Deserialize<T>(text);
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"The saved {0} is damaged and was not restored: {1}"), what,
                                  e->get_Message()));
        return nullptr;
    }
    if (record == nullptr)
        GameLog::Error(cv::Format(CV_LIT(u"The saved {0} holds nothing and was not restored"), what));
    return record;
}
}  // namespace RuleSavedText
}  // namespace Game
