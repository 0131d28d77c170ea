#pragma once

#include <QObject>
#include <QPointer>

class QWidget;

namespace kv {

// A floating panel that looks and closes as a popup does but can be read whole by a screen reader.
// Qt leaves Qt::Popup windows out of the application's accessible children, so a popup reaches a
// screen reader only through focus changes. A panel built with windowFlags() is a frameless tool
// window instead, one of the application's windows on the accessibility bus, presented as a
// window named `name`; install() gives it a popup's closing rules: a press anywhere outside it,
// Escape inside it, or another application taking the focus hides it. When it hides while it holds
// the focus, the focus goes back to `opener` (the control that opened it) in its own window. A
// press on the opener that closes the panel goes no further, so an opener that toggles the panel
// does not open it again.
class ReadablePopup : public QObject
{
    Q_OBJECT

public:
    static Qt::WindowFlags windowFlags();
    // Owned by `panel`.
    static ReadablePopup* install(QWidget* panel, const QString& name, QWidget* opener = nullptr);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    ReadablePopup(QWidget* panel, QWidget* opener);
    bool contains(const QObject* object) const;
    void watchPanel(const QEvent* event);

    QWidget* m_panel;
    QPointer<QWidget> m_opener;
    bool m_shown = false;
    bool m_wasActive = false;
    bool m_closedFromOutside = false;
};

} // namespace kv
