#pragma once
// A scene behaviour for the scripted run of the area select screen (popup 5) in the home scene
// with the hub menu. Once the session's answers are in, key 1 sets the player up: kClearedAreas
// main areas cleared, `storedArea` (kStoredArea unless the scene sets it) stored as the last area
// entered, so that the list opens on it and key 2 centres the area after it, the own unit at `level`
// (kLeaderLevel unless the scene sets it) leading a party of `partySize` at the same level (four
// unless the scene sets it: the further characters from kFirstPartner on); a tap on the hub's area
// page then opens popup 5 through the hub. With `storyCharacter` set (a character id), key 1 also
// makes the entry one whose story needs that character: the roster gains a unit of it outside the
// party, and the scenario controller takes the character's asset key; `storyProgress` (when not
// -1) is then the story's progress, with no step stored; without a story character key 1 only
// sets the progress to `storyProgress` (when not -1; the stored step stays). Whether the entry
// is guided is the scenario controller's rule (IsGuidedPlay: at progress 0 with no step stored it is; once the
// session holds the first chapter's end it is not).
// The shell's scripted keys drive the screen:
//
//   key 2 (50)  a tap on the row right of the centred one: it is centred
//   key 3 (51)  a tap on the centred row: a party of four is asked through popup 70, a smaller
//               one shown in popup 36
//   key 4 (52)  popup 70's confirmation, or popup 36's close: request 1309, whose answer enters
//               the area
//
// Each key from 2 on first reports what came before it ("AreaEnterRun: key <n - 1> ..."); the
// entry logs its own line and the scene change follows. Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Game/UI/Screens/Misc/AreaSelectScreen.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class AreaEnterRun final : public VexraEngine::MonoBehaviour
{
public:
    // The first main area's id (the area table's next ones follow it) and how many are cleared.
    static constexpr int32_t kFirstAreaId = 490001;
    static constexpr int32_t kClearedAreas = 3;
    static constexpr int32_t kStoredArea = 3;
    static constexpr int32_t kLeaderLevel = 10;
    static constexpr int32_t kFirstPartner = 100003;
    static constexpr int32_t kPartySize = 4;
    static constexpr const char16_t kConfirmName[] = u"Confirm";
    static constexpr const char16_t kCloseName[] = u"Close";

    int32_t level = kLeaderLevel;
    int32_t partySize = kPartySize;
    int32_t storedArea = kStoredArea;
    int32_t storyCharacter = 0;
    int32_t storyProgress = -1;
    AreaSelectScreen* screen = nullptr;

    void Update();
    // Key 1's set-up of the player (above) with the leader's level, the party's size and the last
    // area entered; the title's resume run sets its player up the same way.
    static void SetUpPlayer(int32_t level, int32_t partySize, int32_t storedArea);
    CV_CLASS(AreaEnterRun, VexraEngine::MonoBehaviour, CV_SERIALIZED(level, partySize, storedArea, storyCharacter, storyProgress),
             CV_NONSERIALIZED(screen), CV_METHODS(Update));

private:
    void Press(int32_t key);
    void Report(int32_t key);
    void SetUpStory();
};
}  // namespace Game
