#pragma once

#include <QComboBox>

namespace kv {

// A picker whose closed box ends its text in "…" where its place is narrower than the chosen
// entry, so a long entry (a wallet's name) neither widens the form nor shows cut mid-word. It
// prefers the width of its longest entry and can be narrowed down to a few letters; the open list
// shows every entry in full.
class ElidingComboBox : public QComboBox
{
    Q_OBJECT

public:
    explicit ElidingComboBox(QWidget* parent = nullptr);

    QSize minimumSizeHint() const override;

    // What the closed box shows in `width` pixels of text room.
    virtual QString shownText(int width) const;
    // What the closed box shows at its present size.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace kv
