#pragma once
// The UI manager as the player's data reaches it: the notices that a unit's current stat A or B
// changed. Until the UI layer exists every call is recorded in order (the screens' tests read the
// record). Main thread only.
//
//     Game::UIManager::GetInstance()->OnStatAChanged(unitKey);
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/String.h"

namespace Game
{
// One recorded call: what was asked (one of the UIManager::k... names) and its values.
class UiCall final : public System::Object
{
public:
    cv::Str what;
    int32_t kind = 0;
    cv::Str key;
    int64_t value = 0;
    CV_CLASS(UiCall, System::Object, CV_NONSERIALIZED(what, kind, key, value));
};

class UIManager final : public LazySingleton<UIManager>
{
public:
    static constexpr const char16_t* kStatAChanged = u"StatAChanged";
    static constexpr const char16_t* kStatBChanged = u"StatBChanged";

    cv::List<UiCall*>* calls = nullptr;

    UIManager();
    static UIManager* GetInstance() { return get_Instance(); }

    // What shows a unit's current stat A (or B) redraws; the unit key is recorded as the value.
    void OnStatAChanged(int64_t unitKey);
    void OnStatBChanged(int64_t unitKey);

    // The recorded calls named what (one of the k... names), in order.
    int32_t CountOf(const char16_t* what);
    void ClearCalls() { calls->Clear(); }
    CV_CLASS(UIManager, LazySingleton<UIManager>, CV_NONSERIALIZED(calls));

private:
    void Record(const char16_t* what, int32_t kind, System::Object* key, int64_t value);
};
}  // namespace Game
