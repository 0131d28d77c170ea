#include "core/imports/XlsxParsers.h"

#include "core/imports/Xlsx.h"

#include <QXmlStreamReader>

#include <utility>

namespace kv {

QStringList SharedStringsParser::parse(const QByteArray& xml)
{
    QStringList strings;
    QString current;
    bool inT = false;

    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = reader.qualifiedName();
            if (name == u"si")
                current.clear();
            else if (name == u"t")
                inT = true;
            break;
        }
        case QXmlStreamReader::Characters:
            if (inT)
                current += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            const QStringView name = reader.qualifiedName();
            if (name == u"t")
                inT = false;
            else if (name == u"si")
                strings.append(current);
            break;
        }
        default:
            break;
        }
    }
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
    if (tooLarge)
        *tooLarge = false;
    QList<SparseRow> rows;
    SparseRow currentRow;
    int maxCol = 0;
    QString cellRef;
    QString cellType;
    QString buffer;
    QString inlineText; // runs of the current inline string, joined
    bool capture = false;

    QXmlStreamReader reader(xml);
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd()) {
        switch (reader.readNext()) {
        case QXmlStreamReader::StartElement: {
            const QStringView name = reader.qualifiedName();
            if (name == u"row") {
                currentRow.clear();
            } else if (name == u"c") {
                const QXmlStreamAttributes attrs = reader.attributes();
                cellRef = attrs.value(QLatin1String("r")).toString();
                cellType = attrs.value(QLatin1String("t")).toString();
                inlineText.clear();
            } else if (name == u"v" || name == u"t") {
                buffer.clear();
                capture = true;
            }
            break;
        }
        case QXmlStreamReader::Characters:
            if (capture)
                buffer += reader.text();
            break;
        case QXmlStreamReader::EndElement: {
            const QStringView name = reader.qualifiedName();
            if (name == u"v" || name == u"t") {
                capture = false;
                const int column = columnIndex(cellRef);
                if (cellType == u"inlineStr" && name == u"v")
                    break;
                if (column >= XLSX::kMaxColumns)
                    break;
                QString value = buffer;
                if (cellType == u"inlineStr") {
                    // A rich inline string is several runs; the cell holds all of them.
                    inlineText += buffer;
                    value = inlineText;
                }
                qsizetype index = 0;
                if (cellType == u"s" && parseSharedIndex(buffer, sharedStrings.size(), &index))
                    value = sharedStrings[index];
                storeCell(currentRow, column, std::move(value));
                maxCol = std::max(maxCol, column);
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

    const qint64 width = qint64(maxCol) + 1;
    if (maxCells >= 0 && qint64(rows.size()) * width > maxCells) {
        if (tooLarge)
            *tooLarge = true;
        return {};
    }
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
