/*
 * Keeps one deque of steps and a cursor, done_; undo and redo only move the cursor and return the
 * step, and changing the text is left to the caller.
 */
#include "engine/editor/edit_history.h"

namespace wobble {

void EditHistory::Push(EditStep step) {
    steps_.resize(done_);
    steps_.push_back(std::move(step));
    if (steps_.size() > kMaxSteps) steps_.pop_front();
    done_ = steps_.size();
}

void EditHistory::MergeIntoLast(EditStep step) {
    if (done_ == 0) {
        Push(std::move(step));
        return;
    }
    // Undone steps go first, so back() is the latest done step.
    steps_.resize(done_);
    EditStep& last = steps_.back();
    last.splices.insert(last.splices.end(), step.splices.begin(), step.splices.end());
    last.after = std::move(step.after);
}

const EditStep* EditHistory::Undo() {
    if (done_ == 0) return nullptr;
    --done_;
    return &steps_[done_];
}

const EditStep* EditHistory::Redo() {
    if (done_ == steps_.size()) return nullptr;
    ++done_;
    return &steps_[done_ - 1];
}

void EditHistory::DropRedo() { steps_.resize(done_); }

void EditHistory::Clear() {
    steps_.clear();
    done_ = 0;
}

}  // namespace wobble
