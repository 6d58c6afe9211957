// The game's own API client against the real server over loopback TLS, every case on
// SQLite and on PostgreSQL.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/platform/Base64.h"
#include "game/BuildIdentity.h"
#include "game/Replay.h"
#include "game/ReplayEventReader.h"
#include "game/ReplayEventWriter.h"
#include "support/FileUtil.h"
#include "support/HeadlessScene.h"
#include "support/LiveServer.h"
#include "support/OnlineHarness.h"
#include "support/PlayedRun.h"
#include "support/RawHttpsClient.h"

namespace {
using Record = API::Record;
using Store = LiveServer::Store;

// One game installation: its own data folder and credential store, talking to the
// server under test.
struct Device {
    // The address and the CA file are set before the launch. Signing in is left to the caller, so
    // a case can first change the player's name or launch again with other credentials.
    explicit Device(LiveServer& server) {
        harness.set_base_url(server.base_url());
        harness.set_ca_file(server.ca_file());
        harness.launch();
    }
    // Follows the harness's pointer on each call, so after a relaunch it gives whatever object the
    // harness holds by then.
    ServerManager& state() { return *harness.server; }
    API& api() { return *harness.api; }
    Record run(Task<Record> task) { return harness.run(std::move(task)); }
    // Whatever init_session() yields is dropped, so a case that depends on the outcome checks
    // state() afterwards.
    void sign_in() { harness.run(api().init_session()); }

    OnlineHarness harness;
};

// What one case works with: a live server and the means to make clients for it. Holds builds a new
// one for each case, and cases rely on that: the leaderboard case, for one, expects exact totals
// on a board that starts empty.
class ServerProtocol {
public:
    explicit ServerProtocol(Store store) : server(store) {}

    std::unique_ptr<Device> device() { return std::make_unique<Device>(server); }
    // A signed-in device with a score on the board.
    std::unique_ptr<Device> player_with(int score) {
        auto made = device();
        made->sign_in();
        // An EXPECT and not an ASSERT, because ASSERT macros return without a value and can't be
        // used in a function that returns one. A failed save is reported, and the device is
        // returned all the same.
        EXPECT_TRUE(API::is_success(made->run(made->api().save_player_data(score))));
        return made;
    }
    // Goes around the game's client, so a case can send what the client would not: a token it has
    // already replaced, a page out of range, a body with a field left out. An omitted token is
    // passed on as an empty string.
    RawHttpsClient::Answer raw(const std::string& method, const std::string& path,
                               const Record& body, const std::string& token = {}) {
        return RawHttpsClient(port(), server.ca_file()).send(method, path, body.dump(), token);
    }
    int port() const {
        return std::stoi(server.base_url().substr(server.base_url().rfind(':') + 1));
    }

    LiveServer server;
};

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct Case {
    const char* name;
    std::function<void(ServerProtocol&)> check;
};

// Keeps the order of the entries, so comparing the result with a list checks the ranking as well
// as the names.
std::vector<std::string> names_of(const Record& entries) {
    std::vector<std::string> names;
    for (const auto& entry : entries)
        names.push_back(entry["username"].get<std::string>());
    return names;
}

// A run of the game's own, played to its end headless, as its replay file holds it.
// Made before any device of a case starts, since the scene has the services to itself.
const Replay& recorded_run() {
    // The run is played on the first call only, and later cases in the same process share it. A
    // failed load is kept too: every later call then returns the default Replay, which is why a
    // caller may want to check the score first.
    static const Replay run = [] {
        HeadlessScene scene;
        GameManager& game = scene.root().add_child(std::make_unique<GameManager>());
        SyntheticInput input{scene.tree};
        // The seed is fixed before the run starts, so the track doesn't change from one test run
        // to the next.
        game.track_generator.rng().seed(3);
        // The pilot has to steer at least five times, because with_steering_changed() edits the
        // fifth steering event.
        ScriptedPilot pilot(game, input, ScriptedPilot::Style::LANE_SCRIPT);
        const PlayedRun played =
            PlayedRun::play(scene.runtime, game, &GameManager::start_endless, pilot);
        // Loads the run from the file the game wrote, under this build's own identity, so the
        // cases upload what went through the same file format as a player's replay.
        Replay::Loaded loaded =
            Replay::from_bytes(read_text_file(played.replay), BuildIdentity::simulation());
        EXPECT_TRUE(loaded) << loaded.error;
        return loaded ? *loaded.replay : Replay{};
    }();
    return run;
}

// The replay with one steering event, well into the run, a quarter unit less far.
Replay with_steering_changed(Replay replay) {
    // The events can't be edited in place: they are decoded into a list, written again one by one,
    // and put back as a whole. The replay comes in by value, so the shared recorded run stays as
    // it was.
    std::vector<ReplayEvent> events;
    for (ReplayEventReader reader(replay.events, replay.ticks); reader.has_event();
         reader.advance())
        events.push_back(reader.event());
    int steering_seen = 0;
    ReplayEventWriter writer;
    for (ReplayEvent event : events) {
        // The count goes up only for steering events, since && stops at the first false operand,
        // and so exactly the fifth is changed. A steer of 1.0 becomes 0.75 and -1.0 becomes -0.75;
        // 0.0 takes the second branch and becomes 0.25, so the value changes in each case.
        if (event.is_steering() && ++steering_seen == 5)
            event.steer += event.steer > 0.0 ? -0.25 : 0.25;
        // Each kind has its own writer call and keeps its tick. A kind without a line here would
        // silently drop out of the rewritten replay, so a new one has to be added.
        if (event.kind == ReplayEvent::Kind::STEER_BY) writer.steer_by(event.tick, event.steer);
        if (event.kind == ReplayEvent::Kind::STEER_TO) writer.steer_to(event.tick, event.steer);
        if (event.kind == ReplayEvent::Kind::THROW)
            writer.throw_shield(event.tick, event.throw_offset);
        if (event.kind == ReplayEvent::Kind::ARM) writer.arm(event.tick);
    }
    // With fewer than five steering events nothing would have been changed, and the forgery would
    // be a genuine replay.
    EXPECT_GE(steering_seen, 5);
    // Only the events are replaced. The score and the tick count stay as recorded, so the forgery
    // differs from the real run in its steering alone.
    replay.events = writer.finish();
    return replay;
}

// One way to tamper with a genuine run. bytes builds the upload from that run, and
// claimed_score_change is added to the run's score to get the score the player claims: a run of
// 1200 with a change of 500 is claimed as 1700.
struct Forgery {
    const char* name;
    std::function<std::string(const Replay&)> bytes;
    int claimed_score_change;
    const char* verdict;  // in the answer's message
};

// Each row expects a different verdict, which shows that the intended check refused it and not an
// earlier one. The edited score is claimed with the same 500 points added, so the replay and the
// claim agree and the lie shows only when the run has been played to its end.
const Forgery FORGERIES[] = {
    {"an edited score",
     [](const Replay& run) {
         Replay edited = run;
         edited.score += 500;
         return edited.to_bytes();
     },
     500, "the run ends with score="},
    {"edited steering", [](const Replay& run) { return with_steering_changed(run).to_bytes(); }, 0,
     ": the ball's position differs from the recording"},
    {"a byte changed after signing",
     [](const Replay& run) {
         std::string bytes = run.to_bytes();
         // Flips one bit of the middle byte after the replay has been written out. An exclusive or
         // with a mask that isn't zero always changes the byte, whatever it held.
         bytes[bytes.size() / 2] = static_cast<char>(bytes[bytes.size() / 2] ^ 0x40);
         return bytes;
     },
     0, "wrong checksum"},
    {"another build",
     [](const Replay& run) {
         Replay other = run;
         // The verdict below quotes the beginning of this text, so the two have to be changed
         // together.
         other.build_identity = "zarvel sim-0123456789abcdef x86_64 GNU-12.2.0 bullet-324";
         return other.to_bytes();
     },
     0, "recorded by another build (zarvel sim-0123456789abcdef"},
    {"garbage bytes", [](const Replay&) { return std::string("\x01\x02 not a replay at all"); }, 0,
     "not a Zarvel replay"},
};

// Each row runs once per database on a server of its own, so no row may count on what another left
// behind. An ASSERT leaves only the row's lambda, which still ends the test, as Holds does nothing
// after the call.
const Case CASES[] = {
    {"FirstLaunchRegistersAGuestAndTheNextLaunchRefreshes",
     [](ServerProtocol& test) {
         auto device = test.device();
         device->sign_in();
         ASSERT_TRUE(device->state().is_logged_in());
         EXPECT_FALSE(device->state().guest_token.empty());
         EXPECT_TRUE(device->state().is_guest);
         EXPECT_EQ(device->state().username, device->harness.global->player_username);
         const auto user = device->state().user_id;
         // The id and the token are copied, because the next sign-in overwrites the state they
         // come from.
         const auto first_access = device->state().access_token;

         device->harness.relaunch();
         device->sign_in();
         EXPECT_EQ(device->state().user_id, user) << "a refresh keeps the account";
         EXPECT_NE(device->state().access_token, first_access) << "and hands out new tokens";
         EXPECT_EQ(test.server.base_url().empty(), false);
     }},
    {"AGuestTokenAloneSignsInToTheSameAccount",
     [](ServerProtocol& test) {
         auto device = test.device();
         device->sign_in();
         const auto user = device->state().user_id;
         const std::string guest_token = device->state().guest_token;
         // Only the guest token is handed to the launch, with no refresh token beside it, so the
         // sign-in has to find the account by the guest token.
         device->harness.launch({{"guest_token", guest_token}});
         device->sign_in();
         EXPECT_TRUE(device->state().is_logged_in());
         EXPECT_EQ(device->state().user_id, user);
         EXPECT_EQ(device->state().guest_token, guest_token);
     }},
    {"ARefreshTokenWorksOnceAndTheOldOneIsRefused",
     [](ServerProtocol& test) {
         auto device = test.device();
         device->sign_in();
         // Copied before the refresh, since the client then holds the new token and could no
         // longer send the old one. That is also why the second use goes through raw().
         const std::string old_refresh = device->state().refresh_token;
         const auto user = device->state().user_id;
         device->harness.run(device->api().refresh_token());
         EXPECT_NE(device->state().refresh_token, old_refresh);
         EXPECT_EQ(device->state().user_id, user);

         const auto reused = test.raw("POST", "/auth/refresh", {{"refresh_token", old_refresh}});
         EXPECT_EQ(reused.status, 401);
         EXPECT_FALSE(API::is_success(reused.json()));
         EXPECT_EQ(reused.json()["error"], "invalid_refresh_token");
     }},
    {"ARefusedRefreshStartsANewGuest",
     [](ServerProtocol& test) {
         auto device = test.device();
         device->sign_in();
         const auto user = device->state().user_id;
         // A token this server never handed out. The case doesn't call sign_in() again, so
         // refresh_token() itself has to recover from the refusal by registering a guest.
         device->state().refresh_token = std::string(64, 'a');
         device->harness.run(device->api().refresh_token());
         EXPECT_TRUE(device->state().is_logged_in());
         EXPECT_NE(device->state().user_id, user);
     }},
    {"LogoutRevokesTheRefreshTokenAndItsAccessToken",
     [](ServerProtocol& test) {
         auto device = test.device();
         device->sign_in();
         // Both tokens are kept from before the logout, because the client's state belongs to
         // another guest afterwards.
         const std::string refresh = device->state().refresh_token;
         const std::string access = device->state().access_token;
         const auto user = device->state().user_id;
         device->harness.run(device->api().logout());
         EXPECT_NE(device->state().user_id, user) << "the client starts over with a new guest";
         EXPECT_EQ(test.raw("POST", "/auth/refresh", {{"refresh_token", refresh}}).status, 401);
         // The server's clock hasn't been moved in this case, so the 401 comes from the logout and
         // not from the token's age.
         EXPECT_EQ(test.raw("GET", "/player/data?game=zarvel", {}, access).status, 401);
     }},
    {"AnExpiredAccessTokenIsRefusedUntilRefreshed",
     [](ServerProtocol& test) {
         auto device = test.device();
         device->sign_in();
         const std::string access = device->state().access_token;
         // Moves the server's own clock, so the case doesn't wait. The access token is too old
         // after 61 minutes, while the refresh token still works.
         test.server.clock.advance(std::chrono::minutes(61));
         const auto expired = test.raw("GET", "/player/data?game=zarvel", {}, access);
         EXPECT_EQ(expired.status, 401);
         EXPECT_EQ(expired.json()["error"], "invalid_token");
         device->harness.run(device->api().refresh_token());
         EXPECT_TRUE(API::is_success(device->run(device->api().save_player_data(5))));

         // The 31 days count from the refresh above, which issued the token now held. The access
         // token plays no part, as the raw request sends only the refresh token.
         test.server.clock.advance(std::chrono::hours(24 * 31));
         EXPECT_EQ(
             test.raw("POST", "/auth/refresh", {{"refresh_token", device->state().refresh_token}})
                 .status,
             401)
             << "a refresh token lasts 30 days";
     }},
    {"UpgradeByEmailThenSignInWithThePassword",
     [](ServerProtocol& test) {
         auto device = test.device();
         device->sign_in();
         // The address is given in mixed case here and in lower case at the login below, so that
         // login succeeds only if case is ignored.
         const Record upgraded = device->run(
             device->api().upgrade_with_email("Rider@Example.com", "correct horse", "سوار_نئون"));
         ASSERT_TRUE(API::is_success(upgraded)) << upgraded.dump();
         EXPECT_EQ(upgraded["data"]["user"]["is_guest"], false);
         EXPECT_EQ(upgraded["data"]["user"]["username"], "سوار_نئون");
         // A different address and another password of good length, so the only thing left to
         // refuse is that the account has been upgraded already.
         const Record again =
             device->run(device->api().upgrade_with_email("b@example.com", "another pass"));
         EXPECT_EQ(again["error"], "already_upgraded");

         // This device never signs in as a guest: login() has to work without a session and bring
         // it to the first device's account.
         auto other = test.device();
         const Record by_mail =
             other->run(other->api().login("rider@example.com", "correct horse"));
         ASSERT_TRUE(API::is_success(by_mail)) << by_mail.dump();
         EXPECT_EQ(other->state().user_id, device->state().user_id);
         EXPECT_FALSE(other->state().is_guest);
         EXPECT_EQ(other->harness.global->player_username, "سوار_نئون")
             << "the login fetched the player data and took the name";
         // The same call takes the player's name in place of the address.
         const Record by_name = other->run(other->api().login("سوار_نئون", "correct horse"));
         EXPECT_TRUE(API::is_success(by_name));
         const Record wrong = other->run(other->api().login("rider@example.com", "wrong horse"));
         EXPECT_EQ(wrong["error"], "wrong_credentials");
     }},
    {"PhoneAndGoogleUpgradesAndBadEmailsAreRefusedClearly",
     [](ServerProtocol& test) {
         auto device = test.device();
         device->sign_in();
         // Both requests are answered before the loop body first runs, as the list is built in
         // full beforehand.
         for (const Record& answer :
              {device->run(device->api().upgrade_with_phone("+989121234567", "1234")),
               device->run(device->api().upgrade_with_google("id-token"))}) {
             EXPECT_FALSE(API::is_success(answer));
             EXPECT_EQ(answer["error"], "unsupported_method");
             EXPECT_NE(answer["message"].get<std::string>().find("e-mail"), std::string::npos);
         }
         // Each attempt has one fault: first a bad address with a good password, then a good
         // address with a password of five letters.
         EXPECT_EQ(device->run(
                       device->api().upgrade_with_email("not-an-address", "long enough"))["error"],
                   "invalid_email");
         EXPECT_EQ(device->run(device->api().upgrade_with_email("a@example.com", "short"))["error"],
                   "weak_password");
         auto other = test.device();
         other->sign_in();
         ASSERT_TRUE(API::is_success(
             other->run(other->api().upgrade_with_email("taken@example.com", "long enough"))));
         // The refused attempts above left this device a guest, so the answer is about the address
         // and not "already_upgraded". The capitals show that an address counts as taken whatever
         // its case.
         EXPECT_EQ(device->run(device->api().upgrade_with_email("TAKEN@example.com",
                                                                "long enough"))["error"],
                   "email_taken");
     }},
    {"NamesFollowTheRulesAndAreUniqueIgnoringCase",
     [](ServerProtocol& test) {
         auto first = test.device();
         first->sign_in();
         const Record renamed = first->run(first->api().change_username("نئون\u200C"));
         EXPECT_EQ(renamed["error"], "invalid_name") << "a non-joiner stands between letters only";
         ASSERT_TRUE(API::is_success(first->run(first->api().change_username("NeonRider"))));
         EXPECT_EQ(first->state().username, "NeonRider");
         // Taking a second name releases "NeonRider", which the second player claims further down.
         // The name has a non-joiner between two letters, the place where it is allowed.
         ASSERT_TRUE(API::is_success(first->run(first->api().change_username("علی‌رضا"))));

         auto second = test.device();
         second->sign_in();
         EXPECT_EQ(second->run(second->api().change_username("علی‌رضا"))["error"],
                   "name_taken");
         EXPECT_EQ(second->run(second->api().change_username("علي‌رضا"))["error"],
                   "name_taken")
             << "Arabic yeh is Persian yeh";
         ASSERT_TRUE(API::is_success(second->run(second->api().change_username("NeonRider"))))
             << "the first player gave that name up";
         // By now the second player holds "NeonRider", so the lower-case spelling collides with
         // it.
         EXPECT_EQ(first->run(first->api().change_username("neonrider"))["error"], "name_taken");
         // Each name breaks a rule of its own: two letters are too few, a space, an emoji and
         // punctuation are not allowed, and 25 letters are too many.
         for (const char* bad : {"ab", "with space", "emoji😀", "x'); DROP TABLE users;--",
                                 "abcdefghijklmnopqrstuvwxy"}) {
             const Record refused = second->run(second->api().change_username(bad));
             EXPECT_EQ(refused["error"], "invalid_name") << bad;
             EXPECT_FALSE(refused["message"].get<std::string>().empty());
         }
     }},
    {"AGuestWhoseNameIsTakenGetsAFreeVariant",
     [](ServerProtocol& test) {
         auto first = test.device();
         first->sign_in();
         auto second = test.device();
         // Set before the sign-in, because the registration takes the guest's name from here.
         second->harness.global->player_username = first->state().username;
         second->sign_in();
         ASSERT_TRUE(second->state().is_logged_in());
         EXPECT_NE(second->state().username, first->state().username);
         // rfind() with position 0 matches only at the start, so this tests for a prefix: for
         // "Rider" it accepts "Rider7" and refuses "7Rider".
         EXPECT_EQ(second->state().username.rfind(first->state().username, 0), 0u)
             << second->state().username;
     }},
    {"TheHighScoreOnlyRisesAndExtraDataMerges",
     [](ServerProtocol& test) {
         auto device = test.device();
         device->sign_in();
         Record extra{{"skin", "neon"}, {"coins", 40}};
         const Record first = device->run(device->api().save_player_data(500, 1, extra));
         EXPECT_EQ(first["data"]["new_record"], true);
         EXPECT_EQ(first["data"]["verified"], false) << "no replay has proven it yet";
         Record more{{"coins", 55}};
         // A lower score with -1 as the level. The checks below show that the record stays at 500
         // and the level at 1, while coins goes from 40 to 55 and skin, which isn't sent, is kept.
         const Record lower = device->run(device->api().save_player_data(120, -1, more));
         EXPECT_EQ(lower["data"]["high_score"], 500);
         EXPECT_EQ(lower["data"]["new_record"], false);
         const Record data = device->run(device->api().get_player_data());
         EXPECT_EQ(data["high_score"], 500);
         EXPECT_EQ(data["level"], 1);
         EXPECT_EQ(data["verified"], false);
         EXPECT_EQ(data["extra"], (Record{{"skin", "neon"}, {"coins", 55}}));
         EXPECT_EQ(data["username"], device->state().username);
         // The score and the level are both sent as -1, so the 9000 characters of extra data are
         // the only thing to refuse. The last check shows that a refused save leaves the stored
         // extra data alone.
         Record huge{{"blob", std::string(9000, 'x')}};
         const Record refused = device->run(device->api().save_player_data(-1, -1, huge));
         EXPECT_EQ(refused["error"], "extra_too_large");
         EXPECT_EQ(device->run(device->api().get_player_data())["extra"]["coins"], 55);
     }},
    {"TheLeaderboardOrdersByScoreThenEarlierTimeAndPages",
     [](ServerProtocol& test) {
         std::vector<std::unique_ptr<Device>> players;
         // The scores are out of order on purpose, so the order of joining can't pass for the
         // ranking. Players 0 to 3 get 30, 50, 10 and 40, and player 4 gets 50 again.
         for (const int score : {30, 50, 10, 40}) {
             players.push_back(test.player_with(score));
             // Gives each score a time of its own on the server's clock, so the tie at 50 doesn't
             // depend on how fast the test runs.
             test.server.clock.advance(std::chrono::seconds(1));
         }
         players.push_back(test.player_with(50));  // the same score, reached later
         players.push_back(test.device());
         players.back()->sign_in();  // no score: not on the board
         auto name = [&](std::size_t index) { return players[index]->state().username; };

         auto& api = players.front()->api();
         const Record top = players.front()->run(api.get_leaderboard());
         EXPECT_EQ(top["total"], 5);
         // Sorted by score this is 50, 50, 40, 30, 10. Player 1 comes before player 4 because the
         // same score was reached earlier.
         EXPECT_EQ(names_of(top["entries"]),
                   (std::vector<std::string>{name(1), name(4), name(3), name(0), name(2)}));
         EXPECT_EQ(top["entries"][0]["rank"], 1);
         EXPECT_EQ(top["entries"][0]["score"], 50);
         EXPECT_EQ(top["entries"][0]["verified"], false);

         // Two entries a page, second page: the first two are skipped, so it starts at rank 3 with
         // the scores 40 and 30. Ranks count over the whole board and not within the page.
         const Record second_page = players.front()->run(api.get_leaderboard(2, 2));
         EXPECT_EQ(names_of(second_page["entries"]), (std::vector<std::string>{name(3), name(0)}));
         EXPECT_EQ(second_page["entries"][0]["rank"], 3);
         // Page 4 would begin after six entries and the board has five. A page past the end is
         // empty and not an error.
         EXPECT_TRUE(players.front()->run(api.get_leaderboard(2, 4))["entries"].empty());
         // Each pair breaks one bound and keeps the other value valid: a limit of 101, a limit of
         // 0, and a page of 0, as pages count from 1.
         for (const auto& [limit, page] : {std::pair{101, 1}, {0, 1}, {20, 0}}) {
             const auto refused =
                 test.raw("GET",
                          "/leaderboard?game=zarvel&limit=" + std::to_string(limit) +
                              "&page=" + std::to_string(page),
                          {});
             EXPECT_EQ(refused.status, 400) << limit << " " << page;
             EXPECT_FALSE(API::is_success(refused.json()));
         }
         EXPECT_EQ(test.raw("GET", "/leaderboard?game=other", {}).json()["error"], "unknown_game");
     }},
    {"MyRankFollowsTheBoard",
     [](ServerProtocol& test) {
         auto best = test.player_with(900);
         auto middle = test.player_with(400);
         auto unranked = test.device();
         unranked->sign_in();
         const Record rank = middle->run(middle->api().get_my_rank());
         EXPECT_EQ(rank["rank"], 2);
         EXPECT_EQ(rank["score"], 400);
         EXPECT_EQ(rank["total"], 2);
         EXPECT_EQ(rank["verified"], false);
         // A player without a score gets a null rank and not the last place, and isn't counted in
         // the total of 2 above.
         EXPECT_TRUE(unranked->run(unranked->api().get_my_rank())["rank"].is_null());
         // 1000 passes the 900 of the other player, so the two change places although that player
         // has sent nothing new.
         middle->run(middle->api().save_player_data(1000));
         EXPECT_EQ(middle->run(middle->api().get_my_rank())["rank"], 1);
         EXPECT_EQ(best->run(best->api().get_my_rank())["rank"], 2);
     }},
    {"AReferralCodeAppliesOnceAndNeverToItsOwner",
     [](ServerProtocol& test) {
         auto referrer = test.device();
         referrer->sign_in();
         const std::string code = referrer->run(referrer->api().get_my_referral_code())["code"];
         ASSERT_EQ(code.size(), 8u);
         auto newcomer = test.device();
         newcomer->sign_in();

         // The code as a player might type it: in lower case, with blanks in front and a line
         // break behind. It still has to match.
         std::string typed = code;
         for (char& c : typed)
             c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
         const Record applied =
             newcomer->run(newcomer->api().apply_referral_code("  " + typed + "\n"));
         ASSERT_TRUE(API::is_success(applied)) << applied.dump();
         EXPECT_EQ(applied["data"]["referrer"], referrer->state().username);
         // The exact code this time, so the refusal is about the earlier use and not the spelling.
         EXPECT_EQ(newcomer->run(newcomer->api().apply_referral_code(code))["error"],
                   "already_applied");
         // The referrer hasn't applied any code yet, so "already_applied" can't be the reason
         // here.
         EXPECT_EQ(referrer->run(referrer->api().apply_referral_code(code))["error"], "own_code");
         EXPECT_EQ(referrer->run(referrer->api().apply_referral_code("' OR '1'='1"))["error"],
                   "unknown_code");

         const Record referrals = referrer->run(referrer->api().get_my_referrals());
         // One entry only: the newcomer's refused second attempt must not add another.
         ASSERT_EQ(referrals.size(), 1u);
         EXPECT_EQ(referrals[0]["username"], newcomer->state().username);
         EXPECT_TRUE(newcomer->run(newcomer->api().get_my_referrals()).empty());
     }},
    {"TheRecordsReplayVerifiesItEverywhereItShows",
     [](ServerProtocol& test) {
         const Replay& run = recorded_run();
         ASSERT_GT(run.score, 0u);
         // One point above the run, which fixes the order of the board: the rival is entry 0 and
         // the player with the replay is entry 1.
         auto rival = test.player_with(static_cast<int>(run.score) + 1);
         auto device = test.device();
         device->sign_in();
         const Record answer =
             device->run(device->api().save_record(static_cast<int>(run.score), run.to_bytes()));
         ASSERT_TRUE(API::is_success(answer)) << answer.dump();
         EXPECT_EQ(answer["data"]["verified"], true);
         EXPECT_EQ(answer["data"]["score"], run.score);
         EXPECT_EQ(answer["data"]["coins"], run.coins);

         EXPECT_EQ(device->run(device->api().get_player_data())["verified"], true);
         EXPECT_EQ(device->run(device->api().get_my_rank())["verified"], true);
         const Record board = device->run(device->api().get_leaderboard());
         ASSERT_EQ(board["entries"].size(), 2u);
         EXPECT_EQ(board["entries"][0]["verified"], false) << "the rival sent no replay";
         EXPECT_EQ(board["entries"][1]["verified"], true);
         EXPECT_EQ(board["entries"][1]["username"], device->state().username);

         const Record again =
             device->run(device->api().upload_replay(static_cast<int>(run.score), run.to_bytes()));
         EXPECT_EQ(again["data"]["verified"], true) << "checked once, the verdict stands";
         // Ten points more make a new record. The verdict belongs to the record and not to the
         // player, so it doesn't carry over.
         device->run(device->api().save_player_data(static_cast<int>(run.score) + 10));
         EXPECT_EQ(device->run(device->api().get_player_data())["verified"], false)
             << "a higher score is not proven by the old run";
     }},
    {"ForgedReplaysLeaveTheScoreUnverifiedAndSayWhy",
     [](ServerProtocol& test) {
         const Replay& run = recorded_run();
         for (const Forgery& forgery : FORGERIES) {
             SCOPED_TRACE(forgery.name);
             const int claimed = static_cast<int>(run.score) + forgery.claimed_score_change;
             // A new player for each forgery, since a record is checked only once. The claimed
             // score is saved first, so the upload matches the record and isn't turned away as
             // "not_record".
             auto device = test.player_with(claimed);
             const Record answer =
                 device->run(device->api().upload_replay(claimed, forgery.bytes(run)));
             EXPECT_FALSE(API::is_success(answer));
             EXPECT_EQ(answer["error"], "replay_rejected");
             EXPECT_NE(answer["message"].get<std::string>().find(forgery.verdict),
                       std::string::npos)
                 << answer["message"];
             EXPECT_EQ(device->run(device->api().get_player_data())["verified"], false);
             // Where the claim equals the real score, the genuine replay would prove it, so its
             // refusal shows that the first verdict stands. With an edited score the genuine run
             // falls short of the claim anyway, and refusing it would show nothing.
             if (forgery.claimed_score_change == 0) {
                 const Record genuine =
                     device->run(device->api().upload_replay(claimed, run.to_bytes()));
                 EXPECT_EQ(genuine["error"], "replay_rejected")
                     << "a record gets one check; its verdict stands";
             }
         }
         // The board is read without signing in.
         auto viewer = test.device();
         const Record board = viewer->run(viewer->api().get_leaderboard());
         for (const auto& entry : board["entries"])
             EXPECT_EQ(entry["verified"], false) << entry.dump();
     }},
    {"AReplayIsCheckedOnlyForThePlayersRecord",
     [](ServerProtocol& test) {
         const Replay& run = recorded_run();
         const int score = static_cast<int>(run.score);
         auto unscored = test.device();
         unscored->sign_in();
         EXPECT_EQ(unscored->run(unscored->api().upload_replay(score, run.to_bytes()))["error"],
                   "not_record");
         auto better = test.player_with(score + 1000);
         // The replay fits the claim here, but the claim is 1000 below the player's record. The
         // message has to name that record.
         const Record lower = better->run(better->api().upload_replay(score, run.to_bytes()));
         EXPECT_EQ(lower["error"], "not_record");
         EXPECT_NE(lower["message"].get<std::string>().find(std::to_string(score + 1000)),
                   std::string::npos);
         // The claim now equals the record, so the upload gets as far as the replay check and
         // fails there.
         const Record claimed_higher =
             better->run(better->api().upload_replay(score + 1000, run.to_bytes()));
         EXPECT_EQ(claimed_higher["error"], "replay_rejected")
             << "the run scores less than the claim";
         EXPECT_EQ(better->run(better->api().get_player_data())["verified"], false);
     }},
    {"OversizedOrUnreadableReplaysAreRefusedBeforeAnyCheck",
     [](ServerProtocol& test) {
         auto device = test.player_with(100);
         const std::string token = device->state().access_token;
         // Sends the text just as it is given, without the client's encoding. The score of 100 is
         // the player's record, so none of these refusals is about the record.
         const auto upload = [&](const std::string& replay_text) {
             return test.raw("POST", "/player/replay",
                             {{"game", "zarvel"}, {"score", 100}, {"replay", replay_text}}, token);
         };
         // 769 KiB are 787,456 bytes, or 1,049,944 characters once encoded. The text is valid
         // base64, so only its size can be refused.
         const auto oversized = upload(Base64::encode(std::string(769 * 1024, 'x')));
         EXPECT_EQ(oversized.status, 413);
         EXPECT_EQ(oversized.json()["error"], "replay_too_large");
         const auto not_base64 = upload("this is not base64!");
         EXPECT_EQ(not_base64.status, 400);
         EXPECT_NE(not_base64.json()["message"].get<std::string>().find("base64"),
                   std::string::npos);
         // "AAAA" is valid base64, which leaves the missing score as the only fault.
         const auto no_score =
             test.raw("POST", "/player/replay", {{"game", "zarvel"}, {"replay", "AAAA"}}, token);
         EXPECT_EQ(no_score.status, 400);
         EXPECT_EQ(device->run(device->api().get_player_data())["verified"], false);
     }},
};

// Makes GoogleTest print the case's name as the parameter and not the raw bytes of the struct.
void PrintTo(const Case& test_case, std::ostream* out) {
    *out << test_case.name;
}

class ServerProtocolTest : public testing::TestWithParam<std::tuple<Store, Case>> {};

TEST_P(ServerProtocolTest, Holds) {
    const auto& [store, test_case] = GetParam();
    ServerProtocol test(store);
    // Has to come before the case touches the server. PostgreSQL may be absent from a machine, so
    // its cases are skipped, while a problem with SQLite is a failure. Both macros return from the
    // test.
    if (!test.server.problem().empty()) {
        if (store == Store::POSTGRESQL) GTEST_SKIP() << test.server.problem();
        FAIL() << test.server.problem();
    }
    test_case.check(test);
}

// Pairs every row of CASES with both databases, so a row added to the table gives two tests.
INSTANTIATE_TEST_SUITE_P(BothDatabases, ServerProtocolTest,
                         testing::Combine(testing::Values(Store::SQLITE, Store::POSTGRESQL),
                                          testing::ValuesIn(CASES)),
                         [](const testing::TestParamInfo<ServerProtocolTest::ParamType>& info) {
                             // The database goes into the name because each case runs on both, and
                             // GoogleTest needs names that differ.
                             const Store store = std::get<0>(info.param);
                             return std::string(std::get<1>(info.param).name) + "_" +
                                    testing::PrintToString(store);
                         });
}  // namespace
