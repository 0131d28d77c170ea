#include "LayoutCheck.h"
#include "CurrentPage.h"
#include "DonePlace.h"
#include "EventLoop.h"
#include "LayoutDocument.h"
#include "MenuDriving.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "core/model/Section.h"
#include "gui/pages/AllPages.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Pages.h"
#include "gui/shell/StartUp.h"
#include "gui/widgets/ContextMenuKeys.h"
#include "gui/widgets/LayoutTabOrder.h"
#include "gui/widgets/SheetDialog.h"
#include "gui/widgets/StatTile.h"
#include "gui/widgets/Theme.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSet>
#include <QTest>
#include <QTextEdit>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iostream>

using namespace kv;
using kv::test::LayoutFinding;

namespace {

// Faults this check finds that belong to work in progress elsewhere, each named by the widget it
// concerns. A finding listed here is printed but does not fail the run; empty the table as the
// faults are mended.
struct KnownGap
{
    const char* kind;
    const char* widgetPathPart;
    const char* why;
};
const KnownGap kKnownGaps[] = {
    {nullptr, nullptr, nullptr}, // none known
};

const KnownGap* knownGap(const LayoutFinding& finding)
{
    for (const KnownGap& gap : kKnownGaps) {
        if (gap.kind == nullptr)
            continue;
        if (finding.kind == QLatin1String(gap.kind) && finding.widget.contains(QLatin1String(gap.widgetPathPart)))
            return &gap;
    }
    return nullptr;
}

struct Scenario
{
    const char* document;
    QSize window;
};

// Names the scenario in test names and failures (the default prints the bytes, a pointer among them).
void PrintTo(const Scenario& scenario, std::ostream* out)
{
    *out << scenario.document << ' ' << scenario.window.width() << 'x' << scenario.window.height();
}

std::string scenarioName(const ::testing::TestParamInfo<Scenario>& info)
{
    return std::string(info.param.document) + "_" + std::to_string(info.param.window.width()) + "x" +
           std::to_string(info.param.window.height());
}

QDialog* openSheet()
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The page's own buttons that open a sheet without reaching a network or a file panel: the way a
// user opens its editors and tools.
QList<QPushButton*> sheetButtons(QWidget* page)
{
    static const QStringList kTools = {QStringLiteral("Transfer"), QStringLiteral("Edit exchange rates…"),
                                       QStringLiteral("Manage categories && subcategories"),
                                       QStringLiteral("Auto-categorization rules"), QStringLiteral("Merchant logos")};
    QList<QPushButton*> buttons;
    for (QPushButton* button : page->findChildren<QPushButton*>()) {
        const QString text = button->text();
        if (button->isVisibleTo(page) && button->isEnabled() && !button->menu() &&
            (text.startsWith(QLatin1String("Add")) || text.startsWith(QLatin1String("New")) || kTools.contains(text)))
            buttons.append(button);
    }
    return buttons;
}

// One way a user opens a sheet from a page or from another sheet: its name in findings and
// screenshots, and the input that opens it.
struct SheetOpener
{
    QString name;
    std::function<void()> open;
};

QList<SheetOpener> buttonOpeners(QWidget* page)
{
    QList<SheetOpener> openers;
    for (QPushButton* button : sheetButtons(page)) {
        openers.append({QString(button->text()).remove(QLatin1Char('&')), [button = QPointer<QPushButton>(button)] {
                            if (button)
                                QTest::mouseClick(button, Qt::LeftButton);
                        }});
    }
    return openers;
}

// The items of a card's or row's menu that open a sheet over what the document already holds.
const QStringList kSheetMenuItems = {QStringLiteral("Edit"), QStringLiteral("Add payment"),
                                     QStringLiteral("Payment history\u2026")};

// Right clicks the first card or row of each kind under `scope` that has a menu (the ones the Menu
// key reaches too) and chooses each item that opens a sheet: the editors of the longest names and
// amounts in the document.
QList<SheetOpener> menuOpeners(QWidget* scope)
{
    QList<SheetOpener> openers;
    QSet<const QMetaObject*> kinds;
    for (ContextMenuKeys* keys : scope->findChildren<ContextMenuKeys*>()) {
        auto* owner = qobject_cast<QWidget*>(keys->parent());
        if (!owner || !owner->isVisibleTo(scope) || kinds.contains(owner->metaObject()))
            continue;
        // Where a right click lands: a card's middle, or a list's first rows (a list may start with
        // a heading row that has no menu).
        QList<std::pair<QPointer<QWidget>, QPoint>> targets;
        if (auto* view = qobject_cast<QAbstractItemView*>(owner)) {
            for (int row = 0; view->model() && row < std::min(4, view->model()->rowCount()); ++row) {
                const QRect rect = view->visualRect(view->model()->index(row, 0));
                if (rect.isValid())
                    targets.append({view->viewport(), rect.center()});
            }
        } else {
            targets.append({owner, owner->rect().center()});
        }
        if (targets.isEmpty())
            continue;
        kinds.insert(owner->metaObject());
        const QString kind = QString::fromLatin1(owner->metaObject()->className()).remove(QStringLiteral("kv::"));
        for (const QString& item : kSheetMenuItems) {
            openers.append({kind + QStringLiteral(" menu › ") + item, [targets, item] {
                                for (const auto& [widget, at] : targets) {
                                    if (!widget)
                                        continue;
                                    test::rightClick(widget, at);
                                    QMenu* menu = test::openMenu();
                                    if (!menu)
                                        continue;
                                    if (QAction* action = test::menuAction(menu, item); action && action->isEnabled())
                                        test::choose(menu, action, test::Pick::Mouse);
                                    else
                                        menu->close();
                                    return;
                                }
                            }});
        }
    }
    return openers;
}

// What a record shows of itself opens: a wish's picture its enlarged view, a saved report's
// "Read" the report.
QList<SheetOpener> recordOpeners(QWidget* scope)
{
    QList<SheetOpener> openers;
    const struct
    {
        const char* name;
        const char* opener;
    } kinds[] = {{"Picture", "imageBand"}, {"Read", "savedReportRead"}};
    for (const auto& kind : kinds) {
        auto* opener = scope->findChild<QWidget*>(QLatin1String(kind.opener));
        if (!opener || !opener->isVisibleTo(scope))
            continue;
        openers.append({QLatin1String(kind.name), [opener = QPointer<QWidget>(opener)] {
                            if (opener)
                                QTest::mouseClick(opener, Qt::LeftButton, {}, opener->rect().center());
                        }});
    }
    return openers;
}

// The buttons of a sheet that open a sheet over it: a wallet's logo.
QList<SheetOpener> sheetInSheetOpeners(QWidget* sheet)
{
    QList<SheetOpener> openers;
    for (QPushButton* button : sheet->findChildren<QPushButton*>()) {
        if (button->isVisibleTo(sheet) && button->isEnabled() && button->text() == QStringLiteral("Set logo\u2026")) {
            openers.append({button->text(), [button = QPointer<QPushButton>(button)] {
                                if (button)
                                    QTest::mouseClick(button, Qt::LeftButton);
                            }});
        }
    }
    return openers;
}

// The sheet that came up over the ones in `before`.
QDialog* newSheet(const QList<QDialog*>& before)
{
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible() && !before.contains(dialog))
            return dialog;
    }
    return nullptr;
}

QList<QDialog*> shownSheets()
{
    QList<QDialog*> shown;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(top); dialog && dialog->isVisible())
            shown.append(dialog);
    }
    return shown;
}

class LayoutCheck : public test::EveryPage<::testing::TestWithParam<Scenario>>
{
};

class SheetFocus : public test::EveryPage<::testing::Test>
{
};

} // namespace

TEST_P(LayoutCheck, NothingIsCutOffWiderThanItsPlaceOrDrawnOverAnother)
{
    const Scenario scenario = GetParam();
    const bool rich = QLatin1String(scenario.document) == QLatin1String("rich");
    const QString prefix = QStringLiteral("%1-%2x%3-")
                               .arg(QLatin1String(scenario.document))
                               .arg(scenario.window.width())
                               .arg(scenario.window.height());

    test::TempStore store;
    LedgerFigures figures{*store};
    if (rich) {
        AppData document = test::richDocument();
        document.wishlist.first().image = test::storedPicture(*store);
        store->setData(document);
    }
    MainWindow window(*store, figures, {});
    StartUp::showPageNow(window);
    window.resize(scenario.window);
    window.show();
    test::settle();

    QStringList failures;
    QStringList known;
    auto record = [&](const QString& where, const QList<LayoutFinding>& findings) {
        for (const LayoutFinding& finding : findings) {
            const QString line = where + QStringLiteral(": ") + finding.toString();
            if (const KnownGap* gap = knownGap(finding))
                known << line + QStringLiteral(" [") + QLatin1String(gap->why) + QLatin1Char(']');
            else
                failures << line;
        }
    };

    // Every sheet a page's buttons, its cards' and rows' menus and its pictures and reports open,
    // and the sheets those sheets' own rows and logo buttons open in turn. A sheet whose one way out
    // is "Done" has it where it belongs.
    QSet<QString> doneSheetsMet;
    std::function<void(const QString&, QWidget*, int)> checkSheets = [&](const QString& where, QWidget* scope,
                                                                         int depth) {
        QList<SheetOpener> openers = menuOpeners(scope);
        if (depth == 0)
            openers = buttonOpeners(scope) + openers + recordOpeners(scope);
        else
            openers += sheetInSheetOpeners(scope);
        for (const SheetOpener& opener : openers) {
            const QString sheetWhere = where + QStringLiteral(" › ") + opener.name;
            const QList<QDialog*> before = shownSheets();
            opener.open();
            test::settle();
            QDialog* sheet = newSheet(before);
            if (!sheet)
                continue;
            record(sheetWhere, test::checkLayout(sheet));
            record(sheetWhere, test::checkDonePlace(sheet));
            doneSheetsMet.insert(sheet->objectName());
            test::saveScreenshot(sheet, prefix + sheetWhere);
            if (depth == 0)
                checkSheets(sheetWhere, sheet, depth + 1);
            sheet->reject();
            test::settle();
        }
    };

    std::optional<std::pair<QString, QPoint>> firstTitle;
    for (const Section section : sections::all()) {
        window.select(section);
        test::settle();
        QWidget* page = test::currentPage(window);
        ASSERT_NE(page, nullptr) << qPrintable(sections::title(section));
        const QString where = sections::title(section);
        if (window.width() != scenario.window.width())
            failures << where + QStringLiteral(": the window grew to %1 px wide").arg(window.width());

        // Every page's title sits where every other page's does.
        const QLabel* title = page->findChild<QLabel*>(QStringLiteral("pageTitle"));
        if (!title) {
            failures << where + QStringLiteral(": no page title");
        } else {
            const QPoint at = title->mapTo(page, QPoint(0, 0));
            if (!firstTitle)
                firstTitle = std::pair{where, at};
            else if (at != firstTitle->second)
                failures << QStringLiteral("%1: the title is at (%2, %3), on %4 at (%5, %6)")
                                .arg(where)
                                .arg(at.x())
                                .arg(at.y())
                                .arg(firstTitle->first)
                                .arg(firstTitle->second.x())
                                .arg(firstTitle->second.y());
        }
        record(where, test::checkLayout(page));
        test::saveScreenshot(&window, prefix + where);
        // What the page holds below the window's edge, for a reader of the screenshots.
        if (auto* scroll = page->findChild<QScrollArea*>();
            scroll && scroll->widget() && scroll->widget()->height() > scroll->viewport()->height())
            test::saveScreenshot(scroll->widget(), prefix + where + QStringLiteral(" whole"));

        checkSheets(where, page, 0);
    }
    if (rich) {
        for (const test::DoneSheet& done : test::doneSheets()) {
            if (done.walked && !doneSheetsMet.contains(QLatin1String(done.sheet)))
                failures << QStringLiteral("%1: never opened, so its \"Done\" went unchecked").arg(done.sheet);
        }
    }
    for (const QString& line : known)
        std::cout << "known gap: " << qPrintable(line) << '\n';
    EXPECT_TRUE(failures.isEmpty()) << failures.size() << " findings:\n"
                                    << qPrintable(failures.join(QLatin1Char('\n')));
}

// A control that takes typing or a choice.
bool isField(const QWidget* widget)
{
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget) ||
           qobject_cast<const QComboBox*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget);
}

// Every sheet a page's buttons open starts with the keyboard in its form, never on Cancel or the
// primary action, so a keyboard or screen-reader user types at once.
TEST_F(SheetFocus, EverySheetOpensWithTheKeyboardInItsForm)
{
    test::TempStore store;
    LedgerFigures figures{*store};
    store->setData(test::richDocument());
    MainWindow window(*store, figures, {});
    StartUp::showPageNow(window);
    window.resize(1000, 640);
    window.show();
    test::settle();

    QStringList failures;
    int sheets = 0;
    for (const Section section : sections::all()) {
        window.select(section);
        test::settle();
        QWidget* page = test::currentPage(window);
        ASSERT_NE(page, nullptr) << qPrintable(sections::title(section));
        for (QPushButton* add : sheetButtons(page)) {
            const QString where =
                sections::title(section) + QStringLiteral(" › ") + QString(add->text()).remove(QLatin1Char('&'));
            QTest::mouseClick(add, Qt::LeftButton);
            test::settle();
            auto* sheet = qobject_cast<SheetDialog*>(openSheet());
            if (!sheet)
                continue;
            ++sheets;
            // Where the body has a field to type into or choose from, the keyboard starts on one.
            QWidget* focus = sheet->focusWidget();
            const QList<QWidget*> controls = LayoutTabOrder::controls(sheet->body());
            const bool hasField = std::any_of(controls.cbegin(), controls.cend(), [&](QWidget* control) {
                return isField(control) && control->isVisibleTo(sheet);
            });
            const bool inForm = focus && sheet->body()->isAncestorOf(focus) && (!hasField || isField(focus));
            if (!controls.isEmpty() && !inForm)
                failures << where + QStringLiteral(": the keyboard starts on ") +
                                (focus ? QString::fromLatin1(focus->metaObject()->className()) + QLatin1Char('#') +
                                             focus->objectName()
                                       : QStringLiteral("nothing"));
            sheet->reject();
            test::settle();
        }
    }
    EXPECT_GT(sheets, 10);
    EXPECT_TRUE(failures.isEmpty()) << qPrintable(failures.join(QLatin1Char('\n')));
}

INSTANTIATE_TEST_SUITE_P(Documents, LayoutCheck,
                         ::testing::Values(Scenario{"rich", QSize(1000, 640)}, Scenario{"rich", QSize(1440, 900)},
                                           Scenario{"empty", QSize(1000, 640)}, Scenario{"empty", QSize(1440, 900)}),
                         scenarioName);

// A tile in a row of four beside the sidebar has room for one line of title: a long title ends in
// "…" on that line instead of breaking onto a second one.
TEST(StatTileTitle, StaysOnOneLineInANarrowTile)
{
    Theme::applyToApplication(*qApp);
    QWidget row;
    auto* layout = new QHBoxLayout(&row);
    QList<StatTile*> tiles;
    for (const char* title : {"Income this month", "Spent this month", "Net this month", "Saved this month"}) {
        auto* tile = new StatTile(QString::fromLatin1(title), QStringLiteral("KSh123,456,789.00"),
                                  QStringLiteral("banknote"), Theme::brand(), std::nullopt, std::nullopt, &row);
        layout->addWidget(tile);
        tiles.append(tile);
    }
    row.resize(560, 160);
    row.show();
    test::settle();
    for (StatTile* tile : tiles) {
        const auto* title = tile->findChild<QLabel*>(QStringLiteral("tileTitle"));
        ASSERT_NE(title, nullptr);
        EXPECT_FALSE(title->wordWrap()) << qPrintable(title->text());
        EXPECT_TRUE(test::checkLayout(tile).isEmpty()) << qPrintable(title->text());
    }
}
