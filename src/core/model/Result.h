#pragma once

#include <QString>

#include <optional>
#include <utility>
#include <variant>

namespace kv {

// An error as the user reads it: `message` is the full description shown in an alert or status line.
// `domain` and `code` let callers and tests tell kinds apart without parsing text.
struct Error
{
    QString domain;
    int code = 0;
    QString message;

    QString description() const { return message; }
    bool operator==(const Error&) const = default;
};

// Outcome of a fallible operation: a value or an Error, never both.
template <typename T>
class Result
{
public:
    Result(T value)
        : m_state(std::move(value))
    {
    }
    Result(Error error)
        : m_state(std::move(error))
    {
    }

    static Result success(T value) { return Result(std::move(value)); }
    static Result failure(Error error) { return Result(std::move(error)); }

    bool ok() const { return std::holds_alternative<T>(m_state); }
    explicit operator bool() const { return ok(); }

    const T& value() const& { return std::get<T>(m_state); }
    T& value() & { return std::get<T>(m_state); }
    T&& value() && { return std::get<T>(std::move(m_state)); }
    const Error& error() const { return std::get<Error>(m_state); }

private:
    std::variant<T, Error> m_state;
};

// For operations that produce nothing but may fail.
struct Done
{
    bool operator==(const Done&) const = default;
};
using Status = Result<Done>;

} // namespace kv
