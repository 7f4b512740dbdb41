// LevelRecordsPanel: the won run on the success screen: the three medals of
// the level (finished, under par, without a hit) popping in one after another,
// those of this run bright, those missed dim, the run's time, and "NEW BEST"
// when it beat the best time kept (else the best time to beat). It shows
// what the LevelRunRecorder kept, once that raises RunRecordedEvent.
//
//   {"type": "LevelRecordsPanel", "group": "@recordsGroup", "finishedMedal": "@medalFinished",
//    "underParMedal": "@medalUnderPar", "noHitMedal": "@medalNoHit", "timeText": "@runTime",
//    "bestText": "@runBest", "parText": "@runPar"}
#pragma once

#include "engine/audio/sound_cue.h"
#include "engine/core/component.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/rgba.h"

namespace wobble {

class Image;
class PanelGroup;
class Text;

class LevelRecordsPanel : public Component {
public:
    // --- authored ---
    Ref<PanelGroup> group;
    Ref<Image> finishedMedal;
    Ref<Image> underParMedal;
    Ref<Image> noHitMedal;
    Ref<Text> timeText;   // the run's time
    Ref<Text> bestText;   // "NEW BEST" or the best time
    Ref<Text> parText;    // "PAR 20.00": the time to beat for the middle medal
    Rgba medalOffColor{0.12f, 0.13f, 0.22f, 0.55f};
    Rgba newBestColor{1.0f, 0.88f, 0.3f, 1.0f};
    Rgba bestColor{0.85f, 0.88f, 0.95f, 1.0f};
    float delay = 0.5f;        // seconds after the win before it shows
    float medalInterval = 0.2f;
    SoundCue medalSound;       // heard for each medal won on this run

    void OnCreate() override;
    void OnStart() override;

    bool shownNewBest() const { return shownNewBest_; }

private:
    void OnRunRecorded();
    Routine ShowRoutine();

    bool shownNewBest_ = false;
};

}  // namespace wobble
