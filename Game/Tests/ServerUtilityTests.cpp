// The local account provider, the disposable base and the net constants.
#include <gtest/gtest.h>

#include <thread>

#include "Game/Server/LocalAccountProvider.h"
#include "Game/Server/NetUtilities.h"
#include "Game/Tests/GameTestClasses.h"

namespace
{
// Keeps the last completion's arguments and a call count, so the test can tell one call from none
// or from two.
struct SignInRecord
{
    int calls = 0;
    bool success = false;
    std::string message;
    int32_t kind = 0;
};
// Global because RecordSignIn is bound as a static function and has no object to keep state in; a
// test must reset it before it signs in.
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
}  // namespace

TEST_F(ServerUtilityTest, TheLocalProviderSignsInAtOnceWithKindOne)
{
    Game::AccountProviderBase* provider = Game::AccountManager::CreateProvider(1);
    ASSERT_NE(provider, nullptr);
    EXPECT_EQ(provider->GetKind(), 1);
    for (int32_t other : {0, 2, 3, 4, -1})
        EXPECT_EQ(Game::AccountManager::CreateProvider(other), nullptr) << other;

    // Has to run before SetCompletion, since it checks a provider that has not been given a
    // completion yet.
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
    EXPECT_EQ(object->state, Game::DisposableBase::kDisposed);
    try
    {
        object->ThrowIfDisposed();
        ADD_FAILURE() << "no exception";
    }
    catch (System::Exception* e)
    {
        // Compares the exact class: the catch above would also accept a derived exception, this
        // check does not.
        EXPECT_EQ(e->GetClass(), System::Exception::StaticClass());
        EXPECT_EQ(GameTests::Utf8(e->message), "Cannot access a disposed object of type Game.DisposableBase.");
    }
    // Disposing a second time must neither throw nor move the state on.
    object->Dispose();
    EXPECT_EQ(object->state, Game::DisposableBase::kDisposed);
    object->OnRelease();
}

TEST_F(ServerUtilityTest, TheNetValueStartsAtOne)
{
    // Expects the starting value, so it holds only while nothing earlier in the process has
    // changed it.
    EXPECT_EQ(Game::NetConstants::GetValue(), 1);
    Game::NetConstants::SetValue(5);
    EXPECT_EQ(Game::NetConstants::GetValue(), 5);
    // The value is static and outlives the test; putting 1 back keeps the 5 from reaching later
    // tests or a repeated run.
    Game::NetConstants::SetValue(1);
}
