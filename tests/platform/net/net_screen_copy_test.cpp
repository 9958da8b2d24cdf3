// A guest's copy of the host's screens: whatever the host draws, writes or sounds, the changes
// carried out on a second platform leave it the same byte for byte, and a tick of play sends
// no more than the parts that changed.
#include <gtest/gtest.h>

#include "platform/net/screen_copy.h"
#include "platform/net/wire.h"
#include "support/fake_platform.h"

namespace zm::net {
namespace {

using zm::testing::FakePlatform;

// Sends what changed on host to guest through the wire, as a session does.
size_t sendChanges(const FakePlatform& host, ScreenCopy& copy, FakePlatform& guest) {
    Update update;
    copy.collect(host, update.changes);
    Bytes bytes = encode(update);
    std::optional<Update> received = decodeUpdate(bytes);
    EXPECT_TRUE(received);
    if (received) applyChanges(guest, received->changes);
    return bytes.size();
}

void expectSameScreens(const FakePlatform& host, const FakePlatform& guest) {
    EXPECT_EQ(host.displayMode(), guest.displayMode());
    EXPECT_TRUE(host.framebuffer().pixels == guest.framebuffer().pixels);
    for (int row = 1; row <= kTextRows; ++row) EXPECT_EQ(host.text().rowBytes(row), guest.text().rowBytes(row));
    EXPECT_EQ(host.text().cursorColumn(), guest.text().cursorColumn());
    EXPECT_EQ(host.text().cursorRow(), guest.text().cursorRow());
}

void paint(FakePlatform& p, int x, int y, int w, int h, uint8_t colour) {
    for (int yy = y; yy < y + h; ++yy) {
        for (int xx = x; xx < x + w; ++xx) p.framebuffer().pixels[yy * kScreenWidth + xx] = colour;
    }
    ++p.framebuffer().generation;
}

TEST(NetScreenCopy, GuestFollowsTextModeGraphicsAndBackAgain) {
    FakePlatform host, guest;
    ScreenCopy copy;
    host.text().gotoXY(10, 5);
    host.text().write("Press Space to Play");
    sendChanges(host, copy, guest);
    expectSameScreens(host, guest);

    host.setDisplayMode(kColourGraphicsMode);
    paint(host, 0, 0, 640, 350, 1);
    paint(host, 300, 100, 24, 14, 14);
    sendChanges(host, copy, guest);
    expectSameScreens(host, guest);

    paint(host, 300, 100, 24, 14, 0);  // a figure moves on
    paint(host, 304, 100, 24, 14, 14);
    sendChanges(host, copy, guest);
    expectSameScreens(host, guest);

    host.setDisplayMode(kTextMode);  // the table after GAME OVER
    host.text().write("Top-Ten");
    sendChanges(host, copy, guest);
    expectSameScreens(host, guest);
}

TEST(NetScreenCopy, ALevelStartOnTheSameModeIsSentAsItsChanges) {
    FakePlatform host, guest;
    ScreenCopy copy;
    host.setDisplayMode(kColourGraphicsMode);
    paint(host, 0, 0, 640, 350, 9);
    sendChanges(host, copy, guest);
    host.setDisplayMode(kColourGraphicsMode);  // clears, no new mode number
    paint(host, 8, 8, 16, 16, 4);
    sendChanges(host, copy, guest);
    expectSameScreens(host, guest);
}

TEST(NetScreenCopy, AMovedFigureCostsItsOwnBytesNotTheScreens) {
    FakePlatform host, guest;
    ScreenCopy copy;
    host.setDisplayMode(kColourGraphicsMode);
    paint(host, 0, 0, 640, 350, 1);
    size_t whole = sendChanges(host, copy, guest);
    EXPECT_GT(whole, size_t{kScreenWidth} * kScreenHeight);
    paint(host, 100, 100, 24, 20, 14);
    size_t tick = sendChanges(host, copy, guest);
    EXPECT_LE(tick, 20u * (24 + 10) + 16);  // 20 rows of 24 pixels, each with its span header
    EXPECT_EQ(sendChanges(host, copy, guest), encode(Update{}).size()) << "nothing changed, nothing sent";
    expectSameScreens(host, guest);
}

TEST(NetScreenCopy, AResetSendsEverythingToAFreshGuest) {
    FakePlatform host, first;
    ScreenCopy copy;
    host.setDisplayMode(kMonoGraphicsMode);
    paint(host, 40, 40, 8, 8, 15);
    host.text().write("hidden text screen");
    sendChanges(host, copy, first);
    FakePlatform second;  // a guest joining now
    copy.reset();
    sendChanges(host, copy, second);
    expectSameScreens(host, second);
}

TEST(NetScreenCopy, TonesAndTheBellSoundOnTheGuest) {
    FakePlatform guest;
    applyChanges(
        guest,
        {{Change::Kind::tone, 0, 440, 0, {}}, {Change::Kind::silence, 0, 0, 0, {}}, {Change::Kind::bell, 0, 0, 0, {}}});
    EXPECT_EQ(guest.speaker, (std::vector<FakePlatform::SpeakerEvent>{{0, 440}, {0, 0}}));
    EXPECT_EQ(guest.bells, 1);
    EXPECT_EQ(guest.text().cursorColumn(), 1) << "the bell does not move the cursor";
}

}  // namespace
}  // namespace zm::net
