/*
 * Builds the Contacts page: a header with an add button, the Google state bar, a search row with a
 * count, and a stack that shows either the list on an inset panel or an empty hint. Each search
 * keystroke and each store change to contacts runs refresh, which rebuilds the model's rows and
 * keeps the current row on the same contact by id. Editing and deleting go by contact id, looked
 * up in the store only when acted on, so a menu opened earlier acts on whatever is stored by then.
 * When an editor sheet is accepted, its contact's row becomes current.
 */
#include "gui/contacts/ContactsPage.h"

#include "core/contacts/ContactLists.h"
#include "core/store/AppStore.h"
#include "gui/contacts/ContactEditorSheet.h"
#include "gui/contacts/ContactRowDelegate.h"
#include "gui/contacts/ContactsModel.h"
#include "gui/contacts/GoogleStateBar.h"
#include "gui/shell/Pages.h"
#include "gui/widgets/Accessibility.h"
#include "gui/widgets/ContextMenuKeys.h"
#include "gui/widgets/Divider.h"
#include "gui/widgets/EmptyHint.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/PageFrame.h"
#include "gui/widgets/PageHeader.h"
#include "gui/widgets/Surface.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace kv {

namespace {

// Caps only the field: the stretch added after it takes the rest of the row, which keeps the count
// at the right edge.
constexpr int kSearchMaxWidth = 280;

const QString kNoContacts =
    QStringLiteral("No contacts yet.\nConnect Google Contacts in Settings, or add people manually.");
const QString kNoMatch = QStringLiteral("No contacts match your search.");

// Scans every stored contact. refresh uses this to tell a deleted contact from one the search
// merely hides.
bool isDeleted(const QList<Contact>& all, const QUuid& id)
{
    return std::none_of(all.cbegin(), all.cend(), [&id](const Contact& c) { return c.id == id; });
}

} // namespace

ContactsPage::ContactsPage(AppStore& store, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
{
    setObjectName(QStringLiteral("contactsPage"));
    auto* frame = new PageFrame(this, QStringLiteral("Contacts"));
    m_header = frame->header();
    m_add = new QPushButton(icons::icon(QStringLiteral("plus")), QStringLiteral("Add Contact"));
    m_add->setObjectName(QStringLiteral("addContactButton"));
    m_header->addActionWidget(m_add);

    m_state = new GoogleStateBar(store);
    frame->addBody(m_state, 0);
    frame->addFullWidth(new Divider);

    auto* searchRow = new QHBoxLayout;
    const QMargins page = PageFrame::contentMargins();
    // The search row takes the page's top content margin above and below it, and none at the
    // sides.
    searchRow->setContentsMargins(0, page.top(), 0, page.top());
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("contactsSearch"));
    m_search->setPlaceholderText(QStringLiteral("Search contacts…"));
    m_search->setAccessibleName(QStringLiteral("Search contacts…"));
    m_search->setClearButtonEnabled(true);
    m_search->setMaximumWidth(kSearchMaxWidth);
    m_count = Labels::secondary(QString(), Theme::TextStyle::Caption);
    m_count->setObjectName(QStringLiteral("contactsCount"));
    searchRow->addWidget(m_search, 1);
    searchRow->addStretch(1);
    searchRow->addWidget(m_count);
    frame->addBodyLayout(searchRow);

    m_content = new QStackedWidget;
    m_model = new ContactsModel(this);
    m_list = new QListView;
    m_list->setObjectName(QStringLiteral("contactsList"));
    m_list->setModel(m_model);
    // The delegate is parented to the list, so it goes with it.
    m_list->setItemDelegate(new ContactRowDelegate(m_list));
    m_list->setUniformItemSizes(true);
    // Rows act only through their menu: nothing is selected by a click, and a double click edits
    // nothing. The keyboard still moves a focus mark along the rows for the menu key.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setContextMenuPolicy(Qt::CustomContextMenu);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->viewport()->setAutoFillBackground(false);
    a11y::exposeRows(m_list, QStringLiteral("Contacts"));
    // A screen reader edits a row without its menu, as the menu's Edit does.
    a11y::offerRowEdit(m_list, [this](const QModelIndex& index) { openEditor(index.row()); });
    ContextMenuKeys::install(m_list);
    m_empty = new EmptyHint(kNoContacts);
    m_empty->setObjectName(QStringLiteral("contactsEmpty"));
    // An inset list: the rows on a rounded panel of their own, set in from the page's edges.
    m_panel = new Surface(Theme::spacing(Theme::Spacing::XS));
    m_panel->setObjectName(QStringLiteral("contactsPanel"));
    m_panel->addContent(m_list);
    auto* inset = new QWidget;
    auto* insetLayout = new QVBoxLayout(inset);
    insetLayout->setContentsMargins(Theme::spacing(Theme::Spacing::M), 0, Theme::spacing(Theme::Spacing::M),
                                    Theme::spacing(Theme::Spacing::M));
    insetLayout->addWidget(m_panel);
    // The stack's two pages are the inset panel and the empty hint; refresh picks between them by
    // row count.
    m_content->addWidget(inset);
    m_content->addWidget(m_empty);
    frame->addBody(m_content, 1);

    // Each keystroke refilters the rows, including clearing the field with its clear button.
    connect(m_search, &QLineEdit::textChanged, this, &ContactsPage::refresh);
    connect(m_add, &QPushButton::clicked, this, &ContactsPage::openNewContact);
    connect(m_list, &QListView::customContextMenuRequested, this, &ContactsPage::showContextMenu);
    // Only the Contacts and Settings parts matter here. A settings change refreshes the state bar
    // alone, not the rows.
    connect(&m_store, &AppStore::documentChanged, this, [this](const DocumentChange& change) {
        if (change.touches(DocumentChange::Contacts))
            refresh();
        if (change.touches(DocumentChange::Settings))
            m_state->refresh();
    });
    // The first fill: the list or the hint shows before the page is ever on screen.
    refresh();
}

void ContactsPage::refresh()
{
    const QList<Contact>& all = m_store.data().contacts;
    // The rows are made anew: the current row stays on its contact. A deleted contact leaves its
    // place to the row below it, else the last: the keyboard still acts on a row, and a screen
    // reader reads the one it lands on.
    const int place = m_list->currentIndex().row();
    const std::optional<QUuid> current = m_model->idAt(place);
    m_model->setContacts(all, m_search->text());
    // Three cases follow. If the contact is still shown, makeCurrent puts the mark back on it
    // without scrolling. If it is only hidden by the search, nothing moves. If it was deleted, the
    // mark goes to the same row, clamped to the last one. With rows 0 to 4, deleting row 2 leaves
    // four rows and row 2 now holds the contact that was below it. Deleting row 4 gives min(4, 3)
    // = 3, the new last row.
    if (current && !makeCurrent(*current, false) && isDeleted(all, *current) && m_model->rowCount() > 0)
        m_list->selectionModel()->setCurrentIndex(m_model->index(std::min(place, m_model->rowCount() - 1)),
                                                  QItemSelectionModel::NoUpdate);
    // The count is of all stored contacts, not the filtered rows, so it does not change while
    // searching.
    m_count->setText(contacts::countText(all.size()));
    if (m_model->rowCount() > 0) {
        m_content->setCurrentWidget(m_panel->parentWidget());
    } else {
        // An empty store gets the invitation to add contacts. A store that has contacts but no
        // rows means the search filtered every one out.
        m_empty->setText(all.isEmpty() ? kNoContacts : kNoMatch);
        m_content->setCurrentWidget(m_empty);
    }
}

void ContactsPage::openNewContact()
{
    Contact fresh;
    fresh.source = contacts::manualSource;
    auto* sheet = new ContactEditorSheet(m_store, fresh, true, this);
    // The sheet frees itself when it closes. open() returns at once, so the page stays live behind
    // the sheet.
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    followSave(sheet);
    sheet->open();
}

void ContactsPage::followSave(ContactEditorSheet* sheet)
{
    // makeCurrent's default also scrolls the saved row into view. If the search hides the contact,
    // nothing changes.
    connect(sheet, &QDialog::accepted, this, [this, sheet] { makeCurrent(sheet->contactId()); });
}

bool ContactsPage::makeCurrent(const QUuid& id, bool scroll)
{
    // A linear pass over the shown rows; the first row with the id wins.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        if (m_model->idAt(row) == id) {
            const QModelIndex index = m_model->index(row);
            // NoUpdate moves only the focus mark. Nothing is selected, in line with the list's
            // NoSelection mode.
            m_list->selectionModel()->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
            if (scroll)
                m_list->scrollTo(index);
            return true;
        }
    }
    return false;
}

void ContactsPage::openEditor(int row)
{
    if (const std::optional<QUuid> id = m_model->idAt(row))
        openEditorFor(*id);
}

const Contact* ContactsPage::storedContact(const QUuid& id) const
{
    const QList<Contact>& all = m_store.data().contacts;
    // The pointer points into the store's own list; each caller uses it at once.
    const auto it = std::find_if(all.begin(), all.end(), [&](const Contact& c) { return c.id == id; });
    return it == all.end() ? nullptr : &*it;
}

void ContactsPage::openEditorFor(const QUuid& id)
{
    const Contact* contact = storedContact(id);
    // An id deleted meanwhile, for instance by a sync while a menu was open, opens nothing.
    if (!contact)
        return;
    auto* sheet = new ContactEditorSheet(m_store, *contact, false, this);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    followSave(sheet);
    sheet->open();
}

void ContactsPage::deleteRow(int row)
{
    if (const std::optional<QUuid> id = m_model->idAt(row))
        deleteContact(*id);
}

void ContactsPage::deleteContact(const QUuid& id)
{
    // An id that is no longer stored returns before any store edit, so no change is sent out.
    if (!storedContact(id))
        return;
    // The edit is tagged Contacts, the part that makes this page's store handler run refresh and
    // move the mark to a neighbouring row.
    m_store.edit(DocumentChange::Contacts,
                 [id](AppData& d) { d.contacts.removeIf([id](const Contact& c) { return c.id == id; }); });
}

void ContactsPage::showContextMenu(const QPoint& position)
{
    const QModelIndex index = m_list->indexAt(position);
    // A click on empty space below the rows gives an invalid index, and no menu.
    if (!index.isValid())
        return;
    // The menu stays open while a sync or an import may reorder the rows: it keeps the contact's
    // id, never its row.
    const QUuid id = m_model->contactAt(index.row()).id;
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("contactRowMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* edit = menu->addAction(QStringLiteral("Edit"), this, [this, id] { openEditorFor(id); });
    edit->setObjectName(QStringLiteral("contactEditAction"));
    QAction* remove = menu->addAction(QStringLiteral("Delete"), this, [this, id] { deleteContact(id); });
    remove->setObjectName(QStringLiteral("contactDeleteAction"));
    // The request's position is in viewport coordinates, hence the viewport's mapping. popup()
    // does not block, so the actions may run after the rows have changed.
    menu->popup(m_list->viewport()->mapToGlobal(position));
}

void registerContactsPage()
{
    // The factory does not use the ledger figures.
    PageRegistry::registerPage(Section::Contacts, [](AppStore& store, LedgerFigures&, QWidget* parent) {
        return new ContactsPage(store, parent);
    });
}

} // namespace kv
