#include "gui/transactions/QuickAddSheet.h"

#include "core/ai/AIService.h"
#include "core/finance/Money.h"
#include "core/model/Catalogues.h"
#include "core/model/TextTrim.h"
#include "core/store/AppStore.h"
#include "core/store/CategoryRules.h"
#include "core/store/SecretsService.h"
#include "gui/widgets/BusyIndicator.h"
#include "gui/widgets/ErrorLine.h"
#include "gui/widgets/FollowProperty.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/MicButton.h"
#include "gui/widgets/Theme.h"
#include "gui/widgets/WorkingButton.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextDocument>

namespace kv {

QuickAddSheet::QuickAddSheet(AppStore& store, QObject* speech, QWidget* parent)
    : SheetDialog(title(), QStringLiteral("Parse with AI"), parent)
    , m_store(store)
    , m_speech(speech)
{
    setObjectName(QStringLiteral("quickAddSheet"));
    setHeadingSymbol(QStringLiteral("sparkles"));
    setHeadingAlignment(Qt::AlignLeft);
    headingLabel()->setObjectName(QStringLiteral("quickAddTitle"));
    cancelButton()->setObjectName(QStringLiteral("quickAddCancel"));
    errorLine()->setObjectName(QStringLiteral("quickAddError"));
    busyIndicator()->setObjectName(QStringLiteral("quickAddProgress"));
    busyIndicator()->setAccessibleName(QStringLiteral("Reading the sentence"));

    // Our own fixed text: Markdown only to set the three examples in italics.
    QLabel* hint = Labels::secondary(QString(), Theme::TextStyle::Callout, body());
    hint->setObjectName(QStringLiteral("quickAddHint"));
    hint->setTextFormat(Qt::MarkdownText);
    hint->setText(hintMarkdown());
    hint->setWordWrap(true);
    bodyLayout()->addWidget(hint);

    auto* inputRow = new QHBoxLayout;
    m_text = new QLineEdit(body());
    m_text->setObjectName(QStringLiteral("quickAddText"));
    m_text->setPlaceholderText(placeholder());
    m_text->setAccessibleName(QStringLiteral("Describe the transaction"));
    // A screen reader reads the hint as the sentence it shows, without the asterisks of its source,
    // and with the field it explains: a text tied to nothing is read again with the sheet around it
    // whenever that is presented.
    QTextDocument shown;
    shown.setMarkdown(hintMarkdown());
    hint->setAccessibleName(shown.toPlainText().trimmed());
    hint->setBuddy(m_text);
    connect(m_text, &QLineEdit::textChanged, this, &QuickAddSheet::refresh);
    inputRow->addWidget(m_text, 1);
    m_mic = new MicButton(speech, body());
    m_mic->setObjectName(QStringLiteral("quickAddMic"));
    inputRow->addWidget(m_mic);
    bodyLayout()->addLayout(inputRow);

    m_speechError = new ErrorLine(body());
    m_speechError->setObjectName(QStringLiteral("quickAddSpeechError"));
    bodyLayout()->addWidget(m_speechError);

    buildPreview();
    bodyLayout()->addWidget(m_preview);

    // The primary the sheet makes keeps the keyboard through a parse it started.
    m_parse = qobject_cast<WorkingButton*>(primaryButton());
    m_parse->setObjectName(QStringLiteral("quickAddParse"));
    connect(m_parse, &QPushButton::clicked, this, &QuickAddSheet::parse);
    m_tryAgain = new WorkingButton(QStringLiteral("Try Again"), this);
    m_tryAgain->setObjectName(QStringLiteral("quickAddTryAgain"));
    connect(m_tryAgain, &QPushButton::clicked, this, &QuickAddSheet::tryAgain);
    addFooterWidget(m_tryAgain);
    m_add = new QPushButton(QStringLiteral("Add Transaction"), this);
    m_add->setObjectName(QStringLiteral("quickAddAdd"));
    connect(m_add, &QPushButton::clicked, this, &QuickAddSheet::addParsed);
    addFooterWidget(m_add);

    // Return in the field parses (again), also while a preview is shown; it never adds the preview.
    claimReturn(m_text, [this] { parse(); });

    // Only changes count: a transcript left over from an earlier dictation stays out of the field.
    followProperty(speech, "transcript", this, "onTranscriptChanged()");
    followProperty(speech, "errorMessage", this, "refresh()");

    m_text->setFocus();
    refresh();
}

QuickAddSheet::~QuickAddSheet() = default;

QString QuickAddSheet::title()
{
    return QStringLiteral("AI Quick Add");
}

QString QuickAddSheet::hintMarkdown()
{
    return QStringLiteral("Describe the transaction in plain English \u2014 type it or dictate it. Examples: "
                          "*\"spent $42.50 at Trader Joe's yesterday\"*, *\"got paid 3200 salary\"*, "
                          "*\"lunch with Oru, 24 bucks\"*.");
}

QString QuickAddSheet::placeholder()
{
    return QStringLiteral("e.g. coffee at Blue Bottle this morning, $6.50");
}

void QuickAddSheet::buildPreview()
{
    m_preview = new QGroupBox(QStringLiteral("Looks right?"), this);
    m_preview->setObjectName(QStringLiteral("quickAddPreview"));
    auto* grid = new QGridLayout(m_preview);
    grid->setContentsMargins(Theme::margins(Theme::Spacing::XS));
    grid->setVerticalSpacing(Theme::spacing(Theme::Spacing::XS));
    grid->setHorizontalSpacing(Theme::spacing(Theme::Spacing::M));
    grid->setColumnStretch(1, 1);

    int row = 0;
    auto addRow = [&](const QString& caption, const QString& name, QLabel** caption_out) {
        QLabel* label = Labels::secondary(caption, Theme::TextStyle::Body, m_preview);
        label->setObjectName(name + QStringLiteral("Caption"));
        QLabel* value = Labels::body(QString(), m_preview);
        value->setObjectName(name);
        value->setWordWrap(true);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(label, row, 0, Qt::AlignLeft | Qt::AlignTop);
        grid->addWidget(value, row, 1, Qt::AlignTop);
        ++row;
        if (caption_out)
            *caption_out = label;
        return value;
    };
    m_payee = addRow(QStringLiteral("Payee"), QStringLiteral("previewPayee"), nullptr);
    m_amount = addRow(QStringLiteral("Amount"), QStringLiteral("previewAmount"), nullptr);
    m_category = addRow(QStringLiteral("Category"), QStringLiteral("previewCategory"), nullptr);
    m_type = addRow(QStringLiteral("Type"), QStringLiteral("previewType"), nullptr);
    m_date = addRow(QStringLiteral("Date"), QStringLiteral("previewDate"), nullptr);
    m_note = addRow(QStringLiteral("Note"), QStringLiteral("previewNote"), &m_noteCaption);
    m_preview->hide();
}

void QuickAddSheet::parse()
{
    if (m_busy)
        return;
    m_error.reset();
    m_busy = true;
    endDictation();

    // Everything the request needs is read now, so later edits of the field or the settings
    // cannot change a parse that has started.
    const QString sentence = m_text->text();
    const AppData& data = m_store.data();
    const QString model = data.settings.defaultModel;
    const AIService::Keys keys = m_store.secrets().aiKeys();
    const QStringList expense = m_store.rules().expenseCategories();
    const QStringList income = m_store.rules().incomeCategories();
    const QString baseCurrency = data.settings.baseCurrency;

    auto* request = new QObject(this);
    m_request = request;
    AIService::parseQuickAdd(sentence, model, keys, expense, income, baseCurrency, request,
                             [this, request](Result<Transaction> result) {
                                 request->deleteLater();
                                 if (result.ok())
                                     m_parsed = std::move(result).value();
                                 else
                                     m_error = result.error().description();
                                 m_busy = false;
                                 refresh();
                             });
    refresh();
}

void QuickAddSheet::tryAgain()
{
    m_parsed.reset();
    parse();
}

void QuickAddSheet::addParsed()
{
    if (!m_parsed)
        return;
    m_store.add(*m_parsed);
    accept();
}

void QuickAddSheet::done(int result)
{
    // A reply that arrives after the sheet has closed has nowhere to go: its request goes with it.
    delete m_request.data();
    endDictation();
    SheetDialog::done(result);
}

void QuickAddSheet::endDictation()
{
    if (m_speech)
        QMetaObject::invokeMethod(m_speech, "stop", Qt::DirectConnection);
}

void QuickAddSheet::onTranscriptChanged()
{
    if (!m_speech)
        return;
    // The transcript is the best reading of everything said so far, so it replaces the field; the
    // reset to empty when dictation starts leaves the field alone.
    const QString transcript = m_speech->property("transcript").toString();
    if (!transcript.isEmpty())
        m_text->setText(transcript);
}

void QuickAddSheet::refresh()
{
    const bool hasParsed = m_parsed.has_value();
    // Parse and Try Again, off while a parse runs, keep the keyboard through it when pressed.
    m_parse->setWorking(m_busy);
    m_tryAgain->setWorking(m_busy);
    m_tryAgain->setEnabled(!m_busy);
    m_add->setVisible(hasParsed);
    // Add stays usable during a re-parse: it adds the preview shown. So the busy state is the
    // indicator's alone, not the sheet's, which would disable the primary.
    setPrimaryButton(hasParsed ? m_add : m_parse);
    setPrimaryEnabled(hasParsed || (!m_busy && !trimSpacesAndTabs(m_text->text()).isEmpty()));
    busyIndicator()->setRunning(m_busy);
    // The two stand in one place: the one that comes takes the keyboard from the one that goes
    // (Try Again passes it to Parse while the new parse runs, and gets it back with the preview).
    WorkingButton* coming = hasParsed ? m_tryAgain : m_parse;
    WorkingButton* going = hasParsed ? m_parse : m_tryAgain;
    coming->setVisible(true);
    coming->takeFocusFrom(going);
    going->setVisible(false);

    m_speechError->setMessage(m_speech ? m_speech->property("errorMessage").toString() : QString());
    setError(m_error.value_or(QString()));

    refreshPreview();

    // The width is fixed; the height follows what is shown.
    if (QLayout* column = layout()) {
        column->activate();
        const int height =
            column->hasHeightForWidth() ? column->totalHeightForWidth(kWidth) : column->totalSizeHint().height();
        setFixedSize(kWidth, height);
    }
}

void QuickAddSheet::refreshPreview()
{
    m_preview->setVisible(m_parsed.has_value());
    if (!m_parsed)
        return;
    const Transaction& tx = *m_parsed;
    const QString base = m_store.data().settings.baseCurrency;
    m_payee->setText(tx.payee);
    m_amount->setText(money::format(tx.amount, Currencies::symbol(base)));
    m_category->setText(Categories::labelled(tx.category));
    m_type->setText(toString(tx.type));
    m_date->setText(tx.date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")));
    m_note->setText(tx.note);
    m_note->setVisible(!tx.note.isEmpty());
    m_noteCaption->setVisible(!tx.note.isEmpty());
}

} // namespace kv
