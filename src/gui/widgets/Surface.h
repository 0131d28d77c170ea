#pragma once

#include <QWidget>

class QVBoxLayout;

namespace kv {

// The raised panel every screen draws with: rounded, filled with the control background,
// a hairline edge and a soft shadow. Content goes into contentLayout().
class Surface : public QWidget
{
    Q_OBJECT

public:
    explicit Surface(int padding = 16, QWidget* parent = nullptr);

    QVBoxLayout* contentLayout() const { return m_layout; }
    // Convenience: adds one widget to the content.
    void addContent(QWidget* widget);
    // The room every surface keeps around its panel for the shadow.
    static QMargins shadowRoom();
    // The panel's own rectangle inside the room kept for the shadow.
    QRect panelRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QVBoxLayout* m_layout;
};

} // namespace kv
