#pragma once

#include "core/model/AppData.h"
#include "gui/widgets/Card.h"

#include <QUuid>

class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace kv {

// "Saved AI reports": every stored report, newest first, each with "Read" and a delete button, or
// a hint on how to make one.
class SavedReportsCard : public Card
{
    Q_OBJECT

public:
    explicit SavedReportsCard(QWidget* parent = nullptr);

    // `reports` in the order to show.
    void setReports(const QList<SavedReport>& reports);

signals:
    void readRequested(const kv::SavedReport& report);
    void deleteRequested(const QUuid& id);

private:
    QLabel* m_empty;
    QVBoxLayout* m_list;
    QList<QWidget*> m_rows;
    QList<SavedReport> m_shown;
    bool m_drawn = false;
};

} // namespace kv
