// The local account provider, the disposable base and the net constants.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Game/Common/GameLog.h"
#include "Game/Common/Json/JsonUtil.h"
#include "Game/Server/Stores/JsonDateHelper.h"
#include "Game/Server/Session/LocalAccountProvider.h"
#include "Game/Server/Transport/NetUtilities.h"
#include "Game/Server/Tests/GameTestClasses.h"

namespace
{
// Holds the arguments of the latest completion call and a count of calls, so a test can tell one
// call from none or several. Assigning a fresh SignInRecord brings the count back to 0.
struct SignInRecord
{
    int calls = 0;
    bool success = false;
    std::string message;
    int32_t kind = 0;
};
// The record is at namespace scope because the completion is bound to RecordSignIn as a template
// argument, which leaves no place for captured state.
SignInRecord gSignIn;
void RecordSignIn(bool success, cv::Str message, int32_t kind)
{
    ++gSignIn.calls;
    gSignIn.success = success;
    gSignIn.message = GameTests::Utf8(message);
    gSignIn.kind = kind;
}

class ServerUtilityTest : public ::testing::Test
{
protected:
    void SetUp() override { GameTests::EnsureRuntime(); }
};

TEST_F(ServerUtilityTest, TheLocalProviderSignsInAtOnceWithKindOne)
{
    Game::AccountProviderBase* provider = Game::AccountManager::CreateProvider(1);
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->GetKind(), 1);
    // Kinds 1, 3 and 4 have providers. The numbers around and between them (0, 2, 5, -1) give null
    // instead of an exception.
    for (int32_t other : {0, 2, 5, -1})
        EXPECT_EQ(Game::AccountManager::CreateProvider(other), nullptr) << other;
    Game::AccountProviderBase* social = Game::AccountManager::CreateProvider(3);
    ASSERT_NE(social, nullptr) << "the social network's provider";
    EXPECT_EQ(social->GetKind(), 3);
    Game::AccountProviderBase* gameService = Game::AccountManager::CreateProvider(4);
    ASSERT_NE(gameService, nullptr) << "the platform game service's provider";
    EXPECT_EQ(gameService->GetKind(), 4);

    // This must come before SetCompletion, since it shows that signing in needs a completion to
    // call.
    EXPECT_THROW(provider->SignIn(), System::NullReferenceException*) << "no completion set";
    gSignIn = SignInRecord();
    provider->SetCompletion(cv::BindStatic<&RecordSignIn>());
    provider->SignIn();
    EXPECT_EQ(gSignIn.calls, 1) << "called before SignIn returns";
    EXPECT_TRUE(gSignIn.success);
    EXPECT_EQ(gSignIn.message, "");
    EXPECT_EQ(gSignIn.kind, 1);
    EXPECT_TRUE(provider->signedIn);
    provider->SetAccountText(CV_LIT(u"player-7"));
    EXPECT_EQ(GameTests::Utf8(provider->accountText), "player-7");
    provider->SignOut();
    EXPECT_FALSE(provider->signedIn);
    EXPECT_EQ(GameTests::Utf8(static_cast<Game::LocalAccountProvider*>(provider)->providerLabel), "local");
}

TEST_F(ServerUtilityTest, ADisposedObjectStaysDisposedAndSaysSo)
{
    auto* object = cv::New<Game::DisposableBase>();
    object->ThrowIfDisposed();
    object->Dispose(false);
    object->ThrowIfDisposed();  // not disposing: still usable
    // Disposed on another thread, seen on this one.
    std::thread([object] { object->Dispose(); }).join();
    // The join has ended the other thread before this read, so the state checked here is that of a
    // finished disposal.
    EXPECT_EQ(object->state, Game::DisposableBase::kDisposed);
    try
    {
        object->ThrowIfDisposed();
        // Reached only if nothing was thrown. The try block is used in place of EXPECT_THROW
        // because the exception's exact class and message are checked as well.
        ADD_FAILURE() << "no exception";
    }
    catch (System::Exception* e)
    {
        EXPECT_EQ(e->GetClass(), System::Exception::StaticClass());
        EXPECT_EQ(GameTests::Utf8(e->message), "Cannot access a disposed object of type Game.DisposableBase.");
    }
    // Disposing a second time and releasing afterwards must both pass without an exception, and
    // the second disposal leaves the state as it was.
    object->Dispose();
    EXPECT_EQ(object->state, Game::DisposableBase::kDisposed);
    object->OnRelease();
}

TEST_F(ServerUtilityTest, TheNetValueStartsAtOne)
{
    EXPECT_EQ(Game::NetConstants::GetValue(), 1);
    Game::NetConstants::SetValue(5);
    EXPECT_EQ(Game::NetConstants::GetValue(), 5);
    // The value is static and outlives the test, so the starting 1 is put back for whatever runs
    // next in the same process.
    Game::NetConstants::SetValue(1);
}

std::vector<std::string> gErrorLines;
void RecordErrorLine(bool error, cv::Str line)
{
    // Lines that are not errors are dropped, so the counts below are counts of errors alone.
    if (error)
        gErrorLines.push_back(GameTests::Utf8(line));
}

TEST_F(ServerUtilityTest, DatesGoThroughJsonAndAFailureToWriteIsLoggedNotRaised)
{
    gErrorLines.clear();
    Game::GameLog::SetSink(&RecordErrorLine);
    auto* dated = cv::New<GameTests::Dated>();
    // The Utc kind is what puts the closing Z in the text. The comparison by ticks then shows that
    // reading loses nothing of the instant.
    dated->when = System::DateTime(2024, 3, 31, 1, 30, 0, System::DateTimeKind::Utc);
    const cv::Str text = Game::JsonDateHelper::Serialize(dated);
    EXPECT_EQ(GameTests::Utf8(text), "{\"when\":\"2024-03-31T01:30:00Z\"}");
    auto* back = static_cast<GameTests::Dated*>(
        Game::JsonDateHelper::Deserialize(text, GameTests::Dated::StaticClass(), cv::Str(Game::JsonDateHelper::kDefaultDateFormat)));
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(back->when.get_Ticks(), dated->when.get_Ticks());
    EXPECT_EQ(gErrorLines, std::vector<std::string>{});

    // Null and an object that cannot be written both give empty text, but only the second is
    // logged: the single line expected after both calls belongs to Stray.
    EXPECT_EQ(GameTests::Utf8(Game::JsonDateHelper::SerializeWith(nullptr)), "");
    EXPECT_EQ(GameTests::Utf8(Game::JsonDateHelper::SerializeWith(cv::New<GameTests::Stray>())), "");
    ASSERT_EQ(gErrorLines.size(), 1u);
    // Finding the prefix at position 0 means that the line starts with it. The reason that follows
    // is left open.
    EXPECT_EQ(gErrorLines[0].rfind("JsonDateHelper: a GameTests.Stray could not be written as JSON: ", 0), 0u) << gErrorLines[0];

    // Empty text, a null string and a missing class give null, while broken JSON raises. Reading
    // therefore differs from writing, where a failure ends in the log.
    EXPECT_EQ(Game::JsonDateHelper::DeserializeWith(cv::EmptyString(), GameTests::Dated::StaticClass()), nullptr);
    EXPECT_EQ(Game::JsonDateHelper::DeserializeWith(cv::Str(), GameTests::Dated::StaticClass()), nullptr);
    EXPECT_EQ(Game::JsonDateHelper::DeserializeWith(text, nullptr), nullptr);
    EXPECT_THROW(Game::JsonDateHelper::DeserializeWith(CV_LIT(u"{\"when\":"), GameTests::Dated::StaticClass()),
                 Game::JsonException*);
    Game::GameLog::SetSink(nullptr);
}
}  // namespace
