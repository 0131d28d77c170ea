#include "gui/shell/ReadOnlyLine.h"

#include "core/store/AppStore.h"
#include "core/store/InstanceLock.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>

namespace kv {

ReadOnlyLine::ReadOnlyLine(const AppStore& store, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("readOnlyLine"));
    // A band in the theme's warning tint, as the window's other standing notices are.
    Theme::setFillColor(this, Theme::withAlpha(Theme::orange(), 0.14));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(Theme::spacing(Theme::Spacing::M), Theme::spacing(Theme::Spacing::S),
                            Theme::spacing(Theme::Spacing::M), Theme::spacing(Theme::Spacing::S));
    row->setSpacing(Theme::spacing(Theme::Spacing::S));
    row->addWidget(new IconLabel(QStringLiteral("lock.fill"), 14, Theme::orange(), this), 0, Qt::AlignTop);

    const InstanceLock* lock = store.saves().instanceLock();
    const QString note = lock && !store.saves().ownsInstance() ? lock->readOnlyNote() : QString();
    // Plain text: the folder's path and the system's reason come from outside. A label a screen
    // reader reaches in the window's tree, with its whole text, however narrow the window.
    m_text = Labels::body(note, this);
    m_text->setObjectName(QStringLiteral("readOnlyLineText"));
    m_text->setWordWrap(true);
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_text->setAccessibleDescription(QStringLiteral("Read-only"));
    row->addWidget(m_text, 1);

    setVisible(!note.isEmpty());
}

QString ReadOnlyLine::text() const
{
    return m_text->text();
}

} // namespace kv
