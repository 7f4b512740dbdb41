/*
 * Plays the mixer through a script processor: script functions do the browser's part, and the
 * class owns the memory. Start allocates two channel buffers and opens a context; each audio
 * callback then goes through wobble_web_audio_render to Render, which fills those buffers for the
 * script to copy out. The script holds the object and its buffers by raw address, so they must
 * stay in place until Stop has closed the context. Handles count from 1, leaving 0 to mean no
 * context.
 */
#include "engine/platform/web/web_audio.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>


namespace {

// Makes the context and its processor; returns a handle (>0), or 0 when the
// browser has no Web Audio. The gesture listeners stay until sound runs: an
// iPhone also wants a sound started inside the gesture, hence the silent one.
EM_JS(int, wobble_audio_open, (void* output, float* left, float* right, int frames), {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    var ctx;
    try {
        ctx = new Context({ latencyHint: "interactive" });
    } catch (e) {
        return 0;
    }
    var node = ctx.createScriptProcessor(frames, 0, 2);
    node.onaudioprocess = function(e) {
        var out = e.outputBuffer;
        var n = Math.min(out.length, frames);
        Module["_wobble_web_audio_render"](output, n);
        // The addresses are in bytes while HEAPF32 counts floats, hence the shift by 2: byte 4096
        // is element 1024. The view is looked up after the mix, because memory growth would
        // replace it.
        out.getChannelData(0).set(HEAPF32.subarray(left >> 2, (left >> 2) + n));
        out.getChannelData(1).set(HEAPF32.subarray(right >> 2, (right >> 2) + n));
    };
    node.connect(ctx.destination);
    var audio = { ctx: ctx, node: node, visible: true };
    var unlock = function() {
        if (!audio.visible || ctx.state === "closed") return;
        try {
            var silent = ctx.createBufferSource();
            silent.buffer = ctx.createBuffer(1, 1, ctx.sampleRate);
            silent.connect(ctx.destination);
            silent.start(0);
        } catch (e) {
        }
        // The resume settles later, so the state is checked again then. While the context is not
        // running the listeners stay, and the next gesture tries again.
        ctx.resume().then(function() {
            if (ctx.state !== "running") return;
            ["touchend", "mousedown", "keydown"].forEach(function(t) { document.removeEventListener(t, unlock, true); });
        }, function() {});
    };
    audio.unlock = unlock;
    ["touchend", "mousedown", "keydown"].forEach(function(t) { document.addEventListener(t, unlock, true); });
    Module.wobbleAudio = Module.wobbleAudio || [];
    Module.wobbleAudio.push(audio);
    return Module.wobbleAudio.length;
});

EM_JS(int, wobble_audio_rate, (int handle), { return Module.wobbleAudio[handle - 1].ctx.sampleRate | 0; });

EM_JS(void, wobble_audio_visible, (int handle, int visible), {
    var audio = Module.wobbleAudio[handle - 1];
    audio.visible = !!visible;
    if (audio.ctx.state === "closed") return;
    if (!visible) {
        audio.ctx.suspend().catch(function() {});
    } else {
        // Back only if a gesture had unlocked it; else the next gesture will.
        audio.ctx.resume().catch(function() {});
    }
});

// The listeners must be removed with the same function and capture flag they were added with, or
// they would stay. The entry keeps its place in the array, so other handles still match theirs.
EM_JS(void, wobble_audio_close, (int handle), {
    var audio = Module.wobbleAudio[handle - 1];
    ["touchend", "mousedown", "keydown"].forEach(function(t) { document.removeEventListener(t, audio.unlock, true); });
    audio.node.onaudioprocess = null;
    try {
        audio.node.disconnect();
    } catch (e) {
    }
    audio.ctx.close().catch(function() {});
});

// 0 none, 1 suspended, 2 running, 3 closed.
EM_JS(int, wobble_audio_state, (int handle), {
    var s = Module.wobbleAudio[handle - 1].ctx.state;
    return s === "running" ? 2 : s === "closed" ? 3 : 1;
});

}  // namespace

namespace wobble {

WebAudioOutput::~WebAudioOutput() { Stop(); }

bool WebAudioOutput::Start(AudioSource& mixer, std::string& error) {
    left_ = static_cast<float*>(std::calloc(kBufferFrames, sizeof(float)));
    right_ = static_cast<float*>(std::calloc(kBufferFrames, sizeof(float)));
    mixer_ = &mixer;
    // Either allocation can fail alone; no context is opened then, and Stop frees whichever buffer
    // exists.
    handle_ = left_ != nullptr && right_ != nullptr ? wobble_audio_open(this, left_, right_, kBufferFrames) : 0;
    if (handle_ == 0) {
        error = "this browser has no Web Audio";
        Stop();
        return false;
    }
    // Set before the first callback, which comes only once the script returns.
    mixer.SetSampleRate(wobble_audio_rate(handle_));
    return true;
}

// The context is closed before the buffers are freed, since its callback reads them. The cleared
// fields leave a second call nothing to do, so the destructor may follow an explicit Stop.
void WebAudioOutput::Stop() {
    if (handle_ != 0) {
        wobble_audio_close(handle_);
        closed_ = true;
    }
    handle_ = 0;
    mixer_ = nullptr;
    std::free(left_);
    std::free(right_);
    left_ = right_ = nullptr;
}

void WebAudioOutput::SetPageVisible(bool visible) {
    if (handle_ != 0) wobble_audio_visible(handle_, visible ? 1 : 0);
}

const char* WebAudioOutput::state() const {
    static const char* const kNames[] = {"none", "suspended", "running", "closed"};
    // Stop zeroes the handle, so without this flag a stopped output would report "none".
    if (closed_) return kNames[3];
    return kNames[handle_ != 0 ? wobble_audio_state(handle_) : 0];
}

double WebAudioOutput::renderedFrames() const { return rendered_; }

void WebAudioOutput::Render(int frames) {
    if (mixer_ == nullptr || frames <= 0) return;
    if (frames > kBufferFrames) frames = kBufferFrames;
    mixer_->RenderPlanar(left_, right_, frames);
    rendered_ += frames;
}

}  // namespace wobble

// The audio callback's way back into C++ (see wobble_audio_open).
extern "C" EMSCRIPTEN_KEEPALIVE void wobble_web_audio_render(void* output, int frames) {
    static_cast<wobble::WebAudioOutput*>(output)->Render(frames);
}
