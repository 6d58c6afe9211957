#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/platform/CredentialStore.h"
#include "support/OnlineHarness.h"

// These two run as separate processes inside a private D-Bus session with its own
// unlocked keyring (tests/cmake/keyring.cmake); anywhere else they skip.
namespace {
using Json = nlohmann::ordered_json;

bool in_keyring_session() {
    return std::getenv("ZARVEL_KEYRING_SESSION") != nullptr;
}

const char* const TOKENS[][2] = {{"guest_token", "guest-keyring-1"},
                                 {"access_token", "acc-keyring-1"},
                                 {"refresh_token", "ref-keyring-1"}};
}  // namespace

TEST(SecretService, WritesTheThreeTokens) {
    if (!in_keyring_session()) GTEST_SKIP() << "needs the private keyring session";
    OnlineHarness online;
    online.launch_with(std::make_unique<CredentialStore>());
    ASSERT_TRUE(online.server->credentials().persistent());

    online.server->save_auth(Json{{"guest_token", TOKENS[0][1]},
                                  {"access_token", TOKENS[1][1]},
                                  {"refresh_token", TOKENS[2][1]},
                                  {"user", {{"id", 8}}}});
    EXPECT_TRUE(online.server->credentials().persistent());
    CredentialStore reader;
    for (const auto& [entry, value] : TOKENS)
        EXPECT_EQ(reader.get(entry), value) << entry;
    EXPECT_EQ(online.save_file_text().find("keyring-1"), std::string::npos);
}

TEST(SecretService, ReadsThemBackAfterARestartAndClearsThem) {
    if (!in_keyring_session()) GTEST_SKIP() << "needs the private keyring session";
    OnlineHarness online;
    online.launch_with(std::make_unique<CredentialStore>());
    ASSERT_TRUE(online.server->credentials().persistent());
    EXPECT_EQ(online.server->guest_token, TOKENS[0][1]);
    EXPECT_EQ(online.server->access_token, TOKENS[1][1]);
    EXPECT_EQ(online.server->refresh_token, TOKENS[2][1]);
    EXPECT_TRUE(online.server->is_logged_in());

    online.server->clear_auth();
    EXPECT_TRUE(online.server->credentials().persistent());
    CredentialStore reader;
    for (const auto& [entry, value] : TOKENS)
        EXPECT_EQ(reader.get(entry), "") << entry;
}
