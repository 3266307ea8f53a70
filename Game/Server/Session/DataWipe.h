#pragma once
// What the account wipe keeps about the player: the decimal text of the player id the server gave
// the session, so that a wipe can name the account it removes. Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class DataWipe final : public LazySingleton<DataWipe>
{
public:
    cv::Str playerIdText = cv::EmptyString();
    static void StorePlayerIdText(cv::Str text) { get_Instance()->playerIdText = text; }
    static cv::Str GetPlayerIdText() { return get_Instance()->playerIdText; }
    CV_CLASS(DataWipe, LazySingleton<DataWipe>, CV_NONSERIALIZED(playerIdText));
};
}  // namespace Game
