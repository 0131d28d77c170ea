#pragma once

#include <QWidget>

class QComboBox;

namespace kv {

// A picker over the 20 built-in currencies. A code outside the catalogue selects no row, and the
// value changes only when the user picks one. With a label it is a row of its own (the caption,
// then the picker at the row's end); without one it is just the picker, filling its place.
class CurrencyPicker : public QWidget
{
    Q_OBJECT

public:
    CurrencyPicker(const QString& label, const QString& code, QWidget* parent = nullptr);

    // "USD — $ US Dollar"
    static QString rowText(const QString& code);

    QString code() const { return m_code; }
    void setCode(const QString& code);
    QComboBox* comboBox() const { return m_combo; }

signals:
    void codeChanged(const QString& code);

private:
    QString m_code;
    QComboBox* m_combo;
};

} // namespace kv
