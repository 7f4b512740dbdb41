// CanvasManager: the level's screen overlay. Of its four full-screen panels
// (main menu, game, success, fail) one is shown at a time; a full-screen fader
// covers the screen during scene changes and swallows presses while it does;
// the level label shows the running level number. Continue and retry cover
// the screen over 0.5 s, then advance or reload the level.
#pragma once

#include <array>
#include <cstdint>
#include <functional>

#include "engine/audio/sound_cue.h"
#include "engine/core/ref.h"
#include "game/base/mono_singleton.h"

namespace wobble {

class PanelGroup;
class Image;
class Text;

class CanvasManager : public MonoSingleton<CanvasManager> {
public:
    enum class PanelType : std::int32_t { MainMenu = 0, Game = 1, Success = 2, Fail = 3 };
    static constexpr int kPanelCount = 4;

    Ref<PanelGroup> mainMenuCanvasGroup;
    Ref<PanelGroup> gameCanvasGroup;
    Ref<PanelGroup> successCanvasGroup;
    Ref<PanelGroup> failCanvasGroup;
    Ref<Image> screenFader;
    Ref<Text> levelText;
    SoundCue successSound;  // authored: the fanfare of a won level
    SoundCue failSound;     // authored: heard as the fail panel comes up
    float failSoundDelay = 0.5f;  // seconds after the loss, so the hit is heard first

    void OnCreate() override;
    void OnStart() override;

    void ShowPanel(PanelType panelId);
    void OnTapContinue();
    void OnTapRestart();
    // Covers the screen (fader alpha 0 -> 1) over `duration` seconds, then calls `callback`.
    void FadeOutScreen(float duration, std::function<void()> callback);
    // Uncovers the screen (fader alpha 1 -> 0) over `duration` seconds, then calls `callback`.
    void FadeInScreen(float duration, std::function<void()> callback);

    PanelGroup* panel(PanelType type) const { return canvasArray[static_cast<std::size_t>(type)].get(); }

private:
    void DropOwnDispatcherIfAnotherServes();
    void FadePanelIn(PanelGroup& panel);
    void FadePanelOut(PanelGroup& panel);
    void ShowGamePanel() { ShowPanel(PanelType::Game); }
    void ShowSuccessPanel();
    void ShowFailPanel();
    Routine FailSoundRoutine();

    std::array<Ref<PanelGroup>, kPanelCount> canvasArray;
};

}  // namespace wobble
