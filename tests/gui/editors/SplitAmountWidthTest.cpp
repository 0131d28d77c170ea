// A split's amount field of the transaction editor shows the largest amount a user types whole:
// no digit of a nine-digit part is cut off at the field's edge.
#include "ChildByName.h"
#include "EventLoop.h"
#include "ScopedZone.h"
#include "TempStore.h"

#include "core/model/Clock.h"
#include "gui/transactions/TransactionEditorSheet.h"

#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace kv;

TEST(SplitAmountWidth, ANineDigitPartShowsWhole)
{
    ScopedClock clock{QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC)};
    const test::ScopedLocale locale;
    test::TempStore store;
    Transaction t = TransactionEditorSheet::newTransaction(*store);
    t.payee = QStringLiteral("Market");
    t.amount = 987'654'321.99;
    TransactionEditorSheet editor(*store, t, true);
    editor.show();
    editor.activateWindow();
    ASSERT_TRUE(test::waitUntil([&] { return editor.isActiveWindow(); }));

    auto* toggle = test::child<QCheckBox>(editor, "splitToggle");
    // The box spans the form's row; its hit area is the mark and its text, at the start.
    QTest::mouseClick(toggle, Qt::LeftButton, {}, QPoint(8, toggle->height() / 2));
    ASSERT_TRUE(toggle->isChecked());
    auto* add = test::child<QPushButton>(editor, "addSplitButton");
    ASSERT_TRUE(add->isVisible());
    QTest::mouseClick(add, Qt::LeftButton);
    QCoreApplication::processEvents();
    QList<QDoubleSpinBox*> parts = editor.findChildren<QDoubleSpinBox*>(QStringLiteral("splitAmount"));
    parts.removeIf([](QDoubleSpinBox* part) { return !part->isVisible(); });
    ASSERT_FALSE(parts.isEmpty());
    QDoubleSpinBox* part = parts.constLast();

    QTest::mouseClick(part, Qt::LeftButton);
    ASSERT_TRUE(test::waitUntil([&] { return part->hasFocus(); }));
    part->selectAll();
    QTest::keyClicks(part, QStringLiteral("987654320.99"));
    EXPECT_DOUBLE_EQ(part->value(), 987'654'320.99);
    // Shown as the field shows it once the focus moves on: grouped, the widest form.
    QTest::keyClick(part, Qt::Key_Tab);
    QCoreApplication::processEvents();
    QLineEdit* line = part->findChild<QLineEdit*>();
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->text(), QStringLiteral("987,654,320.99"));
    const int textWidth = line->fontMetrics().horizontalAdvance(line->text());
    const QMargins margins = line->textMargins();
    EXPECT_LE(textWidth, line->contentsRect().width() - margins.left() - margins.right())
        << "the field is " << line->contentsRect().width() << " px wide for " << textWidth << " px of text";
    // And still inside the editor.
    EXPECT_TRUE(editor.rect().contains(QRect(part->mapTo(&editor, QPoint(0, 0)), part->size())));
}
