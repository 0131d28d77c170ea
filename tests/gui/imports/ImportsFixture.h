/*
 * Shared setup for the import sheet tests: lookups of the sheets' named parts, an alert presenter
 * that records instead of showing, a builder for one transaction row in the shape of the AI reply,
 * and a gtest fixture that the test files derive from. SetUp fixes the clock, points the two
 * service URL variables at fake HTTP servers, installs the scripted file panel and the recording
 * alerts as the global test hooks, and gives the temporary store an API key, a default model and a
 * base currency. Tests then queue replies on the fake servers, drive a sheet, and read back the
 * last request's JSON body or the recorded alerts. TearDown takes the hooks and URL overrides down
 * before the members they refer to are destroyed.
 */
#pragma once

#include "ChildByName.h"
#include "EventLoop.h"
#include "FakeAIProviders.h"
#include "FakeHttpServer.h"
#include "HeldServer.h"
#include "ScriptedPanel.h"
#include "TempStore.h"

#include "core/model/Clock.h"
#include "gui/imports/AssistantResultView.h"
#include "gui/imports/AssistantSourcePicker.h"
#include "gui/imports/FileSourceRow.h"
#include "gui/imports/ImportAssistantSheet.h"
#include "gui/imports/StatementImportSheet.h"
#include "gui/imports/StatementResultView.h"
#include "gui/shell/AlertPresenter.h"
#include "gui/widgets/FilePanels.h"

#include <QByteArray>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>

#include <gtest/gtest.h>

#include <optional>

namespace kv::test {

// The sheets' parts, by the names the accessibility tree and the layout checks see too.
inline AssistantSourcePicker* sourceOf(const ImportAssistantSheet& sheet)
{
    return child<AssistantSourcePicker>(sheet, "assistantInput");
}

inline AssistantResultView* resultOf(const ImportAssistantSheet& sheet)
{
    return child<AssistantResultView>(sheet, "assistantResult");
}

inline StatementResultView* resultOf(const StatementImportSheet& sheet)
{
    return child<StatementResultView>(sheet, "statementResult");
}

inline FileSourceRow* fileRowOf(const ImportAssistantSheet& sheet)
{
    return child<FileSourceRow>(sheet, "assistantFileRow");
}

inline FileSourceRow* fileRowOf(const StatementImportSheet& sheet)
{
    return child<FileSourceRow>(sheet, "statementFileRow");
}

inline QPushButton* chooseButtonOf(const FileSourceRow* row)
{
    return child<QPushButton>(row, "chooseFileButton");
}

inline QPushButton* backButtonOf(const ImportAssistantSheet& sheet)
{
    return child<QPushButton>(sheet, "assistantBack");
}

inline QPushButton* backButtonOf(const StatementImportSheet& sheet)
{
    return child<QPushButton>(sheet, "statementBack");
}

// Records the "Imported" alerts instead of showing them; `dismiss()` closes the last one.
class RecordingAlerts : public AlertPresenter
{
public:
    // Both lists grow by one entry on each present(), in call order, so a test can check that
    // exactly one alert was shown.
    QStringList titles;
    QStringList messages;
    std::function<void()> pending;

    // Only the latest dismissal callback is kept; one from an earlier alert that was never
    // dismissed is dropped here.
    void present(QWidget*, const Alert& alert, std::function<void()> dismissed) override
    {
        titles.append(alert.title);
        messages.append(alert.message);
        pending = std::move(dismissed);
    }
    void updateMessage(QWidget*, const QString&, const QString&) override {}
    void dismiss(QWidget*, const QString&) override { dismiss(); }
    // std::exchange empties pending before the call, so each callback runs at most once, a second
    // dismiss() does nothing, and a callback that presents a new alert keeps that alert's
    // callback.
    void dismiss()
    {
        if (auto d = std::exchange(pending, {}))
            d();
    }
};

// Currency and note go out empty, and the category is "Groceries" unless given; amount is a plain
// JSON number, so an expense is a positive amount with type "Expense".
inline QJsonObject statementRow(const QString& date, const QString& payee, double amount, const QString& type,
                                const QString& category = QStringLiteral("Groceries"))
{
    return {{"date", date}, {"payee", payee}, {"amount", amount},    {"currency", ""},
            {"type", type}, {"note", ""},     {"category", category}};
}

class ImportsFixture : public ::testing::Test
{
protected:
    // A fixed "now" makes the reply rows' days, and anything the sheets compare with the current
    // time, the same on every run.
    ScopedClock clock{QDateTime(QDate(2026, 3, 5), QTime(15, 0), Qt::UTC)};
    FakeHttpServer ai;
    FakeHttpServer sheets;
    // Held in optionals so TearDown can end them explicitly, and so a test can emplace a new value
    // over the fixture's one.
    std::optional<ScopedEnv> anthropicUrl;
    std::optional<ScopedEnv> sheetsUrl;
    ScriptedPanel panel;
    RecordingAlerts alerts;
    TempStore store;

    void SetUp() override
    {
        anthropicUrl.emplace("QUORB_URL_ANTHROPIC", ai.baseUrl().toUtf8());
        sheetsUrl.emplace("QUORB_URL_SHEETS", sheets.baseUrl().toUtf8());
        FilePanels::setDialogsForTesting(&panel);
        AlertPresenter::setForTesting(&alerts);
        // With an API key set, each sheet opens on its input instead of the setup hint; a test
        // that wants the hint clears the key itself.
        store->edit(DocumentChange::Settings, [](AppData& d) {
            d.settings.apiKey = QStringLiteral("sk-test");
            d.settings.defaultModel = QStringLiteral("claude-haiku-4-5");
            d.settings.baseCurrency = QStringLiteral("USD");
        });
    }
    // The hooks point at panel and alerts, which are members destroyed after TearDown returns, so
    // they are cleared first.
    void TearDown() override
    {
        FilePanels::setDialogsForTesting(nullptr);
        AlertPresenter::setForTesting(nullptr);
        sheetsUrl.reset();
        anthropicUrl.reset();
    }

    QString writeFile(const QString& name, const QByteArray& bytes) { return store.writeFile(name, bytes); }

    Account addWallet(const QString& name, bool archived = false) { return test::addWallet(*store, name, archived); }

    // Only the most recent request is parsed; a body that is not a JSON object gives an empty
    // QJsonObject, so lookups on it return undefined values rather than failing.
    QJsonObject requestBody(const FakeHttpServer& server) const
    {
        return QJsonDocument::fromJson(server.lastRequest().body).object();
    }
};

} // namespace kv::test
