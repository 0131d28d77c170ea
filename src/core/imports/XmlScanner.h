#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QLatin1StringView>
#include <QString>
#include <QStringView>
#include <QVarLengthArray>

#include <vector>

namespace kv {

// A pull reader for the plain XML that workbook parts are written in: UTF-8, elements and
// attributes with ASCII names, text with the predefined entities and character references. That is
// all it reads. Anything else (a comment, CDATA, a processing instruction, a document type, another
// encoding, a fault of any kind) makes it answer Unsupported, and the caller reads the part with
// QXmlStreamReader instead, which then decides whether the part is well-formed and what it says.
// It reads the bytes in place: no decoded copy of the part, no string per element.
class XmlScanner
{
public:
    enum class Token
    {
        StartElement,
        EndElement,
        Characters,
        EndDocument,
        Unsupported,
    };

    // A stretch of the part's bytes.
    struct Span
    {
        qsizetype begin = 0;
        qsizetype size = 0;
        qsizetype units = 0; // for text: UTF-16 code units once decoded
        bool plain = true;   // for text: the bytes are the text (no reference, no carriage return)
    };

    explicit XmlScanner(const QByteArray& xml);

    // The next token; once EndDocument or Unsupported, the same again.
    Token next();

    // The qualified name of the current StartElement or EndElement.
    QLatin1StringView name() const { return {m_data + m_name.begin, m_name.size}; }
    // The value of the current StartElement's attribute with this qualified name, references
    // resolved and white space normalised; empty when there is none. Valid until the next call.
    QStringView attribute(QLatin1StringView qualifiedName);
    // The current Characters: their length in UTF-16 code units, and the text added to `to`.
    qsizetype textSize() const { return m_text.units; }
    void appendText(QString& to) const;
    // The current Characters' bytes when they are the text as they stand; null otherwise.
    QByteArrayView plainText() const
    {
        return m_text.plain ? QByteArrayView(m_data + m_text.begin, m_text.size) : QByteArrayView();
    }

    // Whether the bytes not read yet are well-formed UTF-8. QXmlStreamReader turns a whole part
    // away for a fault anywhere in its encoding before it reads the first element, so a read that
    // stops early has to know this to end the same way.
    bool restIsUtf8() const;

private:
    struct Attribute
    {
        Span name;
        Span value;
    };

    bool prolog();
    bool declaration();
    Token startTag();
    Token endTag();
    Token text();
    bool readName(Span* span);
    void skipSpace();
    Token fail();

    const char* m_data;
    qsizetype m_size;
    qsizetype m_pos = 0;
    bool m_started = false;
    bool m_rootDone = false;
    bool m_emptyElement = false; // the current StartElement closes itself: its EndElement comes next
    bool m_failed = false;
    bool m_ended = false;
    std::vector<Span> m_open; // names of the open elements, innermost last
    QVarLengthArray<Attribute, 8> m_attributes;
    Span m_name;
    Span m_text;
    QVarLengthArray<char16_t, 64> m_value;
};

} // namespace kv
