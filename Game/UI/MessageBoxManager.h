#pragma once
// Message boxes by localisation key. Until the popup layer exists, a shown key is recorded (the
// last one and a running count, which the screens' tests read) and written to the engine's log.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/Class.h"

namespace Game
{
class MessageBoxManager final : public System::Object
{
public:
    static void ShowMessageKey(cv::Str key);
    // The shortage messages of the two currencies.
    static cv::Str CurrencyAShortageKey() { return CV_LIT(u"msg_coin_insufficient"); }
    static cv::Str CurrencyBShortageKey() { return CV_LIT(u"msg_gem_insufficient"); }
    static void ShowCurrencyAShortage() { ShowMessageKey(CurrencyAShortageKey()); }
    static void ShowCurrencyBShortage() { ShowMessageKey(CurrencyBShortageKey()); }
    // The key of the last box shown (null before any) and the number shown since start-up.
    static cv::Str LastKey();
    static int32_t ShownCount();
    CV_CLASS(MessageBoxManager, System::Object);
};
}  // namespace Game
