#include "gui/planning/recurring/RecurringRow.h"

#include "gui/widgets/Accessibility.h"
#include "gui/widgets/CategoryBadge.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Theme.h"

#include <QCheckBox>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace kv {

RecurringRow::RecurringRow(QWidget* parent)
    : PlanningRow(parent)
    , m_switch(new QCheckBox(this))
    , m_badge(new CategoryBadge(QString(), 30, this))
    , m_name(Labels::oneLine(QString(), Theme::TextStyle::Body, QColor(), this))
    , m_detail(Labels::oneLine(QString(), Theme::TextStyle::Caption, Theme::secondaryLabel(), this))
    , m_amount(Labels::oneLine(QString(), Theme::TextStyle::Body, QColor(), this))
    , m_share(Labels::oneLine(QString(), Theme::TextStyle::Caption2, Theme::tertiaryLabel(), this))
{
    setObjectName(QStringLiteral("recurringRow"));
    m_switch->setObjectName(QStringLiteral("enabledSwitch"));
    m_switch->setAccessibleDescription(QStringLiteral("Post this item when it is due"));
    m_name->setObjectName(QStringLiteral("recurringName"));
    m_detail->setObjectName(QStringLiteral("recurringDetail"));
    m_amount->setObjectName(QStringLiteral("recurringAmount"));
    m_share->setObjectName(QStringLiteral("recurringShare"));
    QFont nameFont = Theme::font(Theme::TextStyle::Body);
    nameFont.setWeight(QFont::Medium);
    m_name->setFont(nameFont);
    // The name and its details give way to the amount, which never loses a digit.
    Labels::elideToFit(m_name);
    Labels::elideToFit(m_detail);
    QFont amountFont = Theme::font(14, QFont::DemiBold);
    m_amount->setFont(amountFont);
    m_amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_share->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    auto* line = new QHBoxLayout(this);
    line->setContentsMargins(Theme::spacing(Theme::Spacing::S), 4, Theme::spacing(Theme::Spacing::M), 4);
    line->setSpacing(Theme::spacing(Theme::Spacing::S));
    line->addWidget(m_switch);
    line->addWidget(m_badge);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    texts->addWidget(m_name);
    texts->addWidget(m_detail);
    line->addLayout(texts, 1);
    auto* figures = new QVBoxLayout;
    figures->setSpacing(1);
    figures->addWidget(m_amount);
    figures->addWidget(m_share);
    line->addLayout(figures);

    connect(m_switch, &QCheckBox::clicked, this, &RecurringRow::enabledToggled);
}

void RecurringRow::setContent(const Content& content, const Source& source)
{
    draw(content);
    m_source = source;
}

void RecurringRow::setContent(const Content& content)
{
    draw(content);
    m_source.reset();
}

void RecurringRow::draw(const Content& content)
{
    if (m_content == content)
        return;
    m_content = content;
    const RecurringRule& r = content.rule;
    m_switch->setChecked(r.enabled);
    m_switch->setAccessibleName(r.name);
    m_badge->setCategory(r.category);
    m_name->setText(r.name);
    m_detail->setText(content.detail);
    m_amount->setText(content.amount);
    // A new palette is worked out and handed down only when the colour changes.
    const QColor amountColour = r.type == TxType::Income ? Theme::positive() : Theme::label();
    if (!m_amount->testAttribute(Qt::WA_SetPalette) || m_amount->palette().color(QPalette::WindowText) != amountColour)
        Theme::setTextColor(m_amount, amountColour);
    m_share->setText(content.share.value_or(QString()));
    m_share->setVisible(content.share.has_value());
    if (r.enabled) {
        setGraphicsEffect(nullptr); // deletes the effect
        m_dim = nullptr;
    } else if (!m_dim) {
        m_dim = new QGraphicsOpacityEffect(this);
        m_dim->setOpacity(0.5);
        setGraphicsEffect(m_dim);
    }
    // The amount's sign is a character of its own; "Income" or "Expense" says it in words as well,
    // as the amount's caption. Its schedule and share are labels of their own, read after its name;
    // the description says only what the dimmed row shows, and no figure or schedule again.
    a11y::readWithCaption(m_amount, toString(r.type) + QStringLiteral(" amount"));
    setAccessibleName(r.name);
    setAccessibleDescription(r.enabled ? QString() : QStringLiteral("Off"));
}

} // namespace kv
