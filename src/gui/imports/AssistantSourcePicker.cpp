/*
 * Builds the import assistant's input page: a three-way segmented control over a stack of pages
 * for a file row, a Google Sheets link field and a paste editor, with a caption giving the length
 * of the loaded text. The Source enum, the segment titles and the stacked pages share the order
 * File, Link, Paste, so int(m_source) selects both the segment and the page. A file's text is
 * written into the paste editor, so rawText serves File and Paste alike. Changing the mode, the
 * link or the pasted text runs refresh, which emits changed for the sheet to re-check canAnalyze.
 */
#include "gui/imports/AssistantSourcePicker.h"

#include "core/ai/AIService.h"
#include "core/model/Graphemes.h"
#include "core/model/TextTrim.h"
#include "gui/imports/FileSourceRow.h"
#include "gui/imports/RawTextEdit.h"
#include "gui/widgets/Announcements.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/SegmentedControl.h"
#include "gui/widgets/Theme.h"

#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kv {

namespace {

// Minimum pixel height of the paste editor, the one control that grows.
constexpr int kEditorMinHeight = 200;

// The hint above its control; only the paste editor grows, the others sit under their hint.
QWidget* block(const QString& hint, QWidget* control, QWidget* parent, bool grows = false)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::spacing(Theme::Spacing::S));
    QLabel* label = Labels::secondary(hint, Theme::TextStyle::Callout, page);
    label->setWordWrap(true);
    layout->addWidget(label);
    // Controls are made without a parent and adopted here, so each page owns its control.
    control->setParent(page);
    layout->addWidget(control, grows ? 1 : 0);
    // The stretch keeps a fixed-size control right under its hint instead of spreading the page's
    // spare height between them.
    if (!grows)
        layout->addStretch(1);
    return page;
}

} // namespace

AssistantSourcePicker::AssistantSourcePicker(QWidget* parent)
    : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(Theme::spacing(Theme::Spacing::M));

    // Titles come from sourceTitles, whose order must match the Source enum and the pages added
    // below.
    m_modes = new SegmentedControl(QStringLiteral("Source"), sourceTitles(), this);
    m_modes->setObjectName(QStringLiteral("assistantSource"));
    layout->addWidget(m_modes, 0, Qt::AlignLeft);

    m_blocks = new QStackedWidget(this);
    m_file = new FileSourceRow(fileExtensions());
    m_file->setObjectName(QStringLiteral("assistantFileRow"));
    m_blocks->addWidget(
        block(QStringLiteral("Choose an Excel (.xlsx) or CSV file. It can be a budget, a bank statement, "
                             "anything \u2014 AI will figure it out."),
              m_file, m_blocks));
    m_link = new QLineEdit;
    m_link->setObjectName(QStringLiteral("assistantLink"));
    m_link->setPlaceholderText(QStringLiteral("https://docs.google.com/spreadsheets/d/\u2026"));
    m_link->setAccessibleName(QStringLiteral("Google Sheets link"));
    m_blocks->addWidget(
        block(QStringLiteral("Paste a Google Sheets link. The sheet must be shared as \u201Canyone with "
                             "the link can view.\u201D"),
              m_link, m_blocks));
    m_paste = new RawTextEdit;
    m_paste->setObjectName(QStringLiteral("assistantPaste"));
    m_paste->setAccessibleName(QStringLiteral("Pasted rows"));
    // Tab moves focus instead of inserting a tab character.
    m_paste->setTabChangesFocus(true);
    // A fixed-pitch system font at Caption size keeps pasted columns lined up.
    QFont mono = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    mono.setPixelSize(qRound(Theme::textSize(Theme::TextStyle::Caption)));
    m_paste->setFont(mono);
    m_paste->setMinimumHeight(kEditorMinHeight);
    m_blocks->addWidget(
        block(QStringLiteral("Paste rows of data (copy straight from any spreadsheet)."), m_paste, m_blocks, true));
    layout->addWidget(m_blocks, 1);

    m_loaded = Labels::caption(QString(), this);
    m_loaded->setObjectName(QStringLiteral("assistantLoaded"));
    layout->addWidget(m_loaded);

    // The segment index is cast straight to Source, which relies on the shared order.
    connect(m_modes, &SegmentedControl::activated, this, [this](int index) { setSource(Source(index)); });
    connect(m_file, &FileSourceRow::fileChosen, this, &AssistantSourcePicker::fileChosen);
    // A read file's text lands in the paste editor, so switching to Paste shows and edits it.
    connect(m_file, &FileSourceRow::textRead, this, &AssistantSourcePicker::setRawText);
    connect(m_file, &FileSourceRow::readFailed, this, &AssistantSourcePicker::readFailed);
    connect(m_link, &QLineEdit::textChanged, this, &AssistantSourcePicker::refresh);
    connect(m_paste, &QPlainTextEdit::textChanged, this, &AssistantSourcePicker::refresh);
    refresh();
}

QStringList AssistantSourcePicker::sourceTitles()
{
    return {QStringLiteral("File"), QStringLiteral("Google Sheet"), QStringLiteral("Paste")};
}

QStringList AssistantSourcePicker::fileExtensions()
{
    // The panel also accepts .txt and .tsv, beyond the formats the hint names.
    return {QStringLiteral("xlsx"), QStringLiteral("csv"), QStringLiteral("txt"), QStringLiteral("tsv")};
}

QString AssistantSourcePicker::loadedText(const QString& rawText)
{
    // Counts graphemes rather than UTF-16 units, so a CR LF pair counts as one character.
    return QStringLiteral("Loaded %1 characters.").arg(graphemeCount(rawText));
}

void AssistantSourcePicker::setSource(Source source)
{
    m_source = source;
    refresh();
}

QString AssistantSourcePicker::rawText() const
{
    return m_paste->rawText();
}

void AssistantSourcePicker::setRawText(const QString& text)
{
    m_paste->setRawText(text);
}

QString AssistantSourcePicker::link() const
{
    return m_link->text();
}

void AssistantSourcePicker::setLink(const QString& link)
{
    m_link->setText(link);
}

bool AssistantSourcePicker::canAnalyze() const
{
    // A file needs any text at all; a link needs a URL that googleSheetCSVURL accepts; pasted text
    // needs more than spaces and tabs. Text of only "\t \t" passes for File but not for Paste.
    switch (m_source) {
    case Source::File:
        return !rawText().isEmpty();
    case Source::Link:
        return AIService::googleSheetCSVURL(link()).has_value();
    case Source::Paste:
        return !trimSpacesAndTabs(rawText()).isEmpty();
    }
    return false;
}

void AssistantSourcePicker::refresh()
{
    m_modes->setCurrentIndex(int(m_source));
    m_blocks->setCurrentIndex(int(m_source));
    // The caption is empty in Paste mode, where the text is already in view, and when there is no
    // text; 12 graphemes show "Loaded 12 characters.".
    const bool showLoaded = !rawText().isEmpty() && m_source != Source::Paste;
    a11y::showStatus(m_loaded, showLoaded ? loadedText(rawText()) : QString());
    emit changed();
}

} // namespace kv
