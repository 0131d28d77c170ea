/*
 * Builds the editor's payee row and keeps it in step with the shown payee. The logo lives inside
 * the tool button's own layout, so the button is what the user clicks and the logo only draws.
 * showPayee sets the field while `m_showing` is raised, so the textChanged handler emits
 * payeeEdited for the user's typing only. When the fallback emoji changes, a new logo replaces the
 * old one, because the emoji is fixed when a logo is made.
 */
#include "gui/transactions/PayeeRow.h"

#include "core/model/TextTrim.h"
#include "core/store/AppStore.h"
#include "gui/widgets/ContactField.h"
#include "gui/widgets/MerchantLogo.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int kLogoSize = 28;

MerchantLogo* makeLogo(AppStore& store, const QString& payee, const QString& emoji, QWidget* parent)
{
    auto* logo = new MerchantLogo(store, LogoTarget::merchant(payee), emoji, std::nullopt, kLogoSize, parent);
    logo->setObjectName(QStringLiteral("payeeLogo"));
    // Clicks pass through the logo to the button beneath it.
    logo->setAttribute(Qt::WA_TransparentForMouseEvents);
    return logo;
}

} // namespace

PayeeRow::PayeeRow(AppStore& store, const QString& payee, const QString& emoji, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_logoButton(new QToolButton(this))
    , m_logo(makeLogo(store, payee, emoji, m_logoButton))
    , m_field(new ContactField(store, QStringLiteral("Merchant / Where"), payee, this))
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(Theme::spacing(Theme::Spacing::S));
    m_logoButton->setObjectName(QStringLiteral("logoButton"));
    m_logoButton->setAutoRaise(true);
    m_logoButton->setFixedSize(32, 32);
    m_logoButton->setToolTip(QStringLiteral("Assign a logo to this merchant"));
    m_logoButton->setAccessibleName(m_logoButton->toolTip());
    auto* logoLayout = new QHBoxLayout(m_logoButton);
    logoLayout->setContentsMargins(Theme::margins(Theme::Spacing::XXS));
    logoLayout->addWidget(m_logo);
    // The logo sits beside the field, below the field's label, whatever the suggestions add below.
    auto* logoColumn = new QVBoxLayout;
    logoColumn->setContentsMargins(0, 0, 0, 0);
    const int fieldHeight = m_field->lineEdit()->sizeHint().height();
    // This centres the 32-pixel button on the line edit below the field's label. Example: fieldTop
    // 20 and edit height 24 give a spacing of 20 - 4 = 16. The value is clamped at 0.
    logoColumn->addSpacing(qMax(0, m_field->fieldTop() - (m_logoButton->height() - fieldHeight) / 2));
    logoColumn->addWidget(m_logoButton);
    row->addLayout(logoColumn);
    row->setAlignment(logoColumn, Qt::AlignTop);
    m_field->setObjectName(QStringLiteral("payeeField"));
    row->addWidget(m_field, 1);

    connect(m_logoButton, &QToolButton::clicked, this, &PayeeRow::logoRequested);
    // Repaints on each document change, for example after a logo is assigned. The button is the
    // context, so the connection ends with it.
    connect(&m_store, &AppStore::documentChanged, m_logoButton, [this] { m_logo->update(); });
    connect(m_field, &ContactField::textChanged, this, [this](const QString& text) {
        if (!m_showing)
            emit payeeEdited(text);
    });
}

void PayeeRow::showPayee(const QString& payee, const QString& label, const QString& emoji)
{
    m_showing = true;
    m_field->setText(payee);
    m_field->setLabel(label);
    m_showing = false;
    if (m_logo->emojiText() != emoji) {
        // The fallback is fixed at construction; a new category or type gets a new logo.
        MerchantLogo* logo = makeLogo(m_store, payee, emoji, m_logoButton);
        // replaceWidget hands back the layout item that held the old logo, which is deleted here.
        // The old logo widget itself is deleted on the next line.
        delete m_logoButton->layout()->replaceWidget(m_logo, logo);
        delete m_logo;
        m_logo = logo;
    } else {
        m_logo->setTarget(LogoTarget::merchant(payee));
    }
    // A blank payee, after trimming spaces and tabs, has no merchant to give a logo to.
    m_logoButton->setEnabled(!trimSpacesAndTabs(payee).isEmpty());
}

} // namespace kv
