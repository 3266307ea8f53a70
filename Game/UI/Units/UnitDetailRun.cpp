/*
 * Writes the state of the open unit detail to the game log when the log key goes down. Update
 * polls the key and LogDetail does the rest: it looks the screen up afresh for each press, logs
 * two lines about the unit and the pending points, then a third that depends on the tab. It only
 * reads from the screen and its parts, so a press leaves the popup as it was.
 */
#include "Game/UI/Units/UnitDetailRun.h"

#include "Game/Common/GameLog.h"
#include "Game/Player/Units/CharacterUnitModel.h"
#include "Game/Server/Records/UserUnitData.h"
#include "Game/Player/UserEquipment/EquipmentSet.h"
#include "Game/Player/UserEquipment/DataEntry.h"
#include "Game/UI/Widgets/ScreenParts.h"
#include "Game/UI/Units/PreviewEffectPlayer.h"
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
    // The order matters: the pointer is tested first, then CvEqualsNull, and only then are the
    // game object and the unit read. A screen that exists but is inactive, or has no unit yet,
    // counts as no open detail.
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
    if (screen->currentTab == UnitDetailScreen::kSkillTab && ScreenParts::IsLive(screen->modelView))
    {
        UnitModelView* view = screen->modelView;
        int32_t cells = 0;
        // Only active children are counted, so cells that stay under the root but are switched off
        // don't show up in the number. Without a live root the loop ends at once and the count is
        // 0.
        for (int32_t i = 0; ScreenParts::IsLive(view->cellRoot) && i < view->cellRoot->get_childCount(); ++i)
            if (view->cellRoot->GetChild(i)->get_gameObject()->get_activeSelf())
                ++cells;
        PreviewEffectPlayer* player = ScreenParts::PartOf<PreviewEffectPlayer>(view->previewEffect);
        GameLog::Info(cv::Format(CV_LIT(u"UnitDetailRun: model {0} cells {1} zoom frames {2} effect {3} frames {4}"),
                                 ScreenParts::IsLive(view->model) ? view->model->get_gameObject()->get_name() : cv::Str(CV_LIT(u"none")),
                                 cells, view->zoomFrames,
                                 ScreenParts::IsLive(view->previewEffect) ? view->previewEffect->get_gameObject()->get_name()
                                                                          : cv::Str(CV_LIT(u"none")),
                                 player != nullptr ? player->framesPlayed : 0));
    }
    else if (screen->currentTab == UnitDetailScreen::kEquipmentTab && screen->equipmentTab != nullptr)
    {
        UnitEquipmentTab* tab = screen->equipmentTab;
        EquipmentSet* set = screen->unit->get_LinkedSet();
        // A unit without a linked set, an empty slot and an invalid entry all log as worn 0.
        DataEntry* worn = set != nullptr ? set->GetSlot(tab->selectedSlot) : nullptr;
        GameLog::Info(cv::Format(CV_LIT(u"UnitDetailRun: slot {0} worn {1}"), tab->selectedSlot,
                                 worn != nullptr && worn->IsValid() ? worn->get_First()->uid : 0));
    }
}
}  // namespace Game
