#pragma once

#include <QObject>
#include <QPointer>
#include <QRect>

#include <vector>

class QLabel;
class QPixmap;
class QMainWindow;
class QWidget;

namespace kv {

// The layers that cover the main window: onboarding, and the lock screen above it (the lock fails
// closed first: onboarding shows the stored settings and writes them). A covering layer is modal
// for the keyboard and for assistive technology: only the top one is shown, and the window's
// content and toolbars are hidden behind a blurred picture of themselves, so Tab cannot reach them
// and a screen reader does not read them. When the top layer goes, the focus moves to the first
// field of the next one, or back into the content.
class LayerStack : public QObject
{
    Q_OBJECT

public:
    enum class Level
    {
        Onboarding = 0,
        Lock = 1,
    };

    explicit LayerStack(QMainWindow& window);
    ~LayerStack() override;

    // `layer` is a child of the window, already shown; it stays in the stack until remove() or
    // its destruction.
    void add(QWidget* layer, Level level);
    void remove(QWidget* layer);

    QWidget* top() const;
    bool isCovered() const { return top() != nullptr; }
    // What a layer covers: the whole window under the menu bar, which stays within reach.
    QRect coveredArea() const;

    // Gives the focus to the first widget under `root` that Tab would reach; false when none.
    static bool focusFirstField(QWidget* root);

signals:
    void coveredChanged(bool covered);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Entry
    {
        QPointer<QWidget> layer;
        Level level;
    };

    void update();
    void setContentCovered(bool covered);
    QWidget* contentArea() const;
    QPixmap pictureOfContent() const;
    void placeSnapshot();

    QMainWindow& m_window;
    std::vector<Entry> m_layers;
    QPointer<QWidget> m_shownTop;
    bool m_covered = false;
    QLabel* m_snapshot = nullptr;
};

} // namespace kv
