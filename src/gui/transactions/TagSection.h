#pragma once

#include <QGroupBox>
#include <QStringList>

class QLineEdit;
class QPushButton;

namespace kv {

class ChipRow;

// The editor's "Tags" section: a chip per tag ("#" and the tag), the tag field and "Add", enabled
// while the field holds more than spaces. It shows the tags it is given and asks for every change;
// the editor keeps the list.
class TagSection : public QGroupBox
{
    Q_OBJECT

public:
    explicit TagSection(QWidget* parent = nullptr);

    void showTags(const QStringList& tags);
    QString input() const;
    void clearInput();
    QLineEdit* field() const { return m_field; }

signals:
    void addRequested();
    void removeRequested(const QString& tag);

private:
    ChipRow* m_chips;
    QLineEdit* m_field;
    QPushButton* m_add;
};

} // namespace kv
