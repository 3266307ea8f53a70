#pragma once
// The name entry panel's rules, apart from its scene objects: the typed name made safe to send
// (control characters dropped, cut to the input's length limit without splitting a character),
// the name request's parameters in its two modes, the error reply's message key and the cards a
// click may choose. Main thread only.
//
//     if (Game::ParamBag* params = Game::NameEntryRules::BuildRequest(input->value, choice, secondMode))
//         Game::ServerCallGate::Send(Game::NameEntryRules::kRequestCode, params, true, handler, failed);
#include "Game/Common/GameNamespace.h"
#include <cstdint>

#include "Kits/Corvic/String.h"

namespace Game
{
class ParamBag;

class NameEntryRules final
{
public:
    static constexpr int32_t kRequestCode = 1101;
    // The name input's length limit, in UTF-16 units.
    static constexpr int32_t kNameLimit = 12;
    // The result codes that show a message (keys "name_entry_error_<code>").
    static constexpr int32_t kFirstErrorCode = 20001, kLastErrorCode = 20004;

    // The name without control characters (C0, DEL, C1), cut to limit units; a surrogate pair the
    // cut would split is dropped whole, as is an unpaired surrogate.
    static cv::Str CleanName(cv::Str typed, int32_t limit = kNameLimit);
    // The request's parameters for the cleaned name, under the name request's wire keys: the name
    // ("nameText"), the chosen card ("nameNumber") and the mode ("mainArg": 1 in the first mode, 0
    // in the second); null (nothing to send) when the name is empty.
    static ParamBag* BuildRequest(cv::Str typed, int32_t choice, bool secondMode);
    // The message key of an error reply's result code; null for codes outside 20001 to 20004.
    static cv::Str ErrorKey(int32_t resultCode);
    // Whether a click on a card of the second mode's group (or the first's) counts in the mode.
    static bool IsOwnGroup(bool secondMode, bool clickedSecondGroup) { return secondMode == clickedSecondGroup; }
};
}  // namespace Game
