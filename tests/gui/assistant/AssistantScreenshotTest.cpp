/*
 * Renders the assistant page inside the main window at two window sizes, once with no messages and
 * once with a long conversation followed by a reply still streaming, and saves each picture as a
 * PNG. longConversation supplies the stored messages. Before any window is built, the test writes
 * a key into the fixture's store and registers only the assistant page. It then finds the page
 * through the window's current section.
 */
#include "AssistantTestSupport.h"
#include "CurrentPage.h"

#include "core/model/Clock.h"
#include "gui/assistant/AssistantPage.h"
#include "gui/assistant/MessageList.h"
#include "gui/shell/MainWindow.h"
#include "gui/shell/Pages.h"

#include <QDir>

using namespace kv;
using namespace kv::test;

namespace {

// Builds 24 messages: twelve rounds of a user question and the same assistant reply. The questions
// cycle through the three below, since i % 3 runs 0, 1, 2, 0 and so on. The reply mixes bold,
// italics, code spans, a list, a table and a link, so the pictures show each kind of formatting.
QList<ChatMessage> longConversation()
{
    QList<ChatMessage> messages;
    const QStringList questions{
        QStringLiteral("Where does most of my money go, and what's unusual?"),
        QStringLiteral("How am I tracking against my budgets this month?"),
        QStringLiteral("What if I cut my dining spending by 30%?"),
    };
    const QString reply =
        QStringLiteral("Here's the picture for **March**:\n"
                       "- Dining is your biggest category at *$612.40*, up 38% on your 6-month average.\n"
                       "- Groceries are steady at $480.10.\n"
                       "- Subscriptions crept up: `Streamly` and `CloudBox` renewed this week.\n"
                       "\n"
                       "| Category | Spent | Budget |\n"
                       "| Dining | $612.40 | $450.00 |\n"
                       "\n"
                       "One small win today: cancel the duplicate music plan and move $15 to **Holiday fund**. "
                       "More ideas at [the guide](https://example.com/guide).");
    for (int i = 0; i < 12; ++i) {
        messages.append(ChatMessage(QStringLiteral("user"), questions.at(i % questions.size())));
        messages.append(ChatMessage(QStringLiteral("assistant"), reply));
    }
    return messages;
}

} // namespace

// Writes pictures of the page with a long conversation and with its empty state, at the two window
// sizes, for a person to look at; runs only when KV_ASSISTANT_SCREENSHOT_DIR names a folder.
TEST_F(AssistantViewTest, ScreenshotsAtBothSizes)
{
    const QString dir = qEnvironmentVariable("KV_ASSISTANT_SCREENSHOT_DIR");
    if (dir.isEmpty())
        GTEST_SKIP() << "set KV_ASSISTANT_SCREENSHOT_DIR to write the pictures";
    QDir().mkpath(dir);
    // The key is stored before any MainWindow exists, so every window below reads settings that
    // already hold it.
    store->edit(DocumentChange::Settings, [](AppData& d) { d.settings.openAIKey = QStringLiteral("sk-oai"); });
    // Clearing the registry and then registering only the assistant page means Section::Assistant
    // builds that page. The clear at the end keeps this registration from reaching later tests.
    PageRegistry::clearForTesting();
    registerAssistantPage();
    for (const QSize size : {QSize(1000, 640), QSize(1440, 900)}) {
        // For 1000 × 640 this gives "-1000x640.png", so the two sizes write separate files.
        const QString suffix = QStringLiteral("-%1x%2.png").arg(size.width()).arg(size.height());
        auto save = [&](QWidget* widget, const QString& name) {
            // The predicate never holds, so spinUntil runs the event loop for its whole 150 limit.
            // This lets layout and painting settle before grab().
            spinUntil([] { return false; }, 150);
            EXPECT_TRUE(widget->grab().save(QDir(dir).filePath(name + suffix)));
        };
        // A fresh window is built for each size and destroyed at the end of that pass, so the
        // empty picture never shows the previous size's conversation.
        MainWindow window(*store, figures, MainWindow::Options{true, {}});
        window.select(Section::Assistant);
        window.resize(size);
        window.show();
        auto* page = test::currentPage<AssistantPage>(window);
        ASSERT_NE(page, nullptr);
        save(&window, QStringLiteral("assistant-empty"));
        page->session().setMessagesForTesting(longConversation());
        // The partial reply goes after the stored conversation, so the second picture includes a
        // message still arriving.
        messagesOf(*page)->appendStreaming(QStringLiteral("Looking at your **Forecast**…\nBase case: you"));
        save(&window, QStringLiteral("assistant-conversation"));
    }
    PageRegistry::clearForTesting();
}
