#pragma once
// The base of the small managers that keep a list of entry texts on the device: every change is
// written at once, as a JSON array, into the encrypted preference store under the key the derived
// manager gives.
//
//     class PartyRegistry final : public Game::GenericRegistry<PartyRegistry>
//     {
//     public:
//         cv::Str GetStorageKey() override { return CV_LIT(u"party_registry"); }
//         CV_CLASS(PartyRegistry, Game::GenericRegistry<PartyRegistry>);
//     };
//     PartyRegistry::get_Instance()->Load();                       // the stored list, when there is one
//     PartyRegistry::get_Instance()->Register(CV_LIT(u"unit-7"));  // appended when absent, saved
//
// Entries compare as texts (ordinal). Register and Unregister save the whole list every time, also
// when nothing changed. The base never loads by itself: until Load, the list holds what this run
// registered, and a change before Load writes that list over the stored one. Load with nothing
// stored keeps the list; a stored JSON null gives an empty list; a stored text that is not a JSON
// array of texts (a damaged preference file) is logged, keeps the list and gives false, so the
// server's data can fill it again. Keys of different managers must differ and stay stable between
// versions. Main thread only; no lock.
#include "Game/Common/GameNamespace.h"

#include "Game/Common/Singleton.h"
#include "Kits/Corvic/Collections.h"

namespace Game
{
// The list operations behind every registry (one copy for all of them).
namespace RegistryStore
{
bool Contains(cv::List<cv::Str>* entries, cv::Str entry);
void Register(cv::List<cv::Str>* entries, cv::Str key, cv::Str entry);
void Unregister(cv::List<cv::Str>* entries, cv::Str key, cv::Str entry);
// The stored list, or null (logged when the stored text is damaged; `damaged` then true).
cv::List<cv::Str>* Load(cv::Str key, bool& damaged);
void Save(cv::List<cv::Str>* entries, cv::Str key);
}  // namespace RegistryStore

template <class T>
class GenericRegistry : public Singleton<T>
{
public:
    cv::List<cv::Str>* entries = nullptr;

    GenericRegistry() : entries(cv::New<cv::List<cv::Str>>()) {}
    // The preference key of this registry (not empty).
    virtual cv::Str GetStorageKey() = 0;

    bool Contains(cv::Str entry) { return RegistryStore::Contains(entries, entry); }
    void Register(cv::Str entry) { RegistryStore::Register(entries, GetStorageKey(), entry); }
    void Unregister(cv::Str entry) { RegistryStore::Unregister(entries, GetStorageKey(), entry); }
    // False only for a damaged stored text (the list is then unchanged).
    bool Load()
    {
        bool damaged = false;
        if (cv::List<cv::Str>* stored = RegistryStore::Load(GetStorageKey(), damaged))
            entries = stored;
        return !damaged;
    }
    void Save() { RegistryStore::Save(entries, GetStorageKey()); }

    CV_CLASS_NAMED(GenericRegistry, "GenericRegistry`1", Singleton<T>, CV_NONSERIALIZED(entries));
};
}  // namespace Game
