#pragma once

#include "core/model/Contacts.h"

#include <QWidget>

class QKeyEvent;
class QLabel;
class QLineEdit;
class QVBoxLayout;

namespace kv {

class AppStore;

// A name field under its label that offers up to six matching contacts while it has the keyboard
// focus. The label is a real one, so it stays when text is typed. The list sits below the field
// in the layout (it pushes what follows down). Choosing a contact copies its name only. A contact
// is chosen by a click on its row, or with the arrow keys, which highlight a row, and Return;
// without a highlighted row Return goes where it would have gone.
class ContactField : public QWidget
{
    Q_OBJECT

public:
    static constexpr int kSuggestionLimit = 6;

    ContactField(AppStore& store, const QString& label, const QString& text = {}, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);
    QLineEdit* lineEdit() const { return m_edit; }
    QString label() const;
    // An empty label shows none.
    void setLabel(const QString& label);
    // How far below the widget's top the text field starts (under the label), for lining up
    // controls placed beside it.
    int fieldTop() const;

    bool suggestionListVisible() const;
    // Acts as a click on the row of that contact.
    void choose(const Contact& contact);
    // The row the arrow keys highlighted, counted from the top of the list; -1 for none.
    int currentSuggestion() const;

signals:
    void textChanged(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class SuggestionRow;

    QList<Contact> suggestions() const;
    void setCurrentSuggestion(int index);
    void keepKeysFirst();
    bool handleKey(const QKeyEvent* key);
    void setShowSuggestions(bool show);
    void rebuildList();

    AppStore& m_store;
    QLabel* m_label;
    QLineEdit* m_edit;
    QWidget* m_list;
    QVBoxLayout* m_listLayout;
    bool m_showSuggestions = false;
    bool m_focused = false;
    QList<Contact> m_shown;
    QList<SuggestionRow*> m_rows; // as shown; old rows are hidden and deleted later
};

} // namespace kv
