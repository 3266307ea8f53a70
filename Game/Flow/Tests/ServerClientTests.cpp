// The request layer's outcomes without a transport: a finished download handed to the result
// handling (JSON envelopes, binary headers with parts, gzip bodies, hostile bodies, time-outs and
// download errors), the message factory, and the counted loading indicator.
#include <gtest/gtest.h>

#include <zlib.h>

#include <string>
#include <vector>

#include "Game/Common/GzipStream.h"
#include "Game/Flow/Scene/GameSceneManager.h"
#include "Game/Server/Transport/ServerClient.h"
#include "Game/Server/Transport/ServerUrlConfig.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Game/Common/Tests/ServerReplyWriter.h"
#include "Game/Server/Tests/ServerTestMessages.h"
#include "Kits/Corvic/Runtime.h"
#include "Kits/Corvic/Scanned.h"

namespace
{
using namespace Game;
using GameTests::ReplyWriter;
using GameTests::Seen;
using GameTests::ToArray;

// Feeds finished downloads straight into ServerClient's result handling and checks what comes out,
// with no network involved. Deliver sets the URL mode, makes a message with recording callbacks,
// fills a response with the given bytes and hands it to the client. The recorders write to
// process-wide records, read through Seen and LastBag, while the response itself stays in m_Last.
// Those records accumulate, so SetUp and the loops that deliver repeatedly reset them before a
// delivery. The remaining tests cover message creation, refused sends and the loading count.
std::string Gzip(const std::string& bytes)
{
    std::string out;
    Game::Gzip::Deflate(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), out);
    return out;
}

// A gzip member of n zero bytes, made chunk by chunk (the input never exists whole).
std::string GzipZeros(size_t n)
{
    z_stream stream{};
    // Adding 16 to the window bits makes zlib write a gzip header and trailer instead of its own.
    deflateInit2(&stream, 9, Z_DEFLATED, 16 + MAX_WBITS, 9, Z_DEFAULT_STRATEGY);
    // One block of 1 MiB serves as the input of each round, so memory use does not grow with n.
    static const std::string zeros(1 << 20, '\0');
    std::string out;
    char buffer[1 << 16];
    while (true)
    {
        const size_t chunk = std::min(n, zeros.size());
        n -= chunk;
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.data()));
        stream.avail_in = static_cast<uInt>(chunk);
        // n is already reduced by this chunk, so the last one finishes the stream even when n was
        // an exact multiple of the block.
        const int flush = n == 0 ? Z_FINISH : Z_NO_FLUSH;
        int status;
        // A full output buffer means deflate may have more to write. It is called again until it
        // leaves room, since the next round replaces the input pointer.
        do
        {
            stream.next_out = reinterpret_cast<Bytef*>(buffer);
            stream.avail_out = sizeof buffer;
            status = deflate(&stream, flush);
            out.append(buffer, sizeof buffer - stream.avail_out);
        } while (stream.avail_out == 0);
        // Leaves once the trailer is written; ending earlier would give a cut member.
        if (flush == Z_FINISH && status == Z_STREAM_END)
            break;
    }
    deflateEnd(&stream);
    return out;
}

class ServerClientTest : public ::testing::Test, public cv::Scanned
{
protected:
    void SetUp() override
    {
        GameTests::EnsureRuntime();
        MessageFactory::SetScriptAssembly("GameTests.dll");
        ServerUrlConfig::ResetForTests();
        ServerClient::SetLogSink(&GameTests::RecordingLog);
        // Cleared so that deliveries of an earlier test do not count in this one.
        Seen() = GameTests::Delivered();
        GameTests::LastBag() = nullptr;
        m_Client = cv::New<ServerClient>();
        m_Client->Init();
    }
    // The sink is process-wide and would go on recording after the test.
    void TearDown() override { ServerClient::SetLogSink(nullptr); }

    // A finished download of the message's code, handed to the result handling.
    void Deliver(int32_t code, int32_t mode, const std::string& body, const char* encoding = nullptr,
                 bool withHandler = true, bool timedOut = false, const char* error = nullptr)
    {
        // The tests use mode 1 for JSON bodies and mode 0 for binary replies. Without withHandler
        // just the result handler is left out; the completed and failed recorders are still
        // passed.
        ServerUrlConfig::Configure(CV_LIT(u"http://127.0.0.1/api"), mode, false);
        RequestCallbacks* message =
            ServerClient::CreateMessage(code, withHandler ? GameTests::RecordingHandler() : nullptr,
                                        GameTests::RecordingCompleted(), GameTests::RecordingFailed(), nullptr);
        // A failed ASSERT returns from Deliver alone: the calling test goes on and m_Last keeps
        // the response before this one.
        ASSERT_NE(message, nullptr);
        auto* handle = cv::New<WwwResponse>();
        handle->requestCode = code;
        handle->message = message;
        handle->reader = cv::New<ResponseReader>(m_Client->httpParser);
        handle->downloadBytes = ToArray(body);
        handle->timedOut = timedOut;
        if (encoding != nullptr)
            handle->contentEncoding = cv::Str(encoding);
        if (error != nullptr)
            handle->downloadError = cv::Str(error);
        m_Client->HandleHttpResult(handle);
        // Kept so that tests can read the result code and error text that the handling left on the
        // response.
        m_Last = handle;
    }

    ServerClient* m_Client = nullptr;
    WwwResponse* m_Last = nullptr;
};

TEST_F(ServerClientTest, JsonEnvelopeReachesCompletedWithItsTypedBag)
{
    // The stamp is 2 to the power 40, too large for 32 bits, so it reads as a long and raises when
    // asked for as an int. The name arrives URL-encoded: "+" becomes a space and "%26" an
    // ampersand.
    Deliver(9002, 1, R"({"code":0,"message":"","data":{"level":3,"stamp":1099511627776,"name":"a+b%26c"}})");
    EXPECT_EQ(Seen().handled, std::vector<int32_t>{1});
    EXPECT_EQ(Seen().completed, std::vector<int32_t>{0});
    EXPECT_TRUE(Seen().failed.empty());
    EXPECT_TRUE(Seen().logged.empty());
    ResponseBag* bag = GameTests::LastBag();
    ASSERT_NE(bag, nullptr);
    EXPECT_EQ(bag->GetInt(CV_LIT(u"level")), 3);
    EXPECT_EQ(bag->GetLong(CV_LIT(u"stamp")), 1LL << 40);
    EXPECT_THROW(bag->GetInt(CV_LIT(u"stamp")), System::InvalidCastException*);
    EXPECT_EQ(GameTests::Utf8(bag->GetString(CV_LIT(u"name"))), "a b&c");
    EXPECT_EQ(m_Last->get_Result(), bag);
    EXPECT_EQ(m_Client->completedCount, 1);
}

TEST_F(ServerClientTest, BinaryAnswerReadFieldByField)
{
    ReplyWriter payload;
    // The entry count, followed by that many parts. The first part carries one text more than the
    // client reads; the second entry and the tail come out right only if the reader jumps to the
    // part's end.
    payload.Int32(2);
    payload.BeginPart().Int64(11).Text("first").Text("unknown to the client").EndPart();
    payload.BeginPart().Int64(12).Text("second").EndPart();
    payload.Text("end");
    const std::string reply = ReplyWriter::Reply(0, 5, "", 9001, "", payload.Get());
    // The same reply must read alike plain and compressed. The cast gives both list elements one
    // type, which the deduction of the loop's list needs.
    for (const char* encoding : {static_cast<const char*>(nullptr), "gzip"})
    {
        Seen() = GameTests::Delivered();
        Deliver(9001, 0, encoding != nullptr ? Gzip(reply) : reply, encoding);
        // Fatal, because the lines below use the bag without testing it for null.
        ASSERT_EQ(Seen().completed, std::vector<int32_t>{0}) << (encoding ? encoding : "plain");
        ResponseBag* bag = GameTests::LastBag();
        auto* entries = bag->GetObject<cv::Array<ParamBag*>>(CV_LIT(u"entries"));
        ASSERT_EQ(entries->Length(), 2);
        EXPECT_EQ((*entries)[0]->GetLong(CV_LIT(u"entryId")), 11);
        EXPECT_EQ(GameTests::Utf8((*entries)[1]->GetText(CV_LIT(u"entryNote"))), "second");
        EXPECT_EQ(GameTests::Utf8(bag->GetString(CV_LIT(u"tail"))), "end") << "the unknown field was skipped";
    }
}

// Every failure: one Failed with its code, one log line of codes only, no handler call.
TEST_F(ServerClientTest, FailuresGiveOneFailedAndOneLogLine)
{
    const std::string goodJson = R"({"code":0,"data":{"level":1}})";
    // One byte over the limit once inflated, though the compressed body is small.
    std::string bomb = GzipZeros(Game::Gzip::kMaxInflatedBytes + 1);
    std::string truncatedGzip = Gzip(ReplyWriter::Reply(0, 1, "", 9001, "", "payload"));
    // A gzip member ends with 4 bytes of CRC and 4 of length. Cutting 6 leaves the compressed data
    // whole and half of the CRC.
    truncatedGzip.resize(truncatedGzip.size() - 6);
    std::string badCrc = Gzip(ReplyWriter::Reply(0, 1, "", 9001, "", "payload"));
    // The eighth byte from the end is the first of the CRC, so one flipped bit spoils the checksum
    // and leaves data and length intact.
    badCrc[badCrc.size() - 8] ^= 1;
    const struct
    {
        const char* what;
        int32_t code;
        int32_t mode;
        std::string body;
        const char* encoding;
        bool timedOut;
        const char* error;
        // The server's own code when the reply carries one other than 0, 104 when the reply cannot
        // be read, 102 for a time-out or a download error.
        int32_t expected;
    } cases[] = {
        {"bad JSON", 9002, 1, "{\"code\":0,", nullptr, false, nullptr, 104},
        {"result code 1 over HTTP", 9002, 1, R"({"code":1,"message":"m"})", nullptr, false, nullptr, 1},
        {"a server error code", 9001, 0, ReplyWriter::Reply(10093, 1, "no", 9001, "", ""), nullptr, false, nullptr, 10093},
        {"a read that raises", 9003, 1, goodJson, nullptr, false, nullptr, 104},
        {"JSON data that does not fit", 9002, 1, R"({"code":0,"data":{"level":"x"}})", nullptr, false, nullptr, 104},
        {"no JSON data", 9002, 1, R"({"code":0})", nullptr, false, nullptr, 104},
        {"a wrong total length", 9001, 0, ReplyWriter::Reply(0, 1, "", 9001, "", "x") + "y", nullptr, false, nullptr, 104},
        {"a gzip bomb", 9001, 0, bomb, "gzip", false, nullptr, 104},
        {"a cut gzip body", 9001, 0, truncatedGzip, "gzip", false, nullptr, 104},
        {"a gzip CRC mismatch", 9001, 0, badCrc, "gzip", false, nullptr, 104},
        {"marked gzip, not gzip", 9001, 0, ReplyWriter::Reply(0, 1, "", 9001, "", ""), "gzip", false, nullptr, 104},
        {"timed out after a good download", 9002, 1, goodJson, nullptr, true, nullptr, 102},
        {"a download error", 9002, 1, "", nullptr, false, "500 Internal Server Error", 102},
    };
    for (const auto& c : cases)
    {
        Seen() = GameTests::Delivered();
        Deliver(c.code, c.mode, c.body, c.encoding, true, c.timedOut, c.error);
        EXPECT_EQ(Seen().failed, std::vector<int32_t>{c.expected}) << c.what;
        EXPECT_TRUE(Seen().handled.empty()) << c.what;
        EXPECT_TRUE(Seen().completed.empty()) << c.what;
        // Fatal, so that the first log line is not read from an empty list.
        ASSERT_EQ(Seen().logged.size(), 1u) << c.what;
        // The whole line is compared, so server text such as the "no" of the 10093 reply must not
        // appear in the log.
        EXPECT_EQ(Seen().logged[0], "Server request " + std::to_string(c.code) + " failed with result " +
                                        std::to_string(c.expected))
            << c.what;
        EXPECT_EQ(m_Last->resultCode, c.expected) << c.what;
    }
    // The same JSON is good for 9002; for 9003 the message's own reading raises, which the stored
    // text reports.
    Deliver(9003, 1, goodJson);
    EXPECT_EQ(GameTests::Utf8(m_Last->errorMessage), "The reply could not be read: Reply");
    // The error text is set on the response even when no result handler was given.
    Deliver(9002, 1, goodJson, nullptr, false, true);
    EXPECT_EQ(GameTests::Utf8(m_Last->errorMessage), "Request timed out");
}

TEST_F(ServerClientTest, WithoutAHandlerNothingIsDelivered)
{
    // The completed recorder is passed here too, yet it stays silent: without a result handler
    // even a good reply is not reported.
    Deliver(9002, 1, R"({"code":0,"data":{"level":1}})", nullptr, false);
    EXPECT_TRUE(Seen().completed.empty());
    EXPECT_TRUE(Seen().failed.empty());
}

TEST_F(ServerClientTest, ResponseFilterVetoes)
{
    // A filter that returns false turns a readable reply into failure 104, the same code as an
    // unreadable one.
    m_Client->responseFilter = ResponseFilter::FromLambda([](ResponseReader*) { return false; });
    Deliver(9002, 1, R"({"code":0,"data":{"level":1}})");
    EXPECT_EQ(Seen().failed, std::vector<int32_t>{104});
}

TEST_F(ServerClientTest, MessageFactory)
{
    // Compared as a difference, because the counter does not start at 0 for this test. The first
    // 9001 adds one, the second none, and the two misses of 9999 one each, which makes 3.
    const int32_t before = MessageFactory::ResolveCount();
    RequestCallbacks* a = MessageFactory::Create(9001);
    RequestCallbacks* b = MessageFactory::Create(9001);
    ASSERT_NE(a, nullptr);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->get_RequestCode(), 9001);
    EXPECT_EQ(MessageFactory::ResolveCount(), before + 1) << "a class is resolved once";
    EXPECT_EQ(MessageFactory::Create(9999), nullptr);
    EXPECT_EQ(MessageFactory::Create(9999), nullptr);
    EXPECT_EQ(MessageFactory::ResolveCount(), before + 3) << "a missing class is looked for each time";
    EXPECT_EQ(MessageFactory::Create(9004), nullptr) << "not a message";
    EXPECT_NE(MessageFactory::Create(cv::BoxValue<int32_t>(9002)), nullptr);
    // Unboxing needs the exact type: a boxed 64-bit 9002 is refused although the value would fit.
    EXPECT_THROW(MessageFactory::Create(cv::BoxValue<int64_t>(9002)), System::InvalidCastException*);
    EXPECT_THROW(MessageFactory::Create(static_cast<System::Object*>(nullptr)), System::NullReferenceException*);

    ServerUrlConfig::ResetRequestText();
    RequestCallbacks* made = ServerClient::CreateMessage(9001, nullptr, nullptr, nullptr, nullptr);
    // The counter has already moved on to the next number, hence the minus one.
    EXPECT_EQ(made->Header->sequence, ServerUrlConfig::RequestCounter() - 1) << "the number of its request text";
}

TEST_F(ServerClientTest, SendsRefusedBeforeTheTransport)
{
    // SetUp has just reset the URL configuration, so this send meets its starting state.
    EXPECT_FALSE(m_Client->SendHttp(9001, nullptr, true, nullptr, nullptr, nullptr, nullptr)) << "socket mode at start";
    ServerUrlConfig::Configure(CV_LIT(u"host:80"), 0, false);
    EXPECT_FALSE(m_Client->SendHttp(9001, nullptr, true, nullptr, nullptr, nullptr, nullptr));
    ServerUrlConfig::Configure(CV_LIT(u"http://127.0.0.1/api"), 1, false);
    // The address and mode are usable here, so the refusal comes from code 9999 having no message
    // class.
    EXPECT_FALSE(m_Client->SendHttp(9999, nullptr, true, nullptr, nullptr, nullptr, nullptr)) << "no class";
    // A refused send must leave no loading hold behind, as no answer would come to release it.
    EXPECT_EQ(m_Client->loadingHolds, 0);
    EXPECT_EQ(m_Client->sentCount, 0);
}

TEST_F(ServerClientTest, LoadingIndicatorIsCounted)
{
    auto* manager = cv::New<GameSceneManager>();
    GameSceneManager::SetInstance(manager);
    // An argument of 0 takes a hold and 1 releases one. The count goes 1, 2, then 1 and 0, and
    // stays at 0 on the extra release.
    m_Client->ShowLoading(0);
    m_Client->ShowLoading(0);
    EXPECT_EQ(m_Client->loadingHolds, 2);
    EXPECT_EQ(manager->loadingShows, 1) << "a second hold only counts";
    m_Client->ShowLoading(1);
    // One of the two holds is still open, so the indicator has to stay.
    EXPECT_TRUE(manager->IsLoadingVisible());
    m_Client->ShowLoading(1);
    EXPECT_FALSE(manager->IsLoadingVisible());
    m_Client->ShowLoading(1);
    EXPECT_EQ(m_Client->loadingHolds, 0) << "more releases than holds stay at 0";
    // A value other than 0 and 1 changes nothing.
    m_Client->ShowLoading(7);
    EXPECT_EQ(m_Client->loadingHolds, 0);
    // The instance is static; reset so that later tests do not meet this manager.
    GameSceneManager::SetInstance(nullptr);
}
}  // namespace
