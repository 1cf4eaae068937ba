// The message of an exception, for tests that compare what a failure says.
#pragma once

#include <exception>
#include <functional>
#include <string>

/// The message of the exception Fn throws, or "" when it throws none.
inline std::string MessageOf(const std::function<void()>& Fn) {
    try {
        Fn();
    } catch (const std::exception& E) {
        return E.what();
    }
    return {};
}
