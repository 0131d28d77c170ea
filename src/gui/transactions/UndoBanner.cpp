#include "gui/transactions/UndoBanner.h"

#include "core/store/AppStore.h"
#include "gui/widgets/Announcements.h"
#include "gui/widgets/FitLabel.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Theme.h"
#include "gui/widgets/ToolTips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kv {

UndoBanner::UndoBanner(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("undoBanner"));
    // A screen reader reads out each new text as it appears, with the focus left where it was.
    a11y::presentAsNotification(this);
    Theme::setFillColor(this, Theme::withAlpha(Theme::warm(), 0.14));
    setFont(Theme::font(Theme::TextStyle::Callout));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Theme::spacing(Theme::Spacing::M), Theme::spacing(Theme::Spacing::S),
                            Theme::spacing(Theme::Spacing::M), Theme::spacing(Theme::Spacing::S));
    auto* icon = new IconLabel(QStringLiteral("trash"), 14, Theme::label(), this);
    row->addWidget(icon);
    // Elided rather than pushing its buttons away when the bulk bar shares the band.
    m_text = new FitLabel(QString(), this);
    m_text->setObjectName(QStringLiteral("undoBannerText"));
    m_text->setMinimumScale(1.0);
    row->addWidget(m_text, 1);
    m_undo = new QPushButton(QStringLiteral("Undo"), this);
    m_undo->setObjectName(QStringLiteral("undoBannerUndo"));
    row->addWidget(m_undo);
    m_close = new QPushButton(icons::icon(QStringLiteral("xmark")), QString(), this);
    m_close->setObjectName(QStringLiteral("undoBannerClose"));
    m_close->setFlat(true);
    m_close->setToolTip(QStringLiteral("Close"));
    m_close->setAccessibleName(QStringLiteral("Close"));
    row->addWidget(m_close);

    connect(m_undo, &QPushButton::clicked, this, [this] { m_store.notices().undoDelete(); });
    // Closing only hides the text: the deleted transactions can still be brought back later.
    connect(m_close, &QPushButton::clicked, this, [this] { m_store.notices().setUndoBanner(std::nullopt); });
    // Each notice is news, also one with the text already shown (a second deletion of as many).
    connect(&m_store.notices(), &LedgerNotices::undoBannerChanged, this, [this] { refresh(true); });
    refresh(false);
}

void UndoBanner::refresh(bool news)
{
    const std::optional<QString> text = m_store.notices().undoBanner();
    m_text->setText(text.value_or(QString()));
    // Elided beside the bulk bar in a narrow window; the whole text on hover and for the reader.
    tooltips::set(m_text, text.value_or(QString()));
    // A notice (the rules' count) has no deletion behind it to restore.
    m_undo->setVisible(m_store.notices().canUndoDelete());
    if (news && text)
        a11y::announce(this);
    else
        setVisible(text.has_value());
}

} // namespace kv
