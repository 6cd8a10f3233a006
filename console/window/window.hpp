// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The window front end: an SDL2 window showing the Screen as the PC's text mode did. One thread
// makes every SDL video call: it sleeps until the Screen changes, an event arrives or the blink
// turns, and draws only the cells that changed, into the window's surface (on drivers that give
// the window no surface of its own, SDL's accelerated one: a streaming texture it presents).

#include <SDL2/SDL.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "console/display_pacer.hpp"
#include "console/front_end.hpp"
#include "console/keyboard.hpp"
#include "console/pixels/pixels.hpp"
#include "console/screen.hpp"
#include "console/window/key_map.hpp"
#include "console/window/scaler.hpp"

namespace console::window {

// "" when there may be a display to open a window on; otherwise the one line that says why not.
std::string window_unavailable();
// Whether the desktop's screensaver may start: the game waits for the player (the speed entry,
// where the cursor shows, or "Play again???" on the status row) instead of playing.
bool screensaver_allowed(const ScreenSnapshot& screen);
// Whether an X error is a fault of the game, which Xlib's own handler reports (and ends the
// program for): none is once the window is being given back, nor is a BadWindow about a window
// of another client (SDL asks about the frame the window manager put the window in, which that
// client may destroy at any moment, as it does when the window closes or changes state).
bool x_error_is_fault(int error_code, unsigned long resource, unsigned long own_window,
                      bool ending);
// How app/ offers the window: `--window`.
FrontEndKind window_front_end();

class Window : public FrontEnd {
  public:
    // Opens the window and starts the video thread; throws std::runtime_error with one line for
    // the player when there is no display (SDL found only an invisible driver) or no window.
    explicit Window(const FrontEndParts& parts);
    ~Window() override;
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    void show_now() override;
    void give_back() override;

  private:
    using Clock = std::chrono::steady_clock;

    // --- The video thread. ---
    void run(std::promise<std::string> started);
    std::string open();  // "" or the problem
    std::string open_window(bool accelerated);
    void loop();
    // Waits for the next event until `until` (none: for ever) or a wake(); 1 with `event` set,
    // 0 when none came.
    int wait_event(SDL_Event& event, std::optional<Clock::time_point> until);
    void handle(const SDL_Event& event);
    void draw(bool whole);
    void draw_failed(const char* what);
    void close_pressed();
    // Whether the window fills its screen, whoever made it so.
    bool full_screen() const;
    void show_pointer(bool shown);
    void end_video();

    // Any thread: wakes the video thread. On X11 it only writes wake_fd_, which the video thread
    // polls beside the display's connection: no other thread ever sends the window anything, so
    // nothing can reach a window that is being destroyed. Elsewhere it also pushes an SDL event.
    void wake();

    Screen& screen_;
    Keyboard& keyboard_;
    // When a frame is drawn, and the hold while the window cannot be seen.
    DisplayPacer pacer_;

    std::thread thread_;
    std::mutex give_back_mutex_;
    std::atomic<bool> stopping_{false};

    // Guards waking against the window's teardown: SDL is not called once can_wake_ is false.
    std::mutex wake_mutex_;
    bool can_wake_ = false;
    Uint32 wake_event_ = 0;
    int wake_fd_ = -1;     // an eventfd
    int display_fd_ = -1;  // X11: the display's connection, polled instead of SDL's wait

    // show_now(): the video thread draws and says which generation it drew.
    std::mutex shown_mutex_;
    std::condition_variable shown_cv_;
    std::uint64_t shown_generation_ = 0;
    bool shown_any_ = false;
    std::atomic<bool> show_requested_{false};

    // Video thread only.
    SDL_Window* window_ = nullptr;
    pixels::Picture picture_;
    Scaler scaler_;
    std::vector<std::uint32_t> scratch_;  // for surfaces not in 0x00RRGGBB
    std::vector<SDL_Rect> rects_;
    bool whole_ = true;
    bool expose_ = false;
    bool reported_draw_failure_ = false;
    bool screensaver_allowed_ = true;  // as SDL starts, with the hint that allows it
    bool full_screen_ = false;         // the window's real state, read again at every window event
    bool closing_ = false;
    KeyMap key_map_;
    Clock::time_point next_close_press_{};
    Clock::time_point last_motion_{};
    bool pointer_shown_ = true;
    std::uint64_t drawn_generation_ = ~std::uint64_t{0};
    pixels::Phase drawn_phase_{};
};

}  // namespace console::window
