// The logo sheet against the store and a fake website-icon service on 127.0.0.1.
#include "ChildByName.h"
#include "EventLoop.h"
#include "KitShown.h"
#include "TempStore.h"

#include "FakeHttpServer.h"
#include "ScopedEnv.h"

#include "core/store/AppStore.h"
#include "core/store/LogoDomain.h"
#include "core/store/LogoService.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/ErrorLine.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/LogoAssignSheet.h"
#include "gui/widgets/MerchantLogo.h"
#include "gui/widgets/Theme.h"

#include <QAccessible>
#include <QApplication>
#include <QBuffer>
#include <QImage>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTest>

#include <gtest/gtest.h>

#include <optional>

using namespace kv;

namespace {
// Renders a 32 by 32 solid dark-green image to PNG bytes in memory, for both the icon server's
// reply and the chosen file.
QByteArray pngBytes()
{
    QImage img(32, 32, QImage::Format_ARGB32);
    img.fill(Qt::darkGreen);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    img.save(&buffer, "PNG");
    // Pads with 101 zero bytes when the encoded image is 100 bytes or fewer, so the payload is
    // always longer than 100 bytes whatever the encoder yields.
    return bytes.size() > 100 ? bytes : bytes + QByteArray(101, '\0');
}

// Sends both a press and a release of Return, straight to the widget, with no queuing.
void pressReturnIn(QWidget* w)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(w, &release);
}

// Answers every open-file request with whatever answer holds, which a test sets before each click.
// Save, directory and replace prompts always decline.
class PickOne : public FileDialogs
{
public:
    std::optional<QString> answer;
    std::optional<QString> saveFile(const QString&, const QString&) override { return std::nullopt; }
    std::optional<QString> openFile(const QString&) override { return answer; }
    std::optional<QString> openDirectory(const QString&, const QString&) override { return std::nullopt; }
    bool confirmReplace(const QString&) override { return false; }
};

// Members are built in order: the store and server come before the sheet, which is built from
// *store. The icon URL variable is set only in SetUp, after the sheet exists, and reset in
// TearDown before the members are destroyed.
class LogoSheet : public ::testing::Test
{
protected:
    test::TempStore store;
    test::FakeHttpServer server;
    std::optional<test::ScopedEnv> faviconUrl;
    const LogoTarget target = LogoTarget::merchant(QStringLiteral("Acme Market"));
    LogoAssignSheet sheet{*store, target, QStringLiteral("Acme Market")};

    void SetUp() override
    {
        // Points the icon service URL at the local server, so every fetch below goes to it and
        // server.requests() sees it.
        faviconUrl.emplace("QUORB_URL_FAVICON", server.baseUrl().toUtf8());
        sheet.show();
    }
    void TearDown() override
    {
        faviconUrl.reset();
        // Clears the global file-dialog hook, so a PickOne on one test's stack is never reached
        // after that test ends.
        FilePanels::setDialogsForTesting(nullptr);
    }
};

TEST_F(LogoSheet, FetchIsOffForABlankWebsiteAndReturnThereDoesNothing)
{
    EXPECT_FALSE(test::child<BusyButton>(sheet, "logoFetch")->isEnabled());
    // Text that is only spaces still leaves Fetch disabled.
    test::child<QLineEdit>(sheet, "logoDomain")->setText(QStringLiteral("   "));
    EXPECT_FALSE(test::child<BusyButton>(sheet, "logoFetch")->isEnabled());
    pressReturnIn(test::child<QLineEdit>(sheet, "logoDomain"));
    QCoreApplication::processEvents();
    // Return in a blank field sends nothing to the server and leaves the sheet open.
    EXPECT_TRUE(server.requests().isEmpty());
    EXPECT_TRUE(sheet.isVisible()) << "Return in the field is not Done";
    // No logo is stored yet, so there is nothing to remove.
    EXPECT_TRUE(test::child<QPushButton>(sheet, "logoRemove")->isHidden());
    test::child<QLineEdit>(sheet, "logoDomain")->setText(QStringLiteral("acme"));
    EXPECT_TRUE(test::child<BusyButton>(sheet, "logoFetch")->isEnabled());
}

TEST_F(LogoSheet, ReturnFetchesABareWordAsDotComAndTheSheetFollowsTheStore)
{
    // The reply is queued before Return, so the first request gets a PNG back.
    server.reply(200, pngBytes(), "image/png");
    test::child<QLineEdit>(sheet, "logoDomain")->setText(QStringLiteral("Acme"));
    pressReturnIn(test::child<QLineEdit>(sheet, "logoDomain"));
    // The store is busy, and the button shows its indicator and is disabled, straight after Return
    // with no event loop turn in between.
    EXPECT_TRUE(store->logos().busy());
    EXPECT_FALSE(test::busyIndicator(*test::child<BusyButton>(sheet, "logoFetch"))->isHidden());
    EXPECT_FALSE(test::child<BusyButton>(sheet, "logoFetch")->isEnabled());
    // The label gives way to the indicator; screen readers still hear what the button is.
    QAccessibleInterface* fetchFace =
        QAccessible::queryAccessibleInterface(test::child<BusyButton>(sheet, "logoFetch"));
    ASSERT_NE(fetchFace, nullptr);
    EXPECT_EQ(fetchFace->text(QAccessible::Name), QStringLiteral("Fetch"));

    // An ASSERT, since the request and result checks below mean nothing while the fetch is still
    // running.
    ASSERT_TRUE(kv::test::waitUntil([&] { return !store->logos().busy(); }));
    ASSERT_EQ(server.requests().size(), 1);
    // The bare word "Acme" went out lowercased with ".com" added, at size 128.
    EXPECT_EQ(server.lastRequest().target, QByteArray("/s2/favicons?sz=128&domain=acme.com"));
    EXPECT_TRUE(test::busyIndicator(*test::child<BusyButton>(sheet, "logoFetch"))->isHidden());
    EXPECT_TRUE(test::child<BusyButton>(sheet, "logoFetch")->isEnabled());
    EXPECT_TRUE(store->logos().has(target));
    // With a logo now stored, Remove becomes visible.
    EXPECT_FALSE(test::child<QPushButton>(sheet, "logoRemove")->isHidden());
    // Decoded off the GUI thread, then shown.
    auto* preview = test::child<MerchantLogo>(sheet, "logoPreview");
    // Polled because the preview shows the logo only after decoding finishes.
    EXPECT_TRUE(kv::test::waitUntil([&] { return preview->shows() == MerchantLogo::Shows::Logo; }));
    EXPECT_TRUE(sheet.isVisible());
}

// Fetch acts only on a text that forms a host name, and otherwise the sheet says why: nothing is
// asked of the icon service for a scheme alone, a word with a space, stray characters, a hyphen or
// an emoji, by the button or by Return. Typing again clears the line, and a host is fetched.
TEST_F(LogoSheet, FetchAsksOnlyForAHostAndOtherwiseSaysWhy)
{
    // For each of these texts, a click or Return shows the host validator's own error message and
    // never reaches the server.
    auto* field = test::child<QLineEdit>(sheet, "logoDomain");
    auto* fetch = test::child<BusyButton>(sheet, "logoFetch");
    for (const QString& typed : {QStringLiteral("http://"), QStringLiteral("a b"), QStringLiteral("%%%"),
                                 QStringLiteral("-"), QStringLiteral("😀")}) {
        SCOPED_TRACE(typed.toStdString());
        field->clear();
        field->setFocus();
        // A leading high surrogate marks the emoji, whose two UTF-16 units would be split if typed
        // one QChar at a time. It is committed whole through an input method event instead.
        if (typed.at(0).isHighSurrogate()) {
            // An emoji comes from the input method, whole.
            QInputMethodEvent picked;
            picked.setCommitString(typed);
            QApplication::sendEvent(field, &picked);
        } else {
            QTest::keyClicks(field, typed);
        }
        ASSERT_EQ(field->text(), typed);
        // The expected wording comes from logodomain::host itself, so the test follows the
        // validator's messages and hardcodes none.
        const std::string why = logodomain::host(typed).error().message.toStdString();
        // Fetch is enabled for any text that is not blank. Whether the text forms a host is only
        // checked on the click.
        ASSERT_TRUE(fetch->isEnabled());
        QTest::mouseClick(fetch, Qt::LeftButton);
        EXPECT_TRUE(sheet.errorLine()->isVisible());
        EXPECT_EQ(sheet.errorLine()->message().toStdString(), why);
        // Return must give the very same message as the button did.
        pressReturnIn(field);
        EXPECT_EQ(sheet.errorLine()->message().toStdString(), why);
        // After the event loop settles, the store must still not be busy, so no fetch started in
        // the background.
        test::settle();
        EXPECT_FALSE(store->logos().busy());
        EXPECT_TRUE(sheet.isVisible());
    }
    EXPECT_TRUE(server.requests().isEmpty());

    QTest::keyClick(field, Qt::Key_Backspace);
    // Any edit hides the error line, since the message spoke of the earlier text.
    EXPECT_FALSE(sheet.errorLine()->isVisible()) << "said of the text that was there";
    server.reply(200, pngBytes(), "image/png");
    QTest::keyClicks(field, QStringLiteral("acme.example"));
    QTest::mouseClick(fetch, Qt::LeftButton);
    EXPECT_FALSE(sheet.errorLine()->isVisible());
    ASSERT_TRUE(test::waitUntil([&] { return server.requests().size() == 1 && !store->logos().busy(); }));
    // The request names the typed host as it is, with nothing added.
    EXPECT_EQ(server.lastRequest().target, QByteArray("/s2/favicons?sz=128&domain=acme.example"));
}

TEST_F(LogoSheet, ChooseRemoveAndDone)
{
    PickOne dialogs;
    FilePanels::setDialogsForTesting(&dialogs);
    // The file gets an upper-case extension; the stored copy is later expected to keep it and end
    // in "-m.PNG".
    const QString picked = store.path(QStringLiteral("brand.PNG"));
    {
        QFile f(picked);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(pngBytes());
    }
    // The pdf path is never created. It is turned down by its extension, and the store stays
    // without a logo.
    dialogs.answer = store.path(QStringLiteral("notes.pdf"));
    test::child<QPushButton>(sheet, "logoChoose")->click();
    EXPECT_FALSE(store->logos().has(target)) << "another extension is ignored";

    dialogs.answer = picked;
    test::child<QPushButton>(sheet, "logoChoose")->click();
    // The copy runs asynchronously, so the test waits for it before reading the store.
    ASSERT_TRUE(kv::test::waitUntil([&] { return !sheet.isCopying(); }));
    ASSERT_TRUE(store->logos().has(target));
    EXPECT_TRUE(store->logos().url(target)->endsWith(QStringLiteral("-m.PNG")));
    EXPECT_FALSE(test::child<QPushButton>(sheet, "logoRemove")->isHidden());

    // The path is kept before removal, to show the file itself is deleted and not only forgotten.
    const QString file = *store->logos().url(target);
    test::child<QPushButton>(sheet, "logoRemove")->click();
    EXPECT_FALSE(store->logos().has(target));
    EXPECT_FALSE(QFileInfo::exists(file));
    EXPECT_TRUE(test::child<QPushButton>(sheet, "logoRemove")->isHidden()) << "gone at once";

    dialogs.answer = picked;
    test::child<QPushButton>(sheet, "logoChoose")->click();
    ASSERT_TRUE(kv::test::waitUntil([&] { return !sheet.isCopying(); }));
    test::child<QPushButton>(sheet, "logoDone")->click();
    EXPECT_FALSE(sheet.isVisible());
    // Done accepts the dialog and leaves the freshly chosen logo in place.
    EXPECT_EQ(sheet.result(), QDialog::Accepted);
    EXPECT_TRUE(store->logos().has(target)) << "Done undoes nothing";
}

// What a line edit draws of its placeholder: the text cut with "…" to the room inside its frame and
// margins, as QLineEdit paints it.
QString shownPlaceholder(const QLineEdit* field)
{
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    // Frame width counts only when the field draws a frame.
    option.lineWidth =
        field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    const QRect inside = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    const int room = inside.marginsRemoved(field->textMargins()).width() - 2 * 2;
    // elidedText returns the text unchanged when it fits the room and cuts it with an ellipsis
    // otherwise, so equality with the full text means nothing was cut.
    return field->fontMetrics().elidedText(field->placeholderText(), Qt::ElideRight, room);
}

// The website field shows its examples whole, in the theme's type, over a window of either size the
// layout check uses; the sheet keeps to the window's width.
TEST(LogoSheetLayout, TheWebsiteExamplesShowWhole)
{
    // Applies the theme to the application first, so the field measures its text in the theme's
    // fonts.
    Theme::applyToApplication(*qApp);
    test::TempStore store;
    const QString examples = QStringLiteral("Website (e.g. chase.com, spotify.com, netflix.com)");
    // Each size gets its own window and sheet, built and destroyed within the loop pass.
    for (const QSize size : {QSize(1000, 640), QSize(1440, 900)}) {
        QWidget window;
        window.resize(size);
        window.show();
        LogoAssignSheet sheet(*store, LogoTarget::merchant(QStringLiteral("Acme Market")),
                              QStringLiteral("Acme Market"), &window);
        sheet.show();
        QApplication::processEvents();
        QLineEdit* field = test::child<QLineEdit>(sheet, "logoDomain");
        EXPECT_EQ(field->placeholderText(), examples);
        // On failure, the window width, field width and text width are streamed, for judging how
        // much room was missing.
        EXPECT_EQ(shownPlaceholder(field), examples)
            << "window " << size.width() << " px wide, field " << field->width() << " px, text "
            << field->fontMetrics().horizontalAdvance(examples) << " px";
        // The sheet fits within the window, and Fetch stays visible and at least as wide as its
        // minimum size hint.
        EXPECT_LE(sheet.width(), size.width());
        EXPECT_TRUE(test::child<BusyButton>(sheet, "logoFetch")->isVisible());
        EXPECT_GE(test::child<BusyButton>(sheet, "logoFetch")->width(),
                  test::child<BusyButton>(sheet, "logoFetch")->minimumSizeHint().width());
    }
}

} // namespace
