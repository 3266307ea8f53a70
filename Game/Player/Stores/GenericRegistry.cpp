/*
 * Keeps lists of texts in step with their stored copies in SecurePrefs. The functions hold no
 * state: the caller passes its list and key each time. Register and Unregister change the list in
 * memory, then hand it to Save, which overwrites the whole stored text. Load goes the other way
 * and builds a new list, leaving the caller to swap it in.
 */
#include "Game/Player/Stores/GenericRegistry.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Device/SecurePrefs.h"
#include "Kits/Corvic/Format.h"
#include "ScriptingAPI/ManagedAssert.h"

namespace Game::RegistryStore
{
bool Contains(cv::List<cv::Str>* entries, cv::Str entry)
{
    VEXRA_ASSERT(entries != nullptr);
    for (int32_t i = 0; i < entries->get_Count(); ++i)
        if ((*entries)[i] == entry)
            return true;
    return false;
}

void Register(cv::List<cv::Str>* entries, cv::Str key, cv::Str entry)
{
    if (!Contains(entries, entry))
        entries->Add(entry);
    Save(entries, key);
}

void Unregister(cv::List<cv::Str>* entries, cv::Str key, cv::Str entry)
{
    VEXRA_ASSERT(entries != nullptr);
    // Only the first match goes: "a", "b", "a" without "a" becomes "b", "a".
    for (int32_t i = 0; i < entries->get_Count(); ++i)
        if ((*entries)[i] == entry)
        {
            entries->RemoveAt(i);
            break;
        }
    Save(entries, key);
}

cv::List<cv::Str>* Load(cv::Str key, bool& damaged)
{
    VEXRA_ASSERT_MSG(!cv::Str::IsNullOrEmpty(key), "the registry names its storage key");
    damaged = false;
    cv::Str text = SecurePrefs::GetString(key, cv::EmptyString());
    if (cv::Str::IsNullOrEmpty(text))
        return nullptr;
    try
    {
        auto* stored = JsonUtil::Deserialize<cv::List<cv::Str>>(text);
        // A null result would read as nothing stored, so a stored JSON null becomes an empty list
        // that replaces the caller's.
        return stored != nullptr ? stored : cv::New<cv::List<cv::Str>>();
    }
    catch (JsonException* e)
    {
        damaged = true;
        GameLog::Error(cv::Format(CV_LIT(u"The stored list \"{0}\" is damaged and was not loaded: {1}"), key,
                                  e->get_Message()));
        return nullptr;
    }
}

void Save(cv::List<cv::Str>* entries, cv::Str key)
{
    VEXRA_ASSERT(entries != nullptr);
    VEXRA_ASSERT_MSG(!cv::Str::IsNullOrEmpty(key), "the registry names its storage key");
    SecurePrefs::SetString(key, JsonUtil::Serialize(entries));
}
}  // namespace Game::RegistryStore
