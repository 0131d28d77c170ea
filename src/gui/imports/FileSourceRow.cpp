#include "gui/imports/FileSourceRow.h"

#include "core/imports/StatementText.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Labels.h"

#include <QFileInfo>
#include <QFutureWatcher>
#include <QHBoxLayout>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace kv {

namespace {

FileSourceRow::Reader& testReader()
{
    static FileSourceRow::Reader reader;
    return reader;
}

} // namespace

FileSourceRow::FileSourceRow(const QStringList& extensions, QWidget* parent)
    : QWidget(parent)
    , m_extensions(extensions)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::spacing(Theme::Spacing::S));
    m_choose = new QPushButton(QStringLiteral("Choose file\u2026"), this);
    m_choose->setObjectName(QStringLiteral("chooseFileButton"));
    m_choose->setAutoDefault(false);
    layout->addWidget(m_choose);
    m_icon = new IconLabel(this);
    m_icon->setIcon(QStringLiteral("doc"), 14, Theme::secondaryLabel());
    m_icon->hide();
    layout->addWidget(m_icon);
    m_name = Labels::secondary(QString(), Theme::TextStyle::Callout, this);
    m_name->setObjectName(QStringLiteral("chosenFileName"));
    layout->addWidget(m_name);
    layout->addStretch(1);
    m_name->hide();
    connect(m_choose, &QPushButton::clicked, this, &FileSourceRow::choose);
}

void FileSourceRow::choose()
{
    const std::optional<QString> path = FilePanels::open(m_extensions);
    if (!path)
        return;
    m_fileName = QFileInfo(*path).fileName();
    m_name->setText(m_fileName);
    m_name->show();
    m_icon->show();
    emit fileChosen(m_fileName);
    startReading(*path);
}

FileSourceRow::~FileSourceRow()
{
    // No signal from here: whoever listens may already be half destroyed.
    if (m_watcher)
        m_watcher->future().cancel();
}

void FileSourceRow::setReaderForTesting(Reader reader)
{
    testReader() = std::move(reader);
}

void FileSourceRow::startReading(const QString& path)
{
    // A later choice replaces an earlier one still being read.
    const bool wasReading = isReading();
    if (wasReading) {
        m_watcher->disconnect(this);
        m_watcher->future().cancel();
        m_watcher->deleteLater();
        m_watcher = nullptr;
    }
    Reader reader = testReader() ? testReader() : Reader(&StatementText::readFile);
    // The worker holds only its own copies: a row that goes away leaves it nothing to reach.
    QFuture<StatementText::FileText> future =
        QtConcurrent::run([reader = std::move(reader), path](QPromise<StatementText::FileText>& promise) {
            promise.addResult(reader(path, [&promise] { return promise.isCanceled(); }));
        });
    auto* watcher = new QFutureWatcher<StatementText::FileText>(this);
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] { finishReading(watcher); });
    watcher->setFuture(future);
    m_watcher = watcher;
    if (!wasReading)
        emit readingChanged(true);
}

void FileSourceRow::finishReading(QFutureWatcher<StatementText::FileText>* watcher)
{
    watcher->deleteLater();
    if (watcher != m_watcher)
        return;
    m_watcher = nullptr;
    const QFuture<StatementText::FileText> future = watcher->future();
    emit readingChanged(false);
    if (future.isCanceled() || future.resultCount() == 0)
        return;
    const StatementText::FileText read = future.result();
    if (read.text)
        emit textRead(*read.text);
    else
        emit readFailed(read.error.value_or(QString()));
}

void FileSourceRow::cancel()
{
    if (!m_watcher)
        return;
    QFutureWatcher<StatementText::FileText>* watcher = std::exchange(m_watcher, nullptr);
    watcher->disconnect(this);
    // The worker sees the cancel at its next check; its result, if any, is dropped with the watcher.
    watcher->future().cancel();
    watcher->deleteLater();
    emit readingChanged(false);
}

} // namespace kv
