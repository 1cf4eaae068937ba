// The root of the program's exceptions: every failure is raised as one of these, carrying the message
// text that the user finally sees in the error box.
#pragma once

#include <stdexcept>
#include <string>

class Exception : public std::runtime_error {
  public:
    explicit Exception(const std::string& Message) : std::runtime_error(Message) {}
    /// The message text, as shown to the user.
    std::string Message() const { return what(); }
};
