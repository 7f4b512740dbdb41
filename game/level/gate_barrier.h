// GateBarrier: a locked finish gate says so. While the gate still waits for
// keys, a barrier stands in it (a solid collider with its bars), so the jelly
// cannot roll on past the gate into a dead end; when the jelly comes near, a
// hint says what is missing ("FIND THE KEY", "2 KEYS LEFT") until it moves
// away. The moment the last key opens the gate the barrier's collider goes and
// its bars shrink away, and the hint fades. The gate itself keeps ignoring
// the player while it is locked; this only shows and blocks. Sits on the
// gate's object beside FinishGateManager (the finish gate prefab has one).
#pragma once

#include <string>

#include "engine/core/component.h"
#include "engine/core/game_object.h"
#include "engine/core/ref.h"

namespace wobble {

class FinishGateManager;
class PanelGroup;
class Text;

class GateBarrier : public Component {
public:
    static constexpr float kFadeInSeconds = 0.3f;
    static constexpr float kFadeOutSeconds = 0.5f;
    static constexpr float kShrinkSeconds = 0.35f;

    // --- authored ---
    Ref<GameObject> barrier;       // the bars and their solid collider, children included
    Ref<PanelGroup> hintCanvas;    // the hint's panel
    Ref<Text> hintText;
    float hintDistance = 3.5f;     // world units from the barrier at which the hint shows
    float hideDistance = 6.0f;     // and beyond which it goes again

    void OnStart() override;
    void OnLateUpdate() override;

    bool standing() const { return standing_; }
    bool hintShown() const { return hintShown_; }
    // What the hint says with `missing` of `needed` keys still to find.
    static std::string HintFor(int missing, int needed);

private:
    void Open();
    void ShowHint(bool show);

    Ref<FinishGateManager> gate_;
    bool standing_ = false;
    bool hintShown_ = false;
    int hintMissing_ = -1;
};

}  // namespace wobble
