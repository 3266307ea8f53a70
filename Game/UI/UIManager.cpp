/*
 * Turns requests for popups, notices, banners and redraws into entries of an in-memory list,
 * drawing nothing itself. The request methods pack their arguments into one kind, key and value
 * and pass them to Record, which appends and logs the entry; CountOf later searches that list by
 * name. XP gains go to a separate list.
 */
#include "Game/UI/UIManager.h"

#include <string>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
// Measures up to the terminating zero, so the text must be non-null and zero-terminated.
cv::Str Name(const char16_t* what)
{
    return cv::Str(cv::NewString(what, static_cast<int32_t>(std::char_traits<char16_t>::length(what))));
}
}  // namespace

UIManager::UIManager() : calls(cv::New<cv::List<UiCall*>>()), xpGains(cv::New<cv::List<XpGainRecord*>>()) {}

// Bypasses Record, so a gain is neither logged nor counted by CountOf, and ClearCalls leaves it in
// place.
void UIManager::ShowXpGain(int64_t unitKey, int32_t levels, int32_t value, float before, float after)
{
    auto* gain = cv::New<XpGainRecord>();
    gain->unitKey = unitKey;
    gain->levels = levels;
    gain->value = value;
    gain->before = before;
    gain->after = after;
    xpGains->Add(gain);
}

void UIManager::StartBanner(int32_t value) { Record(kStartBanner, 0, nullptr, value); }
void UIManager::StopBanner() { Record(kStopBanner, 0, nullptr, 0); }
void UIManager::ShowBannerText(cv::Str text) { Record(kBannerText, 0, text.Get(), 0); }

void UIManager::Record(const char16_t* what, int32_t kind, System::Object* key, int64_t value)
{
    auto* call = cv::New<UiCall>();
    call->what = Name(what);
    call->kind = kind;
    // Without a key the entry holds an empty string instead of null.
    call->key = key == nullptr ? cv::Str(cv::EmptyString()) : CommonUtil::ToText(key);
    call->value = value;
    calls->Add(call);
    GameLog::Info(cv::Format(CV_LIT(u"UI: {0} kind {1} key \"{2}\" value {3}"), call->what, kind, call->key, value));
}

void UIManager::ShowRewardPopup(int32_t kind, System::Object* key, int32_t count)
{
    Record(kRewardPopup, kind, key, count);
}

void UIManager::ShowRewardNotice(int32_t kind, System::Object* key, int32_t count)
{
    // Kind 41 is still recorded; 42 or -1 returns before Record and leaves neither entry nor log
    // line.
    if (kind < 0 || kind > kLastNoticeKind)
        return;
    Record(kRewardNotice, kind, key, count);
}

void UIManager::RefreshMaterialDisplay() { Record(kMaterialDisplay, 0, nullptr, 0); }

void UIManager::StartRefreshRoutine(int32_t value) { Record(kRefreshRoutine, 0, nullptr, value); }

// The unit key travels as the value because kind has only 32 bits.
void UIManager::ShowUnitPopup(int32_t popupId, int64_t unitKey) { Record(kUnitPopup, popupId, nullptr, unitKey); }

void UIManager::OnStatAChanged(int64_t unitKey) { Record(kStatAChanged, 0, nullptr, unitKey); }

void UIManager::OnStatBChanged(int64_t unitKey) { Record(kStatBChanged, 0, nullptr, unitKey); }

int32_t UIManager::CountOf(const char16_t* what)
{
    // Built once before the loop, which then compares it with each entry's name.
    const cv::Str name = Name(what);
    int32_t count = 0;
    for (UiCall* call : *calls)
        if (call->what == name)
            ++count;
    return count;
}
}  // namespace Game
