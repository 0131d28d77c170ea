#include "gui/assistant/ChatBubble.h"

#include "gui/widgets/InlineMarkdown.h"
#include "gui/widgets/Labels.h"
#include "gui/widgets/Links.h"
#include "gui/widgets/Theme.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QVBoxLayout>

#include <cmath>
#include <utility>

namespace kv {
namespace {

constexpr int kBubblePadding = 12;
constexpr qreal kRadius = 12;

// A finished message's text, set once. A word-wrapped rich-text label lays its whole text out
// again for every height-for-width question, and the layouts around the conversation ask on each
// pass, also when only the streaming reply below changed; the answers per width are kept until
// the font or style changes.
//
// Its preferred width is the text's own unwrapped width, so a short message gets a bubble that
// hugs it and a long one takes the row's room, wrapping there.
class MessageText : public QLabel
{
public:
    QSize sizeHint() const override
    {
        if (m_idealWidth < 0) {
            QTextDocument document;
            document.setDefaultFont(font());
            document.setDocumentMargin(0);
            document.setHtml(text());
            // A few pixels over the ideal width, so rounding never wraps the last word.
            m_idealWidth = int(std::ceil(document.idealWidth())) + 4;
        }
        const int width = m_idealWidth + contentsMargins().left() + contentsMargins().right();
        return QSize(width, heightForWidth(width));
    }

    int heightForWidth(int width) const override
    {
        for (const auto& [w, h] : m_heights) {
            if (w == width)
                return h;
        }
        const int height = QLabel::heightForWidth(width);
        if (m_heights.size() >= kRemembered)
            m_heights.removeFirst();
        m_heights.append({width, height});
        return height;
    }

protected:
    void changeEvent(QEvent* event) override
    {
        if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
            m_heights.clear();
            m_idealWidth = -1;
        }
        QLabel::changeEvent(event);
    }

private:
    static constexpr qsizetype kRemembered = 4;
    mutable QList<std::pair<int, int>> m_heights;
    mutable int m_idealWidth = -1;
};

} // namespace

QString ChatBubble::speaker(const QString& role)
{
    return isUser(role) ? QStringLiteral("You") : QStringLiteral("Quorb");
}

ChatBubble::ChatBubble(const ChatMessage& message, QWidget* parent)
    : QWidget(parent)
{
    // AI text is the one place markup is shown on purpose: the renderer escapes everything first
    // and makes links of web and mail addresses only.
    m_text = new MessageText;
    m_text->setObjectName(QStringLiteral("chatBubbleText"));
    m_text->setTextFormat(Qt::RichText);
    // Before word wrap, which marks the policy as height-for-width; set after, it would clear the
    // mark and the bubble would be laid out one line short.
    m_text->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_text->setText(InlineMarkdown::toHtml(message.text));
    m_text->setWordWrap(true);
    m_text->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_text->setFont(Theme::font(Theme::TextStyle::Body));
    m_text->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard |
                                    Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    m_text->setOpenExternalLinks(false);
    connect(m_text, &QLabel::linkActivated, this, [](const QString& link) { links::open(QUrl(link)); });
    build(message.role, m_text);
}

ChatBubble::ChatBubble(const QString& role, QWidget* body, QWidget* parent)
    : QWidget(parent)
{
    build(role, body);
}

void ChatBubble::build(const QString& role, QWidget* body)
{
    m_user = isUser(role);
    setObjectName(m_user ? QStringLiteral("userBubble") : QStringLiteral("assistantBubble"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_bubble = new QWidget;
    auto* column = new QVBoxLayout(m_bubble);
    column->setContentsMargins(kBubblePadding, kBubblePadding, kBubblePadding, kBubblePadding);
    column->setSpacing(4);
    QFont captionFont = Theme::font(Theme::TextStyle::Caption2);
    captionFont.setBold(true);
    QLabel* who = Labels::secondary(speaker(role), Theme::TextStyle::Caption2);
    who->setFont(captionFont);
    who->setObjectName(QStringLiteral("chatBubbleSpeaker"));
    column->addWidget(who);
    column->addWidget(body);

    // A message's bubble is as wide as its text wants, and never closer than kSideRoom to the far
    // side: the free room (at least kSideRoom) takes what the bubble leaves. The reply still
    // arriving takes the whole row, so it does not widen under the reader with every piece.
    const bool hugs = body == m_text;
    row->addSpacing(m_user ? kSideRoom : 0);
    if (m_user && hugs)
        row->addStretch(1);
    row->addWidget(m_bubble, hugs ? 0 : 1);
    if (!m_user && hugs)
        row->addStretch(1);
    row->addSpacing(m_user ? 0 : kSideRoom);
}

void ChatBubble::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(m_bubble->geometry()), kRadius, kRadius);
    p.fillPath(path, m_user ? Theme::withAlpha(Theme::brand(), 0.15) : Theme::label(0.10));
}

} // namespace kv
