#pragma once
// The user parameters that live on the game server, kept as texts by name. Reads of a missing name
// store the caller's default; a synchronised write sends the name and text to the server (request
// 1319), whose answer is stored back with Put(entry). An entry the server marked not writable is
// changed only by unsynchronised writes.
//
//     cv::Str level = Game::ParameterStore::Get(CV_LIT(u"tutorialStep"), cv::BoxValue<int32_t>(0));
//     Game::ParameterStore::Set(CV_LIT(u"tutorialStep"), cv::BoxValue<int32_t>(3));
//
// Values are stored as their text forms (CommonUtil.ToText). A null key raises ArgumentNullException;
// an empty key is logged and refused (nothing stored or sent; a read gives the default's text).
// Synchronised writes (the checked forms while the session is ready) send 1319 through the request
// manager's guarded send, tracked.
//
// PrefsDictionary keeps the client's own parameters as a JSON object of texts in the player
// preferences under kPrefsKey, loaded when it is made: an empty text starts (and stores) an empty
// dictionary; a text that is not a JSON object of texts is logged and the dictionary starts empty.
//
//     Game::PrefsDictionary::Set(CV_LIT(u"lastTab"), cv::BoxValue<int32_t>(2), true);
//
// Main thread only.
#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"
#include "Kits/Corvic/Corlib.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class ParameterEntry final : public System::Object
{
public:
    cv::Str key = cv::EmptyString();
    cv::Str value = cv::EmptyString();
    int32_t writable = 0;
    CV_CLASS(ParameterEntry, System::Object, CV_SERIALIZED(key, value, writable));
};

class ParameterStore final : public Singleton<ParameterStore>
{
public:
    static constexpr int32_t kSyncRequestCode = 1319;
    // The hub's ticket notice switch (popup 33 at the hub's start while it reads true; true when
    // missing).
    static constexpr const char16_t* kTicketNoticeKey = u"hub_ticket_notice";

    bool built = false;
    cv::Dictionary<cv::Str, ParameterEntry*>* entries = nullptr;

    ParameterStore();
    // Forgets every entry and the built flag.
    void Clear();
    // Puts every entry of the list (after a Clear when asked and the store was built); built after.
    void Load(cv::List<ParameterEntry*>* list, bool clearFirst);
    // Stores the entry itself under its key; false for an empty key.
    bool Put(ParameterEntry* entry);
    // The stored text, else the default's text after writing it (sent to the server with sync).
    cv::Str GetOrAdd(cv::Str key, System::Object* defaultValue, bool sync);
    // Stores the value's text (a new entry is writable); false when sync meets a read-only entry.
    bool Write(cv::Str key, System::Object* value, bool sync);

    static bool Has(cv::Str key);
    static cv::Str Get(cv::Str key, System::Object* defaultValue) { return get_Instance()->GetOrAdd(key, defaultValue, false); }
    static bool Set(cv::Str key, System::Object* value) { return get_Instance()->Write(key, value, false); }
    // The device record's forms: get-or-add and a replacing write.
    static cv::Str GetOrAddValue(cv::Str key, System::Object* defaultValue, bool sync) { return get_Instance()->GetOrAdd(key, defaultValue, sync); }
    static void PutValue(cv::Str key, System::Object* value, bool sync) { get_Instance()->Write(key, value, sync); }
    // The server-synchronised forms: as Get and Set, sent to the server once the session is
    // logged in.
    static cv::Str GetChecked(cv::Str key, System::Object* defaultValue);
    static bool SetChecked(cv::Str key, System::Object* value);

    CV_CLASS(ParameterStore, Singleton<ParameterStore>, CV_NONSERIALIZED(built, entries));
};

class PrefsDictionary final : public Singleton<PrefsDictionary>
{
public:
    static constexpr char16_t kPrefsKey[] = u"vexra.local.parameters";

    bool built = false;
    cv::Dictionary<cv::Str, cv::Str>* values = nullptr;

    PrefsDictionary();
    void Load();
    void Clear();
    // Clear, then Save.
    void Reset();
    void Save();
    bool ContainsKey(cv::Str key) const;
    cv::Str GetOrCreate(cv::Str key, System::Object* defaultValue, bool save);
    void SetValue(cv::Str key, System::Object* value, bool save);

    static bool Has(cv::Str key) { return get_Instance()->ContainsKey(key); }
    static cv::Str Get(cv::Str key, System::Object* defaultValue, bool save) { return get_Instance()->GetOrCreate(key, defaultValue, save); }
    static void Set(cv::Str key, System::Object* value, bool save) { get_Instance()->SetValue(key, value, save); }

    CV_CLASS(PrefsDictionary, Singleton<PrefsDictionary>, CV_NONSERIALIZED(built, values));
};
}  // namespace Game
