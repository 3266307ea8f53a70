// The signed request text: golden bodies of the three framings, the counter, the identity setters,
// the attachment form and the URL escaping the text writer uses.
#include <gtest/gtest.h>

#include <string>

#include "Game/Server/Transport/ServerUrlConfig.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Game/Server/Tests/LoopbackGameServer.h"
#include "Kits/Corvic/Runtime.h"
#include "ScriptingAPI/NetworkingClasses.h"

namespace
{
using Game::ServerUrlConfig;

// The length is passed explicitly because the bodies may hold zero bytes, in the length prefix and
// in attachments, and a plain C string would end at the first of them.
std::string RequestBytes(cv::Array<uint8_t>* bytes)
{
    return std::string(reinterpret_cast<const char*>(bytes->Elements()), static_cast<size_t>(bytes->Length()));
}

// Socket bodies start with their length as four bytes, lowest byte first, not counting those four.
// A body of 300 bytes (0x12C) starts with 2C 01 00 00, since each cast keeps just the low eight
// bits of the shifted size.
std::string Framed(const std::string& body)
{
    std::string out(4, '\0');
    for (int i = 0; i < 4; ++i)
        out[static_cast<size_t>(i)] = static_cast<char>(body.size() >> (8 * i));
    return out + body;
}

// ServerUrlConfig is used through static calls, so its state would carry over from one test to the
// next. Each test starts from a reset, and the signing value is set after it because the
// signatures expected below depend on it.
class RequestTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        GameTests::EnsureRuntime();
        ServerUrlConfig::ResetForTests();
        ServerUrlConfig::SetSigningValue(CV_LIT(u"test-signing-value"));
    }
};

// Made once with an independent MD5 and escaper; the loopback server checks the same signatures.
TEST_F(RequestTextTest, GoldenBodies)
{
    // Address and mode together choose the framing. Mode 1 over HTTP sends the signed text as it
    // is; mode 0 on a socket sends "s=", the whole text escaped, and a length in front. The spaced
    // text shows both layers: the writer turns "a b" into "a+b", and the body turns that into
    // "a%2Bb".
    const struct
    {
        const char* what;
        const char16_t* address;
        int32_t mode;
        void (*write)(ServerUrlConfig*);
        std::string body;
    } cases[] = {
        {"mode 1 over HTTP with one int field", u"http://127.0.0.1/api", 1,
         [](ServerUrlConfig* w) { w->WriteInt(CV_LIT(u"mainArg"), 5); },
         "rid=1&skey=&uid=0&stoken=&mainArg=5&sig=6f34a1b7fb269781a6cd2aadcd386b66"},
        {"escaped socket body with a spaced text", u"127.0.0.1:9000", 0,
         [](ServerUrlConfig* w) { w->WriteString(CV_LIT(u"name"), CV_LIT(u"a b")); },
         Framed("s=rid%3D1%26skey%3D%26uid%3D0%26stoken%3D%26name%3Da%2Bb%26sig%3D6b6b1df8181232604a618341960e7318")},
        {"no fields", u"http://127.0.0.1/api", 1, [](ServerUrlConfig*) {},
         "rid=1&skey=&uid=0&stoken=&sig=7b836bd11d06065fadb6aa98f4d20a49"},
    };
    for (const auto& c : cases)
    {
        // The reset puts the request counter back, which is why each expected body starts with
        // rid=1.
        ServerUrlConfig::ResetForTests();
        ServerUrlConfig::SetSigningValue(CV_LIT(u"test-signing-value"));
        ServerUrlConfig::Configure(cv::NewString(c.address, static_cast<int32_t>(std::char_traits<char16_t>::length(c.address))),
                                   c.mode, false);
        // Fields land after the identity part and before sig, which is added when the body is
        // finished.
        c.write(ServerUrlConfig::GetRequestWriter());
        EXPECT_EQ(RequestBytes(ServerUrlConfig::FinishRequestBody()), c.body) << c.what;
        // A second call must not add another signature or take a new request number.
        EXPECT_EQ(RequestBytes(ServerUrlConfig::FinishRequestBody()), c.body) << c.what << ": finishing twice gives the same body";
        // The finished text leaves out the length prefix, so the four bytes are cut from the
        // expected body when it is framed.
        const std::string text = c.mode == 0 && ServerUrlConfig::IsSocketMode() ? c.body.substr(4) : c.body;
        EXPECT_EQ(GameTests::Utf8(ServerUrlConfig::FinishedText()), text) << c.what << ": the finished text is the body's";
    }
}

// The signed text's characters beyond ASCII: the digest reads the request text and the signing
// value as one UTF-8 text (a surrogate pair split between them is one character), the escaped
// body writes each of the request text's characters (a lone surrogate as U+FFFD, as every UTF-8
// writer does).
TEST_F(RequestTextTest, SignedBodiesWithOtherCharacters)
{
    // In the second case the token ends with the high half of a pair and the signing value starts
    // with the low half. Joined for the digest they form one character, but the body carries the
    // high half alone and writes it as %EF%BF%BD. The bodies start with rid=2 because setting the
    // token begins the text again with the next number.
    const struct
    {
        const char* what;
        std::u16string token;
        std::u16string signingValue;
        std::string body;
    } cases[] = {
        {"two- and three-byte characters", u"\u00e9t\u4e2d", u"v\u00e9",
         Framed("s=rid%3D2%26skey%3D%26uid%3D0%26stoken%3D%C3%A9t%E4%B8%AD%26sig%3D566494804e6824da275ee57f7c16559f")},
        {"a surrogate pair split between the request text and the signing value", u"k\xD83D", u"\xDE00x",
         Framed("s=rid%3D2%26skey%3D%26uid%3D0%26stoken%3Dk%EF%BF%BD%26sig%3D6fcc444a13f2b2c9ee8980badd09cdd2")},
    };
    for (const auto& c : cases)
    {
        ServerUrlConfig::ResetForTests();
        ServerUrlConfig::Configure(CV_LIT(u"127.0.0.1:9000"), 0, false);
        // Strings are made from explicit UTF-16 units and lengths, so that half a surrogate pair
        // reaches the code unchanged.
        ServerUrlConfig::SetSigningValue(cv::NewString(c.signingValue.data(), static_cast<int32_t>(c.signingValue.size())));
        ServerUrlConfig::SetSessionToken(cv::NewString(c.token.data(), static_cast<int32_t>(c.token.size())));
        EXPECT_EQ(RequestBytes(ServerUrlConfig::FinishRequestBody()), c.body) << c.what;
        EXPECT_EQ(GameTests::Utf8(ServerUrlConfig::FinishedText()), c.body.substr(4)) << c.what;
    }
}

TEST_F(RequestTextTest, CounterAndIdentity)
{
    // RequestCounter gives the number the next text will use: the text already holds rid=1 while
    // the counter reads 2. The reset below takes 2, the ignored null key takes nothing, the key
    // "K" takes 3 and the user id takes 4.
    EXPECT_TRUE(ServerUrlConfig::IsSocketMode()) << "the empty address counts as the socket";
    EXPECT_EQ(ServerUrlConfig::RequestCounter(), 2);
    EXPECT_EQ(GameTests::Utf8(ServerUrlConfig::RequestText()), "rid=1&skey=&uid=0&stoken=");
    ServerUrlConfig::ResetRequestText();
    EXPECT_EQ(GameTests::Utf8(ServerUrlConfig::RequestText()), "rid=2&skey=&uid=0&stoken=");
    ServerUrlConfig::SetSessionKey(cv::Str());
    EXPECT_EQ(ServerUrlConfig::RequestCounter(), 3) << "a null key is ignored";
    ServerUrlConfig::SetSessionKey(CV_LIT(u"K"));
    // The user id is 0 already, yet setting it again still starts a new text and uses up a number.
    ServerUrlConfig::SetUserId(0);
    EXPECT_EQ(GameTests::Utf8(ServerUrlConfig::RequestText()), "rid=4&skey=K&uid=0&stoken=") << "each setter resets";
    ServerUrlConfig::Configure(CV_LIT(u"host:1234"), 0, false);
    EXPECT_TRUE(ServerUrlConfig::IsSocketMode());
    ServerUrlConfig::Configure(CV_LIT(u"https://host/api"), 1, false);
    EXPECT_FALSE(ServerUrlConfig::IsSocketMode());
    // Null and empty addresses are treated differently: the empty one at the top counts as a
    // socket, the null one does not.
    ServerUrlConfig::Configure(cv::Str(), 1, false);
    EXPECT_FALSE(ServerUrlConfig::IsSocketMode()) << "a null address is HTTP";
}

TEST_F(RequestTextTest, FieldWriters)
{
    ServerUrlConfig::Configure(CV_LIT(u"http://h/"), 1, false);
    ServerUrlConfig* w = ServerUrlConfig::GetRequestWriter();
    w->WriteInt(CV_LIT(u"i"), -12);
    // Minus 2 to the power 40 does not fit 32 bits, so a writer that narrowed it would not give
    // -1099511627776.
    w->WriteLong(CV_LIT(u"l"), -(1LL << 40));
    w->WriteByte(CV_LIT(u"b"), 255);
    w->WriteUShort(CV_LIT(u"u"), 65535);
    // Booleans are written as words with a capital letter, here True, and not as 1 or 0.
    w->WriteBool(CV_LIT(u"t"), true);
    // A null text writes no field at all, while an empty one writes its name with nothing after
    // the equals sign.
    w->WriteString(CV_LIT(u"none"), cv::Str());
    w->WriteString(CV_LIT(u"empty"), CV_LIT(u""));
    // The separators inside the value are escaped, so they cannot be read as the start of another
    // field.
    w->WriteString(CV_LIT(u"text"), CV_LIT(u"a&b=\u00e9"));
    // Writing a name a second time adds a second field; the first i stays in its place.
    w->WriteInt(CV_LIT(u"i"), 1);
    EXPECT_EQ(GameTests::Utf8(ServerUrlConfig::RequestText()),
              "rid=1&skey=&uid=0&stoken=&i=-12&l=-1099511627776&b=255&u=65535&t=True&empty=&text=a%26b%3D%C3%A9&i=1");
}

TEST_F(RequestTextTest, AttachmentFollowsTheEscapedText)
{
    ServerUrlConfig::Configure(CV_LIT(u"127.0.0.1:9000"), 1, false);
    // The bytes include a zero and 0xFF, which is not valid in UTF-8, so treating the attachment
    // as text at any step would change it.
    auto* attachment = cv::Array<uint8_t>::New(3);
    (*attachment)[0] = 0;
    (*attachment)[1] = 0xFF;
    (*attachment)[2] = 7;
    ServerUrlConfig::SetAttachment(attachment);
    const std::string body = RequestBytes(ServerUrlConfig::FinishRequestBody());
    const std::string text = RequestBytes(ServerUrlConfig::AttachmentText());
    EXPECT_EQ(text.substr(0, 12), "s=rid%3D1%26") << "the attachment form is escaped whatever the mode";
    // The length covers everything after it: the escaped text, the six-byte separator and the
    // three raw bytes, that is, the text's size plus 9. The string is built with its length
    // because its first byte is zero.
    EXPECT_EQ(body, Framed(text + "\r\n--\r\n" + std::string("\0\xFF\x07", 3)));
    EXPECT_EQ(GameTests::Utf8(ServerUrlConfig::FinishedText()), text);
    // Resetting the text drops the attachment with it, so it has to be set again for each request
    // that needs one.
    ServerUrlConfig::ResetRequestText();
    EXPECT_EQ(ServerUrlConfig::AttachmentText(), nullptr) << "an attachment belongs to one body";
    ServerUrlConfig::SetAttachment(nullptr);
    // Without an attachment mode 1 is plain again: after the four length bytes the body starts
    // with "rid=" and not "s=".
    EXPECT_EQ(RequestBytes(ServerUrlConfig::FinishRequestBody()).substr(4, 4), "rid=") << "an empty attachment is none";
}

// A text value is escaped once, by the text writer: so it stands in the plain body and in an HTTP
// address. The escaped body escapes the whole signed text once more as its own encoding (what
// the server undoes first), so after that the value reads as the writer escaped it, not twice.
TEST_F(RequestTextTest, ATextValueIsEscapedOnceByTheWriter)
{
    // The value mixes the characters that a second escaping would damage: the percent becomes %25,
    // the space a plus, the real plus %2B, and the other two characters their UTF-8 bytes.
    const std::u16string value = u"100% a+b \u00e9\u4e2d";
    const std::string once = "100%25+a%2Bb+%C3%A9%E4%B8%AD";
    // The last pair escapes the body over HTTP, where there is no length in front, so mode and
    // address have to be handled separately below.
    const struct
    {
        const char16_t* address;
        int32_t mode;
    } cases[] = {{u"http://127.0.0.1/api", 1}, {u"127.0.0.1:9000", 0}, {u"http://127.0.0.1/api", 0}};
    for (const auto& c : cases)
    {
        ServerUrlConfig::ResetForTests();
        ServerUrlConfig::Configure(cv::NewString(c.address, static_cast<int32_t>(std::char_traits<char16_t>::length(c.address))),
                                   c.mode, false);
        ServerUrlConfig::GetRequestWriter()->WriteString(CV_LIT(u"note"),
                                                         cv::NewString(value.data(), static_cast<int32_t>(value.size())));
        std::string body = RequestBytes(ServerUrlConfig::FinishRequestBody());
        if (ServerUrlConfig::IsSocketMode())
            body = body.substr(4);
        // In mode 0 the two characters "s=" are skipped and one layer of escaping is undone, which
        // gives the same signed text that mode 1 sends directly.
        const std::string text = c.mode == 1 ? body : GameTests::Unescape(body.substr(2));
        const size_t at = text.find("&note=");
        ASSERT_NE(at, std::string::npos) << text;
        // The value starts six characters after the match, the length of "&note=", and runs to the
        // next ampersand, which belongs to sig. An ampersand within the value would have been
        // escaped, so it cannot cut the value short.
        EXPECT_EQ(text.substr(at + 6, text.find('&', at + 6) - at - 6), once) << "mode " << c.mode << ": " << body;
    }
}

TEST_F(RequestTextTest, UrlEscaping)
{
    // A space becomes a plus and a real plus becomes %2B, so the two stay distinct. The tilde is
    // left alone, while 0x7F right after it in ASCII is escaped.
    const struct
    {
        const char* text;
        const char* escaped;
    } cases[] = {
        {"plain-text_0.9~*", "plain-text_0.9~*"},
        {"a b+c", "a+b%2Bc"},
        {"@&;:<>=?\"'/\\!#%$,{}|^[]`", "%40%26%3B%3A%3C%3E%3D%3F%22%27%2F%5C%21%23%25%24%2C%7B%7D%7C%5E%5B%5D%60"},
        {"\xC3\xA9\t", "%C3%A9%09"},
        {"\xF0\x9F\x98\x80~\x7F", "%F0%9F%98%80~%7F"},
        {"", ""},
    };
    for (const auto& c : cases)
    {
        cv::Str escaped = VexraEngine::WWW::EscapeURL(cv::Str(c.text));
        EXPECT_EQ(GameTests::Utf8(escaped), c.escaped) << c.text;
        EXPECT_EQ(GameTests::Utf8(VexraEngine::WWW::UnEscapeURL(escaped)), c.text) << c.text;
    }
    // Units that no UTF-8 text gives: an embedded NUL is escaped rather than ending the text, a
    // lone surrogate goes as U+FFFD.
    const char16_t unusual[] = {u'a', 0, u'b', 0xD800, u'c'};
    // The length of 5 is needed because the second unit is zero and would otherwise look like the
    // end of the text.
    EXPECT_EQ(GameTests::Utf8(VexraEngine::WWW::EscapeURL(cv::Str(cv::NewString(unusual, 5)))), "a%00b%EF%BF%BDc");
    // Null stays null and is not turned into an empty text.
    EXPECT_TRUE(VexraEngine::WWW::EscapeURL(cv::Str()).IsNull());
    EXPECT_EQ(GameTests::Utf8(VexraEngine::WWW::UnEscapeURL(CV_LIT(u"100%"))), "100%") << "a lone percent stays";
    // Characters given unescaped come back as they are: a surrogate pair is one character, beside
    // escapes and pluses; a lone surrogate reads as U+FFFD.
    const struct
    {
        const char* what;
        std::u16string text;
        std::u16string unescaped;
    } unescapedCharacters[] = {
        {"a pair alone", u"\xD83D\xDE00", u"\xD83D\xDE00"},
        {"a pair between an escape and a plus", u"%41\xD83D\xDE00+b", u"A\xD83D\xDE00 b"},
        {"a pair after a two-byte character", u"\u00E9\xD83D\xDE00%21", u"\u00E9\xD83D\xDE00!"},
        {"a lone high surrogate at the end", u"a%20\xD83D", u"a \xFFFD"},
        {"a lone low surrogate before a pair", u"+\xDE00\xD83D\xDE00", u" \xFFFD\xD83D\xDE00"},
    };
    for (const auto& c : unescapedCharacters)
    {
        cv::Str read = VexraEngine::WWW::UnEscapeURL(cv::Str(cv::NewString(c.text.data(), static_cast<int32_t>(c.text.size()))));
        // The comparison is made on UTF-16 units, because a conversion to UTF-8 writes a lone
        // surrogate as U+FFFD and would hide one that had not been replaced.
        EXPECT_EQ(std::u16string(read.Chars(), static_cast<size_t>(read.Length())), c.unescaped) << c.what;
    }
}
}  // namespace
