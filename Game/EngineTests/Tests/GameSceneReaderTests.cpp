// The scene layer's text reader on a table of files (key/value, CSV with quotes, CR LF, a
// byte-order mark, text that is not UTF-8, a quoted field the text ends in, 1 MB of one line),
// and the tags and grid cells: distinct tag types, the packed cell and the point-in-triangle test.
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "Bindings/Tests/BindingsTestFixture.h"
#include "Game/Scene/GridCellTile.h"
#include "Game/Scene/IntTag.h"
#include "Game/Scene/TextAssetByteReader.h"
#include "Runtime/Core/Startup/LogCapture.h"

namespace
{
cv::Array<uint8_t>* BytesOf(const std::string& text)
{
    auto* bytes = cv::Array<uint8_t>::New(static_cast<int32_t>(text.size()));
    if (!text.empty())
        std::memcpy(bytes->Elements(), text.data(), text.size());
    return bytes;
}

std::map<std::string, std::string> PairsOf(cv::Dictionary<cv::Str, cv::Str>* dictionary)
{
    std::map<std::string, std::string> pairs;
    for (int32_t i = 0; i < dictionary->count; ++i)
    {
        const auto& entry = dictionary->entries->Elements()[i];
        if (entry.hashCode >= 0)
            pairs[Utf8Of(entry.key)] = Utf8Of(entry.value);
    }
    return pairs;
}

std::vector<std::vector<std::string>> RowsOf(Game::TextAssetByteReader* reader)
{
    std::vector<std::vector<std::string>> rows;
    while (cv::List<cv::Str>* row = reader->ReadCsvRow())
    {
        std::vector<std::string> fields;
        for (int32_t i = 0; i < row->get_Count(); ++i)
            fields.push_back(Utf8Of((*row)[i]));
        rows.push_back(fields);
    }
    return rows;
}

std::vector<std::string> ErrorsOf(const LogCapture& log)
{
    std::vector<std::string> errors;
    for (const CapturedMessage& message : log.Messages())
        errors.push_back(message.message);
    return errors;
}

using GameSceneReaderTest = BindingsTest;
using Pairs = std::map<std::string, std::string>;
using Rows = std::vector<std::vector<std::string>>;
}  // namespace

// The key/value form: blanks around the separator, a value with "=", the escaped line break, a
// duplicate key, skipped lines (comment, no separator, empty key or value), CR LF and a leading
// byte-order mark; text that is not UTF-8 keeps what came before it with one error line.
TEST_F(GameSceneReaderTest, KeyValueFilesGiveTheirPairsAndOneErrorLineForABadOne)
{
    const std::string big(1 << 20, 'x');
    struct Case
    {
        const char* name;
        std::string text;
        Pairs pairs;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"plain", "name = Some text\nk=a=b\nmulti=one\\ntwo\n", {{"name", "Some text"}, {"k", "a=b"}, {"multi", "one\ntwo"}}, {}},
        {"skipped", "// a comment=1\n=value\nkey=\nno separator\n  \t= \nkey = 1\nkey = 2\n", {{"key", "2"}}, {}},
        {"leading tabs and blank lines", "\n\n\t\tfirst=1\n\n\nsecond=2", {{"first", "1"}, {"second", "2"}}, {}},
        {"CR LF", "a=1\r\nb=2\r\n\r\nc=3\r\n", {{"a", "1"}, {"b", "2"}, {"c", "3"}}, {}},
        {"byte-order mark", "\xEF\xBB\xBFkey=\xC3\xA9t\xC3\xA9\n", {{"key", "\xC3\xA9t\xC3\xA9"}}, {}},
        {"not UTF-8", "a=1\nb=2\nc=\xC3\x28\nd=4\n", {{"a", "1"}, {"b", "2"}},
         {"TextAssetByteReader: line 3 is not UTF-8 text"}},
        {"overlong form", "a=1\r\n\r\nb=\xC0\xAF\n", {{"a", "1"}}, {"TextAssetByteReader: line 3 is not UTF-8 text"}},
        {"cut inside a sequence", "a=1\nb=\xE2\x82", {{"a", "1"}}, {"TextAssetByteReader: line 2 is not UTF-8 text"}},
        {"1 MB of one line", "key=" + big, {{"key", big}}, {}},
        {"empty", "", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Game::TextAssetByteReader* reader = Keep(Game::TextAssetByteReader::FromBytes(BytesOf(c.text)));
        EXPECT_EQ(PairsOf(reader->ReadDictionary()), c.pairs);
        EXPECT_EQ(ErrorsOf(log), c.errors);
        EXPECT_FALSE(reader->get_CanRead());
    }
}

// The comma-separated form: quoted fields keep commas and doubled quotes and run over line breaks
// (the escaped line break replaced); CR LF rows read as LF ones; a text that ends inside a quote
// gives the rows read before it and one error line naming the row's line.
TEST_F(GameSceneReaderTest, CsvFilesGiveTheirRowsAndOneErrorLineForABadOne)
{
    const std::string big(1 << 20, 'y');
    struct Case
    {
        const char* name;
        std::string text;
        Rows rows;
        std::vector<std::string> errors;
    };
    const Case cases[] = {
        {"quotes", "a,\"b,c\",d\n\"say \"\"hi\"\"\",x\n", {{"a", "b,c", "d"}, {"say \"hi\"", "x"}}, {}},
        {"a field over a line break", "key,\"first\nsecond\",last\nnext,row\n",
         {{"key", "first\nsecond", "last"}, {"next", "row"}}, {}},
        {"escaped line break", "k,one\\ntwo\n", {{"k", "one\ntwo"}}, {}},
        {"CR LF", "a,b\r\nc,\"d,e\"\r\n\r\nf\r\n", {{"a", "b"}, {"c", "d,e"}, {"f"}}, {}},
        {"byte-order mark", "\xEF\xBB\xBFid,text\n1,one\n", {{"id", "text"}, {"1", "one"}}, {}},
        {"ends inside a quote", "a,b\nc,d\n\ne,\"open\nand on", {{"a", "b"}, {"c", "d"}},
         {"TextAssetByteReader: the text ends inside the quoted field of line 4"}},
        {"not UTF-8", "a,b\n\xFF,c\nd,e\n", {{"a", "b"}}, {"TextAssetByteReader: line 2 is not UTF-8 text"}},
        {"1 MB of one line", "id," + big + "\n", {{"id", big}}, {}},
        {"empty", "", {}, {}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        LogCapture log;
        Game::TextAssetByteReader* reader = Keep(Game::TextAssetByteReader::FromBytes(BytesOf(c.text)));
        EXPECT_EQ(RowsOf(reader), c.rows);
        EXPECT_EQ(ErrorsOf(log), c.errors);
        EXPECT_EQ(reader->ReadCsvRow(), nullptr) << "nothing after the end";
    }
}

// ReadLine itself: skipping passes every byte below 32, a CR LF without skipping gives an empty
// line, the byte-order mark stays at the start of the first line, and the end gives null.
TEST_F(GameSceneReaderTest, ReadLineSkipsControlBytesOnlyWhenAskedAndKeepsTheByteOrderMark)
{
    Game::TextAssetByteReader* reader = Keep(Game::TextAssetByteReader::FromBytes(BytesOf("\xEF\xBB\xBFone\r\n\ttwo\n")));
    EXPECT_EQ(Utf8Of(reader->ReadLine(false)), "\xEF\xBB\xBFone");
    EXPECT_EQ(Utf8Of(reader->ReadLine(false)), "");
    EXPECT_EQ(Utf8Of(reader->ReadLine(false)), "\ttwo");
    EXPECT_TRUE(reader->ReadLine().IsNull());
    reader->offset = 0;
    reader->lineNumber = 1;
    EXPECT_EQ(Utf8Of(reader->ReadLine()), "\xEF\xBB\xBFone");
    EXPECT_EQ(Utf8Of(reader->ReadLine()), "two");
    EXPECT_FALSE(reader->get_CanRead());

    Game::TextAssetByteReader* empty = Keep(Game::TextAssetByteReader::FromBytes(nullptr));
    EXPECT_FALSE(empty->get_CanRead());
    EXPECT_TRUE(empty->ReadLine().IsNull());
    EXPECT_EQ(empty->ReadCsvRow(), nullptr);
    EXPECT_EQ(empty->ReadDictionary()->get_Count(), 0);
}

// The tags are three component types (IntTag and IntTagAlt never found for each other); the cell
// component packs x in the low half; the triangle test counts edges and corners, refuses corners
// clockwise about the normal and collinear corners.
TEST_F(GameSceneReaderTest, TagsAreDistinctTypesAndTheTriangleTestKeepsItsEdgesAndWinding)
{
    GameObject* item = MakeGameObject("Item");
    auto* tag = AddScript<Game::IntTag>(*item);
    EXPECT_EQ(tag->get_Value(), 0);
    System::Object* record = Keep(Game::TextAssetByteReader::FromBytes(nullptr));
    auto* objectTag = AddScript<Game::ObjectTag>(*item);
    EXPECT_EQ(objectTag->get_Target(), nullptr);
    auto* wrapper = static_cast<VexraEngine::GameObject*>(Wrap(item));
    EXPECT_EQ(wrapper->GetComponent<Game::IntTagAlt>(), nullptr) << "an IntTag is no IntTagAlt";
    auto* alt = AddScript<Game::IntTagAlt>(*item);
    tag->set_Value(5);
    alt->set_Value(2);
    EXPECT_EQ(wrapper->GetComponent<Game::IntTag>()->get_Value(), 5);
    EXPECT_EQ(wrapper->GetComponent<Game::IntTagAlt>()->get_Value(), 2);
    tag->set_Value(INT32_MIN);
    EXPECT_EQ(tag->get_Value(), INT32_MIN);
    objectTag->set_Target(record);
    EXPECT_EQ(objectTag->get_Target(), record);
    objectTag->set_Target(nullptr);
    EXPECT_EQ(objectTag->get_Target(), nullptr);

    auto* cell = AddScript<Game::SceneBehaviour08>(*item);
    cell->SetCell(3, -5);
    EXPECT_TRUE((cell->GetCell() == Game::GridCell{3, -5}));
    EXPECT_EQ(cell->GetCell().Packed(), static_cast<int64_t>(0xFFFFFFFB00000003ull));
    EXPECT_TRUE((Game::GridCell::FromPacked(Game::GridCell{59, 7}.Packed()) == Game::GridCell{59, 7}));
    EXPECT_EQ((Game::GridCell{1, 0}.Packed()), 1);

    using Game::SceneBehaviour08;
    const Vector3f a(0, 0, 0), b(4, 0, 0), c(0, 4, 0), up(0, 0, 1);
    struct Point
    {
        Vector3f p;
        bool inside;
    };
    const Point points[] = {{{1, 1, 0}, true}, {a, true}, {b, true}, {{2, 0, 0}, true}, {{2, 2, 0}, true},
                            {{3, 3, 0}, false}, {{-0.1f, 1, 0}, false}, {{1, 1, 5}, true}};
    for (const Point& point : points)
    {
        SCOPED_TRACE(testing::Message() << point.p.x << "," << point.p.y << "," << point.p.z);
        EXPECT_EQ(SceneBehaviour08::PointInTriangle(point.p, a, b, c, up), point.inside);
        EXPECT_EQ(SceneBehaviour08::PointInTriangleOwnNormal(point.p, a, b, c), point.inside);
        EXPECT_FALSE(SceneBehaviour08::PointInTriangle(point.p, a, c, b, up)) << "clockwise corners hold nothing";
    }
    EXPECT_FALSE(SceneBehaviour08::PointInTriangle(Vector3f(1, 1, 0), a, c, b, up)) << "the centre fails with b and c swapped";
    EXPECT_FALSE(SceneBehaviour08::PointInTriangle(Vector3f(1, 0, 0), a, Vector3f(2, 0, 0), b, up)) << "collinear";
    EXPECT_FALSE(SceneBehaviour08::PointInTriangleOwnNormal(a, a, Vector3f(2, 0, 0), b));
}
