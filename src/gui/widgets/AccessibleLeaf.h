#pragma once

#include <QAccessible>
#include <QPointer>
#include <QWidget>
#include <QWindow>

namespace kv {

// A part a widget draws itself (a painted line, a view's row) read by a screen reader as an element
// of its own. It has no object and no children and hangs under the widget that draws it; it goes
// invalid with that widget, so a registry that outlives the widget never reads through it.
class AccessibleLeaf : public QAccessibleInterface
{
public:
    explicit AccessibleLeaf(QWidget* host)
        : m_host(host)
    {
    }

    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_host ? m_host->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        return m_host ? QAccessible::queryAccessibleInterface(m_host) : nullptr;
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    void setText(QAccessible::Text, const QString&) override {}

protected:
    QWidget* host() const { return m_host; }

private:
    QPointer<QWidget> m_host;
};

} // namespace kv
