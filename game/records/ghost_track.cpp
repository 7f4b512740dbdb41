/*
 * Turns a run's poses into one line of text and back. Encode writes a fixed-order header, then
 * tries growing strides until the packed payload fits the size cap; Parse reads the header through
 * the same ReadHeader that PeekHeader uses, then undoes base64, variable-length bytes, zigzag and
 * second differences in that order. Both directions must keep the same channel order, start their
 * running values at zero and agree on KeptPoses, or every later value decodes wrongly. At and
 * StepOf then map physics steps onto the kept poses.
 */
#include "game/records/ghost_track.h"

#include <cmath>
#include <cstring>

namespace wobble {

namespace {

// "ghost1 <level hash, 16 hex> <seconds' float bits, 8 hex> <steps> <stride> <poses kept> <payload, base64>"
constexpr const char* kMagic = "ghost1";
constexpr std::size_t kMaxSteps = GhostTrack::kMaxRecordedPoses;

// How many poses a run of `steps` keeps at `stride`: 0, s, 2s, ... before the finish, and the finish.
std::size_t KeptPoses(std::int64_t steps, int stride) {
    // Rounds up so a short last gap still gets its finish pose. Ten steps at stride 3 give 12 / 3
    // + 1 = 5 poses (0, 3, 6, 9, 10); nine steps give 11 / 3 + 1 = 4, the finish being a multiple
    // already.
    if (steps <= 0) return 1;
    return static_cast<std::size_t>((steps + stride - 1) / stride) + 1;
}

constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int Base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

// A float's bits as an integer that orders like the float: nearby values are
// nearby integers, so small changes make small differences. -0 and +0 stay apart.
std::int64_t OrderedBits(float f) {
    std::uint32_t b = 0;
    std::memcpy(&b, &f, sizeof b);
    if ((b & 0x80000000u) == 0) return static_cast<std::int64_t>(b);
    // Negative floats count downwards from -1, so -0 maps to -1 and +0 to 0, and a larger
    // magnitude gives a smaller integer.
    return -static_cast<std::int64_t>(b & 0x7fffffffu) - 1;
}

// Exact inverse of OrderedBits: -1 becomes magnitude 0 with the sign bit set, which is -0. The
// input must lie within kOrderedMin..kOrderedMax, which Parse checks first.
float FromOrderedBits(std::int64_t v) {
    std::uint32_t b = v >= 0 ? static_cast<std::uint32_t>(v) : (static_cast<std::uint32_t>(-(v + 1)) | 0x80000000u);
    float f = 0.0f;
    std::memcpy(&f, &b, sizeof f);
    return f;
}

constexpr std::int64_t kOrderedMin = -static_cast<std::int64_t>(0x80000000ll);
constexpr std::int64_t kOrderedMax = 0x7fffffffll;

// Writes the highest digit first and keeps leading zeros, since ReadHex expects a fixed number of
// digits.
void AppendHex(std::string& out, std::uint64_t v, int digits) {
    static const char kHex[] = "0123456789abcdef";
    for (int i = digits - 1; i >= 0; --i) out.push_back(kHex[(v >> (4 * i)) & 0xf]);
}

// Accepts lower-case digits, as AppendHex writes them. On a bad digit `at` has already moved, so a
// caller must give up rather than try again.
bool ReadHex(const std::string& s, std::size_t& at, int digits, std::uint64_t& v) {
    if (at + static_cast<std::size_t>(digits) > s.size()) return false;
    v = 0;
    for (int i = 0; i < digits; ++i) {
        char c = s[at++];
        int d = c >= '0' && c <= '9' ? c - '0' : (c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1);
        if (d < 0) return false;
        v = (v << 4) | static_cast<std::uint64_t>(d);
    }
    return true;
}

bool Expect(const std::string& s, std::size_t& at, char c) {
    if (at >= s.size() || s[at] != c) return false;
    ++at;
    return true;
}

// Reads a number and the single space that must follow it. The limits on digits and value are
// tested after every digit, so a long string of digits stops early instead of overflowing.
bool ReadDecimal(const std::string& s, std::size_t& at, std::size_t most, std::size_t& v) {
    v = 0;
    std::size_t digits = 0;
    while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
        v = v * 10 + static_cast<std::size_t>(s[at++] - '0');
        if (++digits > 7 || v > most) return false;
    }
    return digits > 0 && Expect(s, at, ' ');
}

bool ReadHeader(const std::string& text, GhostTrack& out, std::size_t& count, std::size_t& at, std::string& error) {
    const std::size_t magic = std::strlen(kMagic);
    if (text.size() > GhostTrack::kMaxTextBytes) {
        error = "longer than " + std::to_string(GhostTrack::kMaxTextBytes) + " bytes";
        return false;
    }
    if (text.compare(0, magic, kMagic) != 0) {
        error = "not a ghost track";
        return false;
    }
    at = magic;
    std::uint64_t secondsBits = 0;
    if (!Expect(text, at, ' ') || !ReadHex(text, at, 16, out.levelHash) || !Expect(text, at, ' ') ||
        !ReadHex(text, at, 8, secondsBits) || !Expect(text, at, ' ')) {
        error = "a malformed header";
        return false;
    }
    const auto bits = static_cast<std::uint32_t>(secondsBits);
    std::memcpy(&out.seconds, &bits, sizeof out.seconds);
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
    if (!(out.seconds >= 0.0f && out.seconds < 1.0e7f)) {
        error = "a time out of range";
        return false;
    }
    std::size_t steps = 0, stride = 0;
    if (!ReadDecimal(text, at, kMaxSteps, steps) || !ReadDecimal(text, at, kMaxSteps, stride) ||
        !ReadDecimal(text, at, kMaxSteps + 1, count)) {
        error = "a malformed header";
        return false;
    }
    out.steps = static_cast<std::int64_t>(steps);
    out.stride = static_cast<int>(stride);
    // The stride test comes first because KeptPoses divides by it. Matching the count here also
    // bounds what Parse reserves and loops over.
    if (out.stride < 1 || count != KeptPoses(out.steps, out.stride)) {
        error = "a pose count that does not fit its steps";
        return false;
    }
    return true;
}

// Appends the payload of the poses at indices 0, stride, 2 stride, ... and the last.
void EncodePayload(const GhostPose* poses, std::size_t count, int stride, std::vector<std::uint8_t>& bytes) {
    // The buffer is reused for each stride Encode tries, and the differences depend on which poses
    // are kept, so each try starts afresh.
    bytes.clear();
    std::int64_t last[GhostPose::kChannels] = {};
    std::int64_t lastDelta[GhostPose::kChannels] = {};
    const std::size_t s = static_cast<std::size_t>(stride);
    for (std::size_t i = 0;; i += s) {
        // The last index is forced in even when the stride would jump over it, which gives the
        // finish pose that KeptPoses counts.
        if (i >= count - 1) i = count - 1;
        for (int c = 0; c < GhostPose::kChannels; ++c) {
            const std::int64_t v = OrderedBits(poses[i].channel(c));
            const std::int64_t delta = v - last[c];
            // Steady motion costs one byte a channel: values 100, 103, 106, 109 have deltas 100,
            // 3, 3, 3 and second differences 100, -97, 0, 0.
            const std::int64_t dd = delta - lastDelta[c];
            last[c] = v;
            lastDelta[c] = delta;
            // Zigzag folds the sign into the lowest bit so small negatives stay short: 100 becomes
            // 200, -97 becomes 193, 0 stays 0. The loop below emits seven bits at a time, lowest
            // first, with the top bit meaning more follow, so 200 becomes the bytes 0xC8, 0x01.
            auto z = (static_cast<std::uint64_t>(dd) << 1) ^ static_cast<std::uint64_t>(dd >> 63);
            while (z >= 0x80u) {
                bytes.push_back(static_cast<std::uint8_t>(z | 0x80u));
                z >>= 7;
            }
            bytes.push_back(static_cast<std::uint8_t>(z));
        }
        if (i == count - 1) break;
    }
}

}  // namespace

float GhostPose::channel(int i) const {
    switch (i) {
        case 0: return x;
        case 1: return y;
        case 2: return angle;
        case 3: return width;
        default: return height;
    }
}

void GhostPose::setChannel(int i, float v) {
    switch (i) {
        case 0: x = v; break;
        case 1: y = v; break;
        case 2: angle = v; break;
        case 3: width = v; break;
        default: height = v; break;
    }
}

std::int64_t GhostTrack::StepOf(std::size_t index) const {
    if (poses.empty()) return 0;
    // The last pose sits at `steps`, not at index times stride, because its gap may be shorter.
    // With 10 steps at stride 3, index 3 is step 9 and index 4 is step 10.
    if (index + 1 >= poses.size()) return steps;
    return static_cast<std::int64_t>(index) * stride;
}

GhostPose GhostTrack::At(std::int64_t step) const {
    if (poses.empty()) return {};
    if (step <= 0) return poses.front();
    if (step >= steps) return poses.back();
    const auto i = static_cast<std::size_t>(step / stride);
    const GhostPose& a = poses[i];
    const std::int64_t sa = StepOf(i);
    // A kept step returns its pose without arithmetic, so it stays exact to the bit.
    if (step == sa || i + 1 >= poses.size()) return a;
    const GhostPose& b = poses[i + 1];
    // Divides by the real gap, not the stride. With 11 steps at stride 3, step 10 lies between
    // kept steps 9 and 11, so t is 1 / 2.
    const float t = static_cast<float>(step - sa) / static_cast<float>(StepOf(i + 1) - sa);
    GhostPose p;
    for (int c = 0; c < GhostPose::kChannels; ++c) p.setChannel(c, a.channel(c) + (b.channel(c) - a.channel(c)) * t);
    return p;
}

std::string GhostTrack::Encode(const GhostPose* poses, std::size_t count, std::uint64_t levelHash, float seconds) {
    if (poses == nullptr || count == 0) return {};
    if (count > kMaxRecordedPoses) count = kMaxRecordedPoses;
    const auto steps = static_cast<std::int64_t>(count - 1);
    std::string head = kMagic;
    head += ' ';
    AppendHex(head, levelHash, 16);
    head += ' ';
    std::uint32_t bits = 0;
    std::memcpy(&bits, &seconds, sizeof bits);
    AppendHex(head, bits, 8);
    head += ' ' + std::to_string(steps) + ' ';
    std::vector<std::uint8_t> bytes;
    bytes.reserve(count * GhostPose::kChannels * 3);
    for (int stride = 1;; ++stride) {
        EncodePayload(poses, count, stride, bytes);
        std::string text = head + std::to_string(stride) + ' ' + std::to_string(KeptPoses(steps, stride)) + ' ';
        // Base64 turns each started group of three bytes into four characters, so 4 bytes need 8.
        // The stride test ends the search: once the stride reaches the count just the first and
        // last poses are left, and that text is accepted.
        if (text.size() + (bytes.size() + 2) / 3 * 4 > kMaxTextBytes && stride < static_cast<int>(count)) continue;
        text.reserve(text.size() + (bytes.size() + 2) / 3 * 4);
        const std::size_t n = bytes.size();
        for (std::size_t i = 0; i < n; i += 3) {
            const std::uint32_t a = bytes[i];
            const std::uint32_t b = i + 1 < n ? bytes[i + 1] : 0u;
            const std::uint32_t c = i + 2 < n ? bytes[i + 2] : 0u;
            const std::uint32_t w = (a << 16) | (b << 8) | c;
            text += kBase64[(w >> 18) & 63];
            text += kBase64[(w >> 12) & 63];
            // Missing bytes went in as zeros and are marked with '='. A lone 0xFF gives the values
            // 63 and 48, written as "/w==".
            text += i + 1 < n ? kBase64[(w >> 6) & 63] : '=';
            text += i + 2 < n ? kBase64[w & 63] : '=';
        }
        return text;
    }
}

// Sets the two outputs only on success. The payload is not looked at, so true does not promise
// that Parse will accept the text.
bool GhostTrack::PeekHeader(const std::string& text, std::uint64_t& levelHash, float& seconds) {
    GhostTrack header;
    std::size_t count = 0, at = 0;
    std::string unused;
    if (!ReadHeader(text, header, count, at, unused)) return false;
    levelHash = header.levelHash;
    seconds = header.seconds;
    return true;
}

// Fills `out` as it goes, so after a false return it may hold a new header with old or partial
// poses and must not be used.
bool GhostTrack::Parse(const std::string& text, GhostTrack& out, std::string& error) {
    std::size_t count = 0, at = 0;
    if (!ReadHeader(text, out, count, at, error)) return false;
    const std::size_t b64 = text.size() - at;
    if (b64 % 4 != 0) {
        error = "a payload cut short";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(b64 / 4 * 3);
    for (std::size_t i = at; i < text.size(); i += 4) {
        int v[4];
        for (int k = 0; k < 4; ++k) v[k] = Base64Value(text[i + static_cast<std::size_t>(k)]);
        const bool last = i + 4 == text.size();
        // Padding counts in the final group alone. Elsewhere '=' has no base64 value and the test
        // below rejects it.
        const bool pad2 = last && text[i + 2] == '=' && text[i + 3] == '=';
        const bool pad1 = last && !pad2 && text[i + 3] == '=';
        if (v[0] < 0 || v[1] < 0 || (v[2] < 0 && !pad2) || (v[3] < 0 && !pad1 && !pad2)) {
            error = "a payload that is not base64";
            return false;
        }
        const std::uint32_t w = (static_cast<std::uint32_t>(v[0]) << 18) | (static_cast<std::uint32_t>(v[1]) << 12) |
                                (static_cast<std::uint32_t>(pad2 ? 0 : v[2]) << 6) | static_cast<std::uint32_t>(pad1 || pad2 ? 0 : v[3]);
        bytes.push_back(static_cast<std::uint8_t>(w >> 16));
        if (!pad2) bytes.push_back(static_cast<std::uint8_t>(w >> 8));
        if (!pad1 && !pad2) bytes.push_back(static_cast<std::uint8_t>(w));
    }
    out.poses.clear();
    out.poses.reserve(count);
    std::int64_t last[GhostPose::kChannels] = {};
    std::int64_t delta[GhostPose::kChannels] = {};
    std::size_t p = 0;
    for (std::size_t i = 0; i < count; ++i) {
        GhostPose pose;
        for (int c = 0; c < GhostPose::kChannels; ++c) {
            std::uint64_t z = 0;
            int shift = 0;
            for (;;) {
                // Six bytes, at shifts 0 to 35, are the most a value may take; this keeps the
                // shift well inside 64 bits on malformed input.
                if (p >= bytes.size() || shift > 35) {
                    error = "a payload cut short";
                    return false;
                }
                const std::uint8_t b = bytes[p++];
                z |= static_cast<std::uint64_t>(b & 0x7fu) << shift;
                shift += 7;
                if ((b & 0x80u) == 0) break;
            }
            // Undoes the zigzag: 193 is 96 with the low bit set, and 96 ^ -1 is -97.
            const auto dd = static_cast<std::int64_t>(z >> 1) ^ -static_cast<std::int64_t>(z & 1u);
            delta[c] += dd;
            last[c] += delta[c];
            // Values a float cannot have are not a track we wrote.
            if (last[c] < kOrderedMin || last[c] > kOrderedMax || delta[c] < 2 * kOrderedMin || delta[c] > 2 * kOrderedMax) {
                error = "a value out of range";
                return false;
            }
            const float v = FromOrderedBits(last[c]);
            // Infinities and NaNs have bit patterns inside the ordered range, so the check above
            // lets them through.
            if (!std::isfinite(v)) {
                error = "a value that is not a number";
                return false;
            }
            pose.setChannel(c, v);
        }
        out.poses.push_back(pose);
    }
    // The header's pose count must use up the payload exactly.
    if (p != bytes.size()) {
        error = "bytes after the last pose";
        return false;
    }
    return true;
}

}  // namespace wobble
