/*
 * Drives the online client against a scripted backend and checks what it sends, what it returns
 * and what it leaves in memory and in the save file. A typical test launches a harness with chosen
 * stored tokens, scripts replies by method and path, runs one task to its end and then inspects
 * the recorded requests. Base URL and time-out are set before launch, and a reply is registered
 * before the call that needs it. The sign-in tests follow init_session down its three routes:
 * refresh with a stored access token, guest login with a lone guest token, registration with
 * neither. The rest cover failures, player data, leaderboard, referrals, account changes and
 * logging.
 */
#include "services/API.h"

#include <gtest/gtest.h>

#include "engine/platform/ConfigFile.h"
#include "support/CaseName.h"
#include "support/OnlineHarness.h"

namespace {
using Json = nlohmann::ordered_json;
using Reply = TestBackend::Reply;

// The "-old" endings never match what sign_in_answer produces, so an assertion can tell a kept
// token from a replaced one. With these tokens stored, init_session takes the refresh route.
const std::map<std::string, std::string> SIGNED_IN = {
    {"access_token", "acc-old"}, {"refresh_token", "ref-old"}, {"guest_token", "guest-old"}};

// The suffix marks the tokens of one answer: "new" gives acc-new, ref-new and guest-new. Without
// the guest token its key is absent rather than empty, which lets a test check that the stored one
// survives. The user is fixed at id 42 and "Nova", so it stands out against the id 9 and "Old"
// that some tests save beforehand.
Json sign_in_answer(const std::string& suffix, bool with_guest_token) {
    Json data{{"access_token", "acc-" + suffix}, {"refresh_token", "ref-" + suffix}};
    if (with_guest_token) data["guest_token"] = "guest-" + suffix;
    data["user"] = {{"id", 42}, {"username", "Nova"}, {"is_guest", true}};
    return Json{{"success", true}, {"data", data}};
}

class APITest : public ::testing::Test {
protected:
    // Compares the tokens in memory and in the save file, because a token updated in just one of
    // the two would pass here and be wrong at the next launch, or the reverse. Empty strings stand
    // for no token in both places.
    void expect_tokens(const std::string& access, const std::string& refresh,
                       const std::string& guest) {
        EXPECT_EQ(online.server->access_token, access);
        EXPECT_EQ(online.server->refresh_token, refresh);
        EXPECT_EQ(online.server->guest_token, guest);
        EXPECT_EQ(online.stored_token("access_token"), access);
        EXPECT_EQ(online.stored_token("refresh_token"), refresh);
        EXPECT_EQ(online.stored_token("guest_token"), guest);
    }

    // GoogleTest builds a new fixture for each test, so no tokens or requests carry over between
    // tests. Within one test the harness keeps its state, so loops whose rows would disturb each
    // other build a harness of their own.
    OnlineHarness online;
};
}  // namespace

TEST_F(APITest, FirstLaunchOnlineRegistersAGuestAndKeepsItsToken) {
    online.launch();
    online.backend.on("POST", "/auth/guest", Reply::record(sign_in_answer("new", true)));
    ASSERT_TRUE(online.run(online.api->init_session()));

    EXPECT_TRUE(online.server->is_logged_in());
    expect_tokens("acc-new", "ref-new", "guest-new");
    EXPECT_EQ(online.server->user_id, 42);
    EXPECT_EQ(online.server->username, "Nova");

    const auto requests = online.backend.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/auth/guest");
    // There is no access token yet at this point, as registration is what brings the first one, so
    // the request must go out without the header.
    EXPECT_FALSE(requests[0].has_header("authorization"));
    const Json body = Json::parse(requests[0].body);
    EXPECT_EQ(body, (Json{{"username", online.global->player_username},
                          {"game", "zarvel"},
                          {"device", online.server->device_info},
                          {"extra", Json::object()}}));
}

TEST_F(APITest, AStoredAccessTokenRefreshesAndDoesNotRegister) {
    online.launch(SIGNED_IN);
    online.backend.on("POST", "/auth/refresh", Reply::record(sign_in_answer("fresh", false)));
    ASSERT_TRUE(online.run(online.api->init_session()));

    // The refresh answer carries no guest token, so guest-old has to stay. Losing it here would
    // leave the player without the guest login route later on.
    expect_tokens("acc-fresh", "ref-fresh", "guest-old");
    const auto requests = online.backend.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/auth/refresh");
    // The body holds the refresh token alone; the old access token is what selected this route,
    // but it is not sent in the body.
    EXPECT_EQ(requests[0].json(), (Json{{"refresh_token", "ref-old"}}));
}

TEST_F(APITest, OnlyAGuestTokenSignsInWithIt) {
    online.launch({{"guest_token", "guest-old"}});
    online.backend.on("POST", "/auth/guest/login", Reply::record(sign_in_answer("back", false)));
    ASSERT_TRUE(online.run(online.api->init_session()));

    // Guest login brings a new access and refresh token, and its answer has no guest token, so the
    // one used to sign in is kept for another time.
    expect_tokens("acc-back", "ref-back", "guest-old");
    const auto requests = online.backend.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/auth/guest/login");
    EXPECT_EQ(Json::parse(requests[0].body),
              (Json{{"guest_token", "guest-old"}, {"device", online.server->device_info}}));
}

// Runs both stored-token routes into a 401 and follows init_session as it drops the old account
// and registers. The second half matters as much as the first: clearing without registering would
// leave the player signed out until the next launch.
TEST_F(APITest, ARejectedSignInClearsTheStateAndRegistersANewGuest) {
    struct Case {
        const char* path;
        std::map<std::string, std::string> tokens;
    };
    for (const Case& c : {Case{"/auth/refresh", SIGNED_IN},
                          Case{"/auth/guest/login", {{"guest_token", "guest-old"}}}}) {
        SCOPED_TRACE(c.path);
        OnlineHarness fresh;
        fresh.launch(c.tokens);
        // Gives the state an old user, so that id 42 at the end proves it was replaced. The guest
        // row must keep its access token empty, or init_session would choose refresh instead of
        // guest login. It still gets a refresh token, which shows that a refresh token alone does
        // not select the refresh route.
        fresh.server->save_auth(
            Json{{"access_token", c.tokens.count("access_token") ? "acc-old" : ""},
                 {"refresh_token", "ref-old"},
                 {"user", {{"id", 9}, {"username", "Old"}}}});
        fresh.backend.on("POST", c.path,
                         Reply::record({{"success", false}, {"message", "expired"}}, 401));
        fresh.backend.on("POST", "/auth/guest", Reply::record(sign_in_answer("new", true)));
        ASSERT_TRUE(fresh.run(fresh.api->init_session()));

        EXPECT_EQ(fresh.server->access_token, "acc-new");
        EXPECT_EQ(fresh.server->guest_token, "guest-new");
        EXPECT_EQ(fresh.stored_token("guest_token"), "guest-new");
        EXPECT_EQ(fresh.server->user_id, 42);
        const auto requests = fresh.backend.requests();
        // Exactly two requests: the refused sign-in and one registration. A third would mean that
        // the refusal was retried or that the other route was tried in between.
        ASSERT_EQ(requests.size(), 2u);
        EXPECT_EQ(requests[0].path, c.path);
        EXPECT_EQ(requests[1].path, "/auth/guest");
    }
}

// A sign-in answered with "success" false: only a refusal gives up the account; a busy
// (429) or failing (5xx) backend leaves it for the next launch, as no answer would.
namespace {
// The expectation for one HTTP status. As an aggregate with a base class, its name is initialised
// first, in inner braces, followed by the status and by whether that status gives up the account.
struct SignInStatus : NamedCase<SignInStatus> {
    int status;
    bool refused;
};

// Pairs a sign-in path with the stored tokens that make init_session choose it; the two must be
// changed together, or the scripted reply is never asked for.
struct SignInRequest {
    const char* path;
    std::map<std::string, std::string> tokens;
};

class SignInRefusal : public ::testing::TestWithParam<SignInStatus> {};
}  // namespace

TEST_P(SignInRefusal, OnlyARefusalStartsOverAsANewGuest) {
    const SignInRequest requests[] = {{"/auth/refresh", SIGNED_IN},
                                      {"/auth/guest/login", {{"guest_token", "guest-old"}}}};
    for (const SignInRequest& request : requests) {
        SCOPED_TRACE(request.path);
        OnlineHarness online;
        online.launch(request.tokens);
        // On the guest route no access token was stored at launch, so the value is read here
        // rather than written as a constant. That lets the same checks below serve both routes.
        const std::string access_before = online.server->access_token;
        const std::string file_before = online.save_file_text();
        online.backend.on(
            "POST", request.path,
            Reply::record({{"success", false}, {"message", "later"}}, GetParam().status));
        // Registration is scripted to succeed even for the statuses that must not lead to it. If
        // the client did register by mistake, the tokens would change and the checks below would
        // show it.
        online.backend.on("POST", "/auth/guest", Reply::record(sign_in_answer("new", true)));
        ASSERT_TRUE(online.run(online.api->init_session()));

        if (GetParam().refused) {
            EXPECT_EQ(online.server->access_token, "acc-new");
            EXPECT_EQ(online.stored_token("guest_token"), "guest-new");
            EXPECT_EQ(online.backend.requests_to("/auth/guest").size(), 1u);
            // The checks after this point expect the old account to be untouched, which is the
            // opposite of what a refusal does.
            continue;
        }
        EXPECT_EQ(online.server->access_token, access_before);
        EXPECT_EQ(online.stored_token("access_token"), access_before);
        EXPECT_EQ(online.server->guest_token, "guest-old");
        EXPECT_EQ(online.stored_token("guest_token"), "guest-old");
        // Comparing the whole text also catches a change to a key that the token checks above do
        // not look at.
        EXPECT_EQ(online.save_file_text(), file_before);
        EXPECT_TRUE(online.backend.requests_to("/auth/guest").empty());
    }
}

// The 400 and 404 rows show that a refusal is not confined to 401, and the 200 row that a good
// status does not rescue a record whose "success" is false. A status added here is run against
// both sign-in routes.
INSTANTIATE_TEST_SUITE_P(Statuses, SignInRefusal,
                         ::testing::Values(SignInStatus{{"TooManyRequests429"}, 429, false},
                                           SignInStatus{{"ServerError500"}, 500, false},
                                           SignInStatus{{"BadGateway502"}, 502, false},
                                           SignInStatus{{"Unavailable503"}, 503, false},
                                           SignInStatus{{"Unauthorised401"}, 401, true},
                                           SignInStatus{{"BadRequest400"}, 400, true},
                                           SignInStatus{{"NotFound404"}, 404, true},
                                           SignInStatus{{"SuccessFalse200"}, 200, true}),
                         CaseName());

// Every way a sign-in request can end without a usable answer from the backend.
namespace {
// A successful sign-in answer with one value replaced: a token, or the user's name.
Json absurd_sign_in(const std::string& key, const std::string& value) {
    Json answer = sign_in_answer("absurd", true);
    // The name lies one level deeper than the tokens, under data.user, so it needs its own path.
    // Because the base answer is built with its guest token, a token key given here replaces a
    // value instead of adding one.
    if (key == "username") {
        answer["data"]["user"]["username"] = value;
    } else {
        answer["data"][key] = value;
    }
    return answer;
}

// One way for a sign-in to fail without a verdict on the account. Where base_url is set, the
// client talks to that address and not to the test backend, so the reply in such a row just fills
// its field.
struct Unusable {
    const char* name;
    Reply reply;
    std::string base_url;  // empty: the test backend
};

// The rows fall into three groups: nothing came back, what came back is not a record, and a
// well-formed success holds data that must not be stored. Two tests walk this list, one for each
// stored-token route, so a new row has to hold for refresh and for guest login alike.
std::vector<Unusable> unusable_answers() {
    return {
        {"no network", Reply::record({}), "https://127.0.0.1:1/api"},
        // libcurl refuses URLs beyond its input limit before anything is sent.
        {"cannot start", Reply::record({}), "https://127.0.0.1/" + std::string(9'000'000, 'a')},
        {"no answer before the time-out", Reply::no_answer(), ""},
        {"a body cut short", Reply::cut_short(), ""},
        {"an HTML error page", Reply::html_500(), ""},
        {"a JSON list", Reply::json_list(), ""},
        // A success whose sign-in data no state should hold.
        {"a token of a megabyte",
         Reply::record(absurd_sign_in("access_token", std::string(1u << 20, 'a'))), ""},
        {"a token that would end its header line",
         Reply::record(absurd_sign_in("refresh_token", "ref\r\nX-Injected: 1")), ""},
        {"a user id beyond 64 bits",
         Reply::text(
             R"({"success":true,"data":{"access_token":"a","user":{"id":18446744073709551616}}})"),
         ""},
        {"a user id just past the signed range",
         Reply::text(
             R"({"success":true,"data":{"access_token":"a","user":{"id":9223372036854775808}}})"),
         ""},
        {"a name of a megabyte",
         Reply::record(absurd_sign_in("username", std::string(1u << 20, 'n'))), ""},
    };
}
}  // namespace

TEST_F(APITest, WithoutAUsableAnswerAStoredSignInIsKeptAsItWas) {
    // The list is a temporary, and the range-for keeps it alive for the whole loop, so the
    // reference c stays valid in the body.
    for (const Unusable& c : unusable_answers()) {
        SCOPED_TRACE(c.name);
        OnlineHarness offline;
        if (!c.base_url.empty()) offline.set_base_url(c.base_url);
        // The row without an answer ends only when the time-out does, so a short limit bounds what
        // it costs. It is set before launch, like the base URL.
        offline.set_timeout(1.0);
        offline.launch(SIGNED_IN);
        // The stored tokens alone carry no user, so this adds id 9 for the check below. The answer
        // has no guest token, and guest-old is still expected afterwards: a sign-in answer without
        // one leaves the stored one alone.
        offline.server->save_auth(Json{{"access_token", "acc-old"},
                                       {"refresh_token", "ref-old"},
                                       {"user", {{"id", 9}, {"username", "Old"}}}});
        // Taken after save_auth, so that a difference at the end can come only from init_session.
        const std::string file_before = offline.save_file_text();
        offline.backend.on("POST", "/auth/refresh", c.reply);
        ASSERT_TRUE(offline.run(offline.api->init_session()));

        EXPECT_TRUE(offline.server->is_logged_in());
        EXPECT_EQ(offline.server->access_token, "acc-old");
        EXPECT_EQ(offline.server->refresh_token, "ref-old");
        EXPECT_EQ(offline.server->guest_token, "guest-old");
        EXPECT_EQ(offline.stored_token("access_token"), "acc-old");
        EXPECT_EQ(offline.server->user_id, 9);
        EXPECT_EQ(offline.save_file_text(), file_before);
        // Registering here would replace a working account with an empty guest just because the
        // network was down.
        EXPECT_TRUE(offline.backend.requests_to("/auth/guest").empty());
    }
}

TEST_F(APITest, WithoutAUsableAnswerAGuestTokenIsKeptForTheNextLaunch) {
    for (const Unusable& c : unusable_answers()) {
        SCOPED_TRACE(c.name);
        OnlineHarness offline;
        if (!c.base_url.empty()) offline.set_base_url(c.base_url);
        offline.set_timeout(1.0);
        offline.launch({{"guest_token", "guest-old"}});
        const std::string file_before = offline.save_file_text();
        offline.backend.on("POST", "/auth/guest/login", c.reply);
        // The true that comes back does not mean signed in: it is expected here although
        // is_logged_in is false right after. Use is_logged_in to learn the outcome.
        ASSERT_TRUE(offline.run(offline.api->init_session()));

        EXPECT_FALSE(offline.server->is_logged_in());
        EXPECT_EQ(offline.server->guest_token, "guest-old");
        EXPECT_EQ(offline.stored_token("guest_token"), "guest-old");
        EXPECT_EQ(offline.save_file_text(), file_before);
        EXPECT_TRUE(offline.backend.requests_to("/auth/guest").empty());
    }
}

// Checks that _http_get always gives a record and marks whether the backend made it. A body that
// does not parse becomes "parse error", a broken or missing answer "connection failed", and valid
// JSON that is no object, such as 42, a bare failure without a message. Objects pass through
// whatever their status, so the 500 row keeps its "success" true. Sixty nested lists are accepted
// and 200,000 are not, so the depth limit lies between them.
TEST_F(APITest, ClientMadeFailureRecordsAreToldFromTheBackendsAnswers) {
    struct Case {
        const char* name;
        Reply reply;
        Json record;
        // False when the client wrote the record itself. Sign-in needs the difference, because
        // both kinds can say "success" false while only the backend's own refusal may give up an
        // account.
        bool from_backend;
    };
    const Case cases[] = {
        {"HTML 500", Reply::html_500(), Json{{"success", false}, {"message", "parse error"}},
         false},
        {"JSON list", Reply::json_list(), Json{{"success", false}}, false},
        {"a bare number", Reply::text("42"), Json{{"success", false}}, false},
        {"not UTF-8", Reply::text("{\"success\":true,\"message\":\"\xff\"}"),
         Json{{"success", false}, {"message", "parse error"}}, false},
        {"an empty body", Reply::text(""), Json{{"success", false}, {"message", "parse error"}},
         false},
        {"cut short", Reply::cut_short(),
         Json{{"success", false}, {"message", "connection failed"}}, false},
        {"no answer", Reply::no_answer(),
         Json{{"success", false}, {"message", "connection failed"}}, false},
        {"nested far too deep",
         Reply::text(R"({"success":true,"data":{"a":)" + std::string(200'000, '[') +
                     std::string(200'000, ']') + "}}"),
         Json{{"success", false}, {"message", "parse error"}}, false},
        {"nested, within reason",
         Reply::text(R"({"success":true,"data":)" + std::string(60, '[') + std::string(60, ']') +
                     "}"),
         Json::parse(R"({"success":true,"data":)" + std::string(60, '[') + std::string(60, ']') +
                     "}"),
         true},
        {"a 401 record", Reply::record({{"success", false}, {"message", "nope"}}, 401),
         Json{{"success", false}, {"message", "nope"}}, true},
        {"a 500 record", Reply::record({{"success", true}, {"data", 3}}, 500),
         Json{{"success", true}, {"data", 3}}, true},
    };
    online.set_timeout(1.0);
    online.launch();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // One harness serves every row, so registering the path again has to replace the previous
        // reply.
        online.backend.on("GET", "/probe", c.reply);
        const API::Answer answer = online.run(online.api->_http_get("/probe"));
        EXPECT_EQ(answer.record, c.record);
        EXPECT_EQ(answer.from_backend, c.from_backend);
    }
}

TEST_F(APITest, ARequestThatCannotStartIsANetworkError) {
    // libcurl refuses URLs beyond its input limit before anything is sent.
    online.set_base_url("https://127.0.0.1/" + std::string(9'000'000, 'a'));
    online.launch();
    testing::internal::CaptureStdout();
    const API::Answer answer = online.run(online.api->_http_get("/x"));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(answer.record, (Json{{"success", false}, {"message", "network error"}}));
    EXPECT_FALSE(answer.from_backend);
    // No status line is printed, because the request never began. A request that starts and gets
    // no answer does print one, with code 0, and its record says "connection failed" instead of
    // "network error".
    EXPECT_EQ(out.find("HTTP Code"), std::string::npos);
}

// The line is printed for failures too: /a logs its 201, and /b, which never gets an answer, logs
// 0. The output is compared as a whole, so an extra line fails the test.
TEST_F(APITest, EveryRequestLogsItsStatusCode) {
    online.set_timeout(1.0);
    online.launch();
    online.backend.on("GET", "/a", Reply::record({{"success", true}}, 201));
    online.backend.on("GET", "/b", Reply::no_answer());
    testing::internal::CaptureStdout();
    online.run(online.api->_http_get("/a"));
    online.run(online.api->_http_get("/b"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "HTTP Code: 201\nHTTP Code: 0\n");
}

// A score or level of -1 and an empty extra are left out of the body. Zero is a real score and is
// sent: score 0 with level -1 gives just the game and "score":0, while score -1 with level 1 drops
// the score.
TEST_F(APITest, SavePlayerDataSendsOnlyWhatIsGiven) {
    struct Case {
        int score;
        int level;
        Json extra;
        const char* body;
    };
    const Case cases[] = {
        {-1, 1, Json{{"skin", "neon"}, {"coins", 5}},
         R"({"game":"zarvel","level":1,"extra":{"skin":"neon","coins":5}})"},
        {0, -1, Json::object(), R"({"game":"zarvel","score":0})"},
        {812, 1, Json::object(), R"({"game":"zarvel","score":812,"level":1})"},
    };
    online.launch(SIGNED_IN);
    online.backend.on("PUT", "/player/data", Reply::record({{"success", true}}));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        const Json result = online.run(online.api->save_player_data(c.score, c.level, c.extra));
        EXPECT_EQ(result, (Json{{"success", true}}));
        // Rows share one harness, so the request of the current row is the last one recorded.
        const auto sent = online.backend.requests().back();
        EXPECT_EQ(sent.method, "PUT");
        EXPECT_EQ(sent.path, "/player/data");
        EXPECT_EQ(sent.header("authorization"), "Bearer acc-old");
        // Comparing dumped text also fixes the order of the keys, since ordered_json keeps them as
        // they stood in the body.
        EXPECT_EQ(Json::parse(sent.body).dump(), c.body);
    }
}

// The player is signed in, so a missing header shows that this call leaves the token out on
// purpose and not for want of one.
TEST_F(APITest, TheLeaderboardIsReadWithoutAnAuthorisationHeader) {
    online.launch(SIGNED_IN);
    online.backend.on("GET", "/leaderboard",
                      Reply::record({{"success", true}, {"data", {{"entries", Json::array()}}}}));
    const Json data = online.run(online.api->get_leaderboard());

    EXPECT_EQ(data, (Json{{"entries", Json::array()}}));
    const auto sent = online.backend.requests().back();
    // The target is the full request line part, with the /api prefix and the query, where path
    // holds neither. The limit of 20 and page 1 come from the defaults of get_leaderboard.
    EXPECT_EQ(sent.target, "/api/leaderboard?game=zarvel&limit=20&page=1");
    EXPECT_FALSE(sent.has_header("authorization"));
    EXPECT_EQ(sent.header("content-type"), "application/json");
}

// These calls unwrap "data" and give an empty object on failure, so a caller cannot tell a refusal
// from a success without content. The requests of the first call are checked before the second one
// runs, because back() moves on with it.
TEST_F(APITest, AuthorisedReadsGiveTheirDataOrAnEmptyRecord) {
    online.launch(SIGNED_IN);
    online.backend.on("GET", "/leaderboard/me",
                      Reply::record({{"success", true}, {"data", {{"rank", 3}}}}));
    online.backend.on("GET", "/referral/my-code", Reply::record({{"success", false}}));
    EXPECT_EQ(online.run(online.api->get_my_rank()), (Json{{"rank", 3}}));
    EXPECT_EQ(online.backend.requests().back().target, "/api/leaderboard/me?game=zarvel");
    EXPECT_EQ(online.backend.requests().back().header("authorization"), "Bearer acc-old");
    EXPECT_EQ(online.run(online.api->get_my_referral_code()), Json::object());
}

// Trimming takes spaces, tabs, line ends and the control character 0x01 from both ends, so the
// pasted text becomes AB12CD. Blanks inside are kept, as "  x y  " gives "X Y", and a code of
// blanks alone becomes empty.
TEST_F(APITest, TheReferralCodeIsTrimmedAndUpperCased) {
    online.launch(SIGNED_IN);
    online.backend.on("POST", "/referral/apply", Reply::record({{"success", true}}));
    const Json result = online.run(online.api->apply_referral_code(" \t ab12cd\r\n\x01"));
    EXPECT_EQ(result, (Json{{"success", true}}));
    EXPECT_EQ(online.backend.requests().back().json(), (Json{{"code", "AB12CD"}}));
    EXPECT_EQ(API::normalise_referral_code("  x y  "), "X Y");
    EXPECT_EQ(API::normalise_referral_code(" \n "), "");
}

// Each call answers locally in the shape its caller expects: an object, a list, or a failure
// record with a message to show. Nothing reaches the backend, not even a request without a token.
TEST_F(APITest, ReferralOperationsSendNothingWhenSignedOut) {
    online.launch();
    EXPECT_EQ(online.run(online.api->get_my_referral_code()), Json::object());
    EXPECT_EQ(online.run(online.api->get_my_referrals()), Json::array());
    EXPECT_EQ(online.run(online.api->apply_referral_code("abc")),
              (Json{{"success", false}, {"message", "ابتدا لاگین کن"}}));
    EXPECT_TRUE(online.backend.requests().empty());
}

TEST_F(APITest, TheReferralListComesFromTheData) {
    struct Case {
        Reply reply;
        Json list;
    };
    // A success without the list and a failure that carries one both give an empty list. The last
    // row shows that "success" is looked at before the data.
    const Case cases[] = {
        {Reply::record({{"success", true}, {"data", {{"referrals", {"a", "b"}}}}}), Json{"a", "b"}},
        {Reply::record({{"success", true}, {"data", Json::object()}}), Json::array()},
        {Reply::record({{"success", false}, {"data", {{"referrals", {"a"}}}}}), Json::array()},
    };
    online.launch(SIGNED_IN);
    for (const Case& c : cases) {
        online.backend.on("GET", "/referral/list", c.reply);
        EXPECT_EQ(online.run(online.api->get_my_referrals()), c.list);
    }
}

TEST_F(APITest, ChangeUsernameKeepsTheTokensAndStoresTheNewName) {
    online.launch(SIGNED_IN);
    // Saves id 9 and is_guest false first. The backend's reply holds no user at all, so the test
    // can see that changing the name takes it from the argument and does not reset the other
    // fields or the tokens.
    online.server->save_auth(Json{{"access_token", "acc-old"},
                                  {"refresh_token", "ref-old"},
                                  {"user", {{"id", 9}, {"username", "Old"}, {"is_guest", false}}}});
    online.backend.on("PUT", "/auth/username", Reply::record({{"success", true}}));
    const Json result = online.run(online.api->change_username("Comet"));

    EXPECT_EQ(result, (Json{{"success", true}}));
    EXPECT_TRUE(online.server->is_logged_in());
    expect_tokens("acc-old", "ref-old", "guest-old");
    EXPECT_EQ(online.server->username, "Comet");
    EXPECT_EQ(online.server->user_id, 9);
    EXPECT_FALSE(online.server->is_guest);
    // Reads the file through a separate ConfigFile, so the name must really be on disk and not
    // just in the server object.
    ConfigFile file;
    file.load(online.save_path());
    EXPECT_EQ(file.get_text("auth", "username"), "Comet");
    const auto sent = online.backend.requests().back();
    EXPECT_EQ(sent.method, "PUT");
    EXPECT_EQ(sent.header("authorization"), "Bearer acc-old");
    EXPECT_EQ(sent.json(), (Json{{"username", "Comet"}}));
}

TEST_F(APITest, ARefusedUsernameChangeChangesNothing) {
    online.launch(SIGNED_IN);
    online.server->save_auth(Json{{"access_token", "acc-old"}, {"user", {{"username", "Old"}}}});
    online.backend.on("PUT", "/auth/username",
                      Reply::record({{"success", false}, {"message", "taken"}}));
    const Json result = online.run(online.api->change_username("Comet"));
    // The backend's record comes back unchanged, so its message can be shown to the player.
    EXPECT_EQ(result, (Json{{"success", false}, {"message", "taken"}}));
    EXPECT_EQ(online.server->username, "Old");
}

// Fetching player data may rename the local player, but only to a non-empty text. An empty name,
// the number 12 and a missing name leave both memory and file as they were.
TEST_F(APITest, PlayerDataAdoptsOnlyANonEmptyName) {
    struct Case {
        Json data;
        bool adopts;
    };
    const Case cases[] = {
        {Json{{"username", "Server Name"}, {"high_score", 500}}, true},
        {Json{{"username", ""}, {"high_score", 500}}, false},
        {Json{{"username", 12}}, false},
        {Json{{"high_score", 500}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.data.dump());
        OnlineHarness fresh;
        fresh.launch(SIGNED_IN);
        fresh.backend.on("GET", "/player/data",
                         Reply::record({{"success", true}, {"data", c.data}}));
        const std::string name_before = fresh.global->player_username;
        const std::string file_before = fresh.save_file_text();
        const Json data = fresh.run(fresh.api->get_player_data());

        // The data is handed on as received in each row; refusing the name does not remove it from
        // the result.
        EXPECT_EQ(data, c.data);
        EXPECT_EQ(fresh.backend.requests().back().target, "/api/player/data?game=zarvel");
        if (c.adopts) {
            EXPECT_EQ(fresh.global->player_username, "Server Name");
            ConfigFile file;
            file.load(fresh.save_path());
            // The player's name lies under "progress", apart from the account name that
            // change_username stores under "auth".
            EXPECT_EQ(file.get_text("progress", "player_username"), "Server Name");
        } else {
            EXPECT_EQ(fresh.global->player_username, name_before);
            EXPECT_EQ(fresh.save_file_text(), file_before);
        }
    }
}

TEST_F(APITest, FailedPlayerDataIsAnEmptyRecord) {
    online.launch(SIGNED_IN);
    online.backend.on("GET", "/player/data", Reply::html_500());
    EXPECT_EQ(online.run(online.api->get_player_data()), Json::object());
}

// The order is what counts: the answer is stored first, so the player data request already carries
// acc-login. The result is the login record and not the player data.
TEST_F(APITest, LoginStoresTheAnswerAndFetchesThePlayerData) {
    online.launch();
    online.backend.on("POST", "/auth/login", Reply::record(sign_in_answer("login", false)));
    online.backend.on("GET", "/player/data",
                      Reply::record({{"success", true}, {"data", {{"username", "Nova"}}}}));
    const Json result = online.run(online.api->login("nova", "pw"));

    EXPECT_EQ(result, sign_in_answer("login", false));
    EXPECT_EQ(online.server->access_token, "acc-login");
    EXPECT_EQ(online.global->player_username, "Nova");
    const auto requests = online.backend.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].json(), (Json{{"username", "nova"}, {"password", "pw"}}));
    EXPECT_EQ(requests[1].header("authorization"), "Bearer acc-login");
}

TEST_F(APITest, LogoutSendsTheRefreshTokenThenStartsOverAsANewGuest) {
    online.launch(SIGNED_IN);
    // The logout request fails here on purpose: signing out locally must go on even when the
    // backend cannot confirm it.
    online.backend.on("POST", "/auth/logout", Reply::html_500());
    online.backend.on("POST", "/auth/guest", Reply::record(sign_in_answer("new", true)));
    ASSERT_TRUE(online.run(online.api->logout()));

    expect_tokens("acc-new", "ref-new", "guest-new");
    const auto requests = online.backend.requests();
    ASSERT_EQ(requests.size(), 2u);
    // The refresh token sent is the old one, so it has to be read before the state is cleared.
    EXPECT_EQ(requests[0].json(), (Json{{"refresh_token", "ref-old"}}));
    EXPECT_EQ(requests[1].path, "/auth/guest");
}

// With a guest token stored, init_session would choose guest login. Logging out must therefore
// clear that token before it starts over, or the player would return to the account just left.
TEST_F(APITest, LogoutWithoutARefreshTokenSendsNoLogout) {
    online.launch({{"guest_token", "guest-old"}});
    online.backend.on("POST", "/auth/guest", Reply::record(sign_in_answer("new", true)));
    ASSERT_TRUE(online.run(online.api->logout()));

    expect_tokens("acc-new", "ref-new", "guest-new");
    const auto requests = online.backend.requests();
    ASSERT_EQ(requests.size(), 1u) << "the cleared guest token cannot sign in again";
    EXPECT_EQ(requests[0].path, "/auth/guest");
}

TEST_F(APITest, UpgradesSendTheirMethodAndTheNameOnlyWhenGiven) {
    online.launch(SIGNED_IN);
    online.backend.on("POST", "/auth/guest/upgrade",
                      Reply::record({{"success", true}, {"data", {{"access_token", "x"}}}}));
    struct Case {
        // A plain function pointer is enough, as the lambdas capture nothing; the API is passed in
        // when the row runs.
        Task<Json> (*call)(API&);
        Json body;
    };
    const Case cases[] = {
        {[](API& api) { return api.upgrade_with_email("a@b.c", "pw"); },
         Json{{"method", "email"}, {"email", "a@b.c"}, {"password", "pw"}}},
        {[](API& api) { return api.upgrade_with_phone("0912", "1234", "Nova"); },
         Json{{"method", "phone"}, {"phone", "0912"}, {"code", "1234"}, {"username", "Nova"}}},
        {[](API& api) { return api.upgrade_with_google("tok"); },
         Json{{"method", "google"}, {"id_token", "tok"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.dump());
        const Json result = online.run(c.call(*online.api));
        EXPECT_EQ(result, (Json{{"success", true}, {"data", {{"access_token", "x"}}}}));
        const auto sent = online.backend.requests().back();
        EXPECT_EQ(Json::parse(sent.body).dump(), c.body.dump());
        EXPECT_EQ(sent.header("authorization"), "Bearer acc-old");
    }
    // The reply offers the token "x" in its data, and it must not replace the one in use.
    EXPECT_EQ(online.server->access_token, "acc-old") << "an upgrade stores nothing";
}

TEST_F(APITest, AFailedRegistrationLogsOnlyTheVerdictAndChangesNothing) {
    online.launch();
    online.backend.on(
        "POST", "/auth/guest",
        Reply::record(
            {{"success", false}, {"message", "busy"}, {"data", {{"access_token", "leaked"}}}},
            503));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(online.run(online.api->init_session()));
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(online.server->is_logged_in());
    // The name is logged before the request and the status after it, both on standard output,
    // while the verdict goes to standard error.
    EXPECT_EQ(out, "username: " + online.global->player_username + "\nHTTP Code: 503\n");
    EXPECT_EQ(err, "Guest register failed: {\"success\":false,\"message\":\"busy\"}\n");
}

TEST_F(APITest, ARegistrationWithAbsurdSignInDataStoresNothing) {
    online.launch();
    online.backend.on("POST", "/auth/guest",
                      Reply::record(absurd_sign_in("guest_token", std::string(1u << 20, 'g'))));
    const std::string file_before = online.save_file_text();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(online.run(online.api->init_session()));
    const std::string err = testing::internal::GetCapturedStderr();

    EXPECT_FALSE(online.server->is_logged_in());
    expect_tokens("", "", "");
    EXPECT_EQ(online.save_file_text(), file_before);
    // The body is valid JSON, but data that cannot be stored is reported in the same way as a body
    // that does not parse.
    EXPECT_EQ(err, "Guest register failed: {\"success\":false,\"message\":\"parse error\"}\n");
}

TEST_F(APITest, ALoginWithAbsurdSignInDataIsAFailedAnswer) {
    online.launch();
    online.backend.on("POST", "/auth/login",
                      Reply::record(absurd_sign_in("access_token", "acc\nX-Injected: 1")));
    const Json result = online.run(online.api->login("nova", "pw"));
    EXPECT_EQ(result, (Json{{"success", false}, {"message", "parse error"}}));
    EXPECT_FALSE(online.server->is_logged_in());
    // A token with a line break would split the header it is put into, so the login counts as
    // failed and no player data request may follow it.
    EXPECT_TRUE(online.backend.requests_to("/player/data").empty());
}

// A name that the backend hands over reaches the log with its control characters
// escaped: it can neither forge a line nor retitle the terminal.
TEST_F(APITest, ABackendNameIsLoggedWithItsControlCharactersEscaped) {
    online.launch(SIGNED_IN);
    // Holds an escape sequence that sets a terminal title, a line break followed by a made-up log
    // line, the delete character, and a control character that takes two bytes in UTF-8.
    const std::string name = "\x1b]0;owned\x07Nova\r\n[autotest] DIED score=1\x7f\xc2\x9b";
    online.backend.on("GET", "/player/data",
                      Reply::record({{"success", true}, {"data", {{"username", name}}}}));
    online.backend.on("POST", "/auth/logout", Reply::record({{"success", true}}));
    online.backend.on("POST", "/auth/guest", Reply::record(sign_in_answer("new", true)));
    online.run(online.api->get_player_data());
    // The name is adopted byte for byte; escaping belongs to the logging alone.
    ASSERT_EQ(online.global->player_username, name);

    // Capturing starts after the player data call, so its status line is not part of the expected
    // text.
    testing::internal::CaptureStdout();
    ASSERT_TRUE(online.run(online.api->logout()));
    const std::string out = testing::internal::GetCapturedStdout();
    // Expected in order: the status of the logout, the name logged by the registration, the status
    // of the registration. The two-byte control character comes out as one escape per byte,
    // \xc2\x9b.
    EXPECT_EQ(out,
              "HTTP Code: 200\n"
              "username: \\x1b]0;owned\\x07Nova\\x0d\\x0a[autotest] DIED score=1\\x7f\\xc2\\x9b\n"
              "HTTP Code: 200\n");
    EXPECT_EQ(online.backend.requests_to("/auth/guest").back().json()["username"], name)
        << "the backend is sent the name as it stands";
}
