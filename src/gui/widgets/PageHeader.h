#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace kv {

// The title row every page starts with: the title in the theme's title type, an optional subtitle
// under it, and on the right the page's actions (buttons, menus) in the order they are added. Its
// title label is named "pageTitle" for tests and screen readers.
class PageHeader : public QWidget
{
    Q_OBJECT

public:
    explicit PageHeader(const QString& title, QWidget* parent = nullptr);

    QString title() const;
    void setTitle(const QString& title);
    // An empty subtitle hides its line.
    void setSubtitle(const QString& subtitle);

    // Places a widget right after the title (and after those placed before), such as a filter chip
    // that needs room at any window width; the header takes it over.
    void addTitleWidget(QWidget* widget);
    // Appends a widget to the actions at the right end; the header takes it over.
    void addActionWidget(QWidget* action);

protected:
    void showEvent(QShowEvent* event) override;

private:
    QLabel* m_title;
    QLabel* m_subtitle;
    QHBoxLayout* m_row;
    QHBoxLayout* m_actions;
    int m_titleWidgets = 0;
};

} // namespace kv
