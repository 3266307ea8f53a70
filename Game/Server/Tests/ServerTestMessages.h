#pragma once
// Messages of the request layer's tests (in the game's namespace, where the factory looks), and
// what their handlers saw.
#include <string>
#include <vector>

#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Transport/ServerUrlConfig.h"

namespace Game
{
// Writes mainArg (bag or 0) and name (bag or absent); reads a binary answer: count, that many
// parts of (entryId, entryNote), then tail.
class ServerMessage9001 final : public ServerMessage
{
public:
    ServerMessage9001() : ServerMessage(9001, nullptr) {}
    void WriteRequest(ServerUrlConfig* writer, ParamBag* params) override;
    void ReadResponse(ResponseReader* reader) override;
    CV_CLASS(ServerMessage9001, ServerMessage);
};

// The JSON answer of 9002.
class TestAnswer final : public System::Object
{
public:
    int32_t level = 0;
    int64_t stamp = 0;
    cv::Str name;
    CV_CLASS(TestAnswer, System::Object, CV_SERIALIZED(level, stamp, name));
};

// Reads a JSON answer into its bag: level (int32), stamp (int64), name (URL-unescaped).
class ServerMessage9002 final : public ServerMessage
{
public:
    ServerMessage9002() : ServerMessage(9002, nullptr) {}
    void WriteRequest(ServerUrlConfig* writer, ParamBag* params) override;
    void ReadResponse(ResponseReader* reader) override;
    CV_CLASS(ServerMessage9002, ServerMessage);
};

// Its read always fails.
class ServerMessage9003 final : public ServerMessage
{
public:
    ServerMessage9003() : ServerMessage(9003, nullptr) {}
    void ReadResponse(ResponseReader* reader) override;
    CV_CLASS(ServerMessage9003, ServerMessage);
};

// A message whose default handler records what it gets (pushes reach it), reading 9001's answer.
class ServerMessage9005 final : public ServerMessage
{
public:
    ServerMessage9005();
    void ReadResponse(ResponseReader* reader) override;
    CV_CLASS(ServerMessage9005, ServerMessage);
};

// A code below the pending range, with no fields.
class ServerMessage1099 final : public ServerMessage
{
public:
    ServerMessage1099() : ServerMessage(1099, nullptr) {}
    CV_CLASS(ServerMessage1099, ServerMessage);
};

// Named like a message but not one.
class ServerMessage9004 final : public System::Object
{
public:
    CV_CLASS(ServerMessage9004, System::Object);
};
}  // namespace Game

namespace GameTests
{
// What the handlers of a test request saw.
struct Delivered
{
    std::vector<int32_t> handled;     // delivery kinds the response handler got
    std::vector<int32_t> completed;   // result codes at Completed
    std::vector<int32_t> failed;      // result codes at Failed
    std::vector<std::string> logged;  // the client's failure lines
};
// The message's result at the last handler call (kept in scanned memory).
Game::ResponseBag*& LastBag();
Delivered& Seen();
Game::ResultHandler* RecordingHandler();
Game::RequestListener* RecordingCompleted();
Game::RequestListener* RecordingFailed();
void RecordingLog(cv::Str line);
}  // namespace GameTests
