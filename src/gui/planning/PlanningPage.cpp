/*
 * Base page for the planning sections: a framed page with a header and a stack that shows either
 * an empty hint or a scrolling column of rows. A document change that touches the page's parts,
 * and that canAlter allows, triggers refresh, which redraws the rows and shows the scroll area
 * only when redraw reports at least one row. addAction puts further buttons into the page header.
 */
#include "gui/planning/PlanningPage.h"

#include "core/store/AppStore.h"
#include "gui/planning/PlanningRow.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/PageFrame.h"
#include "gui/widgets/PageHeader.h"
#include "gui/widgets/PageScroll.h"
#include "gui/widgets/Theme.h"

#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kv {

PlanningPage::PlanningPage(AppStore& store, const QString& title, const QString& emptyText, DocumentChange::Parts parts,
                           QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_header(nullptr)
    , m_stack(new QStackedWidget(this))
    , m_empty(new EmptyHint(emptyText, m_stack))
    , m_scroll(new QScrollArea(m_stack))
    , m_rows(new RowColumn)
    , m_parts(parts)
{
    auto* frame = new PageFrame(this, title);
    // m_header starts null in the initialiser list and is taken from the frame here, before
    // addAction can use it.
    m_header = frame->header();
    frame->addFullWidth(m_stack, 1);

    m_empty->setObjectName(QStringLiteral("emptyHint"));
    m_stack->addWidget(m_empty);
    setUpPageScroll(m_scroll, QStringLiteral("planningScroll"));
    auto* holder = new QWidget;
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setContentsMargins(PageFrame::contentMargins());
    holderLayout->addWidget(m_rows);
    holderLayout->addStretch(1);
    m_scroll->setWidget(holder);
    m_rows->follow(m_scroll);
    m_stack->addWidget(m_scroll);

    // The constructor draws nothing; only a change touching m_parts that canAlter allows calls
    // refresh.
    connect(&store, &AppStore::documentChanged, this, [this](const DocumentChange& change) {
        if (change.touches(m_parts) && canAlter(change))
            refresh();
    });
}

// By default every change that touches the page's parts is allowed.
bool PlanningPage::canAlter(const DocumentChange&) const
{
    return true;
}

void PlanningPage::refresh()
{
    const bool any = redraw();
    // The cast gives both branches one type; without it the scroll area and the empty hint have no
    // common pointer type.
    m_stack->setCurrentWidget(any ? static_cast<QWidget*>(m_scroll) : m_empty);
}

QPushButton* PlanningPage::addAction(const QString& symbol, const QString& text, const QString& objectName,
                                     const QString& help)
{
    auto* button = new QPushButton(icons::icon(symbol), text, m_header);
    button->setObjectName(objectName);
    // A tooltip is set only when help text is given.
    if (!help.isEmpty())
        button->setToolTip(help);
    m_header->addActionWidget(button);
    return button;
}

} // namespace kv
