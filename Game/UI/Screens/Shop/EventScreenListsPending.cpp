// Least form of the shop's list builders: each shows its grid and builds nothing yet. The lists'
// own files (EventScreenOffers.cpp, EventScreenGrids.cpp, EventScreenPacks.cpp) replace this file.
#include "Game/UI/Screens/Shop/EventScreen.h"

namespace Game
{
void EventScreen::BuildOfferList() { ShowGrid(offerGrid); }
void EventScreen::BuildStepList() { ShowGrid(stepGrid); }
void EventScreen::BuildStepProgress() { stepProgress->Clear(); }
void EventScreen::BuildPackList() { ShowGrid(packGrid); }
void EventScreen::BuildEntryList() { ShowGrid(entryGrid); }
}  // namespace Game
