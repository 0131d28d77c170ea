/*
 * Formats a double as money text by rounding the digit characters of its shortest decimal string
 * rather than the binary value. The fraction is cut to two digits, half to even, and any carry
 * from that rounding runs into the integer part through incrementDigits. The integer part is then
 * grouped with the default locale's separator and joined to its decimal point, with the sign and
 * symbol put in front. grouped leaves digit strings of up to 18 digits to QLocale and splits
 * longer ones into threes itself.
 */
#include "store/MoneyText.h"

#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace kv::moneytext {

namespace {

// Adds one unit in the last place of a string of decimal digits.
void incrementDigits(QString& digits)
{
    // Walks from the right, turning each 9 into 0 until a digit can be raised, so "1299" becomes
    // "1300"; an all-nines string such as "999" ends as "000" and gets a leading 1, giving "1000".
    for (qsizetype i = digits.size() - 1; i >= 0; --i) {
        if (digits[i] != QLatin1Char('9')) {
            digits[i] = QChar(digits[i].unicode() + 1);
            return;
        }
        digits[i] = QLatin1Char('0');
    }
    digits.prepend(QLatin1Char('1'));
}

QString grouped(const QString& integer, const QLocale& locale)
{
    bool ok = false;
    const qulonglong n = integer.toULongLong(&ok);
    // Up to 18 digits always fit a qulonglong and go through QLocale; longer strings, which
    // toULongLong may not hold, are grouped by hand below.
    if (ok && integer.size() <= 18)
        return locale.toString(n);
    QString out;
    const QString sep = locale.groupSeparator();
    for (qsizetype i = 0; i < integer.size(); ++i) {
        // A separator goes before each digit whose count of digits still to come is a multiple of
        // three: "1234567" gets one before index 1 and index 4, giving 1,234,567.
        if (i > 0 && (integer.size() - i) % 3 == 0)
            out += sep;
        out += integer[i];
    }
    return out;
}

} // namespace

QString format(double value, const QString& symbol)
{
    const double magnitude = std::fabs(value);
    QString text;
    // Infinity and NaN skip the rounding and grouping and print as printf's %.2f does.
    if (!std::isfinite(magnitude)) {
        text = QString::asprintf("%.2f", magnitude);
    } else {
        // The shortest decimal form is what the user typed or the service sent; round that, not the binary value.
        const QString shortest = QString::number(magnitude, 'f', QLocale::FloatingPointShortest);
        const qsizetype dot = shortest.indexOf(QLatin1Char('.'));
        QString integer = dot < 0 ? shortest : shortest.left(dot);
        QString fraction = dot < 0 ? QString() : shortest.mid(dot + 1);
        if (fraction.size() > 2) {
            const QString rest = fraction.mid(2);
            fraction.truncate(2);
            // The dropped digits are above half when the first is over 5, or is 5 followed by any
            // nonzero digit; "5" alone or "500" is an exact tie.
            const bool aboveHalf =
                rest[0] > QLatin1Char('5') ||
                (rest[0] == QLatin1Char('5') && rest.mid(1).contains(QRegularExpression(QStringLiteral("[1-9]"))));
            const bool tie = rest[0] == QLatin1Char('5') && !aboveHalf;
            // Worked ties: 2.345 keeps "34" because 4 is even, giving 2.34; 2.355 has odd 5 and
            // rounds up to 2.36.
            const bool lastOdd = (fraction[1].unicode() - '0') % 2 == 1;
            if (aboveHalf || (tie && lastOdd)) {
                // Joining the parts lets the carry cross the point: 9.995 gives "999", raised to
                // "1000", so integer "10" and fraction "00".
                QString digits = integer + fraction;
                incrementDigits(digits);
                integer = digits.left(digits.size() - 2);
                fraction = digits.right(2);
            }
        }
        while (fraction.size() < 2)
            fraction += QLatin1Char('0');
        QLocale locale;
        // Clearing OmitGroupSeparator makes sure the default locale's toString inserts group
        // separators.
        locale.setNumberOptions(locale.numberOptions() & ~QLocale::OmitGroupSeparator);
        text = grouped(integer, locale) + locale.decimalPoint() + fraction;
    }
    // The minus comes from the unrounded value, so -0.001 prints as "-" plus the symbol plus
    // "0.00".
    return (value < 0 ? QStringLiteral("-") : QString()) + symbol + text;
}

} // namespace kv::moneytext
