#include "core/imports/XlsxParsers.h"

#include "core/imports/Xlsx.h"

#include "core/imports/XmlScanner.h"

#include <QHash>
#include <QXmlStreamReader>

#include <utility>

namespace kv {

namespace {

// What every walk over a part shares: the bounds, the text spent so far and why the walk ended.
class WalkBudget
{
public:
    explicit WalkBudget(const ParseOptions& options)
        : m_options(options)
    {
    }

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

protected:
    // Counts one event; true when the caller has asked to stop, which ends the walk.
    bool cancelledNow()
    {
        // Asking costs a call through std::function: every few thousand events is often enough.
        constexpr unsigned kCheckEvery = 4096;
        if (m_options.cancelled && ++m_events % kCheckEvery == 0 && m_options.cancelled()) {
            m_stop.reason = ParseStop::Reason::Cancelled;
            return true;
        }
        return false;
    }

    const ParseOptions& m_options;
    ParseStop m_stop;

private:
    unsigned m_events = 0;
    qint64 m_textChars = 0;
};

// One pass over a part's XML events with QXmlStreamReader that ends at the end of the document, at
// the first fault, or when the caller cancels; afterwards result() says which. It reads any XML.
class StreamWalk : public WalkBudget
{
public:
    StreamWalk(const QByteArray& xml, const ParseOptions& options)
        : WalkBudget(options)
        , m_reader(xml)
    {
        m_reader.setNamespaceProcessing(false);
    }

    // The next event, or false once the walk is over.
    bool next()
    {
        if (m_stop.stopped() || m_reader.atEnd() || cancelledNow())
            return false;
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
    bool nameIs(QLatin1StringView name) const { return m_reader.qualifiedName() == name; }
    QStringView attribute(QLatin1StringView qualifiedName)
    {
        m_attributes = m_reader.attributes();
        return m_attributes.value(qualifiedName);
    }
    qsizetype textSize() const { return m_reader.text().size(); }
    void appendText(QString& to) const { to += m_reader.text(); }
    bool unsupported() const { return false; }

private:
    QXmlStreamReader m_reader;
    QXmlStreamAttributes m_attributes;
    QXmlStreamReader::TokenType m_token = QXmlStreamReader::NoToken;
};

// The same pass with XmlScanner, for the plain XML workbook writers produce; on anything else it
// ends with unsupported() and the part is read again with StreamWalk.
class ScanWalk : public WalkBudget
{
public:
    ScanWalk(const QByteArray& xml, const ParseOptions& options)
        : WalkBudget(options)
        , m_scanner(xml)
    {
    }

    bool next()
    {
        if (m_stop.stopped() || m_token == XmlScanner::Token::EndDocument ||
            m_token == XmlScanner::Token::Unsupported || cancelledNow())
            return false;
        m_token = m_scanner.next();
        return m_token != XmlScanner::Token::EndDocument && m_token != XmlScanner::Token::Unsupported;
    }

    QXmlStreamReader::TokenType token() const
    {
        switch (m_token) {
        case XmlScanner::Token::StartElement:
            return QXmlStreamReader::StartElement;
        case XmlScanner::Token::EndElement:
            return QXmlStreamReader::EndElement;
        case XmlScanner::Token::Characters:
            return QXmlStreamReader::Characters;
        case XmlScanner::Token::EndDocument:
            return QXmlStreamReader::EndDocument;
        case XmlScanner::Token::Unsupported:
            break;
        }
        return QXmlStreamReader::Invalid;
    }
    bool nameIs(QLatin1StringView name) const { return m_scanner.name() == name; }
    QStringView attribute(QLatin1StringView qualifiedName) { return m_scanner.attribute(qualifiedName); }
    qsizetype textSize() const { return m_scanner.textSize(); }
    void appendText(QString& to)
    {
        // Cells repeat: a ledger's dates, categories and types come back thousands of times. A
        // short text is made once and shared by every cell that holds it, which spares most of the
        // allocations a large sheet costs.
        constexpr qsizetype kLongestShared = 32;
        constexpr qsizetype kMostShared = 8192;
        const QByteArrayView bytes = m_scanner.plainText();
        if (!to.isEmpty() || bytes.isNull() || bytes.size() > kLongestShared) {
            m_scanner.appendText(to);
            return;
        }
        if (const auto made = m_made.constFind(bytes); made != m_made.cend()) {
            to = *made;
            return;
        }
        m_scanner.appendText(to);
        if (m_made.size() < kMostShared)
            m_made.insert(bytes, to);
    }
    // The walk met something only StreamWalk reads; what it collected is to be thrown away.
    bool unsupported() const
    {
        return m_token == XmlScanner::Token::Unsupported || (m_stop.stopped() && !m_scanner.restIsUtf8());
    }

private:
    XmlScanner m_scanner;
    XmlScanner::Token m_token = XmlScanner::Token::StartElement;
    QHash<QByteArrayView, QString> m_made; // texts made so far, by their bytes in the part
};

// What one shared-string item costs beyond its text, in characters: millions of empty items are a
// large table even without text.
constexpr qint64 kSharedItemCost = 16;

void report(const ParseStop& result, ParseStop* stop)
{
    if (stop)
        *stop = result;
}

const QLatin1StringView kRow("row");
const QLatin1StringView kCell("c");
const QLatin1StringView kValue("v");
const QLatin1StringView kText("t");
const QLatin1StringView kItem("si");
const QLatin1StringView kReference("r");
const QLatin1StringView kType("t");

template <class Walk>
QStringList readSharedStrings(Walk& walk)
{
    QStringList strings;
    QString current;
    bool inT = false;
    while (walk.next()) {
        switch (walk.token()) {
        case QXmlStreamReader::StartElement:
            if (walk.nameIs(kItem))
                current.clear();
            else if (walk.nameIs(kText))
                inT = true;
            break;
        case QXmlStreamReader::Characters:
            if (inT && walk.spend(walk.textSize()))
                walk.appendText(current);
            break;
        case QXmlStreamReader::EndElement:
            if (walk.nameIs(kText))
                inT = false;
            else if (walk.nameIs(kItem) && walk.spend(kSharedItemCost))
                strings.append(std::exchange(current, QString())); // a nested item does not repeat it
            break;
        default:
            break;
        }
    }
    return strings;
}

} // namespace

QStringList SharedStringsParser::parse(const QByteArray& xml, const ParseOptions& options, ParseStop* stop)
{
    if (!options.streamReaderOnly) {
        ScanWalk walk(xml, options);
        QStringList strings = readSharedStrings(walk);
        if (!walk.unsupported()) {
            report(walk.result(), stop);
            return strings;
        }
    }
    StreamWalk walk(xml, options);
    QStringList strings = readSharedStrings(walk);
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

// The rows of a sheet as they are read, each as wide as its last column: a later value of a column
// replaces an earlier one, whatever order the cells come in. Once rows x columns can no longer fit
// the cell bound (both only grow) the rows are let go and only counted, so a sheet of far-apart
// cells never holds more than the bound allows.
class RowTable
{
public:
    explicit RowTable(qint64 maxCells)
        : m_maxCells(maxCells)
    {
    }

    void startRow()
    {
        m_row.clear();
        m_rowHasValue = false;
        m_rowFaulty = false;
        if (!m_overflow)
            m_row.reserve(m_maxColumn + 1); // most rows are as wide as the widest so far
    }

    void store(int column, const QString& value)
    {
        m_rowHasValue = true;
        if (column > m_maxColumn) {
            m_maxColumn = column;
            checkBound();
        }
        if (m_overflow)
            return;
        if (column >= m_row.size())
            m_row.resize(column + 1);
        m_row[column] = value;
    }

    // The current row holds a cell that could not be read; it reads as empty.
    void markFault(qint64 sheetRow)
    {
        m_rowFaulty = true;
        m_rowSheetNumber = sheetRow;
    }

    void endRow()
    {
        if (m_rowHasValue) {
            ++m_rowCount;
            if (!m_overflow) {
                if (m_rowFaulty)
                    m_faults.append(XLSX::FaultyRow{m_rows.size(), m_rowSheetNumber});
                m_rows.append(std::move(m_row));
            }
            checkBound();
        }
        m_row = QStringList();
        m_rowHasValue = false;
        m_rowFaulty = false;
    }

    qint64 width() const { return qint64(m_maxColumn) + 1; }
    qint64 rowCount() const { return m_rowCount; }
    bool tooManyCells() const { return m_overflow; }

    // Every row widened to the widest column used.
    QList<QStringList> take()
    {
        for (QStringList& row : m_rows)
            row.resize(width());
        return std::exchange(m_rows, {});
    }
    XLSX::FaultyRows takeFaults() { return std::exchange(m_faults, {}); }

private:
    void checkBound()
    {
        if (m_overflow || m_maxCells < 0 || m_rowCount * width() <= m_maxCells)
            return;
        m_overflow = true;
        m_rows = {};
        m_row = {};
        m_faults = {};
    }

    qint64 m_maxCells;
    QList<QStringList> m_rows;
    QStringList m_row;
    bool m_rowHasValue = false;
    bool m_rowFaulty = false;
    qint64 m_rowSheetNumber = 0;
    XLSX::FaultyRows m_faults;
    qint64 m_rowCount = 0;
    int m_maxColumn = 0;
    bool m_overflow = false;
};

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

// Whether a cell's `r` names a column: it starts with a letter. The attribute is optional, and a
// writer that leaves it out means the column after the previous cell of the row.
bool namesColumn(QStringView reference)
{
    if (reference.isEmpty())
        return false;
    const char16_t u = reference.front().unicode();
    return (u >= u'A' && u <= u'Z') || (u >= u'a' && u <= u'z');
}

// The number of a row from its `r`; a row without one (also optional) is the row after the
// previous one. Only said in messages: empty rows are dropped and numbers are not kept.
qint64 rowNumberOf(QStringView reference, qint64 previous)
{
    constexpr qsizetype kMostDigits = 9; // the format stops at row 1,048,576
    if (reference.isEmpty() || reference.size() > kMostDigits)
        return previous + 1;
    qint64 value = 0;
    for (QChar ch : reference) {
        if (ch < u'0' || ch > u'9')
            return previous + 1;
        value = value * 10 + (ch.unicode() - u'0');
    }
    return value > 0 ? value : previous + 1;
}

template <class Walk>
void readSheet(Walk& walk, const QStringList& sharedStrings, const ParseOptions& options, RowTable& table)
{
    int column = 0;       // of the cell being read
    int nextColumn = 0;   // of a cell without a reference: the one after the previous cell of its row
    qint64 rowNumber = 0; // of the row being read, for messages
    CellType cellType = CellType::Other;
    QString buffer;
    QString inlineText;         // runs of the current inline string, joined
    bool inlinePending = false; // the current inline string has runs not stored yet
    bool capture = false;

    while (walk.next()) {
        switch (walk.token()) {
        case QXmlStreamReader::StartElement:
            if (walk.nameIs(kRow)) {
                rowNumber = rowNumberOf(walk.attribute(kReference), rowNumber);
                nextColumn = 0;
                table.startRow();
            } else if (walk.nameIs(kCell)) {
                // Read once per cell, as a number and a kind: no text is kept for either. The
                // reference is used before the next attribute is asked for.
                const QStringView reference = walk.attribute(kReference);
                column = namesColumn(reference) ? SheetParser::columnIndex(reference) : nextColumn;
                nextColumn = qMin(column + 1, XLSX::kMaxColumns);
                cellType = cellTypeOf(walk.attribute(kType));
                inlineText.clear();
                inlinePending = false;
            } else if (walk.nameIs(kValue) || walk.nameIs(kText)) {
                buffer.clear();
                capture = true;
            }
            break;
        case QXmlStreamReader::Characters:
            if (capture) {
                // The text collected so far counts too, so one long value cannot outgrow the bound.
                if (options.maxTextChars >= 0 &&
                    walk.spent() + buffer.size() + inlineText.size() + walk.textSize() > options.maxTextChars) {
                    walk.stop(ParseStop::Reason::TooMuchText);
                    break;
                }
                walk.appendText(buffer);
            }
            break;
        case QXmlStreamReader::EndElement:
            if (walk.nameIs(kValue) || walk.nameIs(kText)) {
                const bool isText = walk.nameIs(kText);
                capture = false;
                if (cellType == CellType::Inline) {
                    // A rich inline string is several runs; the cell holds all of them, stored
                    // once the cell ends so the runs are joined in one pass.
                    if (isText) {
                        inlineText += buffer;
                        inlinePending = true;
                    }
                    break;
                }
                if (column >= XLSX::kMaxColumns)
                    break;
                qsizetype index = 0;
                const bool shared =
                    cellType == CellType::Shared && parseSharedIndex(buffer, sharedStrings.size(), &index);
                if (cellType == CellType::Shared && !shared && !buffer.isEmpty()) {
                    // An index the table does not hold is a damaged cell, never its digits as text
                    // (which an import would take for a payee or an amount).
                    table.markFault(rowNumber);
                    table.store(column, QString());
                    break;
                }
                const QString& value = shared ? sharedStrings[index] : buffer;
                // A shared string is held once, but every cell that names it comes out as its
                // own text wherever the rows go.
                if (!walk.spend(value.size()))
                    break;
                table.store(column, value);
            } else if (walk.nameIs(kCell)) {
                if (inlinePending && column < XLSX::kMaxColumns && walk.spend(inlineText.size()))
                    table.store(column, inlineText);
                inlinePending = false;
            } else if (walk.nameIs(kRow)) {
                table.endRow();
            }
            break;
        default:
            break;
        }
    }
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
                                      const ParseOptions& options, ParseStop* stop, XLSX::FaultyRows* faults)
{
    const auto finish = [stop, faults](const WalkBudget& walk, RowTable& table) {
        ParseStop result = walk.result();
        const bool tooManyCells = table.tooManyCells();
        if (tooManyCells && !result.stopped())
            result.reason = ParseStop::Reason::TooManyCells;
        report(result, stop);
        if (faults)
            faults->clear();
        // Past a bound or cancelled nothing is kept; malformed XML keeps the rows before the fault.
        if (tooManyCells || (result.stopped() && result.reason != ParseStop::Reason::Malformed))
            return QList<QStringList>();
        if (faults)
            *faults = table.takeFaults();
        return table.take();
    };
    if (!options.streamReaderOnly) {
        ScanWalk walk(xml, options);
        RowTable table(options.maxCells);
        readSheet(walk, sharedStrings, options, table);
        if (!walk.unsupported())
            return finish(walk, table);
    }
    StreamWalk walk(xml, options);
    RowTable table(options.maxCells);
    readSheet(walk, sharedStrings, options, table);
    return finish(walk, table);
}

} // namespace kv
