// The response reader and parser: typed reads with their failure values, parts skipped to their
// end, the binary header and the JSON envelope, and refused replies.
#include <gtest/gtest.h>

#include "Game/Server/Transport/ResponseParser.h"
#include "Game/Server/Transport/ResponseReader.h"
#include "Game/Common/Json/JsonToken.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Game/Common/Tests/ServerReplyWriter.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
using Game::ResponseReader;
using GameTests::ReplyWriter;
using GameTests::ToArray;

class ResponseReaderTest : public ::testing::Test
{
protected:
    void SetUp() override { GameTests::EnsureRuntime(); }
    // The payload is set directly, without Decode, so the typed reads can be tested on bare bytes
    // with no header around them.
    static ResponseReader* Over(const std::string& bytes)
    {
        auto* reader = cv::New<ResponseReader>(cv::New<Game::ResponseParser>());
        reader->SetPayload(ToArray(bytes));
        return reader;
    }
};

TEST_F(ResponseReaderTest, ShortPayloadsGiveFailureValuesWithoutMoving)
{
    // Three bytes are too few for any of the four-byte reads, which give 0, false or null and
    // leave the cursor at 0. The same bytes can then still be read as a 16-bit number, lowest byte
    // first (01 02 is 0x0201), and a single byte.
    ResponseReader* r = Over(std::string("\x01\x02\x03", 3));
    EXPECT_EQ(r->ReadInt32(), 0);
    EXPECT_EQ(r->cursor, 0);
    EXPECT_FALSE(r->BeginPart());
    EXPECT_EQ(r->ReadInt64(), 0);
    EXPECT_TRUE(r->ReadBytes(4) == nullptr);
    EXPECT_EQ(r->ReadInt16(), 0x0201);
    EXPECT_EQ(r->ReadByte(), 3);
    EXPECT_TRUE(r->AtEnd());
    // The unchecked read has no failure value and throws at the end of the payload, so its caller
    // must check for the end first.
    EXPECT_THROW(r->ReadByteUnchecked(), System::IndexOutOfRangeException*);

    // A text starts with a four-byte count. Counts of 0 and -5 both give an empty text, but 100,
    // with no bytes left, gives null, so a caller can tell a cut-off text from an empty one.
    ResponseReader* texts = Over(ReplyWriter().Int32(0).Int32(-5).Int32(100).Get());
    EXPECT_EQ(GameTests::Utf8(texts->ReadString()), "");
    EXPECT_EQ(texts->cursor, 4) << "an empty count takes only its four bytes";
    EXPECT_EQ(GameTests::Utf8(texts->ReadString()), "");
    EXPECT_EQ(GameTests::Utf8(texts->ReadString()), "<null>") << "a count past the end";
    // A negative length passed by the caller throws, unlike a negative count found in the data.
    EXPECT_THROW(texts->ReadString(-1), System::ArgumentOutOfRangeException*);

    // 0x80 is 128, one more than a signed byte can hold. The read throws without taking the byte.
    ResponseReader* signedByte = Over("\x80");
    EXPECT_THROW(signedByte->ReadSByte(), System::OverflowException*);
    EXPECT_EQ(signedByte->cursor, 0);
}

TEST_F(ResponseReaderTest, PartsAreSkippedToTheirEnd)
{
    // A part's length includes its own four bytes. The first is 4 + 4 + 2 = 10, the empty one 4,
    // the inner one 4 + 8 = 12 and the outer one 4 + 12 + 4 = 20.
    ReplyWriter w;
    w.BeginPart().Int32(7).Bytes("xy").EndPart();                       // 10 bytes, one int read
    w.BeginPart().EndPart();                                             // empty
    w.BeginPart().BeginPart().Int32(1).Int32(2).EndPart().Int32(3).EndPart();  // nested, inner 12
    w.Text("after");
    ResponseReader* r = Over(w.Get());
    EXPECT_TRUE(r->BeginPart());
    EXPECT_EQ(r->ReadInt32(), 7);
    // Only eight of the ten bytes have been used; EndPart skips the unread "xy".
    r->EndPart();
    EXPECT_EQ(r->cursor, 10);
    // An empty part gives false, yet it still has to be closed, which brings the cursor to 14.
    EXPECT_FALSE(r->BeginPart());
    r->EndPart();
    EXPECT_EQ(r->cursor, 14);
    EXPECT_TRUE(r->BeginPart());
    EXPECT_TRUE(r->BeginPart());
    EXPECT_EQ(r->ReadInt32(), 1);
    r->EndPart();
    EXPECT_EQ(r->parts->get_Item(0)->consumed, 4 + 12) << "the inner part is charged in full";
    EXPECT_EQ(r->ReadInt32(), 3);
    // The outer part's 20 bytes are used up. More bytes follow in the payload, but a read may not
    // go past the open part, so it gives 0 and leaves them for the text below.
    EXPECT_EQ(r->ReadInt32(), 0) << "past the outer part";
    r->EndPart();
    EXPECT_EQ(GameTests::Utf8(r->ReadString()), "after") << "later fields stay aligned";

    // A part claiming more than the payload holds, or less than its own length field.
    for (int32_t length : {1 << 30, -8, 2})
    {
        ResponseReader* bad = Over(ReplyWriter().Int32(length).Int32(5).Get());
        // The results are not checked, as only the cursor matters: whatever length is claimed, it
        // must end up past the length field and within the eight bytes of payload.
        bad->BeginPart();
        bad->ReadInt32();
        bad->EndPart();
        EXPECT_GE(bad->cursor, 4) << length;
        EXPECT_LE(bad->cursor, 8) << length;
    }
}

TEST_F(ResponseReaderTest, DatesNumbersAndBigEndianForms)
{
    // The literal is split before "ab" because a and b are hex digits and would otherwise be read
    // as part of the \x02 escape. The count in front of that text has its highest byte first.
    ResponseReader* r = Over(ReplyWriter().Int64(0).Single(1.5f).Bytes(std::string("\x00\x00\x00\x02" "ab", 6)).Get());
    System::DateTime epoch = r->ReadDateTime();
    // A stored 0 means the start of 1970, which is this many 100-nanosecond ticks after year 1.
    // Converting to universal time keeps the check independent of the machine's time zone.
    EXPECT_EQ(epoch.ToUniversalTime().get_Ticks(), 621355968000000000LL);
    EXPECT_EQ(r->ReadSingle(), 1.5f);
    EXPECT_EQ(GameTests::Utf8(r->ReadStringBigEndian()), "ab");
    ResponseReader* huge = Over(ReplyWriter().Int64(INT64_MAX).Get());
    EXPECT_EQ(huge->ReadDateTime().get_Ticks(), 0) << "out of range gives the minimum date-time";
}

TEST_F(ResponseReaderTest, BinaryHeader)
{
    const std::string reply = ReplyWriter::Reply(3, 41, "msg", 1203, "ex", "PAY");
    ResponseReader* r = cv::New<ResponseReader>(cv::New<Game::ResponseParser>());
    // The second argument of Decode chooses the form: 0 here for the binary header, 1 in the JSON
    // test below.
    ASSERT_TRUE(r->Decode(ToArray(reply), 0));
    EXPECT_EQ(r->ResultCode(), 3);
    EXPECT_EQ(r->Sequence(), 41);
    EXPECT_EQ(GameTests::Utf8(r->Message()), "msg");
    EXPECT_EQ(r->RequestCode(), 1203);
    EXPECT_EQ(GameTests::Utf8(r->Extra()), "ex");
    EXPECT_EQ(r->Payload()->Length(), 3);

    ResponseReader* bare = cv::New<ResponseReader>(cv::New<Game::ResponseParser>());
    ASSERT_TRUE(bare->Decode(ToArray(ReplyWriter::Reply(0, 1, "", 1, "", "")), 0));
    // With nothing after the header the payload is an empty array, not null.
    EXPECT_EQ(bare->Payload()->Length(), 0);
    EXPECT_TRUE(bare->IsSuccess());

    // The first claims one byte more than it has. The second states its true size of 10 but is too
    // short for the header. The third states its true size, 24, but holds a text count of 1000.
    // The last is empty.
    std::string longer = reply;
    longer[0] = static_cast<char>(longer[0] + 1);
    std::string cut = ReplyWriter().Int32(10).Int32(0).Int32(0).Get();
    cut.resize(10, '\0');
    std::string textPastEnd = ReplyWriter().Int32(24).Int32(0).Int32(0).Int32(1000).Int32(0).Int32(0).Get();
    for (const std::string& bad : {longer, cut, textPastEnd, std::string()})
    {
        ResponseReader* refused = cv::New<ResponseReader>(cv::New<Game::ResponseParser>());
        EXPECT_FALSE(refused->Decode(ToArray(bad), 0)) << bad.size();
        EXPECT_EQ(refused->header, nullptr);
        // A refused reply reports 10000 and not 0, so it cannot pass for a success.
        EXPECT_EQ(refused->ResultCode(), 10000);
    }
}

TEST_F(ResponseReaderTest, JsonEnvelope)
{
    ResponseReader* r = cv::New<ResponseReader>(cv::New<Game::ResponseParser>());
    ASSERT_TRUE(r->Decode(ToArray(R"({"code":7,"message":"busy","data":{"a":[1,2],"b":"x"}})"), 1));
    EXPECT_EQ(r->ResultCode(), 7);
    EXPECT_EQ(GameTests::Utf8(r->Message()), "busy");
    EXPECT_EQ(r->Payload()->Length(), 0);
    // The data part is kept as JSON text and not as payload bytes; ReadJson below parses it into
    // the type asked for.
    EXPECT_EQ(GameTests::Utf8(r->PayloadText()), R"({"a":[1,2],"b":"x"})");
    auto* data = r->ReadJson<Game::JObject>();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(GameTests::Utf8(cv::Str(cv::Cast<System::String>(data->Get(CV_LIT(u"b"))))), "x");

    // These are cut-off JSON, valid JSON that is not an object, bytes that are not UTF-8, and
    // nothing at all.
    for (const char* bad : {"{\"code\":", "[1,2]", "null", "\xff\xfe", ""})
    {
        ResponseReader* refused = cv::New<ResponseReader>(cv::New<Game::ResponseParser>());
        EXPECT_FALSE(refused->Decode(ToArray(bad), 1)) << bad;
        EXPECT_EQ(refused->header, nullptr) << bad;
    }
    ResponseReader* none = cv::New<ResponseReader>(cv::New<Game::ResponseParser>());
    // Data may be missing without the reply being refused, but asking for its text then throws, so
    // callers must know that the reply carries data.
    ASSERT_TRUE(none->Decode(ToArray(R"({"code":0})"), 1));
    EXPECT_THROW(none->PayloadText(), System::NullReferenceException*);
}
}  // namespace
