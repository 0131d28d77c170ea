#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <type_traits>

namespace kv {

// "Open once, else raise" for a page's or window's sheets and tool windows: the first show()
// builds the window with `create`, marks it to delete itself when closed and shows it (a dialog
// through open(), so it is window-modal); while it is up, show() only raises and activates it and
// returns it. Once it is closed the next show() builds a fresh one.
//
//     OpenOnce<TransactionEditorSheet> m_editor;
//     m_editor.show([&] { return new TransactionEditorSheet(m_store, tx, isNew, this); });
template <typename T>
class OpenOnce
{
    static_assert(std::is_base_of_v<QWidget, T>, "OpenOnce keeps windows");

public:
    template <typename Create>
    T* show(Create&& create)
    {
        // A closed window lingers until its deferred delete; it counts as gone.
        if (m_window && m_window->isVisible()) {
            m_window->raise();
            m_window->activateWindow();
            return m_window;
        }
        T* window = create();
        if (!window)
            return nullptr;
        window->setAttribute(Qt::WA_DeleteOnClose);
        m_window = window;
        if constexpr (std::is_base_of_v<QDialog, T>)
            window->open();
        else
            window->show();
        return window;
    }

    // The window while it is up, else null.
    T* current() const { return m_window && m_window->isVisible() ? m_window.data() : nullptr; }
    explicit operator bool() const { return current() != nullptr; }

private:
    QPointer<T> m_window;
};

} // namespace kv
