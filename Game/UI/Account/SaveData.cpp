/*
 * Keeps saved data in a table beside reset callbacks registered by kind; a full reset clears the
 * table and two stored preferences before it runs the callbacks, so they see the cleared state.
 */
#include "Game/UI/Account/SaveData.h"

#include "Game/Common/GameLog.h"
#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace Game
{
SaveData::SaveData()
    : table(cv::New<cv::Dictionary<int32_t, System::Object*>>()),
      entries(cv::New<cv::Dictionary<int32_t, cv::Delegate<void()>*>>())
{
}

void SaveData::RegisterEntry(int32_t kind, cv::Delegate<void()>* reset)
{
    // Removing first keeps Add from meeting an existing key; a null reset therefore just
    // unregisters the kind.
    entries->Remove(kind);
    if (reset != nullptr)
        entries->Add(kind, reset);
}

void SaveData::ResetEntry(int32_t kind)
{
    cv::Delegate<void()>* reset = nullptr;
    if (!entries->TryGetValue(kind, reset) || reset == nullptr)
        return;
    try
    {
        reset->Invoke();
    }
    catch (System::Exception* e)
    {
        GameLog::Error(cv::Format(CV_LIT(u"Saved data: the reset of entry {0} failed ({1})"), kind, e->get_Message()));
    }
}

void SaveData::ResetAll()
{
    table->Clear();
    VexraEngine::PlayerPrefs::SetInt(CV_LIT(kFlagKey), 0);
    VexraEngine::PlayerPrefs::SetString(CV_LIT(kTextKey), cv::EmptyString());
    VexraEngine::PlayerPrefs::Save();
    // The kinds are copied first so that a reset may register or remove entries without changing
    // the dictionary while it is being walked.
    auto* kinds = cv::New<cv::List<int32_t>>();
    entries->ForEach([&](int32_t key, cv::Delegate<void()>*) { kinds->Add(key); });
    for (int32_t i = 0; i < kinds->get_Count(); ++i)
        ResetEntry(kinds->get_Item(i));
}

bool SaveData::ReportEvent(cv::Str, bool) { return table->ContainsKey(2); }
}  // namespace Game
