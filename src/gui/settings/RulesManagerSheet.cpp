/*
 * Manages the category rules: the form edits m_draft, Add appends a copy of it to the stored
 * rules, each RuleRow switches or deletes its rule by id, and Apply runs the rules over all
 * transactions on a background job. A documentChanged touching the rules or settings calls
 * refresh, which refills the category picker when the category list changes and rebuilds the rows
 * when the stored rules differ from m_shownRules. The sheet holds no list of its own beyond those
 * comparison copies; every edit goes straight to the store.
 */
#include "gui/settings/RulesManagerSheet.h"

#include "core/finance/SettingsEdits.h"
#include "core/store/AppStore.h"
#include "core/store/CategoryRules.h"
#include "core/store/LedgerNotices.h"
#include "core/store/RulesApply.h"
#include "gui/settings/RuleRow.h"
#include "gui/widgets/Announcements.h"
#include "gui/widgets/BackgroundJob.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/Divider.h"
#include "gui/widgets/DoneSheet.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/ScrollingPart.h"
#include "gui/widgets/TextFields.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kv {

namespace {

// The sheet's fixed size; the form row below must fit in its width.
constexpr int kRulesManagerSheetWidth = 720;
constexpr int kRulesManagerSheetHeight = 520;
// Fixed widths for the form's picker, text field and category picker, so the row keeps its shape
// as text is typed.
constexpr int kFieldPickerWidth = 110;
constexpr int kContainsWidth = 140;
constexpr int kCategoryPickerWidth = 150;

} // namespace

QString RulesManagerSheet::emptyText()
{
    return QStringLiteral("No rules yet.\nRules auto-assign a category when a transaction's merchant or note matches "
                          "\u2014 applied on entry, import, and AI Quick Add.");
}

// m_listBody starts without a parent; makeScrollingPart wraps it in the scroll area kept in
// m_list.
RulesManagerSheet::RulesManagerSheet(AppStore& store, QWidget* parent)
    : SheetDialog(QStringLiteral("Auto-Categorization Rules"), QStringLiteral("Done"), parent)
    , m_store(store)
    , m_draft(SettingsEdits::newRuleDraft())
    , m_field(new QComboBox(body()))
    , m_contains(TextFields::line(QString(), body()))
    , m_category(new QComboBox(body()))
    , m_add(new QPushButton(QStringLiteral("Add"), body()))
    , m_empty(new EmptyHint(emptyText(), body()))
    , m_listBody(new QWidget)
    , m_listLayout(new QVBoxLayout(m_listBody))
    // Made before the apply button: a screen reader reads the body's parts in the order they were made.
    , m_list(makeScrollingPart(m_listBody, QStringLiteral("rulesList"), body()))
    , m_apply(new BusyButton(QStringLiteral("Apply rules to all existing transactions"), body()))
{
    setObjectName(QStringLiteral("rulesManagerSheet"));
    setFixedSize(kRulesManagerSheetWidth, kRulesManagerSheetHeight);
    makeDoneSheet(*this, QStringLiteral("rulesDone"));

    QLabel* newRule = Labels::make(QStringLiteral("New rule"), Theme::TextStyle::Subheadline, QColor(), body());
    QFont bold = newRule->font();
    bold.setBold(true);
    newRule->setFont(bold);
    bodyLayout()->addWidget(newRule);

    auto* form = new QHBoxLayout;
    form->setSpacing(Theme::spacing(Theme::Spacing::S));
    form->addWidget(Labels::body(QStringLiteral("If"), body()));
    m_field->setObjectName(QStringLiteral("ruleFieldPicker"));
    m_field->setAccessibleName(QStringLiteral("Look in"));
    m_field->setAccessibleDescription(QStringLiteral("Look in"));
    m_field->setToolTip(QStringLiteral("Look in"));
    // The shown word is the item's text; the stored field key is its data, which the draft keeps
    // and showDraft looks up with findData.
    m_field->addItem(QStringLiteral("merchant"), QStringLiteral("payee"));
    m_field->addItem(QStringLiteral("note"), QStringLiteral("note"));
    m_field->addItem(QStringLiteral("anything"), QStringLiteral("any"));
    m_field->setFixedWidth(kFieldPickerWidth);
    form->addWidget(m_field);
    form->addWidget(Labels::body(QStringLiteral("contains"), body()));
    m_contains->setObjectName(QStringLiteral("ruleContainsField"));
    m_contains->setPlaceholderText(QStringLiteral("e.g. Spotify"));
    m_contains->setAccessibleName(QStringLiteral("Contains"));
    m_contains->setFixedWidth(kContainsWidth);
    form->addWidget(m_contains);
    form->addWidget(Labels::body(QStringLiteral("\u2192"), body()));
    m_category->setObjectName(QStringLiteral("ruleCategoryPicker"));
    m_category->setAccessibleName(QStringLiteral("Category"));
    m_category->setAccessibleDescription(QStringLiteral("Category"));
    m_category->setToolTip(QStringLiteral("Category"));
    m_category->setFixedWidth(kCategoryPickerWidth);
    form->addWidget(m_category);
    m_add->setObjectName(QStringLiteral("ruleAddButton"));
    m_add->setAutoDefault(false);
    form->addWidget(m_add);
    form->addStretch(1);
    bodyLayout()->addLayout(form);
    bodyLayout()->addWidget(new Divider(Qt::Horizontal, body()));

    m_empty->setObjectName(QStringLiteral("rulesEmpty"));
    bodyLayout()->addWidget(m_empty, 1);
    m_listLayout->setContentsMargins(0, 0, 0, 0);
    m_listLayout->setSpacing(Theme::spacing(Theme::Spacing::XS));
    bodyLayout()->addWidget(m_list, 1);
    m_apply->setObjectName(QStringLiteral("applyRulesButton"));
    m_apply->setAutoDefault(false);
    auto* applyRow = new QHBoxLayout;
    applyRow->addStretch(1);
    applyRow->addWidget(m_apply);
    bodyLayout()->addLayout(applyRow);

    // activated fires only on a user's choice, so the programmatic setCurrentIndex calls in
    // showDraft and refresh never overwrite the draft's field.
    connect(m_field, &QComboBox::activated, this,
            [this](int index) { m_draft.field = m_field->itemData(index).toString(); });
    // textChanged also fires when showDraft sets the text, which writes the same value back into
    // the draft.
    connect(m_contains, &QLineEdit::textChanged, this, [this](const QString& text) {
        m_draft.contains = text;
        m_add->setEnabled(SettingsEdits::isAddableRule(m_draft));
    });
    // The category is stored by its shown text, the same text refresh and showDraft look up with
    // findText.
    connect(m_category, &QComboBox::activated, this,
            [this](int index) { m_draft.category = m_category->itemText(index); });
    connect(m_add, &QPushButton::clicked, this, &RulesManagerSheet::addRule);
    // Return in the text field adds the rule; it never closes the sheet.
    claimReturn(m_contains, [this] { addRule(); });
    connect(m_apply, &QPushButton::clicked, this, &RulesManagerSheet::applyToAll);
    // Only rule and settings changes can alter what the sheet shows, so other document changes
    // skip the refresh.
    connect(&store, &AppStore::documentChanged, this, [this](const DocumentChange& change) {
        if (change.touches(DocumentChange::Parts(DocumentChange::Rules) | DocumentChange::Settings))
            refresh();
    });
    // showDraft runs while the category picker is still empty, so its category lookup finds
    // nothing; refresh then fills the picker and selects the draft's category.
    showDraft();
    refresh();
}

void RulesManagerSheet::addRule()
{
    // The same test that enables the Add button, checked again because Return in the text field
    // reaches here too.
    if (!SettingsEdits::isAddableRule(m_draft))
        return;
    // Copied before the reset below, which replaces m_draft.
    const CategoryRule rule = m_draft; // as typed, untrimmed
    m_draft = SettingsEdits::newRuleDraft();
    showDraft();
    // Appended at the end, so a new rule is listed last.
    m_store.edit(DocumentChange::Rules, [&rule](AppData& d) { d.rules.append(rule); });
}

void RulesManagerSheet::setEnabled(const QUuid& id, bool enabled)
{
    // Only the first rule with this id is changed; an unknown id leaves the rules as they were,
    // though the edit is still made.
    m_store.edit(DocumentChange::Rules, [&id, enabled](AppData& d) {
        for (CategoryRule& rule : d.rules) {
            if (rule.id == id) {
                rule.enabled = enabled;
                return;
            }
        }
    });
}

void RulesManagerSheet::remove(const QUuid& id)
{
    // removeIf drops every rule with this id, not only the first.
    m_store.edit(DocumentChange::Rules,
                 [&id](AppData& d) { d.rules.removeIf([&id](const CategoryRule& rule) { return rule.id == id; }); });
}

void RulesManagerSheet::applyToAll()
{
    // A second press (a screen reader's action reaches a button that is off) starts nothing.
    if (m_applyJob && m_applyJob->isRunning())
        return;
    // The pass over every transaction runs on a worker, from the document as it is now; what it
    // changes is written as one change. The store holds the job: the rules land, and the banner
    // says how many, also when the sheet is closed meanwhile.
    const AppData snapshot = m_store.data();
    // Taken at the same moment as the snapshot and handed to compute with it.
    const quint64 revision = m_store.revision();
    // The job is given the store as well as this sheet, and is kept in a QPointer, so m_applyJob
    // reads as null once the job object is gone.
    m_applyJob = BackgroundJob::start<rulesapply::Outcome>(
        &m_store, this,
        {QStringLiteral("Apply rules"), QStringLiteral("Recategorizing transactions\u2026"),
         QStringLiteral("rulesApply")},
        [snapshot, revision](const BackgroundJob::CancelCheck& cancelled) {
            return rulesapply::compute(snapshot, revision, cancelled);
        },
        [store = &m_store, self = QPointer<RulesManagerSheet>(this)](const rulesapply::Outcome& outcome) {
            // On error the store records the message and no rules are written or counted.
            if (outcome.error) {
                store->setLastError(outcome.error->message);
                return;
            }
            // write stores the outcome and returns the value rulesBannerText turns into the banner
            // text.
            const QString count = SettingsEdits::rulesBannerText(rulesapply::write(*store, outcome));
            store->notices().showNotice(count);
            // The banner is the ledger's, on a page the user may not open for a while: the count
            // is read out here, where the button was pressed, without a message the sheet shows.
            if (self)
                a11y::announce(self, count);
        });
    // Its end says the count (or the error's alert does); a cancel needs no word.
    connect(m_applyJob, &BackgroundJob::ended, this, [this] {
        // Runs however the job ends, error and cancel included, so the button is always usable
        // again.
        m_apply->endBusySaidElsewhere();
        m_apply->setEnabled(true);
    });
    // Set after the job has started; a start that returned would have left the button as it was.
    m_apply->setBusy(true);
    m_apply->setEnabled(false);
}

void RulesManagerSheet::showDraft()
{
    // findData gives -1 when no item holds the draft's field, which leaves the picker blank.
    m_field->setCurrentIndex(m_field->findData(m_draft.field));
    m_contains->setText(m_draft.contains);
    // A hidden "Other" matches no entry; the draft still holds it.
    m_category->setCurrentIndex(m_category->findText(m_draft.category));
    m_add->setEnabled(SettingsEdits::isAddableRule(m_draft));
}

void RulesManagerSheet::refresh()
{
    // Compared with what is shown so the picker is not cleared and refilled on every rule change.
    const QStringList categories = m_store.rules().expenseCategories();
    if (categories != m_shownCategories) {
        m_shownCategories = categories;
        // Keeps the picker's signals quiet while it is cleared and refilled.
        const QSignalBlocker block(m_category);
        m_category->clear();
        m_category->addItems(categories);
        // Reselects the draft's category; it shows blank when the list lacks it, while the draft
        // keeps the value.
        m_category->setCurrentIndex(m_category->findText(m_draft.category));
    }
    // Compared by value, so a rule switched on or off rebuilds the rows as well as one added or
    // removed.
    if (m_store.data().rules != m_shownRules)
        rebuildRows();
    const bool empty = m_store.data().rules.isEmpty();
    m_empty->setVisible(empty);
    m_list->setVisible(!empty);
    // Applying needs at least one rule, so the button goes with the list.
    m_apply->setVisible(!empty);
}

void RulesManagerSheet::rebuildRows()
{
    // Copied first, because the rows are built from this copy and later refreshes compare the
    // store against it.
    m_shownRules = m_store.data().rules;
    // Deleted later: the row whose switch or trash caused this change is still in its handler.
    for (QWidget* row : std::as_const(m_rowWidgets)) {
        row->hide();
        row->deleteLater();
    }
    m_rowWidgets.clear();
    while (QLayoutItem* item = m_listLayout->takeAt(0))
        delete item;
    for (const CategoryRule& rule : std::as_const(m_shownRules)) {
        auto* row = new RuleRow(rule, m_listBody);
        // Each row finds its rule again by id, so handlers stay correct even if the rules' order
        // changes before they run.
        const QUuid id = rule.id;
        connect(row, &RuleRow::enabledToggled, this, [this, id](bool on) { setEnabled(id, on); });
        connect(row, &RuleRow::deleteRequested, this, [this, id] { remove(id); });
        m_listLayout->addWidget(row);
        m_rowWidgets.append(row);
    }
    // Keeps the rows packed at the top of the scroll area.
    m_listLayout->addStretch(1);
}

} // namespace kv
