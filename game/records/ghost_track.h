// GhostTrack: the path of one run of the jelly, kept as text in the settings
// store so that the best run can be shown again beside the player
// (GhostJelly). A pose is where the body was (x, y, world units), how it was
// turned (radians about z, counted on past a full turn) and how squashed it
// was (width and height over their rest lengths); the run keeps one a physics
// step, from the level's start (pose 0) to the finish.
//
// Exact to the bit and small: each channel's float bits, read as integers that
// order like the floats, go in as second differences (a body that moves
// smoothly repeats its last change), zigzagged into variable-length bytes,
// then base64: about 17 bytes of text a step. The text is capped at
// kMaxTextBytes; a run too long for it keeps every second pose (or third, ...)
// and the finish, and shows the steps between in a straight line.
//
//   std::string text = GhostTrack::Encode(poses.data(), poses.size(), levelHash, seconds);
//   GhostTrack track;
//   if (GhostTrack::Parse(text, track, error)) { GhostPose p = track.At(step); ... }
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace wobble {

struct GhostPose {
    float x = 0.0f;
    float y = 0.0f;
    float angle = 0.0f;   // radians about z
    float width = 1.0f;   // over the rest width
    float height = 1.0f;  // over the rest height

    static constexpr int kChannels = 5;
    float channel(int i) const;
    void setChannel(int i, float v);
};

struct GhostTrack {
    // The whole text stays within this (the settings store keeps one a level).
    static constexpr std::size_t kMaxTextBytes = 32 * 1024;
    // Physics steps a run records at most (five minutes at 50 steps a second);
    // a longer run keeps its first five minutes.
    static constexpr std::size_t kMaxRecordedPoses = 15000;

    std::uint64_t levelHash = 0;  // the level file the run was played on
    float seconds = 0.0f;         // the run's time, start to finish
    std::int64_t steps = 0;       // physics steps from the first pose to the last
    int stride = 1;               // physics steps between kept poses (the last pose is the finish)
    std::vector<GhostPose> poses;

    // The physics step a kept pose belongs to.
    std::int64_t StepOf(std::size_t index) const;
    // The pose at physics step `step` from the start: a kept pose as it was
    // recorded; between two, in a straight line; past the finish, the finish.
    GhostPose At(std::int64_t step) const;

    // Keeps `count` poses, one a physics step, as text: every pose when that
    // fits kMaxTextBytes, else every stride-th and the last, for the smallest
    // stride that fits. Empty for no poses.
    static std::string Encode(const GhostPose* poses, std::size_t count, std::uint64_t levelHash, float seconds);
    // Reads a track's text; false with the reason when it is not one (a
    // hand-edited or foreign value): the caller drops it.
    static bool Parse(const std::string& text, GhostTrack& out, std::string& error);
    // Reads only the header: the level hash and the time (for merging and checks).
    static bool PeekHeader(const std::string& text, std::uint64_t& levelHash, float& seconds);
};

}  // namespace wobble
