/*
 * Builds the assistant section: a header with the mode picker, model menu and Clear button; a
 * stacked area with the setup hint, the empty state or the message list; two error lines; and the
 * input bar. The page owns an AssistantSession that holds the conversation. The session reads the
 * AI keys and the system text through callbacks into the AppStore at request time, so edits made
 * after the page opened are used. Session signals feed the message list and trigger refreshArea
 * and refreshControls. Dictation is followed only through property names and invoked slots, so any
 * object with those properties and slots works.
 */
#include "gui/assistant/AssistantPage.h"

#include "gui/shell/Pages.h"

#include "core/ai/AssistantPrompt.h"
#include "core/ai/AssistantRequest.h"
#include "core/ai/AssistantSession.h"
#include "core/finance/Snapshot.h"
#include "core/store/AppStore.h"
#include "core/store/SecretsService.h"
#include "gui/assistant/AssistantEmptyState.h"
#include "gui/assistant/ChatInputBar.h"
#include "gui/assistant/MessageList.h"
#include "gui/assistant/ModelMenu.h"
#include "gui/widgets/AISetupHint.h"
#include "gui/widgets/Divider.h"
#include "gui/widgets/ErrorLine.h"
#include "gui/widgets/FollowProperty.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/PageFrame.h"
#include "gui/widgets/SegmentedControl.h"
#include "platform/speech/SpeechService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace kv {
namespace {

constexpr int kHeaderGap = 14;
constexpr int kPadding = 12;
constexpr int kModePickerWidth = 420;

// This is the mode's position in AIModes::all(), which is also its segment index in the picker; a
// mode missing from the list gives the list's size.
int modeIndex(AIMode mode)
{
    const auto& modes = AIModes::all();
    return int(std::find(modes.begin(), modes.end(), mode) - modes.begin());
}

} // namespace

AssistantPage::AssistantPage(AppStore& store, QObject* speech, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_speech(speech ? speech : new SpeechService(this))
{
    setObjectName(QStringLiteral("assistantPage"));
    AssistantSession::Sources sources;
    sources.keys = [this] { return m_store.secrets().aiKeys(); };
    // The system text is rebuilt on each call from the current user name, base currency and
    // snapshot of the data.
    sources.systemText = [this](AIMode mode) {
        const AppData& data = m_store.data();
        return AssistantPrompt::systemText(mode, data.settings.userName, data.settings.baseCurrency,
                                           Snapshot::financialContext(data));
    };
    m_session = new AssistantSession(std::move(sources), this);

    // A chat reaches the page's edges: its bands (modes, messages, input) keep their own insets.
    auto* column = new PageFrame(this, title());
    column->addWidget(buildHeader());
    column->addWidget(new Divider);

    // refreshArea chooses the page by pointer, so the order of these three pages does not matter.
    m_area = new QStackedWidget;
    m_area->setObjectName(QStringLiteral("assistantArea"));
    m_hint = new AISetupHint(hintFeature());
    m_empty = new AssistantEmptyState;
    m_list = new MessageList;
    m_area->addWidget(m_hint);
    m_area->addWidget(m_empty);
    m_area->addWidget(m_list);
    column->addWidget(m_area, 1);

    m_error = new ErrorLine;
    m_error->setObjectName(QStringLiteral("assistantError"));
    // The padding belongs to the line, so it goes when the line hides.
    m_error->setContentsMargins(kPadding, 0, kPadding, 4);
    column->addWidget(m_error);
    m_speechError = new ErrorLine;
    m_speechError->setObjectName(QStringLiteral("assistantSpeechError"));
    m_speechError->setContentsMargins(kPadding, 0, kPadding, 4);
    column->addWidget(m_speechError);
    column->addWidget(new Divider);
    m_input = new ChatInputBar(m_speech);
    column->addWidget(m_input);

    // A suggestion is sent in its own mode, which may differ from the mode shown in the picker.
    connect(m_empty, &AssistantEmptyState::suggestionChosen, this,
            [this](const AssistantPrompt::Suggestion& s) { m_session->send(s.prompt, s.mode); });
    connect(m_input, &ChatInputBar::sendRequested, this, &AssistantPage::sendCurrent);
    connect(m_session, &AssistantSession::modeChanged, this, &AssistantPage::onModeChanged);
    connect(m_session, &AssistantSession::messageAppended, this, [this](const ChatMessage& message) {
        m_list->appendMessage(message);
        refreshArea();
        refreshControls();
    });
    connect(m_session, &AssistantSession::messagesReset, this, [this] {
        m_list->setMessages(m_session->messages());
        refreshArea();
        refreshControls();
    });
    connect(m_session, &AssistantSession::streamingAppended, this, [this](const QString& piece) {
        m_list->appendStreaming(piece);
        // A piece needs to change the area only while the empty state is shown: the first piece of
        // a reply in an empty conversation switches to the list.
        if (m_area->currentWidget() == m_empty)
            refreshArea();
    });
    connect(m_session, &AssistantSession::streamingCleared, this, [this] {
        m_list->clearStreaming();
        refreshArea();
    });
    connect(m_session, &AssistantSession::busyChanged, this, &AssistantPage::refreshControls);
    // With no error, the empty string hides the line.
    connect(m_session, &AssistantSession::errorChanged, this,
            [this] { m_error->setMessage(m_session->error().value_or(QString())); });

    // The slots are named as strings and must match the private slots exactly; a renamed slot
    // would not be connected.
    followProperty(m_speech, "transcript", this, "onTranscriptChanged()");
    followProperty(m_speech, "errorMessage", this, "onSpeechChanged()");
    followProperty(m_speech, "isRecording", this, "onSpeechChanged()");

    connect(&m_store, &AppStore::documentChanged, this, &AssistantPage::refreshFromStore);
    // m_models exists by now because buildHeader ran above, and refreshFromStore needs it.
    m_session->setModel(m_store.data().settings.defaultModel);
    m_models->setModelId(m_session->model());
    refreshFromStore();
    onSpeechChanged();
    refreshControls();
}

AssistantPage::~AssistantPage() = default;

QWidget* AssistantPage::buildHeader()
{
    auto* header = new QWidget;
    header->setObjectName(QStringLiteral("assistantHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    row->setSpacing(kHeaderGap);

    QStringList labels;
    for (AIMode mode : AIModes::all())
        labels.append(AssistantPrompt::texts(mode).label);
    // The labels follow AIModes::all(), so segment i is mode all()[i], and the activated handler
    // below depends on that.
    m_modes = new SegmentedControl(QStringLiteral("Mode"), labels);
    m_modes->setObjectName(QStringLiteral("assistantModes"));
    m_modes->setMaximumWidth(kModePickerWidth);
    for (AIMode mode : AIModes::all()) {
        Segment* segment = m_modes->segment(modeIndex(mode));
        segment->setObjectName(QStringLiteral("assistantMode") + AIModes::toString(mode));
        segment->setSymbol(AssistantPrompt::texts(mode).symbol);
    }
    m_modes->setCurrentIndex(modeIndex(AIMode::Chat));
    connect(m_modes, &SegmentedControl::activated, this,
            [this](int index) { m_session->setMode(AIModes::all().at(index)); });
    row->addWidget(m_modes, 1);
    row->addStretch(0);

    auto* modelLabel = Labels::secondary(QStringLiteral("Model"), Theme::TextStyle::Body);
    modelLabel->setObjectName(QStringLiteral("assistantModelLabel"));
    m_models = new ModelMenu;
    modelLabel->setBuddy(m_models);
    connect(m_models, &ModelMenu::modelChosen, this, [this](const QString& id) { m_session->setModel(id); });
    row->addWidget(modelLabel);
    row->addWidget(m_models);

    m_clear = new QPushButton(icons::icon(QStringLiteral("trash")), QStringLiteral("Clear"));
    m_clear->setObjectName(QStringLiteral("assistantClear"));
    // This keeps Clear from becoming a default button that Return would press.
    m_clear->setAutoDefault(false);
    connect(m_clear, &QPushButton::clicked, this, [this] { m_session->clear(); });
    row->addWidget(m_clear);
    return header;
}

void AssistantPage::sendCurrent()
{
    // Input made only of blanks gives no text, and a send while a reply is running is ignored; in
    // both cases the field keeps its text.
    const std::optional<QString> text = AssistantRequest::sendableText(m_input->text());
    if (!text || m_session->isBusy())
        return;
    m_input->setText(QString());
    // stop is invoked by name, so any speech object with a stop slot works. The call is direct, so
    // recording ends before the message goes out.
    if (m_speech)
        QMetaObject::invokeMethod(m_speech, "stop", Qt::DirectConnection);
    m_session->send(*text, m_session->mode());
}

void AssistantPage::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // If no model was set when the page was built, the settings are read again on each show and
    // may now give one.
    if (m_session->model().isEmpty()) {
        m_session->setModel(m_store.data().settings.defaultModel);
        m_models->setModelId(m_session->model());
    }
}

void AssistantPage::onTranscriptChanged()
{
    // The transcript is the best reading of everything said so far: it replaces the field. The
    // reset to empty at the start of a dictation leaves the field alone.
    const QString transcript = m_speech ? m_speech->property("transcript").toString() : QString();
    if (!transcript.isEmpty())
        m_input->setText(transcript);
}

void AssistantPage::onSpeechChanged()
{
    m_speechError->setMessage(m_speech ? m_speech->property("errorMessage").toString() : QString());
    m_input->setListening(m_speech && m_speech->property("isRecording").toBool());
}

void AssistantPage::refreshFromStore()
{
    // The menu asks, for each model id, whether a key is stored for it.
    m_models->refreshKeys([this](const QString& id) { return m_store.secrets().hasKey(id); });
    refreshArea();
}

void AssistantPage::refreshArea()
{
    // The hint wins whenever no AI key exists, even with messages in the session. After that, the
    // empty state shows only with no messages and no streaming text. For example, removing the
    // last key mid-conversation shows the hint and keeps the messages.
    QWidget* shown = !m_store.secrets().anyAIKey() ? static_cast<QWidget*>(m_hint)
                     : m_session->messages().isEmpty() && m_session->streamingText().isEmpty()
                         ? static_cast<QWidget*>(m_empty)
                         : static_cast<QWidget*>(m_list);
    if (m_area->currentWidget() != shown)
        m_area->setCurrentWidget(shown);
}

void AssistantPage::refreshControls()
{
    const bool busy = m_session->isBusy();
    m_input->setBusy(busy);
    // Nothing stops a running request: Clear waits until the reply has ended or failed.
    m_clear->setEnabled(!busy && !m_session->messages().isEmpty());
}

void AssistantPage::onModeChanged(AIMode mode)
{
    // This keeps the picker and the empty state in step when the session changes mode without the
    // picker, for example when a suggestion sends in another mode.
    m_modes->setCurrentIndex(modeIndex(mode));
    m_empty->setMode(mode);
}

void registerAssistantPage()
{
    // The factory ignores the ledger figures and passes no speech object, so each page it creates
    // makes its own SpeechService.
    PageRegistry::registerPage(Section::Assistant, [](AppStore& store, LedgerFigures&, QWidget* parent) {
        return new AssistantPage(store, nullptr, parent);
    });
}

} // namespace kv
