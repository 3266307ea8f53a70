/*
 * Implements what the test messages write and read, and the recorders that note what was
 * delivered. ReadResponse fills a message's resultBag; the handler from RecordingHandler then
 * appends the delivery kind to Seen() and puts the message's result in LastBag(), while the two
 * request listeners append result codes. Both stores are shared by the whole program and nothing
 * here resets them, so entries from one test are still there in the next unless it clears them.
 */
#include "Game/Server/Tests/ServerTestMessages.h"

#include "Game/Server/Tests/GameTestClasses.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/NetworkingClasses.h"

namespace Game
{
void ServerMessage9001::WriteRequest(ServerUrlConfig* writer, ParamBag* params)
{
    // An empty bag makes both lookups below fall back to their defaults, 0 and nullptr.
    if (params == nullptr)
        params = cv::New<ParamBag>();
    writer->WriteInt(CV_LIT(u"mainArg"), params->GetIntOrDefault(CV_LIT(u"mainArg"), 0));
    writer->WriteString(CV_LIT(u"name"), params->GetObjectOrDefault<System::String>(CV_LIT(u"name"), nullptr));
}

void ServerMessage9001::ReadResponse(ResponseReader* reader)
{
    resultBag = cv::New<ResponseBag>();
    const int32_t count = reader->ReadInt32();
    // The count is stored as sent, before clamping, so it can differ from the length of entries.
    resultBag->Set(CV_LIT(u"count"), cv::BoxValue<int32_t>(count));
    // Bounded by the bytes left: each element takes at least its length field.
    const int32_t room = reader->Payload()->Length() - reader->cursor;
    // With 20 bytes left, a count of 1000 gives 5 entries; a count of -1 gives an empty array.
    // This keeps a bad count from sizing the allocation.
    auto* entries = cv::Array<ParamBag*>::New(count < 0 ? 0 : (count > room / 4 ? room / 4 : count));
    for (int32_t i = 0; i < entries->Length(); ++i)
    {
        auto* entry = cv::New<ResponseBag>();
        reader->BeginPart();
        // Reads advance one shared cursor, so their order is the wire order.
        entry->Set(CV_LIT(u"entryId"), cv::BoxValue<int64_t>(reader->ReadLong()));
        entry->Set(CV_LIT(u"entryNote"), reader->ReadString().Get());
        reader->EndPart();
        (*entries)[i] = entry;
    }
    resultBag->Set(CV_LIT(u"entries"), entries);
    resultBag->Set(CV_LIT(u"tail"), reader->ReadString().Get());
}

void ServerMessage9002::WriteRequest(ServerUrlConfig* writer, ParamBag* params)
{
    writer->WriteString(CV_LIT(u"operation"), CV_LIT(u"probe"));
    writer->WriteLong(CV_LIT(u"mainLongArg"), params != nullptr ? params->GetLongOrDefault(CV_LIT(u"mainLongArg"), 0) : 0);
}

void ServerMessage9002::ReadResponse(ResponseReader* reader)
{
    resultBag = cv::New<ResponseBag>();
    TestAnswer* answer = reader->ReadJson<TestAnswer>();
    resultBag->Set(CV_LIT(u"level"), cv::BoxValue<int32_t>(answer->level));
    resultBag->Set(CV_LIT(u"stamp"), cv::BoxValue<int64_t>(answer->stamp));
    // Unescaped here, so "a%20b" in the answer is "a b" in the bag.
    resultBag->Set(CV_LIT(u"name"), VexraEngine::WWW::UnEscapeURL(answer->name).Get());
}

ServerMessage9005::ServerMessage9005() : ServerMessage(9005, GameTests::RecordingHandler()) {}

void ServerMessage9005::ReadResponse(ResponseReader* reader)
{
    // Takes only the leading count; the entries and tail stay unread.
    resultBag = cv::New<ResponseBag>();
    resultBag->Set(CV_LIT(u"count"), cv::BoxValue<int32_t>(reader->ReadInt32()));
}

void ServerMessage9003::ReadResponse(ResponseReader*)
{
    // Throws before resultBag is assigned, so no partial result appears.
    cv::Throw(cv::NewException(System::InvalidOperationException::StaticClass(), "cannot read"));
}
}  // namespace Game

namespace GameTests
{
Delivered& Seen()
{
    static Delivered delivered;
    return delivered;
}

namespace
{
struct Kept
{
    Game::ResponseBag* bag = nullptr;
};
}  // namespace
Game::ResponseBag*& LastBag() { return cv::Statics<Kept>().bag; }

Game::ResultHandler* RecordingHandler()
{
    return Game::ResultHandler::FromLambda([](int32_t kind, Game::RequestCallbacks* message) {
        Seen().handled.push_back(kind);
        // Overwritten on each delivery, whereas handled keeps growing.
        LastBag() = cv::As<Game::ResponseBag>(message->Result());
    });
}
Game::RequestListener* RecordingCompleted()
{
    return Game::RequestListener::FromLambda([](Game::ServerRequest* r) { Seen().completed.push_back(r->resultCode); });
}
Game::RequestListener* RecordingFailed()
{
    return Game::RequestListener::FromLambda([](Game::ServerRequest* r) { Seen().failed.push_back(r->resultCode); });
}
void RecordingLog(cv::Str line) { Seen().logged.push_back(Utf8(line)); }

void RegisterServerTestClasses(cv::Image* image)
{
    Game::RegisterServerClasses(image);
    cv::RegisterClass<Game::ServerMessage9001>(image);
    cv::RegisterClass<Game::TestAnswer>(image);
    cv::RegisterClass<Game::ServerMessage9002>(image);
    cv::RegisterClass<Game::ServerMessage9003>(image);
    // Registered although it is no ServerMessage, so a lookup by name can meet a class of the
    // wrong base.
    cv::RegisterClass<Game::ServerMessage9004>(image);
    cv::RegisterClass<Game::ServerMessage9005>(image);
    cv::RegisterClass<Game::ServerMessage1099>(image);
}
}  // namespace GameTests
