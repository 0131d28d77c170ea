#include "gui/imports/FileSourceRow.h"

#include "core/imports/StatementText.h"
#include "gui/widgets/BackgroundJob.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/IconLabel.h"
#include "gui/widgets/Labels.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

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
    // No signal from here: whoever listens may already be half destroyed. The job goes with the
    // row, and its read with it.
    if (m_job)
        m_job->disconnect(this);
}

void FileSourceRow::setReaderForTesting(Reader reader)
{
    testReader() = std::move(reader);
}

bool FileSourceRow::isReading() const
{
    return m_job && m_job->isRunning();
}

void FileSourceRow::startReading(const QString& path)
{
    // A later choice replaces an earlier one still being read.
    const bool wasReading = isReading();
    if (m_job) {
        m_job->disconnect(this);
        m_job->cancel();
    }
    Reader reader = testReader() ? testReader() : Reader(&StatementText::readFile);
    using Read = Result<StatementText::FileText>;
    // The worker holds only its own copies: a row that goes away leaves it nothing to reach.
    m_job = BackgroundJob::start<Read>(
        this, this,
        {window()->windowTitle(), QStringLiteral("Reading \u201C%1\u201D\u2026").arg(QFileInfo(path).fileName()),
         QStringLiteral("fileRead")},
        [reader = std::move(reader), path](const BackgroundJob::CancelCheck& cancelled) {
            return Read(reader(path, cancelled));
        },
        [this](const Read& read) { finishReading(read); });
    connect(m_job, &BackgroundJob::ended, this, [this] { emit readingChanged(false); });
    if (!wasReading)
        emit readingChanged(true);
}

void FileSourceRow::finishReading(const Result<StatementText::FileText>& read)
{
    if (!read)
        emit readFailed(read.error().description());
    else if (read.value().text)
        emit textRead(*read.value().text);
    else
        emit readFailed(read.value().error.value_or(QString()));
}

void FileSourceRow::cancel()
{
    // The worker sees the cancel at its next check; nothing of it is reported.
    if (isReading())
        m_job->cancel();
}

} // namespace kv
