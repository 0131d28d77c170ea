#pragma once

#include <QGroupBox>
#include <QStringList>

class QPushButton;

namespace kv {

class AppStore;
class ChipRow;
class ContactField;

// The editor's "Who I was with" section: a chip per person, a name field that suggests contacts
// and "Add person", enabled while the field holds more than spaces. It shows the people it is
// given and asks for every change; the editor keeps the list and makes the contacts.
class PeopleSection : public QGroupBox
{
    Q_OBJECT

public:
    explicit PeopleSection(AppStore& store, QWidget* parent = nullptr);

    void showPeople(const QStringList& names);
    QString input() const;
    void clearInput();
    ContactField* field() const { return m_field; }

signals:
    void addRequested();
    void removeRequested(const QString& name);

private:
    ChipRow* m_chips;
    ContactField* m_field;
    QPushButton* m_add;
};

} // namespace kv
