#pragma once

#include <QStringList>
#include <QWidget>

class QComboBox;
class QLabel;
class QPushButton;

namespace kv {

class AppStore;

// The bar shown while ledger rows are selected: the count, "Recategorize to", "Delete" and
// "Clear selection". It acts through signals; the page owns the selection.
class BulkBar : public QWidget
{
    Q_OBJECT

public:
    explicit BulkBar(AppStore& store, QWidget* parent = nullptr);

    // Shows the count; the page shows the bar while rows are selected.
    void setSelectedCount(int count);
    static QString placeholder();

signals:
    void recategorizeRequested(const QString& category);
    void deleteRequested();
    void clearRequested();

private:
    void refreshCategories();
    void onPicked();

    AppStore& m_store;
    QLabel* m_count;
    QComboBox* m_category;
    QPushButton* m_delete;
    QPushButton* m_clear;
    bool m_resetting = false;
    QStringList m_names; // the categories the picker offers
};

} // namespace kv
