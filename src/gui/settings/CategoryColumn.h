#pragma once

#include "core/model/Transaction.h"

#include <QStringList>
#include <QWidget>

class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace kv {

class AppStore;

// One kind's column of the category manager: its default names (each shown or hidden with the eye
// button; hiding is shared by both kinds), its custom names (each with a remove button) and the
// field that adds a custom name.
class CategoryColumn : public QWidget
{
    Q_OBJECT

public:
    CategoryColumn(AppStore& store, TxType type, QWidget* parent = nullptr);

    QLineEdit* addField() const { return m_field; }
    // Adds the field's text as a custom name when it is new to this kind; the field is emptied
    // unless it held only blanks.
    void add();

private:
    void refresh();
    void rebuild();
    QWidget* defaultRow(const QString& name, bool hidden);
    QWidget* customRow(const QString& name);

    AppStore& m_store;
    TxType m_type;
    QString m_title;
    QWidget* m_listBody;
    QVBoxLayout* m_list;
    QLineEdit* m_field;
    QPushButton* m_add;
    QStringList m_shownHidden;
    QStringList m_shownCustom;
    bool m_built = false;
};

} // namespace kv
