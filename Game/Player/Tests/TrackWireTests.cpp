// The track list as it comes off the wire: an answer of 1229 decoded by its message, each element
// read into the server's track record (its id widened from a 32-bit value, a mistyped value
// refused), and the step record's four values of 1230.
#include <gtest/gtest.h>

#include <string>

#include "Game/Player/Profile/UserCollectionModel.h"
#include "Game/Server/Messages/MessageTable.h"
#include "Game/Server/Transport/ServerUrlConfig.h"
#include "Game/Server/Tests/GameTestClasses.h"
#include "Game/Common/Tests/ServerReplyWriter.h"
#include "Kits/Corvic/Runtime.h"

namespace
{
using namespace Game;
using GameTests::ReplyWriter;
using GameTests::Utf8;

// Wraps the payload in a whole reply, decodes it and lets the message made for the code read it,
// so the tests follow the path from bytes to ResponseBag. The checks are EXPECT because gtest's
// ASSERT needs a function that returns void.
ResponseBag* Read(int32_t code, const std::string& payload)
{
    GameTests::EnsureRuntime();
    MessageFactory::SetScriptAssembly("GameTests.dll");
    RequestCallbacks* message = MessageFactory::Create(code);
    auto* reader = cv::New<ResponseReader>();
    EXPECT_TRUE(reader->Decode(GameTests::ToArray(ReplyWriter::Reply(0, 5, "", code, "", payload)), 0));
    EXPECT_TRUE(message->TryReadResponse(reader)) << code;
    return cv::Cast<ResponseBag>(message->Result());
}

TEST(TrackWire, TheTrackListDecodesIntoTrackRecords)
{
    ReplyWriter payload;
    // The 1 becomes f1229a, and the 2 is the number of parts that follow.
    payload.Int32(1).Int32(2);
    // Each part holds the id, five numbers and two texts. This id is above 2^32, so narrowing it
    // to 32 bits would change it.
    payload.BeginPart().Int64(INT64_C(9000000001)).Int32(1).Int32(4).Int32(260).Int32(33).Int32(1).Text("s").Text("u").EndPart();
    payload.BeginPart().Int64(7).Int32(2).Int32(20).Int32(5300).Int32(0).Int32(0).Text("").Text("x").EndPart();
    ResponseBag* answer = Read(1229, payload.Get());
    EXPECT_EQ(cv::UnboxAs<int32_t>(answer->Get(CV_LIT(u"f1229a"))), 1);
    auto* list = cv::Cast<cv::List<System::Object*>>(answer->Get(CV_LIT(u"f1229b")));
    ASSERT_EQ(list->get_Count(), 2);
    std::string tracks;
    for (System::Object* element : *list)
    {
        UserCollectionEntry* e = UserCollectionEntry::FromServerRecord(cv::Cast<ServerRecord>(element));
        // Joined in wire order, so two swapped fields would show. The second track's empty start
        // text leaves two colons together.
        tracks += std::to_string(e->id) + ":" + std::to_string(e->kind) + ":" + std::to_string(e->level) + ":" +
                  std::to_string(e->points) + ":" + std::to_string(e->charge) + ":" + std::to_string(e->switchFlag) +
                  ":" + Utf8(e->startText) + ":" + Utf8(e->updateText) + " ";
    }
    EXPECT_EQ(tracks, "9000000001:1:4:260:33:1:s:u 7:2:20:5300:0:0::x ");

    // Built by hand in the same order: index 0 is the id, 1 to 5 are the numbers, 6 and 7 the
    // texts.
    auto* record = cv::New<ServerRecord>();
    record->values->Add(cv::BoxValue<int32_t>(3));
    for (int i = 0; i < 5; ++i)
        record->values->Add(cv::BoxValue<int32_t>(i));
    record->values->Add(CV_LIT(u"a"));
    record->values->Add(CV_LIT(u"b"));
    EXPECT_EQ(UserCollectionEntry::FromServerRecord(record)->id, 3) << "an int32 id is widened";
    record->values->set_Item(2, cv::BoxValue<int64_t>(4));
    EXPECT_ANY_THROW(UserCollectionEntry::FromServerRecord(record)) << "an int64 level";
    // The level is made valid again first, so that only the number in the text's place can cause
    // the throw.
    record->values->set_Item(2, cv::BoxValue<int32_t>(4));
    record->values->set_Item(6, cv::BoxValue<int32_t>(4));
    EXPECT_ANY_THROW(UserCollectionEntry::FromServerRecord(record)) << "a number for a text";
    record->values->RemoveAt(7);
    EXPECT_ANY_THROW(UserCollectionEntry::FromServerRecord(record)) << "a short record";
    EXPECT_ANY_THROW(UserCollectionEntry::FromServerRecord(nullptr));
}

TEST(TrackWire, TheStepAnswerCarriesFourInts)
{
    ReplyWriter payload;
    // Five numbers go out; the leading 0 is not among the four keys read below.
    payload.Int32(0).Int32(700002).Int32(3).Int32(8).Int32(1);
    ResponseBag* answer = Read(1230, payload.Get());
    std::string values;
    // NewString is given a pointer and a length, so the length of each UTF-16 key is counted here.
    for (const char16_t* key : {u"entryNumber", u"entryMark", u"extraA", u"f1230a"})
        values += std::to_string(answer->GetInt(cv::Str(cv::NewString(key, static_cast<int32_t>(std::char_traits<char16_t>::length(key)))))) + ",";
    EXPECT_EQ(values, "700002,3,8,1,");
}
}  // namespace
