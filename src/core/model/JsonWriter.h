#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>
#include <QUuid>

#include <string_view>

namespace kv::detail {

// Writes pretty-printed JSON in the data file's layout: two-space indent, `"key" : value`, one key
// per line, empty containers as {} and []. Callers write keys in sorted order themselves.
// A value that cannot be written (a non-finite number, an instant outside years 1-9999) marks the
// writer failed; the output is then discarded.
class JsonWriter
{
public:
    explicit JsonWriter(qsizetype reserve = 4096);
    // Writes values as members of containers `depth` levels down (a record of a top-level list is
    // at depth 2): the indent and the line break before the value are those it has there.
    JsonWriter(qsizetype reserve, int depth);

    void beginObject();
    void endObject();
    void beginArray();
    void endArray();

    // Starts a member of the current object; `name` must be in sorted position.
    void key(std::string_view name);
    void key(const QString& name);

    void value(const QString& text);
    void value(std::string_view asciiText);
    void value(double number);
    void value(bool flag);
    void value(const QUuid& id);
    void value(const QDateTime& instant);

    bool failed() const { return m_failed; }
    const QString& failure() const { return m_failure; }
    QByteArray take();
    // Bytes written since the start or the last discardWritten().
    qsizetype written() const { return m_ptr - m_buffer.constData(); }
    // Drops what was written and goes on as if it were there (for measuring, not for output).
    void discardWritten() { m_ptr = m_buffer.data(); }

private:
    void beforeValue();
    void newline(int depth);
    void fail(const QString& why);
    char* reserve(qsizetype n)
    {
        if (m_end - m_ptr < n)
            grow(n);
        return m_ptr;
    }
    void grow(qsizetype n);
    void put(char c) { *reserve(1) = c, ++m_ptr; }
    void put(const char* data, qsizetype n);
    void writeString(const QString& text);

    QByteArray m_buffer;
    char* m_ptr = nullptr;
    char* m_end = nullptr;
    int m_depth = 0;
    bool m_first = true;     // nothing written yet in the current container
    bool m_afterKey = false; // a key was written; the value follows on the same line
    bool m_failed = false;
    QString m_failure;
    std::string_view m_currentKey;
};

} // namespace kv::detail
