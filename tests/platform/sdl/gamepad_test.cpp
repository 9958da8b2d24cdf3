// Pads steer the players: virtual game controllers (no window needed) plugged in, pressed,
// leaned and unplugged, and the keys that reach the keyboard buffer.
#include <gtest/gtest.h>
#include <string>
#include <vector>

#include "platform/sdl/gamepads.h"

namespace zm {
namespace {

class GamepadTest : public ::testing::Test {
protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        ASSERT_EQ(SDL_Init(SDL_INIT_GAMECONTROLLER), 0) << SDL_GetError();
    }
    void TearDown() override {
        input_.reset();
        SDL_Quit();
    }

    // Plugs in a virtual pad with every controller button and axis; its device index.
    int plugIn() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        int index = SDL_JoystickAttachVirtualEx(&desc);
        EXPECT_GE(index, 0) << SDL_GetError();
        return index;
    }

    SDL_Joystick* joystick(int index) { return SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(index)); }

    void press(int index, SDL_GameControllerButton button) {
        SDL_JoystickSetVirtualButton(joystick(index), button, 1);
        SDL_JoystickUpdate();  // each change becomes an event
        SDL_JoystickSetVirtualButton(joystick(index), button, 0);
        SDL_JoystickUpdate();
    }

    void lean(int index, int x, int y) {
        SDL_JoystickSetVirtualAxis(joystick(index), SDL_CONTROLLER_AXIS_LEFTX, static_cast<Sint16>(x));
        SDL_JoystickSetVirtualAxis(joystick(index), SDL_CONTROLLER_AXIS_LEFTY, static_cast<Sint16>(y));
    }

    // The keys the pads typed since the last call, as characters.
    std::string keys() {
        SDL_JoystickUpdate();
        SDL_PumpEvents();
        std::vector<TypedKey> typed;
        SDL_Event event;
        while (SDL_PollEvent(&event)) input_->handle(event, reading_, typed);
        std::string out;
        for (TypedKey k : typed) out += static_cast<char>(k.ch);
        return out;
    }

    std::unique_ptr<GamepadInput> input_ = std::make_unique<GamepadInput>();
    KeyReading reading_ = KeyReading::play;
};

TEST_F(GamepadTest, FirstPadSteersPlayerOneAndSecondPlayerTwoWithTheDpad) {
    const int first = plugIn();
    const int second = plugIn();
    EXPECT_EQ(keys(), "");
    const struct {
        int pad;
        SDL_GameControllerButton button;
        const char* typed;
    } cases[] = {
        {first, SDL_CONTROLLER_BUTTON_DPAD_UP, "e"},
        {first, SDL_CONTROLLER_BUTTON_DPAD_LEFT, "s"},
        {first, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "f"},
        {first, SDL_CONTROLLER_BUTTON_DPAD_DOWN, "c"},
        {second, SDL_CONTROLLER_BUTTON_DPAD_UP, "8"},
        {second, SDL_CONTROLLER_BUTTON_DPAD_LEFT, "4"},
        {second, SDL_CONTROLLER_BUTTON_DPAD_RIGHT, "6"},
        {second, SDL_CONTROLLER_BUTTON_DPAD_DOWN, "2"},
        {first, SDL_CONTROLLER_BUTTON_START, " "},
        {second, SDL_CONTROLLER_BUTTON_START, " "},
        {first, SDL_CONTROLLER_BUTTON_A, ""},  // c would steer player 1
        {second, SDL_CONTROLLER_BUTTON_B, ""},
        {second, SDL_CONTROLLER_BUTTON_BACK, ""},
    };
    for (const auto& c : cases) {
        press(c.pad, c.button);
        EXPECT_EQ(keys(), c.typed) << "pad " << c.pad << " button " << c.button;
    }
    // The same direction pressed again is a new press and steers again.
    press(first, SDL_CONTROLLER_BUTTON_DPAD_UP);
    press(first, SDL_CONTROLLER_BUTTON_DPAD_UP);
    EXPECT_EQ(keys(), "ee");
}

TEST_F(GamepadTest, OnTheTextPagesButtonsChooseStartAndQuitAndNothingGoesIntoAName) {
    const int pad = plugIn();
    keys();
    const struct {
        KeyReading reading;
        SDL_GameControllerButton button;
        const char* typed;
    } cases[] = {
        {KeyReading::commands, SDL_CONTROLLER_BUTTON_A, "c"},  // colour play
        {KeyReading::commands, SDL_CONTROLLER_BUTTON_B, "m"},  // mono play
        {KeyReading::commands, SDL_CONTROLLER_BUTTON_START, " "},
        {KeyReading::commands, SDL_CONTROLLER_BUTTON_BACK, "Q"},  // the prompt's quit, which play ignores
        {KeyReading::commands, SDL_CONTROLLER_BUTTON_DPAD_DOWN, ""},
        {KeyReading::names, SDL_CONTROLLER_BUTTON_A, ""},
        {KeyReading::names, SDL_CONTROLLER_BUTTON_START, ""},
        {KeyReading::names, SDL_CONTROLLER_BUTTON_DPAD_UP, ""},
    };
    for (const auto& c : cases) {
        reading_ = c.reading;
        press(pad, c.button);
        EXPECT_EQ(keys(), c.typed) << "button " << c.button;
    }
}

TEST_F(GamepadTest, TheStickSteersOnceWhenItsDirectionChangesOutsideTheDeadZone) {
    const int pad = plugIn();
    keys();
    const int in = GamepadKeys::kStickDeadZone - 1, out = GamepadKeys::kStickDeadZone;
    const struct {
        int x, y;
        const char* typed;
    } steps[] = {
        {in, 0, ""},                           // inside the dead zone
        {out, 0, "f"},                         // right
        {32767, 0, ""},                        // further right: no change of direction
        {32767, -20000, ""},                   // still mostly right
        {10000, -32768, "e"},                  // now mostly up
        {0, 0, ""},                            // back to the middle
        {0, -in, ""},         {0, -out, "e"},  // up again after the middle: a new push
        {-30000, 100, "s"},   {0, 32767, "c"},
    };
    for (const auto& s : steps) {
        lean(pad, s.x, s.y);
        EXPECT_EQ(keys(), s.typed) << s.x << "," << s.y;
    }
}

TEST_F(GamepadTest, UnpluggingKeepsTheOtherPadsPlayerAndANewPadTakesTheFreeOne) {
    const int first = plugIn();
    const int second = plugIn();
    keys();
    const SDL_JoystickID secondId = SDL_JoystickGetDeviceInstanceID(second);
    ASSERT_EQ(SDL_JoystickDetachVirtual(first), 0) << SDL_GetError();
    keys();
    // Device indexes shift when one goes; instance ids do not.
    EXPECT_EQ(input_->playerOf(secondId), 2);
    const int third = plugIn();
    keys();
    EXPECT_EQ(input_->playerOf(SDL_JoystickGetDeviceInstanceID(third)), 1);
    press(third, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(keys(), "s");
    // A third pad while both players have one steers nobody.
    const int fourth = plugIn();
    keys();
    press(fourth, SDL_CONTROLLER_BUTTON_DPAD_LEFT);
    EXPECT_EQ(keys(), "");
    EXPECT_EQ(input_->playerOf(SDL_JoystickGetDeviceInstanceID(fourth)), 0);
}

}  // namespace
}  // namespace zm
