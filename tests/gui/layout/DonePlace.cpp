/*
 * Checks where a sheet's lone "Done" button stands. checkDonePlace looks up the shown widget's
 * objectName in the doneSheets() table and returns nothing for an unlisted sheet. Otherwise it
 * collects findings: a missing or hidden button, a button that is not the default primary "Done",
 * one out of its place beside the heading or under the body, a title row with no wide divider
 * beneath it, or another widget after the button on its line. All geometry is compared in the
 * sheet's own coordinates through placeIn, so widgets at any nesting depth compare directly.
 */
#include "DonePlace.h"

#include "gui/widgets/Divider.h"
#include "gui/widgets/SheetDialog.h"

#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace kv::test {
namespace {

// Maps the widget's origin into the sheet's coordinates and keeps its size. The sheet must be an
// ancestor of the widget for mapTo.
QRect placeIn(const QWidget* widget, const QWidget* sheet)
{
    return {widget->mapTo(sheet, QPoint(0, 0)), widget->size()};
}

// A visible widget of `sheet` outside its body that shares `button`'s line and stands after it.
const QWidget* anythingAfter(const QPushButton* button, const SheetDialog* sheet)
{
    const QRect at = placeIn(button, sheet);
    const QList<QWidget*> widgets = sheet->findChildren<QWidget*>();
    const auto after = std::find_if(widgets.cbegin(), widgets.cend(), [&](const QWidget* w) {
        // Skips the button itself, its own children, hidden widgets, and the body with everything
        // inside it.
        if (w == button || !w->isVisibleTo(sheet) || button->isAncestorOf(w) || sheet->body()->isAncestorOf(w) ||
            w == sheet->body())
            return false;
        const QRect other = placeIn(w, sheet);
        // The widget counts as "after" if it overlaps the button's line vertically and starts at
        // or right of the button's right edge. With a button at y 10 and height 30 (bottom 39), a
        // widget starting at y 39 still overlaps.
        return other.top() < at.bottom() && other.bottom() > at.top() && other.left() >= at.right();
    });
    // The first match in findChildren order, or null when nothing stands after the button.
    return after == widgets.cend() ? nullptr : *after;
}

// A visible hairline across the sheet's width between the title's row and the body.
bool ruledUnderTitle(const SheetDialog* sheet, const QRect& titleRow, const QRect& body)
{
    const QList<Divider*> dividers = sheet->findChildren<Divider*>();
    return std::any_of(dividers.cbegin(), dividers.cend(), [&](const Divider* d) {
        const QRect at = placeIn(d, sheet);
        // "Across the width" means at least 90% of the sheet, in integer maths: for a 400-pixel
        // sheet, 400*9/10 = 360.
        return d->isVisibleTo(sheet) && !sheet->body()->isAncestorOf(d) && at.top() >= titleRow.bottom() &&
               at.bottom() <= body.top() && at.width() >= sheet->width() * 9 / 10;
    });
}

} // namespace

const QList<DoneSheet>& doneSheets()
{
    // Built once on the first call. The walked flag is carried for callers; checkDonePlace does
    // not read it.
    static const QList<DoneSheet> sheets = {
        {"paymentHistory", "historyDone", DonePlace::TitleRow, true},
        {"reportReaderSheet", "reportReaderDone", DonePlace::TitleRow, true},
        {"fxRatesSheet", "fxRatesDone", DonePlace::TitleRow, true},
        {"categoryManagerSheet", "categoriesDone", DonePlace::TitleRow, true},
        {"rulesManagerSheet", "rulesDone", DonePlace::TitleRow, true},
        {"merchantLogosSheet", "logosDone", DonePlace::TitleRow, true},
        {"logoAssignSheet", "logoDone", DonePlace::LastRow, true},
        {"wishLightbox", "doneButton", DonePlace::LastRow, true},
        {"affordabilitySheet", "doneButton", DonePlace::LastRow, false},
    };
    return sheets;
}

QList<LayoutFinding> checkDonePlace(QWidget* shown)
{
    const QList<DoneSheet>& sheets = doneSheets();
    const auto entry = std::find_if(sheets.cbegin(), sheets.cend(),
                                    [&](const DoneSheet& s) { return shown->objectName() == QLatin1String(s.sheet); });
    if (entry == sheets.cend())
        return {};
    const QString where = shown->objectName() + QLatin1Char('#') + QLatin1String(entry->done);
    auto* sheet = qobject_cast<SheetDialog*>(shown);
    auto* done = shown->findChild<QPushButton*>(QLatin1String(entry->done));
    // Without the SheetDialog cast, the button, or its visibility, no geometry can be measured, so
    // one finding is returned alone.
    if (!sheet || !done || !done->isVisibleTo(shown))
        return {{QStringLiteral("done"), where, QStringLiteral("no \"Done\" shown")}};

    QList<LayoutFinding> findings;
    if (done->text() != QStringLiteral("Done") || !done->isDefault() || sheet->primaryButton() != done)
        findings.append({QStringLiteral("done"), where,
                         QStringLiteral("\"%1\" is not the sheet's default action \"Done\"").arg(done->text())});
    const QRect button = placeIn(done, sheet);
    const QRect title = placeIn(sheet->headingLabel(), sheet);
    const QRect body = placeIn(sheet->body(), sheet);
    // TitleRow means the button overlaps the heading vertically, lies right of it, and ends above
    // the body. LastRow only needs the button's top below the body's bottom.
    const bool inPlace = entry->place == DonePlace::TitleRow
                             ? button.top() < title.bottom() && button.bottom() > title.top() &&
                                   button.left() > title.right() && button.bottom() < body.top()
                             : button.top() > body.bottom();
    if (!inPlace)
        findings.append({QStringLiteral("done"), where,
                         QStringLiteral("at (%1, %2), not %3 (title at (%4, %5), body from %6 to %7)")
                             .arg(button.x())
                             .arg(button.y())
                             .arg(entry->place == DonePlace::TitleRow ? QStringLiteral("in the title's row")
                                                                      : QStringLiteral("in the last row"))
                             .arg(title.x())
                             .arg(title.y())
                             .arg(body.top())
                             .arg(body.bottom())});
    // Checked only when the button is in place. The union of button and heading gives the row's
    // extent, and a divider must lie between its bottom and the body.
    if (entry->place == DonePlace::TitleRow && inPlace && !ruledUnderTitle(sheet, button.united(title), body))
        findings.append(
            {QStringLiteral("done"), where, QStringLiteral("no divider parts the title's row from the body")});
    if (const QWidget* after = anythingAfter(done, sheet))
        findings.append(
            {QStringLiteral("done"), where, QStringLiteral("%1 stands after it in its row").arg(after->objectName())});
    return findings;
}

} // namespace kv::test
