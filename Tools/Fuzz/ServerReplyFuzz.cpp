// Fuzz target of the game's reply decoder: the first byte picks the form (bit 0: the binary reply
// or the JSON envelope) and the next two the message (an index into the message table); the rest
// is the reply. It is decoded by ResponseReader (ResponseParser's header, then the payload), and
// the message of the table read its answer from it, as the request layer does with what the
// server sent; in the JSON form the payload object is also printed and converted. The seeds are
// answers of messages with lists, records and texts written from their descriptors' fields with
// the tests' reply writer (Game/Common/Tests/ServerReplyWriter.h), and envelopes of each kind.
#include <cstdint>
#include <string>
#include <vector>

#include "Game/Common/CommonUtil.h"
#include "Game/Common/GameLog.h"
#include "Game/Common/Tests/ServerReplyWriter.h"
#include "Game/Data/DataClasses.h"
#include "Game/Device/DeviceClasses.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Transport/RequestCallbacks.h"
#include "Game/Server/Transport/ResponseReader.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/VectorClasses.h"
#include "Tools/Fuzz/FuzzSupport.h"

namespace
{
void RegisterGameAssembly(cv::Image* image)
{
    Game::RegisterCommonClasses(image);
    Game::RegisterDeviceClasses(image);
    Game::RegisterDataClasses(image);
    Game::RegisterServerClasses(image);
}

void DropLine(bool, cv::Str) {}
cv::Str NoText(Game::Source) { return cv::EmptyString(); }
int64_t NoNumber(Game::Source) { return 0; }

void Start()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    static constexpr cv::ModuleEntry kModules[] = {{"VexraEngine.dll", "VexraEngine", &VexraEngine::RegisterVectorClasses},
                                                   {"Game.dll", "Game", &RegisterGameAssembly}};
    cv::SetRegistrationReporter([](const char*) {});
    cv::SetModules(kModules, 2);
    cv::Initialize("server reply fuzz");
    cv::OpenAssembly("VexraEngine.dll");
    cv::OpenAssembly("Game.dll");
    cv::SetRegistrationReporter(nullptr);
    Game::SetMessageServices({&NoText, &NoNumber});
    Game::GameLog::SetSink(&DropLine);
}

constexpr size_t kHeaderSize = 3;

void Run(const uint8_t* data, size_t size)
{
    Start();
    if (size < kHeaderSize)
        return;
    const int32_t mode = data[0] & 1;
    const Game::MessageDescriptor& descriptor =
        Game::MessageDescriptorAt(int32_t((data[1] | (data[2] << 8)) % Game::MessageDescriptorCount()));
    try
    {
        auto* bytes = cv::Array<uint8_t>::New(int32_t(size - kHeaderSize));
        std::memcpy(bytes->Elements(), data + kHeaderSize, size - kHeaderSize);
        auto* reader = cv::New<Game::ResponseReader>(cv::New<Game::ResponseParser>());
        if (!reader->Decode(bytes, mode))
            return;
        reader->Message();
        reader->Extra();
        Game::RequestCallbacks* message = Game::MessageFactory::Create(descriptor.code);
        if (message != nullptr)
            message->TryReadResponse(reader);
        if (reader->payloadObject != nullptr)
        {
            reader->PayloadText();
            reader->ReadJsonAs(Game::ResponseEnvelope::StaticClass());
            reader->ConvertDataAs(Game::ResponseEnvelope::StaticClass());
        }
    }
    catch (System::Exception*)
    {
        // A raised error is the decoder's documented answer to some replies; it reaches the caller.
    }
}

// An answer written from the descriptor's fields: numbers, texts, and lists of two elements of
// their record shape, nested as deep as the shapes go.
void WriteFields(GameTests::ReplyWriter& w, const Game::AnswerField* fields, int32_t count, int32_t depth)
{
    for (int32_t i = 0; i < count; ++i)
    {
        const Game::AnswerField& field = fields[i];
        if (field.constant)
            continue;
        switch (field.type)
        {
        case Game::WireType::Int: w.Int32(100 + i); break;
        case Game::WireType::Long: w.Int64(int64_t{1} << 40 | i); break;
        case Game::WireType::Text: w.Text("text " + std::to_string(i)); break;
        case Game::WireType::Byte: w.Bytes(std::string(1, char(i))); break;
        case Game::WireType::Float: w.Single(0.5f * i); break;
        case Game::WireType::List:
            w.Int32(depth < 3 ? 2 : 0);
            for (int32_t e = 0; e < 2 && depth < 3; ++e)
            {
                w.BeginPart();
                if (field.shape != nullptr)
                    WriteFields(w, field.shape->fields, field.shape->count, depth + 1);
                w.EndPart();
            }
            break;
        case Game::WireType::Record:
            if (field.shape != nullptr && depth < 3)
                WriteFields(w, field.shape->fields, field.shape->count, depth + 1);
            break;
        }
    }
}

std::string Seed(int32_t mode, int32_t index, const std::string& reply)
{
    std::string out;
    out.push_back(char(mode));
    out.push_back(char(index & 0xFF));
    out.push_back(char(index >> 8));
    return out + reply;
}

std::vector<std::string> Seeds()
{
    Start();
    std::vector<std::string> seeds;
    // Every message with a list or a record in its answer, and the first plain ones.
    int32_t plain = 0;
    for (int32_t index = 0; index < Game::MessageDescriptorCount(); ++index)
    {
        const Game::MessageDescriptor& descriptor = Game::MessageDescriptorAt(index);
        bool nested = false;
        for (int32_t f = 0; f < descriptor.answerCount; ++f)
            nested |= descriptor.answer[f].type == Game::WireType::List || descriptor.answer[f].type == Game::WireType::Record;
        if (!nested && (descriptor.answerCount == 0 || plain++ >= 4))
            continue;
        GameTests::ReplyWriter payload;
        WriteFields(payload, descriptor.answer, descriptor.answerCount, 0);
        seeds.push_back(Seed(0, index, GameTests::ReplyWriter::Reply(0, 7, "ok", descriptor.code, "extra", payload.Get())));
    }
    seeds.push_back(Seed(0, 0, GameTests::ReplyWriter::Reply(3, 1, "refused", 101, "", "")));
    seeds.push_back(Seed(1, 0, R"({"code":0,"message":"","status":"ok","note":"n","data":{"a":[1,2,{"b":"c"}],"d":1.5}})"));
    seeds.push_back(Seed(1, 1, R"({"code":12,"message":"no","data":[true,null,"x"]})"));
    return seeds;
}

const FuzzTarget kTarget{"server reply", &Run, &Seeds, 3000, &MutateAfterSelector};
}  // namespace

VEXRA_FUZZ_ENTRY_POINTS(kTarget)
