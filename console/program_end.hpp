// SPDX-License-Identifier: GPL-2.0-or-later
#pragma once
// The one way the console services end the program: an exception carrying the message that the
// program's last line shows ("*Break*", "Illegal function call", "Type mismatch", "Overflow").
// Thrown by the services, never caught by the game, caught once in app/.

#include <stdexcept>
#include <string>

namespace console {

class ProgramEnd : public std::runtime_error {
  public:
    enum class Kind {
        break_request,  // the player asked to stop: a normal end
        error,          // a run-time error
    };

    ProgramEnd(Kind kind, const std::string& message) : std::runtime_error(message), kind_(kind) {}

    Kind kind() const { return kind_; }
    std::string message() const { return what(); }
    int exit_status() const { return kind_ == Kind::break_request ? 0 : 1; }

  private:
    Kind kind_;
};

inline constexpr const char* break_message = "*Break*";
inline constexpr const char* illegal_function_call_message = "Illegal function call";
inline constexpr const char* type_mismatch_message = "Type mismatch";
inline constexpr const char* overflow_message = "Overflow";

[[noreturn]] inline void end_with_break() {
    throw ProgramEnd(ProgramEnd::Kind::break_request, break_message);
}
[[noreturn]] inline void illegal_function_call() {
    throw ProgramEnd(ProgramEnd::Kind::error, illegal_function_call_message);
}
[[noreturn]] inline void type_mismatch() {
    throw ProgramEnd(ProgramEnd::Kind::error, type_mismatch_message);
}

}  // namespace console
