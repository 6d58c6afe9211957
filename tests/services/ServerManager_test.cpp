/*
 * Tests the device record that the server service builds, how it keeps a sign-in, and the headers
 * it composes for requests. Tests that need a running service create their own OnlineHarness and
 * call launch() before they use online.server. They then compare the live members with the
 * credential store and with the save file read back from disk. A sign-in is split between the last
 * two: tokens go to the store and the account to the file's auth section. The exception is a store
 * that does not persist, where tokens found in an older file stay in that file.
 */
#include "services/ServerManager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>

#include "engine/platform/ConfigFile.h"
#include "engine/platform/CredentialStore.h"
#include "support/OnlineHarness.h"

namespace {
using Json = nlohmann::ordered_json;

// Parses the file on disk at each call, so the result is a snapshot: a test that saves again must
// call this again to see the change.
ConfigFile read_save(const OnlineHarness& online) {
    ConfigFile file;
    file.load(online.save_path());
    return file;
}

// The account values differ from the defaults on purpose: 42 rather than 0, and is_guest false
// rather than true. A field that is dropped on the way therefore shows up as its default.
Json full_sign_in() {
    return Json{{"access_token", "acc-1"},
                {"refresh_token", "ref-1"},
                {"guest_token", "guest-1"},
                {"user", {{"id", 42}, {"username", "Nova"}, {"is_guest", false}}}};
}
}  // namespace

TEST(ServerManager, ApiBaseIsAnHttpsUrlEndingInApi) {
    // regex_match must cover the whole string, so plain http, a trailing slash or anything else
    // after /api fails. The port is optional.
    EXPECT_TRUE(std::regex_match(ServerManager::API_BASE,
                                 std::regex(R"(https://[A-Za-z0-9.-]+(:[0-9]+)?/api)")))
        << ServerManager::API_BASE;
}

TEST(ServerManager, DeviceInfoHasItsElevenKeysInOrder) {
    OnlineHarness online;
    online.launch();
    const Json& info = online.server->device_info;

    // ordered_json iterates in insertion order, so comparing this list checks the order as well as
    // the names. The plain json type would sort the keys and hide a change of order.
    std::vector<std::string> keys;
    for (const auto& item : info.items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"device_id", "platform", "os_version", "device_model",
                                              "cpu_name", "ram_mb", "gpu_name", "screen_size",
                                              "locale", "country", "app_version"}));
    EXPECT_TRUE(std::regex_match(info["device_id"].get<std::string>(), std::regex("[0-9a-f]{32}")));
    EXPECT_EQ(info["platform"], "Linux");
    // The unit is 1,048,576 bytes: 3,758,096,384 / 1,048,576 = 3584. Dividing by 1,000,000 would
    // give 3758.
    EXPECT_EQ(info["ram_mb"], 3584) << "3,758,096,384 bytes";
    EXPECT_EQ(info["gpu_name"], "llvmpipe");
    EXPECT_EQ(info["screen_size"], "1280x720");
    EXPECT_EQ(info["locale"], "fa_IR");
    EXPECT_EQ(info["country"], "IR");
    EXPECT_EQ(info["app_version"], "1.0.0");
}

TEST(ServerManager, TheDeviceIdIsStableAcrossLaunchesAndNewAfterTheSaveFileIsLost) {
    OnlineHarness online;
    online.launch();
    // A copy, so that the later launches are compared with the old value whatever happens to
    // device_info.
    const Json first = online.server->device_info["device_id"];
    EXPECT_EQ(read_save(online).get_text("device", "id"), first);

    online.relaunch();
    EXPECT_EQ(online.server->device_info["device_id"], first);

    // The file is removed only after the shutdown, so that nothing written by the running launch
    // can put the old id back.
    online.shut_down();
    std::filesystem::remove(online.save_path());
    online.launch();
    EXPECT_NE(online.server->device_info["device_id"], first);
    // The new id must already be on disk after launch(), with no further call to save it;
    // otherwise the next launch would make yet another one.
    EXPECT_EQ(read_save(online).get_text("device", "id"), online.server->device_info["device_id"]);
}

TEST(ServerManager, SaveAuthStoresTokensInTheStoreAndTheAccountInTheFile) {
    OnlineHarness online;
    online.launch();
    online.server->save_auth(full_sign_in());

    EXPECT_TRUE(online.server->is_logged_in());
    EXPECT_EQ(online.stored_token("access_token"), "acc-1");
    EXPECT_EQ(online.stored_token("refresh_token"), "ref-1");
    EXPECT_EQ(online.stored_token("guest_token"), "guest-1");
    const ConfigFile file = read_save(online);
    EXPECT_EQ(file.get_int("auth", "user_id"), 42);
    EXPECT_EQ(file.get_text("auth", "username"), "Nova");
    // The fallback passed here is true, so a missing key fails the test instead of passing as
    // false.
    EXPECT_FALSE(file.get_bool("auth", "is_guest", true));
    // Searches the raw text, which catches the token under whatever section or key it might have
    // been written.
    EXPECT_EQ(online.save_file_text().find("acc-1"), std::string::npos);

    // The second launch has to join the two halves again: the tokens from the store and the
    // account from the file.
    online.relaunch();
    EXPECT_EQ(online.server->access_token, "acc-1");
    EXPECT_EQ(online.server->guest_token, "guest-1");
    EXPECT_EQ(online.server->user_id, 42);
    EXPECT_EQ(online.server->username, "Nova");
    EXPECT_FALSE(online.server->is_guest);
}

TEST(ServerManager, SaveAuthFillsWhatTheAnswerLacks) {
    struct Case {
        const char* name;
        Json data;
        bool logged_in;
        const char* guest_token;
        std::int64_t user_id;
        bool use_player_name;
        bool is_guest;
    };
    // An access token of 5 is not a string and counts as absent, which signs the player out. A
    // guest token that is absent or null leaves "guest-1" in place, while "" is a value and
    // replaces it. Account fields are not kept: without a usable id, 42 becomes 0.
    const Case cases[] = {
        {"no guest token keeps the old one",
         Json{{"access_token", "a2"}, {"refresh_token", "r2"}, {"user", {{"id", 7}}}}, true,
         "guest-1", 7, true, true},
        {"no user gives the defaults", Json{{"access_token", "a2"}, {"refresh_token", "r2"}}, true,
         "guest-1", 0, true, true},
        {"no access token signs out", Json{{"refresh_token", "r2"}}, false, "guest-1", 0, true,
         true},
        {"not a record at all", Json::array({1, 2}), false, "guest-1", 0, true, true},
        {"a null guest token keeps the old one",
         Json{{"access_token", "a2"}, {"guest_token", nullptr}}, true, "guest-1", 0, true, true},
        {"an empty guest token empties it", Json{{"access_token", "a2"}, {"guest_token", ""}}, true,
         "", 0, true, true},
        {"wrongly typed fields take defaults",
         Json{{"access_token", 5}, {"user", {{"id", "x"}, {"username", 3}, {"is_guest", "no"}}}},
         false, "guest-1", 0, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OnlineHarness online;
        online.launch();
        // The full sign-in comes first so that a kept value can be told from an empty one, and a
        // default from a leftover.
        online.server->save_auth(full_sign_in());
        online.server->save_auth(c.data);

        EXPECT_EQ(online.server->is_logged_in(), c.logged_in);
        EXPECT_EQ(online.server->guest_token, c.guest_token);
        EXPECT_EQ(online.stored_token("guest_token"), c.guest_token);
        EXPECT_EQ(online.server->user_id, c.user_id);
        // None of the cases carries a usable username (it is absent, or the number 3), so the
        // player name is expected throughout and "Nova" must be gone.
        EXPECT_EQ(online.server->username, online.global->player_username);
        EXPECT_EQ(online.server->is_guest, c.is_guest);
        EXPECT_EQ(read_save(online).get_text("auth", "username"), online.global->player_username);
    }
}

TEST(ServerManager, ClearAuthForgetsEverythingAndKeepsTheOtherSections) {
    OnlineHarness online;
    online.launch();
    online.server->save_auth(full_sign_in());
    const ConfigFile before = read_save(online);
    online.server->clear_auth();

    EXPECT_FALSE(online.server->is_logged_in());
    EXPECT_EQ(online.server->guest_token, "");
    EXPECT_EQ(online.server->username, "");
    EXPECT_EQ(online.server->user_id, 0);
    EXPECT_TRUE(online.server->is_guest);
    for (const char* entry : ServerManager::TOKEN_ENTRIES)
        EXPECT_EQ(online.stored_token(entry), "");
    ConfigFile after = read_save(online);
    EXPECT_FALSE(after.has_section("auth"));
    // Comparing the whole file with the old one minus its auth section also catches a change in
    // any other section, which separate key checks would miss.
    ConfigFile expected = before;
    expected.erase_section("auth");
    EXPECT_EQ(after, expected);

    // Again, now with no auth section at all: nothing else moves.
    online.server->clear_auth();
    EXPECT_EQ(read_save(online), expected);
}

// A store that forgets at exit (no Secret Service) would lose the account: the
// tokens stay in the older file, kept current there, until a store that persists takes
// them (SecretService.TakesTheTokensOfAnOlderFile).
TEST(ServerManager, WithoutAPersistentStoreTheTokensOfAnOlderFileStayThereAndCurrent) {
    OnlineHarness online;
    // The older file has to exist before launch() reads it, and ofstream does not create
    // directories. The unnamed stream is destroyed at the end of its statement, which flushes and
    // closes the file in time.
    std::filesystem::create_directories(online.save_path().parent_path());
    std::ofstream(online.save_path()) << "[progress]\nplayer_username=\"Old\"\ncoins=9\n"
                                         "[auth]\nuser_id=5\nusername=\"Rider\"\nis_guest=false\n"
                                         "guest_token=\"g-old\"\naccess_token=\"a-old\"\n"
                                         "refresh_token=\"r-old\"\nnote=\"kept\"\n";
    // The notice is printed during launch(), so the capture has to begin before it.
    testing::internal::CaptureStdout();
    online.launch();
    const std::string said = testing::internal::GetCapturedStdout();

    EXPECT_FALSE(online.server->credentials().persistent());
    EXPECT_EQ(online.server->access_token, "a-old");
    EXPECT_EQ(online.server->refresh_token, "r-old");
    EXPECT_EQ(online.server->guest_token, "g-old");
    EXPECT_EQ(online.server->user_id, 5);
    EXPECT_EQ(online.server->username, "Rider");
    EXPECT_FALSE(online.server->is_guest);
    // The entire output is compared, so an additional line printed during launch fails as well.
    EXPECT_EQ(said, "No credential store that persists is available: the sign-in tokens stay in " +
                        online.save_path().string() + " as before\n");
    ConfigFile file = read_save(online);
    EXPECT_EQ(file.get_text("auth", "refresh_token"), "r-old");
    // A key that is neither token nor account field survives inside the same section, so the
    // section is not rebuilt from scratch.
    EXPECT_EQ(file.get_text("auth", "note"), "kept");
    EXPECT_EQ(file.get_int("progress", "coins"), 9);

    // A refresh replaces the refresh token; the file keeps the new ones, so the next
    // launch still signs in.
    online.server->save_auth(full_sign_in());
    file = read_save(online);
    EXPECT_EQ(file.get_text("auth", "access_token"), "acc-1");
    EXPECT_EQ(file.get_text("auth", "refresh_token"), "ref-1");
    EXPECT_EQ(file.get_text("auth", "guest_token"), "guest-1");
    online.relaunch();
    EXPECT_EQ(online.server->refresh_token, "ref-1");
    EXPECT_EQ(online.server->guest_token, "guest-1");
    EXPECT_EQ(online.server->user_id, 42);
}

TEST(ServerManager, AnEmptyTokenInAnOlderFileDoesNotWipeTheStoredOne) {
    OnlineHarness online;
    std::filesystem::create_directories(online.save_path().parent_path());
    std::ofstream(online.save_path()) << "[auth]\naccess_token=\"\"\n";
    // The argument seeds the credential store. An empty value in the file counts as no token: the
    // stored one wins, and the empty key is taken out of the file.
    online.launch({{"access_token", "a-kept"}});
    EXPECT_EQ(online.server->access_token, "a-kept");
    EXPECT_FALSE(read_save(online).has_key("auth", "access_token"));
}

TEST(ServerManager, WithoutAnAuthSectionTheNameDefaultsToThePlayerName) {
    OnlineHarness online;
    // Only the store is seeded, so the account fields have nothing to read and take their
    // defaults, while the token alone is enough to be signed in.
    online.launch({{"access_token", "a1"}});
    EXPECT_EQ(online.server->username, online.global->player_username);
    EXPECT_EQ(online.server->user_id, 0);
    EXPECT_TRUE(online.server->is_guest);
    EXPECT_TRUE(online.server->is_logged_in()) << "the tokens come from the store";
}

TEST(ServerManager, AuthHeaders) {
    struct Case {
        const char* token;
        const char* authorization;
    };
    // With an empty token the authorization header is still present and ends in the space after
    // Bearer; the list keeps its length and order.
    for (const Case& c :
         {Case{"", "Authorization: Bearer "}, Case{"abc", "Authorization: Bearer abc"}}) {
        OnlineHarness online;
        online.launch({{"access_token", c.token}});
        EXPECT_EQ(online.server->auth_headers(),
                  (std::vector<std::string>{"Content-Type: application/json", c.authorization}));
    }
}
