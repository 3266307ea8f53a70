#pragma once
// A small behaviour that sends two requests through the server call gate, blocking, with its own
// answer handler and failure listener (each logs the request code and the result, nothing else):
// 5001 with a kind and its text, and 5003 with one byte. The byte the server confirms is kept in
// confirmedValue (the result handler of 5003 stores it there).
//
//     Game::DirectRequestSender::get_Instance()->Send5003(1);
//
// Main thread only.
#include "Game/Common/BehaviourSingleton.h"
#include "Game/Server/Transport/RequestCallbacks.h"

namespace Game
{
class DirectRequestSender final : public BehaviourSingleton<DirectRequestSender>
{
public:
    uint8_t confirmedValue = 0;

    bool Send5001(System::Object* kind, cv::Str text);
    bool Send5003(uint8_t value);
    void SetConfirmedValue(uint8_t value) { confirmedValue = value; }

    CV_CLASS(DirectRequestSender, BehaviourSingleton<DirectRequestSender>, CV_NONSERIALIZED(confirmedValue));
};
}  // namespace Game
