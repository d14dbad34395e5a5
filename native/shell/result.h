#pragma once
// Errors are values: every fallible call answers a Result, and TRY returns the error early
// so the happy path reads straight down.
#include <expected>
#include <string>
#include <utility>

namespace shell {

// A failure must be handled or passed on: a Result left unread is a compile warning.
template <class T>
class [[nodiscard]] Result : public std::expected<T, std::string> {
public:
    using std::expected<T, std::string>::expected;
    Result(std::expected<T, std::string> value) : std::expected<T, std::string>(std::move(value)) {}

    // Two results compare as the expected values they are (the standard's comparison with a
    // plain value would otherwise take the other result for one).
    friend bool operator==(const Result& a, const Result& b) {
        return static_cast<const std::expected<T, std::string>&>(a) == static_cast<const std::expected<T, std::string>&>(b);
    }
};
using Unit = Result<void>;

inline std::unexpected<std::string> fail(std::string message) { return std::unexpected(std::move(message)); }

}  // namespace shell

#define SHELL_CONCAT_INNER(a, b) a##b
#define SHELL_CONCAT(a, b) SHELL_CONCAT_INNER(a, b)

// TRY(auto value, expression);  or  TRY_VOID(expression);
#define TRY(decl, expr)                                                           \
    auto SHELL_CONCAT(try_result_, __LINE__) = (expr);                           \
    if (!SHELL_CONCAT(try_result_, __LINE__))                                    \
        return std::unexpected(std::move(SHELL_CONCAT(try_result_, __LINE__).error())); \
    decl = std::move(*SHELL_CONCAT(try_result_, __LINE__))

#define TRY_VOID(expr)                                                            \
    do {                                                                          \
        auto try_void_result = (expr);                                            \
        if (!try_void_result) return std::unexpected(std::move(try_void_result.error())); \
    } while (0)
