#pragma once
// A scene behaviour for the scripted run of the character collection on a test screen: the
// character table cut to its first kRows rows (eight tiles), and the shell's scripted keys drive
// the screens:
//
//   key 1 (49)  the collection made under the interface root from its prefab (scaled by
//               kScreenScale to the test screen)
//   key 2 (50)  tile 1's entry-list button: popup 40 for its character (request 1216)
//   key 3 (51)  the entries reported; the own entry's button (list mode 0: refused)
//   key 4 (52)  list mode 1 (request 1216 again)
//   key 5 (53)  another player's entry: request 1316 (mode 2), then the entries again
//   key 6 (54)  the entries reported
//
// Each key logs a line ("CollectionEntriesRun: ...") once the answers the previous key asked for
// are in (10 s at most). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Screens/Collection/CharacterCollectionPanel.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class CharacterEntryListPanel;

class CollectionEntriesRun final : public VexraEngine::MonoBehaviour
{
public:
    static constexpr int32_t kRows = 10;
    static constexpr float kScreenScale = 1.2f;
    static constexpr const char16_t kCollectionPrefab[] = u"UI/Collection/CharacterCollectionPanel";

    CharacterCollectionPanel* collection = nullptr;

    void Start();
    void Update();
    CV_CLASS(CollectionEntriesRun, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(collection), CV_METHODS(Start, Update));

private:
    void Press(int32_t key);
    void ReportEntries(int32_t key);
    static CharacterEntryListPanel* EntryList();
    static void ClickEntry(int32_t listIndex);
};
}  // namespace Game
