/*
 * Runs whole sign-in sequences of online.api against scripted answers, and checks what they leave
 * in the output, in the files and in the server's state. A test first sets the answers, base URL
 * or timeout, then calls launch(), and then drives a call to its end with run(). One test spawns
 * the task on the scene tree instead, to watch frames pass while the request is pending. A failed
 * connection has to leave a stored sign-in untouched, whereas a device with nothing stored ends
 * signed out.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/OnlineHarness.h"

namespace {
using Json = nlohmann::ordered_json;
using Reply = TestBackend::Reply;

// The first three are handed out by the registration and the last two by the refresh. All differ,
// so a failure names the token that leaked.
const char* const SECRETS[] = {"acc-7f3a9c", "ref-51be02", "guest-c0ffee", "acc-second",
                               "ref-second"};

// Joins the bytes of all regular files below root, so a token is found even in a file that the
// test does not know by name.
std::string everything_under(const std::filesystem::path& root) {
    std::string all;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        all += text.str();
    }
    return all;
}
}  // namespace

TEST(SignInFlow, NoTokenReachesTheOutputOrTheSaveFile) {
    OnlineHarness online;
    online.backend.on("POST", "/auth/guest",
                      Reply::record({{"success", true},
                                     {"data",
                                      {{"access_token", SECRETS[0]},
                                       {"refresh_token", SECRETS[1]},
                                       {"guest_token", SECRETS[2]},
                                       {"user", {{"id", 3}, {"username", "Nova"}}}}}}));
    online.backend.on("POST", "/auth/refresh",
                      Reply::record({{"success", true},
                                     {"data",
                                      {{"access_token", SECRETS[3]},
                                       {"refresh_token", SECRETS[4]},
                                       {"user", {{"id", 3}}}}}}));
    online.backend.on(
        "GET", "/player/data",
        Reply::record({{"success", true}, {"data", {{"username", "Nova"}, {"high_score", 10}}}}));
    online.backend.on("PUT", "/player/data", Reply::record({{"success", true}}));
    online.backend.on("PUT", "/auth/username", Reply::record({{"success", true}}));
    // The refusal carries the guest token in its message, so code that prints the server's message
    // as it stands would fail the search below.
    online.backend.on("POST", "/auth/guest/login",
                      Reply::record({{"success", false}, {"message", SECRETS[2]}}, 401));

    // Both captures start before the first launch, so that they also cover what is printed while
    // the services start, not just during the requests.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    online.launch();
    online.run(online.api->init_session());  // registers
    online.relaunch();
    online.run(online.api->init_session());  // refreshes
    online.run(online.api->get_player_data());
    online.run(online.api->save_player_data(-1, 1, Json{{"coins", 4}}));
    online.run(online.api->change_username("Comet"));
    online.run(online.api->guest_login());  // refused: a fresh guest registers
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();

    // Registration, refresh, reading, saving, renaming, the refused guest login and the
    // registration after it make seven. Without this check the searches could pass just because no
    // request was sent.
    ASSERT_GE(online.backend.requests().size(), 7u);
    // Shows that the requests did print something, so the absence of tokens is not due to silence.
    EXPECT_NE(out.find("HTTP Code: 200"), std::string::npos);
    const std::string files = everything_under(online.data.path());
    for (const char* secret : SECRETS) {
        EXPECT_EQ(out.find(secret), std::string::npos) << secret;
        EXPECT_EQ(err.find(secret), std::string::npos) << secret;
        EXPECT_EQ(files.find(secret), std::string::npos) << secret;
    }
}

TEST(SignInFlow, WithNoNetworkAFreshDeviceEndsSignedOutAndSaysWhy) {
    OnlineHarness online;
    // Nothing is expected to listen on port 1 of the local machine, so the connection fails
    // without depending on a real network.
    online.set_base_url("https://127.0.0.1:1/api");
    online.launch();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(online.run(online.api->init_session()));
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(online.server->is_logged_in());
    EXPECT_EQ(online.server->guest_token, "");
    // Comparing all of stderr requires the failure to be reported exactly once.
    EXPECT_EQ(err,
              "Guest register failed: {\"success\":false,\"message\":\"connection failed\"}\n");
}

TEST(SignInFlow, FramesKeepRunningWhileTheSignInWaits) {
    OnlineHarness online;
    // The backend never answers the refresh, so this timeout is what ends the wait. It must be
    // long enough for several frames to run.
    online.set_timeout(1.0);
    online.backend.on("POST", "/auth/refresh", Reply::no_answer());
    online.launch({{"access_token", "acc-old"}, {"refresh_token", "ref-old"}});

    bool done = false;
    // The lambda captures nothing and takes references as parameters, because a coroutine keeps
    // its parameters in its own frame but not the closure's captures. Both referenced objects have
    // to outlive the task.
    auto sign_in = [](API& api, bool& finished) -> Task<> {
        co_await api.init_session();
        finished = true;
    };
    online.tree.spawn(sign_in(*online.api, done));
    online.tree.process_frame(SceneTree::TICK_SECONDS);
    EXPECT_FALSE(done) << "the frame that starts the request does not wait for it";

    // Counted from after the first frame, so the differences cover only the time spent waiting.
    const auto frames_before = online.tree.frames_run();
    const auto ticks_before = online.tree.ticks_run();
    // The predicate also advances the ticks, so frames and ticks both move on until the task sets
    // done.
    ASSERT_TRUE(pump_until(online.tree, [&] {
        online.tree.advance_ticks(SceneTree::TICK_SECONDS);
        return done;
    }));
    EXPECT_GT(online.tree.frames_run() - frames_before, 1u);
    EXPECT_GT(online.tree.ticks_run() - ticks_before, 1u);
    // The offline outcome: the stored sign-in stays.
    EXPECT_TRUE(online.server->is_logged_in());
    EXPECT_EQ(online.server->access_token, "acc-old");
}

TEST(SignInFlow, TheDefaultBuildPlaysOfflineWithAStoredSignIn) {
    const std::string base = ServerManager::API_BASE;
    // Names under .invalid are reserved and never resolve, so such a build has no backend to
    // reach. With another base this test would contact a real server, hence the skip.
    if (base.find(".invalid/") == std::string::npos) GTEST_SKIP() << "built for a real backend";
    OnlineHarness online;
    online.set_base_url(base);
    online.launch(
        {{"access_token", "acc-old"}, {"refresh_token", "ref-old"}, {"guest_token", "guest-old"}});
    testing::internal::CaptureStdout();
    ASSERT_TRUE(online.run(online.api->init_session()));
    const std::string out = testing::internal::GetCapturedStdout();

    // Code 0 means that no HTTP answer came. The single line also shows that no other request
    // reported a status after the failed one.
    EXPECT_EQ(out, "HTTP Code: 0\n");
    EXPECT_TRUE(online.server->is_logged_in());
    EXPECT_EQ(online.stored_token("access_token"), "acc-old");
    EXPECT_EQ(online.stored_token("refresh_token"), "ref-old");
    EXPECT_EQ(online.stored_token("guest_token"), "guest-old");
}
