/*
 * Checks that login tokens handed to the server end up in the system keyring and not in the save
 * file, and that a later launch finds them there. The keyring outlives each test, and the cases
 * lean on that: the reading case needs the tokens left by the writing case, so it must run after
 * it in the same session, and it clears them at the end.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/platform/CredentialStore.h"
#include "support/OnlineHarness.h"

// These two run as separate processes inside a private D-Bus session with its own
// unlocked keyring (tests/cmake/keyring.cmake); anywhere else they skip.
namespace {
using Json = nlohmann::ordered_json;

// Only the variable's presence counts, not its value.
bool in_keyring_session() {
    return std::getenv("ZARVEL_KEYRING_SESSION") != nullptr;
}

// The values share the ending "keyring-1", so one search of the save file covers all of them.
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
    // A separate store, so the values must come from the keyring and not from the server's own
    // object.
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
    // Nothing is saved in this test; these values were left by the writing case.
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

TEST(SecretService, TakesTheTokensOfAnOlderFile) {
    if (!in_keyring_session()) GTEST_SKIP() << "needs the private keyring session";
    OnlineHarness online;
    std::filesystem::create_directories(online.save_path().parent_path());
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // launch reads it.
    std::ofstream(online.save_path()) << "[auth]\nuser_id=5\nguest_token=\"g-file\"\n"
                                         "access_token=\"a-file\"\nrefresh_token=\"r-file\"\n"
                                         "note=\"kept\"\n";
    online.launch_with(std::make_unique<CredentialStore>());
    ASSERT_TRUE(online.server->credentials().persistent());
    EXPECT_EQ(online.server->refresh_token, "r-file");
    CredentialStore reader;
    EXPECT_EQ(reader.get("guest_token"), "g-file");
    EXPECT_EQ(reader.get("access_token"), "a-file");
    EXPECT_EQ(reader.get("refresh_token"), "r-file");
    const std::string text = online.save_file_text();
    // Each old token ends in -file", so one search shows that none stayed behind, while the
    // unrelated note must remain.
    EXPECT_EQ(text.find("-file\""), std::string::npos) << text;
    EXPECT_NE(text.find("note"), std::string::npos);
    // Empties the keyring again, so these tokens do not leak into whatever uses the session next.
    online.server->clear_auth();
}
