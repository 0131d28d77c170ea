#pragma once

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>

class QAbstractButton;
class QKeyEvent;
class QWidget;

namespace kv {

// Where Return (and keypad Enter) goes inside a sheet, popup or form: to the field that claims it,
// else to the scope's one default action. A field claims Return with claim(): a line edit with its
// own action (a tag or person entry, a search to fetch) runs that action; claimed without an
// action, Return does nothing there. A multi-line edit keeps its Return for new lines without a
// claim, and a focused push button that answers Return itself keeps that. Nothing else sees the
// key: in a dialog, its default button never fires behind a field's back.
class ReturnRouter : public QObject
{
    Q_OBJECT

public:
    // Routes for `scope` and every widget inside it; owned by the scope.
    explicit ReturnRouter(QWidget* scope);

    // Return anywhere else in the scope runs `action`. Without one Return does nothing.
    void setDefaultAction(std::function<void()> action) { m_default = std::move(action); }
    // Shorthand: clicks `button` when it is visible and enabled, and nothing otherwise.
    void setDefaultButton(QAbstractButton* button);

    void claim(QWidget* field, std::function<void()> action = {});
    void release(QWidget* field);

    static bool isReturn(const QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* m_scope;
    std::function<void()> m_default;
    QHash<const QObject*, std::function<void()>> m_claims;
};

} // namespace kv
