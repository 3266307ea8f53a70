/*
 * Keeps keyed text parameters that can be loaded in bulk, read with a default, and written locally
 * or also to the server. Reads of a missing key pass through Write, so they can send a request
 * too. The checked calls work on the shared instance and sync only while the session reports
 * ready.
 */
#include "Game/Server/ParameterStore.h"
#include "Game/Server/ServerRecordList.h"

#include "Game/Server/ServerSession.h"

#include "Game/Common/CommonUtil.h"
#include "Game/Server/ParamBag.h"
#include "Game/Server/ServerClient.h"
#include "Game/Server/ServerRequestManager.h"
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
}  // namespace

ParameterStore::ParameterStore() : entries(cv::New<cv::Dictionary<cv::Str, ParameterEntry*>>()) {}

void ParameterStore::Clear()
{
    built = false;
    entries->Clear();
}

void ParameterStore::Load(cv::List<ParameterEntry*>* list, bool clearFirst)
{
    // Before the first load nothing is cleared, so entries already added by a read or write stay
    // unless the list replaces them.
    if (clearFirst && built)
        Clear();
    if (list != nullptr)
        for (int32_t i = 0; i < list->get_Count(); ++i)
            Put(list->get_Item(i));
    // Set even for a null list, which counts as a load of nothing.
    built = true;
}

bool ParameterStore::Put(ParameterEntry* entry)
{
    if (entry == nullptr || cv::Str::IsNullOrEmpty(entry->key))
        return false;
    // The entry object itself is held, and a later one with the same key replaces it.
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
    // The key is known to be missing, so Write takes its adding branch and cannot refuse.
    Write(key, text.Get(), sync);
    return text;
}

bool ParameterStore::Write(cv::Str key, System::Object* value, bool sync)
{
    RequireKey(key);
    const cv::Str text = CommonUtil::ToText(value);
    ParameterEntry* entry = nullptr;
    if (entries->TryGetValue(key, entry))
    {
        // A non-writable entry refuses synced writes only; a local write still changes it.
        if (sync && entry->writable == 0)
            return false;
        entry->value = text;
    }
    else
    {
        entry = cv::New<ParameterEntry>();
        entry->key = key;
        entry->value = text;
        entry->writable = 1;
        entries->Add(key, entry);
    }
    // The local value has already changed here, so the true below reports that change and not the
    // server's answer.
    if (sync)
    {
        auto* params = cv::New<ParamBag>();
        params->Set(CV_LIT(u"mainArg"), cv::BoxValue<int32_t>(0));
        params->Set(CV_LIT(u"key"), key.Get());
        params->Set(CV_LIT(u"value"), text.Get());
        ServerRequestManager::GetInstance()->SendHttpRequest(kSyncRequestCode, params, false, nullptr, nullptr, nullptr,
                                                             nullptr);
    }
    return true;
}

bool ParameterStore::Has(cv::Str key)
{
    RequireKey(key);
    // Looks in the shared instance and adds nothing on a miss.
    return get_Instance()->entries->ContainsKey(key);
}
cv::Str ParameterStore::GetChecked(cv::Str key, System::Object* defaultValue)
{
    return get_Instance()->GetOrAdd(key, defaultValue, ServerSession::get_Instance()->IsReady());
}

bool ParameterStore::SetChecked(cv::Str key, System::Object* value)
{
    return get_Instance()->Write(key, value, ServerSession::get_Instance()->IsReady());
}
}  // namespace Game
