#pragma once

#include <QWidget>

class QLabel;

namespace kv {

class IconLabel;

// What a list or chart shows when it has nothing: a tray symbol above a centred text.
class EmptyHint : public QWidget
{
    Q_OBJECT

public:
    explicit EmptyHint(const QString& text, QWidget* parent = nullptr);

    QString text() const;
    void setText(const QString& text);

private:
    IconLabel* m_icon;
    QLabel* m_text;
};

} // namespace kv
