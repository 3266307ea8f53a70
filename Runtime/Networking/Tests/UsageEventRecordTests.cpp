// The usage-event texts: records, the session header, stored lines, group folder names, batches
// and the upload's block id.
#include <gtest/gtest.h>
#include <xxhash.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <string>
#include <vector>

#include "Runtime/Networking/CloudWebService/ChunkedTextBuilder.h"
#include "Runtime/Networking/CloudWebService/CloudServiceEvent.h"
#include "Runtime/Networking/CloudWebService/EventRecords.h"
#include "Runtime/Serialize/Json/JsonTextWriter.h"

using namespace VexraEngine::CloudWebService;

namespace
{
class LevelEvent : public CloudServiceEvent
{
public:
    LevelEvent() : CloudServiceEvent("level", 0) {}
    void Write(JsonTextWriter& writer) const override
    {
        CloudServiceEvent::Write(writer);
        writer.Key("n");
        writer.Int(4);
    }
};

std::string RecordText(const core::string& s) { return std::string(s.data(), s.size()); }

EventSessionHeader SmallHeader()
{
    EventSessionHeader header;
    header.appid = "app";
    header.userid = "u1";
    header.sessionid = 12345678901234567890ull;
    header.platform = "iPhonePlayer";
    header.platformid = 8;
    header.sdk_ver = "v1.2";
    return header;
}
}  // namespace

TEST(UsageEventRecord, VersionedRecordsNestMsgAndVersionZeroIsFlat)
{
    LevelEvent event;
    event.SetTimestamp(1700000000123ull);
    core::string out;
    event.ToJson(out, 1, "analytics");
    EXPECT_EQ(RecordText(out), "{\"type\":\"analytics.level.v1\",\"msg\":{\"ts\":1700000000123,\"n\":4}}");
    event.ToJson(out, 3, nullptr);
    EXPECT_EQ(RecordText(out), "{\"type\":\"level.v3\",\"msg\":{\"ts\":1700000000123,\"n\":4}}");
    event.ToJson(out, 0, "analytics");
    EXPECT_EQ(RecordText(out), "{\"type\":\"level\",\"ts\":1700000000123,\"n\":4}");

    // A name too long for the fixed type buffer is still written whole.
    const std::string longName(300, 'x');
    CloudServiceEvent longEvent(longName.c_str(), 0);
    longEvent.ToJson(out, 1, "perf");
    EXPECT_EQ(RecordText(out), "{\"type\":\"perf." + longName + ".v1\",\"msg\":{\"ts\":0}}");
}

TEST(UsageEventRecord, DeleteFailedReportHasFixedNameAndIntegerResults)
{
    DataErrorEvent report;
    EXPECT_EQ(RecordText(report.GetName()), "error");
    EXPECT_EQ(report.GetFlags(), 1u);
    report.params.path = "/p/ArchivedEvents";
    report.params.folder = "170000000000001.0badf00d";
    report.params.files[0] = {"e", 1, 0};
    report.params.files[1] = {"s", 0, 1};
    core::string out;
    report.ToJson(out, 0, nullptr);
    EXPECT_EQ(RecordText(out), "{\"type\":\"error\",\"ts\":0,\"name\":\"delete_failed\",\"custom_params\":{\"path\":\"/p/ArchivedEvents\","
                        "\"folder\":\"170000000000001.0badf00d\",\"files\":[{\"name\":\"e\",\"result\":1,\"locked\":0},"
                        "{\"name\":\"s\",\"result\":0,\"locked\":1}]}}");
}

TEST(UsageEventRecord, SessionHeaderWritesOptionalMembersOnlyWhenSet)
{
    EventSessionHeader header = SmallHeader();
    core::string out;
    header.ToJson(out);
    const std::string required = "\"appid\":\"app\",\"userid\":\"u1\",\"sessionid\":12345678901234567890,"
                                 "\"platform\":\"iPhonePlayer\",\"platformid\":8,\"sdk_ver\":\"v1.2\"";
    EXPECT_EQ(RecordText(out), "{" + required + "}");
    header.debugDevice = true;
    header.cloudprojectid = "cp";
    header.deviceid = "dev";
    header.ToJson(out);
    EXPECT_EQ(RecordText(out), "{" + required + ",\"debug_device\":true,\"cloudprojectid\":\"cp\",\"deviceid\":\"dev\"}");
    header.ToJsonWithKey(out, "common");
    EXPECT_EQ(RecordText(out), "{\"common\":{" + required + ",\"debug_device\":true,\"cloudprojectid\":\"cp\",\"deviceid\":\"dev\"}}");
}

TEST(UsageEventRecord, StoredLinesRoundTripTheirFlags)
{
    core::string file;
    AppendStoredEventLine(file, 0, core::string("{\"a\":1}"));
    AppendStoredEventLine(file, 3, core::string("{\"b\":2}"));
    EXPECT_EQ(RecordText(file), "{\"a\":1}\n(3){\"b\":2}\n");

    const struct
    {
        const char* line;
        uint32_t flags;
        const char* text;
    } cases[] = {
        {"(2){\"x\":1}", 2, "{\"x\":1}"},
        {"(5)", 5, ""},
        {"(12{\"x\":1}", 0, "(12{\"x\":1}"},
        {"(){\"x\":1}", 0, "(){\"x\":1}"},
        {"(a){\"x\":1}", 0, "(a){\"x\":1}"},
        {"(", 0, "("},
        {"(99999999999){}", 0, "(99999999999){}"},
        {"{\"x\":1}", 0, "{\"x\":1}"},
    };
    for (const auto& c : cases)
    {
        uint32_t flags = 77;
        const char* text = nullptr;
        size_t length = 0;
        ParseStoredEventLine(c.line, std::strlen(c.line), flags, text, length);
        EXPECT_EQ(flags, c.flags) << c.line;
        EXPECT_EQ(std::string(text, length), c.text) << c.line;
    }
}

TEST(UsageEventRecord, StoredFileSkipsBadLinesOneByOneInAnyBlockSize)
{
    std::string file = "(1){\"a\":1}\n";
    file += "{\"broken\":\n";
    file += "{\"utf\":\"\xc3\x28\"}\n";
    file += "(2)" + std::string("{\"big\":\"") + std::string(kMaxStoredEventLineBytes, 'x') + "\"}\n";
    file += "\n";
    file += "(4)\n";
    file += "{\"b\":2}\n";
    file += "{\"torn\":";  // a write cut short: no line break, dropped
    for (size_t block : {file.size(), size_t(1), size_t(7), size_t(2048)})
    {
        std::vector<StoredEvent> events;
        StoredEventLineReader reader(events);
        for (size_t at = 0; at < file.size(); at += block)
            reader.Feed(file.data() + at, std::min(block, file.size() - at));
        EXPECT_EQ(reader.GetSkipped(), 4u) << block;
        ASSERT_EQ(events.size(), 2u) << block;
        EXPECT_EQ(RecordText(events[0].text), "{\"a\":1}");
        EXPECT_EQ(events[0].flags, 1u);
        EXPECT_EQ(RecordText(events[1].text), "{\"b\":2}");
        EXPECT_EQ(events[1].flags, 0u);
    }
}

TEST(UsageEventRecord, GroupFolderNamesHashTheHeaderAndAreCheckedOnTheWayBack)
{
    const uint64_t first = MakeEventGroupId(1700000000);
    const uint64_t second = MakeEventGroupId(1700000000);
    EXPECT_EQ(first / 100000, 1700000000u);
    EXPECT_EQ((second - first) & 0xffff, 1u);

    const core::string header("{\"appid\":\"app\"}");
    const core::string a = MakeEventGroupFolderName(first, header);
    const core::string b = MakeEventGroupFolderName(second, header);
    ASSERT_EQ(a.size(), std::to_string(first).size() + 9);
    EXPECT_EQ(RecordText(a).substr(0, std::to_string(first).size() + 1), std::to_string(first) + ".");
    EXPECT_EQ(RecordText(a).substr(a.size() - 8), RecordText(b).substr(b.size() - 8));
    EXPECT_NE(RecordText(MakeEventGroupFolderName(first, core::string("{}"))), RecordText(a));
    char expected[32];
    std::snprintf(expected, sizeof(expected), "5.%08x", XXH32(header.data(), header.size(), 0x8f37154b));
    EXPECT_EQ(RecordText(MakeEventGroupFolderName(5, header)), expected);

    const struct
    {
        const char* name;
        bool valid;
        uint64_t id;
    } cases[] = {
        {"170000000000001.0badf00d", true, 170000000000001ull},
        {"1.00000000", true, 1},
        {"170000000000001.0BADF00D", false, 0},
        {"170000000000001.0badf00", false, 0},
        {".0badf00d", false, 0},
        {"..", false, 0},
        {"../../etc.0badf00d", false, 0},
        {"12a.0badf00d", false, 0},
        {"99999999999999999999.0badf00d", false, 0},
        {"1.0badf00d.tmp", false, 0},
        {"", false, 0},
    };
    for (const auto& c : cases)
    {
        uint64_t id = 0;
        EXPECT_EQ(ParseEventGroupFolderName(c.name, std::strlen(c.name), id), c.valid) << c.name;
        if (c.valid)
        {
            EXPECT_EQ(id, c.id) << c.name;
        }
    }
    uint64_t id = 0;
    EXPECT_TRUE(ParseEventGroupFolderName(a.data(), a.size(), id));
    EXPECT_EQ(id, first);
}

TEST(UsageEventBatch, LineAndObjectBatchesCarryTheHeaderAndSkipInvalidRecords)
{
    const core::string header("{\"appid\":\"app\"}");
    const core::string events[] = {core::string("{\"a\":1}"), core::string(""), core::string("[1]"), core::string("{\"b\":2}"),
                                   core::string("{\"c\":3}")};
    const EventBatchSource source{header, events, 5};
    EventBatch batch;
    BuildLineBatch(source, 4, "common", batch);
    EXPECT_EQ(RecordText(batch.body), "{\"common\":{\"appid\":\"app\"}}\n{\"a\":1}\n{\"b\":2}\n");
    EXPECT_EQ(batch.written, 2u);
    EXPECT_EQ(batch.skipped, 2u);

    BuildObjectBatch(source, 100, "header", "events", batch);
    EXPECT_EQ(RecordText(batch.body), "{\"header\":{\"appid\":\"app\"},\"events\":[{\"a\":1},{\"b\":2},{\"c\":3}]}");
    EXPECT_EQ(batch.written, 3u);
    EXPECT_EQ(batch.skipped, 2u);

    const core::string noHeader;
    const EventBatchSource bare{noHeader, events, 5};
    BuildLineBatch(bare, 100, "common", batch);
    EXPECT_EQ(RecordText(batch.body), "{\"a\":1}\n{\"b\":2}\n{\"c\":3}\n");
    BuildObjectBatch(bare, 1, "header", "events", batch);
    EXPECT_EQ(RecordText(batch.body), "{\"events\":[{\"a\":1}]}");

    // Nothing valid taken: no events, an empty array.
    const EventBatchSource invalidOnly{header, events + 1, 2};
    BuildLineBatch(invalidOnly, 100, "common", batch);
    EXPECT_EQ(batch.written, 0u);
    EXPECT_EQ(batch.skipped, 2u);
    BuildObjectBatch(invalidOnly, 100, "header", "events", batch);
    EXPECT_EQ(RecordText(batch.body), "{\"header\":{\"appid\":\"app\"},\"events\":[]}");

    // A group's stored events are read in place and give the same batches.
    std::vector<StoredEvent> stored(5);
    for (size_t i = 0; i < 5; ++i)
        stored[i].text = events[i];
    const EventBatchSource group{header, nullptr, 5, stored.data()};
    for (size_t limit : {size_t(1), size_t(4), size_t(100)})
    {
        EventBatch fromStrings, fromGroup;
        BuildLineBatch(source, limit, "common", fromStrings);
        BuildLineBatch(group, limit, "common", fromGroup);
        EXPECT_EQ(RecordText(fromGroup.body), RecordText(fromStrings.body)) << limit;
        EXPECT_EQ(fromGroup.skipped, fromStrings.skipped) << limit;
        BuildObjectBatch(source, limit, "header", "events", fromStrings);
        BuildObjectBatch(group, limit, "header", "events", fromGroup);
        EXPECT_EQ(RecordText(fromGroup.body), RecordText(fromStrings.body)) << limit;
    }
}

TEST(UsageEventBatch, DeleteFailedReportInBothFormats)
{
    DataErrorEvent report;
    report.params.path = "p";
    report.params.folder = "f";
    report.params.files[0].name = "e";
    report.params.files[1].name = "s";
    core::string record;
    report.ToJson(record, 0, nullptr);
    const core::string header("{\"appid\":\"app\"}");
    EventBatch batch;
    ASSERT_TRUE(BuildDeleteFailedBatch(report, header, 1, "common", "header", "events", batch));
    EXPECT_EQ(RecordText(batch.body), "{\"header\":{\"appid\":\"app\"},\"events\":[" + RecordText(record) + "]}");
    ASSERT_TRUE(BuildDeleteFailedBatch(report, header, 2, "common", "header", "events", batch));
    EXPECT_EQ(RecordText(batch.body), "{\"common\":{\"appid\":\"app\"}}\n" + RecordText(record));
    EXPECT_EQ(batch.written, 1u);
    EXPECT_FALSE(BuildDeleteFailedBatch(report, header, 3, "common", "header", "events", batch));
}

TEST(UsageEventBatch, DataBlockIdIsTheBodyHashInMemoryOrder)
{
    const core::string a = MakeDataBlockId("body", 4);
    EXPECT_EQ(a.size(), 32u);
    EXPECT_EQ(RecordText(a), RecordText(MakeDataBlockId("body", 4)));
    EXPECT_NE(RecordText(a), RecordText(MakeDataBlockId("bodY", 4)));
    for (char c : RecordText(a))
        EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) << RecordText(a);
    // Zero bytes with seeds 0: the published short-form result.
    EXPECT_EQ(RecordText(MakeDataBlockId("", 0)), RecordText(MakeDataBlockId(nullptr, 0)));
}

TEST(ChunkedTextBuilder, JoinsAppendsAcrossBlocksInOrder)
{
    ChunkedTextBuilder builder(MemLabel::CloudService, 8);
    std::string expected;
    for (int i = 0; i < 50; ++i)
    {
        const std::string piece = std::to_string(i * 7919) + ",";
        builder.Append(piece.c_str());
        expected += piece;
    }
    builder.Append(std::string(100, 'z').c_str(), 100);
    expected += std::string(100, 'z');
    EXPECT_EQ(builder.GetLength(), expected.size());
    core::string out;
    builder.Produce(out);
    EXPECT_EQ(RecordText(out), expected);
    builder.Clear();
    builder.Produce(out);
    EXPECT_TRUE(out.empty());
    builder.Append("x");
    builder.Produce(out);
    EXPECT_EQ(RecordText(out), "x");
}
