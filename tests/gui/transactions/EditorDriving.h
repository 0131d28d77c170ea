#pragma once

// Drives the transaction editor's controls as a user does, each reached by its objectName: keys into
// its fields, clicks on its buttons, Space on its switches. What the form makes of an edit is the
// editor's own; these only make the gesture.
#include "ChildByName.h"
#include "MenuDriving.h"
#include "Typing.h"

#include "gui/widgets/Chip.h"
#include "gui/widgets/ContactField.h"
#include "gui/widgets/CurrencyPicker.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QTest>

namespace kv::test {

// A click on the named button (a push or tool button) at its middle. A disabled one takes no click.
inline void clickButton(QWidget* root, const char* name)
{
    QTest::mouseClick(child<QAbstractButton>(root, name), Qt::LeftButton);
    backInTheLoop();
}

// Space on the named switch, which toggles it as a click on its box or its text does.
inline void toggleSwitch(QWidget* root, const char* name)
{
    QTest::keyClick(child<QAbstractButton>(root, name), Qt::Key_Space);
    backInTheLoop();
}

// Replaces what a line edit holds: all selected and deleted, then `text` typed key by key (or, for
// a text with a tab, which no key types into a line, pasted as a user would paste it).
inline void replaceText(QLineEdit* edit, const QString& text)
{
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(edit, Qt::Key_Delete);
    if (text.contains(QLatin1Char('\t'))) {
        QApplication::clipboard()->setText(text);
        QTest::keyClick(edit, Qt::Key_V, Qt::ControlModifier);
    } else {
        QTest::keyClicks(edit, text);
    }
}

inline void typePayee(QWidget* editor, const QString& payee)
{
    replaceText(child<ContactField>(editor, "payeeField")->lineEdit(), payee);
}

inline void typeAmount(QWidget* editor, const QString& amount)
{
    typeInto(child<QDoubleSpinBox>(editor, "amountField"), amount);
}

// Up or Down on the currency picker until it shows `code`, each step a pick as the keys make it.
inline void pickCurrency(QWidget* editor, const QString& code)
{
    QComboBox* combo = child<CurrencyPicker>(editor, "currencyField")->comboBox();
    const int target = combo->findData(code);
    ASSERT_GE(target, 0) << code.toStdString();
    for (int step = 0; step <= combo->count() && combo->currentIndex() != target; ++step)
        QTest::keyClick(combo, combo->currentIndex() < target ? Qt::Key_Down : Qt::Key_Up);
    ASSERT_EQ(combo->currentIndex(), target);
}

// The split rows shown now, top to bottom (rows let go of are deleted first).
inline QList<QWidget*> splitRows(QWidget* editor)
{
    backInTheLoop();
    return child<QWidget>(editor, "splitSection")->findChildren<QWidget*>(QStringLiteral("splitRow"));
}

// Types `amount` into the part on row `row`.
inline void typeSplitAmount(QWidget* editor, int row, const QString& amount)
{
    const QList<QWidget*> rows = splitRows(editor);
    ASSERT_LT(row, rows.size());
    typeInto(child<QDoubleSpinBox>(rows.at(row), "splitAmount"), amount);
}

inline void removeSplitRow(QWidget* editor, int row)
{
    const QList<QWidget*> rows = splitRows(editor);
    ASSERT_LT(row, rows.size());
    clickButton(rows.at(row), "removeSplitButton");
}

// A click on the close mark of the first chip reading `text` in the chip row `rowName`
// ("tagChips", "companionChips").
inline void removeChip(QWidget* editor, const char* rowName, const QString& text)
{
    backInTheLoop();
    for (Chip* chip : child<QWidget>(editor, rowName)->findChildren<Chip*>()) {
        if (chip->text() == text) {
            clickButton(chip, "chipRemove");
            return;
        }
    }
    ADD_FAILURE() << "no chip reads " << text.toStdString();
}

} // namespace kv::test
