/*
 * Shared fixture for the assistant page tests. It builds a temporary store, ledger figures over
 * it, fake speech and three fake HTTP servers, which PointedAIProviders aims the AI services at.
 * SetUp points the providers and leaves only the Anthropic key set. open() builds and shows the
 * page, idle() waits until its session stops being busy, and lastBody parses the JSON a server
 * last received. TearDown destroys the page before it undoes the pointing.
 */
#pragma once

#include "ChildByName.h"
#include "FakeAIProviders.h"
#include "FakeSpeech.h"
#include "TempStore.h"

#include "core/ai/AssistantSession.h"
#include "core/figures/LedgerFigures.h"
#include "core/model/ChatMessage.h"
#include "gui/assistant/AssistantPage.h"
#include "gui/assistant/ChatInputBar.h"
#include "gui/assistant/MessageList.h"

#include <QApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QObject>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace kv::test {

// The parts of the page the tests use most, by the names the accessibility tree sees too.
inline MessageList* messagesOf(const QWidget& page)
{
    return child<MessageList>(page, "messageList");
}

inline ChatInputBar* inputOf(const QWidget& page)
{
    return child<ChatInputBar>(page, "assistantInputBar");
}

// The page over a store in a temporary folder, with the AI services faked on 127.0.0.1.
class AssistantPageTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The optional lets the pointing be built here from the three servers and undone at a
        // chosen moment in TearDown.
        pointed.emplace(anthropic, openai, gemini);
        // Empty strings for the OpenAI and Google keys leave Anthropic as the only provider with a
        // key.
        setKeys(QStringLiteral("sk-ant"), QString(), QString());
    }
    void TearDown() override
    {
        // The page goes first, the reverse of setup order, so it never outlives the providers'
        // pointing.
        view.reset();
        pointed.reset();
    }

    void setKeys(const QString& anthropicKey, const QString& openAIKey, const QString& googleKey)
    {
        store->edit(DocumentChange::Settings, [&](AppData& d) {
            d.settings.apiKey = anthropicKey;
            d.settings.openAIKey = openAIKey;
            d.settings.googleKey = googleKey;
        });
    }
    AssistantPage& open()
    {
        // Assigning to the unique_ptr destroys any page an earlier open() built.
        view = std::make_unique<AssistantPage>(*store, &speech);
        view->resize(1000, 600);
        view->show();
        return *view;
    }
    bool idle()
    {
        // Needs open() to have run first, since it reads view's session. It returns whatever
        // spinUntil reports.
        return spinUntil([this] { return !view->session().isBusy(); });
    }
    QJsonObject lastBody(const FakeHttpServer& server) const
    {
        // A body that is not a JSON object gives an empty QJsonObject, so field lookups then read
        // as undefined.
        return QJsonDocument::fromJson(server.lastRequest().body).object();
    }

    // Members initialise in declaration order, so store must come before figures, whose
    // initialiser dereferences it.
    TempStore store;
    LedgerFigures figures{*store};
    FakeSpeech speech;
    FakeHttpServer anthropic;
    FakeHttpServer openai;
    FakeHttpServer gemini;
    std::optional<PointedAIProviders> pointed;
    std::unique_ptr<AssistantPage> view;
};

} // namespace kv::test
