#pragma once

#include "core/model/AppData.h"
#include "gui/widgets/SheetDialog.h"

namespace kv {

class AppStore;

// The enlarged view of one wish: picture, price and date, bar, saved line, description, note, and
// "Open link" (web addresses only), "Edit" and "Done". It only reads.
class WishLightbox : public SheetDialog
{
    Q_OBJECT

public:
    WishLightbox(AppStore& store, const WishlistItem& item, QWidget* parent = nullptr);

    // The link to offer: the wish's address as typed when it is a valid http or https address.
    static std::optional<QUrl> openableLink(const QString& url);

signals:
    void editRequested();

private:
    QPushButton* m_openLink = nullptr;
    QPushButton* m_edit = nullptr;
};

} // namespace kv
