// The Wishlist page, its cards, the affordability check and the wish editor.
#include "ChildByName.h"
#include "EventLoop.h"
#include "FakeHttpServer.h"
#include "KitShown.h"
#include "MenuDriving.h"
#include "PlanningTestUtil.h"
#include "ScopedEnv.h"

#include "core/finance/Snapshot.h"
#include "core/finance/WishFigures.h"
#include "core/store/AppStore.h"
#include "gui/planning/PlanningRow.h"
#include "gui/planning/wishlist/AffordabilitySheet.h"
#include "gui/planning/wishlist/WishCard.h"
#include "gui/planning/wishlist/WishEditorSheet.h"
#include "gui/planning/wishlist/WishLightbox.h"
#include "gui/planning/wishlist/WishlistPage.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/CurrencyPicker.h"
#include "gui/widgets/InlineMarkdown.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/MoneyField.h"

#include "gui/widgets/CalendarPickerField.h"
#include "gui/widgets/Theme.h"
#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHelpEvent>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

using namespace kv;

namespace {

// The part of `card` a screen reader reaches under the name the card gives it (a painted line's
// UserText, a control's object name).
QAccessibleInterface* readerPart(WishCard* card, const QString& name)
{
    // Qt hands back the card's accessible interface; its children are the painted lines and the
    // controls, matched here by UserText for a painted line or by object name for a widget.
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(card);
    for (int i = 0; reader && i < reader->childCount(); ++i) {
        QAccessibleInterface* part = reader->child(i);
        if (part &&
            (part->text(QAccessible::UserText) == name || (part->object() && part->object()->objectName() == name)))
            return part;
    }
    // Records a failure but still returns null, so the caller decides whether to stop with an
    // ASSERT.
    ADD_FAILURE() << "no part " << name.toStdString();
    return nullptr;
}

// What a screen reader reads for the card's line `name`.
QString readLine(WishCard* card, const QString& name)
{
    QAccessibleInterface* line = readerPart(card, name);
    // A missing part reads as the empty string, after readerPart has already recorded the failure.
    return line ? line->text(QAccessible::Name) : QString();
}

// Builds a wish with only these four fields set; id, dates, currency, texts and picture keep their
// defaults.
WishlistItem wish(const QString& name, double price, double saved, WishPriority priority = WishPriority::Medium)
{
    WishlistItem w;
    w.name = name;
    w.price = price;
    w.saved = saved;
    w.priority = priority;
    return w;
}

// The card a screen reader names `title`.
WishCard* cardTitled(const WishlistPage& page, const QString& title)
{
    // Cards are found by the name a screen reader gets, not by their place, because the page
    // orders them by priority.
    for (WishCard* card : test::children<WishCard>(page, QStringLiteral("wishCard"))) {
        if (card->accessibleName() == title)
            return card;
    }
    ADD_FAILURE() << "no card titled " << title.toStdString();
    return nullptr;
}

// Each test gets its own temporary store and a clock fixed at 9:00 on 2026-03-10.
class WishlistPageTest : public ::testing::Test
{
protected:
    test::TempStore store;
    ScopedClock clock{test::at(2026, 3, 10, 9)};

    // Replaces the whole list in one Wishlist edit, which is the change the page reacts to.
    void setWishes(QList<WishlistItem> items)
    {
        store->edit(DocumentChange::Wishlist, [&](AppData& d) { d.wishlist = items; });
    }

    QStringList shownTitles(const WishlistPage& page)
    {
        QStringList out;
        // Reads the cards in the page's row order, which can differ from the stored order.
        for (int i = 0; i < page.rows()->count(); ++i)
            out << page.card(i)->item().name;
        return out;
    }
};

TEST_F(WishlistPageTest, CardsByPriorityStableAndTheStoredOrderKept)
{
    // Stored order h1, l, m, h2, d mixes every priority, with two High wishes to show that equal
    // priorities keep their stored order.
    setWishes({wish("h1", 1, 0, WishPriority::High), wish("l", 1, 0, WishPriority::Low), wish("m", 1, 0),
               wish("h2", 1, 0, WishPriority::High), wish("d", 1, 0, WishPriority::Dream)});
    WishlistPage page(*store);
    // Dream comes first, then High with h1 before h2 as stored, then Medium, then Low.
    EXPECT_EQ(shownTitles(page), (QStringList{"d", "h1", "h2", "m", "l"}));
    // Sorting is for display only: the store still holds h1 first.
    EXPECT_EQ(store->data().wishlist[0].name, "h1");
    // The title line is read with a priority mark before the name.
    EXPECT_EQ(readLine(page.card(0), "wishTitle"), "\U0001F48E d");
}

// The title is measured without shaping its priority mark; it must stand exactly as tall as a
// plain label of the same line, whatever the name holds and however narrow the card.
TEST_F(WishlistPageTest, TitleLineStandsAsTallAsAPlainLabelOfItsText)
{
    // Names cover a plain word, one long enough to be cut, non-Latin script, a symbol with a
    // variation selector, an accented letter and an embedded line break.
    const QStringList names = {"Bike",
                               "A name long enough that a narrow card cuts it short with an ellipsis",
                               QStringLiteral("\u65C5\u884C Tokyo"),
                               QStringLiteral("Beach \U0001F3DD\uFE0F"),
                               QStringLiteral("\u00DCber-Fahrrad"),
                               "Two\nlines"};
    // Every priority is crossed with every name at a narrow and a wide width, which makes twelve
    // sizes per priority.
    for (const WishPriority priority : allWishPriorities()) {
        for (const QString& name : names) {
            setWishes({wish(name, 10, 1, priority)});
            WishlistPage page(*store);
            for (const int width : {300, 1220}) {
                page.resize(width, 700);
                page.show();
                QCoreApplication::processEvents();
                QAccessibleInterface* title = readerPart(page.card(0), "wishTitle");
                ASSERT_NE(title, nullptr);
                // A plain label with the headline font, at least one font line tall and holding
                // the same text, gives the height the painted title must match.
                QLabel plain;
                plain.setTextFormat(Qt::PlainText);
                plain.setFont(Theme::font(Theme::TextStyle::Headline));
                plain.setMinimumHeight(plain.fontMetrics().height());
                plain.setText(title->text(QAccessible::Name));
                // The title's drawn rectangle must equal both the label's size hint and its
                // minimum size hint, so neither a long nor a cut name changes the line's height.
                EXPECT_EQ(title->rect().height(), plain.sizeHint().height()) << qPrintable(name) << " " << width;
                EXPECT_EQ(title->rect().height(), plain.minimumSizeHint().height()) << qPrintable(name);
            }
        }
    }
}

// A wish's description and note appear in that order below the buttons, also when they are added
// to a card already shown, and go again when emptied.
TEST_F(WishlistPageTest, DescriptionAndNoteComeAndGoInTheirPlace)
{
    setWishes({wish("Lamp", 10, 1)});
    WishlistPage page(*store);
    page.resize(1220, 800);
    page.show();
    QCoreApplication::processEvents();
    WishCard* card = page.card(0);
    // Returns a label's text only while it is visible within the card; a hidden or missing label
    // reads as empty.
    auto shown = [&](const char* name) {
        auto* label = card->findChild<QLabel*>(QLatin1String(name));
        return label && label->isVisibleTo(card) ? label->text() : QString();
    };
    EXPECT_EQ(shown("wishDescription"), QString());
    EXPECT_EQ(shown("wishNote"), QString());
    // Each pair is a description and a note applied in turn to the same card: note only, both,
    // description only, neither, then both again with new text.
    const QList<std::pair<QString, QString>> steps = {
        {"", "A note"}, {"Warm light", "A note"}, {"Warm light", ""}, {"", ""}, {"Desc", "Note"}};
    for (const auto& step : steps) {
        const QString& desc = step.first;
        const QString& note = step.second;
        store->edit(DocumentChange::Wishlist, [&step](AppData& d) {
            d.wishlist[0].desc = step.first;
            d.wishlist[0].note = step.second;
        });
        QCoreApplication::processEvents();
        // The card must be the same object after each edit, so the labels are shown and hidden in
        // place rather than by rebuilding the card.
        ASSERT_EQ(page.card(0), card);
        EXPECT_EQ(shown("wishDescription"), desc);
        EXPECT_EQ(shown("wishNote"), note);
        if (!desc.isEmpty() && !note.isEmpty()) {
            const QLabel* d = card->findChild<QLabel*>(QStringLiteral("wishDescription"));
            const QLabel* n = card->findChild<QLabel*>(QStringLiteral("wishNote"));
            // With both texts shown, the description must end above the note, and the afford
            // button must end above the description.
            EXPECT_LT(d->geometry().bottom(), n->geometry().top());
            EXPECT_LT(test::child<BusyButton>(card, "affordButton")->geometry().bottom(), d->geometry().top());
        }
    }
}

// The card paints its title, price, saved line and date; a screen reader still reads each as a
// label, between the card's controls in the order the card shows them, each where it is drawn.
TEST_F(WishlistPageTest, AScreenReaderReadsTheCardsLinesInTheirPlace)
{
    // A price of 3 with 1 saved gives a bar at one third and a saved line reading 33%.
    WishlistItem bike = wish("Bike", 3, 1, WishPriority::High);
    bike.targetDate = test::at(2027, 6, 13);
    setWishes({bike});
    WishlistPage page(*store);
    page.resize(1220, 800);
    page.show();
    QCoreApplication::processEvents();
    WishCard* card = page.card(0);
    QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(card);
    ASSERT_NE(reader, nullptr);
    EXPECT_EQ(reader->role(), QAccessible::Grouping);
    EXPECT_EQ(reader->text(QAccessible::Name), wishes::title(store->data().wishlist[0]));
    // The lines below are read after the name: a description saying them again read each twice.
    EXPECT_EQ(reader->text(QAccessible::Description), QString());
    // The expected visible children in reading order: painted lines between the card's real
    // controls.
    const struct
    {
        QAccessible::Role role;
        QString name;
    } expected[] = {
        {QAccessible::StaticText, wishes::title(store->data().wishlist[0])},
        {QAccessible::ButtonMenu, "More"},
        // The price is read with what it is: alone, a label of one word, it was passed over.
        {QAccessible::StaticText, "Wish price, $3.00"},
        {QAccessible::ProgressBar, "Bike"},
        {QAccessible::StaticText, "$1.00 saved \u00B7 33%"},
        {QAccessible::StaticText, "by Jun 13, 2027"},
        {QAccessible::EditableText, "Add savings"},
        {QAccessible::Button, "Add"},
        {QAccessible::Button, "Afford?"},
    };
    QList<QAccessibleInterface*> shown;
    for (int i = 0; i < reader->childCount(); ++i) {
        QAccessibleInterface* part = reader->child(i);
        ASSERT_NE(part, nullptr);
        // Every child must report its own index and the card as its parent, or a screen reader
        // walking the tree would lose its place.
        EXPECT_EQ(reader->indexOfChild(part), i);
        EXPECT_EQ(part->parent(), reader);
        // Hidden parts are skipped; only what the card shows is compared with the list.
        if (!part->state().invisible)
            shown.append(part);
    }
    ASSERT_EQ(shown.size(), std::size(expected));
    for (int i = 0; i < shown.size(); ++i) {
        EXPECT_EQ(shown[i]->role(), expected[i].role) << i;
        EXPECT_EQ(shown[i]->text(QAccessible::Name), expected[i].name) << i;
    }
    // The bar tells how far the savings are.
    ASSERT_NE(shown[3]->valueInterface(), nullptr);
    // 1 of 3 gives 100 / 3 = 33.33…, while the value text truncates it to 33%.
    EXPECT_NEAR(shown[3]->valueInterface()->currentValue().toDouble(), 100.0 / 3, 1e-9);
    EXPECT_EQ(shown[3]->valueInterface()->maximumValue().toDouble(), 100);
    EXPECT_EQ(shown[3]->text(QAccessible::Value), "33%");
    // Each line is where it is drawn: inside the card, title over price over saved line, the date
    // at the saved line's trailing end; a point on a line finds that line.
    const QRect cardRect(card->mapToGlobal(QPoint(0, 0)), card->size());
    const QRect title = shown[0]->rect();
    const QRect price = shown[2]->rect();
    const QRect saved = shown[4]->rect();
    const QRect date = shown[5]->rect();
    for (const int i : {0, 2, 4, 5}) {
        const QRect line = shown[i]->rect();
        EXPECT_FALSE(line.isEmpty()) << i;
        EXPECT_TRUE(cardRect.contains(line)) << i;
        // Hit-testing the centre of each painted line must return that same line, so a reader
        // pointing at it finds it.
        EXPECT_EQ(reader->childAt(line.center().x(), line.center().y()), shown[i]) << i;
    }
    EXPECT_LT(title.bottom(), price.top());
    EXPECT_LT(price.bottom(), shown[3]->rect().top());
    EXPECT_LT(shown[3]->rect().bottom(), saved.top());
    // Saved line and date share a top edge, with the date after the saved line and ending more
    // than 10 pixels before the card's right edge.
    EXPECT_EQ(saved.top(), date.top());
    EXPECT_LT(saved.right(), date.left());
    EXPECT_LT(date.right(), cardRect.right() - 10);
    // The saved line must end above the add-savings field's top in global coordinates.
    EXPECT_LT(saved.bottom(), test::child<QLineEdit>(card, "addSavingsField")->mapToGlobal(QPoint(0, 0)).y());
}

// A card's painted lines go with the card: nothing a screen reader was handed outlives it.
TEST_F(WishlistPageTest, TheCardsLinesGoWithTheCard)
{
    setWishes({wish("Bike", 3, 1)});
    // The page is made on the heap so it can be deleted mid-test.
    auto* page = new WishlistPage(*store);
    page->show();
    QCoreApplication::processEvents();
    QList<QAccessible::Id> lines;
    for (const char* name : {"wishTitle", "wishPrice", "wishSaved", "wishDate"}) {
        QAccessibleInterface* line = readerPart(page->card(0), name);
        ASSERT_NE(line, nullptr) << name;
        EXPECT_TRUE(line->isValid());
        // Ids are kept rather than interfaces, since an interface pointer cannot be used once its
        // card is gone.
        lines.append(QAccessible::uniqueId(line));
    }
    delete page;
    // After the page is deleted, each id must resolve to nothing.
    for (const QAccessible::Id id : lines)
        EXPECT_EQ(QAccessible::accessibleInterface(id), nullptr);
}

// A title cut to its room shows in full in a tool tip over it; one that fits has none.
TEST_F(WishlistPageTest, ACutTitleShowsInFullOverIt)
{
    const QString longName = "A reading lamp with a name far too long for one narrow card to show in full";
    setWishes({wish(longName, 20, 5), wish("Mug", 10, 1)});
    WishlistPage page(*store);
    // At 330 wide the long name has to be cut, while "Mug" still fits.
    page.resize(330, 800);
    page.show();
    QCoreApplication::processEvents();
    const struct
    {
        int card;
        bool cut;
    } cases[] = {{0, true}, {1, false}};
    for (const auto& c : cases) {
        WishCard* card = page.card(c.card);
        QAccessibleInterface* title = readerPart(card, "wishTitle");
        ASSERT_NE(title, nullptr);
        // The title's global centre is mapped into the card, because the help event takes local
        // and global positions.
        const QPoint at = card->mapFromGlobal(title->rect().center());
        QHelpEvent help(QEvent::ToolTip, at, card->mapToGlobal(at));
        QCoreApplication::sendEvent(card, &help);
        const QString full = wishes::title(card->item());
        // A card with nothing to show lets the event go on, as a widget without a tool tip does.
        EXPECT_EQ(help.isAccepted(), c.cut) << c.card;
        if (c.cut) {
            EXPECT_TRUE(QToolTip::isVisible());
            EXPECT_EQ(QToolTip::text(), full);
        }
        // The line's description holds the full title only when the title is cut; its name always
        // holds the full title.
        EXPECT_EQ(title->text(QAccessible::Description), c.cut ? full : QString());
        EXPECT_EQ(title->text(QAccessible::Name), full);
        // Below the title there is none.
        const QPoint below = card->mapFromGlobal(readerPart(card, "wishSaved")->rect().center());
        QHelpEvent elsewhere(QEvent::ToolTip, below, card->mapToGlobal(below));
        QCoreApplication::sendEvent(card, &elsewhere);
        EXPECT_FALSE(elsewhere.isAccepted()) << c.card;
        // Hides the tool tip so the next case starts with none shown.
        QToolTip::hideText();
    }
}

// A wish with a picture shows it in a band at the top of its card, first for a screen reader too;
// a left click on the band opens the lightbox, and the band goes with the picture.
TEST_F(WishlistPageTest, APictureBandComesWithThePictureAndOpensTheLightbox)
{
    setWishes({wish("Lamp", 20, 5)});
    WishlistPage page(*store);
    page.resize(1220, 800);
    page.show();
    QCoreApplication::processEvents();
    WishCard* card = page.card(0);
    // Looked up afresh on each call, since the band may appear only once a picture is set.
    auto band = [&] { return card->findChild<QWidget*>(QStringLiteral("imageBand")); };
    EXPECT_TRUE(!band() || !band()->isVisible());
    const struct
    {
        const char* image;
        bool shown;
    } steps[] = {{"lamp.png", true}, {"", false}, {"lamp2.png", true}};
    for (const auto& step : steps) {
        store->edit(DocumentChange::Wishlist, [&](AppData& d) { d.wishlist[0].image = step.image; });
        QCoreApplication::processEvents();
        // The same card stays throughout, so the band is shown and hidden in place.
        ASSERT_EQ(page.card(0), card);
        if (!step.shown) {
            EXPECT_FALSE(band()->isVisible()) << step.image;
            continue;
        }
        ASSERT_NE(band(), nullptr);
        // Polls until the band is visible at its 120-pixel height, or fails on timeout.
        ASSERT_TRUE(test::waitUntil([&] { return band()->isVisible() && band()->height() == 120; }));
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(card);
        // The band is the first child for a screen reader, ahead of the title.
        EXPECT_EQ(reader->child(0)->object(), band());
        EXPECT_EQ(reader->child(0)->text(QAccessible::Name), "Tap to enlarge");
        EXPECT_LT(band()->geometry().bottom(),
                  card->mapFromGlobal(readerPart(card, "wishTitle")->rect().topLeft()).y());
        // A right click must open nothing; only the left button opens the lightbox.
        QTest::mouseClick(band(), Qt::RightButton, Qt::NoModifier, band()->rect().center());
        EXPECT_EQ(test::shownOrNull<WishLightbox>(card, "wishLightbox"), nullptr);
        QTest::mouseClick(band(), Qt::LeftButton, Qt::NoModifier, band()->rect().center());
        ASSERT_TRUE(test::waitUntil([&] { return test::shownOrNull<WishLightbox>(card, "wishLightbox") != nullptr; }));
        test::shownChild<WishLightbox>(card, "wishLightbox")->close();
        // Waits for the lightbox to be gone so the next step starts without one.
        ASSERT_TRUE(test::waitUntil([&] { return test::shownOrNull<WishLightbox>(card, "wishLightbox") == nullptr; }));
    }
}

// A card's menu lists what the card does, the same with a picture as without, whichever way it
// opens: the enlarged view belongs to the picture band, which Return and Space open too.
TEST_F(WishlistPageTest, TheCardsMenuIsEditAskAIAndDeleteWithOrWithoutAPicture)
{
    // Runs once without a picture and once with one; the menu must be the same both times.
    for (const char* image : {"", "lamp.png"}) {
        WishlistItem w = wish("Lamp", 20, 5);
        w.image = QString::fromLatin1(image);
        setWishes({w});
        WishlistPage page(*store);
        page.resize(1220, 800);
        page.show();
        QCoreApplication::processEvents();
        WishCard* card = page.card(0);
        ASSERT_NE(card, nullptr);
        const struct
        {
            const char* road;
            std::function<void()> open;
        } roads[] = {
            {"the More button", [&] { QTest::mouseClick(test::child<QToolButton>(card, "wishMenu"), Qt::LeftButton); }},
            {"a right click", [&] { test::rightClick(card); }},
        };
        for (const auto& road : roads) {
            SCOPED_TRACE(std::string(*image ? "with a picture, " : "without a picture, ") + road.road);
            QStringList offered;
            ASSERT_TRUE(test::withOpenMenu(road.open, [&](QMenu* menu) {
                for (const QAction* action : menu->actions())
                    offered << (action->isSeparator() ? QStringLiteral("\u2014") : action->text());
                menu->close();
            }));
            EXPECT_EQ(offered, QStringList({"Edit", "Ask AI: can I afford it?", "\u2014", "Delete"}));
        }
    }
}

TEST_F(WishlistPageTest, EmptyHintKeepsAddWish)
{
    WishlistPage page(*store);
    // With no wishes the page shows its empty hint, and the add button still works beside it.
    EXPECT_TRUE(test::showsEmptyHint(page));
    EXPECT_TRUE(test::child<QPushButton>(page, "addWishButton")->isEnabled());
}

TEST_F(WishlistPageTest, CardFiguresAndPercentTruncation)
{
    WishlistItem dated = wish("Bike", 3, 1);
    dated.targetDate = test::at(2027, 6, 13);
    // Four saved lines: 1 of 3, more saved than the price, a negative saving, and a price of zero.
    setWishes({dated, wish("Over", 100, 150), wish("Neg", 100, -10), wish("Free", 0, 50)});
    WishlistPage page(*store);
    // 1 of 3 truncates to 33%, and the target date is read with "by" before it.
    EXPECT_EQ(readLine(page.card(0), "wishSaved"), "$1.00 saved \u00B7 33%");
    EXPECT_EQ(readLine(page.card(0), "wishDate"), "by Jun 13, 2027");
    // 150 of 100 shows the true amount saved with the percentage held at 100%.
    EXPECT_EQ(readLine(page.card(1), "wishSaved"), "$150.00 saved \u00B7 100%");
    // -10 of 100 shows a negative amount and -10%, so the lower end is not held at zero.
    EXPECT_EQ(readLine(page.card(2), "wishSaved"), "-$10.00 saved \u00B7 -10%");
    // A price of zero shows 0% rather than dividing by it.
    EXPECT_EQ(readLine(page.card(3), "wishSaved"), "$50.00 saved \u00B7 0%");
    EXPECT_EQ(readLine(page.card(1), "wishDate"), QString());
    // A wish without a date keeps its date part, but invisible and with an empty rectangle.
    EXPECT_TRUE(readerPart(page.card(1), "wishDate")->state().invisible);
    EXPECT_TRUE(readerPart(page.card(1), "wishDate")->rect().isEmpty());
    const auto* band = page.card(1)->findChild<QWidget*>(QStringLiteral("imageBand"));
    // A card without a picture has no band, or only a hidden one.
    EXPECT_TRUE(!band || band->isHidden());
}

TEST_F(WishlistPageTest, HalfTypedAmountSurvivesAnUnrelatedChange)
{
    setWishes({wish("A", 100, 0), wish("B", 100, 0)});
    WishlistPage page(*store);
    WishCard* b = cardTitled(page, wishes::title(store->data().wishlist[1]));
    // "12." is a half-typed amount that would not pass as a number.
    test::child<QLineEdit>(b, "addSavingsField")->setText("12.");
    // Another wish changes priority and moves ahead; B's card and its text stay.
    store->edit(DocumentChange::Wishlist, [](AppData& d) { d.wishlist[0].priority = WishPriority::Low; });
    // The card object moves with the wish instead of being rebuilt, which is what keeps the
    // field's text.
    EXPECT_EQ(page.card(0), b);
    EXPECT_EQ(test::child<QLineEdit>(b, "addSavingsField")->text(), "12.");
}

TEST_F(WishlistPageTest, AddSavingsTakesOnlyAFinitePositiveNumber)
{
    setWishes({wish("A", 100, 10)});
    WishlistPage page(*store);
    WishCard* card = page.card(0);
    // Rejected inputs: a comma decimal, leading or trailing space, zero, a negative, letters,
    // empty text, non-finite values, and 1e13 and 1e308, which are too large.
    for (const QString& text :
         {QStringLiteral("12,50"), QStringLiteral(" 5"), QStringLiteral("5 "), QStringLiteral("0"),
          QStringLiteral("-3"), QStringLiteral("abc"), QString(), QStringLiteral("inf"), QStringLiteral("1e999"),
          QStringLiteral("nan"), QStringLiteral("1e13"), QStringLiteral("1e308")}) {
        test::child<QLineEdit>(card, "addSavingsField")->setText(text);
        test::child<QPushButton>(card, "addSavingsButton")->click();
        // A rejected amount leaves the saving at 10 and the typed text in the field for the user
        // to correct.
        EXPECT_EQ(store->data().wishlist[0].saved, 10) << text.toStdString();
        EXPECT_EQ(test::child<QLineEdit>(card, "addSavingsField")->text(), text);
    }
    test::child<QLineEdit>(card, "addSavingsField")->setText("12.5");
    test::press(test::child<QLineEdit>(card, "addSavingsField"), Qt::Key_Return); // Return does not add
    EXPECT_EQ(store->data().wishlist[0].saved, 10);
    test::child<QPushButton>(card, "addSavingsButton")->click();
    // 10 + 12.5 = 22.5; the field clears after a successful add, and 22.5 of 100 truncates to 22%.
    EXPECT_EQ(store->data().wishlist[0].saved, 22.5);
    EXPECT_EQ(test::child<QLineEdit>(card, "addSavingsField")->text(), "");
    EXPECT_EQ(readLine(page.card(0), "wishSaved"), "$22.50 saved \u00B7 22%");
    // A total beyond what the data file keeps would cost the wish at the next start.
    test::child<QLineEdit>(card, "addSavingsField")->setText("1e12");
    test::child<QPushButton>(card, "addSavingsButton")->click();
    // 1e12 is refused as well, and the saving stays at 22.5.
    EXPECT_EQ(store->data().wishlist[0].saved, 22.5);
}

TEST_F(WishlistPageTest, SavingsForAGoneWishAndDeleteChangeOnlyWhatIsThere)
{
    setWishes({wish("A", 100, 10), wish("B", 5, 0)});
    WishlistPage page(*store);
    const QUuid gone = QUuid::createUuid();
    // The revision is read before and after the call; an unchanged revision shows no edit was
    // made.
    const auto revision = store->revision();
    page.addSavings(gone, 5);
    EXPECT_EQ(store->revision(), revision);
    // Both wishes are Medium, so card 0 is A in stored order, and its delete request removes A
    // alone.
    emit page.card(0)->deleteRequested();
    ASSERT_EQ(store->data().wishlist.size(), 1);
    EXPECT_EQ(store->data().wishlist[0].name, "B");
}

TEST_F(WishlistPageTest, AffordabilityWithoutAKeyShowsTheErrorLine)
{
    setWishes({wish("Laptop", 1299, 200)});
    WishlistPage page(*store);
    test::child<BusyButton>(page.card(0), "affordButton")->click();
    // The button is busy right after the click, and the sheet appears only later, from the event
    // loop.
    EXPECT_TRUE(test::showsBusy(test::child<BusyButton>(page.card(0), "affordButton")));
    ASSERT_TRUE(
        test::waitUntil([&] { return test::shownOrNull<AffordabilitySheet>(page, "affordabilitySheet") != nullptr; }));
    EXPECT_EQ(test::shownChild<AffordabilitySheet>(page, "affordabilitySheet")->answer(),
              "\u26A0\uFE0F No AI key set for this model. Add a Claude, OpenAI, or Gemini key in Settings \u2192 AI "
              "providers, or pick a model you have a key for.");
    EXPECT_EQ(test::shownChild<AffordabilitySheet>(page, "affordabilitySheet")->heading(), "Can I afford Laptop?");
    // Once the answer is shown, the button leaves its busy state.
    EXPECT_FALSE(test::showsBusy(test::child<BusyButton>(page.card(0), "affordButton")));
}

TEST_F(WishlistPageTest, AffordabilitySendsTheExactPromptAndShowsTheAnswerUntrimmed)
{
    test::FakeHttpServer server;
    // The environment variable points the provider's address at the fake server for the length of
    // this test.
    const test::ScopedEnv anthropicUrl("QUORB_URL_ANTHROPIC", server.baseUrl().toUtf8());
    server.reply(200, R"({"content":[{"type":"text","text":"  **Yes**, easily.\n"}]})");
    store->edit(DocumentChange::Settings, [](AppData& d) {
        d.settings.apiKey = "sk-ant";
        // A model name missing from the catalogue is still sent as it stands.
        d.settings.defaultModel = "not-in-the-catalogue";
    });
    WishlistItem w = wish("Laptop", 1299, 200);
    w.targetDate = test::at(2026, 12, 24);
    setWishes({w});
    WishlistPage page(*store);
    // The snapshot is taken before the click from the same data, so the prompt can be rebuilt and
    // compared exactly.
    const QString snapshot = Snapshot::financialContext(store->data());
    test::child<BusyButton>(page.card(0), "affordButton")->click();
    ASSERT_TRUE(
        test::waitUntil([&] { return test::shownOrNull<AffordabilitySheet>(page, "affordabilitySheet") != nullptr; }));
    const QJsonObject body = QJsonDocument::fromJson(server.lastRequest().body).object();
    EXPECT_EQ(body.value("max_tokens").toInt(), 1000);
    EXPECT_EQ(body.value("model").toString(), "not-in-the-catalogue");
    EXPECT_EQ(body.value("system").toString(), wishes::affordabilitySystem());
    const QString prompt = body.value("messages").toArray().at(0).toObject().value("content").toString();
    EXPECT_EQ(prompt, wishes::affordabilityPrompt(w, snapshot));
    // Price and saving are written with one decimal place, and the date as year-month-day.
    EXPECT_TRUE(prompt.startsWith("The user wants to buy \"Laptop\" priced at 1299.0 (saved so far: 200.0). "
                                  "Target date: 2026-12-24.\nBased on"));
    // The answer is kept exactly as received, with leading spaces and the trailing newline, while
    // the label renders its bold markup.
    EXPECT_EQ(test::shownChild<AffordabilitySheet>(page, "affordabilitySheet")->answer(), "  **Yes**, easily.\n");
    EXPECT_TRUE(
        test::child<QLabel>(test::shownChild<AffordabilitySheet>(page, "affordabilitySheet"), "affordabilityAnswer")
            ->text()
            .contains("<b>Yes</b>"));
}

TEST_F(WishlistPageTest, AnAnswerForAGonePageIsDropped)
{
    setWishes({wish("Laptop", 1299, 200)});
    // The page is made on the heap so it can be deleted while the request is still pending.
    auto* page = new WishlistPage(*store);
    test::child<BusyButton>(page->card(0), "affordButton")->click();
    delete page;
    test::settle(); // the no-key answer comes from the event loop, to a page that is gone; nothing may crash
}

TEST_F(WishlistPageTest, TheAffordabilityAnswerIsShownWithItsMarkupEscaped)
{
    // The answer goes through the shared inline-Markdown renderer: its own tags never survive, and
    // only web and mail addresses become links.
    const struct
    {
        const char* answer;
        const char* mustHold;
        const char* mustNotHold;
    } cases[] = {
        {"`a*b*` <script>", "&lt;script&gt;", "<script>"},
        {"<img src=x>", "&lt;img src=x&gt;", "<img"},
        {"[site](https://example.com/a?b=1&c=2)", "href=\"https://example.com/a?b=1&amp;c=2\"", "c=2\">site</a> "},
        {"[bad](javascript:alert(1))", "bad", "href"},
    };
    for (const auto& c : cases) {
        // Each case feeds the renderer directly and checks what the HTML must contain and must not
        // contain.
        const QString html = InlineMarkdown::toHtml(QString::fromUtf8(c.answer));
        EXPECT_TRUE(html.contains(QString::fromUtf8(c.mustHold))) << c.answer << " -> " << html.toStdString();
        EXPECT_FALSE(html.contains(QString::fromUtf8(c.mustNotHold))) << c.answer << " -> " << html.toStdString();
    }
}

TEST_F(WishlistPageTest, LightboxOffersOnlyWebLinks)
{
    // Only http and https addresses that have a host count as openable.
    EXPECT_TRUE(WishLightbox::openableLink("https://shop.example/item").has_value());
    EXPECT_TRUE(WishLightbox::openableLink("http://shop.example").has_value());
    for (const char* url :
         {"", "shop.example/item", "file:///etc/passwd", "javascript:alert(1)", "mailto:a@b.c", "https://"})
        EXPECT_FALSE(WishLightbox::openableLink(url).has_value()) << url;
    WishlistItem w = wish("Lamp", 20, 5);
    w.url = "ftp://x.example/file";
    // A lightbox for a wish whose address is not openable shows no open-link button.
    WishLightbox box(*store, w);
    EXPECT_FALSE(test::hasChild<QPushButton>(box, "openLinkButton"));
}

TEST_F(WishlistPageTest, TheLightboxHeaderHoldsTheTitleAndTheCloseButton)
{
    WishlistItem w = wish("A reading lamp with a rather long name that needs two lines", 20, 5);
    w.targetDate = test::at(2027, 6, 13);
    w.url = "https://shop.example/lamp";
    WishLightbox box(*store, w);
    box.show();
    QCoreApplication::processEvents();
    auto* close = test::child<QToolButton>(box, "closeButton");
    QLabel* title = box.headingLabel();
    const QRect titleRect(title->mapTo(&box, QPoint(0, 0)), title->size());
    const QRect closeRect(close->mapTo(&box, QPoint(0, 0)), close->size());
    // One row: the close button at the title's trailing side, level with its first line.
    EXPECT_GT(closeRect.left(), titleRect.right());
    EXPECT_LT(closeRect.top(), titleRect.top() + title->fontMetrics().lineSpacing());
    EXPECT_EQ(title->font().pointSizeF(), Theme::font(Theme::TextStyle::Title2).pointSizeF());
    // Even this long name keeps the title within two lines plus two pixels.
    EXPECT_LE(title->height(), title->fontMetrics().lineSpacing() * 2 + 2);
    // The date is led by the calendar symbol.
    auto* symbol = test::child<QLabel>(box, "lightboxDateSymbol");
    auto* date = test::child<QLabel>(box, "lightboxDate");
    EXPECT_LT(symbol->mapTo(&box, QPoint(0, 0)).x(), date->mapTo(&box, QPoint(0, 0)).x());
    // The date's symbol stands to the left of the date and holds a picture.
    EXPECT_FALSE(symbol->pixmap().isNull());
}

// The lightbox opened from a card's picture names the wish beside the close button in the title
// type on at most two lines: a name that fits shows whole, one or two lines, and a longer one ends
// its second line in "…" (whole in the tool tip and for a screen reader). Its picture gives way on a
// short screen instead of running under the price.
TEST_F(WishlistPageTest, TheLightboxTitleTakesAtMostTwoLinesTheSecondEndingInAnEllipsisWhereLonger)
{
    const QString twoLines =
        QStringLiteral("Professional Espresso Machine with Double Boiler and Conical Burr Grinder");
    const QString longer = twoLines + QStringLiteral(", the Stainless One from the Showroom on Ngong Road with "
                                                     "the Two-Year Warranty and the Spare Portafilter");
    const struct
    {
        QString name;
        int lines;
        bool cut;
    } cases[] = {{QStringLiteral("Camera with image"), 1, false}, {twoLines, 2, false}, {longer, 2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Low priority and a large price; the page is 1000 by 640, the smaller screenshot size,
        // where the picture must give way.
        WishlistItem w = wish(c.name, 987654321.99, 75, WishPriority::Low);
        w.image = QStringLiteral("camera.png");
        w.targetDate = test::at(2027, 6, 13);
        w.desc = QStringLiteral("The stainless one from the showroom on Ngong Road, with the two-year warranty");
        w.note = QStringLiteral("Only when it is on sale at the end of the year");
        w.url = QStringLiteral("https://shop.example/espresso");
        setWishes({w});
        WishlistPage page(*store);
        page.resize(1000, 640);
        page.show();
        QCoreApplication::processEvents();
        WishCard* card = page.card(0);
        auto* band = card->findChild<QWidget*>(QStringLiteral("imageBand"));
        ASSERT_NE(band, nullptr);
        ASSERT_TRUE(test::waitUntil([&] { return band->isVisible(); }));
        QTest::mouseClick(band, Qt::LeftButton, Qt::NoModifier, band->rect().center());
        ASSERT_TRUE(test::waitUntil([&] {
            auto* box = test::shownOrNull<WishLightbox>(card, "wishLightbox");
            return box && box->isVisible();
        }));
        auto* box = test::shownChild<WishLightbox>(card, "wishLightbox");
        QCoreApplication::processEvents();
        box->grab(); // paints, as the screen does: an eliding label names its cut text then

        QLabel* title = box->headingLabel();
        // The heading holds the priority mark and the full name even when it shows cut.
        const QString full = QStringLiteral("\U0001F331 ") + c.name;
        EXPECT_EQ(title->text(), full);
        EXPECT_EQ(title->font().pointSizeF(), Theme::font(Theme::TextStyle::Title2).pointSizeF());
        EXPECT_TRUE(Labels::elides(title));
        const QStringList lines = Labels::shownText(title).split(QLatin1Char('\n'));
        EXPECT_EQ(lines.size(), c.lines) << qPrintable(lines.join(QStringLiteral(" | ")));
        // The lines are the name's start, in order, the last one cut with "…" only where it goes on.
        QString shown = lines.join(QLatin1Char(' '));
        EXPECT_EQ(shown.endsWith(QChar(0x2026)), c.cut) << qPrintable(shown);
        if (c.cut)
            shown.chop(1);
        EXPECT_TRUE(full.startsWith(shown)) << qPrintable(shown);
        EXPECT_EQ(shown == full, !c.cut);
        const int spacing = title->fontMetrics().lineSpacing();
        // The contents are tall enough for each shown line, yet the whole label stays within two
        // lines plus two pixels.
        EXPECT_GE(title->contentsRect().height(), spacing * c.lines);
        EXPECT_LE(title->height(), spacing * 2 + 2);
        for (const QString& line : lines)
            EXPECT_LE(title->fontMetrics().horizontalAdvance(line), title->contentsRect().width()) << qPrintable(line);
        EXPECT_EQ(title->toolTip(), c.cut ? full : QString());
        auto* close = test::child<QToolButton>(box, "closeButton");
        // The title's right edge ends before the close button's left edge.
        EXPECT_LT(title->mapTo(box, QPoint(title->width(), 0)).x(), close->mapTo(box, QPoint(0, 0)).x());

        auto* picture = test::child<QWidget>(box, "lightboxImage");
        auto* price = test::child<QLabel>(box, "lightboxPrice");
        // The picture ends at or above the price's top and stays no taller than 360 pixels.
        EXPECT_LE(picture->mapTo(box, QPoint(0, picture->height())).y(), price->mapTo(box, QPoint(0, 0)).y());
        EXPECT_LE(picture->height(), 360);
        box->close();
        ASSERT_TRUE(test::waitUntil([&] { return test::shownOrNull<WishLightbox>(card, "wishLightbox") == nullptr; }));
    }
}

TEST_F(WishlistPageTest, CardsOfOneGridRowTakeTheTallestsHeight)
{
    WishlistItem tall = wish("Camera", 900, 100, WishPriority::High);
    // Only the first wish has a description and a note, so it is the tallest card of the row.
    tall.desc = "A long description that runs over several lines of the card, so the card grows taller than "
                "its neighbours in the same row of the grid.";
    tall.note = "A note of its own, too.";
    setWishes({tall, wish("Book", 20, 5), wish("Mug", 10, 1)});
    WishlistPage page(*store);
    page.resize(1220, 800);
    page.show();
    test::settle();
    // At 1220 wide the grid must hold all three cards in one row for the height comparison to
    // apply.
    ASSERT_GE(page.rows()->columns(), 3);
    const int height = page.card(0)->height();
    EXPECT_GT(height, page.card(0)->minimumSizeHint().height() - 1);
    for (int i = 1; i < 3; ++i)
        EXPECT_EQ(page.card(i)->height(), height) << i;
    // The wish's title reads on one line.
    EXPECT_EQ(readLine(page.card(0), "wishTitle").count(QLatin1Char('\n')), 0);
}

TEST_F(WishlistPageTest, EditorDefaultsConfirmRuleAndCaption)
{
    store->edit(DocumentChange::FxRates | DocumentChange::Settings, [](AppData& d) {
        d.settings.baseCurrency = "EUR";
        // With EUR as the base and a USD rate of 0.5, 80 USD becomes 40.00 in EUR in the caption.
        d.fxRates["USD"] = 0.5;
    });
    WishlistPage page(*store);
    test::child<QPushButton>(page, "addWishButton")->click();
    WishEditorSheet* editor = test::shownOrNull<WishEditorSheet>(page, "wishEditor");
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->heading(), "Add Wish");
    EXPECT_EQ(editor->primaryButton()->text(), "Add");
    EXPECT_EQ(editor->size(), QSize(440, 640));
    // A new wish starts with USD, Medium priority, no date and the Add button disabled.
    EXPECT_EQ(editor->item().currency, "USD");
    EXPECT_EQ(editor->item().priority, WishPriority::Medium);
    EXPECT_EQ(test::child<QComboBox>(editor, "priorityPicker")->currentText(), "\u2B50\uFE0F Medium");
    EXPECT_FALSE(test::child<QCheckBox>(editor, "targetDateToggle")->isChecked());
    EXPECT_FALSE(editor->form()->isRowVisible(test::child<CalendarPickerField>(editor, "buyByField")));
    EXPECT_FALSE(editor->primaryButton()->isEnabled());
    EXPECT_EQ(test::child<QLabel>(editor, "conversionCaption")->text(), "\u2248 \u20AC0.00 in EUR");
    EXPECT_FALSE(test::child<BusyButton>(editor, "fetchImageButton")->isEnabled());
    test::child<QLineEdit>(editor, "imageURLField")->setText(" \t ");
    // An address of only blank characters leaves the fetch button off; surrounding spaces around a
    // real address do not.
    EXPECT_FALSE(test::child<BusyButton>(editor, "fetchImageButton")->isEnabled());
    test::child<QLineEdit>(editor, "imageURLField")->setText(" https://x.example/a.jpg ");
    EXPECT_TRUE(test::child<BusyButton>(editor, "fetchImageButton")->isEnabled());

    test::child<QLineEdit>(editor, "nameField")->setText(" ");
    test::child<MoneyField>(editor, "priceField")->setValue(0.01);
    // A price of 0.01 enables Add even while the name is a single space.
    EXPECT_TRUE(editor->primaryButton()->isEnabled());
    test::child<MoneyField>(editor, "priceField")->setValue(80);
    EXPECT_EQ(test::child<QLabel>(editor, "conversionCaption")->text(), "\u2248 \u20AC40.00 in EUR");
    test::child<QLineEdit>(editor, "nameField")->setText("Headphones");
    test::child<QCheckBox>(editor, "targetDateToggle")->setChecked(true);
    EXPECT_TRUE(editor->form()->isRowVisible(test::child<CalendarPickerField>(editor, "buyByField")));
    editor->primaryButton()->click();
    ASSERT_EQ(store->data().wishlist.size(), 1);
    const WishlistItem& stored = store->data().wishlist[0];
    EXPECT_EQ(stored.name, "Headphones");
    EXPECT_EQ(stored.price, 80);
    ASSERT_TRUE(stored.targetDate.has_value());
}

TEST_F(WishlistPageTest, EditingKeepsThePlaceTurnsTheDateOffAndAGoneWishWritesNothing)
{
    WishlistItem dated = wish("B", 10, 0);
    dated.targetDate = test::at(2026, 12, 1);
    // Clearing the currency checks that the editor fills in the base currency.
    dated.currency.clear();
    setWishes({wish("A", 1, 0), dated});
    const QList<WishlistItem> before = store->data().wishlist;
    {
        // Each block has its own editor, destroyed before the next one is made.
        WishEditorSheet editor(*store, before[1], false);
        EXPECT_EQ(editor.heading(), "Edit Wish");
        EXPECT_EQ(editor.item().currency, "USD"); // empty currency takes the base
        EXPECT_TRUE(test::child<QCheckBox>(editor, "targetDateToggle")->isChecked());
        EXPECT_TRUE(editor.form()->isRowVisible(test::child<CalendarPickerField>(editor, "buyByField")));
        EXPECT_EQ(test::child<CalendarPickerField>(editor, "buyByField")->date(), test::at(2026, 12, 1));
        test::child<QCheckBox>(editor, "targetDateToggle")->setChecked(false);
        test::child<QLineEdit>(editor, "noteField")->setText("n");
        // Escape throws away the date change and the note, so the store stays exactly as before.
        test::press(test::child<QLineEdit>(editor, "noteField"), Qt::Key_Escape);
        EXPECT_EQ(store->data().wishlist, before);
    }
    {
        WishEditorSheet editor(*store, before[1], false);
        test::child<QCheckBox>(editor, "targetDateToggle")->setChecked(false);
        editor.primaryButton()->click();
        // Saving keeps the wish's id and its second place, and turning the toggle off clears the
        // date.
        EXPECT_EQ(store->data().wishlist[1].id, before[1].id);
        EXPECT_FALSE(store->data().wishlist[1].targetDate.has_value());
    }
    {
        WishEditorSheet editor(*store, before[0], false);
        test::child<QLineEdit>(editor, "nameField")->setText("Gone");
        // The wish is removed while its editor is open; saving afterwards must not bring it back.
        setWishes({});
        editor.primaryButton()->click();
        EXPECT_TRUE(store->data().wishlist.isEmpty());
    }
}

TEST_F(WishlistPageTest, EditorNumberFieldsRefuseNonFiniteText)
{
    // A fresh editor for a new wish, its third argument set to true.
    WishEditorSheet editor(*store, WishEditorSheet::newWish(), true);
    for (MoneyField* field :
         {test::child<MoneyField>(editor, "priceField"), test::child<MoneyField>(editor, "savedField")}) {
        for (const QString& text : {QStringLiteral("inf"), QStringLiteral("nan"), QStringLiteral("1e999")}) {
            test::typeText(field, text);
            // Whatever is typed into either field, both the price and the saving the editor holds
            // stay finite.
            EXPECT_TRUE(std::isfinite(editor.item().price));
            EXPECT_TRUE(std::isfinite(editor.item().saved));
        }
    }
}

} // namespace
