// The web download's texts: the URL and header-word escapes, the header lines a response gives,
// the form bodies, and, against the loopback server, the body decoded by the response's charset,
// the form and raw POSTs as the server reads them, and hostile responses from a raw peer.
#include <chrono>
#include <cstring>
#include <string>
#include <thread>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Runtime/Core/Threads/JobQueue.h"
#include "Runtime/Networking/VexraWebRequest.h"
#include "Runtime/Networking/WWW.h"
#include "Runtime/Platform/WebConnection/Tests/LoopbackServer.h"

namespace
{
using VexraEngine::WebForm;
using VexraEngine::WebTranscoder;

// A null array becomes "<null>", so a failed comparison tells it from an empty one. The length is
// passed on, so zero bytes inside the body survive.
std::string Bytes(cv::Array<uint8_t>* array)
{
    if (array == nullptr)
        return "<null>";
    return std::string(reinterpret_cast<const char*>(array->Elements()), static_cast<size_t>(array->Length()));
}

// Takes a view, so bytes holding a zero must come in as a std::string of known length; a bare
// literal would stop at the first zero.
cv::Array<uint8_t>* ByteArray(std::string_view bytes)
{
    auto* array = cv::Array<uint8_t>::New(static_cast<int32_t>(bytes.size()));
    std::memcpy(array->Elements(), bytes.data(), bytes.size());
    return array;
}

// Makes a non-null string even from "", whereas a default cv::Str is null. The tests below depend
// on that difference.
cv::Str Text(const char* utf8) { return cv::Str(utf8); }

// For the text helpers that need neither a server nor a job queue.
class WWWTextTest : public BindingsTest
{
};

TEST_F(WWWTextTest, UrlEscapeAndUnescape)
{
    struct Case
    {
        const char* in;
        const char* out;
    };
    // A space becomes a plus, and the other escaped characters become a percent sign with
    // lower-case hex for each encoded byte; '-', '_', '.' and '~' pass unchanged. In "a&b=c/d?"
    // the four marks give %26, %3d, %2f and %3f.
    const Case escapes[] = {
        {"a b", "a+b"},
        {"caf\xC3\xA9", "caf%c3%a9"},  // a two-byte letter gives two lower-case escapes
        {"a&b=c/d?", "a%26b%3dc%2fd%3f"},
        {"tab\tdel\x7F", "tab%09del%7f"},
        {"plain-_.~", "plain-_.~"},
    };
    for (const Case& c : escapes)
        EXPECT_EQ(Utf8Of(VexraEngine::WWW::EscapeForUrl(Text(c.in))), c.out) << c.in;
    EXPECT_TRUE(VexraEngine::WWW::EscapeForUrl(cv::Str()).IsNull());
    EXPECT_EQ(Utf8Of(VexraEngine::WWW::EscapeForUrl(Text(""))), "");
    // A null encoding gives null even for real text, the same result as null text.
    EXPECT_TRUE(VexraEngine::WWW::EscapeForUrl(Text("x"), nullptr).IsNull());
    // The encoding decides the bytes that get escaped: the accented letter is the single byte E9
    // here, but C3 A9 in UTF-8 above.
    EXPECT_EQ(Utf8Of(VexraEngine::WWW::EscapeForUrl(Text("caf\xC3\xA9"), cv::Encoding::GetEncoding("ISO-8859-1"))), "caf%e9");

    // Hex digits count in either case. With two characters after the percent sign, both are
    // consumed even when they are no digits, so "a%zzb" gives a single '?' between a and b.
    // Decoding runs once: "100%25" ends as "100%".
    const Case unescapes[] = {
        {"a+b", "a b"},
        {"caf%C3%A9", "caf\xC3\xA9"},
        {"caf%c3%a9", "caf\xC3\xA9"},
        {"a%zzb", "a?b"},  // two non-digits
        {"a%4zb", "a?b"},
        {"end%4", "end%4"},  // a trailing escape with one digit is kept
        {"end%", "end%"},
        {"100%25", "100%"},
    };
    for (const Case& c : unescapes)
        EXPECT_EQ(Utf8Of(VexraEngine::WWW::UnescapeFromUrl(Text(c.in))), c.out) << c.in;
    // Get() compares the object pointers, not the characters, so this holds only if text with
    // nothing to decode is returned without a copy.
    const cv::Str untouched = Text("nothing-to-do");
    EXPECT_EQ(VexraEngine::WWW::UnescapeFromUrl(untouched).Get(), untouched.Get()) << "the same object back";
    EXPECT_TRUE(VexraEngine::WWW::UnescapeFromUrl(cv::Str()).IsNull());
    EXPECT_EQ(Utf8Of(VexraEngine::WWW::UnescapeFromUrl(Text("caf%e9"), cv::Encoding::GetEncoding("latin1"))), "caf\xC3\xA9");
}

TEST_F(WWWTextTest, QEncodingAndByteHelpers)
{
    // Unlike the URL escapes, a space becomes an underscore and the hex is upper-case. The
    // characters with a meaning in this form, '=', '?' and '_', must be escaped themselves, giving
    // =3D, =3F and =5F.
    EXPECT_EQ(Utf8Of(WebTranscoder::QEncodeText(Text("a b=?_\xC3\xA9"), cv::Encoding::UTF8())), "a_b=3D=3F=5F=C3=A9");
    // The explicit length 4 is needed because the first byte is zero. The bytes 00, space, z and
    // FF give %00, +, z and %ff.
    EXPECT_EQ(Bytes(WebTranscoder::PercentEncode(ByteArray(std::string("\x00 z\xFF", 4)))), "%00+z%ff");
    EXPECT_EQ(WebTranscoder::HexPairToByte("4a", 0), 0x4A);
    // One character that is no hex digit spoils the pair and gives '?', the same mark that
    // unescaping "a%zzb" leaves.
    EXPECT_EQ(WebTranscoder::HexPairToByte("g1", 0), '?');
    // The limits are the space and the tilde: both pass, while a line feed is refused. With an
    // encoding the encoded bytes are judged, and C3 A9 lie above the range.
    EXPECT_TRUE(WebTranscoder::IsSevenBitClean(""));
    EXPECT_TRUE(WebTranscoder::IsSevenBitClean(" ~"));
    EXPECT_FALSE(WebTranscoder::IsSevenBitClean("a\n"));
    EXPECT_FALSE(WebTranscoder::IsSevenBitClean(Text("\xC3\xA9"), cv::Encoding::UTF8()));
}

TEST_F(WWWTextTest, HeaderLinesParse)
{
    // Mixes CR LF, a lone LF and a lone CR as line ends, and gives Set-Cookie in two spellings, so
    // that splitting and the folding of names are tried together.
    auto* headers = VexraEngine::WWW::ParseHeaderLines(
        Text("Status: HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=ISO-8859-1\r\nSet-Cookie: a=1\r\n"
             "X-Flag:1\r\nset-cookie: b=2\nX-Empty: \rX-Last: end"));
    EXPECT_EQ(Utf8Of(VexraEngine::WWW::FindHeader(headers, Text("CONTENT-TYPE"))), "text/html; charset=ISO-8859-1");
    EXPECT_EQ(Utf8Of(VexraEngine::WWW::FindHeader(headers, Text("Set-Cookie"))), "a=1, b=2") << "joined in arrival order";
    EXPECT_EQ(Utf8Of(VexraEngine::WWW::FindHeader(headers, Text("status"))), "HTTP/1.1 200 OK");
    EXPECT_TRUE(VexraEngine::WWW::FindHeader(headers, Text("X-Flag")).IsNull()) << "no \": \": skipped";
    // A header with nothing after the colon and space is stored as empty text, so a lookup can
    // tell it from a missing one, which gives null.
    EXPECT_EQ(Utf8Of(VexraEngine::WWW::FindHeader(headers, Text("x-empty"))), "");
    EXPECT_EQ(Utf8Of(VexraEngine::WWW::FindHeader(headers, Text("X-LAST"))), "end") << "the last line needs no end";
    // Seven lines give five entries: the two cookies share one and X-Flag gives none.
    EXPECT_EQ(headers->get_Count(), 5);
    cv::Str raw;
    // Looks in the dictionary directly, without FindHeader, so the key's stored case matters here.
    EXPECT_TRUE(headers->TryGetValue(Text("SET-COOKIE"), raw)) << "stored upper-cased";

    // Without a "Status: " name in front, the opening HTTP line is stored under STATUS. The second
    // one is no first line and has no colon and space, so the count stays at 1.
    auto* status = VexraEngine::WWW::ParseHeaderLines(Text("HTTP/1.0 404 Not Found\nHTTP/1.0 500 Later\n"));
    EXPECT_EQ(Utf8Of(VexraEngine::WWW::FindHeader(status, Text("STATUS"))), "HTTP/1.0 404 Not Found") << "the first line only";
    EXPECT_EQ(status->get_Count(), 1);
    EXPECT_EQ(VexraEngine::WWW::ParseHeaderLines(Text(""))->get_Count(), 0);
    // Empty text is a valid header block with no entries; null text is a caller's error and
    // raises.
    EXPECT_MANAGED_THROW(VexraEngine::WWW::ParseHeaderLines(cv::Str()), System::ArgumentException, "The header text is null.");
}

TEST_F(WWWTextTest, HeaderPairsFlattenInOrder)
{
    // No dictionary gives no array, rather than an empty one.
    EXPECT_EQ(VexraEngine::WWW::FlattenHeaderPairs(nullptr), nullptr);
    auto* headers = cv::New<cv::Dictionary<cv::Str, cv::Str>>();
    headers->set_Item(Text("X-One"), Text("1"));
    headers->set_Item(Text("X-Two"), Text("2"));
    // Two entries give four strings, each name followed by its value, the flat layout that the
    // native call takes.
    cv::Array<System::String*>* flat = VexraEngine::WWW::FlattenHeaderPairs(headers);
    ASSERT_EQ(flat->Length(), 4);
    EXPECT_EQ(Utf8Of((*flat)[0]) + Utf8Of((*flat)[1]) + Utf8Of((*flat)[2]) + Utf8Of((*flat)[3]), "X-One1X-Two2");
}

TEST_F(WWWTextTest, TextFieldsGiveAUrlEncodedBodyAndAFileFieldSwitchesToMultipart)
{
    // A form is URL-encoded until its first file field. The body is asked for several times below,
    // each time giving the fields added so far.
    WebForm* form = WebForm::Create();
    EXPECT_EQ(Bytes(form->EncodedBody()), "") << "no fields";
    form->AppendTextField(Text("name"), Text("J\xC3\xB6 & co"));
    form->AppendTextField(Text("n\xC3\xA4me"), Text("x"));
    // A field may bring its own encoding, so the same letter gives %e9 here although UTF-8 would
    // give %c3%a9.
    form->AppendTextField(Text("latin"), Text("\xC3\xA9"), cv::Encoding::GetEncoding("ISO-8859-1"));
    EXPECT_EQ(Bytes(form->EncodedBody()), "name=J%c3%b6+%26+co&n%c3%a4me=x&latin=%e9");
    EXPECT_EQ(Utf8Of(VexraEngine::WWW::FindHeader(form->RequestHeaders(), Text("content-type"))),
              "application/x-www-form-urlencoded");

    // With neither a file name nor a type given, the part is called after the field, "file.dat",
    // and typed application/octet-stream.
    form->AppendFileField(Text("file"), ByteArray("DATA"));
    const std::string boundary = Bytes(form->m_Boundary);
    EXPECT_EQ(Utf8Of(VexraEngine::WWW::FindHeader(form->RequestHeaders(), Text("Content-Type"))),
              "multipart/form-data; boundary=\"" + boundary + "\"");
    // The text fields added before the switch now become parts as well, with their values written
    // raw: "J\xC3\xB6 & co" is no longer escaped.
    const std::string body = Bytes(form->EncodedBody());
    const std::string delimiter = "\r\n--" + boundary + "\r\n";
    // rfind with position 0 can match only at the start, so this checks that the body opens with
    // the first text part, leading line break included.
    EXPECT_EQ(body.rfind(delimiter + "Content-Type: text/plain; charset=\"utf-8\"\r\n"
                                     "Content-disposition: form-data; name=\"name\"\r\n\r\nJ\xC3\xB6 & co",
                         0),
              0u);
    EXPECT_NE(body.find("name=\"=?utf-8?Q?n=C3=A4me?=\""), std::string::npos) << "a non-ASCII name as an encoded word";
    EXPECT_NE(body.find(delimiter + "Content-Type: application/octet-stream\r\n"
                                    "Content-disposition: form-data; name=\"file\"; filename=\"file.dat\"\r\n\r\nDATA"),
              std::string::npos);
    // The closing delimiter is the boundary plus eight characters: CR LF, two dashes in front, two
    // dashes behind and CR LF. With a 40-character boundary that is the last 48 bytes.
    EXPECT_EQ(body.substr(body.size() - boundary.size() - 8), "\r\n--" + boundary + "--\r\n");
}

TEST_F(WWWTextTest, BoundariesAndPngDetection)
{
    WebForm* first = WebForm::Create();
    WebForm* second = WebForm::Create();
    const std::string a = Bytes(first->m_Boundary), b = Bytes(second->m_Boundary);
    ASSERT_EQ(a.size(), 40u);
    // Letters and digits only, so the boundary can stand between the quotes of the Content-Type
    // header without escaping.
    for (char c : a + b)
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) << int(c);
    EXPECT_NE(a, b);

    // These are the eight bytes that open a PNG file. Content is taken for a PNG only when
    // something follows them: exactly eight stay "exact.dat", nine become "pic.png" with the type
    // image/png.
    const std::string signature = "\x89PNG\r\n\x1A\n";
    first->AppendFileField(Text("exact"), ByteArray(signature));
    first->AppendFileField(Text("pic"), ByteArray(signature + "x"));
    // A file name and type that are given take the place of the guess from the content.
    first->AppendFileField(Text("named"), ByteArray("x"), Text("given.bin"), Text("text/csv"));
    const std::string body = Bytes(first->EncodedBody());
    EXPECT_NE(body.find("application/octet-stream\r\nContent-disposition: form-data; name=\"exact\"; filename=\"exact.dat\""),
              std::string::npos) << "eight bytes are not a PNG";
    EXPECT_NE(body.find("image/png\r\nContent-disposition: form-data; name=\"pic\"; filename=\"pic.png\""), std::string::npos);
    EXPECT_NE(body.find("text/csv\r\nContent-disposition: form-data; name=\"named\"; filename=\"given.bin\""), std::string::npos);

    // Null contents raise, but the form has by then been marked as holding files, and the mark
    // stays after the exception.
    EXPECT_THROW(second->AppendFileField(Text("none"), nullptr), System::NullReferenceException*);
    EXPECT_TRUE(second->m_HasFileParts);
    EXPECT_THROW(VexraEngine::WWW::Create(Text("http://127.0.0.1:1/"), static_cast<WebForm*>(nullptr)),
                 System::NullReferenceException*);
}

TEST_F(WWWTextTest, RequestUrlsResolveAgainstTheBase)
{
    using VexraEngine::Networking::WebRequestUrls;
    struct Case
    {
        const char* target;
        const char* url;
    };
    const Case cases[] = {
        {"/only/path?q=1", "https://base.test:8443/only/path?q=1"},
        {"//other.test/x", "https:/" "/other.test/x"},
        {"www.example.com/a", "https://www.example.com/a"},
        {"http://h.test/a b", "http://h.test/a%20b"},         // escaped by the parse
        {"http://h.test/a%2Fb%zz?x=%41", "http://h.test/a%2Fb%zz?x=%41"},  // kept exactly
        {"rel/page", "https://base.test:8443/dir/rel/page"},
        {"HTTP://h.test", "http://h.test/"},
    };
    // The port, the folder and the file name are all present so that a wrong join shows which of
    // them was lost or kept.
    const cv::Str base = Text("https://base.test:8443/dir/file");
    for (const Case& c : cases)
        EXPECT_EQ(Utf8Of(WebRequestUrls::NormalizeRequestUrl(Text(c.target), base)), c.url) << c.target;
    EXPECT_THROW(WebRequestUrls::NormalizeRequestUrl(Text("http://[bad"), base), System::UriFormatException*);
    // A relative target needs a usable base; with neither, the call raises instead of returning
    // the text as it came.
    EXPECT_THROW(WebRequestUrls::NormalizeRequestUrl(Text("x"), Text("no base")), System::UriFormatException*);
}

// Against the loopback server and a raw peer.
class WWWResponseTest : public BindingsTest
{
protected:
    // The job queue and the web request module are set up before the server starts and before a
    // test makes a download.
    static void SetUpTestSuite()
    {
        CreateJobQueue(2);
        InitializeWebRequestModule();
        s_Server = new LoopbackServer();
        httplib::Server& server = s_Server->server();
        // /charset?type=... answers "caf" and e-acute in ISO-8859-1 under the given content type.
        server.Get("/charset", [](const httplib::Request& request, httplib::Response& response) {
            // The body is the same four bytes each time, so only the content type named in the
            // query can change how a test sees the text decoded.
            response.set_content("caf\xE9", request.get_param_value("type"));
        });
        server.Get("/utf8", [](const httplib::Request&, httplib::Response& response) {
            response.set_content("caf\xC3\xA9", "text/plain; charset=utf-8");
        });
        server.Get("/cookies", [](const httplib::Request&, httplib::Response& response) {
            // Each set_header call adds a line instead of replacing the last, so the client
            // receives two Set-Cookie headers.
            response.set_header("Set-Cookie", "a=1");
            response.set_header("Set-Cookie", "b=2");
            response.set_content("ok", "text/plain");
        });
        // Echoes what it read: method, content type, and the body or the form's parts.
        server.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            std::string seen = request.method + "|" + request.get_header_value("Content-Type") + "|";
            // The parts sit in a map ordered by name, so the echo lists them alphabetically and
            // not in the order they were sent.
            if (request.is_multipart_form_data())
                for (const auto& [name, file] : request.files)
                    seen += name + "=" + file.content + "(" + file.filename + "," + file.content_type + ");";
            else
                seen += request.body;
            response.set_content(seen, "text/plain");
        });
        s_Server->AddStallRoute("/stall");
        s_Server->Start();
    }
    static void TearDownTestSuite()
    {
        delete s_Server;
        s_Server = nullptr;
        DestroyJobQueue();
    }
    // Waits for the end and hands the same object back, so a Create call can be wrapped in it.
    static VexraEngine::WWW* Done(VexraEngine::WWW* www)
    {
        static_cast<WWW*>(www->m_Ptr)->BlockUntilDone();
        return www;
    }
    static VexraEngine::WWW* Get(const std::string& url) { return Done(VexraEngine::WWW::Create(cv::Str(url.c_str()))); }
    static LoopbackServer* s_Server;
};
LoopbackServer* WWWResponseTest::s_Server = nullptr;

TEST_F(WWWResponseTest, RequestMethodsAndTheLocalBase)
{
    using VexraEngine::Networking::VexraWebRequest;
    VexraWebRequest* request = VexraWebRequest::Create(Text("/api"));
    ::VexraWebRequest* native = static_cast<::VexraWebRequest*>(request->m_Ptr);
    EXPECT_EQ(native->GetUrl(), "http://localhost/api");
    struct Case
    {
        const char* method;
        int32_t code;
        const char* custom;
    };
    // Known methods match in any case and leave the custom name empty; another word is kept in
    // upper case under the custom code. "patch" has to stay last, because the checks after the
    // loop expect its name to be still set.
    const Case cases[] = {{"post", VexraWebRequest::kPost, ""}, {"Get", VexraWebRequest::kGet, ""},
                          {"HEAD", VexraWebRequest::kHead, ""}, {"put", VexraWebRequest::kPut, ""},
                          {"patch", VexraWebRequest::kCustom, "PATCH"}};
    for (const Case& c : cases)
    {
        request->set_method(Text(c.method));
        EXPECT_EQ(native->GetMethod(), c.code) << c.method;
        EXPECT_EQ(native->GetCustomMethod(), c.custom) << c.method;
    }
    EXPECT_THROW(request->set_method(Text("")), System::ArgumentException*);
    EXPECT_THROW(request->set_method(cv::Str()), System::ArgumentException*);
    EXPECT_EQ(native->GetCustomMethod(), "PATCH") << "a refused method changes nothing";
    request->Dispose();
}

TEST_F(WWWResponseTest, TextIsDecodedByTheResponseCharset)
{
    struct Case
    {
        const char* type;  // URL-escaped content type
        const char* text;
        int logs;
    };
    // The quoted, oddly spaced and upper-case forms must all find the charset, and the value has
    // to end at the next semicolon. An unknown name falls back to UTF-8 with one message; a
    // missing one does so silently. The lone byte E9 is not valid UTF-8, so both end in the
    // replacement character EF BF BD.
    const Case cases[] = {
        {"text/html;%20charset%3DISO-8859-1", "caf\xC3\xA9", 0},
        {"text/html;%20charset%3D%22iso-8859-1%22", "caf\xC3\xA9", 0},
        {"text/html;%20CHARSET%3D%20'latin1'%20", "caf\xC3\xA9", 0},
        {"text/html;%20charset%3DISO-8859-1;%20format%3Dflowed", "caf\xC3\xA9", 0},
        {"text/html;%20charset%3Dx-unknown-set", "caf\xEF\xBF\xBD", 1},  // UTF-8: the lone byte is replaced
        {"text/html", "caf\xEF\xBF\xBD", 0},
    };
    for (const Case& c : cases)
    {
        VexraEngine::WWW* www = Get(s_Server->Url(std::string("/charset?type=") + c.type));
        // Starts after the download, so only messages from reading the results are counted.
        LogCapture log;
        EXPECT_TRUE(www->get_error().IsNull()) << Utf8Of(www->get_error());
        EXPECT_EQ(Utf8Of(www->DecodedText()), c.text) << c.type;
        EXPECT_EQ(static_cast<int>(log.Count()), c.logs) << c.type;
        // The raw bytes stay as they were sent, whatever charset the text was decoded with.
        EXPECT_EQ(Bytes(www->get_bytes()), "caf\xE9");
        www->Dispose();
    }
    VexraEngine::WWW* utf8 = Get(s_Server->Url("/utf8"));
    EXPECT_EQ(Utf8Of(utf8->DecodedText()), "caf\xC3\xA9");
    EXPECT_EQ(utf8->ResponseEncoding(), cv::Encoding::UTF8());
    utf8->Dispose();
}

TEST_F(WWWResponseTest, RepeatedResponseHeadersJoinAndReadsBeforeTheEndRaise)
{
    VexraEngine::WWW* www = Get(s_Server->Url("/cookies"));
    auto* headers = www->ParsedHeaders();
    EXPECT_EQ(Utf8Of(VexraEngine::WWW::FindHeader(headers, Text("set-cookie"))), "a=1, b=2");
    EXPECT_EQ(Utf8Of(VexraEngine::WWW::FindHeader(headers, Text("STATUS"))), "HTTP/1.1 200 OK");
    www->Dispose();

    // Created without Done, so the stall route keeps it unfinished while the getters are tried.
    VexraEngine::WWW* running = VexraEngine::WWW::Create(cv::Str(s_Server->Url("/stall").c_str()));
    EXPECT_THROW(running->ParsedHeaders(), VexraEngine::VexraException*);
    EXPECT_THROW(running->DecodedText(), VexraEngine::VexraException*);
    EXPECT_TRUE(running->get_error().IsNull()) << "error may be read at any time";
    // Must not raise before the end, unlike the two reads above; its result does not matter here.
    running->get_bytes();
    // Disposes a download that is still under way, where the other tests here dispose finished
    // ones.
    running->Dispose();
}

TEST_F(WWWResponseTest, FormAndRawPostsReachTheServer)
{
    WebForm* form = WebForm::Create();
    form->AppendTextField(Text("who"), Text("a b&c"));
    VexraEngine::WWW* encoded = Done(VexraEngine::WWW::Create(cv::Str(s_Server->Url("/echo").c_str()), form));
    // The server reads the value as it was escaped: the space as a plus and the ampersand as %26,
    // which keeps it from ending the field.
    EXPECT_EQ(Utf8Of(encoded->DecodedText()), "POST|application/x-www-form-urlencoded|who=a+b%26c");

    // The same form is used again, so the text field sent URL-encoded a moment ago now travels as
    // a part beside the file.
    form->AppendFileField(Text("up"), ByteArray("BYTES"), Text("up.bin"), Text("application/x-test"));
    VexraEngine::WWW* multipart = Done(VexraEngine::WWW::Create(cv::Str(s_Server->Url("/echo").c_str()), form));
    const std::string boundary = Bytes(form->m_Boundary);
    // "up" comes before "who" by the server's name order although it was added later. The text
    // part has no file name, hence the empty place before its type, and its value arrives
    // unescaped.
    EXPECT_EQ(Utf8Of(multipart->DecodedText()), "POST|multipart/form-data; boundary=\"" + boundary +
                                                  "\"|up=BYTES(up.bin,application/x-test);who=a b&c(,text/plain; charset=\"utf-8\");");

    auto* headers = cv::New<cv::Dictionary<cv::Str, cv::Str>>();
    headers->set_Item(Text("Content-Type"), Text("application/json"));
    // The Content-Type from the dictionary is the one the server sees, and the seven bytes of the
    // body go out as they are, without form encoding.
    VexraEngine::WWW* raw = Done(VexraEngine::WWW::Create(cv::Str(s_Server->Url("/echo").c_str()), ByteArray("{\"k\":1}"), headers));
    EXPECT_EQ(Utf8Of(raw->DecodedText()), "POST|application/json|{\"k\":1}");
    encoded->Dispose();
    multipart->Dispose();
    raw->Dispose();
}

TEST_F(WWWResponseTest, HostileResponsesEndWithAnErrorText)
{
    struct Case
    {
        const char* what;
        std::function<void(const RawPeer::Send&)> answer;
    };
    // Each answer writes its bytes straight to the connection, because a proper server library
    // would not produce such responses.
    const Case cases[] = {
        {"truncated headers", [](const RawPeer::Send& send) { send("HTTP/1.1 200 OK\r\nContent-Type: text/pl"); }},
        {"a 10 MB header block",
         [](const RawPeer::Send& send) {
             send("HTTP/1.1 200 OK\r\n");
             const std::string line = "X-Filler: " + std::string(1000, 'f') + "\r\n";
             std::string block;
             // Each line is 10 + 1000 + 2 = 1012 bytes, so the loop stops after 10362 lines, just
             // above 10 MB. No blank line follows, so the header block never ends properly.
             while (block.size() < (10u << 20))
                 block += line;
             send(block);
         }},
        {"a header line without an end", [](const RawPeer::Send& send) { send("HTTP/1.1 200 OK\r\nX-Long: " + std::string(1u << 20, 'v')); }},
        {"a broken chunked body",
         [](const RawPeer::Send& send) {
             // The first chunk is correct, five bytes of "hello"; the next size line is not
             // hexadecimal, so the failure comes after part of the body has arrived.
             send("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n5\r\nhello\r\nZZ-not-a-size\r\n");
         }},
    };
    for (const Case& c : cases)
    {
        // A fresh peer for each case, alive until the end of the loop body and so for the whole
        // download.
        RawPeer peer(c.answer);
        LogCapture log;
        // Get returns only once the download has ended, so each case also shows that a broken
        // response does not keep it waiting for good.
        VexraEngine::WWW* www = Get(peer.Url("/hostile"));
        EXPECT_FALSE(www->get_error().IsNull()) << c.what << " [" << Utf8Of(www->get_responseHeadersString()) << "] [" << Bytes(www->get_bytes()) << "]";
        EXPECT_FALSE(Utf8Of(www->get_error()).empty()) << c.what;
        // The header text that did arrive parses within its own bounds.
        const cv::Str lines = www->get_responseHeadersString();
        // The header text may be null after a failure, and ParseHeaderLines raises on null, so it
        // is checked first.
        if (!lines.IsNull())
            VexraEngine::WWW::ParseHeaderLines(lines);
        // Decoding what is left of the body must not raise either; the text itself is not
        // compared.
        www->DecodedText();
        www->Dispose();
    }
}
}  // namespace
