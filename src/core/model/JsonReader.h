#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <string_view>

namespace kv::detail {

// A pull parser over UTF-8 JSON bytes. It validates the grammar (RFC 8259), the UTF-8 of every
// string and the pairing of \u surrogate escapes, and never reads outside the given bytes.
//
// Any syntax fault is sticky: the reader records the first one, every later call returns a
// neutral value and decoding must give up. A value of the wrong kind is not a syntax fault: the
// typed reads leave it unconsumed and return false, and the caller skips it with skipValue().
class JsonReader
{
public:
    enum class Kind
    {
        Object,
        Array,
        String,
        Number,
        True,
        False,
        Null,
        Invalid,
    };

    static constexpr int kMaxDepth = 256;

    explicit JsonReader(QByteArrayView bytes);

    bool failed() const { return m_failed; }
    QString errorText() const;

    // Kind of the next value, without consuming it (Invalid after a fault or at the end).
    Kind peek();

    bool beginObject();
    // Reads the next key of the current object and its ':'; false at the closing '}' (consumed) or
    // after a fault. The key bytes are valid UTF-8 and stay valid until the next read.
    bool nextKey(std::string_view& key);

    bool beginArray();
    // True when another element follows; false at the closing ']' (consumed) or after a fault.
    bool nextElement();

    // Typed reads: consume the value and return true when it is of that kind.
    bool readString(QString& out);
    // The string's UTF-8 bytes (escapes resolved), valid until the next read.
    bool readStringBytes(std::string_view& out);
    // A number that does not fit a double (1e400) is consumed but reported as unreadable (false,
    // with `consumed` set), so the field fails rather than becoming an infinity.
    bool readNumber(double& out, bool& consumed);
    bool readBool(bool& out);
    bool readNull();

    // Consumes the next value whatever it is.
    void skipValue();

    // After the root value: only whitespace may follow.
    bool atEnd();

private:
    void fail(const char* reason);
    void skipWhitespace();
    bool scanString(std::string_view& out);
    bool enter(char open);
    bool validateUtf8(const char* begin, const char* end);

    const char* m_begin;
    const char* m_pos;
    const char* m_end;
    bool m_failed = false;
    const char* m_reason = nullptr;
    qsizetype m_errorOffset = 0;
    int m_depth = 0;
    std::array<bool, kMaxDepth + 1> m_first{};
    std::string m_scratch;
};

} // namespace kv::detail
