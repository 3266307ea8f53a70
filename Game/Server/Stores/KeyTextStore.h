#pragma once
// A small store of texts by key, kept as one JSON object in the player preferences under
// StoreKey (written when a change asks for it, or by Save). The local data wipe clears it.
//
//     Game::KeyTextStore::Set(CV_LIT(u"created"), CV_LIT(u"2024-03-31T01:30:00"), true);
//     bool has = Game::KeyTextStore::Has(CV_LIT(u"created"));
//
// A stored text that is not such an object (a damaged preference file) is logged and read as an
// empty store. Main thread only.
#include "Game/Common/GameNamespace.h"

#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class KeyTextEntry final : public System::Object
{
public:
    cv::Str key, text;
    CV_CLASS(KeyTextEntry, System::Object, CV_SERIALIZED(key, text));
};

class KeyTextStore final : public System::Object
{
public:
    static cv::Str StoreKey() { return CV_LIT(u"vexra.keytext"); }
    static bool Has(cv::Str key);
    // Null for a key not stored.
    static cv::Str Get(cv::Str key);
    static void Set(cv::Str key, cv::Str text, bool save);
    static void Save();
    // Forgets every text and writes the empty store.
    static void Clear();
    // Forgets what was read, so the next access reads the preferences again (tests).
    static void ResetForTests();
    CV_CLASS(KeyTextStore, System::Object);
};
}  // namespace Game
