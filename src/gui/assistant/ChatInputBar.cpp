/*
 * Builds the chat input row: a mic button, a plain-text field that grows with its text up to
 * kMaxLines lines, and a send button. The field emits submitted on Return without Shift or Alt.
 * The bar forwards both that and the send click as sendRequested, so its owner decides whether to
 * send. setBusy disables the field and shows the send button as busy while a reply is awaited.
 * refreshSend re-checks whether sending is allowed after each text or busy change.
 */
#include "gui/assistant/ChatInputBar.h"

#include "core/ai/AssistantRequest.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/MicButton.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QTextBlock>
#include <QtMath>

namespace kv {
namespace {

constexpr int kInputGap = 10;
constexpr int kInputPadding = 12;
constexpr int kSendIcon = 22;

} // namespace

ChatInputField::ChatInputField(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setObjectName(QStringLiteral("assistantInput"));
    setTabChangesFocus(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A fixed vertical policy leaves the height to fitHeight alone.
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setFont(Theme::font(Theme::TextStyle::Body));
    connect(this, &QPlainTextEdit::textChanged, this, &ChatInputField::fitHeight);
    fitHeight();
}

int ChatInputField::heightForLines(int lines) const
{
    const QMargins margins = contentsMargins();
    // For example, 3 lines at 17 px spacing, a document margin of 4, a frame of 1 and no margins
    // give 51 + 8 + 2 = 61 px.
    return lines * fontMetrics().lineSpacing() + qCeil(2 * document()->documentMargin()) + 2 * frameWidth() +
           margins.top() + margins.bottom();
}

QSize ChatInputField::sizeHint() const
{
    // The height reported is the one fitHeight last fixed, so layouts do not try to resize the
    // field.
    return QSize(QPlainTextEdit::sizeHint().width(), height());
}

void ChatInputField::fitHeight()
{
    // The plain layout measures the document in lines, wrapped ones included.
    const int needed = qMax(1, int(document()->size().height()));
    // For example, text wrapped into 6 lines shows 4 lines and scrolls, while 2 lines shows
    // exactly 2.
    const int lines = qMin(needed, kMaxLines);
    // Past four lines the field scrolls; up to four it grows, so no scroll bar is needed.
    setVerticalScrollBarPolicy(needed > kMaxLines ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    const int height = heightForLines(lines);
    // The minimum is checked as well because the first call runs before any fixed height has been
    // set.
    if (height != this->height() || minimumHeight() != height)
        setFixedHeight(height);
}

void ChatInputField::setAwaitingReply(bool awaiting)
{
    m_awaiting = awaiting;
    // m_awaiting marks this disabling as a wait for a reply, which focusNextPrevChild tells apart
    // from any other disabling.
    setEnabled(!awaiting);
}

bool ChatInputField::focusNextPrevChild(bool next)
{
    // Asked by Qt as the field is disabled with the focus in it: the focus stays for the next
    // question. Tab itself goes to the window, which moves on from here.
    if (m_awaiting && !isEnabled() && window()->focusWidget() == this)
        return true;
    return QPlainTextEdit::focusNextPrevChild(next);
}

void ChatInputField::keyPressEvent(QKeyEvent* event)
{
    const bool isReturn = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // Shift+Return and Alt+Return fall through and insert a line break. A plain Return submits
    // even when the field is empty; the owner rejects empty text.
    if (isReturn && !(event->modifiers() & (Qt::ShiftModifier | Qt::AltModifier))) {
        emit submitted();
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

ChatInputBar::ChatInputBar(QObject* speech, QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("assistantInputBar"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(kInputPadding, kInputPadding, kInputPadding, kInputPadding);
    row->setSpacing(kInputGap);

    m_mic = new MicButton(speech);
    m_mic->setObjectName(QStringLiteral("assistantMic"));
    row->addWidget(m_mic, 0, Qt::AlignBottom);

    m_field = new ChatInputField;
    row->addWidget(m_field, 1);

    m_send = new BusyButton(icons::tinted(QStringLiteral("arrow.up.circle.fill"), Theme::brand()), QString());
    m_send->setObjectName(QStringLiteral("assistantSend"));
    m_send->setFlat(true);
    m_send->setIconSize(QSize(kSendIcon, kSendIcon));
    m_send->setAccessibleName(QStringLiteral("Send"));
    m_send->setToolTip(QStringLiteral("Send"));
    m_send->setAutoDefault(false);
    row->addWidget(m_send, 0, Qt::AlignBottom);

    connect(m_field, &QPlainTextEdit::textChanged, this, &ChatInputBar::refreshSend);
    connect(m_field, &ChatInputField::submitted, this, &ChatInputBar::sendRequested);
    connect(m_send, &QPushButton::clicked, this, &ChatInputBar::sendRequested);
    // This sets the normal placeholder and accessible name, and the send button's starting state.
    setListening(false);
    refreshSend();
}

QString ChatInputBar::text() const
{
    return m_field->toPlainText();
}

void ChatInputBar::setText(const QString& text)
{
    // Setting text the field already holds is skipped, so the cursor stays put and no textChanged
    // is emitted.
    if (text == m_field->toPlainText())
        return;
    m_field->setPlainText(text);
    // The cursor goes to the end, so typing after a dictated transcript continues its text.
    m_field->moveCursor(QTextCursor::End);
}

void ChatInputBar::setBusy(bool busy)
{
    m_busy = busy;
    // m_busy is kept for refreshSend, which needs it on every text change after this.
    m_field->setAwaitingReply(busy);
    m_send->setBusy(busy);
    refreshSend();
}

void ChatInputBar::setListening(bool listening)
{
    const QString text = listening ? listeningPlaceholder() : placeholder();
    m_field->setPlaceholderText(text);
    // The placeholder is the field's only title: a screen reader reads it as the name.
    m_field->setAccessibleName(text);
}

void ChatInputBar::refreshSend()
{
    m_send->setEnabled(AssistantRequest::sendEnabled(text(), m_busy));
}

} // namespace kv
