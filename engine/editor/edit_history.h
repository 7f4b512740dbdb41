// EditHistory: the editor's undo and redo. Each step is one edit as the
// designer made it (a drag, a field change, a placed piece): the text splices
// it made in the scene's document, in order, and the selection before and
// after, so undo puts both back exactly. A new step drops whatever could have
// been redone; past kMaxSteps the oldest step is forgotten.
//
//   history.Push({"move", splices, before, after});
//   if (const EditStep* s = history.Undo()) { for (rbegin..rend) RevertSplice(text, ...); select(s->before); }
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

#include "engine/editor/json_text_edit.h"

namespace wobble {

// A selected object by where it is written: the JSON pointer of its object in
// the scene file, and for an object inside a prefab instance the path of child
// names from the instance down to it ("" for the written object itself).
struct SelectionKey {
    std::string node;
    std::string inner;
    bool operator==(const SelectionKey& o) const { return node == o.node && inner == o.inner; }
};

struct EditStep {
    std::string label;                // "move", "add element_key", ...
    std::vector<TextSplice> splices;  // applied in order; undone in reverse
    std::vector<SelectionKey> before;
    std::vector<SelectionKey> after;
};

class EditHistory {
public:
    static constexpr std::size_t kMaxSteps = 500;

    void Push(EditStep step);
    // Folds `step` into the latest step (a drag that goes on, a placed piece
    // dropped): one undo takes both back.
    void MergeIntoLast(EditStep step);
    // The step to undo (now counted as undone), or null.
    const EditStep* Undo();
    // The step to redo (now counted as done again), or null.
    const EditStep* Redo();
    // Forgets the step that was just undone (a cancelled placement).
    void DropRedo();
    void Clear();

    std::size_t undoCount() const { return done_; }
    std::size_t redoCount() const { return steps_.size() - done_; }
    const EditStep* last() const { return done_ > 0 ? &steps_[done_ - 1] : nullptr; }

private:
    std::deque<EditStep> steps_;
    std::size_t done_ = 0;  // steps_[0, done_) are done, the rest undone
};

}  // namespace wobble
