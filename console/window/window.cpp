// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/window/window.hpp"

#include <X11/Xlib.h>
#include <X11/Xproto.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "console/blink.hpp"
#include "console/pixels/font.hpp"
#include "console/window/key_map.hpp"

namespace console::window {
namespace {

constexpr auto frame_interval = std::chrono::microseconds(1'000'000 / 60);
// While the close button's request is not yet taken (the play-again question ignores a break
// request), it is made again at this pace.
constexpr auto close_repeat = std::chrono::milliseconds(250);
// How long show_now() waits for the picture to be drawn.
constexpr auto show_now_limit = std::chrono::seconds(1);

bool set(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

// Whether SDL_VIDEODRIVER names `driver` (it may list several, comma-separated).
bool driver_named(const std::string& driver) {
    const char* v = std::getenv("SDL_VIDEODRIVER");
    if (v == nullptr) return false;
    const std::string list = v;
    std::size_t start = 0;
    while (start <= list.size()) {
        const std::size_t comma = std::min(list.find(',', start), list.size());
        if (list.compare(start, comma - start, driver) == 0) return true;
        start = comma + 1;
    }
    return false;
}

// The window's icon: the player's face.
SDL_Surface* face_icon() {
    constexpr int scale_x = 3;
    constexpr int scale_y = 2;
    constexpr int size = 32;
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, size, size, 32, SDL_PIXELFORMAT_RGB888);
    if (icon == nullptr) return nullptr;
    const pixels::Palette palette = pixels::palette_xrgb();
    auto* px = static_cast<std::uint32_t*>(icon->pixels);
    const int pitch = icon->pitch / 4;
    const int left = (size - pixels::cell_width * scale_x) / 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const int gx = (x - left) / scale_x;
            const int gy = y / scale_y;
            const bool lit = x >= left && gx < pixels::cell_width &&
                             ((pixels::glyph_row9(glyph::player, gy) >> (8 - gx)) & 1) != 0;
            px[y * pitch + x] = palette[lit ? 15 : 1];
        }
    }
    return icon;
}

// SDL wakes its waiting video thread by sending an event to the window over a second X
// connection. One sent just before the window is destroyed can reach the server after the
// destruction, and Xlib's default error handler would end the program for it. That error, and
// only that one, is ignored; every other goes to the handler that was there before.
XErrorHandler previous_x_handler = nullptr;

int x_error(Display* display, XErrorEvent* error) {
    if (error->error_code == BadWindow && error->request_code == X_SendEvent) return 0;
    return previous_x_handler != nullptr ? previous_x_handler(display, error) : 0;
}

void ignore_late_wakeups() {
    // SDL loads libX11 itself; only when it did is there a handler to set.
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (x11 == nullptr) return;
    using SetHandler = XErrorHandler (*)(XErrorHandler);
    if (auto set_handler = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler"))) {
        const XErrorHandler before = set_handler(x_error);
        if (before != x_error) previous_x_handler = before;
    }
    dlclose(x11);
}

}  // namespace

std::string window_unavailable() {
    if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER")) return {};
    return "dotvore: no display for the window (neither DISPLAY nor WAYLAND_DISPLAY is set)";
}

FrontEndKind window_front_end() {
    FrontEndKind kind;
    kind.option = "--window";
    kind.help = "show the game in a window, as the PC's screen showed it";
    kind.unavailable = window_unavailable;
    kind.make = [](const FrontEndParts& parts) -> std::unique_ptr<FrontEnd> {
        return std::make_unique<Window>(parts);
    };
    return kind;
}

Window::Window(const FrontEndParts& parts)
    : screen_(parts.screen),
      keyboard_(parts.keyboard),
      picture_(pixels::palette_xrgb()),
      scaler_(pixels::picture_width, pixels::picture_height) {
    std::promise<std::string> started;
    std::future<std::string> problem = started.get_future();
    thread_ = std::thread([this, p = std::move(started)]() mutable { run(std::move(p)); });
    const std::string why = problem.get();
    if (!why.empty()) {
        thread_.join();
        throw std::runtime_error(why);
    }
}

Window::~Window() {
    give_back();
    screen_.set_change_hook({});
}

void Window::wake() {
    std::lock_guard lock(wake_mutex_);
    if (!can_wake_) return;
    SDL_Event e{};
    e.type = wake_event_;
    SDL_PushEvent(&e);
}

void Window::show_now() {
    const std::uint64_t wanted = screen_.generation();
    show_requested_ = true;
    wake();
    std::unique_lock lock(shown_mutex_);
    shown_cv_.wait_for(lock, show_now_limit, [&] {
        return stopping_.load() || (shown_any_ && shown_generation_ >= wanted);
    });
}

void Window::give_back() {
    std::lock_guard lock(give_back_mutex_);
    stopping_ = true;
    wake();
    if (thread_.joinable()) thread_.join();
}

void Window::run(std::promise<std::string> started) {
    const std::string problem = open();
    if (!problem.empty()) {
        end_video();
        started.set_value(problem);
        return;
    }
    // The Screen wakes this thread when it changes; armed again after every frame.
    screen_.set_change_hook([this] { wake(); });
    started.set_value({});
    loop();
    end_video();
}

std::string Window::open() {
    // The program takes its signals on its own thread; the window surface is drawn in software,
    // which on machines without a GPU costs far less than a renderer repainting everything.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The display the environment names, and no other: SDL would otherwise try the rest in turn,
    // and some print to standard error on the way.
    if (!set("SDL_VIDEODRIVER")) {
        if (set("DISPLAY") && !set("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (set("WAYLAND_DISPLAY") && !set("DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        const char* display = std::getenv("DISPLAY");
        if (set("DISPLAY") && !set("SDL_VIDEODRIVER") && !set("WAYLAND_DISPLAY")) {
            return std::string("dotvore: no display for the window: cannot open DISPLAY ") +
                   display + " (" + SDL_GetError() + ")";
        }
        return std::string("dotvore: no display for the window (") + SDL_GetError() + ")";
    }
    // With no display SDL falls back to drivers that show nothing; the game never plays
    // invisibly, unless those drivers were asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    const std::string name = driver != nullptr ? driver : "";
    if (name != "x11" && name != "wayland" && !driver_named(name)) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return "dotvore: no display for the window (SDL found only its \"" + name +
               "\" video driver)";
    }

    if (name == "x11") ignore_late_wakeups();

    SDL_Rect desktop{0, 0, 1024, 768};
    SDL_GetDisplayUsableBounds(0, &desktop);
    const Rect size = opening_size(desktop.w, desktop.h);
    window_ = SDL_CreateWindow("DOTVORE", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.w,
                               size.h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_SHOWN);
    if (window_ == nullptr) {
        const std::string why = std::string("dotvore: cannot open a window: ") + SDL_GetError();
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return why;
    }
    // The picture is drawn into the window's surface; without one nothing could be seen.
    if (SDL_GetWindowSurface(window_) == nullptr) {
        const std::string why =
            std::string("dotvore: cannot draw in the window: ") + SDL_GetError();
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return why;
    }
    if (SDL_Surface* icon = face_icon()) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }
    wake_event_ = SDL_RegisterEvents(1);
    {
        std::lock_guard lock(wake_mutex_);
        can_wake_ = wake_event_ != static_cast<Uint32>(-1);
    }
    return {};
}

void Window::end_video() {
    {
        std::lock_guard lock(wake_mutex_);
        can_wake_ = false;
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    std::lock_guard lock(shown_mutex_);
    shown_cv_.notify_all();
}

void Window::loop() {
    bool due = true;  // a frame is wanted as soon as the frame pace allows
    while (!stopping_) {
        const Clock::time_point now = Clock::now();
        std::optional<Clock::time_point> until;
        if (due || show_requested_) {
            until = std::max(now, last_frame_ + frame_interval);
            if (show_requested_) until = now;
        } else if (picture_.has_blink() || picture_.has_cursor()) {
            const Duration turn = pixels::next_turn(blink_clock_now(), picture_.has_cursor());
            until = Clock::time_point(std::chrono::duration_cast<Clock::duration>(turn));
        }
        if (closing_) until = until ? std::min(*until, next_close_press_) : next_close_press_;

        SDL_Event event;
        int got = 0;
        if (until) {
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now());
            got = SDL_WaitEventTimeout(&event, static_cast<int>(std::max<std::int64_t>(
                                                   0, static_cast<std::int64_t>(left.count()))));
        } else {
            got = SDL_WaitEvent(&event);
        }
        if (got != 0) {
            handle(event);
            while (SDL_PollEvent(&event) != 0) handle(event);
        }
        if (stopping_) break;

        const Clock::time_point after = Clock::now();
        if (closing_ && after >= next_close_press_) close_pressed();
        if (screen_.generation() != drawn_generation_ || whole_) due = true;
        if (!due) {
            // A blink turn: only the cells that blink (or the cursor's) are drawn again.
            const pixels::Phase phase = pixels::phase_at(blink_clock_now());
            due = (picture_.has_blink() && phase.blink_shown != drawn_phase_.blink_shown) ||
                  (picture_.has_cursor() && phase.cursor_shown != drawn_phase_.cursor_shown);
        }
        if (expose_ && !due) {
            // The window lost its pixels on the screen but not in its surface: send them again.
            SDL_UpdateWindowSurface(window_);
            expose_ = false;
        }
        if ((due && after >= last_frame_ + frame_interval) || show_requested_) {
            const bool show = show_requested_.exchange(false);
            draw(whole_);
            last_frame_ = after;
            due = false;
            screen_.arm_change_hook();
            if (screen_.generation() != drawn_generation_) due = true;
            if (show) {
                std::lock_guard lock(shown_mutex_);
                shown_any_ = true;
                shown_generation_ = drawn_generation_;
                shown_cv_.notify_all();
            }
        }
    }
}

void Window::handle(const SDL_Event& event) {
    if (event.type == SDL_WINDOWEVENT) {
        switch (event.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                whole_ = true;
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                expose_ = true;
                break;
            default:
                break;
        }
    }
    std::vector<KeyAction> actions;
    key_actions(event, actions);
    for (const KeyAction& a : actions) {
        switch (a.kind) {
            case KeyAction::Kind::Press:
                keyboard_.press(a.key);
                break;
            case KeyAction::Kind::Break:
                keyboard_.request_break();
                break;
            case KeyAction::Kind::FullScreen:
                full_screen_ = !full_screen_;
                SDL_SetWindowFullscreen(window_, full_screen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                whole_ = true;
                break;
            case KeyAction::Kind::Close:
                if (!closing_) {
                    closing_ = true;
                    SDL_HideWindow(window_);
                    close_pressed();
                }
                break;
        }
    }
}

void Window::close_pressed() {
    press_close(keyboard_);
    next_close_press_ = Clock::now() + close_repeat;
}

void Window::draw(bool whole) {
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return;
    if (surface->w != scaler_.window_w() || surface->h != scaler_.window_h()) {
        scaler_.resize(surface->w, surface->h);
        whole = true;
    }
    whole_ = false;
    expose_ = false;

    const ScreenSnapshot snapshot = screen_.snapshot();
    if (whole) picture_.invalidate();
    drawn_phase_ = pixels::phase_at(blink_clock_now());
    const std::vector<int>& cells = picture_.update(snapshot, drawn_phase_);
    drawn_generation_ = snapshot.generation;

    rects_.clear();
    if (whole) {
        rects_.push_back({0, 0, surface->w, surface->h});
    } else {
        // One rectangle per run of changed cells on a row.
        for (std::size_t i = 0; i < cells.size();) {
            const int row = cells[i] / ScreenSnapshot::cols;
            const int first = cells[i] % ScreenSnapshot::cols;
            int last = first;
            std::size_t j = i + 1;
            while (j < cells.size() && cells[j] == cells[j - 1] + 1 &&
                   cells[j] / ScreenSnapshot::cols == row) {
                last = cells[j] % ScreenSnapshot::cols;
                ++j;
            }
            const Rect r = scaler_.window_rect_of(
                {first * pixels::cell_width, row * pixels::cell_height,
                 (last - first + 1) * pixels::cell_width, pixels::cell_height});
            if (!r.empty()) rects_.push_back({r.x, r.y, r.w, r.h});
            i = j;
        }
    }
    if (rects_.empty()) return;

    const bool direct = surface->format->format == SDL_PIXELFORMAT_RGB888 ||
                        surface->format->format == SDL_PIXELFORMAT_ARGB8888;
    const bool locked = SDL_MUSTLOCK(surface);
    if (locked && SDL_LockSurface(surface) != 0) return;
    std::uint32_t* target = nullptr;
    std::ptrdiff_t pitch = 0;
    if (direct) {
        target = static_cast<std::uint32_t*>(surface->pixels);
        pitch = surface->pitch / 4;
    } else {
        scratch_.resize(static_cast<std::size_t>(surface->w) * surface->h);
        target = scratch_.data();
        pitch = surface->w;
    }
    const std::uint32_t black = pixels::palette_xrgb()[0];
    if (whole) scaler_.draw_border(black, target, pitch);
    for (const SDL_Rect& r : rects_) {
        scaler_.draw(picture_.pixels(), {r.x, r.y, r.w, r.h}, target, pitch);
        if (!direct) {
            const int bpp = surface->format->BytesPerPixel;
            SDL_ConvertPixels(
                r.w, r.h, SDL_PIXELFORMAT_RGB888, target + r.y * pitch + r.x,
                static_cast<int>(pitch * 4), surface->format->format,
                static_cast<std::uint8_t*>(surface->pixels) + r.y * surface->pitch + r.x * bpp,
                surface->pitch);
        }
    }
    if (locked) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size()));
}

}  // namespace console::window
