#pragma once
// What the client does with the parts of a server response that change its data. So far: the
// master-table patches.
#include "Game/Player/MasterTablePatch.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
class ServerResultHandlers final : public System::Object
{
public:
    // Applies the patches in list order through the registry's table names: mode 1 merges a whole
    // table (MergeAllJson), mode 2 one record (MergeRecordJson); an unknown table name, a null or
    // empty text and any other mode skip the patch. A patch of a table without JSON entry points
    // raises NullReferenceException and a refused text the JSON library's JsonException; the
    // patches after it are not applied.
    static void ApplyMasterPatches(cv::List<MasterTablePatch*>* patches);
    CV_CLASS(ServerResultHandlers, System::Object);
};
}  // namespace Game
