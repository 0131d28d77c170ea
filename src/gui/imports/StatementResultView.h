#pragma once

#include "core/ledgerio/ImportPipeline.h"

#include <QUuid>
#include <QWidget>

#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QTableView;

namespace kv {

class AppStore;
class StatementRowModel;

// The review of an analysed statement: the detected bank, the wallet to import into, the counts
// line, "Skip likely duplicates" and the rows, each editable before the import.
class StatementResultView : public QWidget
{
    Q_OBJECT

public:
    explicit StatementResultView(AppStore& store, QWidget* parent = nullptr);

    void setResult(const QString& bankGuess, QList<importpipeline::ImportRow> rows,
                   const std::optional<QUuid>& chosenAccount);
    void clearRows();

    std::optional<QUuid> chosenAccount() const;
    void setChosenAccount(const std::optional<QUuid>& id);
    bool skipDuplicates() const;
    void setSkipDuplicates(bool skip);

    StatementRowModel* model() const { return m_model; }

signals:
    void countsChanged();

private:
    void refreshCounts();
    void onClicked(const QModelIndex& index);

    AppStore& m_store;
    StatementRowModel* m_model;
    QLabel* m_bank;
    QComboBox* m_wallet;
    QLabel* m_counts;
    QCheckBox* m_skip;
    QTableView* m_table;
};

} // namespace kv
