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

// A page the main window builds once and keeps: choosing its section again shows the same page,
// which then starts its own state afresh (filters, selection, open sheets), as a page built anew
// would. For a page whose building costs more than a moment; a hidden kept page follows the
// document, or catches up with it when chosen again.
class KeptPage
{
public:
    virtual void startAfresh() = 0;
    // Another section's page has taken its place; it waits, hidden, to be chosen again.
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
