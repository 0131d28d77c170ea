#pragma once

#include "core/store/AppStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kv::test {

// Adds a wallet of that name to the store's document and returns it.
inline Account addWallet(AppStore& store, const QString& name, bool archived = false)
{
    Account a;
    a.id = QUuid::createUuid();
    a.name = name;
    a.archived = archived;
    store.edit(DocumentChange::Accounts, [&](AppData& d) { d.accounts.append(a); });
    return a;
}

// A store over a fresh temporary data folder with its own user defaults; never the user's files.
class TempStore
{
public:
    TempStore()
    {
        AppStore::Options options;
        options.locations.dataDirectory = m_dir.filePath(QStringLiteral("Kestrelvault"));
        options.locations.userDefaultsFile = m_dir.filePath(QStringLiteral("defaults.ini"));
        options.singleInstance = false;
        options.saveDelayMs = 60000;
        m_store = std::make_unique<AppStore>(options);
    }

    AppStore& operator*() { return *m_store; }
    AppStore* operator->() { return m_store.get(); }
    AppStore& store() { return *m_store; }
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // Writes a file of that name beside the store, as a file the user picks, and returns its path.
    QString writeFile(const QString& name, const QByteArray& bytes) const
    {
        QString filePath = path(name);
        QFile file(filePath);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << filePath.toStdString();
        file.write(bytes);
        return filePath;
    }

private:
    QTemporaryDir m_dir;
    std::unique_ptr<AppStore> m_store;
};

} // namespace kv::test
