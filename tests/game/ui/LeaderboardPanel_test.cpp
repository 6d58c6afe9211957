/*
 * Drives the leaderboard panel from the player's side: a mouse click in the main menu opens it, a
 * loopback server answers over the network, and the tests read the rows, the status line and the
 * own rank from the controls. Answers are scripted before the panel is opened, because opening
 * starts the load. Loading runs across frames, so a test has to keep running frames until the
 * panel is done. The cases cover good boards, a signed-in player's rank, failed or malformed
 * answers, and closing or reopening the panel.
 */
#include "game/ui/LeaderboardPanel.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/VBoxContainer.h"
#include "game/GameManager.h"
#include "game/ui/MainMenu.h"
#include "game/ui/VerifiedMark.h"
#include "services/ServerManager.h"
#include "services/Services.h"
#include "support/CaseName.h"
#include "support/HeadlessScene.h"
#include "support/HeardSounds.h"
#include "support/SyntheticInput.h"
#include "support/TestBackend.h"

namespace {

using Json = nlohmann::ordered_json;
using Reply = TestBackend::Reply;

Json entry(int rank, std::int64_t id, const std::string& name, int score, bool verified) {
    return {{"rank", rank},
            {"user_id", id},
            {"username", name},
            {"score", score},
            {"verified", verified}};
}

Json board(Json entries) {
    // Counted before the entries are moved into the answer below, which would leave nothing to
    // count.
    const auto total = static_cast<int>(entries.size());
    return {{"success", true},
            {"data",
             {{"game", "zarvel"},
              {"page", 1},
              {"limit", 20},
              {"total", total},
              {"entries", std::move(entries)}}}};
}

// The second entry has user id 7, the id that sign_in() uses, so a signed-in player finds their
// own row in the middle.
Json three_entries() {
    return Json::array({entry(1, 11, "ستاره", 2400, true), entry(2, 7, "Rider", 1800, false),
                        entry(3, 12, "Nova_9", 950, true)});
}

// The rank is taken as Json so that a case can send a number, null or text in its place.
Json my_rank(Json rank, int total = 120) {
    return {{"success", true},
            {"data",
             {{"game", "zarvel"},
              {"rank", std::move(rank)},
              {"score", 1800},
              {"verified", false},
              {"total", total}}}};
}

// The menu of the main scene, its backend a loopback server (or nothing at `base_url`),
// pressed with the mouse through the same path as the player's.
struct Board : ::testing::Test {
    // Only backend is constructed when with_backend() runs, so that function must not touch the
    // other members. The frame after go_to_menu() lets the menu come up before the first click.
    explicit Board(const std::string& base_url = {}) : scene(with_backend(base_url)) {
        game.go_to_menu();
        scene.run_frame();
    }

    RuntimeOptions with_backend(const std::string& base_url) {
        RuntimeOptions options;
        options.api_base = base_url.empty() ? backend.base_url() : base_url;
        options.api_ca_file = backend.ca_file();
        return options;
    }
    // Has to be called before the panel is opened: the token and id are read for the request of
    // the own rank.
    static void sign_in() {
        server_manager().access_token = "acc-7";
        server_manager().user_id = 7;
    }
    // The frame after the click lets the game handle it before the caller checks anything.
    void click(const Control& control) {
        input.click(control);
        scene.run_frame();
    }
    // Frames until the board has loaded, with time for the network between them.
    bool run_until_loaded() {
        return scene.run_until(
            [this] {
                // Simulated frames run much faster than a server answers, so each check waits a
                // real millisecond. With 20000 as the limit, a load may take at least 20 seconds
                // before it counts as failed.
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                return !panel().loading();
            },
            20000);
    }
    void open_and_load() {
        click(*menu.leaderboard_button());
        ASSERT_TRUE(run_until_loaded());
        // Rows queued for deletion are freed in this extra frame, so that only the new board is
        // left to read.
        scene.run_frame();
    }
    LeaderboardPanel& panel() const { return *menu.leaderboard(); }
    // The rows shown (rows being freed are gone after the frame).
    std::vector<Control*> rows() const {
        std::vector<Control*> list;
        VBoxContainer& box = *panel().rows();
        for (std::size_t i = 0; i < box.child_count(); ++i) {
            auto* row = dynamic_cast<Control*>(box.child(i));
            // A row waiting to be freed is still a child of the box, and counting it would mix an
            // old board with the new one.
            if (row && !row->is_queued_for_deletion()) list.push_back(row);
        }
        return list;
    }
    static std::string text_at(const Control& row, const char* path) {
        const auto* label = row.get_node_as<Label>(std::string("Row/") + path);
        // A missing label gives a text of its own, so it cannot be mistaken for a label that is
        // empty.
        return label ? label->text() : "(none)";
    }
    static bool marked(const Control& row) {
        const Node* slot = row.get_node("Row/MarkSlot");
        // Exactly one child is required, so a mark added twice fails as well.
        return slot && slot->child_count() == 1 &&
               dynamic_cast<const VerifiedMark*>(slot->child(0)) != nullptr;
    }
    // A hidden label counts as no text, whatever it still holds; own_rank() follows the same rule.
    std::string status() const {
        return panel().status()->visible() ? panel().status()->text() : "";
    }
    std::string own_rank() const {
        return panel().own_rank()->visible() ? panel().own_rank()->text() : "";
    }

    // The order of these members matters: the server must exist before scene asks for its address,
    // scene before input and game, and game before menu. Destruction runs in reverse, so the
    // server goes last.
    TestBackend backend;
    HeadlessScene scene;
    SyntheticInput input{scene.tree, {720.0f, 1280.0f}};
    GameManager& game = scene.root().add_child(std::make_unique<GameManager>());
    MainMenu& menu = *game.main_menu;
};

}  // namespace

TEST_F(Board, ShowsEachEntryWithItsRankNameScoreAndVerifiedMark) {
    backend.on("GET", "/leaderboard", Reply::record(board(three_entries())));
    // Created before the click so that it hears it; the list must then hold that one sound and
    // nothing else.
    HeardSounds heard;
    open_and_load();
    EXPECT_EQ(heard.names(), std::vector<std::string>{"click"});
    EXPECT_TRUE(panel().visible());
    EXPECT_EQ(status(), "");
    EXPECT_TRUE(panel().legend()->visible());
    const std::vector<Control*> list = rows();
    // The loop below indexes expected by the number of rows, so a wrong count has to stop the test
    // here.
    ASSERT_EQ(list.size(), 3u);
    const struct {
        const char* rank;
        const char* name;
        const char* score;
        bool verified;
    } expected[] = {
        {"1", "ستاره", "2400", true}, {"2", "Rider", "1800", false}, {"3", "Nova_9", "950", true}};
    for (std::size_t i = 0; i < list.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(text_at(*list[i], "Rank"), expected[i].rank);
        EXPECT_EQ(text_at(*list[i], "Name"), expected[i].name);
        EXPECT_EQ(text_at(*list[i], "Score"), expected[i].score);
        EXPECT_EQ(marked(*list[i]), expected[i].verified);
        // Read from the right: the rank stands rightmost, the mark leftmost.
        EXPECT_GT(list[i]->get_node_as<Control>("Row/Rank")->get_global_rect().position.x,
                  list[i]->get_node_as<Control>("Row/Name")->get_global_rect().position.x);
    }
    const std::vector<TestBackend::RecordedRequest> asked = backend.requests_to("/leaderboard");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].target, "/api/leaderboard?game=zarvel&limit=20&page=1");
    // Nobody is signed in: there is no rank to ask for.
    EXPECT_TRUE(backend.requests_to("/leaderboard/me").empty());
    EXPECT_EQ(own_rank(), "");
}

struct RankCase : NamedCase<RankCase> {
    Reply reply;
    const char* line;  // empty: no line
};

// Board is already a Test, so only the parameter interface is added; TestWithParam would bring in
// a second Test base.
class OwnRank : public Board, public ::testing::WithParamInterface<RankCase> {};

TEST_P(OwnRank, StandsUnderTheTitleAndTheOwnRowIsMarkedOut) {
    sign_in();
    backend.on("GET", "/leaderboard", Reply::record(board(three_entries())));
    backend.on("GET", "/leaderboard/me", GetParam().reply);
    open_and_load();
    EXPECT_EQ(own_rank(), GetParam().line);
    const std::vector<TestBackend::RecordedRequest> asked = backend.requests_to("/leaderboard/me");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].header("authorization"), "Bearer acc-7");
    // The rows are checked for every answer about the own rank, even a refused one: the two
    // requests are independent, and the own row is found by user id 7 in the board itself.
    const std::vector<Control*> list = rows();
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0]->name(), "Entry");
    EXPECT_EQ(list[1]->name(), "OwnEntry");
    EXPECT_EQ(list[2]->name(), "Entry");
}

// Only a number gives the line with the place. A null rank from a good answer means no score yet
// and has its own text, while a refusal, a page that is not JSON or a rank sent as text leaves the
// line out.
INSTANTIATE_TEST_SUITE_P(
    Answers, OwnRank,
    ::testing::Values(RankCase{"Placed", Reply::record(my_rank(2)), "رتبه\u200Cی تو: 2 از 120"},
                      RankCase{"NoScoreYet", Reply::record(my_rank(nullptr)),
                               LeaderboardPanel::NO_RANK},
                      RankCase{"Refused", Reply::record({{"success", false}}, 401), ""},
                      RankCase{"Garbage", Reply::text("<html>", 502, "text/html"), ""},
                      RankCase{"RankOfText", Reply::record(my_rank("first")), ""}),
    CaseName());

struct FailureCase : NamedCase<FailureCase> {
    // An empty std::function tests as false, which is how BoardFailure picks the address without a
    // server.
    std::function<void(TestBackend&)> script;  // null: nothing listens
};

struct BoardFailure : Board, ::testing::WithParamInterface<FailureCase> {
    // Without a script the game is pointed at a loopback port instead of the test server. With
    // one, the answers are installed after the menu is up but before the test opens the panel.
    BoardFailure() : Board(GetParam().script ? "" : "https://127.0.0.1:1/api") {
        if (GetParam().script) GetParam().script(backend);
    }
};

TEST_P(BoardFailure, SaysInOneLineThatTheBoardIsNotAvailable) {
    // Signed in, so that a rank could be shown; it must stay away when the board fails.
    sign_in();
    open_and_load();
    EXPECT_EQ(status(), LeaderboardPanel::UNAVAILABLE);
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(panel().legend()->visible());
    EXPECT_EQ(own_rank(), "");
    // Back to the menu, whose buttons work again.
    click(*panel().back_button());
    EXPECT_FALSE(panel().visible());
    click(*menu.start_button());
    EXPECT_EQ(game.state, GameManager::State::PLAYING);
}

INSTANTIATE_TEST_SUITE_P(
    Backends, BoardFailure,
    ::testing::Values(
        FailureCase{"Offline", nullptr},
        FailureCase{"ServerError",
                    [](TestBackend& b) { b.on("GET", "/leaderboard", Reply::html_500()); }},
        FailureCase{"Refused",
                    [](TestBackend& b) {
                        // The body is well-formed JSON, so the panel has to go by the refusal and
                        // not by whether the answer can be parsed.
                        b.on("GET", "/leaderboard",
                             Reply::record({{"success", false}, {"message", "unknown game"}}, 404));
                    }},
        FailureCase{"NotJson",
                    [](TestBackend& b) { b.on("GET", "/leaderboard", Reply::text("{\"succ")); }},
        FailureCase{"AList",
                    [](TestBackend& b) { b.on("GET", "/leaderboard", Reply::json_list()); }},
        FailureCase{"EntriesNotAList",
                    [](TestBackend& b) {
                        // Starts from a valid answer and spoils one field, so the type of entries
                        // is the only thing wrong.
                        Json answer = board(Json::array());
                        answer["data"]["entries"] = "everyone";
                        b.on("GET", "/leaderboard", Reply::record(answer));
                    }},
        FailureCase{"NoEntryReadable",
                    [](TestBackend& b) {
                        // Each entry is broken in its own way: a list instead of an object, a
                        // number as the name, text as the score, and null. When none of them can
                        // be read the board counts as unavailable, not as empty.
                        const Json broken =
                            Json::array({Json::array({1, 2}), Json{{"username", 5}, {"score", 10}},
                                         Json{{"username", "x"}, {"score", "lots"}}, nullptr});
                        b.on("GET", "/leaderboard", Reply::record(board(broken)));
                    }},
        FailureCase{"CutShort",
                    [](TestBackend& b) { b.on("GET", "/leaderboard", Reply::cut_short()); }}),
    CaseName());

TEST_F(Board, AnEmptyBoardSaysSo) {
    // A valid answer with no entries is no failure, so it gets the EMPTY text instead of
    // UNAVAILABLE.
    backend.on("GET", "/leaderboard", Reply::record(board(Json::array())));
    open_and_load();
    EXPECT_EQ(status(), LeaderboardPanel::EMPTY);
    EXPECT_TRUE(rows().empty());
}

TEST_F(Board, BrokenEntriesAreLeftOutAndOddValuesAreTamed) {
    const std::string long_name(40, 'w');
    // Of these five, the one with a score of -5 and the one without a name are dropped, which
    // leaves three rows.
    Json entries =
        Json::array({entry(1, 1, long_name, 900, true),
                     Json{{"username", "NoRank"}, {"score", 870.9}, {"verified", "yes"}},
                     Json{{"username", "Neg"}, {"score", -5}},
                     Json{{"username", "Two\nLines"}, {"score", 10}}, Json{{"score", 800}}});
    backend.on("GET", "/leaderboard", Reply::record(board(entries)));
    open_and_load();
    const std::vector<Control*> list = rows();
    ASSERT_EQ(list.size(), 3u);
    // The 40 letters are cut to 24 and an ellipsis is added.
    EXPECT_EQ(text_at(*list[0], "Name"), std::string(24, 'w') + "…");
    // Without a rank an entry takes its place; a real score its whole part; only true
    // is verified.
    EXPECT_EQ(text_at(*list[1], "Rank"), "2");
    EXPECT_EQ(text_at(*list[1], "Score"), "870");
    EXPECT_FALSE(marked(*list[1]));
    // The line break in the name becomes a space, so the entry keeps to one line.
    EXPECT_EQ(text_at(*list[2], "Name"), "Two Lines");
}

TEST_F(Board, ANameIsCutBetweenLettersNeverInsideOne) {
    std::string name;
    for (int i = 0; i < 30; ++i)
        name += "ژ";  // two bytes each
    backend.on("GET", "/leaderboard",
               Reply::record(board(Json::array({entry(1, 1, name, 5, false)}))));
    open_and_load();
    ASSERT_EQ(rows().size(), 1u);
    // The limit counts letters, not bytes: 24 of these take 48 bytes, whereas a limit of 24 bytes
    // would keep only 12 of them.
    std::string cut;
    for (int i = 0; i < 24; ++i)
        cut += "ژ";
    EXPECT_EQ(text_at(*rows()[0], "Name"), cut + "…");
}

TEST_F(Board, FramesGoOnWhileItLoadsAndClosingDropsTheLoad) {
    // The half-second delay keeps the load open while the ten frames below run, so they show that
    // the game does not wait for the answer.
    backend.on("GET", "/leaderboard", Reply::delayed(0.5, Reply::record(board(three_entries()))));
    click(*menu.leaderboard_button());
    for (int i = 0; i < 10; ++i)
        scene.run_frame();
    EXPECT_TRUE(panel().loading());
    EXPECT_EQ(status(), LeaderboardPanel::LOADING);
    click(*panel().back_button());
    EXPECT_FALSE(panel().visible());
    // Closing must end the loading state at once, while the server is still holding its answer.
    EXPECT_FALSE(panel().loading());
    // The answer that comes after changes nothing.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    // The 700 ms outlast the 500 ms delay, so the answer has had time to come; these ticks then
    // give the game the chance to act on it, which it must not do.
    scene.run_ticks(30);
    EXPECT_TRUE(rows().empty());
    EXPECT_FALSE(panel().visible());
}

TEST_F(Board, OpeningAgainLoadsAfreshInsteadOfAddingRows) {
    backend.on("GET", "/leaderboard", Reply::record(board(three_entries())));
    open_and_load();
    ASSERT_EQ(rows().size(), 3u);
    click(*panel().back_button());
    // Replaces the first answer. The second opening must show one row, not the four that adding to
    // the old three would give.
    backend.on("GET", "/leaderboard",
               Reply::record(board(Json::array({entry(1, 20, "Solo", 3000, true)}))));
    open_and_load();
    ASSERT_EQ(rows().size(), 1u);
    EXPECT_EQ(text_at(*rows()[0], "Name"), "Solo");
    // Two requests show that the second board came from the server and not from a stored copy.
    EXPECT_EQ(backend.requests_to("/leaderboard").size(), 2u);
}
