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
    // The key of the last box shown (null before any) and the number shown since start-up.
    static cv::Str LastKey();
    static int32_t ShownCount();
    CV_CLASS(MessageBoxManager, System::Object);
};
}  // namespace Game
