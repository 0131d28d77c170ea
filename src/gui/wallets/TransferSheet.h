#pragma once

#include "gui/widgets/SheetDialog.h"

#include <QDateTime>
#include <QUuid>

#include <optional>

class QComboBox;
class QLineEdit;

namespace kv {

class AppStore;
class CalendarPickerField;
class MoneyField;

// Moves money from one active wallet to another: one transfer transaction through the store, its
// amount in the source wallet's currency as typed. "From" starts on the first active wallet and
// "To" on the second; "Transfer" waits for two different wallets and an amount above 0.
class TransferSheet : public SheetDialog
{
    Q_OBJECT

public:
    explicit TransferSheet(AppStore& store, QWidget* parent = nullptr);

    static constexpr int kWidth = 420;
    static constexpr int kHeight = 360;

    std::optional<QUuid> fromId() const;
    std::optional<QUuid> toId() const;

private:
    QComboBox* walletPicker(const QString& title, const QString& objectName);
    void refresh();
    void transfer();

    AppStore& m_store;
    QComboBox* m_from;
    QComboBox* m_to;
    MoneyField* m_amount;
    CalendarPickerField* m_date;
    QLineEdit* m_note;
};

} // namespace kv
