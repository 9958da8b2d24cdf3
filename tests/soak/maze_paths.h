#pragma once
// The maze as the soak's bot walks it: cells, the four ways out of a cell (the tunnel joins
// rows 1 and 27 of its column, whose rows 0 and 28 are only passed through) and distances by
// breadth-first search.
#include <array>
#include <cstddef>
#include <cstdint>

#include "game/game_state.h"

namespace zm::soak {

struct Cell {
    int col = 0;
    int row = 0;
    bool operator==(const Cell&) const = default;
};

// Directions: up, left, right, down; the reverse of d is 3 - d.
inline constexpr std::array<int, 4> kStepX = {0, -1, 1, 0};
inline constexpr std::array<int, 4> kStepY = {-1, 0, 0, 1};
inline constexpr int kNoDirection = -1;
inline constexpr int reverseOf(int direction) { return 3 - direction; }

inline int directionOf(int dx, int dy) {
    if (dy < 0) return 0;
    if (dx < 0) return 1;
    if (dx > 0) return 2;
    return dy > 0 ? 3 : kNoDirection;
}

inline constexpr int kFirstWalkRow = 1;
inline constexpr int kLastWalkRow = 27;
inline constexpr int kTunnelColumn = 17;

inline int floorDiv(int a, int b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }
inline int floorMod(int a, int b) { return a - b * floorDiv(a, b); }

// The cell whose centre is at or just above and left of the pixel.
inline Cell cellAt(int x, int y) { return {floorDiv(x - 4, 16), floorDiv(y - 12, 12)}; }

inline bool walkable(const MazeGrid& grid, Cell c) {
    return c.col >= 0 && c.col < kGridColumns && c.row >= kFirstWalkRow && c.row <= kLastWalkRow &&
           !grid.isWall(c.col, c.row);
}

// The cell one step away; through the tunnel from row 1 up to row 27 and back.
inline Cell neighbour(Cell c, int direction) {
    Cell n{c.col + kStepX[direction], c.row + kStepY[direction]};
    if (n.col != kTunnelColumn) return n;
    if (n.row == kFirstWalkRow - 1) n.row = kLastWalkRow;
    if (n.row == kLastWalkRow + 1) n.row = kFirstWalkRow;
    return n;
}

inline constexpr int16_t kFar = 9999;
inline constexpr size_t kCells = static_cast<size_t>(kGridColumns) * (kLastWalkRow + 1);

// A breadth-first search's queue of at most N entries, each pushed once.
template <typename T, size_t N>
class SearchQueue {
public:
    void push(T item) { items_[tail_++] = item; }
    T pop() { return items_[head_++]; }
    bool empty() const { return head_ == tail_; }

private:
    std::array<T, N> items_;
    size_t head_ = 0;
    size_t tail_ = 0;
};

// One number per cell of the walkable rows.
struct CellMap {
    std::array<std::array<int16_t, kLastWalkRow + 1>, kGridColumns> value;

    explicit CellMap(int16_t fill = kFar) {
        for (auto& col : value) col.fill(fill);
    }
    int16_t& at(Cell c) { return value[c.col][c.row]; }
    int16_t at(Cell c) const { return value[c.col][c.row]; }
};

// Steps from the nearest source to every walkable cell; kFar where none leads.
template <typename Sources>
CellMap distancesFrom(const MazeGrid& grid, const Sources& sources) {
    CellMap distance;
    SearchQueue<Cell, kCells> queue;
    for (Cell c : sources) {
        if (walkable(grid, c) && distance.at(c) != 0) {
            distance.at(c) = 0;
            queue.push(c);
        }
    }
    while (!queue.empty()) {
        Cell c = queue.pop();
        for (int d = 0; d < 4; ++d) {
            Cell n = neighbour(c, d);
            if (!walkable(grid, n) || distance.at(n) != kFar) continue;
            distance.at(n) = static_cast<int16_t>(distance.at(c) + 1);
            queue.push(n);
        }
    }
    return distance;
}

// The first direction of a shortest way from `from` to a cell that `goal` accepts, through
// cells that `blocked` does not refuse; kNoDirection when there is none.
// `turn` rotates the order in which the ways out of each cell are tried, which picks among
// ways of the same length.
template <typename Goal, typename Blocked>
int firstStepTowards(const MazeGrid& grid, Cell from, Goal goal, Blocked blocked, int turn = 0) {
    CellMap first(-2);
    SearchQueue<Cell, kCells> queue;
    first.at(from) = kNoDirection;
    queue.push(from);
    while (!queue.empty()) {
        Cell c = queue.pop();
        if (!(c == from) && goal(c)) return first.at(c);
        for (int i = 0; i < 4; ++i) {
            const int d = (i + turn) % 4;
            Cell n = neighbour(c, d);
            if (!walkable(grid, n) || first.at(n) != -2 || blocked(n)) continue;
            first.at(n) = static_cast<int16_t>(first.at(c) == kNoDirection ? d : first.at(c));
            queue.push(n);
        }
    }
    return kNoDirection;
}

}  // namespace zm::soak
