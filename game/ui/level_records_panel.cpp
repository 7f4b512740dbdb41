/*
 * Plays the success screen's record display as one timed routine. OnCreate hides the group and
 * shrinks the medals to nothing, and OnStart subscribes to the recorder and writes the par
 * caption. When a run is recorded, ShowRoutine fills in the texts, waits, fades the group in and
 * then reveals the medals one by one. References are tested again after each wait, since objects
 * may go while the routine is suspended.
 */
#include "game/ui/level_records_panel.h"

#include "engine/core/fields/component_registry.h"
#include "engine/core/world.h"
#include "engine/tween/tween_system.h"
#include "engine/ui/image.h"
#include "engine/ui/panel_group.h"
#include "engine/ui/text.h"
#include "game/core/feedback.h"
#include "game/records/level_records.h"
#include "game/records/level_run_recorder.h"

namespace wobble {

WOBBLE_COMPONENT(LevelRecordsPanel) {
    t.Requires<LevelRunRecorder>();
    t.Field("group", &LevelRecordsPanel::group);
    t.Field("finishedMedal", &LevelRecordsPanel::finishedMedal);
    t.Field("underParMedal", &LevelRecordsPanel::underParMedal);
    t.Field("noHitMedal", &LevelRecordsPanel::noHitMedal);
    t.Field("timeText", &LevelRecordsPanel::timeText);
    t.Field("bestText", &LevelRecordsPanel::bestText);
    t.Field("parText", &LevelRecordsPanel::parText);
    t.Field("medalOffColor", &LevelRecordsPanel::medalOffColor);
    t.Field("newBestColor", &LevelRecordsPanel::newBestColor);
    t.Field("bestColor", &LevelRecordsPanel::bestColor);
    t.Field("delay", &LevelRecordsPanel::delay);
    t.Field("medalInterval", &LevelRecordsPanel::medalInterval);
    t.Field("medalSound", &LevelRecordsPanel::medalSound);
}

void LevelRecordsPanel::OnCreate() {
    if (group) {
        group->alpha = 0.0f;
        group->receivesPresses = false;
    }
    for (Image* medal : {finishedMedal.get(), underParMedal.get(), noHitMedal.get()}) {
        // Zero scale keeps each medal out of sight until its turn, even once the group around it
        // has faded in.
        if (medal != nullptr) medal->transform().SetLocalScale({0.0f, 0.0f, 1.0f});
    }
}

void LevelRecordsPanel::OnStart() {
    if (LevelRunRecorder* recorder = LevelRunRecorder::instance.get()) {
        // A par of 0 or less means there is none, and the caption is left blank.
        recorder->RunRecordedEvent.Subscribe(this, &LevelRecordsPanel::OnRunRecorded);
        // The par time is known before the run: its caption is there from the start.
        if (parText) parText->text = recorder->par() > 0.0f ? "PAR " + LevelRecords::FormatSeconds(recorder->par()) : std::string();
    }
}

void LevelRecordsPanel::OnRunRecorded() { StartRoutine(ShowRoutine()); }

Routine LevelRecordsPanel::ShowRoutine() {
    const LevelRunRecorder* recorder = LevelRunRecorder::instance.get();
    if (recorder == nullptr) co_return;
    // Taken as a copy, so the values stay the same across the waits below whatever the recorder
    // does meanwhile.
    const LevelRunRecorder::RunResult run = recorder->lastRun();
    shownNewBest_ = run.newBest;
    if (timeText) timeText->text = LevelRecords::FormatSeconds(run.seconds);
    if (bestText) {
        bestText->text = run.newBest ? std::string("NEW BEST") : "BEST " + LevelRecords::FormatSeconds(run.bestSeconds);
        bestText->color = run.newBest ? newBestColor : bestColor;
    }
    co_await Seconds(delay);
    TweenSystem& tw = *world().Get<TweenSystem>();
    if (group) tw.Alpha(*group, 1.0f, 0.3f);
    const Ref<Image>* medals[3] = {&finishedMedal, &underParMedal, &noHitMedal};
    const int bits[3] = {kMedalFinished, kMedalUnderPar, kMedalNoHit};
    for (int i = 0; i < 3; ++i) {
        co_await Seconds(medalInterval);
        Image* medal = medals[i]->get();  // looked up after the wait: it may have gone meanwhile
        if (medal == nullptr) continue;
        // Tests the medals of this run, not those kept for the level: one won earlier but missed
        // now is shown dim, and grows only to 0.8 without a sound.
        const bool won = (run.runMedals & bits[i]) != 0;
        medal->color = won ? Rgba{1.0f, 1.0f, 1.0f, 1.0f} : medalOffColor;
        tw.Scale(medal->transform(), won ? 1.0f : 0.8f, 0.3f).SetEase(Ease::OutBack);
        if (won) Feedback::Sound(world(), medalSound);
    }
    if (run.newBest && bestText) {
        // Jumps to 1.4 and settles back to 1. This comes after the last medal, with the default
        // timings 0.5 + 3 x 0.2 = 1.1 s after the run was recorded.
        bestText->transform().SetLocalScale({1.4f, 1.4f, 1.0f});
        tw.Scale(bestText->transform(), 1.0f, 0.35f).SetEase(Ease::OutBack);
    }
}

}  // namespace wobble
