/*
 * Looks the cap up in the model table on each call, keeping no copy.
 */
#include "Game/Player/Stores/BonusCapData.h"

#include "Game/Server/Stores/ModelTable.h"

namespace Game
{
int32_t BonusCapData::GetCapPercent() { return ModelTable::get_Instance()->GetInt(CV_LIT(kCapKey), 0); }
}  // namespace Game
