// The stand-in's scripted outcome table: each outcome of a login, the token's permissions and the
// graph answer they give, initialisation and its failure, the visibility callback and log-out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Kits/SocialNetwork/SocialNetwork.h"

namespace
{
using socialnetwork::LoginOutcome;

class SocialNetworkTest : public ::testing::Test
{
protected:
    void TearDown() override { socialnetwork::Reset(); }
};

TEST_F(SocialNetworkTest, EachOutcomeOfTheTableLogsInOrNotAndTheGraphAnswersByTheTokensPermissions)
{
    socialnetwork::Script script;
    script.logins = {LoginOutcome::Cancel, LoginOutcome::Failure, LoginOutcome::TokenWithoutPermission,
                     LoginOutcome::Success};
    script.userId = "42";
    script.userName = "Ada";
    socialnetwork::SetScript(script);

    struct Case
    {
        bool cancelled, failed, loggedIn, dictionary;
    };
    const Case cases[] = {{true, false, false, false},
                          {false, true, false, false},
                          {false, false, true, false},
                          {false, false, true, true}};
    std::vector<std::string> tokens;
    for (const Case& c : cases)
    {
        socialnetwork::LoginResult login;
        bool answered = false;
        socialnetwork::LogInWithReadPermissions({"public_profile", "email"}, [&](const socialnetwork::LoginResult& r) {
            login = r;
            answered = true;
        });
        ASSERT_TRUE(answered) << "answered before the call returns";
        EXPECT_EQ(login.cancelled, c.cancelled);
        EXPECT_EQ(!login.error.empty(), c.failed);
        EXPECT_EQ(socialnetwork::IsLoggedIn(), c.loggedIn);
        socialnetwork::GraphResult graph;
        socialnetwork::Api("me?fields=id,name", [&](const socialnetwork::GraphResult& r) { graph = r; });
        EXPECT_EQ(graph.hasDictionary, c.dictionary);
        EXPECT_EQ(graph.error.empty(), c.dictionary);
        if (c.loggedIn)
        {
            ASSERT_NE(socialnetwork::CurrentAccessToken(), nullptr);
            tokens.push_back(socialnetwork::CurrentAccessToken()->tokenString);
            EXPECT_EQ(socialnetwork::CurrentAccessToken()->permissions.empty(), !c.dictionary);
        }
    }
    EXPECT_NE(tokens[0], tokens[1]) << "a token a login";
    socialnetwork::GraphResult graph;
    socialnetwork::Api("me", [&](const socialnetwork::GraphResult& r) { graph = r; });
    EXPECT_EQ(graph.dictionary.at("id"), "42");
    EXPECT_EQ(graph.dictionary.at("name"), "Ada");
    socialnetwork::Api("friends", [&](const socialnetwork::GraphResult& r) { graph = r; });
    EXPECT_FALSE(graph.hasDictionary);

    socialnetwork::LogOut();
    EXPECT_FALSE(socialnetwork::IsLoggedIn());
    EXPECT_EQ(socialnetwork::CurrentAccessToken(), nullptr);
    bool failed = false;
    socialnetwork::LogInWithReadPermissions({}, [&](const socialnetwork::LoginResult& r) { failed = !r.error.empty(); });
    EXPECT_TRUE(failed) << "the table is used up";
    const socialnetwork::Counts& counts = socialnetwork::GetCounts();
    EXPECT_EQ(counts.logins, 5);
    EXPECT_EQ(counts.graphRequests, 6);
    EXPECT_EQ(counts.logouts, 1);
    EXPECT_EQ(counts.lastQuery, "friends");
}

TEST_F(SocialNetworkTest, InitialisationRunsItsCallbackAndKeepsTheVisibilityCallback)
{
    for (bool fails : {false, true})
    {
        socialnetwork::Script script;
        script.initialisationFails = fails;
        socialnetwork::SetScript(script);
        EXPECT_FALSE(socialnetwork::IsInitialized());
        bool initialisedInCallback = false;
        std::vector<bool> shown;
        socialnetwork::Init([&] { initialisedInCallback = socialnetwork::IsInitialized(); },
                            [&](bool s) { shown.push_back(s); });
        EXPECT_EQ(initialisedInCallback, !fails);
        socialnetwork::InjectVisibility(false);
        socialnetwork::InjectVisibility(true);
        EXPECT_EQ(shown, (std::vector<bool>{false, true}));
        socialnetwork::ActivateApp();
        EXPECT_EQ(socialnetwork::GetCounts().activations, 1);
        EXPECT_EQ(socialnetwork::GetCounts().initialisations, 1);
    }
}
}  // namespace
