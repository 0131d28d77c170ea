/*
 * Checks how TransactionRowContent::make turns one transaction and the store's current document
 * into a ledger row's amount text, tone, headline, second-line texts and leading picture, and that
 * TransactionRowDelegate paints a stored photo into the row. Each test builds a throwaway
 * TempStore, changes the document only through store->edit with the matching DocumentChange flag,
 * then calls make or paints and reads the result. Rates, accounts, logo settings and files must be
 * in place before make is called, because the content is built from whatever the store holds at
 * that moment.
 */
#include "PicturesDecoded.h"
#include "TestStore.h"

#include "gui/widgets/Icons.h"

#include "gui/transactions/LedgerModel.h"
#include "gui/transactions/TransactionRow.h"

#include <QDir>
#include <QPainter>

#include <gtest/gtest.h>

using namespace kv;
using kv::test::tx;
using kv::test::utc;

namespace {
// U+2212 MINUS SIGN rather than the ASCII hyphen, so expected expense amounts must be built with
// it or the string comparison fails.
const QString kRowMinus(QChar(0x2212));
using Leading = TransactionRowContent::Leading;
using Tone = TransactionRowContent::AmountTone;
} // namespace

TEST(RowContentTest, AmountsCarryTheirSignFromTheType)
{
    test::TempStore store;
    // A rate of 1.1 for EUR gives the EUR case's converted text: 12.50 × 1.1 = 13.75, shown after
    // the approximately-equal sign in the base currency's dollars.
    store->edit(DocumentChange::FxRates, [](AppData& d) { d.fxRates.insert(QStringLiteral("EUR"), 1.1); });
    // One row per type and currency; foreignCode and converted stay empty when the transaction is
    // already in the base currency.
    struct Case
    {
        TxType type;
        QString currency;
        QString amount;
        Tone tone;
        QString code;
        QString converted;
    };
    const QList<Case> cases = {
        {TxType::Expense, QStringLiteral("USD"), kRowMinus + QStringLiteral("$12.50"), Tone::Primary, {}, {}},
        {TxType::Income, QStringLiteral("USD"), QStringLiteral("+$12.50"), Tone::Positive, {}, {}},
        {TxType::Transfer, QStringLiteral("USD"), QStringLiteral("$12.50"), Tone::Secondary, {}, {}},
        {TxType::Expense, QStringLiteral("EUR"), kRowMinus + QStringLiteral("€12.50"), Tone::Primary,
         QStringLiteral("EUR"), QStringLiteral("\u2248 $13.75")},
        // Unknown code: "XYZ " as symbol, converted at rate 1.
        {TxType::Income, QStringLiteral("XYZ"), QStringLiteral("+XYZ 12.50"), Tone::Positive, QStringLiteral("XYZ"),
         QStringLiteral("\u2248 $12.50")},
    };
    // tx() never sets cleared, so every case expects the pending dot; the second test shows
    // cleared turning it off.
    for (const Case& c : cases) {
        Transaction t = tx(QStringLiteral("Shop"), 12.5, c.type);
        t.currency = c.currency;
        const auto content = TransactionRowContent::make(*store, t);
        EXPECT_EQ(content.amountText, c.amount);
        EXPECT_EQ(content.amountTone, c.tone);
        EXPECT_EQ(content.foreignCode, c.code);
        EXPECT_EQ(content.convertedText, c.converted);
        EXPECT_TRUE(content.pendingDot);
    }
}

TEST(RowContentTest, HeadlineSecondLineAndLeadingPicture)
{
    test::TempStore store;
    Account checking;
    checking.name = QStringLiteral("Checking");
    Account savings;
    savings.name = QStringLiteral("Savings");
    store->edit(DocumentChange::Accounts, [&](AppData& d) { d.accounts = {checking, savings}; });

    // The payee is empty, so the headline falls back to the type's name, "Transfer".
    Transaction transfer = tx(QString(), 5, TxType::Transfer, utc(2026, 3, 1), QStringLiteral("Dining"));
    transfer.accountID = checking.id;
    transfer.transferAccountID = savings.id;
    auto c = TransactionRowContent::make(*store, transfer);
    EXPECT_EQ(c.headline, QStringLiteral("Transfer"));
    EXPECT_EQ(c.leading, Leading::Transfer);
    EXPECT_EQ(c.transferText, QStringLiteral("Checking \u2192 Savings"));
    // With no destination wallet the right side of the arrow becomes "?".
    transfer.transferAccountID.reset();
    EXPECT_EQ(TransactionRowContent::make(*store, transfer).transferText, QStringLiteral("Checking \u2192 ?"));
    // A freshly made id matches no stored account, so the source side also becomes "?".
    transfer.accountID = QUuid::createUuid();
    EXPECT_EQ(TransactionRowContent::make(*store, transfer).transferText, QStringLiteral("? \u2192 ?"));
    // A photo outranks the transfer symbol as the leading picture.
    transfer.image = QStringLiteral("photo.png");
    EXPECT_EQ(TransactionRowContent::make(*store, transfer).leading, Leading::Image);

    Transaction lunch = tx(QString(), 9, TxType::Expense, utc(2026, 3, 1), QStringLiteral("Dining"));
    lunch.subcategory = QStringLiteral("Coffee");
    lunch.accountID = checking.id;
    // Five tags, yet only the first three appear as chips, each prefixed with '#'.
    lunch.tags = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                  QStringLiteral("e")};
    lunch.companions = {QStringLiteral("Ann"), QStringLiteral("Bo")};
    // Being cleared turns off the pending dot checked below.
    lunch.cleared = true;
    // A single default Split is enough to show the split mark.
    lunch.splits = {Split{}};
    lunch.attachment = QStringLiteral("r.pdf");
    c = TransactionRowContent::make(*store, lunch);
    EXPECT_EQ(c.headline, QStringLiteral("Coffee"));
    EXPECT_EQ(c.leading, Leading::Badge);
    EXPECT_TRUE(c.payeeText.isEmpty());
    EXPECT_EQ(c.walletText, QStringLiteral("\u00B7 Checking"));
    EXPECT_EQ(c.tagChips, (QStringList{QStringLiteral("#a"), QStringLiteral("#b"), QStringLiteral("#c")}));
    EXPECT_EQ(c.companionsText, QStringLiteral("Ann, Bo"));
    EXPECT_FALSE(c.pendingDot);
    EXPECT_TRUE(c.showsSplitMark && c.showsAttachmentMark);
    // With no subcategory the headline falls back to the category.
    lunch.subcategory.clear();
    EXPECT_EQ(TransactionRowContent::make(*store, lunch).headline, QStringLiteral("Dining"));
}

TEST(RowContentTest, AMerchantWithALogoFileShowsTheLogoUnlessThereIsAPhoto)
{
    test::TempStore store;
    // The logo file has to exist in the logos folder; the settings map below only names it.
    QDir().mkpath(store->locations().logosDir());
    QImage logo(8, 8, QImage::Format_ARGB32);
    logo.fill(Qt::red);
    ASSERT_TRUE(logo.save(QDir(store->locations().logosDir()).filePath(QStringLiteral("acme.png"))));
    store->edit(DocumentChange::Settings, [](AppData& d) {
        d.settings.merchantLogos.insert(QStringLiteral("acme"), QStringLiteral("acme.png"));
    });
    // Surrounding spaces and a capital letter in the payee still select the logo stored under
    // "acme".
    Transaction t = tx(QStringLiteral(" Acme "), 1);
    EXPECT_EQ(TransactionRowContent::make(*store, t).leading, Leading::Logo);
    t.image = QStringLiteral("x.png");
    EXPECT_EQ(TransactionRowContent::make(*store, t).leading, Leading::Image);
    // A path instead of a bare name is no file.
    t.image = QStringLiteral("../../etc/passwd");
    EXPECT_TRUE(TransactionRowContent::make(*store, t).imagePath.isEmpty());
}

TEST(RowContentTest, EverySymbolOfTheRowsAndChipsHasADrawing)
{
    // Each symbol the rows and chips draw must be bundled; the streamed name identifies the symbol
    // that fails.
    for (const char* symbol : {"rectangle.split.3x1", "paperclip", "person.2.fill", "person.fill", "minus.circle",
                               "xmark.circle.fill", "arrow.left.arrow.right", "calendar", "plus", "photo"}) {
        EXPECT_TRUE(icons::hasBundled(QString::fromLatin1(symbol))) << symbol;
    }
}

TEST(RowContentTest, ALargePhotoIsDrawnAsTheRowsPicture)
{
    test::TempStore store;
    QDir().mkpath(store->locations().attachmentsDir());
    // Both formats run the same check, so a decoding gap in one shows up on its own.
    for (const char* format : {"png", "jpg"}) {
        QImage photo(2400, 1600, QImage::Format_RGB32);
        photo.fill(QColor(220, 20, 20));
        const QString name = QStringLiteral("big.") + QLatin1String(format);
        ASSERT_TRUE(photo.save(QDir(store->locations().attachmentsDir()).filePath(name)));
        Transaction t = tx(QStringLiteral("Shop"), 1);
        t.image = name;
        // Each pass replaces the whole transaction list, so the model sees only this photo's
        // transaction.
        store->edit(DocumentChange::Transactions, [&](AppData& d) { d.transactions = {t}; });

        LedgerModel model(*store);
        TransactionRowDelegate delegate(*store);
        // One transaction gives two rows, and the transaction itself is row 1, the index painted
        // below.
        ASSERT_EQ(model.rowCount(), 2);
        // The middle of the 34-point picture at the row's left.
        const auto centre = [&] {
            QImage canvas(600, TransactionRowDelegate::kRowHeight, QImage::Format_ARGB32);
            canvas.fill(Qt::white);
            QPainter painter(&canvas);
            QStyleOptionViewItem option;
            option.rect = canvas.rect();
            delegate.paint(&painter, option, model.index(1));
            painter.end();
            // Samples at x = 12 + kLeadingSize / 2 and half the row height; with a 34-point
            // picture that is x = 29.
            return canvas.pixelColor(12 + TransactionRowDelegate::kLeadingSize / 2, canvas.height() / 2);
        };
        // Matches the (220, 20, 20) fill of the photo but not the white canvas.
        const auto isPhoto = [](const QColor& c) { return c.red() > 180 && c.green() < 60; };
        // The first paint asks for the photo and draws the placeholder; the next draws the photo.
        EXPECT_FALSE(isPhoto(centre())) << format;
        // Asserted, so the loop stops if decoding never finishes instead of failing the next check
        // with a misleading message.
        ASSERT_TRUE(test::picturesDecoded());
        EXPECT_TRUE(isPhoto(centre())) << format;
    }
}
