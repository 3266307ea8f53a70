/*
 * Checks whether the profile can pay a cost and passes user action records to
 * RequestParams::Build. CanApply only reads the balance and deducts nothing. SendUserAction keeps
 * the latest call's mode, record and listeners on the singleton, each call replacing the last.
 */
#include "Game/Player/RewardManager.h"

#include "Game/Common/GameLog.h"
#include "Game/Player/PlayerProfile.h"
#include "Game/UI/MessageBoxManager.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
bool RewardManager::CanApply(int32_t kind, System::Object* key, int32_t amount, int32_t box)
{
    (void)key;
    (void)box;
    if (amount >= 0)
        return true;
    PlayerProfile* profile = PlayerProfile::get_Instance();
    if (kind == 1 || kind == 2)
    {
        // The amount is negative here, so adding it gives what would remain: 50 coins and -80
        // leave -30, which is refused, while -50 leaves 0 and passes.
        if ((kind == 1 ? profile->coin : profile->gem) + amount >= 0)
            return true;
        if (kind == 1)
            MessageBoxManager::ShowCurrencyAShortage();
        else
            MessageBoxManager::ShowCurrencyBShortage();
        return false;
    }
    GameLog::Error(cv::Format(CV_LIT(u"RewardManager: cost kind {0} is not checked here."), kind));
    return false;
}

bool RewardManager::SendUserAction(UserValueRecord* record, RequestListener* onSuccess, RequestListener* onFailure,
                                   int32_t notify)
{
    if (record == nullptr)
        cv::ThrowNullReference();
    notifyMode = notify;
    lastRecord = record;
    lastSuccess = onSuccess;
    lastFailure = onFailure;
    RequestParams::Build(record, nullptr);
    return true;
}
}  // namespace Game
