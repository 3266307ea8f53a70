/*
 * Drives popup 4 from the keyboard and reports what it shows by polling. `Update` turns key
 * presses into opener calls on the popup manager, then hands over to `LogSettled`, which finds the
 * live presenter and reads its public state and the labels under its panels. `LogSettled` compares
 * what it reads with the strings and the open flag kept from earlier frames, so a settled state is
 * logged when it changes, not once a frame. `Start` has to leave a profile behind, because the
 * messages put the player's name into their text.
 */
#include "Game/UI/Popups/DialogueRun.h"

#include <cmath>

#include "Game/Common/GameLog.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Player/Profile/UserProfileData.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Popups/DialoguePresenter.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Manager/UIManager.h"
#include "Game/Scene/LocalMover.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UILabel.h"

namespace Game
{
void DialogueRun::Start()
{
    GameSceneManager::GetInstance();
    UserProfile* profile = UserProfile::get_Instance();
    // `levelInfo` is tested first because the second test reads through it. A profile that already
    // has data is kept, and `playerName` is then unused.
    if (profile->levelInfo == nullptr || profile->levelInfo->get_ProfileData() == nullptr)
        profile->CreateNew(playerName, 0, false);
    GameLog::Info(cv::Format(CV_LIT(u"DialogueRun: player \"{0}\""), profile->GetProfileText()));
}

// The text holds one '|', so it makes two pages, and a score of 0 or more brings the result panel
// after the second. With 85 the count runs 85 x 0.03 = 2.55 s.
void DialogueRun::OpenMessage(float score)
{
    auto* picture = VexraEngine::Resources::Load<VexraEngine::Texture>(portraitPath);
    PopupManager::GetInstance()->ShowPopup4(picture, CV_LIT(u"Well done {name}.|Here is your result."), CV_LIT(u"Ren"),
                                            cv::BoxValue<int32_t>(2), nullptr, score);
}

void DialogueRun::Update()
{
    if (VexraEngine::Input::GetKeyDown(49))
    {
        auto* text = VexraEngine::Resources::Load<VexraEngine::TextAsset>(scriptPath);
        // A script resource that does not load is parsed as an empty text. The count is read
        // straight after, so the parser has to return a list even then.
        cv::List<DialogueScriptLine*>* lines =
            DialogueScriptLine::ParseScript(text != nullptr ? text->get_text() : cv::Str());
        GameLog::Info(cv::Format(CV_LIT(u"DialogueRun: a script of {0} lines"), lines->get_Count()));
        // Neither callback captures anything: the popup is reached through the manager, so they do
        // not depend on this component still being alive.
        auto* finished = cv::Delegate<void()>::FromLambda([] {
            GameLog::Info(CV_LIT(u"DialogueRun: the script finished"));
            PopupManager::GetInstance()->ClosePopup(DialoguePresenter::kPopupId, false);
        });
        auto* line = cv::Delegate<void(cv::Str, cv::Str)>::FromLambda([](cv::Str portrait, cv::Str second) {
            GameLog::Info(cv::Format(CV_LIT(u"DialogueRun: line {0} {1}"), portrait, second));
        });
        PopupManager::GetInstance()->ShowPopup4Variant2(lines, finished, line);
    }
    for (int32_t key = 50; key <= 52; ++key)
        if (VexraEngine::Input::GetKeyDown(key))
            OpenMessage(key == 50 ? 85.0f : key == 51 ? 0.0f : -1.0f);
    LogSettled();
}

void DialogueRun::LogSettled()
{
    auto* presenter = VexraEngine::Object::FindObjectOfType<DialoguePresenter>();
    const bool open = PopupManager::GetInstance()->IsRegisteredOpen(DialoguePresenter::kPopupId);
    // The frame where the popup goes from open to closed. Forgetting both strings lets the same
    // message be logged again when it is reopened.
    if (wasOpen && !open)
    {
        GameLog::Info(CV_LIT(u"DialogueRun: popup 4 closed"));
        lastPage = cv::EmptyString();
        lastResult = cv::EmptyString();
    }
    // Stored before the early returns below; set after them, a popup that closed while still
    // typing could go unnoticed.
    wasOpen = open;
    if (!open || !ScreenParts::IsLive(presenter) || presenter->typing || !ScreenParts::IsLive(presenter->activePanel))
        return;
    VexraEngine::Transform* panel = presenter->activePanel;
    // Parts are found by child index: 0 is the text in the shown panel, 1 the name plate, looked
    // up in the dialogue box only. Reordering the panel's children breaks this.
    auto* label = ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(panel, 0));
    auto* plate =
        panel == presenter->dialogueBox ? ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(panel, 1)) : nullptr;
    cv::Str speaker = cv::EmptyString();
    if (plate != nullptr)
    {
        // Where the portrait stands (its mover's target) and how the speech tail is turned.
        VexraEngine::Transform* portrait = UIManager::FindNamed(panel, DialoguePresenter::kPortraitName);
        VexraEngine::Transform* tail = UIManager::FindNamed(panel, DialoguePresenter::kTailName);
        auto* mover = ScreenParts::PartOf<LocalMoverA>(portrait);
        // The target stays put while the portrait slides, so the string does not change every
        // frame. The angle is rounded, since a turn held as 179.99 would be cut to 179. A missing
        // part reads as 0.
        speaker = cv::Format(CV_LIT(u" name \"{0}\" portrait {1} tail {2} at {3}"), plate->get_text(),
                             mover != nullptr ? static_cast<int32_t>(mover->target.x) : 0,
                             tail != nullptr ? static_cast<int32_t>(std::lround(tail->get_localEulerAngles().y)) : 0,
                             tail != nullptr ? static_cast<int32_t>(tail->get_localPosition().x) : 0);
    }
    const cv::Str page = cv::Format(CV_LIT(u"{0} \"{1}\"{2}"), panel->get_gameObject()->get_name(),
                                    label != nullptr ? label->get_text() : cv::Str(cv::EmptyString()), speaker);
    // The speaker part counts too: the same words from the other side are logged as a new page.
    if (page != lastPage)
    {
        lastPage = page;
        GameLog::Info(cv::Concat({CV_LIT(u"DialogueRun: "), page}));
    }
    VexraEngine::Transform* result = presenter->resultPanel;
    if (!ScreenParts::IsLive(result) || !result->get_gameObject()->get_activeSelf())
        return;
    // The result once its count has ended (or at once without a score).
    if (presenter->score > 0.0f && !presenter->closeAllowed)
        return;
    // In the result panel child 0 holds the score and child 3 the rank.
    auto* score = ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(result, 0));
    auto* rank = ScreenParts::PartOf<NGUI::UILabel>(ScreenParts::ChildAt(result, 3));
    const cv::Str shown =
        cv::Format(CV_LIT(u"score {0} rank \"{1}\""), score != nullptr ? score->get_text() : cv::Str(cv::EmptyString()),
                   rank != nullptr ? rank->get_text() : cv::Str(cv::EmptyString()));
    if (shown != lastResult)
    {
        lastResult = shown;
        GameLog::Info(cv::Concat({CV_LIT(u"DialogueRun: "), shown}));
    }
}
}  // namespace Game
