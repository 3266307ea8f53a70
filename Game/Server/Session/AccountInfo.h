#pragma once
// The device's account information record, one for the game (made on first use): the region code
// of the selected language, which names the region's flag and logo sprites (at first the region
// of the title's first language, "KR"), and the information text that arrives with the record
// (empty until then). Main thread only.
//
//     Game::AccountInfo::get_Instance()->set_RegionCode(CV_LIT(u"JP"));
#include "Game/Common/GameNamespace.h"

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class AccountInfo final : public Singleton<AccountInfo>
{
public:
    static constexpr char16_t kFirstRegionCode[] = u"KR";

    cv::Str regionCode;
    cv::Str infoText = cv::EmptyString();

    AccountInfo() : regionCode(CV_LIT(kFirstRegionCode)) {}
    cv::Str get_RegionCode() const { return regionCode; }
    // A null code is kept as the empty text.
    void set_RegionCode(cv::Str code) { regionCode = code.IsNull() ? cv::Str(cv::EmptyString()) : code; }
    cv::Str get_InfoText() const { return infoText; }
    // Starts the server-request manager's connection sequence: the manager's start flag (the
    // connection required) set and its first step run (`ServerRequestManager::Reconnect`: state 1,
    // the login waiting for the session's account kind).
    static void BeginServerSession();
    CV_CLASS(AccountInfo, Singleton<AccountInfo>, CV_NONSERIALIZED(regionCode, infoText));
};
}  // namespace Game
