// Shared pieces of the display tests: one offscreen GL context for the whole
// test program (EGL surfaceless, no display needed), a renderer on a headless
// engine, and pixel reads in 0..255 sRGB.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/render/gl/egl_offscreen.h"
#include "engine/render/gl/gl_renderer.h"
#include "engine/render/image_io.h"
#include "tests/support/test_support.h"

namespace wobble::testing {

// The context, made on first use and kept until the program ends; null when
// this machine cannot draw offscreen (the failure is reported once).
EglOffscreen* SharedContext();

struct Pixel {
    int r = 0, g = 0, b = 0, a = 0;
};

inline Pixel At(const ImageRgba8& img, int x, int y) {
    const std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(img.width) + static_cast<std::size_t>(x)) * 4;
    return {img.pixels[i], img.pixels[i + 1], img.pixels[i + 2], img.pixels[i + 3]};
}

// Channel-wise closeness in 0..255 units.
inline ::testing::AssertionResult Near(Pixel got, Pixel want, int tolerance) {
    int d = std::max({std::abs(got.r - want.r), std::abs(got.g - want.g), std::abs(got.b - want.b)});
    if (d <= tolerance) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pixel (" << got.r << ", " << got.g << ", " << got.b << ") is not within "
                                         << tolerance << " of (" << want.r << ", " << want.g << ", " << want.b << ")";
}

// sRGB bytes of a gamma-encoded colour.
inline Pixel FromColor(float r, float g, float b) {
    auto c = [](float v) { return static_cast<int>(std::lround(std::fmin(std::fmax(v, 0.0f), 1.0f) * 255.0f)); };
    return {c(r), c(g), c(b), 255};
}

// A GlRenderer installed on an engine; the engine's World is what it draws.
GlRenderer* InstallRenderer(Engine& engine, int msaa = 0);

// Skips the calling test when no context can be made.
#define WOBBLE_REQUIRE_GL()                                                         \
    do {                                                                            \
        if (::wobble::testing::SharedContext() == nullptr) GTEST_SKIP() << "no GL"; \
    } while (0)

}  // namespace wobble::testing
