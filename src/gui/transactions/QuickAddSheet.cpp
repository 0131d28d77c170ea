#include "gui/transactions/QuickAddSheet.h"
#include "core/model/TextTrim.h"

#include "core/ai/AIService.h"
#include "core/finance/Money.h"
#include "core/model/Catalogues.h"
#include "core/store/AppStore.h"
#include "core/store/CategoryRules.h"
#include "core/store/SecretsService.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/MicButton.h"
#include "gui/widgets/Theme.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMetaMethod>
#include <QMetaProperty>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace kv {

namespace {

QLabel* plainLabel(const QString& name, QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QLabel* redCaption(const QString& name, QWidget* parent)
{
    QLabel* label = plainLabel(name, parent);
    label->setFont(Theme::font(Theme::TextStyle::Caption));
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, QColor(Qt::red));
    label->setPalette(pal);
    label->hide();
    return label;
}

// Connects the notify signal of `property` on `source` to the slot `slotSignature` of `target`,
// whatever the exact type of the source.
void followProperty(QObject* source, const char* property, QObject* target, const char* slotSignature)
{
    if (!source)
        return;
    const QMetaObject* meta = source->metaObject();
    const int index = meta->indexOfProperty(property);
    if (index < 0 || !meta->property(index).hasNotifySignal())
        return;
    const QMetaObject* targetMeta = target->metaObject();
    const int slot = targetMeta->indexOfSlot(slotSignature);
    if (slot < 0)
        return;
    QObject::connect(source, meta->property(index).notifySignal(), target, targetMeta->method(slot));
}

} // namespace

QuickAddSheet::QuickAddSheet(AppStore& store, QObject* speech, QWidget* parent)
    : QDialog(parent)
    , m_store(store)
    , m_speech(speech)
{
    setObjectName(QStringLiteral("quickAddSheet"));
    setWindowTitle(title());
    setModal(true);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(14);

    auto* titleRow = new QHBoxLayout;
    titleRow->setSpacing(6);
    auto* symbol = new QLabel(this);
    symbol->setObjectName(QStringLiteral("quickAddSymbol"));
    symbol->setPixmap(icons::pixmap(QStringLiteral("sparkles"), 16, Theme::brand(), devicePixelRatioF()));
    titleRow->addWidget(symbol);
    QLabel* heading = plainLabel(QStringLiteral("quickAddTitle"), this);
    heading->setText(title());
    heading->setFont(Theme::font(Theme::TextStyle::Headline));
    titleRow->addWidget(heading);
    titleRow->addStretch(1);
    column->addLayout(titleRow);

    // Our own fixed text: Markdown only to set the three examples in italics.
    auto* hint = new QLabel(this);
    hint->setObjectName(QStringLiteral("quickAddHint"));
    hint->setTextFormat(Qt::MarkdownText);
    hint->setText(hintMarkdown());
    hint->setWordWrap(true);
    hint->setFont(Theme::font(Theme::TextStyle::Callout));
    QPalette hintPalette = hint->palette();
    hintPalette.setColor(QPalette::WindowText, Theme::secondaryLabel());
    hint->setPalette(hintPalette);
    column->addWidget(hint);

    auto* inputRow = new QHBoxLayout;
    m_text = new QLineEdit(this);
    m_text->setObjectName(QStringLiteral("quickAddText"));
    m_text->setPlaceholderText(placeholder());
    m_text->setAccessibleName(QStringLiteral("Describe the transaction"));
    m_text->installEventFilter(this);
    connect(m_text, &QLineEdit::textChanged, this, &QuickAddSheet::refresh);
    inputRow->addWidget(m_text, 1);
    m_mic = new MicButton(speech, this);
    m_mic->setObjectName(QStringLiteral("quickAddMic"));
    inputRow->addWidget(m_mic);
    column->addLayout(inputRow);

    m_speechError = redCaption(QStringLiteral("quickAddSpeechError"), this);
    column->addWidget(m_speechError);

    buildPreview();
    column->addWidget(m_preview);

    m_errorLine = redCaption(QStringLiteral("quickAddError"), this);
    column->addWidget(m_errorLine);

    auto* buttons = new QHBoxLayout;
    m_cancel = new QPushButton(QStringLiteral("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("quickAddCancel"));
    m_cancel->setAutoDefault(false);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("quickAddProgress"));
    m_progress->setRange(0, 0); // indeterminate
    m_progress->setTextVisible(false);
    m_progress->setFixedSize(48, 6);
    m_progress->setAccessibleName(QStringLiteral("Reading the sentence"));
    buttons->addWidget(m_progress);
    m_parse = new QPushButton(QStringLiteral("Parse with AI"), this);
    m_parse->setObjectName(QStringLiteral("quickAddParse"));
    connect(m_parse, &QPushButton::clicked, this, &QuickAddSheet::parse);
    buttons->addWidget(m_parse);
    m_tryAgain = new QPushButton(QStringLiteral("Try Again"), this);
    m_tryAgain->setObjectName(QStringLiteral("quickAddTryAgain"));
    m_tryAgain->setAutoDefault(false);
    connect(m_tryAgain, &QPushButton::clicked, this, &QuickAddSheet::tryAgain);
    buttons->addWidget(m_tryAgain);
    m_add = new QPushButton(QStringLiteral("Add Transaction"), this);
    m_add->setObjectName(QStringLiteral("quickAddAdd"));
    connect(m_add, &QPushButton::clicked, this, &QuickAddSheet::addParsed);
    buttons->addWidget(m_add);
    column->addLayout(buttons);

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
    grid->setContentsMargins(6, 6, 6, 6);
    grid->setVerticalSpacing(6);
    grid->setHorizontalSpacing(12);
    grid->setColumnStretch(1, 1);

    int row = 0;
    auto addRow = [&](const QString& caption, const QString& name, QLabel** caption_out) {
        QLabel* label = plainLabel(name + QStringLiteral("Caption"), m_preview);
        label->setText(caption);
        QPalette pal = label->palette();
        pal.setColor(QPalette::WindowText, Theme::secondaryLabel());
        label->setPalette(pal);
        QLabel* value = plainLabel(name, m_preview);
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

QString QuickAddSheet::text() const
{
    return m_text->text();
}

void QuickAddSheet::setText(const QString& text)
{
    m_text->setText(text);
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
    QDialog::done(result);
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
    m_parse->setVisible(!hasParsed);
    m_parse->setEnabled(!m_busy && !trimSpacesAndTabs(m_text->text()).isEmpty());
    m_tryAgain->setVisible(hasParsed);
    m_tryAgain->setEnabled(!m_busy);
    m_add->setVisible(hasParsed);
    m_parse->setDefault(!hasParsed);
    m_add->setDefault(hasParsed);
    m_progress->setVisible(m_busy);

    const QString speechError = m_speech ? m_speech->property("errorMessage").toString() : QString();
    m_speechError->setText(speechError);
    m_speechError->setVisible(!speechError.isEmpty());

    m_errorLine->setText(m_error.value_or(QString()));
    m_errorLine->setVisible(m_error.has_value());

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
    m_category->setText(Categories::emoji(tx.category) + QLatin1Char(' ') + tx.category);
    m_type->setText(toString(tx.type));
    m_date->setText(tx.date.toLocalTime().toString(QStringLiteral("yyyy-MM-dd")));
    m_note->setText(tx.note);
    m_note->setVisible(!tx.note.isEmpty());
    m_noteCaption->setVisible(!tx.note.isEmpty());
}

bool QuickAddSheet::eventFilter(QObject* watched, QEvent* event)
{
    // Return in the field parses (again), also while a preview is shown; it never reaches the
    // default button, which then is "Add Transaction".
    if (watched == m_text && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            parse();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace kv
