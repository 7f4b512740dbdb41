// BroadPhaseGrid: finds which world boxes overlap, in time that grows with the
// number of boxes and of overlaps, however they are laid out (strung along a
// level, stacked in columns or packed into a small space). Boxes go into a
// uniform grid over x and y, the side-on plane of a level, whose cell is about
// the size of a typical box; a box that would cover many cells (the ground, a
// long wall) stays out of the grid and is checked against what lies in its cells.
//
//   grid.Clear();
//   grid.Add(id, box, isTrigger);            // ids are the caller's, >= 0
//   grid.Build();
//   grid.ForEachPair(true, [](int a, int b) { ... });   // each overlapping pair once
//   grid.ForEachInBox(query, [](int id) { ... });       // each box overlapping `query` once
//
// A box with a NaN coordinate never overlaps anything. Buffers
// keep their size from build to build: a steady scene allocates nothing.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/physics/collider_shape.h"

namespace wobble {

class BroadPhaseGrid {
public:
    void Clear();
    // flagged: ForEachPair(true, ...) only reports pairs with a flagged box in them.
    void Add(int id, const Aabb& box, bool flagged) {
        items_.emplace_back();
        Item& it = items_.back();
        it.box = box;
        it.id = id;
        it.flagged = flagged;
    }
    void Build();

    int boxCount() const { return static_cast<int>(items_.size()); }
    // Boxes left out of the grid because they cover too many cells (for tests).
    int largeCount() const { return static_cast<int>(large_.size()); }

    // Calls fn(idA, idB) once for every pair of overlapping boxes (touching
    // counts), where idA was added before idB; with onlyFlagged, only pairs
    // with at least one flagged box. The order is fixed for given input.
    template <class Fn>
    void ForEachPair(bool onlyFlagged, Fn&& fn) const;
    // Calls fn(id) once for every box that overlaps `box`.
    template <class Fn>
    void ForEachInBox(const Aabb& box, Fn&& fn) const;

private:
    struct Item {
        Aabb box;
        int id = 0;
        int cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;  // cells covered (inclusive)
        bool flagged = false;
        bool large = false;
        bool valid = false;  // no NaN in the box
    };
    // The cells a box covers, clamped to the grid; false when it misses the grid.
    bool CellRange(const Aabb& box, int& cx0, int& cy0, int& cx1, int& cy1) const;
    // A fresh mark for the visit of one large box or one query.
    std::uint32_t NextMark() const;
    // Calls fn(position, item) once for each box in the cells of a range,
    // however many of them it covers.
    template <class Fn>
    void ForEachInCellsOnce(int cx0, int cy0, int cx1, int cy1, Fn&& fn) const;

    std::vector<Item> items_;
    std::vector<int> large_;        // item positions of boxes kept out of the grid
    std::vector<int> cellStart_;    // per cell, into cellItems_ (one past the last cell at the end)
    std::vector<int> cellItems_;    // item positions, cell by cell, in item order within a cell
    std::vector<float> scratch_;
    // The cell size is measured again when the number of boxes changes, and
    // now and then: what a box pairs with never depends on it, only the cost.
    float cellSize_ = 0.0f;
    std::size_t cellSizeCount_ = 0;
    int buildsSinceMeasure_ = 0;
    mutable std::vector<std::uint32_t> marks_;  // per item: the visit that last saw it
    mutable std::uint32_t mark_ = 0;
    float originX_ = 0, originY_ = 0;
    float inverseCell_ = 1;
    int cellsX_ = 0, cellsY_ = 0;
};

template <class Fn>
void BroadPhaseGrid::ForEachInCellsOnce(int cx0, int cy0, int cx1, int cy1, Fn&& fn) const {
    const std::uint32_t mark = NextMark();
    for (int cy = cy0; cy <= cy1; ++cy) {
        for (int cx = cx0; cx <= cx1; ++cx) {
            const int c = cy * cellsX_ + cx;
            const int end = cellStart_[static_cast<std::size_t>(c) + 1];
            for (int p = cellStart_[static_cast<std::size_t>(c)]; p < end; ++p) {
                const int ip = cellItems_[static_cast<std::size_t>(p)];
                if (marks_[static_cast<std::size_t>(ip)] == mark) continue;
                marks_[static_cast<std::size_t>(ip)] = mark;
                fn(ip, items_[static_cast<std::size_t>(ip)]);
            }
        }
    }
}

template <class Fn>
void BroadPhaseGrid::ForEachPair(bool onlyFlagged, Fn&& fn) const {
    // Two boxes that share several cells meet in each of them: the pair is
    // taken only in the cell holding the lower corner of their overlap.
    for (int cy = 0; cy < cellsY_; ++cy) {
        for (int cx = 0; cx < cellsX_; ++cx) {
            const int c = cy * cellsX_ + cx;
            const int begin = cellStart_[static_cast<std::size_t>(c)];
            const int end = cellStart_[static_cast<std::size_t>(c) + 1];
            for (int p = begin; p < end; ++p) {
                const Item& a = items_[static_cast<std::size_t>(cellItems_[static_cast<std::size_t>(p)])];
                for (int q = p + 1; q < end; ++q) {
                    const Item& b = items_[static_cast<std::size_t>(cellItems_[static_cast<std::size_t>(q)])];
                    if (onlyFlagged && !a.flagged && !b.flagged) continue;
                    if ((a.cx0 > b.cx0 ? a.cx0 : b.cx0) != cx || (a.cy0 > b.cy0 ? a.cy0 : b.cy0) != cy) continue;
                    if (a.box.Overlaps(b.box)) fn(a.id, b.id);
                }
            }
        }
    }
    // Large boxes: against the boxes in the cells they cover, then each other.
    for (std::size_t li = 0; li < large_.size(); ++li) {
        const int lp = large_[li];
        const Item& big = items_[static_cast<std::size_t>(lp)];
        ForEachInCellsOnce(big.cx0, big.cy0, big.cx1, big.cy1, [&](int ip, const Item& o) {
            if (onlyFlagged && !big.flagged && !o.flagged) return;
            if (!big.box.Overlaps(o.box)) return;
            if (lp < ip) {
                fn(big.id, o.id);
            } else {
                fn(o.id, big.id);
            }
        });
        for (std::size_t lj = li + 1; lj < large_.size(); ++lj) {
            const Item& other = items_[static_cast<std::size_t>(large_[lj])];
            if (onlyFlagged && !big.flagged && !other.flagged) continue;
            if (big.box.Overlaps(other.box)) fn(big.id, other.id);
        }
    }
}

template <class Fn>
void BroadPhaseGrid::ForEachInBox(const Aabb& box, Fn&& fn) const {
    if (items_.empty()) return;
    int cx0 = 0, cy0 = 0, cx1 = -1, cy1 = -1;
    if (cellsX_ > 0 && cellsY_ > 0 && CellRange(box, cx0, cy0, cx1, cy1)) {
        ForEachInCellsOnce(cx0, cy0, cx1, cy1, [&](int, const Item& o) {
            if (o.box.Overlaps(box)) fn(o.id);
        });
    }
    for (int lp : large_) {
        const Item& o = items_[static_cast<std::size_t>(lp)];
        if (o.box.Overlaps(box)) fn(o.id);
    }
}

}  // namespace wobble
