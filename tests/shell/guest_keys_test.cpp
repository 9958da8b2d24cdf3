// What an online guest may type: player 2's steering keys in play, player 2's name while player 2
// types it at the table, and nothing of the host's (title page, prompt, speed, sound, quitting,
// player 1's name).
#include "shell/guest_keys.h"

#include <gtest/gtest.h>

#include "game/game.h"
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
            p.text().gotoXY(1, 20);
            p.text().write(where == Where::playerOneName ? "         Congratulations Player 1 that Score"
                                                         : "         Congratulations Player 2 that Score");
            break;
        case Where::afterTheNames: game.state.currentPlayer = 3; break;
    }
}

TEST(GuestKeys, TheGuestTypesOnlyForPlayerTwo) {
    struct Case {
        Where where;
        LinkKey key;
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

}  // namespace
}  // namespace zm
