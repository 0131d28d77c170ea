#pragma once

#include <QWidget>

class QToolButton;

namespace kv {

class AppStore;
class ContactField;
class MerchantLogo;

// The editor's payee row: the merchant's logo, which is the button that opens the logo sheet, beside
// the name field that suggests contacts. The logo falls back to an emoji (the category's, or the
// transfer mark); the button works while the payee is not blank.
class PayeeRow : public QWidget
{
    Q_OBJECT

public:
    PayeeRow(AppStore& store, const QString& payee, const QString& emoji, QWidget* parent = nullptr);

    ContactField* field() const { return m_field; }
    // Shows `payee` under `label` with its logo; edits the user makes emit payeeEdited, this does not.
    void showPayee(const QString& payee, const QString& label, const QString& emoji);

signals:
    void payeeEdited(const QString& payee);
    void logoRequested();

private:
    AppStore& m_store;
    QToolButton* m_logoButton;
    MerchantLogo* m_logo;
    ContactField* m_field;
    bool m_showing = false;
};

} // namespace kv
