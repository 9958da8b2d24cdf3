#pragma once
// The box that tells a window's player why the program or the game ends: its text fitted to a
// box a screen can show, and a box that a termination signal closes as it would the program.
#include <set>
#include <string>
#include <sys/types.h>

struct SDL_Window;

namespace zm {

// Characters a line of the box holds at most.
inline constexpr size_t kBoxLineWidth = 60;

// The message in lines of at most kBoxLineWidth characters, broken between words; a word longer
// than a line (a long path) keeps its start and its end around "...". UTF-8 is never split.
std::string boxText(const std::string& message);

// The processes this one has started that are still there.
std::set<pid_t> childProcesses();

enum class BoxKind { error, information };

// Shows the box over parent (or alone) until the player closes it or SIGTERM or SIGINT comes.
void showMessageBox(BoxKind kind, const std::string& message, SDL_Window* parent);

}  // namespace zm
