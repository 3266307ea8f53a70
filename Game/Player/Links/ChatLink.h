#pragma once
// Where the chat replies of the request layer meet the chat screens above it: a line another
// player sent (request 5002's message of kind 1) and the channel the server confirmed (5003).
// Game/UI's InstallUiHooks sets the hooks to its chat message store; until it does (a lower
// layer's own test program) a line and a channel go nowhere.
//
//     Game::ChatLink::AddLine(sender, text);
//
// Main thread only.
#include <cstdint>

#include "Game/Common/GameNamespace.h"
#include "Kits/Corvic/String.h"

namespace Game
{
class ChatLink final
{
public:
    struct Hooks
    {
        void (*addLine)(cv::Str sender, cv::Str text);
        void (*setChannel)(int32_t channel);
    };
    // The table stays the caller's (static data); null uninstalls it.
    static void Install(const Hooks* hooks) { Table() = hooks; }
    static void AddLine(cv::Str sender, cv::Str text)
    {
        if (Table() != nullptr)
            Table()->addLine(sender, text);
    }
    static void SetChannel(int32_t channel)
    {
        if (Table() != nullptr)
            Table()->setChannel(channel);
    }

private:
    static const Hooks*& Table()
    {
        static const Hooks* table = nullptr;
        return table;
    }
};
}  // namespace Game
