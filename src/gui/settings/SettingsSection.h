#pragma once

#include "core/store/DocumentChange.h"
#include "gui/widgets/Card.h"

#include <functional>

class QLabel;
class QLayout;
class QLineEdit;
class QVBoxLayout;

namespace kv {

class AppStore;
struct AppSettings;

// One headed section of the settings page: a card whose rows edit the store's settings at once.
// It redraws from the store after every change of the document; refresh() sets controls only where
// they differ, so a field being typed in keeps its cursor.
class SettingsSection : public Card
{
    Q_OBJECT

public:
    SettingsSection(AppStore& store, const QString& title, QWidget* parent = nullptr);

protected:
    // Called once the subclass has built its rows, and after every change of the document that
    // touches one of the parts given to startRefreshing.
    virtual void refresh() = 0;
    // Most sections show the settings alone; one that shows a list as well names its part too.
    void startRefreshing(DocumentChange::Parts parts = DocumentChange::Settings);

    // A borderless column of rows on `owner`, spaced like the section's own rows (for the parts a
    // section shows or hides as a whole).
    static QVBoxLayout* column(QWidget* owner);
    void addRow(QWidget* widget);
    void addRow(QLayout* layout);
    // A caption in the secondary colour, wrapped.
    QLabel* addCaption(const QString& text);
    // Puts the stored text in `field` where it differs, without announcing it as typed; a field
    // that already shows it keeps its cursor.
    static void showStored(QLineEdit* field, const QString& stored);
    // Writes one settings change (announced as a change of the settings).
    void editSettings(const std::function<void(AppSettings&)>& change);
    // Shows `coming` and hides `going`, two sets of rows that stand in for each other (synced or
    // not, connected or not). The keyboard, where it was inside `going`, goes to `first` of
    // `coming` rather than to whatever follows in the window, also where `first` is a working
    // button that is off for the work it does.
    static void showInstead(QWidget* coming, QWidget* going, QWidget* first);

    AppStore& m_store;
};

} // namespace kv
