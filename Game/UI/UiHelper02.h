#pragma once
// The notice line of the game's screens: notices with a title and a text, typed notices of the
// server's channels 101-104, and the count shown beside them. Until the screens exist every notice
// is kept in order (the tests read them). Main thread only.
//
//     Game::UiHelper02::AddNotice(CV_LIT(u""), CV_LIT(u"Maintenance at noon"));
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class NoticeEntry final : public System::Object
{
public:
    cv::Str title;
    cv::Str text;
    int32_t channel = 0;  // 0 for a plain notice
    CV_CLASS(NoticeEntry, System::Object, CV_NONSERIALIZED(title, text, channel));
};

class UiHelper02 final : public LazySingleton<UiHelper02>
{
public:
    cv::List<NoticeEntry*>* notices = nullptr;
    int32_t count = 0;
    UiHelper02() : notices(cv::New<cv::List<NoticeEntry*>>()) {}
    static void AddNotice(cv::Str title, cv::Str text) { get_Instance()->Add(title, text, 0); }
    static void AddTypedNotice(cv::Str title, cv::Str text, int32_t channel) { get_Instance()->Add(title, text, channel); }
    static void SetCount(int32_t value) { get_Instance()->count = value; }
    CV_CLASS(UiHelper02, LazySingleton<UiHelper02>, CV_NONSERIALIZED(notices, count));

private:
    void Add(cv::Str title, cv::Str text, int32_t channel)
    {
        auto* entry = cv::New<NoticeEntry>();
        entry->title = title;
        entry->text = text;
        entry->channel = channel;
        notices->Add(entry);
    }
};
}  // namespace Game
