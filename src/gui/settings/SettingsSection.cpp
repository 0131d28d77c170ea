/*
 * Gives every settings section its shared plumbing: refresh wired to the store's document changes,
 * rows added to the card, settings edits sent through the store, and a swap between two row sets
 * that keeps the keyboard. A subclass builds its rows first and then calls startRefreshing.
 */
#include "gui/settings/SettingsSection.h"

#include "core/store/AppStore.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Theme.h"
#include "gui/widgets/WorkingButton.h"

#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace kv {

SettingsSection::SettingsSection(AppStore& store, const QString& title, QWidget* parent)
    : Card(title, std::nullopt, parent)
    , m_store(store)
{
}

// The lambda captures parts by value because the argument ends with this call; with `this` as
// context, Qt drops the connection when the section is destroyed.
void SettingsSection::startRefreshing(DocumentChange::Parts parts)
{
    // An edit of the ledger, the budgets or anything else the section does not show leaves it as it is.
    connect(&m_store, &AppStore::documentChanged, this, [this, parts](const DocumentChange& change) {
        if (change.touches(parts))
            refresh();
    });
    refresh();
}

QVBoxLayout* SettingsSection::column(QWidget* owner)
{
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::spacing(Theme::Spacing::S));
    return layout;
}

void SettingsSection::addRow(QWidget* widget)
{
    contentLayout()->addWidget(widget);
}

void SettingsSection::addRow(QLayout* layout)
{
    contentLayout()->addLayout(layout);
}

QLabel* SettingsSection::addCaption(const QString& text)
{
    QLabel* label = Labels::caption(text, this);
    label->setWordWrap(true);
    contentLayout()->addWidget(label);
    return label;
}

void SettingsSection::showStored(QLineEdit* field, const QString& stored)
{
    // Comparing first skips setText when nothing differs, which would otherwise reset cursor and
    // selection; the blocker keeps textChanged quiet, so the field's own handlers do not take the
    // write for typing.
    if (field->text() != stored) {
        const QSignalBlocker block(field);
        field->setText(stored);
    }
}

void SettingsSection::editSettings(const std::function<void(AppSettings&)>& change)
{
    // Only d.settings reaches the callback, and the edit is tagged Settings, so every section
    // started with the default part refreshes after it.
    m_store.edit(DocumentChange::Settings, [&change](AppData& d) { change(d.settings); });
}

void SettingsSection::showInstead(QWidget* coming, QWidget* going, QWidget* first)
{
    coming->setVisible(true);
    // Before `going` hides: Qt would hand its focus on along the window's chain.
    if (auto* button = qobject_cast<WorkingButton*>(first)) {
        button->takeFocusFrom(going);
    } else if (QWidget* focus = going->window()->focusWidget();
               focus && going->isAncestorOf(focus) && first->isEnabled() && first->isVisibleTo(coming)) {
        first->setFocus(Qt::OtherFocusReason);
    }
    going->setVisible(false);
}

} // namespace kv
