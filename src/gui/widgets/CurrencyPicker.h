#pragma once

#include <QWidget>

class QComboBox;
class QLabel;

namespace kv {

// A picker over the 20 built-in currencies. A code outside the catalogue selects no row, and the
// value changes only when the user picks one. With a label it is a row of its own (the caption,
// then the picker at the row's end); without one it is just the picker, filling its place.
class CurrencyPicker : public QWidget
{
    Q_OBJECT

public:
    // `label` is the caption on the left, which names the picker for a screen reader; without one
    // the picker has no caption of its own (its owner names it).
    CurrencyPicker(const QString& label, const QString& code, QWidget* parent = nullptr);
    // `captionAbove` (made by the owner in its own style) goes above the picker, which it names.
    CurrencyPicker(QLabel* captionAbove, const QString& code, QWidget* parent = nullptr);

    // "USD — $ US Dollar"
    static QString rowText(const QString& code);

    QString code() const { return m_code; }
    void setCode(const QString& code);
    QComboBox* comboBox() const { return m_combo; }

signals:
    void codeChanged(const QString& code);

private:
    void fill();

    QString m_code;
    QComboBox* m_combo;
};

} // namespace kv
