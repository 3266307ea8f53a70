/*
 * Looks up the cap in the model table, passing 0 as default.
 */
#include "Game/Player/BonusCapData.h"

#include "Game/Server/ModelTable.h"

namespace Game
{
int32_t BonusCapData::GetCapPercent() { return ModelTable::get_Instance()->GetInt(CV_LIT(kCapKey), 0); }
}  // namespace Game
