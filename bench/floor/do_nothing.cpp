// The floor of a whole headless run from outside: a C++ program that starts, takes its
// runtime's allocator once and ends, so it loads what any C++ program loads and no more.
#include <cstddef>
#include <vector>

int main(int argc, char**) {
    std::vector<int> once(static_cast<size_t>(argc));
    return static_cast<int>(once.size()) - argc;
}
