// The loopback server's fixture answers from text: the values in wire form, elements and cuts, the
// answer sequences a code's requests get in turn, and a clean error naming the file and line for
// text that is no fixture.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "Game/Common/Tests/ServerReplyWriter.h"
#include "Game/Server/Tests/AnswerFixture.h"
#include "Game/Server/Tests/LoopbackGameServer.h"

namespace
{
using GameTests::ParseAnswerFixture;
using GameTests::ReplyWriter;

// The expected bytes come from the same writer the parser uses, so this checks how lines map to
// writer calls and where the cut falls, not the wire encoding itself.
TEST(AnswerFixtureTest, ValuesElementsAndCutsInWireForm)
{
    // Comment and blank lines write nothing, indentation is trimmed away, and a bare "text" writes
    // an empty text instead of being refused.
    const GameTests::FixtureResult answer =
        ParseAnswerFixture("# a comment\n\nint -3\nlong 9000000000000001\npart\n  text two words\n  text\n  float 1.5\nend\ncut 2\n",
                           "f.txt");
    ASSERT_TRUE(answer.ok) << answer.error;
    ReplyWriter expected;
    expected.Int32(-3).Int64(9000000000000001).BeginPart().Text("two words").Text("").Single(1.5f).EndPart();
    const std::string whole = expected.Get();
    // The cut is applied to the finished bytes, after the part is closed: the part's length prefix
    // still counts the two bytes that are gone, which is what makes the answer look truncated.
    EXPECT_EQ(answer.payload, whole.substr(0, whole.size() - 2));
}

// Each text breaks one rule, and the whole error is compared. The line number counts raw lines,
// comments and blank ones included.
TEST(AnswerFixtureTest, TextThatIsNoFixtureNamesTheFileAndLine)
{
    const struct
    {
        const char* text;
        const char* error;
    } cases[] = {
        {"int 1\nint abc\n", "f.txt:2: not a 32-bit integer: 'abc'"},
        {"int 3000000000\n", "f.txt:1: not a 32-bit integer: '3000000000'"},
        {"long 99999999999999999999\n", "f.txt:1: not a 64-bit integer: '99999999999999999999'"},
        {"float x\n", "f.txt:1: not a number: 'x'"},
        {"part\nint 1\n", "f.txt:2: a part is not closed"},
        {"end\n", "f.txt:1: 'end' without a part"},
        {"int 1\ncut 5\n", "f.txt:2: 'cut' removes more than the answer holds"},
        {"bool 1\n", "f.txt:1: unknown value kind 'bool'"},
        // Answer sequences: each answer is whole before the next starts.
        {"int 1\nnext\n", "f.txt:2: 'next' with no answer after it"},
        {"int 1\nnext\n# nothing more\n\n", "f.txt:2: 'next' with no answer after it"},
        {"part\nint 1\nnext\nend\n", "f.txt:3: 'next' inside a part"},
        {"int 1\ncut 5\nnext\nint 2\n", "f.txt:3: 'cut' removes more than the answer holds"},
        {"int 1\nnext\nint 2\ncut 5\n", "f.txt:4: 'cut' removes more than the answer holds"},
        {"int 1\nnext 2\nint 2\n", "f.txt:2: 'next' takes no value"},
    };
    // The parser returns at its first error, so a text with two faults would only ever report the
    // earlier one; keep one fault per case.
    for (const auto& c : cases)
    {
        const GameTests::FixtureResult answer = ParseAnswerFixture(c.text, "f.txt");
        EXPECT_FALSE(answer.ok) << c.text;
        EXPECT_EQ(answer.error, c.error) << c.text;
    }
    // A scenario file that cannot be opened gives a failed result, not an exception; its error
    // holds the path without a line number.
    EXPECT_FALSE(GameTests::LoadScenario("/nonexistent/scenario").ok);
}

// The sequence is checked twice: first in a single parsed text, then through scenario files on
// disk.
TEST(AnswerFixtureTest, NextStartsTheCodesFollowingAnswerEachWithItsOwnCut)
{
    // The cut belongs to the first answer alone: it is reset when "next" ends that answer, so the
    // 4-byte int loses one byte and the later answers stay whole.
    const GameTests::FixtureResult answer =
        ParseAnswerFixture("int 7\ncut 1\nnext\n# the second answer\npart\n  text b\nend\nnext\nnext\nlong 3\n", "f.txt");
    ASSERT_TRUE(answer.ok) << answer.error;
    ReplyWriter first, second, last;
    first.Int32(7);
    second.BeginPart().Text("b").EndPart();
    last.Int64(3);
    // An answer of no value between two "next" lines is an empty answer.
    const std::vector<std::string> expected = {first.Get().substr(0, 3), second.Get(), "", last.Get()};
    EXPECT_EQ(answer.answers, expected);
    // The single payload is a copy of the first answer, for callers such as the scenario's "push"
    // line that take just one.
    EXPECT_EQ(answer.payload, expected.front());

    // mkdtemp writes the folder's real name over the X characters, so the pattern has to be a
    // writable array and not a pointer to a literal.
    char pattern[] = "/tmp/scenario-sequence-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    // Each stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the scenario is loaded.
    std::ofstream(folder + "/two.txt") << "int 1\nnext\nint 2\n";
    std::ofstream(folder + "/one.txt") << "int 3\n";
    std::ofstream(folder + "/bad.txt") << "int 1\nnext\n";
    // The fixture names have no folder: the loader looks for them beside the scenario file, in
    // whatever precedes the last slash of its path.
    std::ofstream(folder + "/s.scenario") << "1400 two.txt\n1204 one.txt\n";
    std::ofstream(folder + "/bad.scenario") << "1204 one.txt\n1400 bad.txt\n";
    const GameTests::Scenario scenario = GameTests::LoadScenario(folder + "/s.scenario");
    ASSERT_TRUE(scenario.ok) << scenario.error;
    ReplyWriter one, two, three;
    one.Int32(1);
    two.Int32(2);
    three.Int32(3);
    // The map is ordered by code, so 1204 is listed first here although the scenario names 1400
    // first; each code keeps its own answers in file order.
    EXPECT_EQ(scenario.answers, (std::map<int32_t, std::vector<std::string>>{{1204, {three.Get()}},
                                                                             {1400, {one.Get(), two.Get()}}}));
    // A bad fixture fails the whole scenario with the fixture's file and line.
    const GameTests::Scenario bad = GameTests::LoadScenario(folder + "/bad.scenario");
    EXPECT_FALSE(bad.ok);
    EXPECT_EQ(bad.error, folder + "/bad.txt:2: 'next' with no answer after it");
    std::filesystem::remove_all(folder);
}

// The payloads of the server's answers to the codes, one request at a time over the socket, until
// one has no answer within the wait.
std::vector<std::string> AskInTurn(GameTests::LoopbackGameServer& server, const std::vector<int32_t>& codes,
                                   int32_t waitMs = 5000)
{
    std::vector<std::string> payloads;
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(server.Port()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
    {
        ::close(fd);
        // No connection gives an empty list, the same result as a first request that gets no
        // answer.
        return payloads;
    }
    // The microsecond field must stay below one million, hence the split: 5000 becomes 5 s and 0
    // us, 200 becomes 0 s and 200000 us. The limit applies to each recv call, not to a whole
    // reply.
    timeval wait{waitMs / 1000, (waitMs % 1000) * 1000};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
    // Reads exactly n bytes, since a stream socket may hand over a reply in pieces. A timeout, an
    // error or a closed connection gives an empty string, and the bytes already received are
    // discarded.
    const auto read = [fd](size_t n) {
        std::string bytes(n, '\0');
        for (size_t got = 0; got < n;)
        {
            const ssize_t r = ::recv(fd, bytes.data() + got, n - got, 0);
            if (r <= 0)
                return std::string();
            got += static_cast<size_t>(r);
        }
        return bytes;
    };
    int32_t rid = 0;
    for (const int32_t code : codes)
    {
        // The query is percent-encoded inside the "s" field: %3D is '=' and %26 is '&', so the
        // first request for 1400 carries code=1400&rid=1. The rid counts up from 1 on each
        // connection.
        const std::string frame =
            GameTests::Frame("s=code%3D" + std::to_string(code) + "%26rid%3D" + std::to_string(++rid));
        // MSG_NOSIGNAL turns a send to a closed connection into an error return; without it the
        // SIGPIPE would end the whole test process.
        if (::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(frame.size()))
            break;
        // The length is copied in the machine's own byte order. If it does not arrive, n stays 0,
        // the reply stays empty and the header check below ends the loop.
        const std::string length = read(4);
        int32_t n = 0;
        if (length.size() == 4)
            std::memcpy(&n, length.data(), 4);
        const std::string reply = n > 0 ? read(static_cast<size_t>(n)) : std::string();
        // The reply header: total, result, sequence, empty message, request code, empty extra.
        constexpr size_t kHeader = 24;
        // A reply of exactly the header's size is an answer with an empty payload and is kept as
        // ""; only a shorter one counts as no answer.
        if (reply.size() < kHeader)
            break;
        payloads.push_back(reply.substr(kHeader));
    }
    ::close(fd);
    return payloads;
}

TEST(AnswerFixtureTest, TheServerAnswersACodesRequestsInOrderAndRepeatsTheLast)
{
    GameTests::LoopbackGameServer server;
    server.SetAnswers(1400, {"use", "combine", "last"});
    server.SetPayload(1204, "units");
    // The requests for 1400 are the 1st, 3rd, 4th and 6th, and get "use", "combine", "last" and
    // "last" again; the 1204 requests between them do not advance that sequence. 1208 was given no
    // answer and still gets a reply, with an empty payload.
    EXPECT_EQ(AskInTurn(server, {1400, 1204, 1400, 1400, 1204, 1400, 1208}),
              (std::vector<std::string>{"use", "units", "combine", "last", "units", "last", ""}));
    // Setting the answers again starts the sequence again; a dropped request takes its turn.
    server.SetAnswers(1400, {"first", "second"});
    server.DropCode(1400);
    // This wait has to run out in full for the test to pass, so it is much shorter than the
    // default.
    EXPECT_TRUE(AskInTurn(server, {1400}, 200).empty());
    server.DropCode(1400, false);
    // The dropped request used up "first". The place in the sequence is held by the server and not
    // by the connection, since this is a new one.
    EXPECT_EQ(AskInTurn(server, {1400, 1400}), (std::vector<std::string>{"second", "second"}));
}

// A connection to the server that sends the requests of the codes, unanswered (the server drops
// them), and stays open until closed.
int SendUnanswered(GameTests::LoopbackGameServer& server, const std::vector<int32_t>& codes)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<uint16_t>(server.Port()));
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    for (const int32_t code : codes)
    {
        // The rid is the same in each frame because no reply is read back to be matched to its
        // request.
        const std::string frame = GameTests::Frame("s=code%3D" + std::to_string(code) + "%26rid%3D1");
        EXPECT_EQ(::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL), static_cast<ssize_t>(frame.size()));
    }
    // The caller owns the socket and must close it: the server stays with this connection, and
    // reads no other, until then.
    return fd;
}

std::vector<int32_t> SeenCodes(GameTests::LoopbackGameServer& server)
{
    std::vector<int32_t> codes;
    for (const GameTests::SeenFrame& frame : server.Seen())
        codes.push_back(frame.Int("code"));
    return codes;
}

// The server reads one connection at a time, so a request sent on a newer connection, or on one
// its client already closed, waits unread until the older connection ends: the read-up wait
// holds until every byte sent before it is read, the requests of a closed connection too.
TEST(AnswerFixtureTest, TheReadUpWaitHoldsUntilEveryRequestSentIsRead)
{
    GameTests::LoopbackGameServer server;
    // Dropping is set before anything is sent, so no request gets an answer that these clients
    // would leave unread.
    server.SetMode(GameTests::LoopbackGameServer::Mode::Drop);
    const int first = SendUnanswered(server, {1001, 1302});
    ASSERT_TRUE(server.WaitUntilRead(10000));
    EXPECT_EQ(SeenCodes(server), (std::vector<int32_t>{1001, 1302}));

    // A second connection sends and closes while the first is still served: its request cannot
    // be read, so the wait gives up (the first connection is never closed in it).
    ::close(SendUnanswered(server, {1303}));
    const int third = SendUnanswered(server, {1105});
    // The wait is expected to fail here, so its limit is short; the waits that should succeed get
    // a generous 10000 and return as soon as everything is read.
    EXPECT_FALSE(server.WaitUntilRead(50));
    EXPECT_EQ(SeenCodes(server), (std::vector<int32_t>{1001, 1302}));

    // Once the first ends, the wait holds until the closed connection's request and the open
    // third one's are read, in the order they were sent.
    ::close(first);
    ASSERT_TRUE(server.WaitUntilRead(10000));
    EXPECT_EQ(SeenCodes(server), (std::vector<int32_t>{1001, 1302, 1303, 1105}));
    ::close(third);
    ASSERT_TRUE(server.WaitUntilRead(10000));
    // The second connection counts too, although its client had closed it before the server got to
    // it.
    EXPECT_EQ(server.Connections(), 3);
}

TEST(AnswerFixtureTest, ScenarioFaultLines)
{
    char pattern[] = "/tmp/scenario-faults-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    const auto write = [&](const std::string& text) {
        std::ofstream(folder + "/s.scenario") << text;
        return GameTests::LoadScenario(folder + "/s.scenario");
    };
    const GameTests::Scenario faults =
        write("# faults\nfault 1105 result 10003\nfault 1302 drop\nfault 1102 delay 3\nfault 1309 delay 60000\n");
    ASSERT_TRUE(faults.ok) << faults.error;
    EXPECT_EQ(faults.results, (std::map<int32_t, int32_t>{{1105, 10003}}));
    EXPECT_EQ(faults.dropped, std::vector<int32_t>{1302});
    // 60000 is the longest delay accepted; 60001 and 0 are among the refused lines below.
    EXPECT_EQ(faults.delays, (std::map<int32_t, int32_t>{{1102, 3}, {1309, 60000}}));
    // Fault lines are enough for a valid scenario; no code needs a fixture.
    EXPECT_TRUE(faults.answers.empty());
    const char* refused[] = {"fault 1105\n", "fault 1105 result\n", "fault 1105 result x\n", "fault x drop\n",
                             "fault 1105 drop 3\n", "fault 1105 delay\n", "fault 1105 delay 0\n",
                             "fault 1105 delay 60001\n", "fault 1105 delay x\n", "fault 1105 wait 3\n"};
    for (const char* text : refused)
    {
        const GameTests::Scenario scenario = write(text);
        EXPECT_FALSE(scenario.ok) << text;
        EXPECT_EQ(scenario.error, folder + "/s.scenario:1: expected 'fault CODE drop', 'fault CODE result N' or "
                                           "'fault CODE delay MS' (1 to 60000)")
            << text;
    }
    // The server going silent after a code's answer.
    const GameTests::Scenario silent = write("fault after 1302 drop\n");
    ASSERT_TRUE(silent.ok) << silent.error;
    // "after" is matched before the general fault form, which would otherwise try to read it as a
    // request code.
    EXPECT_EQ(silent.dropAllAfter, 1302);
    for (const char* text : {"fault after drop\n", "fault after x drop\n", "fault after 1302\n", "fault after 1302 drop 2\n"})
    {
        const GameTests::Scenario scenario = write(text);
        EXPECT_FALSE(scenario.ok) << text;
        EXPECT_EQ(scenario.error, folder + "/s.scenario:1: expected 'fault after CODE drop'") << text;
    }
    std::filesystem::remove_all(folder);
}

TEST(AnswerFixtureTest, ScenarioAccountServerLines)
{
    char pattern[] = "/tmp/scenario-account-XXXXXX";
    const std::string folder = mkdtemp(pattern);
    // The spaces and newline around the object are there to be trimmed: the account answer is
    // stored without them, while text and content bodies are stored exactly as read.
    std::ofstream(folder + "/login.json") << "  {\"token\":\"t\"}\n";
    // Valid JSON but not an object, so it is refused as an account answer and accepted as a
    // content file.
    std::ofstream(folder + "/list.json") << "[1]";
    std::ofstream(folder + "/doc.txt") << "any text";
    const auto write = [&](const std::string& text) {
        std::ofstream(folder + "/s.scenario") << text;
        return GameTests::LoadScenario(folder + "/s.scenario");
    };
    const GameTests::Scenario account =
        write("account 101 login.json\ntext version doc.txt\nfault account 102 result 10003\n"
              "fault text terms status 404\nfault text notes stall\n");
    ASSERT_TRUE(account.ok) << account.error;
    EXPECT_EQ(account.accountAnswers, (std::map<int32_t, std::string>{{101, "{\"token\":\"t\"}"}}));
    EXPECT_EQ(account.texts, (std::map<std::string, std::string>{{"version", "any text"}}));
    EXPECT_EQ(account.accountResults, (std::map<int32_t, int32_t>{{102, 10003}}));
    EXPECT_EQ(account.textStatus, (std::map<std::string, int32_t>{{"terms", 404}}));
    EXPECT_EQ(account.stalledTexts, std::vector<std::string>{"notes"});
    const GameTests::Scenario content = write("content notices/notice_list_en.json list.json\ncontent a/b.c-d_e doc.txt\n");
    ASSERT_TRUE(content.ok) << content.error;
    EXPECT_EQ(content.contents, (std::map<std::string, std::string>{{"notices/notice_list_en.json", "[1]"},
                                                                     {"a/b.c-d_e", "any text"}}));
    // The game's requests over HTTP: a path's whole answer, its wrappers and faults, the signing value.
    const GameTests::Scenario web = write("signing value-1\nweb api doc.txt\nweb z/packed doc.txt gzip 3\n"
                                          "fault web api status 503\nfault web slow stall\nfault web big bomb\n");
    ASSERT_TRUE(web.ok) << web.error;
    EXPECT_EQ(web.signingValue, "value-1");
    // Two entries come from "web" lines and two from fault lines alone: a fault on a path without
    // an answer creates one with an empty body.
    ASSERT_EQ(web.webAnswers.size(), 4u);
    const auto& api = web.webAnswers.at("api");
    // The fault line changes just the status; the body set by the earlier "web" line stays.
    EXPECT_EQ(std::make_tuple(api.body, api.gzipLayers, api.status, api.stall, api.bomb),
              std::make_tuple(std::string("any text"), 0, 503, false, false));
    const auto& packed = web.webAnswers.at("z/packed");
    EXPECT_EQ(std::make_tuple(packed.body, packed.gzipLayers, packed.status), std::make_tuple(std::string("any text"), 3, 200));
    EXPECT_TRUE(web.webAnswers.at("slow").stall);
    EXPECT_TRUE(web.webAnswers.at("big").bomb);
    static constexpr const char* kWebForm =
        "expected 'web PATH FILE [gzip 1-64]' (PATH: segments of letters, digits and \"_.-\" joined by '/')";
    static constexpr const char* kWebFault =
        "expected 'fault web PATH status 400-599', 'fault web PATH stall' or 'fault web PATH bomb'";
    static constexpr const char* kContentForm =
        "expected 'content PATH FILE' (PATH: segments of letters, digits and \"_.-\" joined by '/')";
    const struct
    {
        const char* line;
        // What follows the scenario's path and line number. A file is named as the scenario line
        // wrote it, without the folder.
        const char* why;
    } refused[] = {
        {"account 1001 login.json\n", "expected 'account 101|102 FILE' or 'text KEY FILE'"},
        {"account 101\n", "expected 'account 101|102 FILE' or 'text KEY FILE'"},
        {"text ../up doc.txt\n", "expected 'account 101|102 FILE' or 'text KEY FILE'"},
        {"account 101 list.json\n", "list.json is not a JSON object"},
        {"text version missing.txt\n", "missing.txt cannot be read"},
        {"fault text terms status 200\n", "expected 'fault account 101|102 result N', 'fault text KEY status 400-599' or 'fault text KEY stall'"},
        {"fault text terms stall 3\n", "expected 'fault account 101|102 result N', 'fault text KEY status 400-599' or 'fault text KEY stall'"},
        {"content ../list.json list.json\n", kContentForm},
        {"content notices/../x list.json\n", kContentForm},
        {"content notices//x list.json\n", kContentForm},
        {"content /notices/x list.json\n", kContentForm},
        {"content notices/x/ list.json\n", kContentForm},
        {"content notices/a b list.json\n", kContentForm},
        {"content notices/x.json\n", kContentForm},
        {"content notices/x.json missing.json\n", "missing.json cannot be read"},
        {"web ../api doc.txt\n", kWebForm},
        {"web api\n", kWebForm},
        {"web api doc.txt gzip 0\n", kWebForm},
        {"web api doc.txt gzip 65\n", kWebForm},
        {"web api doc.txt zip 2\n", kWebForm},
        {"web api doc.txt gzip 2 more\n", kWebForm},
        {"web api missing.txt\n", "missing.txt cannot be read"},
        {"fault web api status 200\n", kWebFault},
        {"fault web api stall 3\n", kWebFault},
        {"fault web a//b bomb\n", kWebFault},
        {"fault web api drop\n", kWebFault},
        {"signing\n", "expected 'signing VALUE' (one word)"},
        {"signing a b\n", "expected 'signing VALUE' (one word)"},
        {"fault account 1105 result 3\n", "expected 'fault account 101|102 result N', 'fault text KEY status 400-599' or 'fault text KEY stall'"},
    };
    // Near misses worth keeping: "notices/a b" splits at the space and so has a word too many,
    // "notices/x/" ends in an empty segment, and gzip 0 and 65 lie just outside 1 to 64.
    for (const auto& c : refused)
    {
        const GameTests::Scenario scenario = write(c.line);
        EXPECT_FALSE(scenario.ok) << c.line;
        EXPECT_EQ(scenario.error, folder + "/s.scenario:1: " + c.why) << c.line;
    }
    std::filesystem::remove_all(folder);
}
}  // namespace
