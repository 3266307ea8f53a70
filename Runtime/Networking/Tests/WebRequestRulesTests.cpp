// The request's rules without a network: headers, redirects, status, result texts, handlers and
// the operation's progress.
#include <gtest/gtest.h>

#include <string>

#include "Runtime/Core/Startup/LogCapture.h"
#include "Runtime/Networking/VexraWebRequest.h"

// Checks the rules that need no connection: which headers are accepted and how they are merged,
// how redirects and status codes are judged, what the error codes turn into, and how handlers
// report progress. Most tests walk a table of inputs and results through a helper, and build new
// state for each row where state is kept. The last two create real requests, so they start the
// module first, and they count references and live requests to show who keeps whom alive.
TEST(HeaderHelper, SetRequestHeaderChecksNameThenValueThenReservedNames)
{
    // Result 32 refuses the name, 33 the value and 34 a reserved name. Parentheses are refused in
    // a plain value but accepted inside a quoted one, where a backslash keeps a quote from closing
    // it. A line break passes only as CR LF followed by a space or tab. Reserved names match in
    // any case, and Sec- and Proxy- are reserved as prefixes.
    const struct
    {
        const char* name;
        const char* value;
        int32_t result;
    } cases[] = {
        {"X-Good", "plain value", 0},
        {"", "v", 32},
        {"Bad Name", "v", 32},
        {"Caf\xc3\xa9", "v", 32},
        {"Tab\tName", "v", 32},
        {"Del\x7f", "v", 32},
        {"A(", "v", 32}, {"A)", "v", 32}, {"A<", "v", 32}, {"A>", "v", 32}, {"A@", "v", 32}, {"A,", "v", 32},
        {"A;", "v", 32}, {"A:", "v", 32}, {"A\\", "v", 32}, {"A\"", "v", 32}, {"A/", "v", 32}, {"A[", "v", 32},
        {"A]", "v", 32}, {"A?", "v", 32}, {"A=", "v", 32}, {"A{", "v", 32}, {"A}", "v", 32},
        {"X-Note", "a (comment)", 33},
        {"X-Note", "\"a (quoted)\"", 0},
        {"X-Note", "\"open", 33},
        {"X-Note", "\"esc \\\" aped\"", 0},
        {"X-Note", "back\\slash", 33},
        {"X-Note", "line\r\n folded", 0},
        {"X-Note", "line\r\n\tfolded", 0},
        {"X-Note", "lone\rcr", 33},
        {"X-Note", "lone\nlf", 33},
        {"X-Note", "crlf\r\nnospace", 33},
        {"X-Note", "a\tb", 33},
        {"X-Note", "caf\xc3\xa9", 33},
        {"X-Note", "close)", 33},
        {"X-Note", "", 0},
        {"Sec-Fetch-Mode", "v", 34}, {"sEC-x", "v", 34}, {"PROXY-Authorization", "v", 34}, {"proxy-x", "v", 34},
        {"host", "v", 34}, {"Accept-Charset", "v", 34}, {"ACCESS-CONTROL-REQUEST-HEADERS", "v", 34},
        {"Access-Control-Request-Method", "v", 34}, {"Connection", "v", 34}, {"content-length", "v", 34},
        {"Date", "v", 34}, {"dnt", "v", 34}, {"Expect", "v", 34}, {"Keep-Alive", "v", 34}, {"Origin", "v", 34},
        {"Referer", "v", 34}, {"te", "v", 34}, {"Trailer", "v", 34}, {"Transfer-Encoding", "v", 34},
        {"Upgrade", "v", 34}, {"Via", "v", 34}, {"x-vexra-version", "v", 34},
        // the name is checked before the value, the value before the reserved names
        {"Bad Name", "a (b)", 32},
        {"Host", "a (b)", 33},
    };
    for (const auto& c : cases)
    {
        // A new map for each row, so its size tells whether this one header was stored.
        HeaderMap headers;
        EXPECT_EQ(c.result, HeaderHelper::SetRequestHeader(headers, c.name, c.value, true)) << c.name << " = " << c.value;
        // A refused header must leave nothing behind, while an accepted one is stored even when
        // its value is empty.
        EXPECT_EQ(c.result == 0 ? 1u : 0u, headers.size()) << c.name;
    }
}

TEST(HeaderHelper, MergingKeepsTheFirstSpellingAndFormattingIgnoresCase)
{
    HeaderMap headers;
    // With false as the last argument a repeated name is joined to the value already held. The
    // order b, A, B shows both the joining and the sorting.
    HeaderHelper::AddHeader(headers, "b", "2", false);
    HeaderHelper::AddHeader(headers, "A", "1", false);
    HeaderHelper::AddHeader(headers, "B", "3", false);
    // B joins b as "2,3" under the spelling that came first, and A is written before b although it
    // was added later.
    EXPECT_EQ("A: 1\r\nb: 2,3\r\n", std::string(HeaderHelper::FormatHeaders(headers).c_str()));
    // With true the old value is replaced, but the entry keeps its first spelling: the later
    // output still says A.
    HeaderHelper::AddHeader(headers, "a", "replaced", true);
    // An ASSERT, because the next line dereferences the result, and a name that is not held gives
    // null.
    ASSERT_NE(nullptr, HeaderHelper::GetHeader(headers, "a"));
    EXPECT_STREQ("replaced", HeaderHelper::GetHeader(headers, "A")->c_str());
    EXPECT_EQ(nullptr, HeaderHelper::GetHeader(headers, "C"));

    // A folded value is accepted and goes out as one line.
    EXPECT_EQ(0, HeaderHelper::SetRequestHeader(headers, "X-Fold", "one\r\n   two", true));
    // The order ignores case: by plain byte values X-Fold would come before b. The line break and
    // its three blanks have become one space.
    EXPECT_EQ("A: replaced\r\nb: 2,3\r\nX-Fold: one two\r\n", std::string(HeaderHelper::FormatHeaders(headers).c_str()));
}

// The parser takes a raw header block and is checked through FormatHeaders, so the expected texts
// are in sorted, normalised form.
TEST(HeaderHelper, ParseHeadersSkipsTheStatusLineAndMergesRepeats)
{
    // A line without a colon is dropped, which also removes the status line. The first colon
    // divides name and value, so the colons in a URL survive. Blanks before a value are removed,
    // but those after it, or between the name and the colon, stay. A repeat is joined as "a,b",
    // but a repeat with no value leaves the header empty.
    const struct
    {
        const char* text;
        const char* formatted;
    } cases[] = {
        {"", ""},
        {" \r\n\t ", ""},
        {"HTTP/1.1 200 OK\r\nX-A: a\r\nX-A: b\r\n", "X-A: a,b\r\n"},
        {"X-A: a\r\nX-A:\r\n", "X-A: \r\n"},
        {"X-A:   lead and trail  \n\nNoColon\r\r\nY:v", "X-A: lead and trail  \r\nY: v\r\n"},
        {"Name With Space : v\r\n", "Name With Space : v\r\n"},
        {"Location: http://h/x?a=b:c\r\n", "Location: http://h/x?a=b:c\r\n"},
    };
    for (const auto& c : cases)
    {
        HeaderMap headers;
        HeaderHelper::ParseHeaders(headers, c.text);
        EXPECT_EQ(std::string(c.formatted), std::string(HeaderHelper::FormatHeaders(headers).c_str())) << c.text;
    }
}

TEST(RedirectHelper, LimitsAndCounting)
{
    RedirectHelper helper;
    EXPECT_EQ(32, helper.GetRedirectLimit());
    // The highest limit accepted is 128. A refused value returns 29 and leaves the limit in force
    // as it was, here 32.
    EXPECT_EQ(29, helper.SetRedirectLimit(129));
    EXPECT_EQ(32, helper.GetRedirectLimit());
    EXPECT_EQ(0, helper.SetRedirectLimit(128));
    // A negative limit is accepted, is stored as -1 and means that there is no limit, which the
    // 200 redirects below confirm.
    EXPECT_EQ(0, helper.SetRedirectLimit(-5));
    EXPECT_EQ(-1, helper.GetRedirectLimit());
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(0, helper.OnRedirectResponse(302));
    // A limit that the redirects already followed exceed is refused too, although 100 would be
    // fine for a new helper.
    EXPECT_EQ(29, helper.SetRedirectLimit(100));   // below the 200 followed

    RedirectHelper byDefault;
    const int64_t followed[] = {300, 301, 302, 303, 305, 307, 308};
    // The index modulo 7 goes round the seven codes, so the 32 allowed redirects use each of them
    // at least four times.
    for (int i = 0; i < 32; ++i)
        ASSERT_EQ(0, byDefault.OnRedirectResponse(followed[i % 7]));
    // Tried when the limit is already used up: a counted redirect would give 18 here, so the
    // result 0 shows that these codes are left out of the count.
    EXPECT_EQ(0, byDefault.OnRedirectResponse(304));   // final, not counted
    EXPECT_EQ(0, byDefault.OnRedirectResponse(306));
    EXPECT_EQ(0, byDefault.OnRedirectResponse(200));
    EXPECT_EQ(32u, byDefault.GetRedirectsFollowed());
    EXPECT_EQ(18, byDefault.OnRedirectResponse(302));   // the 33rd

    RedirectHelper none;
    // Zero is a valid limit and differs from a negative one: the very first redirect is refused.
    EXPECT_EQ(0, none.SetRedirectLimit(0));
    EXPECT_EQ(18, none.OnRedirectResponse(307));

    const struct
    {
        int64_t code;
        bool toGet;
        // Not simply the opposite of toGet: for 300 both are false, so the method stays and the
        // body is not kept.
        bool keepsBody;
    } methods[] = {{301, true, false}, {302, true, false}, {303, true, false}, {307, false, true}, {308, false, true}, {300, false, false}};
    for (const auto& m : methods)
    {
        EXPECT_EQ(m.toGet, RedirectHelper::ChangesMethodToGet(m.code)) << m.code;
        EXPECT_EQ(m.keepsBody, RedirectHelper::KeepsBody(m.code)) << m.code;
    }
}

TEST(StatusHelper, FinalRedirectAndHttpError)
{
    // No row is both final and a redirect, and the 1xx rows are neither, since another response
    // follows them. Code -1 counts as final without being an HTTP error. Of the 3xx codes here,
    // 304, 306, 309 and 399 are final, and errors begin at 400.
    const struct
    {
        int64_t code;
        bool final;
        bool redirect;
        bool httpError;
    } cases[] = {
        {-1, true, false, false},  {100, false, false, false}, {101, false, false, false}, {200, true, false, false},
        {300, false, true, false}, {301, false, true, false},  {304, true, false, false},  {306, true, false, false},
        {307, false, true, false}, {308, false, true, false},  {309, true, false, false},  {399, true, false, false},
        {400, true, false, true},  {404, true, false, true},   {500, true, false, true},
    };
    for (const auto& c : cases)
    {
        StatusHelper status;
        EXPECT_EQ(0, status.SetResponseCode(c.code));
        EXPECT_EQ(c.code, status.GetResponseCode());
        EXPECT_EQ(c.final, status.IsFinal()) << c.code;
        EXPECT_EQ(c.redirect, status.IsRedirect()) << c.code;
        EXPECT_EQ(c.httpError, status.IsHttpError()) << c.code;
    }
}

TEST(WebErrors, TextsOfTheErrorCodes)
{
    // A null text marks a code that has no message. Codes 1 and 39 lie just outside the first and
    // last codes listed with a text, 2 and 38.
    const struct
    {
        int32_t code;
        const char* text;
    } cases[] = {
        {0, nullptr},
        {1, nullptr},
        {2, "Unknown Error"},
        {13, "Out of memory"},
        {17, "Request aborted"},
        {22, "Failed to receive data"},
        {30, "Encountered invalid redirect (missing Location header?)"},
        {38, "No Internet Connection"},
        {39, nullptr},
        {-1, nullptr},
    };
    for (const auto& c : cases)
    {
        if (c.text == nullptr)
        {
            // The pointer itself is compared, so a caller has to expect null, not an empty string,
            // for such a code.
            EXPECT_EQ(nullptr, GetWebErrorString(c.code)) << c.code;
        }
        else
        {
            EXPECT_STREQ(c.text, GetWebErrorString(c.code)) << c.code;
        }
    }
}

TEST(WebErrors, PlatformCodesBecomeResultCodes)
{
    // Several platform codes may share one result: -1201 and -1206 both give 23, and -1000 and 305
    // both give 5. The code 12345 ends as 2, whose text is "Unknown Error".
    const struct
    {
        int64_t platform;
        int32_t result;
    } cases[] = {{-999, 17}, {-1000, 5}, {-1001, 14}, {-1002, 4}, {-1003, 7}, {-1004, 8}, {-1005, 2}, {-1011, 22},
                 {-1009, 38}, {-1201, 23}, {-1206, 23}, {300, 20}, {303, 32}, {305, 5}, {12345, 2}};
    // The mapping is a static function, so it can be checked without a transport or a connection.
    for (const auto& c : cases)
        EXPECT_EQ(c.result, TransportiPhone::ErrorCodeForPlatformCode(c.platform)) << c.platform;
}

TEST(DownloadHandlerBuffer, ProgressWithAndWithoutALength)
{
    DownloadHandlerBuffer* handler = VEXRA_NEW(DownloadHandlerBuffer, MemLabel::WebRequest)();
    EXPECT_EQ(0.0f, handler->GetProgress());
    const char bytes[100] = {};
    // The first block makes the capacity exactly 60. With no announced length, progress is
    // measured against the capacity.
    handler->ReceiveData(bytes, 60);
    EXPECT_EQ(1.0f, handler->GetProgress());           // size / capacity, both 60
    // Now 70 bytes no longer fit into 60, so the capacity becomes 120 and progress falls from 1 to
    // about 0.58. Callers cannot rely on it rising steadily while the length is unknown.
    handler->ReceiveData(bytes, 10);
    EXPECT_FLOAT_EQ(70.0f / 120.0f, handler->GetProgress());   // the capacity doubled: it jumps back
    handler->ReceiveContentLength(50);                 // below what is held: nothing changes
    EXPECT_FLOAT_EQ(70.0f / 120.0f, handler->GetProgress());
    // From here on the announced length is the measure: 70 of 140 bytes give 0.5, and the 70 bytes
    // that follow bring it to 1.
    handler->ReceiveContentLength(140);
    EXPECT_FLOAT_EQ(70.0f / 140.0f, handler->GetProgress());
    handler->ReceiveData(bytes, 70);
    EXPECT_EQ(1.0f, handler->GetProgress());
    EXPECT_EQ(140u, handler->GetDataSize());
    EXPECT_EQ(140u, handler->GetBytesReceived());
    // Progress of 1 does not mean done. That state comes with CompleteContent, even when all
    // announced bytes are there.
    EXPECT_FALSE(handler->IsDone());
    handler->CompleteContent();
    EXPECT_TRUE(handler->IsDone());
    handler->Release();
}

TEST(DownloadHandlerBuffer, AHugeAnnouncedLengthReservesLittleAndProgressStillRisesToOne)
{
    DownloadHandlerBuffer* handler = VEXRA_NEW(DownloadHandlerBuffer, MemLabel::WebRequest)();
    // The ull suffix is needed, since 10 << 30 does not fit into a 32-bit int.
    const uint64_t announced = 10ull << 30;
    handler->ReceiveContentLength(announced);
    // The reservation is capped, but the announced length is kept in full, because progress needs
    // the true value.
    EXPECT_EQ(DownloadHandlerBuffer::kMaxReservation, handler->GetCapacity());
    EXPECT_EQ(announced, handler->GetContentLength());
    const char bytes[10] = {};
    handler->ReceiveData(bytes, 10);
    // Measured against the announced length and not the smaller capacity, which would make ten
    // bytes look like far more than they are.
    EXPECT_FLOAT_EQ(static_cast<float>(10.0 / static_cast<double>(announced)), handler->GetProgress());

    DownloadHandlerBuffer* small = VEXRA_NEW(DownloadHandlerBuffer, MemLabel::WebRequest)();
    small->ReceiveContentLength(400);
    std::string chunk(100, 'x');
    for (int i = 1; i <= 4; ++i)
    {
        small->ReceiveData(chunk.data(), chunk.size());
        // Each block of 100 out of 400 adds a quarter: 0.25, 0.5, 0.75 and 1.
        EXPECT_FLOAT_EQ(i * 0.25f, small->GetProgress()) << i;
    }
    // A length below the cap is reserved exactly, so the four blocks cause no doubling.
    EXPECT_EQ(400u, small->GetCapacity());
    small->Release();
    handler->Release();
}

TEST(UploadHandlerRaw, ReadsCopiesAndProgress)
{
    // A null pointer with a length of 10 must behave like an empty body: the length is ignored and
    // nothing is read from the pointer.
    UploadHandlerRaw* none = VEXRA_NEW(UploadHandlerRaw, MemLabel::WebRequest)(nullptr, 10);
    UploadHandlerRaw* empty = VEXRA_NEW(UploadHandlerRaw, MemLabel::WebRequest)("x", 0);
    char buffer[16];
    for (UploadHandlerRaw* handler : {none, empty})
    {
        // With no body at all Read returns kNoData, while a body that has been read to its end
        // returns 0, as shown further down.
        EXPECT_EQ(UploadHandler::kNoData, handler->Read(buffer, 1, 16));
        // Nothing to send counts as fully sent, which also avoids dividing by a size of zero.
        EXPECT_EQ(1.0f, handler->GetProgress());
        EXPECT_EQ(0u, handler->GetRemaining());
        handler->Release();
    }

    char source[10] = {'0', '1', '2', '3', '4', '5', '6', '7', '8', '9'};
    UploadHandlerRaw* raw = VEXRA_NEW(UploadHandlerRaw, MemLabel::WebRequest)(source, 10);
    source[0] = 'X';   // the handler holds a copy
    EXPECT_EQ(0.0f, raw->GetProgress());
    // Size and count multiply to room for 16 bytes, but the result is the number of bytes copied,
    // 10, and not a number of elements.
    EXPECT_EQ(10u, raw->Read(buffer, 4, 4));
    EXPECT_EQ(0, std::memcmp(buffer, "0123456789", 10));
    EXPECT_EQ(0u, raw->Read(buffer, 4, 4));
    EXPECT_EQ(1.0f, raw->GetProgress());
    EXPECT_EQ(10u, raw->GetBytesSent());
    // Moves reading back to the start, so the same body can be sent again. Reading 3 of 10 bytes
    // then leaves 7 and gives a progress of 0.3.
    raw->Rewind();
    EXPECT_EQ(3u, raw->Read(buffer, 1, 3));
    EXPECT_EQ(7u, raw->GetRemaining());
    EXPECT_FLOAT_EQ(0.3f, raw->GetProgress());
    raw->Release();
}

namespace
{
// A handler whose progress a test sets.
class FixedDownload final : public DownloadHandler
{
public:
    // Reports the whole block as taken, because a smaller number would count as a handler that is
    // full.
    size_t ReceiveData(const void*, size_t length) override { return length; }
    void ReceiveContentLength(uint64_t) override {}
    void CompleteContent() override {}
    const uint8_t* GetData() const override { return nullptr; }
    uint64_t GetContentLength() const override { return 0; }
    uint64_t GetDataSize() const override { return 0; }
    float GetProgress() const override { return progress; }
    // Public, so that the test can set it directly and the operation's result depends on a known
    // number.
    float progress = 0.0f;
};
}  // namespace

TEST(VexraWebRequest, OperationProgressAndHandlerLifetimes)
{
    InitializeWebRequestModule();
    VexraWebRequest* request = CreateWebRequest();
    ASSERT_NE(nullptr, request);
    VexraWebRequestAsyncOperation* operation = VEXRA_NEW(VexraWebRequestAsyncOperation, MemLabel::WebRequest)(*request);
    // Without any handler there is nothing to measure, so the operation reports 0.
    EXPECT_EQ(0.0f, operation->GetProgress());

    FixedDownload* download = VEXRA_NEW(FixedDownload, MemLabel::WebRequest)();
    download->progress = 0.4f;
    request->SetDownloadHandler(download);
    // One reference belongs to the creator and one to the request.
    EXPECT_EQ(2, download->GetRefCount());
    download->Release();   // the request's reference keeps it
    EXPECT_EQ(1, download->GetRefCount());
    // With no upload handler the download's progress is passed on unchanged.
    EXPECT_FLOAT_EQ(0.4f, operation->GetProgress());

    const char body[4] = {1, 2, 3, 4};
    UploadHandlerRaw* upload = VEXRA_NEW(UploadHandlerRaw, MemLabel::WebRequest)(body, 4);
    request->SetUploadHandler(upload);
    upload->Release();
    char sink[4];
    // Reading all four bytes brings the upload's progress to 1. The operation then reports the
    // mean of both directions, (0.4 + 1) / 2 = 0.7.
    upload->Read(sink, 1, 4);
    EXPECT_FLOAT_EQ(0.7f, operation->GetProgress());

    // Taken while the request is alive, so the count must stay the same after the creator's
    // release and drop by one when the operation goes.
    const int32_t live = GetLiveWebRequestCount();
    request->Release();
    EXPECT_EQ(live, GetLiveWebRequestCount());   // the operation holds the request
    operation->Release();
    EXPECT_EQ(live - 1, GetLiveWebRequestCount());
}

TEST(VexraWebRequest, CreatingAfterTheModuleStoppedIsRefused)
{
    InitializeWebRequestModule();
    CleanupWebRequestModule();
    {
        // The inner scope ends the capture before the module starts again, so it covers the
        // refused creation alone.
        LogCapture log;
        EXPECT_EQ(nullptr, CreateWebRequest());
        // An ASSERT, since the lines below read the first message and need it to exist.
        ASSERT_EQ(1u, log.Count());
        EXPECT_EQ("Cannot create web request without initializing the system", log.Messages()[0].message);
        // Masked, because the mode may carry other bits beside the error bit.
        EXPECT_EQ(kLogModeError, log.Messages()[0].mode & kLogModeError);
    }
    // Starting again after a clean-up must work: the refusal lasts only while the module is
    // stopped.
    InitializeWebRequestModule();
    VexraWebRequest* request = CreateWebRequest();
    ASSERT_NE(nullptr, request);
    request->Release();
}
