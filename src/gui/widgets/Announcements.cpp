#include "gui/widgets/Announcements.h"

#include "gui/widgets/Accessibility.h"
#include "gui/widgets/AccessibleLeaf.h"
#include "gui/widgets/AccessibleReaders.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QPointer>
#include <QTextDocument>
#include <QTimer>

namespace kv::a11y {
namespace {

constexpr char kNotificationProperty[] = "kvAccessibleNotification";
constexpr char kAfterKeyboardProperty[] = "kvAccessibleAfterKeyboard";
constexpr char kSpokenLineName[] = "spokenAnnouncement";
const QString kBusyEndWords = QStringLiteral("Done");

// The text of a label presented as a notification, as a label part of its own: what Orca reads out
// under the notification.
class MessageText : public AccessibleLeaf
{
public:
    explicit MessageText(QLabel* label)
        : AccessibleLeaf(label)
    {
    }

    bool isValid() const override { return host() != nullptr; }
    QAccessible::Role role() const override { return QAccessible::StaticText; }

    QString text(QAccessible::Text type) const override
    {
        const auto* label = qobject_cast<const QLabel*>(host());
        if (!label)
            return {};
        if (type == QAccessible::Description)
            return label->accessibleDescription();
        if (type != QAccessible::Name)
            return {};
        const bool rich = label->textFormat() == Qt::RichText ||
                          (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(label->text()));
        if (!rich)
            return label->text();
        QTextDocument document;
        document.setHtml(label->text());
        return document.toPlainText();
    }

    QRect rect() const override
    {
        QWidget* label = host();
        return label ? QRect(label->mapToGlobal(QPoint(0, 0)), label->size()) : QRect();
    }

    QAccessible::State state() const override
    {
        QAccessible::State state;
        if (!host() || !host()->isVisible())
            state.invisible = true;
        return state;
    }

    // The text labels its notification. Tied to it, it is no loose label of the sheet around it:
    // Orca reads a notification that shows with its dialog's name and every label of the dialog
    // tied to nothing, which said a sheet's error twice, once after the sheet's name and once
    // after "notification".
    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        QList<QPair<QAccessibleInterface*, QAccessible::Relation>> tied;
        if (match & QAccessible::Labelled) {
            if (QAccessibleInterface* notification = parent())
                tied.append({notification, QAccessible::Labelled});
        }
        return tied;
    }
};

// A message read as a notification: no name of its own, its labels (or a label's own text) inside.
class NotificationNode : public QAccessibleWidget
{
public:
    explicit NotificationNode(QWidget* widget)
        : QAccessibleWidget(widget, QAccessible::Notification)
    {
    }

    ~NotificationNode() override
    {
        if (m_text)
            QAccessible::deleteAccessibleInterface(m_text);
    }

    QString text(QAccessible::Text type) const override
    {
        // A label says its text, and its description, through its part.
        if (label() && (type == QAccessible::Name || type == QAccessible::Description))
            return {};
        return QAccessibleWidget::text(type);
    }

    int childCount() const override { return label() ? 1 : QAccessibleWidget::childCount(); }

    QList<QPair<QAccessibleInterface*, QAccessible::Relation>> relations(QAccessible::Relation match) const override
    {
        QList<QPair<QAccessibleInterface*, QAccessible::Relation>> tied = QAccessibleWidget::relations(match);
        if (QAccessibleInterface* text = textPart(); text && (match & QAccessible::Label))
            tied.append({text, QAccessible::Label});
        return tied;
    }

    QAccessibleInterface* child(int index) const override
    {
        if (!label())
            return QAccessibleWidget::child(index);
        return index == 0 ? textPart() : nullptr;
    }

    int indexOfChild(const QAccessibleInterface* child) const override
    {
        if (!label())
            return QAccessibleWidget::indexOfChild(child);
        return child && child == textPart() ? 0 : -1;
    }

    QAccessibleInterface* childAt(int x, int y) const override
    {
        if (!label())
            return QAccessibleWidget::childAt(x, y);
        return rect().contains(x, y) ? textPart() : nullptr;
    }

    // The label part, registered once; null for a widget that holds labels of its own.
    QAccessibleInterface* textPart() const
    {
        if (!label())
            return nullptr;
        if (!m_text)
            m_text = QAccessible::registerAccessibleInterface(new MessageText(label()));
        return QAccessible::accessibleInterface(m_text);
    }

private:
    QLabel* label() const { return qobject_cast<QLabel*>(widget()); }

    mutable QAccessible::Id m_text = 0;
};

// Words nothing on screen says, as a label outside the window's visible area: shown while they
// are read out, gone at the next key or mouse press (the reader stops speaking then too), so
// reading the window later meets no stale words.
class SpokenLine : public QLabel
{
public:
    explicit SpokenLine(QWidget* window)
        : QLabel(window)
    {
        setObjectName(QString::fromLatin1(kSpokenLineName));
        setTextFormat(Qt::PlainText);
        setFocusPolicy(Qt::NoFocus);
        setAttribute(Qt::WA_TransparentForMouseEvents);
        presentAsNotification(this);
        hide();
    }

    void say(const QString& words)
    {
        setText(words);
        // Shown, so the reader takes it for on screen, but nowhere the window draws.
        const QSize size = sizeHint().expandedTo(QSize(1, 1));
        setGeometry(QRect(QPoint(-10000 - size.width(), -10000 - size.height()), size));
        qApp->installEventFilter(this);
        announce(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        switch (event->type()) {
        case QEvent::KeyPress:
        case QEvent::MouseButtonPress:
            qApp->removeEventFilter(this);
            hide();
            break;
        default:
            break;
        }
        return QLabel::eventFilter(watched, event);
    }
};

// Messages said during the current turn of the event loop, and in all, for busy ends.
struct Said
{
    quint64 count = 0;
    bool thisTurn = false;
};

Said& said()
{
    static Said state;
    return state;
}

void noteSaid()
{
    Said& state = said();
    ++state.count;
    if (!state.thisTurn) {
        state.thisTurn = true;
        QTimer::singleShot(0, qApp, [] { said().thisTurn = false; });
    }
}

void sendShowing(QWidget* message)
{
    if (!QAccessible::isActive())
        return;
    QAccessibleInterface* node = QAccessible::queryAccessibleInterface(message);
    if (auto* notification = dynamic_cast<NotificationNode*>(node)) {
        // The reader may hold the old text of the label part; it reads the new one.
        if (QAccessibleInterface* part = notification->textPart()) {
            QAccessibleEvent renamed(part, QAccessible::NameChanged);
            QAccessible::updateAccessibility(&renamed);
        }
    }
    QAccessibleEvent shown(message, QAccessible::ObjectShow);
    QAccessible::updateAccessibility(&shown);
}

} // namespace

void presentAsNotification(QWidget* message)
{
    if (!message || message->property(kNotificationProperty).toBool())
        return;
    install();
    message->setProperty(kNotificationProperty, true);
    // Qt may already have answered for the widget (a text set while it was being built); that
    // answer would keep the old role, so it gives way.
    QAccessibleInterface* known = QAccessible::queryAccessibleInterface(message);
    if (known && !dynamic_cast<NotificationNode*>(known))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(known));
}

void tellAfterTheKeyboard(QWidget* message)
{
    if (message)
        message->setProperty(kAfterKeyboardProperty, true);
}

bool isToldAfterTheKeyboard(const QWidget* message)
{
    return message && message->property(kAfterKeyboardProperty).toBool();
}

void announce(QWidget* message)
{
    if (!message)
        return;
    presentAsNotification(message);
    noteSaid();
    if (message->isVisible()) {
        sendShowing(message);
        return;
    }
    // Qt says the widget shows as it appears: now, or with its window.
    message->show();
}

void showStatus(QLabel* line, const QString& text)
{
    if (!line)
        return;
    presentAsNotification(line);
    const bool news = text != line->text() || line->isHidden();
    line->setText(text);
    if (text.isEmpty())
        line->hide();
    else if (news)
        announce(line);
    else
        line->show();
}

void announce(QWidget* near, const QString& words)
{
    QWidget* window = near ? near->window() : nullptr;
    if (!window || words.isEmpty())
        return;
    auto* line = dynamic_cast<SpokenLine*>(
        window->findChild<QLabel*>(QString::fromLatin1(kSpokenLineName), Qt::FindDirectChildrenOnly));
    if (!line)
        line = new SpokenLine(window);
    line->say(words);
}

void announceBusyEnd(QWidget* indicator)
{
    if (!indicator || said().thisTurn)
        return;
    const quint64 before = said().count;
    const QPointer<QWidget> window = indicator->window();
    QTimer::singleShot(0, window.data(), [window, before] {
        if (!window || !window->isVisible() || said().count != before)
            return;
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal != window)
            return;
        announce(window, kBusyEndWords);
    });
}

bool isPresentedAsNotification(const QWidget* widget)
{
    return widget && widget->property(kNotificationProperty).toBool();
}

namespace {

QAccessibleInterface* answerNotification(QObject* object)
{
    auto* widget = qobject_cast<QWidget*>(object);
    return isPresentedAsNotification(widget) ? new NotificationNode(widget) : nullptr;
}

} // namespace

void registerNotificationReader()
{
    registerReader(ReaderRank::Notification, &answerNotification);
}

} // namespace kv::a11y
