// SPDX-License-Identifier: GPL-2.0-or-later
#include "console/window/window.hpp"

#include <SDL2/SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string_view>

#include "console/blink.hpp"
#include "console/pixels/face.hpp"
#include "console/pixels/font.hpp"
#include "console/window/key_map.hpp"

namespace console::window {
namespace {

// While the close button's request is not yet taken (the play-again question ignores a break
// request), it is made again at this pace.
constexpr auto close_repeat = std::chrono::milliseconds(250);
// In full screen the pointer hides once the mouse has been still this long.
constexpr auto pointer_rest = std::chrono::seconds(2);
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

// The window's icon: the face the menu shows too, at the sizes a desktop picks from.
constexpr int icon_sizes[] = {16, 24, 32, 48, 64, 128};
constexpr int sdl_icon_size = 64;  // the one size SDL itself sets

SDL_Surface* face_icon() {
    std::vector<std::uint32_t> face = pixels::face_picture(sdl_icon_size);
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormat(0, sdl_icon_size, sdl_icon_size, 32,
                                                       SDL_PIXELFORMAT_ARGB8888);
    if (icon == nullptr) return nullptr;
    for (int y = 0; y < sdl_icon_size; ++y) {
        std::memcpy(static_cast<std::uint8_t*>(icon->pixels) + y * icon->pitch,
                    face.data() + static_cast<std::size_t>(y) * sdl_icon_size,
                    sdl_icon_size * sizeof(std::uint32_t));
    }
    return icon;
}

// On X11 every size goes into _NET_WM_ICON (width, height, then ARGB pixels, each a long),
// in place of SDL's one.
void x_set_icons(Display* display, ::Window window) {
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (x11 == nullptr) return;
    using InternAtom = Atom (*)(Display*, const char*, Bool);
    using ChangeProperty =
        int (*)(Display*, ::Window, Atom, Atom, int, int, const unsigned char*, int);
    auto intern = reinterpret_cast<InternAtom>(dlsym(x11, "XInternAtom"));
    auto change = reinterpret_cast<ChangeProperty>(dlsym(x11, "XChangeProperty"));
    dlclose(x11);
    if (intern == nullptr || change == nullptr) return;
    std::vector<long> data;
    for (const int size : icon_sizes) {
        data.push_back(size);
        data.push_back(size);
        for (const std::uint32_t px : pixels::face_picture(size)) data.push_back(px);
    }
    change(display, window, intern(display, "_NET_WM_ICON", False), XA_CARDINAL, 32,
           PropModeReplace, reinterpret_cast<const unsigned char*>(data.data()),
           static_cast<int>(data.size()));
}

// Xlib calls its handlers without a context of ours; the one open window's route for a display
// that went away is kept here (set before its thread starts, cleared after it ended).
std::function<void(const std::string&)> display_lost_route;
// From the moment the window is being given back, an X error can only be about what is being
// torn down.
std::atomic<bool> x_ending{false};
// The game's own X window, once it is open.
std::atomic<unsigned long> own_x_window{0};
XErrorHandler previous_x_handler = nullptr;

int x_error(Display* display, XErrorEvent* error) {
    if (!x_error_is_fault(error->error_code, error->resourceid, own_x_window.load(),
                          x_ending.load())) {
        return 0;
    }
    return previous_x_handler != nullptr ? previous_x_handler(display, error) : 0;
}

[[noreturn]] void display_went_away() {
    constexpr const char* line = "dotvore: the display went away";
    static std::atomic<bool> told{false};
    // A second thread that finds the connection broken waits for the first to end the program.
    if (told.exchange(true)) {
        for (;;) pause();
    }
    if (display_lost_route) display_lost_route(line);
    // No route to end through: the line and status 1 all the same.
    const std::string text = std::string(line) + "\n";
    (void)!write(STDERR_FILENO, text.data(), text.size());
    _exit(1);
}

// Whether the Wayland connection failed (the compositor went away): SDL tells that only as a
// quit event.
bool wayland_lost(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_WAYLAND) {
        return false;
    }
    void* wayland = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
    if (wayland == nullptr) return false;
    using GetError = int (*)(struct wl_display*);
    auto get_error = reinterpret_cast<GetError>(dlsym(wayland, "wl_display_get_error"));
    dlclose(wayland);
    return get_error != nullptr && get_error(info.info.wl.display) != 0;
}

int x_io_error(Display*) {
    // Xlib ends the process when this returns; it never does.
    display_went_away();
}

// The program's X error handlers, set in the Xlib that SDL will load before SDL opens it: SDL
// keeps the handler it finds and puts it back when it shuts down, so neither a late error read
// while SDL closes its connections nor a broken connection ever reaches Xlib's default handlers
// (which print their own lines and exit 1).
void take_x_errors() {
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY);
    if (x11 == nullptr) return;  // SDL cannot use X11 either
    using SetHandler = XErrorHandler (*)(XErrorHandler);
    using SetIoHandler = XIOErrorHandler (*)(XIOErrorHandler);
    if (auto set_handler = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler"))) {
        const XErrorHandler before = set_handler(x_error);
        if (before != x_error) previous_x_handler = before;
    }
    if (auto set_io = reinterpret_cast<SetIoHandler>(dlsym(x11, "XSetIOErrorHandler"))) {
        set_io(x_io_error);
    }
    // The library stays loaded: its handlers point here.
}

// Whether an X window's state, as its window manager keeps it (_NET_WM_STATE), is full screen.
std::optional<bool> x_full_screen(Display* display, ::Window window) {
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (x11 == nullptr) return std::nullopt;
    using InternAtom = Atom (*)(Display*, const char*, Bool);
    using GetProperty = int (*)(Display*, ::Window, Atom, long, long, Bool, Atom, Atom*, int*,
                                unsigned long*, unsigned long*, unsigned char**);
    using Free = int (*)(void*);
    auto intern = reinterpret_cast<InternAtom>(dlsym(x11, "XInternAtom"));
    auto get = reinterpret_cast<GetProperty>(dlsym(x11, "XGetWindowProperty"));
    auto free_x = reinterpret_cast<Free>(dlsym(x11, "XFree"));
    dlclose(x11);
    if (intern == nullptr || get == nullptr || free_x == nullptr) return std::nullopt;
    const Atom state = intern(display, "_NET_WM_STATE", False);
    const Atom full = intern(display, "_NET_WM_STATE_FULLSCREEN", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (get(display, window, state, 0, 64, False, XA_ATOM, &type, &format, &count, &after, &data) !=
        Success)
        return std::nullopt;
    bool found = false;
    if (data != nullptr && type == XA_ATOM && format == 32) {
        const auto* atoms = reinterpret_cast<const Atom*>(data);
        found = std::find(atoms, atoms + count, full) != atoms + count;
    }
    if (data != nullptr) free_x(data);
    return found;
}

// Lets the X server's screensaver start again. Where no D-Bus screensaver service takes SDL's
// request, SDL holds the saver off by suspending the X server's timer (MIT-SCREEN-SAVER, through
// the libXss it loads); allowing it again, SDL asks D-Bus first, which holds no request to give
// back and answers done, so the X server stays suspended for the rest of the program. The
// suspension is lifted here on SDL's own connection: the server counts each client's
// suspensions, and lifting one that client does not hold (SDL held the saver off through D-Bus)
// does nothing.
void x_allow_screensaver(Display* display) {
    void* xss = dlopen("libXss.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (xss == nullptr) return;  // SDL never loaded it, so never suspended through it
    void* x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
    using QueryExtension = Bool (*)(Display*, int*, int*);
    using QueryVersion = Status (*)(Display*, int*, int*);
    using Suspend = void (*)(Display*, Bool);
    using Flush = int (*)(Display*);
    auto query_extension =
        reinterpret_cast<QueryExtension>(dlsym(xss, "XScreenSaverQueryExtension"));
    auto query_version = reinterpret_cast<QueryVersion>(dlsym(xss, "XScreenSaverQueryVersion"));
    auto suspend = reinterpret_cast<Suspend>(dlsym(xss, "XScreenSaverSuspend"));
    auto flush = x11 != nullptr ? reinterpret_cast<Flush>(dlsym(x11, "XFlush")) : nullptr;
    dlclose(xss);
    if (x11 != nullptr) dlclose(x11);
    if (query_extension == nullptr || query_version == nullptr || suspend == nullptr) return;
    // A server without the request (before version 1.1) was never suspended; asking it would
    // have Xlib print that the extension is missing.
    int event_base = 0, error_base = 0, major = 0, minor = 0;
    if (!query_extension(display, &event_base, &error_base) ||
        !query_version(display, &major, &minor) || major < 1 || (major == 1 && minor < 1)) {
        return;
    }
    suspend(display, False);
    if (flush != nullptr) flush(display);
}

}  // namespace

bool x_error_is_fault(int error_code, unsigned long resource, unsigned long own_window,
                      bool ending) {
    if (ending) return false;
    return error_code != BadWindow || resource == own_window;
}

std::string window_unavailable() {
    if (set("DISPLAY") || set("WAYLAND_DISPLAY") || set("SDL_VIDEODRIVER")) return {};
    return "dotvore: no display for the window (neither DISPLAY nor WAYLAND_DISPLAY is set)";
}

bool screensaver_allowed(const ScreenSnapshot& screen) {
    if (screen.cursor_visible) return true;  // the line entry: the speed question
    constexpr std::string_view question = "Play again???";
    for (std::size_t i = 0; i < question.size(); ++i) {
        if (screen.at(25, 10 + static_cast<int>(i)).glyph != question[i]) return false;
    }
    return true;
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
      pacer_(parts.screen, parts.keyboard, parts.timebase),
      picture_(pixels::palette_xrgb()),
      scaler_(pixels::picture_width, pixels::picture_height) {
    wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (wake_fd_ < 0) throw std::runtime_error("dotvore: cannot open a window: no eventfd");
    display_lost_route = parts.lost;
    x_ending = false;
    own_x_window = 0;
    std::promise<std::string> started;
    std::future<std::string> problem = started.get_future();
    thread_ = std::thread([this, p = std::move(started)]() mutable { run(std::move(p)); });
    const std::string why = problem.get();
    if (!why.empty()) {
        thread_.join();
        display_lost_route = nullptr;
        close(wake_fd_);
        throw std::runtime_error(why);
    }
}

Window::~Window() {
    give_back();
    pacer_.set_wake({});
    display_lost_route = nullptr;
    close(wake_fd_);
}

void Window::wake() {
    const std::uint64_t one = 1;
    (void)!write(wake_fd_, &one, sizeof one);
    std::lock_guard lock(wake_mutex_);
    if (!can_wake_ || display_fd_ >= 0) return;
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
    // The pacer wakes this thread when a frame is due (the game's burst of writes is over).
    pacer_.set_wake([this] { wake(); });
    started.set_value({});
    loop();
    end_video();
}

std::string Window::open() {
    // The program takes its signals on its own thread.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The display the environment names, and no other: SDL would otherwise try the rest in turn,
    // and some print to standard error on the way.
    if (!set("SDL_VIDEODRIVER")) {
        if (set("DISPLAY") && !set("WAYLAND_DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
        if (set("WAYLAND_DISPLAY") && !set("DISPLAY")) SDL_SetHint(SDL_HINT_VIDEODRIVER, "wayland");
    }
    if (set("DISPLAY")) take_x_errors();
    // The window's own surface, drawn in software, costs far less than a renderer repainting
    // everything on machines without a GPU; where the driver gives a window none (Wayland), SDL's
    // accelerated surface: the same pixels, uploaded to a streaming texture and presented.
    std::string problem = open_window(false);
    if (problem.empty() && window_ == nullptr) problem = open_window(true);
    return problem;
}

// Starts SDL's video and opens the window. "" and no window: the window has no surface of the
// kind asked for.
std::string Window::open_window(bool accelerated) {
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, accelerated ? "1" : "0");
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
    SDL_ClearError();
    if (SDL_GetWindowSurface(window_) == nullptr) {
        // SDL may give no reason (its Wayland driver gives none for the software surface).
        const std::string reason = *SDL_GetError() != '\0' ? SDL_GetError() : "no reason given";
        SDL_DestroyWindow(window_);
        window_ = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (!accelerated) return {};
        return "dotvore: cannot draw in the window: SDL's \"" + name +
               "\" video driver gives it neither a surface of its own nor an accelerated one (" +
               reason + ")";
    }
    if (SDL_Surface* icon = face_icon()) {
        SDL_SetWindowIcon(window_, icon);
        SDL_FreeSurface(icon);
    }
    full_screen_ = full_screen();
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const bool x11 = SDL_GetWindowWMInfo(window_, &info) == SDL_TRUE &&
                     info.subsystem == SDL_SYSWM_X11 && info.info.x11.display != nullptr;
    if (x11) {
        own_x_window = info.info.x11.window;
        x_set_icons(info.info.x11.display, info.info.x11.window);
    }
    wake_event_ = SDL_RegisterEvents(1);
    {
        std::lock_guard lock(wake_mutex_);
        if (x11) display_fd_ = ConnectionNumber(info.info.x11.display);
        can_wake_ = display_fd_ >= 0 || wake_event_ != static_cast<Uint32>(-1);
    }
    return {};
}

void Window::end_video() {
    {
        std::lock_guard lock(wake_mutex_);
        can_wake_ = false;
    }
    x_ending = true;
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (SDL_WasInit(SDL_INIT_VIDEO) != 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    std::lock_guard lock(shown_mutex_);
    shown_cv_.notify_all();
}

int Window::wait_event(SDL_Event& event, std::optional<Clock::time_point> until) {
    const auto left_ms = [&]() -> int {
        if (!until) return -1;
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(*until - Clock::now());
        return static_cast<int>(std::clamp<std::int64_t>(left.count(), 0, 1 << 30));
    };
    if (display_fd_ < 0) {
        return until ? SDL_WaitEventTimeout(&event, left_ms()) : SDL_WaitEvent(&event);
    }
    // Everything Xlib has read already is taken first: the connection polls readable only for
    // what is still to come.
    if (SDL_PollEvent(&event) != 0) return 1;
    pollfd fds[2] = {{display_fd_, POLLIN, 0}, {wake_fd_, POLLIN, 0}};
    if (poll(fds, 2, left_ms()) > 0 && (fds[1].revents & POLLIN) != 0) {
        std::uint64_t count = 0;
        (void)!read(wake_fd_, &count, sizeof count);
    }
    return SDL_PollEvent(&event);
}

void Window::loop() {
    while (!stopping_) {
        const Clock::time_point now = Clock::now();
        std::optional<Clock::time_point> until;
        if (show_requested_ || whole_) {
            until = now;
        } else if (const std::optional<Duration> due = pacer_.due()) {
            until = Clock::time_point(std::chrono::duration_cast<Clock::duration>(*due));
        }
        if (closing_) until = until ? std::min(*until, next_close_press_) : next_close_press_;
        if (pointer_shown_ && full_screen_) {
            const Clock::time_point hide = last_motion_ + pointer_rest;
            until = until ? std::min(*until, hide) : hide;
        }

        SDL_Event event;
        if (wait_event(event, until) != 0) {
            handle(event);
            while (SDL_PollEvent(&event) != 0) handle(event);
        }
        if (stopping_) break;

        const Clock::time_point after = Clock::now();
        if (closing_ && after >= next_close_press_) close_pressed();
        show_pointer(!full_screen_ || after < last_motion_ + pointer_rest);
        // A burst of writes is over, a blink or cursor turn, or the window was resized.
        const bool due = whole_ || pacer_.frame_due();
        if (expose_ && !due) {
            // The window lost its pixels on the screen but not in its surface: send them again.
            SDL_UpdateWindowSurface(window_);
            expose_ = false;
        }
        if (due || show_requested_) {
            const bool show = show_requested_.exchange(false);
            draw(whole_);
            // Only the cells that blink (or the cursor's) are drawn again at a turn.
            std::optional<Duration> turn;
            if (picture_.has_blink() || picture_.has_cursor()) {
                turn = pixels::next_turn(blink_clock_now(), picture_.has_cursor());
            }
            pacer_.drawn(drawn_generation_, turn);
            if (show) {
                std::lock_guard lock(shown_mutex_);
                shown_any_ = true;
                shown_generation_ = drawn_generation_;
                shown_cv_.notify_all();
            }
        }
    }
}

bool Window::full_screen() const {
    // On X11 the window manager keeps the state, and may change it itself (SDL's flag does not
    // follow then).
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window_, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11) {
        if (const auto full = x_full_screen(info.info.x11.display, info.info.x11.window)) {
            return *full;
        }
    }
    if ((SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0) return true;
    // A compositor may make the window fill its screen without telling SDL (a kiosk shell does).
    SDL_Rect bounds;
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    const int display = SDL_GetWindowDisplayIndex(window_);
    return display >= 0 && SDL_GetDisplayBounds(display, &bounds) == 0 && bounds.w == w &&
           bounds.h == h;
}

void Window::show_pointer(bool shown) {
    if (shown == pointer_shown_) return;
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    pointer_shown_ = shown;
}

void Window::handle(const SDL_Event& event) {
    if (event.type == SDL_MOUSEMOTION) last_motion_ = Clock::now();
    if (event.type == SDL_QUIT && wayland_lost(window_)) display_went_away();
    if (event.type == SDL_WINDOWEVENT) {
        // The state is read again whenever the window changes: full screen follows it.
        full_screen_ = full_screen();
        switch (event.window.event) {
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_RESIZED:
                whole_ = true;
                break;
            case SDL_WINDOWEVENT_EXPOSED:
                expose_ = true;
                break;
            // A window nobody can see holds the game, as a suspended program; the close button
            // hides the window on its way out, which is no reason to hold.
            case SDL_WINDOWEVENT_MINIMIZED:
            case SDL_WINDOWEVENT_HIDDEN:
                if (!closing_) pacer_.set_seen(false);
                break;
            case SDL_WINDOWEVENT_RESTORED:
            case SDL_WINDOWEVENT_MAXIMIZED:
            case SDL_WINDOWEVENT_SHOWN:
                pacer_.set_seen(true);
                break;
            default:
                break;
        }
    }
    std::vector<KeyAction> actions;
    key_map_.actions(event, actions);
    for (const KeyAction& a : actions) {
        switch (a.kind) {
            case KeyAction::Kind::Press:
                keyboard_.press(a.key);
                break;
            case KeyAction::Kind::Break:
                keyboard_.request_break();
                break;
            case KeyAction::Kind::FullScreen: {
                // From the window's real state, whoever set it last (the desktop may have). SDL
                // asks for a state only when it believes the window is in the other one.
                const bool full = full_screen();
                const bool sdl_full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
                if (full == sdl_full) {
                    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                } else {
                    SDL_SetWindowFullscreen(window_, full ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
                    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
                }
                full_screen_ = full_screen();
                whole_ = true;
                break;
            }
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

void Window::draw_failed(const char* what) {
    // Told once, with SDL's reason; the window goes on trying at every frame.
    if (reported_draw_failure_) return;
    reported_draw_failure_ = true;
    const std::string line = std::string("dotvore: cannot draw in the window: ") + what + " (" +
                             (*SDL_GetError() != '\0' ? SDL_GetError() : "no reason given") + ")\n";
    (void)!write(STDERR_FILENO, line.data(), line.size());
}

void Window::draw(bool whole) {
    SDL_ClearError();
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) return draw_failed("SDL gives the window no surface");
    if (surface->w != scaler_.window_w() || surface->h != scaler_.window_h()) {
        scaler_.resize(surface->w, surface->h);
        whole = true;
    }
    whole_ = false;
    expose_ = false;

    const ScreenSnapshot snapshot = screen_.snapshot();
    // The desktop may blank the screen while the game waits for the player, not while it plays.
    if (const bool allowed = screensaver_allowed(snapshot); allowed != screensaver_allowed_) {
        if (allowed) {
            SDL_EnableScreenSaver();
            SDL_SysWMinfo info;
            SDL_VERSION(&info.version);
            if (SDL_GetWindowWMInfo(window_, &info) == SDL_TRUE &&
                info.subsystem == SDL_SYSWM_X11 && info.info.x11.display != nullptr) {
                x_allow_screensaver(info.info.x11.display);
            }
        } else {
            SDL_DisableScreenSaver();
        }
        screensaver_allowed_ = allowed;
    }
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
    if (locked && SDL_LockSurface(surface) != 0) return draw_failed("its surface cannot be locked");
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
    if (SDL_UpdateWindowSurfaceRects(window_, rects_.data(), static_cast<int>(rects_.size())) != 0)
        draw_failed("its surface cannot be shown");
}

}  // namespace console::window
