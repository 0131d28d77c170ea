#pragma once

#include "ChildByName.h"
#include "ScopedZone.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "gui/dashboard/ActivityCard.h"
#include "gui/dashboard/DashboardPage.h"
#include "gui/shell/Pages.h"
#include "gui/widgets/Divider.h"
#include "gui/widgets/FitLabel.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QLocale>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace kv::test {

inline QDateTime utc(int y, int m, int d, int h = 12, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

inline Transaction makeTx(const QString& payee, double amount, TxType type, const QDateTime& date,
                          const QString& category = QStringLiteral("Groceries"))
{
    Transaction t;
    t.payee = payee;
    t.amount = amount;
    t.type = type;
    t.date = date;
    t.category = category;
    t.currency = QStringLiteral("USD");
    return t;
}

// A store in a temporary folder, the clock at 15:00 on 20 March 2026 (UTC), money in US English.
class DashboardTest : public ::testing::Test
{
protected:
    ScopedLocale usEnglish;
    ScopedClock clock{utc(2026, 3, 20, 15)};
    TempStore store;
    LedgerFigures figures{*store};

    // The change as a new document: the store announces the parts that differ.
    void setData(const std::function<void(AppData&)>& change)
    {
        AppData data = store->data();
        change(data);
        store->setData(std::move(data));
    }

    std::unique_ptr<DashboardPage> makeView()
    {
        auto view = std::make_unique<DashboardPage>(*store, figures);
        view->resize(1100, 800);
        return view;
    }
};

// Records what the page hands the two Transactions sheets, in place of the real ones.
struct SheetProbe
{
    std::optional<Transaction> editorTx;
    bool editorIsNew = false;
    int editorCount = 0;
    QList<QObject*> speeches;

    SheetProbe()
    {
        PageRegistry::registerSheet(SheetKind::TransactionEditor, [this](const SheetRequest& request) -> QDialog* {
            editorTx = request.transaction;
            editorIsNew = request.isNew;
            ++editorCount;
            auto* sheet = new QDialog(request.parent);
            sheet->setObjectName(QStringLiteral("probeEditor"));
            return sheet;
        });
        PageRegistry::registerSheet(SheetKind::QuickAdd, [this](const SheetRequest& request) -> QDialog* {
            speeches.append(request.speech);
            auto* sheet = new QDialog(request.parent);
            sheet->setObjectName(QStringLiteral("probeQuickAdd"));
            return sheet;
        });
    }
    ~SheetProbe()
    {
        PageRegistry::registerSheet(SheetKind::TransactionEditor, {});
        PageRegistry::registerSheet(SheetKind::QuickAdd, {});
    }
};

// Whether a dashboard card shows its empty hint (`name`) rather than its content.
inline bool showsEmptyHint(const QObject& card, const char* name)
{
    return !child<QWidget>(card, name)->isHidden();
}

// The hairlines between the activity card's rows.
inline qsizetype activityDividers(const QObject& card)
{
    return child<QWidget>(card, "activityList")->findChildren<Divider*>(Qt::FindDirectChildrenOnly).size();
}

// The activity card's rows, top to bottom.
inline QList<TransactionRowCompact*> activityRows(const QObject& card)
{
    return children<TransactionRowCompact>(card, "compactRow");
}

// The signed amount a row of the activity card shows.
inline QString compactAmount(const QObject& row)
{
    return child<QLabel>(row, "compactAmount")->text();
}

inline QString heroAmount(const QObject& hero)
{
    return child<FitLabel>(hero, "heroAmount")->text();
}

} // namespace kv::test
