#pragma once

#include <QHash>
#include <QLabel>

namespace kv {

// A wish's description or note on its card: a secondary caption of at most `lines` wrapped lines
// (the description in italics) that keeps its height for the widths asked, since each pass of the
// card's layout asks again and each answer would lay the text out anew.
class WishCaption : public QLabel
{
public:
    WishCaption(int lines, bool italic, QWidget* parent = nullptr);

    int heightForWidth(int width) const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    mutable QString m_measured;
    mutable QHash<int, int> m_heights;
};

} // namespace kv
