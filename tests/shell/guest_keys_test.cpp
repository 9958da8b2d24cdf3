// What an online guest may type: player 2's steering keys in play, player 2's name while player 2
// types it at the table, and nothing of the host's (title page, prompt, speed, sound, quitting,
// player 1's name).
#include "shell/guest_keys.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>

#include "game/game.h"
#include "scores/high_score_screen.h"
#include "support/fake_platform.h"

namespace zm {
namespace {

using zm::testing::FakePlatform;

enum class Where { play, titlePage, playerOneName, playerTwoName, afterTheNames };

void setUp(Game& game, Where where) {
    Platform& p = game.platform;
    switch (where) {
        case Where::play: p.setDisplayMode(kColourGraphicsMode); break;
        case Where::titlePage:
            p.text().writeLine("  Press C for colour, M for mono");
            game.state.currentPlayer = 2;  // whatever play left there
            break;
        case Where::playerOneName:
        case Where::playerTwoName:
            game.state.currentPlayer = where == Where::playerOneName ? 1 : 2;
            game.namingPlayer = game.state.currentPlayer;
            break;
        case Where::afterTheNames: game.state.currentPlayer = 3; break;
    }
}

TEST(GuestKeys, TheGuestTypesOnlyForPlayerTwo) {
    struct Case {
        Where where;
        TypedKey key;
        bool allowed;
    };
    const Case cases[] = {
        {Where::play, {'8', 0}, true},           {Where::play, {'4', 0}, true},
        {Where::play, {'6', 0}, true},           {Where::play, {'2', 0}, true},
        {Where::play, {'e', 0}, false},  // player 1's
        {Where::play, {'q', 0}, false},  // the host quits, nobody else
        {Where::play, {'+', 0}, false},          {Where::play, {'y', 0}, false},
        {Where::play, {0, 72}, false},  // an arrow key
        {Where::titlePage, {'c', 0}, false},     {Where::titlePage, {' ', 0}, false},
        {Where::playerOneName, {'A', 0}, false}, {Where::playerTwoName, {'A', 0}, true},
        {Where::playerTwoName, {0, 75}, true},  // Left moves the cursor
        {Where::playerTwoName, {13, 0}, true},  // Enter ends the name
        {Where::afterTheNames, {'q', 0}, false},
    };
    for (const Case& c : cases) {
        FakePlatform platform;
        Game game(platform);
        setUp(game, c.where);
        EXPECT_EQ(guestMayType(game, c.key), c.allowed)
            << "place " << static_cast<int>(c.where) << " key " << int(c.key.ch) << "/" << int(c.key.code);
    }
}

// The guest at the real table screen: at every look at the keyboard it types the next key of its
// name if the host lets it. The host typed player 1's name beforehand.
class GuestAtTheTable : public FakePlatform {
public:
    Game* game = nullptr;
    std::string name = "GUEST\r";
    int refused = 0;

protected:
    void pumpEvents() override {
        if (!game || name.empty()) return;
        TypedKey key{static_cast<uint8_t>(name[0]), 0};
        if (!guestMayType(*game, key)) {
            ++refused;
            return;
        }
        keys_.pushChar(key.ch);
        name.erase(0, 1);
    }
};

TEST(GuestKeys, TheGuestTypesPlayerTwosNameAtTheTableAndNotPlayerOnes) {
    namespace fs = std::filesystem;
    const fs::path before = fs::current_path();
    std::string pattern = (fs::temp_directory_path() / "zm-guest-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    fs::current_path(pattern);

    GuestAtTheTable platform;
    Game game(platform);
    platform.game = &game;
    game.highScoreFile = "Zorblem.His";
    game.state.players[1].score = 500;
    game.state.players[2].score = 300;
    platform.setDisplayMode(kTextMode);
    platform.typeKeys("HOST\r");
    showHighScores(game);
    std::ifstream in("Zorblem.His", std::ios::binary);
    const std::string table{std::istreambuf_iterator<char>(in), {}};
    in.close();  // Windows removes no open file

    fs::current_path(before);
    fs::remove_all(pattern);
    EXPECT_TRUE(platform.name.empty()) << "the guest could not type all of its name";
    EXPECT_GT(platform.refused, 0) << "the guest was let in during player 1's name";
    EXPECT_NE(table.find("HOST"), std::string::npos);
    EXPECT_NE(table.find("GUEST"), std::string::npos);
    EXPECT_LT(table.find("HOST"), table.find("GUEST"));
}

}  // namespace
}  // namespace zm
