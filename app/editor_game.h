// The game's part of the editor session, shared by the editor's window and
// `wobble --edit`: how the session tells the jelly, the velocity line, the
// level's route and checks, and whether a played level is won; and the
// players a headless proof recording can be given (a finger script, or the
// route bot), which the engine's editor cannot know itself.
#pragma once

#include <memory>
#include <string>

namespace wobble {

class EditorSession;
class HeadlessPlatform;
class ProofFingers;
class World;

// Hands the session the game's hooks.
void ConnectGameToSession(EditorSession& session, World& world);

// The fingers for `record-proof WHAT`: "bot" is the route bot along the
// level's route; anything else is a finger script's file. Null with the
// reason when the script does not load.
std::unique_ptr<ProofFingers> ProofFingersFor(const std::string& what, World& world, HeadlessPlatform& platform,
                                              std::string& error);

}  // namespace wobble
