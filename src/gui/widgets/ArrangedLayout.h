#pragma once

#include <QLayout>
#include <QList>

namespace kv {

// A layout whose height follows its width (for scroll areas): one pass, arrange(), both measures
// and places its items, so the height it asks for is the height it then fills.
class ArrangedLayout : public QLayout
{
public:
    using QLayout::QLayout;

    bool hasHeightForWidth() const override { return true; }
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

protected:
    // Places the items in `rect` where `apply` is set, only measures where not; returns the height used.
    virtual int arrange(const QRect& rect, bool apply) const = 0;
};

// An arranged layout over a plain list of items, in the order they were added; it owns them.
class ItemListLayout : public ArrangedLayout
{
public:
    using ArrangedLayout::ArrangedLayout;
    ~ItemListLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override { return int(m_items.size()); }
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;

protected:
    QList<QLayoutItem*> m_items;
};

} // namespace kv
