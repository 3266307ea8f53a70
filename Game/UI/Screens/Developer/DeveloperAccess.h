#pragma once
// The development setting: whether the developer command panel may show and send anything. It is
// on only when both hold:
//   - the build option: the library was configured with -DVEXRA_DEVELOPER_COMMANDS=ON (off by
//     default, so a player build never has it);
//   - the command-line flag: the player was started with "-developer_commands 1" (read through
//     the preferences' argument domain, as the player's other "-key value" settings are).
// Every command the panel sends is written to the game's log first (Record); a command asked for
// while the setting is off is refused, logged and not sent.
//
//     if (Game::DeveloperAccess::IsOn()) ...
//
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class DeveloperAccess final
{
public:
    // The preference (the command line's "-developer_commands 1") that turns the setting on.
    static constexpr char16_t kCommandLineKey[] = u"developer_commands";

    // Whether the library was built with the developer commands.
    static bool BuildAllows();
    // Whether the command line asks for them (the value 1).
    static bool CommandLineAllows();
    // Both of the above, or the tests' override when one is set.
    static bool IsOn();
    // The tests' stand-in for both settings: 1 on, 0 off, -1 (the default) the real settings.
    static void SetOverrideForTests(int32_t value);

    // Logs the command ("developer command: " and the description) when the setting is on and
    // gives true; else logs the refusal and gives false.
    static bool Record(cv::Str description);
};
}  // namespace Game
