#pragma once

#include "core/finance/Search.h"
#include "core/model/Section.h"

#include <QAbstractListModel>
#include <QDialog>

class QLineEdit;
class QListView;
class QPushButton;
class QStackedWidget;
class QTimer;

namespace kv {

class AppStore;
class EmptyHint;

// The hits of one search, for a virtualised list.
class SearchHitModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role
    {
        KindRole = Qt::UserRole + 1,
        SubtitleRole,
        SectionRole,
    };

    using QAbstractListModel::QAbstractListModel;
    void setHits(QList<SearchHit> hits);
    const QList<SearchHit>& hits() const { return m_hits; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    QList<SearchHit> m_hits;
};

// Searches the whole document and jumps to the page of a found record. The query starts empty
// every time the sheet opens; the hits follow the query and the document on every change.
class GlobalSearchView : public QDialog
{
    Q_OBJECT

public:
    static QString shortQueryHint();
    static QString noMatchText(const QString& query);
    // What a screen reader hears once typing pauses: "1 result", "12 results", or the no-match text.
    static QString countText(int hits);
    // How long typing pauses before the count is read out.
    static constexpr int kCountDelayMs = 500;

    explicit GlobalSearchView(AppStore& store, QWidget* parent = nullptr);

    QLineEdit* queryField() const { return m_query; }
    // Acts as a click on the row.
    void chooseRow(int row);

signals:
    // The user chose a hit; the presenter selects the section and closes the sheet.
    void goTo(kv::Section section);

private:
    void refresh();
    void sayCount();

    AppStore& m_store;
    QLineEdit* m_query;
    QPushButton* m_close;
    QStackedWidget* m_results;
    EmptyHint* m_hint;
    QListView* m_list;
    SearchHitModel* m_model;
    QTimer* m_countDelay;
};

} // namespace kv
