/*
 * Keeps two process-wide tables, one from section to page factory and one from sheet kind to sheet
 * factory, each keyed by the enum's integer value. The shell registers into them and later builds
 * from them. A section with no usable factory, or one whose factory returns null, gets a
 * PlaceholderPage showing just its title. A sheet with no usable factory gives null.
 */
#include "gui/shell/Pages.h"

#include "gui/widgets/PageFrame.h"

#include <QHash>
#include <QVBoxLayout>

namespace kv {
namespace {

QHash<int, PageFactory>& factories()
{
    // A function-local static is built on its first use, so it already exists whenever a
    // registration runs, whatever order the registering code starts in.
    static QHash<int, PageFactory> map;
    return map;
}

QHash<int, SheetFactory>& sheetFactories()
{
    static QHash<int, SheetFactory> map;
    return map;
}

} // namespace

void PageRegistry::registerPage(Section section, PageFactory factory)
{
    // Registering the same section again replaces the earlier factory; the last registration wins.
    factories()[static_cast<int>(section)] = std::move(factory);
}

bool PageRegistry::has(Section section)
{
    return factories().contains(static_cast<int>(section));
}

QWidget* PageRegistry::create(Section section, AppStore& store, LedgerFigures& figures, QWidget* parent)
{
    const auto it = factories().constFind(static_cast<int>(section));
    // An entry that holds an empty std::function counts as missing here, although has() reports
    // true for it because it checks only the key.
    if (it != factories().constEnd() && *it) {
        if (QWidget* page = (*it)(store, figures, parent))
            return page;
    }
    // Reached when there is no entry, the function is empty, or the factory returned null.
    return new PlaceholderPage(section, parent);
}

void PageRegistry::registerSheet(SheetKind sheet, SheetFactory factory)
{
    sheetFactories()[static_cast<int>(sheet)] = std::move(factory);
}

bool PageRegistry::hasSheet(SheetKind sheet)
{
    const auto it = sheetFactories().constFind(static_cast<int>(sheet));
    // Unlike has(), this also requires the stored function to be non-empty, so it agrees with what
    // createSheet() will actually build.
    return it != sheetFactories().constEnd() && *it;
}

QDialog* PageRegistry::createSheet(SheetKind sheet, const SheetRequest& request)
{
    const auto it = sheetFactories().constFind(static_cast<int>(sheet));
    return it != sheetFactories().constEnd() && *it ? (*it)(request) : nullptr;
}

void PageRegistry::clearForTesting()
{
    factories().clear();
    sheetFactories().clear();
}

PlaceholderPage::PlaceholderPage(Section section, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("placeholderPage"));
    // The frame is a child of the page and carries only the section's title; the stretch keeps
    // that title at the top.
    auto* frame = new PageFrame(this, sections::title(section));
    frame->addStretch(1);
}

} // namespace kv
