#pragma once

#include <QColor>
#include <QScrollArea>
#include <QStringList>

class QHBoxLayout;

namespace kv {

// A row of removable chips, one per text, that scrolls sideways without bars where it is wider
// than its room: the editor's people and tags. Each chip's close button asks for its text to go;
// the owner removes it and shows the new list.
class ChipRow : public QScrollArea
{
    Q_OBJECT

public:
    // Chips of `tint` with `symbol` (none when empty), each reading `prefix` and its text.
    ChipRow(const QString& objectName, const QColor& tint, const QString& symbol, const QString& prefix,
            QWidget* parent = nullptr);

    // Hidden while the list is empty.
    void showTexts(const QStringList& texts);

signals:
    void removeRequested(const QString& text);

private:
    QHBoxLayout* m_chips;
    QColor m_tint;
    QString m_symbol;
    QString m_prefix;
    QStringList m_shown;
};

} // namespace kv
