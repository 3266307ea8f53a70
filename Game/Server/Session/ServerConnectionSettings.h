#pragma once
// The server connection's fixed texts, as the device record reads them: the configuration text
// (the client configuration the server is asked for; also the parameter store's default under
// kConfigKey, the same key the session-opening request sends it under) and the extra
// configuration text. The game's environment resource may override both in the device record.
//
//     cv::Str config = Game::ServerConnectionSettings::ConfigText();   // "standard"
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class ServerConnectionSettings final : public System::Object
{
public:
    static constexpr const char16_t kConfigKey[] = u"configText";
    static cv::Str ConfigText() { return CV_LIT(u"standard"); }
    static cv::Str ExtraConfigText() { return CV_LIT(u"default"); }
    CV_CLASS(ServerConnectionSettings, System::Object);
};
}  // namespace Game
