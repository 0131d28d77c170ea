#include "gui/imports/FileSourceRow.h"

#include "core/imports/StatementText.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

namespace kv {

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
    m_icon = new QLabel(this);
    m_icon->setPixmap(icons::pixmap(QStringLiteral("doc"), 14, Theme::secondaryLabel(), devicePixelRatioF()));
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
    const StatementText::FileText read = StatementText::readFile(*path);
    if (read.text)
        emit textRead(*read.text);
    else
        emit readFailed(read.error.value_or(QString()));
}

} // namespace kv
