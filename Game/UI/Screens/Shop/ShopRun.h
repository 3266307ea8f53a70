#pragma once
// A scene behaviour for scripted runs of the shop (popup 100) on a test screen: the shell's
// scripted hardware keys open it and drive its modes and buttons; the term and entry actions go to
// the server as the player action (1400) with their record.
//
//   key 1 (49)  popup 100 opened in mode 0 while the store is not ready (its start fails): the wait
//               overlay
//   key 2 (50)  the store starts: the overlay goes and mode 0 is built
//   key 3 (51)  mode 1 (the seven steps of the first step kind)
//   key 4 (52)  mode 4 on the run's clock again: the fixture's ending pack (960026) counts down its
//               last 30 s on its item's label
//   key 5 (53)  mode 0 again: the pack countdown stops; the clock moves 10 s on and the label,
//               logged two seconds later, still shows what it showed
//   key 6 (54)  mode 5's term purchase (a count of 300, 299 of the second currency) confirmed
//   key 7 (55)  mode 6's entry action confirmed (the counter at 2): action 80
//   key 0 (48)  a log line of the mode, the rows and the last message key
//
// At its start the run makes the scene manager and the profile, sets the server clock
// (2026-05-04 10:00), the model table's counts and the server data's counter and scripts the store
// to fail its first start; once the start-up requests are answered it asks for the shop's rows
// (1402: the shop's fixture patch). Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/Class.h"
#include "ScriptingAPI/ApplicationClasses.h"

namespace Game
{
class EventScreen;

class ShopRun final : public VexraEngine::MonoBehaviour
{
public:
    bool patched = false;
    bool waiting = false;
    int32_t packCheckFrame = -1;

    void Start();
    void Update();
    CV_CLASS(ShopRun, VexraEngine::MonoBehaviour, CV_NONSERIALIZED(patched, waiting, packCheckFrame),
             CV_METHODS(Start, Update));

private:
    EventScreen* Screen();
    // The ending pack's remaining-time label in the pack grid.
    cv::Str PackText();
    void Key(int32_t key);
    // The mode's primary button, its confirmation logged and confirmed.
    void PressPrimary(EventScreen* screen, int32_t mode);
    void Log(const char16_t* what);
};

void RegisterShopRunClasses(cv::Image* image);
}  // namespace Game
