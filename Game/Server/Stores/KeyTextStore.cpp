/*
 * Keeps a list of key and text pairs in memory and mirrors it to the player preferences as JSON.
 * Reads and writes go through Entries, which loads the preference on first use and then returns
 * the same list, so a later change made directly to the preference goes unseen until ResetForTests
 * drops the list.
 */
#include "Game/Server/Stores/KeyTextStore.h"

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace Game
{
namespace
{
struct KeyTextStatics
{
    cv::List<KeyTextEntry*>* entries = nullptr;
};

cv::List<KeyTextEntry*>* Entries()
{
    KeyTextStatics& statics = cv::Statics<KeyTextStatics>();
    if (statics.entries == nullptr)
    {
        cv::List<KeyTextEntry*>* read = nullptr;
        const cv::Str stored = VexraEngine::PlayerPrefs::GetString(KeyTextStore::StoreKey(), cv::EmptyString());
        if (!cv::Str::IsNullOrEmpty(stored))
        {
            try
            {
                read = JsonUtil::Deserialize<cv::List<KeyTextEntry*>>(stored);
            }
            catch (JsonException* e)
            {
                GameLog::Error(cv::Format(CV_LIT(u"The stored key texts are damaged and were not read: {0}"),
                                          e->get_Message()));
            }
        }
        // Stored even when nothing could be read, so a damaged text is parsed and logged once, not
        // at each access.
        statics.entries = read != nullptr ? read : cv::New<cv::List<KeyTextEntry*>>();
    }
    return statics.entries;
}

KeyTextEntry* Find(cv::Str key)
{
    // A list read from JSON can hold null elements, hence the check; the first match wins if a key
    // repeats.
    for (KeyTextEntry* entry : *Entries())
        if (entry != nullptr && entry->key == key)
            return entry;
    return nullptr;
}
}  // namespace

bool KeyTextStore::Has(cv::Str key) { return Find(key) != nullptr; }

cv::Str KeyTextStore::Get(cv::Str key)
{
    KeyTextEntry* entry = Find(key);
    return entry != nullptr ? entry->text : cv::Str();
}

void KeyTextStore::Set(cv::Str key, cv::Str text, bool save)
{
    KeyTextEntry* entry = Find(key);
    if (entry == nullptr)
    {
        entry = cv::New<KeyTextEntry>();
        entry->key = key;
        Entries()->Add(entry);
    }
    entry->text = text;
    // Without save the change stays in memory until a later Save, which writes the whole list.
    if (save)
        Save();
}

void KeyTextStore::Save() { VexraEngine::PlayerPrefs::SetString(StoreKey(), JsonUtil::Serialize(Entries())); }

void KeyTextStore::Clear()
{
    Entries()->Clear();
    Save();
}

void KeyTextStore::ResetForTests() { cv::Statics<KeyTextStatics>().entries = nullptr; }
}  // namespace Game
