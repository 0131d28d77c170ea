#include "gui/widgets/SheetDialog.h"

#include "gui/widgets/Divider.h"

#include "gui/widgets/LayoutTabOrder.h"

#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/ErrorLine.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/ReturnRouter.h"
#include "gui/widgets/ScrollingPart.h"
#include "gui/widgets/Theme.h"
#include "gui/widgets/WorkingButton.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

namespace kv {
namespace {

constexpr int kSymbolSize = 16;

int edge()
{
    return Theme::spacing(Theme::Spacing::XL);
}

// A control that takes typing or a choice, as opposed to a button that acts.
bool isField(const QWidget* widget)
{
    if (const auto* line = qobject_cast<const QLineEdit*>(widget))
        return !line->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(widget))
        return !text->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(widget))
        return !plain->isReadOnly();
    if (const auto* spin = qobject_cast<const QAbstractSpinBox*>(widget))
        return !spin->isReadOnly();
    return qobject_cast<const QComboBox*>(widget) != nullptr;
}

// A primary that keeps the keyboard while the sheet's work runs (the one the sheet makes is one).
void markWorking(QPushButton* button, bool working)
{
    if (auto* keeping = qobject_cast<WorkingButton*>(button))
        keeping->setWorking(working);
}

} // namespace

SheetDialog::SheetDialog(const QString& heading, const QString& primaryText, QWidget* parent)
    : QDialog(parent)
    , m_symbol(new IconLabel(this))
    , m_heading(Labels::heading(heading, this))
    , m_headingRow(new QHBoxLayout)
    , m_headingRule(new Divider(Qt::Horizontal, this))
    , m_headingLead(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum))
    , m_body(new QWidget(this))
    , m_bodyLayout(new QVBoxLayout(m_body))
    , m_error(new ErrorLine(this))
    , m_footer(new QHBoxLayout)
    , m_cancel(new QPushButton(QStringLiteral("Cancel"), this))
    , m_busyIndicator(new BusyIndicator(this))
    , m_primary(new WorkingButton(primaryText, this))
    , m_router(new ReturnRouter(this))
{
    LayoutTabOrder::install(this);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(heading);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, edge(), 0, edge());
    column->setSpacing(Theme::spacing(Theme::Spacing::M));

    m_headingRow->setContentsMargins(edge(), 0, edge(), 0);
    m_headingRow->setSpacing(Theme::spacing(Theme::Spacing::S));
    // Two equal springs centre the heading; setHeadingAlignment can fold the leading one.
    m_headingRow->addSpacerItem(m_headingLead);
    m_symbol->setObjectName(QStringLiteral("sheetSymbol"));
    m_symbol->hide();
    m_headingRow->addWidget(m_symbol);
    m_heading->setObjectName(QStringLiteral("sheetHeading"));
    m_headingRow->addWidget(m_heading);
    m_headingRow->addSpacerItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addLayout(m_headingRow);
    // A sheet whose "Done" sits beside its title parts the title's row from what it shows with a
    // hairline across the whole sheet; it shows with Done there (movePrimaryToHeading).
    m_headingRule->setObjectName(QStringLiteral("sheetHeadingRule"));
    m_headingRule->hide();
    column->addWidget(m_headingRule);

    m_body->setObjectName(QStringLiteral("sheetBody"));
    m_bodyLayout->setContentsMargins(edge(), 0, edge(), 0);
    m_bodyLayout->setSpacing(Theme::spacing(Theme::Spacing::M));
    column->addWidget(m_body, 1);

    auto* errorRow = new QHBoxLayout;
    errorRow->setContentsMargins(edge(), 0, edge(), 0);
    errorRow->addWidget(m_error);
    column->addLayout(errorRow);

    m_footer->setContentsMargins(edge(), 0, edge(), 0);
    m_footer->setSpacing(Theme::spacing(Theme::Spacing::S));
    m_cancel->setObjectName(QStringLiteral("cancelButton"));
    m_cancel->setAutoDefault(false);
    m_footer->addWidget(m_cancel);
    m_footer->addStretch(1);
    m_footer->addWidget(m_busyIndicator, 0, Qt::AlignVCenter);
    m_primary->setObjectName(QStringLiteral("primaryButton"));
    m_primary->setAutoDefault(false);
    m_primary->setDefault(true);
    m_footer->addWidget(m_primary);
    column->addLayout(m_footer);

    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_router->setDefaultButton(m_primary);
}

SheetDialog::~SheetDialog() = default;

QScrollArea* SheetDialog::addScrollingBody(QWidget* content, const QString& scrollName, int stretch)
{
    QScrollArea* scroll = makeScrollingPart(content, scrollName, m_body);
    m_bodyLayout->addWidget(scroll, stretch);
    return scroll;
}

QString SheetDialog::heading() const
{
    return m_heading->text();
}

void SheetDialog::setHeading(const QString& heading)
{
    m_heading->setText(heading);
    setWindowTitle(heading);
}

void SheetDialog::setHeadingSymbol(const QString& symbol)
{
    m_symbol->setVisible(!symbol.isEmpty());
    if (!symbol.isEmpty())
        m_symbol->setIcon(symbol, kSymbolSize, Theme::brand());
}

void SheetDialog::setHeadingAlignment(Qt::Alignment alignment)
{
    // Centred: room on both sides; leading: room after the heading only.
    const bool centred = alignment.testFlag(Qt::AlignHCenter);
    m_headingLead->changeSize(0, 0, centred ? QSizePolicy::Expanding : QSizePolicy::Fixed, QSizePolicy::Minimum);
    m_heading->setAlignment((alignment & Qt::AlignHorizontal_Mask) | Qt::AlignVCenter);
    m_headingRow->invalidate();
}

void SheetDialog::setPrimaryText(const QString& text)
{
    m_primary->setText(text);
}

void SheetDialog::setPrimaryEnabled(bool enabled)
{
    m_primaryEnabled = enabled;
    applyPrimaryState();
}

void SheetDialog::setPrimaryButton(QPushButton* button)
{
    if (!button || button == m_primary)
        return;
    m_primary->setDefault(false);
    // The former primary is left as its owner set it; only busy lets go of it.
    if (m_busy) {
        markWorking(m_primary, false);
        m_primary->setEnabled(m_primaryEnabled);
        markWorking(button, true);
    }
    m_primary = button;
    m_primaryEnabled = button->isEnabled();
    button->setAutoDefault(false);
    button->setDefault(true);
    m_router->setDefaultButton(button);
    applyPrimaryState();
}

void SheetDialog::addHeadingWidget(QWidget* widget)
{
    m_headingRow->addWidget(widget, 0, Qt::AlignTop);
}

void SheetDialog::moveCancelToHeading()
{
    if (m_footer->indexOf(m_cancel) < 0)
        return;
    m_footer->removeWidget(m_cancel);
    m_headingRow->addWidget(m_cancel, 0, Qt::AlignVCenter);
}

void SheetDialog::movePrimaryToHeading()
{
    if (m_footer->indexOf(m_primary) < 0)
        return;
    m_footer->removeWidget(m_primary);
    m_headingRow->addWidget(m_primary, 0, Qt::AlignVCenter);
    m_headingRule->show();
}

void SheetDialog::addFooterWidget(QWidget* widget, FooterSide side)
{
    // The footer's leading end: the widgets put before Cancel, Cancel (unless it sits in the
    // heading's row), then the leading ones.
    const int leadingStart = m_beforeCancelCount + (m_footer->indexOf(m_cancel) >= 0 ? 1 : 0);
    switch (side) {
    case FooterSide::BeforeCancel:
        // After the ones added before it, still ahead of Cancel.
        m_footer->insertWidget(m_beforeCancelCount++, widget);
        if (auto* button = qobject_cast<QPushButton*>(widget))
            button->setAutoDefault(false);
        return;
    case FooterSide::Leading:
        // After Cancel and the leading widgets added before.
        m_footer->insertWidget(leadingStart + m_leadingCount++, widget);
        return;
    case FooterSide::Trailing:
        break;
    }
    m_footer->insertWidget(m_footer->indexOf(m_primary), widget);
    if (auto* button = qobject_cast<QPushButton*>(widget))
        button->setAutoDefault(false);
}

void SheetDialog::setError(const QString& message)
{
    m_error->setMessage(message);
}

QString SheetDialog::error() const
{
    return m_error->message();
}

void SheetDialog::setBusy(bool busy)
{
    // Pressed to start the work, the primary keeps the keyboard while it is off for it.
    markWorking(m_primary, busy);
    m_busy = busy;
    m_busyIndicator->setRunning(busy);
    applyPrimaryState();
}

void SheetDialog::setInitialFocus(QWidget* field)
{
    m_initialFocus = field;
}

void SheetDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Left to Qt, a window without a focused control gives the keyboard to the first control in
    // its focus chain: a footer button (made with the frame, before the body) or a scroll area or
    // type button the body made first. A field the sheet names wins; else a control of the body
    // the sheet focused itself stays.
    QWidget* current = focusWidget();
    QWidget* target = nullptr;
    if (m_initialFocus && m_initialFocus->isVisibleTo(this) && m_initialFocus->isEnabled())
        target = m_initialFocus;
    else if (!current || !m_body->isAncestorOf(current))
        target = initialFocus();
    if (target && target != current)
        target->setFocus(Qt::OtherFocusReason);
}

QWidget* SheetDialog::initialFocus() const
{
    QWidget* firstControl = nullptr;
    for (QWidget* control : LayoutTabOrder::controls(m_body)) {
        if (!control->isVisibleTo(this) || !control->isEnabled())
            continue;
        if (isField(control))
            return control;
        if (!firstControl)
            firstControl = control;
    }
    // A body of buttons or a list only: its first control, still never the footer.
    return firstControl;
}

void SheetDialog::claimReturn(QWidget* field, std::function<void()> action)
{
    m_router->claim(field, std::move(action));
}

void SheetDialog::applyPrimaryState()
{
    m_primary->setEnabled(m_primaryEnabled && !m_busy);
}

} // namespace kv
