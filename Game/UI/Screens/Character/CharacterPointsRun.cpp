/*
 * Drives the points popup and the ranking popup from numbered keys and logs what they show. Start
 * prepares the profile and the texts, and the first Update makes both popups. From then on
 * ScriptedRunKeys is given three callbacks: Press acts on a key, Report writes the log line and
 * Scroll moves the ranking list. Press leaves its key in reportKey for the report, except for key
 * 5, whose scrolling spans several calls and reports by itself at the end.
 */
#include "Game/UI/Screens/Character/CharacterPointsRun.h"

#include <algorithm>

#include "Game/Common/GameLog.h"
#include "Game/Common/Localization.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Player/Units/CharacterBondManager.h"
#include "Game/Player/Profile/UserProfile.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/UI/Popups/PopupManager.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Widgets/ScriptedRunKeys.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/UILabel.h"
#include "Kits/NGUI/UISprite.h"

namespace Game
{
namespace
{
// An absent label or an empty text becomes a dash, so a log line has no blank fields.
cv::Str PointsRunText(NGUI::UILabel* label)
{
    return ScreenParts::IsLive(label) && !cv::Str::IsNullOrEmpty(label->get_text()) ? label->get_text()
                                                                                    : cv::Str(CV_LIT(u"-"));
}
// A row object's name as the index it shows (-1 for a name that is no decimal number).
int32_t PointsRunIndex(cv::Str name)
{
    // Nine digits reach at most 999999999, which fits an int32_t; a tenth could overflow the sum
    // below.
    if (cv::Str::IsNullOrEmpty(name) || name.Length() > 9)
        return -1;
    int32_t value = 0;
    for (int32_t i = 0; i < name.Length(); ++i)
    {
        if (name[i] < u'0' || name[i] > u'9')
            return -1;
        // Each digit shifts the earlier ones up a place: for 42 the value goes 0, 4, 42.
        value = value * 10 + (name[i] - u'0');
    }
    return value;
}
}  // namespace

void CharacterPointsRun::Start()
{
    // The scene manager loads the prefabs the interface root takes.
    GameSceneManager::GetInstance();
    UserProfile* profile = UserProfile::get_Instance();
    // levelInfo is written to just below, so a profile is created first when there is none.
    if (profile->levelInfo == nullptr || profile->levelInfo->get_ProfileData() == nullptr)
        profile->CreateNew(CV_LIT(u""), 1, false);
    profile->levelInfo->CapacityB = 6;
    // The overrides must keep the placeholders their callers fill: 299 points with a next
    // threshold of 300 would read 299/300.
    for (auto [key, text] : {std::pair{CharacterPointsPopup::kNoRankKey, u"No rank"},
                             {CharacterPointsPopup::kPointsFormatKey, u"{0}/{1}"},
                             {CharacterPointsPopup::kThresholdFormatKey, u"{0}"},
                             {PointsRankingPopup::kNoticeKey, u"Season {0}"}})
        Localization::SetOverride(UIManager::TextOf(key), UIManager::TextOf(text));
}

void CharacterPointsRun::MakePopups()
{
    // Set before anything is loaded, so a failed load is logged once and not tried again on every
    // frame.
    made = true;
    UIManager* ui = UIManager::GetInstance();
    if (VexraEngine::Transform* root = ui->CreateUnderRoot(UIManager::TextOf(kRankingPrefab)))
    {
        ranking = root->GetComponent<PointsRankingPopup>();
        // Both popups are left inactive, so a later activation runs their OnEnable. The ranking is
        // also handed to the popup manager, whereas the points popup is driven directly by Press.
        root->get_gameObject()->SetActive(false);
        PopupManager::GetInstance()->OpenPopup(PointsRankingPopup::kOverallPopupId, 0, 1, root, ranking,
                                               cv::EmptyString(), cv::EmptyString(), false, 1);
    }
    if (VexraEngine::Transform* root = ui->CreateUnderRoot(UIManager::TextOf(kPointsPrefab)))
    {
        points = root->GetComponent<CharacterPointsPopup>();
        root->get_gameObject()->SetActive(false);
    }
    if (!ScreenParts::IsLive(points) || !ScreenParts::IsLive(ranking))
        GameLog::Error(CV_LIT(u"CharacterPointsRun: the popups' prefabs did not load"));
}

// Keys up to 3 describe the points popup, the others the ranking list. It reads the widgets
// themselves, so the log tells what is on screen at that moment.
void CharacterPointsRun::Report(int32_t key)
{
    if (key <= 3 && ScreenParts::IsLive(points))
    {
        int32_t unlocked = 0;
        // Counts the rows whose first child is switched on, the mark RefreshBonusRows shows once a
        // row's threshold is reached.
        for (int32_t i = 0; i < points->bonusColumn->get_childCount(); ++i)
            if (VexraEngine::Transform* mark = ScreenParts::ChildAt(points->bonusColumn->GetChild(i), 0);
                ScreenParts::IsLive(mark) && mark->get_gameObject()->get_activeSelf())
                ++unlocked;
        GameLog::Info(cv::Format(CV_LIT(u"CharacterPointsRun: key {0} points {1} rank requests {2} rank {3} unlocked {4} label {5}"),
                                 key, CharacterBondManager::get_Instance()->GetBondPoints(kCharacter), points->rankRequests,
                                 PointsRunText(ScreenParts::PartOf<NGUI::UILabel>(points->RankLabel())), unlocked,
                                 PointsRunText(ScreenParts::PartAt<NGUI::UILabel>(points->contentRoot, {2}))));
        return;
    }
    if (!ScreenParts::IsLive(ranking) || !ScreenParts::IsLive(ranking->wrapContent))
        return;
    cv::List<VexraEngine::Transform*>* rows = ranking->wrapContent->Rows();
    // The starting values of lowest and highest give way to the first index read.
    int32_t shown = 0, lowest = INT32_MAX, highest = -1, longest = 0;
    for (VexraEngine::Transform* row : *rows)
    {
        if (!row->get_gameObject()->get_activeSelf())
            continue;
        ++shown;
        // A row whose name is not a number still counts as shown but stays out of the index range.
        if (const int32_t index = PointsRunIndex(row->get_gameObject()->get_name()); index >= 0)
            lowest = std::min(lowest, index), highest = std::max(highest, index);
        longest = std::max(longest, PointsRunText(ScreenParts::PartAt<NGUI::UILabel>(row, {1})).Length());
    }
    // The first shown row's name and the icons of the first four shown indexes.
    VexraEngine::Transform* first = ranking->wrapContent->RowAt(lowest);
    cv::Str icons = cv::EmptyString();
    // Stops early when fewer than four indexes are shown: with 5 and 6 only, two icons are listed.
    // A dash stands for a row or icon that is not there.
    for (int32_t i = lowest; i < lowest + 4 && i <= highest; ++i)
    {
        VexraEngine::Transform* row = ranking->wrapContent->RowAt(i);
        auto* icon = row != nullptr ? ScreenParts::PartAt<NGUI::UISprite>(row, {1, 0}) : nullptr;
        icons = cv::Concat({icons, i > lowest ? cv::Str(CV_LIT(u",")) : cv::Str(cv::EmptyString()),
                            ScreenParts::IsLive(icon) ? icon->get_spriteName() : cv::Str(CV_LIT(u"-"))});
    }
    // The count of row objects beside the index range tells how many objects serve the list while
    // its indexes move.
    GameLog::Info(cv::Format(CV_LIT(u"CharacterPointsRun: key {0} row objects {1} shown {2} indexes {3}-{4} first {5} icons {6} longest name {7}"),
                             key, ranking->wrapContent->get_transform()->get_childCount(), shown, lowest, highest,
                             first != nullptr ? PointsRunText(ScreenParts::PartAt<NGUI::UILabel>(first, {1})) : cv::Str(CV_LIT(u"-")),
                             icons, longest));
}

void CharacterPointsRun::Press(int32_t key)
{
    CharacterBondManager* bonds = CharacterBondManager::get_Instance();
    switch (key)
    {
        case 1:
        case 2:
        case 3:
            if (!ScreenParts::IsLive(points))
                return;
            // The points must be set before the popup is switched on below, because OnEnable reads
            // them to fill the rows and to decide on the rank request.
            bonds->SetBondPoints(kCharacter, key == 1 ? 299 : key == 2 ? 300 : 1000);
            points->Setup(kCharacter);
            // Switching off first makes OnEnable run even if the popup was already open;
            // activating an active object does nothing.
            points->get_gameObject()->SetActive(false);
            points->get_gameObject()->SetActive(true);
            break;
        case 4:
            if (ScreenParts::IsLive(points))
                points->get_gameObject()->SetActive(false);
            PointsRankingPopup::Show(-1);
            break;
        case 5:
            // Only starts the countdown. Returning here leaves reportKey alone, since Scroll
            // reports when the last step is done.
            scrollFrames = 20;
            return;
        case 6:
            if (ScreenParts::IsLive(ranking))
            {
                ranking->get_gameObject()->SetActive(false);
                ranking->get_gameObject()->SetActive(true);
            }
            break;
        default:
            return;
    }
    // Reached only by a key that went through its case; the early returns above leave the earlier
    // value in place.
    reportKey = key;
}

void CharacterPointsRun::Update()
{
    // The interface root is found once the scene is running, so the popups are made on the
    // first frame.
    if (!made)
        MakePopups();
    // The lambdas capture nothing, so the run itself travels as the self pointer and is cast back
    // in each.
    ScriptedRunKeys::Update(
        6, reportKey, this, [](void* self, int32_t key) { static_cast<CharacterPointsRun*>(self)->Press(key); },
        [](void* self, int32_t key) { static_cast<CharacterPointsRun*>(self)->Report(key); },
        [](void* self, int32_t) { static_cast<CharacterPointsRun*>(self)->Scroll(); });
}

// Moves the list by one item height per call, so the 20 steps of key 5 cover 20 items.
void CharacterPointsRun::Scroll()
{
    if (scrollFrames > 0 && ScreenParts::IsLive(ranking) && ScreenParts::IsLive(ranking->scrollView))
    {
        ranking->scrollView->MoveRelative(Vector3f(0.0f, static_cast<float>(ranking->wrapContent->itemSize), 0.0f));
        // The rows are wrapped after the move, so they are fitted to the new position before the
        // next step or the report.
        ranking->wrapContent->WrapContent();
        // The countdown falls only on calls that really moved the list, and the report follows the
        // last of them.
        if (--scrollFrames == 0)
            Report(5);
    }
}
}  // namespace Game
