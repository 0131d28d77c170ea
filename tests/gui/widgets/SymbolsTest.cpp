// Every symbol the program draws has a drawing of its own: a name without one shows the
// placeholder circle, which tells the user nothing.
#include "core/finance/HoldingFigures.h"
#include "core/finance/WalletFigures.h"
#include "core/model/Section.h"
#include "gui/widgets/Icons.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QIcon>
#include <QRegularExpression>
#include <QSet>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// Resolves the source tree two folders above the fixtures directory. If that folder is missing,
// the scan finds nothing and the size check in the second test fails.
QString sourceRoot()
{
    return QDir(QStringLiteral(KV_FIXTURES_DIR "/../../src")).canonicalPath();
}

// Symbol names are lower-case words joined by dots ("arrow.down.circle.fill"). A dotted literal is
// taken as a symbol unless it is plainly a file, host or settings key; a single word only when its
// statement hands it to something that draws symbols.
QSet<QString> symbolLiteralsIn(const QString& text)
{
    // Line comments are removed before the split, so a name inside a commented-out call is never
    // counted, as the "commented.out" case in the first test shows.
    static const QRegularExpression comment(QStringLiteral("//[^\\n]*"));
    // Only quoted texts made of lower-case letters and digits, starting with a letter and
    // optionally split into dotted parts, are candidates. "Net position" and "SPENT" never match.
    static const QRegularExpression literal(QStringLiteral("\"([a-z][a-z0-9]*(?:\\.[a-z0-9]+)*)\""));
    // Rejects a dotted name that starts with one of the listed prefixes or ends in a file or host
    // suffix. For example, "data.json" is dropped.
    static const QRegularExpression notSymbol(
        QStringLiteral("^(kv|quorb|com)\\.|\\.(json|lock|com|org|png|svg|jpg|jpeg|heic|csv|pdf|txt|xlsx|vcf)$"));
    // Marks a statement as handing its texts to symbol-drawing code. Only then does an undotted
    // word such as "scalemass" count as a symbol.
    static const QRegularExpression drawsSymbols(QStringLiteral("icons::|[Ss]ymbol\\b|Symbol\\(|StatCard|StatTile|"
                                                                "Chip\\(|MerchantLogo|EmptyHint|setIcon"));
    // A currency's symbol is a text, and a property named "symbol" is a key.
    static const QRegularExpression notDrawing(
        QStringLiteral("Currencies::symbol|[Cc]urrencySymbol|baseSymbol|[Pp]roperty\\(\"symbol\"|v\\(\"symbol\""));
    QString code = text;
    code.remove(comment);
    QSet<QString> found;
    // Splitting at semicolons and braces gives roughly one statement per piece, so a drawing call
    // only vouches for literals in its own statement.
    for (const QString& statement : code.split(QRegularExpression(QStringLiteral("[;{}]")))) {
        QString context = statement;
        // These phrases are removed before the test for drawing code.
        // "Currencies::symbol(\"usd\")" then no longer matches, so "usd" is not taken, and the
        // quoted "symbol" key vanishes with its phrase.
        context.remove(notDrawing);
        const bool drawing = context.contains(drawsSymbols);
        for (auto it = literal.globalMatch(context); it.hasNext();) {
            const QString name = it.next().captured(1);
            // A dotted name counts unless it is excluded. A single word counts only when its
            // statement draws symbols.
            if (name.contains(QLatin1Char('.')) ? !name.contains(notSymbol) : drawing)
                found.insert(name);
        }
    }
    return found;
}

// Walks every .cpp and .h file under gui and core, including subfolders.
QMap<QString, QString> symbolsUsedInSources()
{
    // A QMap keeps names in key order, so failures are reported alphabetically.
    QMap<QString, QString> used; // name -> first file naming it
    for (const QString& folder : {QStringLiteral("gui"), QStringLiteral("core")}) {
        QDirIterator it(sourceRoot() + QLatin1Char('/') + folder, {QStringLiteral("*.cpp"), QStringLiteral("*.h")},
                        QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile file(path);
            // A file that cannot be opened is skipped without failing the test.
            if (!file.open(QIODevice::ReadOnly))
                continue;
            // Only the first file the iterator reaches is recorded for each name. This is used in
            // the failure message.
            for (const QString& name : symbolLiteralsIn(QString::fromUtf8(file.readAll())))
                if (!used.contains(name))
                    used.insert(name, QDir(sourceRoot()).relativeFilePath(path));
        }
    }
    return used;
}

} // namespace

TEST(Symbols, TheScanFindsSymbolsHandedOnAndSkipsOtherTexts)
{
    // Of these six statements, only the StatCard and icons::pixmap ones hand a symbol to drawing
    // code. The path, the property key, the currency code and the comment must all be left out.
    const QSet<QString> found = symbolLiteralsIn(QStringLiteral(
        "m_net = new StatCard(QStringLiteral(\"Net position\"), zero, QStringLiteral(\"scalemass\"), green);\n"
        "p.drawPixmap(r, icons::pixmap(QStringLiteral(\"arrow.down.circle.fill\"), 12, c));\n"
        "const QString path = dir + QStringLiteral(\"data.json\");\n"
        "label->setProperty(\"symbol\", symbol);\n"
        "return money::format(v, Currencies::symbol(\"usd\"));\n"
        "// icons::icon(\"commented.out\")\n"));
    EXPECT_EQ(found, (QSet<QString>{QStringLiteral("scalemass"), QStringLiteral("arrow.down.circle.fill")}));
}

TEST(Symbols, EveryNameTheSourcesUseHasItsOwnDrawing)
{
    // With no desktop theme only the bundled drawings count, as on a bare desktop.
    QIcon::setThemeName(QString());
    const QMap<QString, QString> used = symbolsUsedInSources();
    // A broken pattern or a wrong source path would otherwise let the loop below pass with nothing
    // checked.
    ASSERT_GT(used.size(), 60) << "the scan of " << sourceRoot().toStdString() << " found too little";
    for (auto it = used.cbegin(); it != used.cend(); ++it)
        EXPECT_TRUE(icons::hasSymbol(it.key()))
            << it.key().toStdString() << " (" << it.value().toStdString() << ") falls back to the placeholder";
    // These known names prove the scan reaches both undotted words and multi-part dotted names.
    for (const char* name : {"scalemass", "arrow.down.circle.fill", "doc.fill", "doc.text.viewfinder", "lock.shield"})
        EXPECT_TRUE(used.contains(QString::fromLatin1(name))) << name << " was not found by the scan";
}

// These names are chosen by functions at run time rather than written as literals next to drawing
// calls, so the scan cannot see them. They are collected by calling the choosers for every value.
TEST(Symbols, SymbolsChosenAtRunTimeHaveTheirOwnDrawing)
{
    QIcon::setThemeName(QString());
    QStringList names;
    for (Section section : sections::all())
        names << sections::symbol(section);
    // The account types are listed by hand, so a new type must be added here to be checked.
    for (AccountType type : {AccountType::Checking, AccountType::Savings, AccountType::CreditCard, AccountType::Cash,
                             AccountType::MobileMoney, AccountType::Investment, AccountType::Loan, AccountType::Other})
        names << WalletFigures::typeSymbol(type);
    for (HoldingKind kind : {HoldingKind::Stock, HoldingKind::Crypto, HoldingKind::Other})
        names << HoldingFigures::kindSymbol(kind);
    for (const QString& name : names)
        EXPECT_TRUE(icons::hasSymbol(name)) << name.toStdString();
}

// An unknown name and the empty name are both reported as the placeholder. The unknown name
// resolves to the placeholder's own bundled path, while a real symbol resolves elsewhere.
TEST(Symbols, AnUnknownNameIsReportedAsThePlaceholder)
{
    QIcon::setThemeName(QString());
    EXPECT_TRUE(icons::isPlaceholder(QStringLiteral("no.such.symbol")));
    EXPECT_TRUE(icons::isPlaceholder(QString()));
    EXPECT_EQ(icons::bundledPath(QStringLiteral("no.such.symbol")).toStdString(),
              icons::bundledPath(icons::placeholderSymbol()).toStdString());
    EXPECT_FALSE(icons::isPlaceholder(QStringLiteral("scalemass")));
    EXPECT_NE(icons::bundledPath(QStringLiteral("scalemass")).toStdString(),
              icons::bundledPath(icons::placeholderSymbol()).toStdString());
}
