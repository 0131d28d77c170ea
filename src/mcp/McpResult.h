/*
 * Two return types for operations that can fail: Result carries a value or an error text, and
 * Status carries only success or an error text; both are built through their static factories.
 */
#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace kv::mcp {

// A value or the description of why there is none.
template <typename T>
class Result
{
public:
    static Result success(T value)
    {
        Result result;
        result.m_value = std::move(value);
        return result;
    }
    static Result failure(QString error)
    {
        Result result;
        result.m_error = std::move(error);
        return result;
    }

    // Success means a value is present; the error text plays no part in it.
    bool ok() const { return m_value.has_value(); }
    const T& value() const { return *m_value; }
    T& value() { return *m_value; }
    const QString& error() const { return m_error; }

private:
    std::optional<T> m_value;
    QString m_error;
};

// Success, or the description of a failure.
class Status
{
public:
    static Status success() { return Status(); }
    static Status failure(QString error)
    {
        Status status;
        status.m_error = std::move(error);
        status.m_failed = true;
        return status;
    }

    bool ok() const { return !m_failed; }
    const QString& error() const { return m_error; }

private:
    QString m_error;
    // A separate flag, so a failure counts as one whatever its error text.
    bool m_failed = false;
};

} // namespace kv::mcp
