/*
 * Implements two stores of texts by key. ParameterStore keeps entries in memory, filled by Load,
 * and Write can also send a change to the server; the checked forms ask for that only when the
 * session is ready. PrefsDictionary keeps its texts in the player preferences as one JSON text,
 * read by the constructor and rewritten whole by Save. Write and SetValue raise on a null name,
 * log and skip an empty one, and turn the value into text before storing it.
 */
#include "Game/Server/Stores/ParameterStore.h"
#include "Game/Server/Messages/ServerRecordList.h"

#include "Game/Server/Session/ServerSession.h"

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "ScriptingAPI/ApplicationClasses.h"
#include "Game/Server/Transport/ParamBag.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerRequestManager.h"
#include "Game/Server/Messages/WireKeys.h"
#include "Kits/Corvic/Format.h"
#include "Kits/Corvic/Runtime.h"

namespace Game
{
namespace
{
void RequireKey(cv::Str key)
{
    if (key.IsNull())
        cv::Throw(cv::NewException(System::ArgumentNullException::StaticClass(),
                                   "Value cannot be null.\nParameter name: key"));
}

// An empty name is no parameter: logged, nothing stored or sent.
bool RefuseEmptyKey(cv::Str key)
{
    // Length is read without a null test, so RequireKey has to run before this.
    if (key.Length() != 0)
        return false;
    GameLog::Error(CV_LIT(u"Parameter stores: an empty parameter name was refused"));
    return true;
}
}  // namespace

ParameterStore::ParameterStore() : entries(cv::New<cv::Dictionary<cv::Str, ParameterEntry*>>()) {}

void ParameterStore::Clear()
{
    built = false;
    entries->Clear();
}

void ParameterStore::Load(cv::List<ParameterEntry*>* list, bool clearFirst)
{
    // Entries written before the first Load survive it, since built is still false then.
    if (clearFirst && built)
        Clear();
    if (list != nullptr)
        for (int32_t i = 0; i < list->get_Count(); ++i)
            Put(list->get_Item(i));
    built = true;
}

bool ParameterStore::Put(ParameterEntry* entry)
{
    if (entry == nullptr || cv::Str::IsNullOrEmpty(entry->key))
        return false;
    // The caller's entry object itself is stored, not a copy, and it replaces an earlier one, so
    // the last entry of a repeated key wins.
    entries->set_Item(entry->key, entry);
    return true;
}

cv::Str ParameterStore::GetOrAdd(cv::Str key, System::Object* defaultValue, bool sync)
{
    RequireKey(key);
    ParameterEntry* entry = nullptr;
    if (entries->TryGetValue(key, entry))
        return entry->value;
    const cv::Str text = CommonUtil::ToText(defaultValue);
    if (RefuseEmptyKey(key))
        return text;
    Write(key, text.Get(), sync);
    return text;
}

bool ParameterStore::Write(cv::Str key, System::Object* value, bool sync)
{
    RequireKey(key);
    if (RefuseEmptyKey(key))
        return false;
    const cv::Str text = CommonUtil::ToText(value);
    ParameterEntry* entry = nullptr;
    if (entries->TryGetValue(key, entry))
    {
        // The writable flag matters only to a synced write: at 0 the call stops before anything
        // changes, while a write without sync still replaces the value.
        if (sync && entry->writable == 0)
            return false;
        entry->value = text;
    }
    else
    {
        entry = cv::New<ParameterEntry>();
        entry->key = key;
        entry->value = text;
        // Entries created here start writable, so a later synced Write of the same key is not
        // refused.
        entry->writable = 1;
        entries->Add(key, entry);
    }
    if (sync)
    {
        auto* params = cv::New<ParamBag>();
        // The message's own keys: the int, then the name and the text.
        params->Set(CV_LIT(WireKeys::leadNumber), cv::BoxValue<int32_t>(0));
        params->Set(CV_LIT(WireKeys::pickA), key.Get());
        params->Set(CV_LIT(WireKeys::pickB), text.Get());
        // The entry has already changed at this point, and this method does not undo it whatever
        // becomes of the request.
        ServerRequestManager::GetInstance()->Send(kSyncRequestCode, params, true, nullptr, nullptr, nullptr, nullptr);
    }
    return true;
}

bool ParameterStore::Has(cv::Str key)
{
    RequireKey(key);
    return get_Instance()->entries->ContainsKey(key);
}
cv::Str ParameterStore::GetChecked(cv::Str key, System::Object* defaultValue)
{
    // A default stored while the session is not ready stays local; later calls find the entry and
    // return early, so they do not send it either.
    return get_Instance()->GetOrAdd(key, defaultValue, ServerSession::get_Instance()->IsReady());
}

bool ParameterStore::SetChecked(cv::Str key, System::Object* value)
{
    return get_Instance()->Write(key, value, ServerSession::get_Instance()->IsReady());
}

PrefsDictionary::PrefsDictionary() : values(cv::New<cv::Dictionary<cv::Str, cv::Str>>()) { Load(); }

void PrefsDictionary::Clear()
{
    built = false;
    values->Clear();
}

void PrefsDictionary::Reset()
{
    Clear();
    Save();
}

void PrefsDictionary::Save()
{
    VexraEngine::PlayerPrefs::SetString(CV_LIT(kPrefsKey), JsonUtil::Serialize(values));
}

void PrefsDictionary::Load()
{
    if (built)
        Clear();
    const cv::Str text = VexraEngine::PlayerPrefs::GetString(CV_LIT(kPrefsKey), cv::EmptyString());
    if (cv::Str::IsNullOrEmpty(text))
    {
        Clear();
        // Writing the empty dictionary now gives the next Load a text to parse.
        Save();
        return;
    }
    cv::Dictionary<cv::Str, cv::Str>* read = nullptr;
    try
    {
        read = JsonUtil::Deserialize<cv::Dictionary<cv::Str, cv::Str>>(text);
    }
    catch (System::Exception*)
    {
        read = nullptr;
    }
    // A text that parses to null takes the same path as one that raises.
    if (read == nullptr)
    {
        // A stored text that is not a JSON object of texts would fail every start: it is dropped.
        GameLog::Error(cv::Format(CV_LIT(u"PrefsDictionary: the stored dictionary ({0} characters) is not a JSON object; it starts empty"),
                                  text.Length()));
        Clear();
        return;
    }
    values = read;
    built = true;
}

bool PrefsDictionary::ContainsKey(cv::Str key) const
{
    RequireKey(key);
    return values->ContainsKey(key);
}

cv::Str PrefsDictionary::GetOrCreate(cv::Str key, System::Object* defaultValue, bool save)
{
    RequireKey(key);
    cv::Str stored;
    if (values->TryGetValue(key, stored))
        return stored;
    const cv::Str text = CommonUtil::ToText(defaultValue);
    // For an empty name SetValue logs and stores nothing, and the default's text is still
    // returned.
    SetValue(key, text.Get(), save);
    return text;
}

void PrefsDictionary::SetValue(cv::Str key, System::Object* value, bool save)
{
    RequireKey(key);
    if (RefuseEmptyKey(key))
        return;
    values->set_Item(key, CommonUtil::ToText(value));
    if (save)
        Save();
}
}  // namespace Game
