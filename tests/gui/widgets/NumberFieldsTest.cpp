// The money field in its signed form and the decimal field: locale text, grouping, their fraction
// digits, and nothing that is not a finite number.
#include "EventLoop.h"
#include "ScopedZone.h"
#include "Typing.h"

#include "gui/widgets/DecimalField.h"
#include "gui/widgets/MoneyField.h"

#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>

#include <gtest/gtest.h>

#include <cmath>

using namespace kv;

TEST(NumberFields, DecimalFieldShowsAsManyDigitsAsTheNumberNeeds)
{
    // The US locale holds for this scope, giving "," grouping and "." decimals.
    const test::ScopedLocale us;
    DecimalField field;
    const QList<std::pair<double, QString>> table = {
        {2, "2"},
        {0.5, "0.5"},
        {1500, "1,500"},
        {-3.25, "-3.25"},
        {0.00012345, "0.00012345"},
        {1234567.5, "1,234,567.5"},
    };
    // Each value shows only the digits it needs, with thousands grouped, and reads back unchanged.
    for (const auto& [value, text] : table) {
        field.setValue(value);
        EXPECT_EQ(field.text(), text);
        EXPECT_DOUBLE_EQ(field.value(), value);
    }
}

TEST(NumberFields, TypedTextIsReadInTheLocale)
{
    const test::ScopedLocale us;
    DecimalField decimal;
    // Typing the grouped text "1,500.25" is read with the locale's separators.
    test::typeInto(&decimal, QStringLiteral("1,500.25"));
    EXPECT_DOUBLE_EQ(decimal.value(), 1500.25);
    MoneyField money;
    money.setSigned(true);
    test::typeInto(&money, QStringLiteral("-750.5"));
    EXPECT_DOUBLE_EQ(money.value(), -750.5);
    // A money field shows two fraction digits, so "-750.5" becomes "-750.50".
    EXPECT_EQ(money.text(), QStringLiteral("-750.50"));
    MoneyField unsignedMoney;
    test::typeInto(&unsignedMoney, QStringLiteral("-5"));
    // Without setSigned, a typed minus sign cannot make the value negative.
    EXPECT_GE(unsignedMoney.value(), 0);
}

TEST(NumberFields, RefuseNonFiniteText)
{
    const test::ScopedLocale us;
    MoneyField money;
    money.setSigned(true);
    DecimalField decimal;
    for (QDoubleSpinBox* field : {static_cast<QDoubleSpinBox*>(&money), static_cast<QDoubleSpinBox*>(&decimal)}) {
        for (const QString& text : {QStringLiteral("inf"), QStringLiteral("nan"), QStringLiteral("-inf"),
                                    QStringLiteral("1e400"), QStringLiteral("1E5")}) {
            // Each text starts from 42, so a text that is refused leaves 42.
            field->setValue(42);
            test::typeInto(field, text);
            EXPECT_TRUE(std::isfinite(field->value())) << text.toStdString();
            // No letter gets in: text of letters alone leaves the value, digits around them stay.
            const double expected = text == QStringLiteral("1e400") ? 1400 : text == QStringLiteral("1E5") ? 15 : 42;
            EXPECT_DOUBLE_EQ(field->value(), expected) << text.toStdString();
        }
        // The largest value either way stays finite.
        test::typeInto(field, QStringLiteral("99999999999999999999"));
        EXPECT_TRUE(std::isfinite(field->value()));
        EXPECT_LE(std::abs(field->value()), 1e12);
    }
}
