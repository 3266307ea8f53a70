#pragma once
// A scene behaviour for scripted player runs of the notice list, on a test screen standing in for
// the hub (the run follows the list's rows and read marks over the content server's answers alone;
// home opens the list through NoticeListOpener, Game.HubScreensFromTheHub): at its start it
// asks UIManager::FetchBannerState for the notices as the hub's badge refresh does and, once
// answered, logs "NoticeListRun: news true|false" (a list loaded and NoticeListPanel::HasNews). At
// frame `openFrame`, once that answer has come, it makes the notice list from its prefab (`prefab`,
// a resource path) under the interface root, whose panel shows the rows and opens the first one.
// Until the answer comes each frame waits a few milliseconds for it (10 s at most), so the run's
// frames do not depend on how fast the server answers; a list opened after `openFrame` is logged
// ("NoticeListRun: opened at frame N"). Afterwards it logs what changes, for the run's golden
// lines: the news again, the rows ("NoticeListRun: rows 101 open, 102 new, 103": each row's notice
// id, "open" while its body shows, "new" while its unread mark shows) and "NoticeListRun: the
// empty notice shows". Main thread only.
//
//     Run
//     + Game.NoticeListRun openFrame=20 prefab="UI/Hub/NoticeList"
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Notices/NoticeListPanel.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class NoticeListRun final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr double kAnswerWaitSeconds = 10.0;

    int32_t openFrame = 20;
    cv::Str prefab = cv::EmptyString();
    bool answered = false;
    bool opened = false;
    int32_t news = -1;  // the last logged HasNews (-1: none yet)
    double waited = 0.0;
    cv::Str lastRows = cv::EmptyString();
    NoticeListPanel* panel = nullptr;

    void Start();
    void Update();
    CV_CLASS(NoticeListRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(openFrame, prefab),
             CV_NONSERIALIZED(answered, opened, news, waited, lastRows, panel), CV_METHODS(Start, Update));

private:
    void Open();
    void LogChanges();
};
}  // namespace Game
