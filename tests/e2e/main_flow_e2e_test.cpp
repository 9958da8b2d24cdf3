// The start prompt and the ways a run ends, on the real program.
#include <gtest/gtest.h>

#include "e2e/run_binary.h"
#include "platform/cp437.h"

namespace zm::e2e {
namespace {

constexpr const char* kPrompt = "Press Space to Play or Q to Quit";

// The column (1-based) at which text starts in a row of a text dump, or 0.
int columnOf(const std::string& utf8Row, const std::string& text) {
    std::optional<std::string> row = utf8ToCp437(utf8Row);
    if (!row) return 0;
    size_t at = row->find(text);
    return at == std::string::npos ? 0 : static_cast<int>(at) + 1;
}

TEST(MainFlow, ColourPlayThenSpaceThenQuitDuringPlay) {
    RunFolder folder;
    RunResult r = runScript(folder, "0 keys c\n10 keys <space>\n2000 keys q\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_FALSE(r.has("Zorblem.His")) << "quitting in play writes no table";
}

TEST(MainFlow, PromptStandsAtColumn3OfRow23AfterTheTitlePage) {
    RunFolder folder;
    RunResult r = runScript(folder, "0 keys c\n10 text prompt.txt\n20 keys q\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(columnOf(r.textRow("prompt.txt", 23), kPrompt), 3) << r.textRow("prompt.txt", 23);
}

TEST(MainFlow, BothCasesOfQQuitAtThePrompt) {
    for (const char* key : {"q", "Q"}) {
        RunFolder folder;
        RunResult r = runScript(folder, std::string("0 keys m\n100 keys ") + key + "\n");
        EXPECT_EQ(r.status, 0) << key << ": " << r.err;
    }
}

// In play only the lower-case q quits: a capital Q leaves the game running.
TEST(MainFlow, CapitalQDoesNotQuitDuringPlay) {
    RunFolder folder;
    RunResult r = runScript(folder, "0 keys c\n10 keys <space>\n1000 keys Q\n2000 state later.json\n2500 keys q\n");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(r.has("later.json"));
}

TEST(MainFlow, KeysTypedBeforeThePromptAreTakenAtOnce) {
    {
        RunFolder folder;  // q already waiting: no further key is asked for
        RunResult r = runScript(folder, "0 keys cq\n");
        EXPECT_EQ(r.status, 0) << r.err;
    }
    {
        RunFolder folder;  // Space already waiting: the game is under way at once
        RunResult r = runScript(folder, "0 keys c<space>\n1 state s.json\n2 keys q\n");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.file("s.json").find("\"level\": 1,"), std::string::npos) << r.file("s.json");
    }
}

TEST(MainFlow, UsedUpScriptWhileWaitingEndsWithStatus3) {
    struct Case {
        const char* script;
        const char* where;
    };
    const Case cases[] = {
        {"", "the title page"},
        {"0 keys c\n", "the prompt"},
        {"# nothing but a comment\n0 text t.txt\n", "the title page, after a dump"},
    };
    for (const Case& c : cases) {
        RunFolder folder;
        RunResult r = runScript(folder, c.script);
        EXPECT_EQ(r.status, 3) << c.where;
        EXPECT_NE(r.err.find("the script is used up while the game waits for a key"), std::string::npos)
            << c.where << ": " << r.err;
    }
}

TEST(MainFlow, GamesFollowOneAnotherUntilQuit) {
    RunFolder folder;
    // Two games quit from play would end the run; here the first ends at the table screen's
    // Enter (nobody scored), and the prompt comes back for a second game.
    RunResult r = runScript(folder,
                            "0 keys c<space>\n"
                            "100000000 keys <enter><enter>\n"
                            "100000001 text prompt.txt\n"
                            "100000002 keys <space>\n"
                            "100000003 state second.json\n"
                            "100000004 keys q\n");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_GT(columnOf(r.file("prompt.txt"), kPrompt), 0) << r.file("prompt.txt");
    EXPECT_NE(r.file("second.json").find("\"level\": 1,"), std::string::npos);
}

}  // namespace
}  // namespace zm::e2e
