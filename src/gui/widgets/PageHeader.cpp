#include "gui/widgets/PageHeader.h"

#include "gui/widgets/Accessibility.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/LayoutTabOrder.h"
#include "gui/widgets/PageFrame.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kv {

PageHeader::PageHeader(const QString& title, QWidget* parent)
    : QWidget(parent)
    , m_title(Labels::title(title, this))
    , m_subtitle(Labels::secondary(QString(), Theme::TextStyle::Subheadline, this))
    , m_row(new QHBoxLayout(this))
    , m_actions(new QHBoxLayout)
{
    setObjectName(QStringLiteral("pageHeader"));
    // A group named by the page: a name on a widget of no role is never said.
    a11y::setRole(this, QAccessible::Grouping);
    setAccessibleName(title);
    QHBoxLayout* row = m_row;
    row->setContentsMargins(PageFrame::headerMargins());
    row->setSpacing(Theme::spacing(Theme::Spacing::S));

    auto* texts = new QVBoxLayout;
    texts->setSpacing(Theme::spacing(Theme::Spacing::XXS));
    m_title->setObjectName(QStringLiteral("pageTitle"));
    texts->addWidget(m_title);
    m_subtitle->setObjectName(QStringLiteral("pageSubtitle"));
    m_subtitle->hide();
    texts->addWidget(m_subtitle);
    row->addLayout(texts);
    row->addStretch(1);

    m_actions->setObjectName(QStringLiteral("pageActions"));
    m_actions->setSpacing(Theme::spacing(Theme::Spacing::S));
    row->addLayout(m_actions);
}

void PageHeader::showEvent(QShowEvent* event)
{
    // The page's buttons are added to the header after the page is built; the window orders its
    // Tab stops by layout, so they come before the page beneath them.
    LayoutTabOrder::install(window());
    QWidget::showEvent(event);
}

QString PageHeader::title() const
{
    return m_title->text();
}

void PageHeader::setTitle(const QString& title)
{
    m_title->setText(title);
    setAccessibleName(title);
}

void PageHeader::setSubtitle(const QString& subtitle)
{
    m_subtitle->setText(subtitle);
    m_subtitle->setVisible(!subtitle.isEmpty());
}

void PageHeader::addTitleWidget(QWidget* widget)
{
    // After the title column, before the stretch that pushes the actions to the right.
    m_row->insertWidget(1 + m_titleWidgets++, widget, 0, Qt::AlignVCenter);
}

void PageHeader::addActionWidget(QWidget* action)
{
    m_actions->addWidget(action);
}

} // namespace kv
