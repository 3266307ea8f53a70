#pragma once
// The saved service data, in its least form until the account services' saved data is built: a
// table by kind, two preference keys and the entries registered by account kind, with the resets
// a return to the title (GameSceneManager::ReturnToTitle with wipeAccount) and a refused account
// request call. The flow reaches ResetAll through FlowScreenLink::resetSavedData, which the UI's
// registration sets.
//
//     SaveData::GetInstance()->RegisterEntry(2, reset);   // reset: a delegate run by ResetEntry(2)
//     SaveData::GetInstance()->ResetAll();
//
// ResetAll clears the table, writes 0 under kFlagKey and the empty text under kTextKey, saves the
// preferences, then runs every registered entry's reset (one that raises is logged, the others
// run). Main thread only.
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/Delegate.h"

namespace Game
{
class SaveData final : public LazySingleton<SaveData>
{
public:
    static constexpr char16_t kFlagKey[] = u"save_data_state";
    static constexpr char16_t kTextKey[] = u"save_data_text";
    cv::Dictionary<int32_t, System::Object*>* table = nullptr;
    cv::Dictionary<int32_t, cv::Delegate<void()>*>* entries = nullptr;
    SaveData();
    static SaveData* GetInstance() { return get_Instance(); }
    // A later registration of the kind replaces the earlier one.
    void RegisterEntry(int32_t kind, cv::Delegate<void()>* reset);
    // Nothing when no entry is registered under the kind.
    void ResetEntry(int32_t kind);
    void ResetAll();
    // Whether the table holds the account service of kind 2 (the event itself goes nowhere until
    // the account services are built).
    bool ReportEvent(cv::Str text, bool flag);
    CV_CLASS(SaveData, LazySingleton<SaveData>, CV_NONSERIALIZED(table, entries));
};
}  // namespace Game
