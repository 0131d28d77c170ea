#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace kv {

// Title row of a panel: a headline title, an optional caption below it, and a trailing widget.
class SectionHeader : public QWidget
{
    Q_OBJECT

public:
    explicit SectionHeader(const QString& title, const std::optional<QString>& subtitle = std::nullopt,
                           QWidget* trailing = nullptr, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);

private:
    QLabel* m_title;
    QWidget* m_trailing;
};

} // namespace kv
