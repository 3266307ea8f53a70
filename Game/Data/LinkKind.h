#pragma once
// The kinds an account can be linked through, and the fixed name each is shown by: 1 the device's
// own account, 2 and 4 the two external game services, 3 the social network, 100 a moved account.
// Any other kind has the empty name.
//
//     cv::Str name = Game::LinkKind::GetName(2);   // "Partner"
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/String.h"

namespace Game
{
class LinkKind final
{
public:
    static constexpr int32_t kDevice = 1, kPartner = 2, kSocial = 3, kGameService = 4, kMoved = 100;

    static cv::Str GetName(int32_t kind)
    {
        switch (kind)
        {
        case kDevice: return CV_LIT(u"Device");
        case kPartner: return CV_LIT(u"Partner");
        case kSocial: return CV_LIT(u"Social");
        case kGameService: return CV_LIT(u"GameService");
        case kMoved: return CV_LIT(u"Moved");
        default: return cv::EmptyString();
        }
    }
};
}  // namespace Game
