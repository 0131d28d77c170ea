#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

// Reads the shared-string table: each item's text is all its `t` runs joined, in document order.
// Malformed XML stops the parse; the items finished before the fault are kept.
class SharedStringsParser
{
public:
    static QStringList parse(const QByteArray& xml);
};

// Reads a worksheet into rows of cell texts. Only values are kept; no tree is built.
class SheetParser
{
public:
    // A row that stored no value is dropped; the rest are widened to the widest column used.
    // maxCells bounds rows x columns of that dense result; beyond it `tooLarge` is set and the
    // result is empty.
    static QList<QStringList> parse(const QByteArray& xml, const QStringList& sharedStrings, qint64 maxCells = -1,
                                    bool* tooLarge = nullptr);

    // Zero-based column of a reference such as "B12". Letters are read up to the first non-letter
    // (ASCII only); no letters gives 0. A column beyond XFD gives kMaxColumns, which the sheet
    // reader ignores.
    static int columnIndex(QStringView reference);
};

} // namespace kv
