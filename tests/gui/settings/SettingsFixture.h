#pragma once

#include "EventLoop.h"
#include "TempStore.h"

#include "core/figures/LedgerFigures.h"
#include "core/model/Clock.h"
#include "core/store/AppStore.h"
#include "gui/settings/FileReveal.h"
#include "gui/shell/AlertPresenter.h"
#include "gui/widgets/FilePanels.h"
#include "platform/notify/Notifier.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <deque>
#include <memory>

namespace kv::test {

// The time is always on the hour, in UTC, so utc(2026, 3, 5, 15) gives 15:00 UTC on 5 March 2026.
inline QDateTime utc(int y, int m, int d, int h = 12)
{
    return QDateTime(QDate(y, m, d), QTime(h, 0), Qt::UTC);
}

// Every transaction built here carries the same date, 1 March 2026 at 12:00 UTC, and the category
// "Other" unless one is given.
inline Transaction expense(const QString& payee, double amount, const QString& note = QString(),
                           const QString& category = QStringLiteral("Other"))
{
    Transaction t;
    t.payee = payee;
    t.note = note;
    t.amount = amount;
    t.category = category;
    t.date = utc(2026, 3, 1);
    return t;
}

// Types text into a field one key at a time, as a user does.
inline void typeInto(QWidget* field, const QString& text)
{
    field->setFocus();
    for (QChar c : text) {
        // Key code 0 with the character as the event's text lets the widget insert that text; no
        // release is sent.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
    }
}

inline void pressKey(QWidget* target, int key)
{
    // Sends a press and then a release with no text, so only the key itself acts.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
}

// Plays back the user's answers to the file dialogs and records what was asked.
class ScriptedDialogs : public FileDialogs
{
public:
    std::deque<std::optional<QString>> saveAnswers;
    std::optional<QString> directoryAnswer;
    QStringList asked;

    // Records each request as "save:" plus the suggested name, then hands out queued answers first
    // in, first out; once the queue is empty every call returns no path.
    std::optional<QString> saveFile(const QString& title, const QString& suggestedName) override
    {
        asked << QStringLiteral("save:") + suggestedName;
        if (saveAnswers.empty())
            return std::nullopt;
        auto answer = saveAnswers.front();
        saveAnswers.pop_front();
        return answer;
    }
    std::optional<QString> openFile(const QString&) override { return std::nullopt; }
    // Every call returns the same directoryAnswer, and only the title is recorded.
    std::optional<QString> openDirectory(const QString& title, const QString&) override
    {
        asked << QStringLiteral("folder:") + title;
        return directoryAnswer;
    }
    bool confirmReplace(const QString&) override { return true; }
};

// Answers every confirmation as told and records the questions.
class ScriptedConfirmations : public Confirmations
{
public:
    bool answer = false;
    QList<Confirmation> asked;

    // The callback runs before ask returns, so the code under test sees the answer synchronously.
    void ask(QWidget*, const Confirmation& question, std::function<void(bool)> answered) override
    {
        asked.append(question);
        answered(answer);
    }
};

class RecordingSender : public NotificationSender
{
public:
    void send(const Notification&) override { ++sent; }
    int sent = 0;
};

// A store in a temporary folder, a pinned clock, and every outside effect of the page scripted:
// file dialogs, confirmations, the file manager and the desktop's notifications.
class SettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        FilePanels::setDialogsForTesting(&dialogs);
        Confirmations::setForTesting(&confirmations);
        FileReveal::setHandlerForTesting([this](const QString& path) { revealed << path; });
        Notifier::setSenderForTesting(sender);
    }
    // Clearing each hook keeps the installed objects from being used after this fixture is
    // destroyed.
    void TearDown() override
    {
        FilePanels::setDialogsForTesting(nullptr);
        Confirmations::setForTesting(nullptr);
        FileReveal::setHandlerForTesting({});
        Notifier::setSenderForTesting(nullptr);
    }

    // Saves at once and waits for the save to finish before reading the file. A failed wait or
    // open is recorded as a test failure, but an object is still returned, empty if the file could
    // not be parsed.
    QJsonObject savedDocument()
    {
        store->saves().saveNow();
        EXPECT_TRUE(waitUntil([this] { return !store->saves().isSaving(); }));
        QFile file(store->saves().dataFilePath());
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        return QJsonDocument::fromJson(file.readAll()).object();
    }

    // Members are built in declaration order, and figures takes *store, so it must stay below
    // store.
    ScopedClock clock{utc(2026, 3, 5, 15)};
    TempStore store;
    LedgerFigures figures{*store};
    ScriptedDialogs dialogs;
    ScriptedConfirmations confirmations;
    std::shared_ptr<RecordingSender> sender = std::make_shared<RecordingSender>();
    QStringList revealed;
};

} // namespace kv::test
