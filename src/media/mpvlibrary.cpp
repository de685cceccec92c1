// SPDX-License-Identifier: GPL-3.0-or-later
// libmpv and the two hundred libraries behind it cost about 90 ms and several MB to load: a first
// run or a home screen that plays nothing should not pay for them. The program does not link
// libmpv; the client functions it uses are defined here and open the library on their first call.
// Any thread may call them; the library is opened once and never closed.
#include "mpvlibrary.h"

#include <QLoggingCategory>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <dlfcn.h>
#include <mpv/client.h>
#include <mpv/render.h>
#include <mutex>
#include <thread>

Q_DECLARE_LOGGING_CATEGORY(lcMedia)

namespace velmor {

namespace {
// ALSA writes every failed probe of a device to standard error itself (a machine without a sound
// card gets a dozen lines per player); its messages become our media category's debug lines.
extern "C" void alsaMessage(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    qCDebug(lcMedia, "alsa: %s:%d (%s) %s%s%s", file, line, function, text, err ? ": " : "",
            err ? std::strerror(err < 0 ? -err : err) : "");
}

// libasound comes with libmpv; its error handler is set before any player opens a device.
void quietAlsa() {
    void* alsa = dlopen("libasound.so.2", RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    if (!alsa) return;
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetHandler = int (*)(Handler);
    if (auto set = reinterpret_cast<SetHandler>(dlsym(alsa, "snd_lib_error_set_handler"))) set(alsaMessage);
    dlclose(alsa); // only the reference NOLOAD took; libmpv keeps the library
}

void* library() {
    static void* handle = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        // Local: its names stay out of the process-wide scope, which holds our forwarders of the same
        // names; a forwarder looks up the library's own function through the handle.
        handle = dlopen(VELMOR_MPV_SONAME, RTLD_LAZY | RTLD_LOCAL);
        if (!handle) qCDebug(lcMedia, "mpv error: %s", dlerror());
        if (handle) quietAlsa();
    });
    return handle;
}

void* resolve(const char* name) {
    void* h = library();
    void* fn = h ? dlsym(h, name) : nullptr;
    if (h && !fn) qCDebug(lcMedia, "mpv error: libmpv has no %s", name);
    return fn;
}
} // namespace

void preloadMpv() {
    static std::once_flag once;
    std::call_once(once, [] { std::thread([] { library(); }).detach(); });
}

} // namespace velmor

// One forwarder per client function the program calls; without the library each one fails the way
// libmpv itself reports a failure.
#define VELMOR_MPV_FORWARD(ret, name, params, args, ...)                                                     \
    extern "C" ret name params {                                                                             \
        static const auto fn = reinterpret_cast<decltype(&::name)>(velmor::resolve(#name));                  \
        if (!fn) return __VA_ARGS__;                                                                         \
        return fn args;                                                                                      \
    }

VELMOR_MPV_FORWARD(mpv_handle*, mpv_create, (), (), nullptr)
VELMOR_MPV_FORWARD(int, mpv_initialize, (mpv_handle * ctx), (ctx), MPV_ERROR_UNINITIALIZED)
VELMOR_MPV_FORWARD(void, mpv_terminate_destroy, (mpv_handle * ctx), (ctx))
VELMOR_MPV_FORWARD(const char*, mpv_error_string, (int error), (error), "libmpv is not available")
VELMOR_MPV_FORWARD(int, mpv_set_option, (mpv_handle * ctx, const char* name, mpv_format format, void* data),
                   (ctx, name, format, data), MPV_ERROR_UNINITIALIZED)
VELMOR_MPV_FORWARD(int, mpv_set_option_string, (mpv_handle * ctx, const char* name, const char* data),
                   (ctx, name, data), MPV_ERROR_UNINITIALIZED)
VELMOR_MPV_FORWARD(int, mpv_set_property_string, (mpv_handle * ctx, const char* name, const char* data),
                   (ctx, name, data), MPV_ERROR_UNINITIALIZED)
VELMOR_MPV_FORWARD(int, mpv_set_property_async,
                   (mpv_handle * ctx, uint64_t reply_userdata, const char* name, mpv_format format,
                    void* data),
                   (ctx, reply_userdata, name, format, data), MPV_ERROR_UNINITIALIZED)
VELMOR_MPV_FORWARD(int, mpv_command_async, (mpv_handle * ctx, uint64_t reply_userdata, const char** args),
                   (ctx, reply_userdata, args), MPV_ERROR_UNINITIALIZED)
VELMOR_MPV_FORWARD(int, mpv_command_node_async, (mpv_handle * ctx, uint64_t reply_userdata, mpv_node* args),
                   (ctx, reply_userdata, args), MPV_ERROR_UNINITIALIZED)
VELMOR_MPV_FORWARD(int, mpv_observe_property,
                   (mpv_handle * mpv, uint64_t reply_userdata, const char* name, mpv_format format),
                   (mpv, reply_userdata, name, format), MPV_ERROR_UNINITIALIZED)
VELMOR_MPV_FORWARD(int, mpv_request_log_messages, (mpv_handle * ctx, const char* min_level), (ctx, min_level),
                   MPV_ERROR_UNINITIALIZED)
VELMOR_MPV_FORWARD(mpv_event*, mpv_wait_event, (mpv_handle * ctx, double timeout), (ctx, timeout), nullptr)
VELMOR_MPV_FORWARD(void, mpv_set_wakeup_callback, (mpv_handle * ctx, void (*cb)(void* d), void* d),
                   (ctx, cb, d))
VELMOR_MPV_FORWARD(int, mpv_render_context_create,
                   (mpv_render_context * *res, mpv_handle* mpv, mpv_render_param* params), (res, mpv, params),
                   MPV_ERROR_UNSUPPORTED)
VELMOR_MPV_FORWARD(void, mpv_render_context_set_update_callback,
                   (mpv_render_context * ctx, mpv_render_update_fn callback, void* callback_ctx),
                   (ctx, callback, callback_ctx))
VELMOR_MPV_FORWARD(int, mpv_render_context_render, (mpv_render_context * ctx, mpv_render_param* params),
                   (ctx, params), MPV_ERROR_UNSUPPORTED)
VELMOR_MPV_FORWARD(void, mpv_render_context_free, (mpv_render_context * ctx), (ctx))
