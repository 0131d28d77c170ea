#pragma once

#include "JsonObjectKeys.h"
#include "LayoutCheck.h"

#include <QByteArrayView>
#include <QString>

#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace kv::mcp {

// A strict pull parser over the bytes of a data file. It accepts exactly what the application's
// decoder reads as a document, so the server never reports or rewrites a file the application
// would keep aside as damaged: RFC 8259 grammar, strict UTF-8 (no overlong forms, no encoded
// surrogates), \u escapes of surrogates only in pairs, at most kMaxDepth nested containers, every
// number a finite double that does not vanish to zero, and no key twice in one object.
//
// It builds no tree: values a caller does not want are checked and skipped. The first fault is
// kept; every later call returns a neutral value.
class JsonScanner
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
        Invalid, // a fault, the end of the bytes, or a byte no value starts with
    };

    static constexpr int kMaxDepth = 256;
    static_assert(kMaxDepth == LayoutCheck::kMaxDepth);

    // Whether the scanner also checks that the bytes are in the layout both programs write.
    enum class Layout
    {
        Ignore,
        Check,
    };

    explicit JsonScanner(QByteArrayView bytes, Layout layout = Layout::Ignore);

    bool failed() const { return m_failed; }
    // "<what went wrong> at byte <offset>", empty while nothing went wrong.
    QString errorText() const;

    Kind peek();

    // False, consuming nothing, when the next value is not an object (or after a fault).
    bool beginObject();
    // The next key and its ':'; false at the closing '}' (consumed) or after a fault. The key's
    // UTF-8 bytes (escapes resolved) stay valid until the object is closed.
    bool nextKey(std::string_view& key);

    bool beginArray();
    // True when another element follows; false at the closing ']' (consumed) or after a fault.
    bool nextElement();

    // Typed reads consume the value when it has that kind; otherwise nothing is consumed.
    // A string's UTF-8 bytes (escapes resolved) stay valid until the next read;
    // `inPlace` tells whether they are a slice of the scanned bytes themselves.
    bool readString(std::string_view& utf8, bool* inPlace = nullptr);
    bool readNumber(double& value);
    bool readBool(bool& value);
    bool readNull();

    // Consumes the next value whatever it is, checking it as thoroughly as a read would.
    void skipValue();

    // After the root value: only whitespace may follow.
    bool atEnd();

    // With Layout::Check, once atEnd() is true: every byte is what layoutDocument writes for the
    // document these bytes hold (see LayoutCheck).
    bool inLayout() const { return m_checkLayout && m_layout.matches(); }

    // Where the next read starts, in bytes from the start; after peek() that is the next value's
    // first byte, after a read or skipValue() the byte after the value.
    qsizetype offset() const { return qsizetype(m_pos - m_begin); }

private:
    // Whether the layout is checked and still matches: once a byte differs, nothing more is
    // compared, so a file in another layout is scanned for little more than its grammar.
    bool checkingLayout() const { return m_checkLayout && m_layout.matches(); }
    void fail(const char* reason);
    void fail(const char* reason, const char* at);
    void skipWhitespace();
    bool enter(char open);
    bool scanString(std::string_view& out, bool& inPlace);
    bool scanNumber(double* value);
    bool scanLiteral(std::string_view literal);

    const char* m_begin;
    const char* m_pos;
    const char* m_end;
    bool m_failed = false;
    const char* m_reason = nullptr;
    qsizetype m_errorOffset = 0;
    int m_depth = 0;
    // Per open container: whether it is an object, and whether its first member is still to come.
    bool m_isObject[kMaxDepth + 1] = {};
    bool m_first[kMaxDepth + 1] = {};
    // Per depth. A deque: opening a deeper object must never move the levels above, whose key
    // views point into their own copies.
    std::deque<JsonObjectKeys> m_keys;
    std::string m_scratch;
    bool m_checkLayout = false;
    LayoutCheck m_layout;
};

} // namespace kv::mcp
