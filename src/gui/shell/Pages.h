#pragma once

#include "core/model/Section.h"
#include "core/model/Transaction.h"

#include <QWidget>

#include <functional>

class QDialog;
class QObject;

namespace kv {

class AppStore;
class LedgerFigures;

// Builds the page of one section, fresh each time the section is chosen, over the store and the
// figures cache its owner made beside it.
using PageFactory = std::function<QWidget*(AppStore& store, LedgerFigures& figures, QWidget* parent)>;

// The sheets one section's folder presents for another.
enum class SheetKind
{
    TransactionEditor,
    QuickAdd,
    StatementImport,
    ImportAssistant,
};

// What a sheet is built with; each sheet reads the fields it needs.
struct SheetRequest
{
    SheetRequest(AppStore& store, QWidget* parent)
        : store(store)
        , parent(parent)
    {
    }

    AppStore& store;
    QWidget* parent = nullptr;
    Transaction transaction;   // the editor's record
    bool isNew = true;         // whether the editor adds it
    QObject* speech = nullptr; // the quick add's dictation service, which outlives each opening
};

// Builds a sheet, not yet shown.
using SheetFactory = std::function<QDialog*(const SheetRequest& request)>;

// The one place a folder plugs in: each section folder registers its page and the sheets other
// folders open at start, so the shell and the pages reach them without seeing that folder. A
// section without a page shows its title only; a sheet nobody registered opens nothing.
class PageRegistry
{
public:
    PageRegistry() = delete;

    static void registerPage(Section section, PageFactory factory);
    static bool has(Section section);
    static QWidget* create(Section section, AppStore& store, LedgerFigures& figures, QWidget* parent);

    static void registerSheet(SheetKind sheet, SheetFactory factory);
    static bool hasSheet(SheetKind sheet);
    // The sheet, not yet shown; null when none is registered.
    static QDialog* createSheet(SheetKind sheet, const SheetRequest& request);

    // Forgets every page and sheet.
    static void clearForTesting();
};

// A page the main window builds once and keeps, for a page whose building costs more than a moment
// at 100k transactions; every other page is built anew each time its section is chosen, which is
// the default. Choosing its section again shows the same page and calls startAfresh(). Set aside,
// a kept page either follows the document or catches up with it in startAfresh(); its header says
// which and why. Work a user starts on it that can outlive it keeps its busy state in the store
// (StoreJobs), never in the page, so a page built anew instead would show it just the same.
class KeptPage
{
public:
    // Leaves the page as one built anew: its own state (filters, selection, scroll, open sheets)
    // back to the first, its figures as of now, then what the way here asked for (the ledger's
    // drill-down). The page's constructor ends in it, so that first state is written once.
    virtual void startAfresh() = 0;
    // Another section's page has taken its place; it waits, hidden, to be chosen again. A page
    // closes here what must not go on unseen (sheets, dictation).
    virtual void setAside() {}

protected:
    KeptPage() = default;
    ~KeptPage() = default;
    KeptPage(const KeptPage&) = default;
    KeptPage& operator=(const KeptPage&) = default;
};

// The page of a section whose screen is not built yet: its title and nothing else.
class PlaceholderPage : public QWidget
{
    Q_OBJECT

public:
    PlaceholderPage(Section section, QWidget* parent = nullptr);
};

} // namespace kv
