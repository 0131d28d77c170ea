/*
 * Lists every merchant that SettingsEdits::logoMerchants reports, each as a row with its logo and
 * buttons to add, change or remove it, above an add row where a name can be typed. Every store
 * documentChanged calls refresh, which rebuilds the rows only when the merchant list or the set of
 * merchants with a logo differs from what is shown. Adding, from the field or a row, goes through
 * openLogoSheet, which opens a LogoAssignSheet via m_logoSheet. Only the trash button writes to
 * the logo service from here.
 */
#include "gui/settings/MerchantLogosSheet.h"

#include "core/finance/SettingsEdits.h"
#include "core/model/TextTrim.h"
#include "core/store/AppStore.h"
#include "core/store/LogoService.h"
#include "gui/widgets/DoneSheet.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/LogoAssignSheet.h"
#include "gui/widgets/MerchantLogo.h"
#include "gui/widgets/TextFields.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace kv {

namespace {

constexpr int kMerchantLogosSheetWidth = 520;
constexpr int kMerchantLogosSheetHeight = 520;
constexpr int kLogoSize = 30;
// Handed, with the row's logo target and kLogoSize, to every row's MerchantLogo.
const QString kLabelEmoji = QStringLiteral("\U0001F3F7\uFE0F");

} // namespace

QString MerchantLogosSheet::emptyText()
{
    return QStringLiteral(
        "No merchants yet.\nAdd transactions with a merchant, or type a name above to attach a logo.");
}

// m_listBody is made without a parent; addScrollingBody takes it into the scroll area, which is
// stored in m_list.
MerchantLogosSheet::MerchantLogosSheet(AppStore& store, QWidget* parent)
    : SheetDialog(QStringLiteral("Merchant Logos"), QStringLiteral("Done"), parent)
    , m_store(store)
    , m_field(TextFields::line(QString(), body()))
    , m_add(new QPushButton(QStringLiteral("Add logo"), body()))
    , m_empty(new EmptyHint(emptyText(), body()))
    , m_listBody(new QWidget)
    , m_listLayout(new QVBoxLayout(m_listBody))
{
    setObjectName(QStringLiteral("merchantLogosSheet"));
    setFixedSize(kMerchantLogosSheetWidth, kMerchantLogosSheetHeight);
    makeDoneSheet(*this, QStringLiteral("logosDone"));

    auto* addRow = new QHBoxLayout;
    m_field->setObjectName(QStringLiteral("merchantNameField"));
    m_field->setPlaceholderText(QStringLiteral("Add a merchant by name (e.g. Spotify)"));
    m_field->setAccessibleName(QStringLiteral("Add a merchant by name (e.g. Spotify)"));
    addRow->addWidget(m_field, 1);
    m_add->setObjectName(QStringLiteral("merchantAddButton"));
    m_add->setAutoDefault(false);
    // Off at first because the field starts empty; the textChanged handler below turns it on.
    m_add->setEnabled(false);
    addRow->addWidget(m_add);
    bodyLayout()->addLayout(addRow);

    m_empty->setObjectName(QStringLiteral("merchantLogosEmpty"));
    bodyLayout()->addWidget(m_empty, 1);
    m_listLayout->setContentsMargins(0, 0, Theme::spacing(Theme::Spacing::S), 0);
    m_listLayout->setSpacing(Theme::spacing(Theme::Spacing::XXS));
    m_list = addScrollingBody(m_listBody, QStringLiteral("merchantList"));

    // The same trimmed test as addMerchant, so a field of only spaces or tabs, such as "  \t",
    // never enables the button.
    connect(m_field, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_add->setEnabled(!trimSpacesAndTabs(text).isEmpty()); });
    connect(m_add, &QPushButton::clicked, this, &MerchantLogosSheet::addMerchant);
    // Return in the name field opens the logo sheet; it never closes this one.
    claimReturn(m_field, [this] { addMerchant(); });
    connect(&store, &AppStore::documentChanged, this, &MerchantLogosSheet::refresh);
    // The first call always rebuilds, because m_built is still false, even when there are no
    // merchants.
    refresh();
}

void MerchantLogosSheet::addMerchant()
{
    const QString name = trimSpacesAndTabs(m_field->text());
    if (name.isEmpty())
        return;
    // Clearing fires textChanged with empty text, which turns the add button off again.
    m_field->clear();
    openLogoSheet(name);
}

LogoAssignSheet* MerchantLogosSheet::openLogoSheet(const QString& merchant)
{
    // The factory builds a sheet for this merchant's logo target, parented to this sheet, and is
    // handed to m_logoSheet's show, whose returned sheet is passed back.
    return m_logoSheet.show(
        [&] { return new LogoAssignSheet(m_store, LogoTarget::merchant(merchant), merchant, this); });
}

void MerchantLogosSheet::refresh()
{
    // has runs parallel to merchants: has[i] says whether merchants[i] has a stored logo. Both are
    // compared because a row's buttons depend on it; e.g. merchants ["A","B"] with B newly given a
    // logo turns has from [false,false] into [false,true] and forces a rebuild.
    const QStringList merchants = SettingsEdits::logoMerchants(m_store.data());
    QList<bool> has;
    has.reserve(merchants.size());
    for (const QString& name : merchants)
        has.append(m_store.logos().has(LogoTarget::merchant(name)));
    // Without m_built, an empty first list would equal the empty m_shown and no rows or stretch
    // would be built.
    if (!m_built || merchants != m_shown || has != m_shownHas) {
        m_built = true;
        m_shown = merchants;
        m_shownHas = has;
        rebuildRows();
    }
    // Set on every call, not only after a rebuild.
    m_empty->setVisible(m_shown.isEmpty());
    m_list->setVisible(!m_shown.isEmpty());
}

void MerchantLogosSheet::rebuildRows()
{
    // Deleted later: the button that caused this change is still in its handler.
    for (QWidget* row : std::as_const(m_rows)) {
        // Hidden at once so the old row disappears before its deferred deletion.
        row->hide();
        row->deleteLater();
    }
    m_rows.clear();
    // Takes out every layout item, old rows and the trailing stretch alike; deleting a widget item
    // leaves its widget, which deleteLater handles.
    while (QLayoutItem* item = m_listLayout->takeAt(0))
        delete item;
    for (const QString& name : std::as_const(m_shown)) {
        QWidget* row = makeRow(name);
        m_rows.append(row);
        m_listLayout->addWidget(row);
    }
    // Keeps the rows packed at the top of the scroll area.
    m_listLayout->addStretch(1);
}

QWidget* MerchantLogosSheet::makeRow(const QString& merchant)
{
    auto* row = new QWidget(m_listBody);
    row->setObjectName(QStringLiteral("merchantRow"));
    auto* line = new QHBoxLayout(row);
    line->setContentsMargins(0, 2, 0, 2);
    line->setSpacing(10);
    const LogoTarget target = LogoTarget::merchant(merchant);
    line->addWidget(new MerchantLogo(m_store, target, kLabelEmoji, std::nullopt, kLogoSize, row));
    QLabel* name = Labels::body(merchant, row); // plain text, as stored
    name->setObjectName(QStringLiteral("merchantName"));
    // A long payee ends in "…" so the row's button stays inside the sheet.
    Labels::elideToFit(name);
    line->addWidget(name, 1);
    // The buttons reflect the logo state when the row is built; a later change in that state makes
    // refresh's has comparison rebuild the row.
    if (m_store.logos().has(target)) {
        auto* change = new QPushButton(QStringLiteral("Change"), row);
        change->setObjectName(QStringLiteral("merchantChangeLogo"));
        change->setAutoDefault(false);
        change->setAccessibleName(QStringLiteral("Change logo of ") + merchant);
        line->addWidget(change);
        // merchant is captured by value, so the handler keeps its own copy of the name.
        connect(change, &QPushButton::clicked, this, [this, merchant] { openLogoSheet(merchant); });
        auto* trash = new QPushButton(icons::tinted(QStringLiteral("trash"), Theme::negative()), QString(), row);
        trash->setObjectName(QStringLiteral("merchantRemoveLogo"));
        trash->setFlat(true);
        trash->setAutoDefault(false);
        trash->setToolTip(QStringLiteral("Remove logo"));
        trash->setAccessibleName(QStringLiteral("Remove logo of ") + merchant);
        line->addWidget(trash);
        connect(trash, &QPushButton::clicked, this,
                [this, merchant] { m_store.logos().remove(LogoTarget::merchant(merchant)); });
    } else {
        auto* add = new QPushButton(QStringLiteral("Add logo"), row);
        add->setObjectName(QStringLiteral("merchantAddLogo"));
        add->setAutoDefault(false);
        add->setAccessibleName(QStringLiteral("Add logo for ") + merchant);
        line->addWidget(add);
        connect(add, &QPushButton::clicked, this, [this, merchant] { openLogoSheet(merchant); });
    }
    return row;
}

} // namespace kv
