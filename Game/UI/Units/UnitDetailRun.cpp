#include "Game/UI/Units/UnitDetailRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Player/CharacterUnitModel.h"
#include "Game/Server/UserUnitData.h"
#include "Game/UI/Units/UnitDetailScreen.h"
#include "Kits/Corvic/Format.h"

namespace Game
{
void UnitDetailRun::Update()
{
    if (VexraEngine::Input::GetKeyDown(kLogKeyCode))
        LogDetail();
}

void UnitDetailRun::LogDetail()
{
    UnitDetailScreen* screen = VexraEngine::Object::FindObjectOfType<UnitDetailScreen>();
    if (screen == nullptr || screen->CvEqualsNull() || !screen->get_gameObject()->get_activeInHierarchy() ||
        screen->unit == nullptr)
    {
        GameLog::Info(CV_LIT(u"UnitDetailRun: no detail open"));
        return;
    }
    UserUnitData* data = screen->unit->get_UnitData();
    GameLog::Info(cv::Format(CV_LIT(u"UnitDetailRun: unit {0} tab {1} growth {2} allocated {3} {4} {5}"),
                             screen->unit->GetUnitKey(), screen->currentTab, data->growthPoints, data->allocated1,
                             data->allocated2, data->allocated3));
    GameLog::Info(cv::Format(CV_LIT(u"UnitDetailRun: pending {0} {1} {2}, confirm {3}"), (*screen->pendingPoints)[0],
                             (*screen->pendingPoints)[1], (*screen->pendingPoints)[2],
                             screen->growthPending ? CV_LIT(u"shown") : CV_LIT(u"hidden")));
}
}  // namespace Game
