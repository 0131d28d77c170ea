#pragma once

#include <QWidget>

class QPushButton;

namespace kv {

class AppStore;
class FitLabel;

// The bar that shows the store's undo text with "Undo" and a close button. It shows whatever the
// store holds, also texts set by other screens, and hides itself while there is none. A screen
// reader reads each new text out as it appears (a notification), with the focus left where it was.
class UndoBanner : public QWidget
{
    Q_OBJECT

public:
    explicit UndoBanner(AppStore& store, QWidget* parent = nullptr);

private:
    // `news`: a notice the store just gave, read out.
    void refresh(bool news);

    AppStore& m_store;
    FitLabel* m_text;
    QPushButton* m_undo;
    QPushButton* m_close;
};

} // namespace kv
