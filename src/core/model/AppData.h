#pragma once

#include "core/model/Contacts.h"
#include "core/model/Planning.h"
#include "core/model/Rules.h"
#include "core/model/SavedReport.h"
#include "core/model/TransactionList.h"
#include "core/model/Wallets.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QUuid>

#include <optional>

namespace kv {

// The user's settings inside the data file.
struct AppSettings
{
    QString currencySymbol = QStringLiteral("$");
    QString baseCurrency = QStringLiteral("USD");
    QString apiKey;
    QString openAIKey;
    QString googleKey;
    QString defaultModel = QStringLiteral("claude-opus-4-8");
    double monthlyIncomeHint = 0;
    QString userName;
    QList<QString> customExpenseCategories;
    QList<QString> customIncomeCategories;
    QList<QString> hiddenDefaultCategories;
    QMap<QString, QList<QString>> subcategories;
    QMap<QString, QString> merchantLogos;
    QMap<QString, QString> accountLogos;
    bool requireBiometricUnlock = false;
    bool notificationsEnabled = false;
    bool roundUpEnabled = false;
    double roundUpTo = 1.0;
    std::optional<QUuid> roundUpGoalID;
    QString lastAutoReportMonth;
    QString googleClientID;
    QString googleClientSecret;
    QString googleRefreshToken;
    QString googleAccessToken;
    std::optional<QDateTime> googleTokenExpiry;

    // For tests and the store's change detection; the settings have no identity.
    bool operator==(const AppSettings&) const = default;
};

// The whole persisted state: the root object of data.json. Lists keep the order they were read in.
struct AppData
{
    TransactionList transactions;
    QList<Budget> budgets;
    QList<WishlistItem> wishlist;
    QList<RecurringRule> recurring;
    QList<SavingsGoal> goals;
    QList<Contact> contacts;
    QList<Account> accounts;
    QList<Debt> debts;
    QList<CategoryRule> rules;
    QList<SavedReport> reports;
    QList<Holding> holdings;
    QMap<QString, double> fxRates;
    AppSettings settings;

    bool operator==(const AppData&) const = default;
};

} // namespace kv
