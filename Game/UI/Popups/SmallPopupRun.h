#pragma once
// A scene behaviour for scripted runs of the small popups on a test screen: the shell's scripted
// hardware keys open each popup through its opener (the popup made from its prefab under the
// interface root), the scripted touches work its buttons. Each key first closes the popup the last
// key opened.
//
//   key 1 (49)  popup 83 over a track of kind 2 charged `trackCharge`, its action a log line
//               ("SmallPopupRun: countdown action after N frames")
//   key 2 (50)  popup 42 for the target `targetId`
//   key 3 (51)  popup 41 for the entry `entryId`
//   key 4 (52)  popup 78: a level up of an owned piece the run makes at its start (the first
//               equipment row at level `pieceLevel`)
//   key 5 (53)  popup 82
//   key 6 (54)  popup 84 (the profile's code `profileCode` until a save), its close action a log
//               line ("SmallPopupRun: code saved <code>") that closes it
//   key 7 (55)  popup 50 with `favourable`, `oldValue` and `newValue`
//   key 8 (56)  a log line of the four stored switch settings
//
// At its start the run makes the scene manager (the popups are made through it) and the owned
// piece. The request client runs its frame while requests wait (the popups' 1316). Main thread
// only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "Kits/Corvic/String.h"
#include "ScriptingAPI/EngineObjectClasses.h"

namespace Game
{
class SmallPopupRun final : public VexraEngine::MonoBehaviour
{
public:
    int32_t targetId = 31;
    int32_t entryId = 12;
    int32_t pieceLevel = 3;
    int32_t trackCharge = 7;
    cv::Str profileCode = cv::EmptyString();
    bool favourable = false;
    int32_t oldValue = 13;
    int32_t newValue = 10;
    cv::Str pieceKey = cv::EmptyString();
    int32_t openId = 0;
    int32_t openedFrame = 0;

    void Start();
    void Update();
    CV_CLASS(SmallPopupRun, VexraEngine::MonoBehaviour,
             CV_SERIALIZED(targetId, entryId, pieceLevel, trackCharge, profileCode, favourable, oldValue, newValue),
             CV_NONSERIALIZED(pieceKey, openId, openedFrame), CV_METHODS(Start, Update));

private:
    void Open(int32_t key);
};
}  // namespace Game
