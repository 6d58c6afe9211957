// Requests the game never sends: each gets the envelope with "success" false and a
// message, and the server answers the next request as before.
#include <gtest/gtest.h>

#include <string>

#include "support/LiveServer.h"
#include "support/RawHttpsClient.h"

namespace {
// The name also becomes part of the test's name, so it must be unique and made of letters and
// digits.
struct BadRequest {
    const char* name;
    const char* method;
    std::string path;
    std::string body;
    int status;
    // A forged bearer token, or empty for none; "signed in" uses a live one.
    std::string token;
};

// A save whose extra record holds lists `depth` levels deep, counting the body itself.
std::string nested(int depth) {
    // The body and its "extra" record account for two levels. nested(33) therefore holds 31 lists
    // and nested(32) holds 30. A depth below 2 would wrap round to a huge size.
    const auto lists = static_cast<std::size_t>(depth - 2);
    return R"({"game":"zarvel","extra":{"deep":)" + std::string(lists, '[') + "1" +
           std::string(lists, ']') + "}}";
}

// A marker that the test compares against and replaces with a real token. It stands before CASES
// because globals in one source file are initialized in order, and CASES copies it.
const std::string LIVE = "signed in";

// Cases aimed at the content of a protected route use a live token, as otherwise a 401 could hide
// the 400 or 413 they are after. The SQL cases expect an ordinary 401 or 404, and the leaderboard
// request that follows each case checks that the server still works. A known path asked with the
// wrong method is expected to give 404, like an unknown path.
const BadRequest CASES[] = {
    {"MalformedJson", "POST", "/auth/guest", "{\"username\": \"abc\",", 400, ""},
    {"ABodyThatIsNotARecord", "POST", "/auth/refresh", "[1, 2, 3]", 400, ""},
    {"AHugeBody", "POST", "/auth/guest", "{\"username\":\"" + std::string(70 * 1024, 'x') + "\"}",
     413, ""},
    {"ABodyOverItsRoutesLimitThoughUnderAReplays", "PUT", "/player/data",
     "{\"game\":\"zarvel\",\"extra\":{\"blob\":\"" + std::string(300 * 1024, 'x') + "\"}}", 413,
     LIVE},
    {"NestingDeeperThan32", "PUT", "/player/data", nested(33), 400, LIVE},
    {"AScoreThatIsText", "PUT", "/player/data", R"({"game":"zarvel","score":"lots"})", 400, LIVE},
    {"ANegativeScore", "PUT", "/player/data", R"({"game":"zarvel","score":-5})", 400, LIVE},
    {"AScoreWithAFraction", "PUT", "/player/data", R"({"game":"zarvel","score":12.5})", 400, LIVE},
    {"ExtraThatIsAList", "PUT", "/player/data", R"({"game":"zarvel","extra":[1]})", 400, LIVE},
    {"ANameThatIsANumber", "PUT", "/auth/username", R"({"username":5})", 400, LIVE},
    {"AMissingRefreshToken", "POST", "/auth/refresh", "{}", 400, ""},
    {"SqlInTheSignInName", "POST", "/auth/login",
     R"({"username":"' OR 1=1 --","password":"x' OR 'a'='a"})", 401, ""},
    {"SqlInTheGuestToken", "POST", "/auth/guest/login",
     R"({"guest_token":"'; DELETE FROM users; --"})", 401, ""},
    {"SqlInTheGame", "GET", "/leaderboard?game=zarvel'%20OR%20'1'='1", "", 404, ""},
    {"AForgedAccessToken", "GET", "/player/data?game=zarvel", "", 401, std::string(64, 'f')},
    {"AnOverlongAccessToken", "GET", "/player/data?game=zarvel", "", 401, std::string(5000, 'f')},
    {"NoAccessToken", "GET", "/leaderboard/me?game=zarvel", "", 401, ""},
    {"AnUnknownEndpoint", "GET", "/admin/users", "", 404, ""},
    {"AWrongMethod", "GET", "/auth/refresh", "", 404, ""},
};

void PrintTo(const BadRequest& request, std::ostream* out) {
    *out << request.name;
}

class ServerBadInputTest : public testing::TestWithParam<BadRequest> {};

// Each case starts its own server with its own store, so the final count of zero does not depend
// on the cases run before it.
TEST_P(ServerBadInputTest, GetsTheFailureEnvelope) {
    const BadRequest& request = GetParam();
    LiveServer server(LiveServer::Store::SQLITE);
    ASSERT_TRUE(server.problem().empty()) << server.problem();
    // Takes what follows the last colon, so an address ending in ":8443" gives 8443.
    const int port = std::stoi(server.base_url().substr(server.base_url().rfind(':') + 1));
    RawHttpsClient client(port, server.ca_file());

    std::string token = request.token;
    if (token == LIVE) {
        // Signing in has to come before the bad request, and it creates a player on the server.
        // That player has no score, which is why the leaderboard is still expected to be empty at
        // the end.
        const auto guest = client.send("POST", "/auth/guest", R"({"username":"tester_1"})");
        token = guest.json()["data"]["access_token"];
    }
    const auto answer = client.send(request.method, request.path, request.body, token);
    EXPECT_EQ(answer.status, request.status) << answer.body;
    const auto envelope = answer.json();
    // Fatal, because the lookups by key below need an object.
    ASSERT_TRUE(envelope.is_object()) << answer.body;
    EXPECT_EQ(envelope["success"], false);
    // Checked first because get<std::string>() throws when the value is of another type.
    ASSERT_TRUE(envelope["message"].is_string());
    EXPECT_FALSE(envelope["message"].get<std::string>().empty());

    // A new client, so the check does not depend on whether the server kept the first connection
    // open after refusing its request.
    const auto after =
        RawHttpsClient(port, server.ca_file()).send("GET", "/leaderboard?game=zarvel");
    EXPECT_EQ(after.status, 200) << "the server goes on";
    EXPECT_EQ(after.json()["data"]["total"], 0) << "nothing was written or dropped";
}

INSTANTIATE_TEST_SUITE_P(Requests, ServerBadInputTest, testing::ValuesIn(CASES),
                         [](const testing::TestParamInfo<BadRequest>& info) {
                             // Replaces GoogleTest's numbered suffixes, so a failure names the
                             // kind of request.
                             return std::string(info.param.name);
                         });

// The other side of the limit tested by NestingDeeperThan32. The body has the same shape with one
// list fewer, so together they show that the depth alone decides between 200 and 400.
TEST(ServerBadInput, NestingOf32LevelsIsAccepted) {
    LiveServer server(LiveServer::Store::SQLITE);
    ASSERT_TRUE(server.problem().empty()) << server.problem();
    const int port = std::stoi(server.base_url().substr(server.base_url().rfind(':') + 1));
    RawHttpsClient client(port, server.ca_file());
    const auto guest = client.send("POST", "/auth/guest", R"({"username":"tester_1"})");
    const std::string token = guest.json()["data"]["access_token"];
    const auto answer = client.send("PUT", "/player/data", nested(32), token);
    EXPECT_EQ(answer.status, 200) << answer.body;
}
}  // namespace
