/*
 * Applies server-sent patches to the master tables, finding each table by name and passing it the
 * JSON text through IMasterTableJson.
 */
#include "Game/Player/ServerResultHandlers.h"

#include "Game/Data/Master/MasterDataRegistry.h"

namespace Game
{
void ServerResultHandlers::ApplyMasterPatches(cv::List<MasterTablePatch*>* patches)
{
    for (MasterTablePatch* patch : *patches)
    {
        MasterDataRegistry* registry = MasterDataRegistry::get_Instance();
        MasterTableCore* table = registry->GetTableByName(patch->tableName);
        if (table == nullptr || cv::Str::IsNullOrEmpty(patch->json))
            continue;
        IMasterTableJson* json = cv::As<IMasterTableJson>(table);
        if (patch->mode != MasterTablePatch::kWholeTable && patch->mode != MasterTablePatch::kOneRecord)
            continue;
        // Checked only after the mode, so a table without the interface raises only for a patch
        // that would be applied; an unknown mode is still skipped quietly.
        if (json == nullptr)
            cv::ThrowNullReference();
        if (patch->mode == MasterTablePatch::kWholeTable)
            json->MergeAllJson(patch->json);
        else
            json->MergeRecordJson(patch->json);
    }
}
}  // namespace Game
