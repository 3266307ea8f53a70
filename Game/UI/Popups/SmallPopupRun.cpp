/*
 * Drives the small popups from digit keys, using state it prepares itself. `Start` fills in the
 * profile, one track and one owned piece, and `Update` polls the keys and passes them to `Open`,
 * which closes the last popup before opening the next. `openId` carries the popup to close from
 * one key to the next, and `pieceKey` carries the piece from `Start` to popup 78.
 */
#include "Game/UI/Popups/SmallPopupRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Data/Master/MasterDataRegistry.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
void SmallPopupRun::Start()
{
    // The popups are made under the interface root through the scene manager, which also runs
    // the value change's count-up.
    GameSceneManager::GetInstance();
    UserProfile* profile = UserProfile::get_Instance();
    // The profile data has to exist before the code is written to it below, so a profile is
    // created when either part is absent. An existing one is kept and just gets the new code.
    if (profile->levelInfo == nullptr || profile->levelInfo->get_ProfileData() == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    profile->levelInfo->get_ProfileData()->TagText = profileCode;
    // The countdown's track (kind 2) with a charge.
    auto* track = cv::New<UserCollectionEntry>();
    track->kind = 2;
    track->charge = trackCharge;
    track->switchFlag = 1;
    auto* tracks = cv::New<cv::List<UserCollectionEntry*>>();
    tracks->Add(track);
    UserCollectionModel::get_Instance()->Load(tracks);
    cv::List<EquipmentRecord*>* equipment = MasterDataRegistry::get_Instance()->get_EquipmentTable()->GetAll();
    // With no equipment rows, or when `AddEntry` answers 0, `pieceKey` stays empty and key 4 opens
    // popup 78 with that empty key.
    if (equipment->get_Count() > 0)
    {
        auto* piece = cv::New<DataEntry>(1, equipment->get_Item(0)->id, pieceLevel, false);
        if (UserStorage::get_Instance()->AddEntry(piece, false, false) != 0)
            pieceKey = cv::DecimalText(piece->value->uid);
    }
}

void SmallPopupRun::Open(int32_t key)
{
    PopupManager* popups = PopupManager::GetInstance();
    // 0 means that no popup has been opened yet. The id is not cleared when a popup closes by
    // itself, so this can name one that is already closed.
    if (openId != 0)
        popups->ClosePopup(openId, false);
    openId = 0;
    openedFrame = VexraEngine::Time::get_frameCount();
    switch (key)
    {
        case 1:
            openId = 83;
            // The lambda holds a plain pointer to this run, which must still exist when the action
            // fires. Opened at frame 100 and fired at 340, it logs 240.
            popups->ShowPopup83(cv::Delegate<void()>::FromLambda([run = this] {
                GameLog::Info(cv::Format(CV_LIT(u"SmallPopupRun: countdown action after {0} frames"),
                                         VexraEngine::Time::get_frameCount() - run->openedFrame));
            }));
            break;
        case 2:
            openId = 42;
            popups->ShowPopup42(cv::BoxValue<int32_t>(targetId));
            break;
        case 3:
            openId = 41;
            popups->ShowPopup41(cv::BoxValue<int32_t>(entryId));
            break;
        case 4:
            openId = 78;
            popups->ShowPopup78(cv::BoxValue<bool>(true), pieceKey.Get());
            break;
        case 5:
            openId = 82;
            popups->ShowPopup82();
            break;
        case 6:
            openId = 84;
            popups->ShowPopup84(cv::Delegate<void()>::FromLambda([] {
                GameLog::Info(cv::Concat({CV_LIT(u"SmallPopupRun: code saved "), UserProfile::get_Instance()->GetProfileCode()}));
                PopupManager::GetInstance()->ClosePopup(84, false);
            }));
            break;
        case 7:
            openId = 50;
            popups->ShowPopup50Screen(cv::BoxValue<bool>(favourable), cv::BoxValue<int32_t>(oldValue),
                                      cv::BoxValue<int32_t>(newValue));
            break;
        default:
            break;
    }
}

void SmallPopupRun::Update()
{
    // 48 is the character code of "0", so keys 1 to 7 are 49 to 55. If two go down in one frame
    // both are opened in turn, and the higher one is left open.
    for (int32_t key = 1; key <= 7; ++key)
        if (VexraEngine::Input::GetKeyDown(48 + key))
            Open(key);
    // Kept out of `Open`, so logging the settings leaves the current popup as it is.
    if (VexraEngine::Input::GetKeyDown(56))
        GameLog::Info(cv::Format(CV_LIT(u"SmallPopupRun: settings item sale {0}, combining {1}, equipment sale {2}, grades {3}"),
                                 UserCollectionModel::GetAutoSellItems() ? 1 : 0, UserCollectionModel::GetAutoCombine() ? 1 : 0,
                                 UserCollectionModel::GetAutoSellEquipment() ? 1 : 0, UserCollectionModel::GetSellGradeMask()));
    ServerClient* client = ServerClient::Instance();
    if (client != nullptr && client->PendingCount() > 0)
        client->Update();
}
}  // namespace Game
