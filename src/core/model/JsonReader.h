#pragma once

#include "core/model/TextPool.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace kv::detail {

// A pull parser over UTF-8 JSON bytes. It validates the grammar (RFC 8259), the UTF-8 of every
// string and the pairing of \u surrogate escapes, and never reads outside the given bytes, which
// must outlive it.
//
// Any syntax fault is sticky: the reader records the first one, every later call returns a
// neutral value and decoding must give up. A value of the wrong kind is not a syntax fault: the
// typed reads leave it unconsumed and return false, and the caller skips it with skipValue().
//
// A key repeated in one object is valid grammar whose meaning JSON leaves open, so the reader does
// not fail on it: readers that know an object's keys report repeats with noteRepeatedKey(), and
// skipValue() finds them in the objects it reads past. They are collected until taken.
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
    // Bytes not yet read.
    qsizetype remainingBytes() const { return m_end - m_pos; }
    QString errorText() const;

    // Kind of the next value, without consuming it (Invalid after a fault or at the end).
    Kind peek();

    bool beginObject();
    // Reads the next key of the current object and its ':'; false at the closing '}' (consumed) or
    // after a fault. The key bytes are valid UTF-8 and stay valid until the next read. `likely`, a
    // plain ASCII name without quotes or backslashes, is the key the caller expects next; when the
    // input spells exactly that, it is taken without scanning.
    bool nextKey(std::string_view& key, std::string_view likely = {});

    bool beginArray();
    // True when another element follows; false at the closing ']' (consumed) or after a fault.
    bool nextElement();

    // Typed reads: consume the value and return true when it is of that kind.
    // Texts a file repeats come back as shared copies of one QString.
    bool readString(QString& out);
    // The string's UTF-8 bytes (escapes resolved), valid until the next read.
    bool readStringBytes(std::string_view& out);
    // A number that does not fit a double (1e400) is consumed but reported as unreadable (false,
    // with `consumed` set), so the field fails rather than becoming an infinity.
    bool readNumber(double& out, bool& consumed);
    bool readBool(bool& out);
    bool readNull();
    // Consumes one value of any kind, checking its grammar.
    void skipValue();

    // After the root value: only whitespace may follow.
    bool atEnd();

    void noteRepeatedKey(std::string_view key);
    bool hasRepeatedKeys() const { return m_anyRepeated; }
    // The repeated keys noted since the last call, each once.
    std::vector<std::string> takeRepeatedKeys();

private:
    void fail(const char* reason);
    // Consumes `word` where the text spells it; a fault where it does not.
    bool readLiteral(std::string_view word);
    // Most calls find no whitespace at all; only runs go out of line.
    void skipWhitespace()
    {
        if (m_pos<m_end&& static_cast<unsigned char>(*m_pos)> ' ')
            return;
        skipWhitespaceRun();
    }
    void skipWhitespaceRun();
    bool scanString(std::string_view& out);
    bool scanEscapedString(const char* start, bool ascii, std::string_view& out);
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
    // What the last scanned string was: all ASCII, and whether its bytes lie in m_scratch (escapes
    // resolved) rather than in the input.
    bool m_stringAscii = true;
    bool m_stringEscaped = false;
    TextPool m_pool;
    std::vector<std::string> m_repeated;
    bool m_anyRepeated = false;
};

} // namespace kv::detail
