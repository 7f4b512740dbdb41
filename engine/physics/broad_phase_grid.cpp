#include "engine/physics/broad_phase_grid.h"

#include <algorithm>
#include <cmath>

namespace wobble {

namespace {

// A box that would cover more cells than this on one axis stays out of the grid.
constexpr float kLargeSpan = 4.0f;
// Cells per box at most: a scene spread thin gets coarser cells instead of a huge grid.
constexpr int kCellsPerBox = 4;
constexpr int kMinCells = 64;

bool Finite(const Aabb& b) {
    return std::isfinite(b.min.x) && std::isfinite(b.min.y) && std::isfinite(b.max.x) && std::isfinite(b.max.y);
}

bool HasNaN(const Aabb& b) {
    return std::isnan(b.min.x) || std::isnan(b.min.y) || std::isnan(b.min.z) || std::isnan(b.max.x) ||
           std::isnan(b.max.y) || std::isnan(b.max.z);
}

}  // namespace

void BroadPhaseGrid::Clear() {
    items_.clear();
    large_.clear();
    cellsX_ = cellsY_ = 0;
}

std::uint32_t BroadPhaseGrid::NextMark() const {
    if (marks_.size() < items_.size()) marks_.resize(items_.size(), 0);
    if (++mark_ == 0) {
        std::fill(marks_.begin(), marks_.end(), 0u);
        mark_ = 1;
    }
    return mark_;
}

bool BroadPhaseGrid::CellRange(const Aabb& box, int& cx0, int& cy0, int& cx1, int& cy1) const {
    const float x0 = (box.min.x - originX_) * inverseCell_, x1 = (box.max.x - originX_) * inverseCell_;
    const float y0 = (box.min.y - originY_) * inverseCell_, y1 = (box.max.y - originY_) * inverseCell_;
    const auto nx = static_cast<float>(cellsX_), ny = static_cast<float>(cellsY_);
    // Written so that a NaN misses too.
    if (!(x1 >= 0.0f && y1 >= 0.0f && x0 < nx && y0 < ny)) return false;
    auto cell = [](float v, int n) { return v <= 0.0f ? 0 : (v >= static_cast<float>(n - 1) ? n - 1 : static_cast<int>(v)); };
    cx0 = cell(x0, cellsX_);
    cx1 = cell(x1, cellsX_);
    cy0 = cell(y0, cellsY_);
    cy1 = cell(y1, cellsY_);
    return true;
}

void BroadPhaseGrid::Build() {
    large_.clear();
    cellsX_ = cellsY_ = 0;
    // A box with a NaN overlaps nothing; an infinite one overlaps what it reaches.
    for (Item& it : items_) it.valid = !HasNaN(it.box);
    // The cell: the median box's larger side in the plane, so a typical box
    // covers one to four cells.
    if (cellSizeCount_ != items_.size() || ++buildsSinceMeasure_ >= 64 || cellSize_ <= 0.0f) {
        scratch_.clear();
        for (const Item& it : items_) {
            if (it.valid && Finite(it.box)) scratch_.push_back(std::fmax(it.box.max.x - it.box.min.x, it.box.max.y - it.box.min.y));
        }
        if (scratch_.empty()) scratch_.push_back(1.0f);
        auto mid = scratch_.begin() + static_cast<std::ptrdiff_t>(scratch_.size() / 2);
        std::nth_element(scratch_.begin(), mid, scratch_.end());
        cellSize_ = std::fmax(*mid, 1e-3f);
        cellSizeCount_ = items_.size();
        buildsSinceMeasure_ = 0;
    }
    const float cell = cellSize_;

    // Boxes far larger than a cell are kept apart; the grid spans the others.
    const float largeSide = cell * kLargeSpan;
    Aabb extent{{1e30f, 1e30f, 0}, {-1e30f, -1e30f, 0}};
    int inGrid = 0;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Item& it = items_[i];
        it.large = false;
        if (!it.valid) continue;
        if (!Finite(it.box) || it.box.max.x - it.box.min.x > largeSide || it.box.max.y - it.box.min.y > largeSide) {
            it.large = true;
            continue;
        }
        extent.min.x = std::fmin(extent.min.x, it.box.min.x);
        extent.min.y = std::fmin(extent.min.y, it.box.min.y);
        extent.max.x = std::fmax(extent.max.x, it.box.max.x);
        extent.max.y = std::fmax(extent.max.y, it.box.max.y);
        ++inGrid;
    }
    if (inGrid > 0) {
        const double w = static_cast<double>(extent.max.x) - extent.min.x;
        const double h = static_cast<double>(extent.max.y) - extent.min.y;
        const double budget = static_cast<double>(kCellsPerBox) * inGrid + kMinCells;
        double c = cell;
        auto cellsAt = [&](double size) { return (std::floor(w / size) + 1.0) * (std::floor(h / size) + 1.0); };
        for (double cells = cellsAt(c); cells > budget; cells = cellsAt(c)) c *= std::fmax(1.1, std::sqrt(cells / budget));
        originX_ = extent.min.x;
        originY_ = extent.min.y;
        inverseCell_ = static_cast<float>(1.0 / c);
        cellsX_ = static_cast<int>(std::floor(w / c)) + 1;
        cellsY_ = static_cast<int>(std::floor(h / c)) + 1;
    } else {
        // Only large boxes: one cell, so large boxes still meet each other below.
        originX_ = originY_ = 0.0f;
        inverseCell_ = 1.0f;
        cellsX_ = cellsY_ = 1;
    }

    // Cell lists in one array, counted first, then filled in item order. The
    // arrays are sized for the most this many boxes can need (the cell
    // budget; a box short of the large size covers at most 5 x 5 cells), so
    // a scene that moves but gains no boxes never reallocates them.
    const std::size_t cellCount = static_cast<std::size_t>(cellsX_) * static_cast<std::size_t>(cellsY_);
    const std::size_t mostCells = static_cast<std::size_t>(kCellsPerBox) * items_.size() + kMinCells + 1;
    if (cellStart_.capacity() < mostCells) cellStart_.reserve(mostCells);
    if (cellItems_.capacity() < items_.size() * 25) cellItems_.reserve(items_.size() * 25);
    cellStart_.assign(cellCount + 1, 0);
    for (std::size_t i = 0; i < items_.size(); ++i) {
        Item& it = items_[i];
        if (!it.valid) continue;
        if (!CellRange(it.box, it.cx0, it.cy0, it.cx1, it.cy1)) {
            it.cx0 = it.cy0 = 0;
            it.cx1 = it.cy1 = -1;
        }
        if (it.large) {
            large_.push_back(static_cast<int>(i));
            continue;
        }
        for (int cy = it.cy0; cy <= it.cy1; ++cy) {
            for (int cx = it.cx0; cx <= it.cx1; ++cx) ++cellStart_[static_cast<std::size_t>(cy * cellsX_ + cx) + 1];
        }
    }
    for (std::size_t c = 0; c < cellCount; ++c) cellStart_[c + 1] += cellStart_[c];
    cellItems_.resize(static_cast<std::size_t>(cellStart_[cellCount]));
    // Fill from a running cursor per cell (the starts shifted by one, then restored).
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        if (!it.valid || it.large) continue;
        for (int cy = it.cy0; cy <= it.cy1; ++cy) {
            for (int cx = it.cx0; cx <= it.cx1; ++cx) {
                int& cursor = cellStart_[static_cast<std::size_t>(cy * cellsX_ + cx)];
                cellItems_[static_cast<std::size_t>(cursor++)] = static_cast<int>(i);
            }
        }
    }
    for (std::size_t c = cellCount; c > 0; --c) cellStart_[c] = cellStart_[c - 1];
    cellStart_[0] = 0;
    if (marks_.size() < items_.size()) marks_.resize(items_.size(), 0);
}

}  // namespace wobble
