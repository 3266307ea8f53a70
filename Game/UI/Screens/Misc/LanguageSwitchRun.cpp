/*
 * Drives the language list from scripted keys and logs the resulting state a little later. Update
 * hands the keys to Press, which opens the list, clicks an item or closes it, and then arms
 * reportKey and framesLeft. Later passes of Update count down and call Report, which looks up the
 * panel, the stored language and the hub captions afresh, so the line shows the state at that
 * moment and not at the press. One report at most can be waiting.
 */
#include "Game/UI/Screens/Misc/LanguageSwitchRun.h"

#include <string>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Widgets/ScriptedRunKeys.h"
#include "Game/UI/Screens/Misc/LanguageListPanel.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/EventDelegate.h"
#include "Kits/NGUI/UIButton.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
namespace
{
cv::Str SwitchRunText(const char16_t* text)
{
    return cv::Str(cv::NewString(text, static_cast<int32_t>(std::char_traits<char16_t>::length(text))));
}

// The hub menu's four page captions, "/" between them ("-" for a missing one, "(hidden)" for one
// on a page not shown).
cv::Str SwitchRunCaptions()
{
    // Without a hub menu the four labels stay null and the result is "-/-/-/-", so the logged line
    // keeps its shape.
    VexraEngine::GameObject* menu = ScreenParts::FindTagged(CV_LIT(u"HubMenu"));
    cv::Str captions = cv::EmptyString();
    static constexpr const char16_t* kNames[] = {u"Caption0", u"Caption1", u"Caption2", u"Caption3"};
    for (int32_t i = 0; i < 4; ++i)
    {
        auto* label = menu != nullptr ? ScreenParts::PartOf<NGUI::UILabel>(UIManager::FindNamed(menu->get_transform(), kNames[i])) : nullptr;
        cv::Str text = label != nullptr && !label->get_text().IsNull() ? label->get_text() : cv::Str(CV_LIT(u"-"));
        // A page not shown keeps its caption until it is shown again.
        if (label != nullptr && !label->get_gameObject()->get_activeInHierarchy())
            text = CV_LIT(u"(hidden)");
        captions = i == 0 ? text : cv::Concat({captions, cv::Str(CV_LIT(u"/")), text});
    }
    return captions;
}
}  // namespace

LanguageListPanel* LanguageSwitchRun::Panel()
{
    VexraEngine::GameObject* root = PopupManager::GetInstance()->GetPopupObject(LanguageListPanel::kPopupId);
    // A popup object that still exists but is inactive counts as closed: Press and Report get null
    // for it.
    return ScreenParts::IsLive(root) && root->get_activeInHierarchy() ? root->GetComponent<LanguageListPanel>() : nullptr;
}

void LanguageSwitchRun::Press(int32_t key)
{
    LanguageListPanel* panel = key == 1 ? nullptr : Panel();
    switch (key)
    {
        case 1:
            PopupManager::GetInstance()->ShowPopup37();
            break;
        case 2:
        {
            VexraEngine::Transform* grid = panel != nullptr ? ScreenParts::ChildAt(panel->get_transform(), {0, 0}) : nullptr;
            VexraEngine::Transform* item = grid != nullptr ? grid->Find(SwitchRunText(kLanguageName)) : nullptr;
            auto* button = ScreenParts::PartOf<NGUI::UIButton>(item);
            if (button == nullptr)
            {
                GameLog::Info(CV_LIT(u"LanguageSwitchRun: key 2: no item to click"));
                // Leaves before a report is armed, since nothing was clicked and the line above
                // already says so.
                return;
            }
            // The handlers run here without a real click, so the current button is set by hand, as
            // NGUI does around a click, and cleared afterwards so that later code does not take it
            // for a click in progress.
            NGUI::UIButton::current = button;
            NGUI::EventDelegate::Execute(button->onClick);
            NGUI::UIButton::current = nullptr;
            break;
        }
        case 3:
            if (panel != nullptr)
                panel->OnClickClose();
            break;
        default:
            return;
    }
    // Key 3 gets here even when the list is closed. A key pressed while a report is still waiting
    // replaces that report and restarts the count.
    reportKey = key;
    framesLeft = kReportDelayFrames;
}

void LanguageSwitchRun::Report(int32_t key)
{
    LanguageListPanel* panel = Panel();
    cv::Str list = CV_LIT(u"closed");
    if (panel != nullptr)
    {
        VexraEngine::Transform* grid = ScreenParts::ChildAt(panel->get_transform(), {0, 0});
        const int32_t items = grid != nullptr ? grid->get_childCount() : 0;
        // The marked item may be unset or already destroyed, so it is tested before its name is
        // read.
        const cv::Str marked = ScreenParts::IsLive(panel->selectedItem) ? panel->selectedItem->get_gameObject()->get_name()
                                                                         : cv::Str(CV_LIT(u"none"));
        list = cv::Format(CV_LIT(u"{0} items, marked {1}"), items, marked);
    }
    GameLog::Info(cv::Format(CV_LIT(u"LanguageSwitchRun: key {0}: list {1}; language {2}; hub captions {3}"), key, list,
                             Localization::GetLanguage(), SwitchRunCaptions()));
}

void LanguageSwitchRun::Start()
{
    // The popups' opening shows the profile's counters: a player without a profile record gets a
    // new one, as the game's start-up gives it.
    UserProfile* profile = UserProfile::get_Instance();
    if (profile->levelInfo == nullptr || profile->levelInfo->get_ProfileData() == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
}

void LanguageSwitchRun::Update()
{
    ScriptedRunKeys::PressOnly(3, this, [](void* self, int32_t key) { static_cast<LanguageSwitchRun*>(self)->Press(key); });
    // The key is tested first, so nothing counts down while no report is due. From 2, one pass
    // leaves 1 and the next reaches 0 and logs.
    if (reportKey != 0 && --framesLeft <= 0)
    {
        Report(reportKey);
        reportKey = 0;
    }
}
}  // namespace Game
