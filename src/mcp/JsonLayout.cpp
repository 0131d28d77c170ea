/*
 * Writes Qt JSON values as bytes through LayoutWriter, whose value, object and array call each
 * other recursively while appending to one buffer. The depth they pass down only sets the indent
 * of the lines each container opens. layoutDocument starts at the root object at depth 0, while
 * layoutValue starts at any depth, so a fragment comes out as the same bytes it has inside the
 * full document. Strings are converted from UTF-16 to UTF-8 by hand and numbers with
 * std::to_chars.
 */
#include "JsonLayout.h"

#include <QJsonArray>
#include <QJsonValue>

#include <charconv>
#include <cstdint>

namespace kv::mcp {

namespace {

class LayoutWriter
{
public:
    // Moves the buffer out; a writer serves one layout.
    QByteArray take() { return std::move(m_out); }

    void value(const QJsonValue& value, int depth)
    {
        switch (value.type()) {
        case QJsonValue::Object:
            object(value.toObject(), depth);
            break;
        case QJsonValue::Array:
            array(value.toArray(), depth);
            break;
        case QJsonValue::String:
            string(value.toString());
            break;
        case QJsonValue::Double:
            number(value);
            break;
        case QJsonValue::Bool:
            m_out.append(value.toBool() ? "true" : "false");
            break;
        // Null and Undefined are both written as null.
        default:
            m_out.append("null");
            break;
        }
    }

    void object(const QJsonObject& object, int depth)
    {
        // An empty container stays on one line, with no break between its brackets.
        if (object.isEmpty()) {
            m_out.append("{}");
            return;
        }
        m_out.append('{');
        bool first = true;
        // A QJsonObject keeps its keys sorted.
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            // The comma goes before the line break, so each member but the last ends its line with
            // one.
            if (!first)
                m_out.append(',');
            first = false;
            // Example: {"a":1} at depth 0 becomes {, a line "  "a" : 1", then } on its own line.
            newline(depth + 1);
            string(it.key());
            m_out.append(" : ");
            value(it.value(), depth + 1);
        }
        newline(depth);
        m_out.append('}');
    }

    void array(const QJsonArray& array, int depth)
    {
        if (array.isEmpty()) {
            m_out.append("[]");
            return;
        }
        m_out.append('[');
        bool first = true;
        for (const auto& element : array) {
            if (!first)
                m_out.append(',');
            first = false;
            newline(depth + 1);
            value(element, depth + 1);
        }
        newline(depth);
        m_out.append(']');
    }

private:
    void newline(int depth)
    {
        m_out.append('\n');
        // Two spaces per level: depth 2 indents by four.
        m_out.append(2 * qsizetype(depth), ' ');
    }

    void number(const QJsonValue& value)
    {
        // 32 bytes hold any shortest double and any 64-bit integer.
        char text[32];
        // An integer a double cannot hold exactly stays as it was written.
        constexpr qint64 kExact = qint64(1) << 53;
        const qint64 asInteger = value.toInteger(0);
        // toInteger returns its argument when the value is not a whole number, so asking with 0
        // and with 1 agrees only for whole numbers: 1.5 gives 0 and 1, while 7.0 gives 7 twice.
        const bool integer = asInteger == value.toInteger(1);
        std::to_chars_result written{};
        // Whole numbers within ±2^53 go through the double path, whose shortest form prints 7.0 as
        // 7.
        if (integer && (asInteger > kExact || asInteger < -kExact))
            written = std::to_chars(text, text + sizeof text, asInteger);
        else
            written = std::to_chars(text, text + sizeof text, value.toDouble());
        m_out.append(text, written.ptr - text);
    }

    void string(const QString& text)
    {
        static const char hex[] = "0123456789abcdef";
        const qsizetype n = text.size();
        // Reads UTF-16 code units directly; surrogate pairs are combined below.
        const char16_t* s = reinterpret_cast<const char16_t*>(text.constData());
        m_out.append('"');
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = s[i];
            // Printable ASCII except the quote and the backslash is copied as is.
            if (c < 0x80) {
                if (c >= 0x20 && c != '"' && c != '\\') {
                    m_out.append(char(c));
                    continue;
                }
                m_out.append('\\');
                switch (c) {
                case '"':
                    m_out.append('"');
                    break;
                case '\\':
                    m_out.append('\\');
                    break;
                case '\b':
                    m_out.append('b');
                    break;
                case '\f':
                    m_out.append('f');
                    break;
                case '\n':
                    m_out.append('n');
                    break;
                case '\r':
                    m_out.append('r');
                    break;
                case '\t':
                    m_out.append('t');
                    break;
                default:
                    m_out.append("u00");
                    m_out.append(hex[c >> 4]);
                    m_out.append(hex[c & 0xF]);
                    break;
                }
            } else if (c < 0x800) {
                // Two-byte form: U+00E9 gives 0xC3 then 0xA9.
                m_out.append(char(0xC0 | (c >> 6)));
                m_out.append(char(0x80 | (c & 0x3F)));
            } else if (c >= 0xD800 && c <= 0xDFFF) {
                char32_t cp = 0xFFFD; // a lone surrogate cannot be written as UTF-8
                if (c <= 0xDBFF && i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                    // Example: D83D followed by DE00 gives 0x10000 + (0x3D << 10) + 0x200 =
                    // 0x1F600, and both units are consumed.
                    cp = 0x10000 + ((char32_t(c) - 0xD800) << 10) + (char32_t(s[i + 1]) - 0xDC00);
                    ++i;
                }
                if (cp >= 0x10000) {
                    m_out.append(char(0xF0 | (cp >> 18)));
                    m_out.append(char(0x80 | ((cp >> 12) & 0x3F)));
                    m_out.append(char(0x80 | ((cp >> 6) & 0x3F)));
                    m_out.append(char(0x80 | (cp & 0x3F)));
                } else {
                    // Reached only for U+FFFD, which needs three bytes.
                    m_out.append(char(0xE0 | (cp >> 12)));
                    m_out.append(char(0x80 | ((cp >> 6) & 0x3F)));
                    m_out.append(char(0x80 | (cp & 0x3F)));
                }
            } else {
                // The rest of the Basic Multilingual Plane also takes three bytes.
                m_out.append(char(0xE0 | (c >> 12)));
                m_out.append(char(0x80 | ((c >> 6) & 0x3F)));
                m_out.append(char(0x80 | (c & 0x3F)));
            }
        }
        m_out.append('"');
    }

    QByteArray m_out;
};

} // namespace

QByteArray layoutDocument(const QJsonObject& document)
{
    LayoutWriter writer;
    // The root is written at depth 0, with no line break after its closing brace.
    writer.object(document, 0);
    return writer.take();
}

QByteArray layoutValue(const QJsonValue& value, int depth)
{
    LayoutWriter writer;
    // `depth` only indents the inner lines; the first byte goes wherever the caller places it.
    writer.value(value, depth);
    return writer.take();
}

} // namespace kv::mcp
