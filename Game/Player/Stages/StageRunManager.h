#pragma once
// The stage run's manager in its least form until runs are built: the play-entry context (the
// entry's position in the run and its catalog id) and the current entry's enemy models, with the
// reset a return home runs (GameSceneManager::ReturnHome).
//
//     StageRunManager::get_Instance()->ResetContext();   // a new play-entry context, no enemies
//
// Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Game/Player/EnemyUnitModel.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"

namespace Game
{
// Where a run stands: the entry's position in the run and its catalog id.
class PlayEntryContext final : public System::Object
{
public:
    int32_t position = 0;
    int32_t entryId = 0;
    CV_CLASS(PlayEntryContext, System::Object, CV_NONSERIALIZED(position, entryId));
};

class StageRunManager final : public LazySingleton<StageRunManager>
{
public:
    PlayEntryContext* context = nullptr;
    cv::List<EnemyUnitModel*>* enemies = nullptr;
    StageRunManager();
    // A new, reset play-entry context and an empty enemy list.
    void ResetContext();
    CV_CLASS(StageRunManager, LazySingleton<StageRunManager>, CV_NONSERIALIZED(context, enemies));
};

}  // namespace Game
