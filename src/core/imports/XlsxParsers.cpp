#include "core/imports/XlsxParsers.h"

#include "core/imports/Xlsx.h"

#include <QXmlStreamReader>

#include <utility>

namespace kv {

namespace {

// One pass over a part's XML events that ends at the end of the document, at the first fault, or
// when the caller cancels; afterwards stop() says which.
class XmlWalk
{
public:
    XmlWalk(const QByteArray& xml, const ParseOptions& options)
        : m_reader(xml)
        , m_options(options)
    {
        m_reader.setNamespaceProcessing(false);
    }

    // The next event, or false once the walk is over.
    bool next()
    {
        if (m_stop.stopped() || m_reader.atEnd())
            return false;
        // Asking costs a call through std::function: every few thousand events is often enough.
        constexpr unsigned kCheckEvery = 4096;
        if (m_options.cancelled && ++m_events % kCheckEvery == 0 && m_options.cancelled()) {
            m_stop.reason = ParseStop::Reason::Cancelled;
            return false;
        }
        m_token = m_reader.readNext();
        // A workbook part never declares a document type; its entities are how a small part
        // expands into a large text, so none is read at all.
        if (m_token == QXmlStreamReader::DTD)
            m_reader.raiseError(QStringLiteral("Unexpected document type declaration"));
        if (m_reader.hasError()) {
            QString message = m_reader.errorString();
            while (message.endsWith(u'.'))
                message.chop(1);
            m_stop.reason = ParseStop::Reason::Malformed;
            m_stop.detail = QStringLiteral("%1 (line %2)").arg(message).arg(m_reader.lineNumber());
            return false;
        }
        return true;
    }

    QXmlStreamReader::TokenType token() const { return m_token; }
    QStringView name() const { return m_reader.qualifiedName(); }
    QStringView text() const { return m_reader.text(); }
    QXmlStreamAttributes attributes() const { return m_reader.attributes(); }

    void stop(ParseStop::Reason reason) { m_stop.reason = reason; }
    const ParseStop& result() const { return m_stop; }

    // Adds `chars` to the text so far; past the bound the walk stops.
    bool spend(qint64 chars)
    {
        m_textChars += chars;
        if (m_options.maxTextChars >= 0 && m_textChars > m_options.maxTextChars) {
            stop(ParseStop::Reason::TooMuchText);
            return false;
        }
        return true;
    }
    qint64 spent() const { return m_textChars; }

private:
    QXmlStreamReader m_reader;
    const ParseOptions& m_options;
    ParseStop m_stop;
    QXmlStreamReader::TokenType m_token = QXmlStreamReader::NoToken;
    unsigned m_events = 0;
    qint64 m_textChars = 0;
};

// What one shared-string item costs beyond its text, in characters: millions of empty items are a
// large table even without text.
constexpr qint64 kSharedItemCost = 16;

void report(const ParseStop& result, ParseStop* stop)
{
    if (stop)
        *stop = result;
}

} // namespace

QStringList SharedStringsParser::parse(const QByteArray& xml, const ParseOptions& options, ParseStop* stop)
{
    QStringList strings;
    QString current;
    bool inT = false;

    XmlWalk walk(xml, options);
    while (walk.next()) {
        switch (walk.token()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = walk.name();
            if (name == u"si")
                current.clear();
            else if (name == u"t")
                inT = true;
            break;
        }
        case QXmlStreamReader::Characters:
            if (inT && walk.spend(walk.text().size()))
                current += walk.text();
            break;
        case QXmlStreamReader::EndElement: {
            const QStringView name = walk.name();
            if (name == u"t")
                inT = false;
            else if (name == u"si" && walk.spend(kSharedItemCost))
                strings.append(std::exchange(current, QString())); // a nested item does not repeat it
            break;
        }
        default:
            break;
        }
    }
    report(walk.result(), stop);
    return strings;
}

int SheetParser::columnIndex(QStringView reference)
{
    qint64 value = 0;
    for (QChar ch : reference) {
        const char16_t u = ch.unicode();
        int letter = 0;
        if (u >= u'A' && u <= u'Z')
            letter = u - u'A' + 1;
        else if (u >= u'a' && u <= u'z')
            letter = u - u'a' + 1;
        else
            break;
        value = value * 26 + letter;
        // Stop before the arithmetic can grow: anything past XFD is out of the sheet anyway.
        if (value > XLSX::kMaxColumns)
            return XLSX::kMaxColumns;
    }
    return value > 0 ? int(value - 1) : 0;
}

namespace {

using SparseRow = QList<std::pair<int, QString>>;

// A later value of a column replaces an earlier one. The runs of one cell arrive together and
// replace in place; a column repeated elsewhere in the row is appended and wins when the row is
// made dense, so a row never costs more than one pass whatever order its cells come in.
void storeCell(SparseRow& row, int column, QString value)
{
    if (!row.isEmpty() && row.last().first == column) {
        row.last().second = std::move(value);
        return;
    }
    row.append({column, std::move(value)});
}

enum class CellType
{
    Other,  // a number, boolean, error, date or formula string: the value as stored
    Shared, // an index into the shared-string table
    Inline, // its own text in <is><t> runs
};

CellType cellTypeOf(QStringView type)
{
    if (type == u"s")
        return CellType::Shared;
    if (type == u"inlineStr")
        return CellType::Inline;
    return CellType::Other;
}

bool parseSharedIndex(const QString& text, qsizetype count, qsizetype* index)
{
    if (text.isEmpty() || text.size() > 18)
        return false;
    qint64 value = 0;
    for (QChar ch : text) {
        if (ch < u'0' || ch > u'9')
            return false;
        value = value * 10 + (ch.unicode() - u'0');
    }
    if (value >= count)
        return false;
    *index = qsizetype(value);
    return true;
}

} // namespace

QList<QStringList> SheetParser::parse(const QByteArray& xml, const QStringList& sharedStrings, qint64 maxCells,
                                      bool* tooLarge)
{
    ParseOptions options;
    options.maxCells = maxCells;
    ParseStop stop;
    QList<QStringList> rows = parse(xml, sharedStrings, options, &stop);
    if (tooLarge)
        *tooLarge = stop.reason == ParseStop::Reason::TooManyCells;
    return rows;
}

QList<QStringList> SheetParser::parse(const QByteArray& xml, const QStringList& sharedStrings,
                                      const ParseOptions& options, ParseStop* stop)
{
    QList<SparseRow> rows;
    SparseRow currentRow;
    int maxCol = 0;
    int column = 0; // of the cell being read, from its reference
    CellType cellType = CellType::Other;
    QString buffer;
    QString inlineText;         // runs of the current inline string, joined
    bool inlinePending = false; // the current inline string has runs not stored yet
    bool capture = false;

    XmlWalk walk(xml, options);
    const auto spend = [&walk](qint64 chars) { return walk.spend(chars); };
    while (walk.next()) {
        switch (walk.token()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = walk.name();
            if (name == u"row") {
                currentRow.clear();
            } else if (name == u"c") {
                // Read once per cell, as a number and a kind: no text is kept for either.
                const QXmlStreamAttributes attrs = walk.attributes();
                column = columnIndex(attrs.value(QLatin1String("r")));
                cellType = cellTypeOf(attrs.value(QLatin1String("t")));
                inlineText.clear();
                inlinePending = false;
            } else if (name == u"v" || name == u"t") {
                buffer.clear();
                capture = true;
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (capture) {
                // The text collected so far counts too, so one long value cannot outgrow the bound.
                if (options.maxTextChars >= 0 &&
                    walk.spent() + buffer.size() + inlineText.size() + walk.text().size() > options.maxTextChars) {
                    walk.stop(ParseStop::Reason::TooMuchText);
                    break;
                }
                buffer += walk.text();
            }
            break;
        case QXmlStreamReader::EndElement: {
            const QStringView name = walk.name();
            if (name == u"v" || name == u"t") {
                capture = false;
                if (cellType == CellType::Inline) {
                    // A rich inline string is several runs; the cell holds all of them, stored
                    // once the cell ends so the runs are joined in one pass.
                    if (name == u"t") {
                        inlineText += buffer;
                        inlinePending = true;
                    }
                    break;
                }
                if (column >= XLSX::kMaxColumns)
                    break;
                QString value = buffer;
                qsizetype index = 0;
                if (cellType == CellType::Shared && parseSharedIndex(buffer, sharedStrings.size(), &index))
                    value = sharedStrings[index];
                // A shared string is held once, but every cell that names it comes out as its
                // own text wherever the rows go.
                if (!spend(value.size()))
                    break;
                storeCell(currentRow, column, std::move(value));
                maxCol = std::max(maxCol, column);
            } else if (name == u"c") {
                if (inlinePending && column < XLSX::kMaxColumns && spend(inlineText.size())) {
                    storeCell(currentRow, column, inlineText);
                    maxCol = std::max(maxCol, column);
                }
                inlinePending = false;
            } else if (name == u"row") {
                if (!currentRow.isEmpty())
                    rows.append(std::move(currentRow));
                currentRow = SparseRow();
            }
            break;
        }
        default:
            break;
        }
    }

    ParseStop result = walk.result();
    const qint64 width = qint64(maxCol) + 1;
    const bool tooManyCells = options.maxCells >= 0 && qint64(rows.size()) * width > options.maxCells;
    if (tooManyCells && !result.stopped())
        result.reason = ParseStop::Reason::TooManyCells;
    report(result, stop);
    // Past a bound or cancelled nothing is kept; malformed XML keeps the rows before the fault.
    if (tooManyCells || (result.stopped() && result.reason != ParseStop::Reason::Malformed))
        return {};
    QList<QStringList> dense;
    dense.reserve(rows.size());
    for (SparseRow& sparse : rows) {
        QStringList row(width);
        for (auto& cell : sparse)
            row[cell.first] = std::move(cell.second);
        dense.append(std::move(row));
    }
    return dense;
}

} // namespace kv
