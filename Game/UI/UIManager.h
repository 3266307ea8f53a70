#pragma once
// The UI manager as the player's data reaches it: the XP gain of a unit. Until the UI subsystem
// is built the calls are kept in order (xpGains), so the screens' own issue and the tests can read
// what was asked. Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
// One XP gain shown: the unit, the levels gained, a constant, the progress before and after.
class XpGainRecord final : public System::Object
{
public:
    int64_t unitKey = 0;
    int32_t levels = 0, value = 0;
    float before = 0, after = 0;
    CV_CLASS(XpGainRecord, System::Object, CV_NONSERIALIZED(unitKey, levels, value, before, after));
};

class UIManager final : public LazySingleton<UIManager>
{
public:
    cv::List<XpGainRecord*>* xpGains = nullptr;

    UIManager() : xpGains(cv::New<cv::List<XpGainRecord*>>()) {}
    static UIManager* GetInstance() { return get_Instance(); }
    void ShowXpGain(int64_t unitKey, int32_t levels, int32_t value, float before, float after)
    {
        auto* gain = cv::New<XpGainRecord>();
        gain->unitKey = unitKey;
        gain->levels = levels;
        gain->value = value;
        gain->before = before;
        gain->after = after;
        xpGains->Add(gain);
    }
    CV_CLASS(UIManager, LazySingleton<UIManager>, CV_NONSERIALIZED(xpGains));
};
}  // namespace Game
