/*
 * Drives popup 53 from number keys 1 to 7 and logs what the screen shows. Start prepares the
 * profile and its currency, and the first Update replaces the stored pieces with a small set whose
 * base and material ids the other methods use. From then on Update passes each key to Press, which
 * acts on the screen and arms a report that Update logs once the answers are in. Key 1 opens the
 * popup, and the keys that act on the screen do nothing until it can be found. An enhancement also
 * starts a frame count that times the popup 43 line and one screenshot.
 */
#include "Game/UI/Screens/Equipment/EquipmentEnhanceRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/UserEquipment/UserStorage.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Scene/IntTag.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Popups/EffectPopups.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Kits/Corvic/Convert.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
namespace
{
// Gives "-" when there is no label or its text is empty, so each place in the log line still holds
// something.
cv::Str EnhanceRunText(VexraEngine::Transform* at)
{
    NGUI::UILabel* label = ScreenParts::PartOf<NGUI::UILabel>(at);
    return label != nullptr && !cv::Str::IsNullOrEmpty(label->get_text()) ? label->get_text() : cv::Str(CV_LIT(u"-"));
}
}  // namespace

void EquipmentEnhanceRun::Start()
{
    // The scene manager loads the prefabs the interface root takes.
    GameSceneManager::GetInstance();
    UserProfile* profile = UserProfile::get_Instance();
    // A profile that already has its level info and profile data is kept; the currency is set
    // either way.
    if (profile->levelInfo == nullptr || profile->levelInfo->get_ProfileData() == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    profile->SetCurrencyA(100000);
}

DetailTabScreen* EquipmentEnhanceRun::Screen()
{
    // Found once open; popup 43 and 78 hide it for a while, so it is kept.
    if (!ScreenParts::IsLive(screen))
        screen = VexraEngine::Object::FindObjectOfType<DetailTabScreen>();
    return ScreenParts::IsLive(screen) ? screen : nullptr;
}

// Opens the grid through the screen's own handler, then searches the cells for the tag holding
// materialUid. Without a grid or a matching cell it returns with nothing tapped.
void EquipmentEnhanceRun::PickMaterial(DetailTabScreen* screen)
{
    screen->OnClickPickMaterial();
    if (screen->wrap == nullptr)
        return;
    // The cell that shows the material, tapped as its button would.
    for (VexraEngine::Transform* row : *screen->wrap->Rows())
        for (int32_t c = 0; c < row->get_childCount(); ++c)
        {
            VexraEngine::Transform* cell = row->GetChild(c);
            ObjectTag* tag = ScreenParts::PartOf<ObjectTag>(cell);
            System::Object* target = tag != nullptr ? tag->get_Target() : nullptr;
            // The class is checked before the unbox because a tag can hold another kind of object,
            // and the cast is only valid for a boxed int64_t.
            if (target == nullptr || target->GetClass() != cv::TypeOf<int64_t>() ||
                *static_cast<int64_t*>(cv::Unbox(target)) != materialUid)
                continue;
            // OnClickCell takes no argument, so the tapped cell reaches it through NGUI's current
            // button; it is cleared afterwards so that no later handler takes this cell for its
            // own.
            NGUI::UIButton::current = ScreenParts::PartOf<NGUI::UIButton>(cell);
            screen->OnClickCell();
            NGUI::UIButton::current = nullptr;
            return;
        }
}

void EquipmentEnhanceRun::Report(int32_t key)
{
    DetailTabScreen* screen = Screen();
    if (screen == nullptr)
    {
        GameLog::Error(CV_LIT(u"EquipmentEnhanceRun: popup 53 is not open"));
        return;
    }
    VexraEngine::Transform* content = screen->contentRoot;
    VexraEngine::Transform* action = ScreenParts::IsLive(screen->actionPanel) ? screen->actionPanel : nullptr;
    DataEntry* base = UserStorage::get_Instance()->GetOrNull(baseUid);
    // The material reads "matching" for the piece created here, otherwise its id, with 0 for none
    // chosen. A plus level of -1 means the base is no longer found.
    GameLog::Info(cv::Format(
        CV_LIT(u"EquipmentEnhanceRun: key {0} tab {1} cost {2} chance {3} entries {4} material {5} plus level {6} pending {7} in flight {8}"),
        key, screen->tab, EnhanceRunText(action != nullptr ? action->Find(CV_LIT(DetailTabScreen::kCostLabelName)) : nullptr),
        EnhanceRunText(ScreenParts::ChildAt(content, {3, 0})), screen->shownEntries->get_Count(),
        screen->materialUid == materialUid ? cv::Str(CV_LIT(u"matching")) : cv::Str(cv::DecimalText(screen->materialUid)),
        base != nullptr ? base->GetFirstValueIfValid() : -1, screen->pendingResult, screen->inFlight));
    if (screen->tab == 1)
    {
        NGUI::UILabel* skills = ScreenParts::PartAt<NGUI::UILabel>(content, {4});
        NGUI::UILabel* slots = ScreenParts::PartAt<NGUI::UILabel>(content, {5});
        // An alpha of -1 marks a missing label, as a real alpha lies between 0 and 1.
        GameLog::Info(cv::Format(CV_LIT(u"EquipmentEnhanceRun: tab 1 badge {0} skill column alpha {1} slot column alpha {2} fading {3}"),
                                 EnhanceRunText(ScreenParts::ChildAt(content, {0, 0, 1})),
                                 cv::ToText(cv::BoxValue<float>(skills != nullptr ? skills->get_alpha() : -1.0f)),
                                 cv::ToText(cv::BoxValue<float>(slots != nullptr ? slots->get_alpha() : -1.0f)), screen->fadeOn ? 1 : 0));
    }
}

void EquipmentEnhanceRun::ReportPopup43()
{
    EffectPopupC* popup = VexraEngine::Object::FindObjectOfType<EffectPopupC>();
    NGUI::UILabel* count = popup != nullptr && ScreenParts::IsLive(popup->countLabel) ? popup->countLabel : nullptr;
    if (count == nullptr || !count->get_gameObject()->get_activeInHierarchy())
    {
        GameLog::Info(CV_LIT(u"EquipmentEnhanceRun: popup 43 shows no count"));
        return;
    }
    // Red must exceed blue by more than 0.1 to count as gold: red 1.0 with blue 0.2 is gold, equal
    // parts are gray.
    const ColorRGBAf colour = count->get_color();
    GameLog::Info(cv::Format(CV_LIT(u"EquipmentEnhanceRun: popup 43 count {0} ({1})"), count->get_text(),
                             colour.r > colour.b + 0.1f ? cv::Str(CV_LIT(u"gold")) : cv::Str(CV_LIT(u"gray"))));
}

// The early returns leave reportKey at 0, as Update cleared it, so a key that could not act logs
// no report.
void EquipmentEnhanceRun::Press(int32_t key)
{
    DetailTabScreen* screen = Screen();
    switch (key)
    {
        case 1:
            PopupManager::GetInstance()->ShowPopup53Variant2(cv::BoxValue<int64_t>(baseUid));
            break;
        case 2:
            if (screen == nullptr)
                return;
            PickMaterial(screen);
            break;
        case 3:
        case 4:
        case 5:
            if (screen == nullptr)
                return;
            // Key 3 uses the material picked by key 2; keys 4 and 5 first clear away the previous
            // outcome and pick again.
            if (key > 3)
            {
                if (PopupManager::IsPopupOpen(kResultPopupId))
                    PopupManager::GetInstance()->ClosePopup(kResultPopupId, false);
                // The previous outcome's popups and refresh cleared the material.
                screen->pendingResult = 0;
                PickMaterial(screen);
            }
            // Sent directly, without going through OnClickConfirm.
            screen->SendEnhanceRequest();
            awaitingPopup = true;
            popupFrames = 0;
            break;
        case 6:
            // Popup 78 closed as its tap would: popup 53 comes back and refreshes.
            if (PopupManager::IsPopupOpen(kResultPopupId))
                PopupManager::GetInstance()->ClosePopup(kResultPopupId, false);
            break;
        case 7:
            if (screen == nullptr)
                return;
            screen->SwitchTab(1);
            break;
        default:
            return;
    }
    // Restarts the wait, so the frames are counted from this key press.
    reportKey = key;
    reportFrames = 0;
}

void EquipmentEnhanceRun::Update()
{
    if (!made)
    {
        made = true;
        UserStorage* storage = UserStorage::get_Instance();
        // Cleared before the pieces are created, and done ahead of the key loop so that baseUid is
        // set before key 1 can pass it on.
        storage->Clear();
        // The base carries one skill option (resistance, level 1) on its one slot.
        baseUid = storage->Create(1, 210211, 3, 0, 10, 0, 3, 0, 0, kBaseOptionId, 0, 0, false);
        materialUid = storage->Create(1, 210211, 1, 0, 9, 0, 2, 0, 0, 0, 0, 0, false);
        storage->Create(1, 210212, 1, 0, 12, 0, 4, 0, 0, 0, 0, 0, false);
    }
    ServerClient* client = ServerClient::Instance();
    for (int32_t key = 1; key <= 7; ++key)
        if (VexraEngine::Input::GetKeyDown(48 + key))
        {
            // Outstanding answers are waited for and the previous key's line is logged before
            // Press changes the screen, so a quick second key cannot mix its state into the first
            // one's report.
            if (client != nullptr)
                client->UpdateUntilAnswered(10.0);
            if (reportKey != 0)
                Report(reportKey);
            reportKey = 0;
            Press(key);
        }
    if (client != nullptr && client->PendingCount() > 0)
        client->Update();
    if (awaitingPopup && PopupManager::IsPopupOpen(kEffectPopupId))
    {
        // The count is 1 in the Update that first sees the popup open and grows by one in each
        // later one, so the line is logged kPopupLineFrames updates after that.
        awaitingPopup = false;
        popupFrames = 1;
    }
    else if (popupFrames > 0 && ++popupFrames > kPopupLineFrames)
    {
        ReportPopup43();
        popupFrames = 0;
    }
    // kSuccessFrames must stay below kPopupLineFrames, or the count returns to 0 before it gets
    // here. successTaken limits the screenshot to one.
    if (popupFrames == kSuccessFrames + 1 && !successTaken)
    {
        successTaken = true;
        VexraEngine::ScreenCapture::CaptureScreenshot(CV_LIT(kSuccessFile), 1);
    }
    // A key's line waits for its answers and for two frames (the screen's own update refreshes it).
    if (reportKey != 0 && ++reportFrames > 2 && (client == nullptr || client->PendingCount() == 0))
    {
        // The count is already 1 in the Update that handled the key, so the line comes two updates
        // later at the earliest.
        Report(reportKey);
        reportKey = 0;
    }
}
}  // namespace Game
