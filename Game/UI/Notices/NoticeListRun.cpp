/*
 * Drives the notice list by itself and logs what it shows. Start asks for the banner state, and
 * Update waits for the answer, opens the panel once openFrame is reached and from then on compares
 * the state each frame. Log lines about news and rows are written on a change only, so news and
 * lastRows hold what was last reported.
 */
#include "Game/UI/Notices/NoticeListRun.h"

#include <chrono>
#include <string>
#include <thread>

#include "Game/Battle/NoticeListRow.h"
#include "Game/Common/GameLog.h"
#include "Game/UI/Notices/NoticeListPanel.h"
#include "Game/UI/Manager/UIManager.h"
#include "Kits/Corvic/Format.h"
#include "Kits/NGUI/NGUITools.h"

namespace Game
{
namespace
{
// An engine object can be destroyed while its pointer is still set; CvEqualsNull tells that case.
bool IsLiveRunPart(const VexraEngine::Object* object) { return object != nullptr && !object->CvEqualsNull(); }

constexpr double kWaitStepSeconds = 0.005;
}  // namespace

void NoticeListRun::Start()
{
    // The answer may come within this call, when the list is already loaded, or after this object
    // was destroyed, hence the check first.
    UIManager::GetInstance()->FetchBannerState(cv::Delegate<void(bool)>::FromLambda([run = this](bool loaded) {
        if (!IsLiveRunPart(run))
            return;
        run->answered = true;
        // Sets the starting value that LogChanges compares with, so the same state is not logged
        // twice.
        run->news = loaded && NoticeListPanel::HasNews() ? 1 : 0;
        GameLog::Info(run->news == 1 ? CV_LIT(u"NoticeListRun: news true") : CV_LIT(u"NoticeListRun: news false"));
    }));
}

void NoticeListRun::Update()
{
    if (!answered)
    {
        // The download answers on a later frame: give the transfer real time, not frames.
        if (waited < kAnswerWaitSeconds)
        {
            std::this_thread::sleep_for(std::chrono::duration<double>(kWaitStepSeconds));
            waited += kWaitStepSeconds;
        }
        return;
    }
    // Needs both the answer and the frame: an answer later than openFrame delays the opening,
    // which Open then logs with the actual frame.
    if (!opened && VexraEngine::Time::get_frameCount() >= openFrame)
        Open();
    if (opened)
        LogChanges();
}

void NoticeListRun::Open()
{
    // Set before anything can fail, so a missing root or prefab is reported once and not tried
    // again each frame.
    opened = true;
    const int32_t frame = VexraEngine::Time::get_frameCount();
    if (frame > openFrame)
        GameLog::Info(cv::Format(CV_LIT(u"NoticeListRun: opened at frame {0}"), frame));
    VexraEngine::GameObject* root = VexraEngine::GameObject::FindWithTag(cv::Str(UIManager::kRootTag));
    auto* source = VexraEngine::Resources::Load<VexraEngine::GameObject>(prefab);
    if (!IsLiveRunPart(root) || !IsLiveRunPart(source))
    {
        GameLog::Error(cv::Format(CV_LIT(u"NoticeListRun: no interface root or no notice list \"{0}\""), prefab));
        return;
    }
    VexraEngine::GameObject* made = NGUI::NGUITools::AddChild(root, source);
    panel = IsLiveRunPart(made) ? made->GetComponent<NoticeListPanel>() : nullptr;
    if (!IsLiveRunPart(panel))
        GameLog::Error(cv::Format(CV_LIT(u"NoticeListRun: \"{0}\" has no notice list panel"), prefab));
}

void NoticeListRun::LogChanges()
{
    const int32_t hasNews = NoticeListPanel::HasNews() ? 1 : 0;
    if (hasNews != news)
    {
        news = hasNews;
        GameLog::Info(news == 1 ? CV_LIT(u"NoticeListRun: news true") : CV_LIT(u"NoticeListRun: news false"));
    }
    // Without a panel the news is still followed above; just the rows are left out.
    if (!IsLiveRunPart(panel))
        return;
    std::u16string rows;
    if (panel->items != nullptr)
        for (int32_t i = 0; i < panel->items->get_Count(); ++i)
        {
            NoticeListRow* row = panel->items->get_Item(i);
            if (!rows.empty())
                rows += u", ";
            // Builds a line such as "12 open, 15 new": the key of each row, then its open state
            // and a visible badge.
            const cv::Str id = cv::DecimalText(row->Key);
            rows.append(id.Chars(), static_cast<size_t>(id.Length()));
            if (row->IsOpen())
                rows += u" open";
            if (IsLiveRunPart(row->NewBadge) && row->NewBadge->get_activeSelf())
                rows += u" new";
        }
    // The empty notice is looked up under child 0, the same place from which the panel switches
    // it.
    VexraEngine::Transform* frame = panel->get_transform()->get_childCount() > 0 ? panel->get_transform()->GetChild(0) : nullptr;
    VexraEngine::Transform* empty = IsLiveRunPart(frame) ? frame->Find(CV_LIT(NoticeListPanel::kEmptyNoticeName)) : nullptr;
    const bool emptyShown = IsLiveRunPart(empty) && empty->get_gameObject()->get_activeSelf();
    const cv::Str text = cv::NewString(rows.data(), static_cast<int32_t>(rows.size()));
    // The prefix makes the notice part of the compared state: with no rows, "empty " differs from
    // an empty text, so its appearance is noticed.
    const cv::Str state = emptyShown ? cv::Format(CV_LIT(u"empty {0}"), text) : text;
    if (state == lastRows)
        return;
    lastRows = state;
    if (emptyShown)
        GameLog::Info(CV_LIT(u"NoticeListRun: the empty notice shows"));
    if (!rows.empty())
        GameLog::Info(cv::Format(CV_LIT(u"NoticeListRun: rows {0}"), text));
}
}  // namespace Game
