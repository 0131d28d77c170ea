/*
 * Shows an optional picture as a caption row with an Add button when no name is set, or a preview
 * with Change and Remove buttons when one is. Add and Change both open a file panel and start a
 * copy through the store. Meanwhile the clicked button shows busy and all three buttons are off.
 * The copy ends in copied (finished) or stopCopying (form left), and each clears the busy state
 * and emits copyingChanged(false). refresh recomputes what shows from m_filename and whether a
 * copy runs, so every state change ends with it.
 */
#include "gui/widgets/ImagePickerRow.h"
#include "gui/widgets/FormRow.h"

#include "core/store/AppStore.h"
#include "core/store/StoredFiles.h"
#include "gui/widgets/BusyButton.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/StoredImage.h"
#include "gui/widgets/Theme.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

namespace kv {

const QStringList& ImagePickerRow::allowedExtensions()
{
    // Built once on first call; the same lowercase list is handed to the file panel as its filter.
    static const QStringList list{QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                  QStringLiteral("heic"), QStringLiteral("gif"), QStringLiteral("webp")};
    return list;
}

ImagePickerRow::ImagePickerRow(AppStore& store, const QString& label, const QString& filename, int size,
                               QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_filename(filename)
    , m_add(new BusyButton(icons::icon(QStringLiteral("photo.badge.plus")), QStringLiteral("Add image"), this))
    , m_preview(new StoredImage(store, filename, size, 8, this))
    , m_change(new BusyButton(QStringLiteral("Change"), this))
    , m_remove(new QToolButton(this))
{
    auto* row = captionedRow(this, label);

    m_add->setObjectName(QStringLiteral("addImage"));
    m_preview->setObjectName(QStringLiteral("imagePreview"));
    m_preview->setAccessibleName(label);
    m_change->setObjectName(QStringLiteral("changeImage"));
    m_remove->setObjectName(QStringLiteral("removeImage"));
    m_remove->setIcon(icons::tinted(QStringLiteral("trash"), Theme::negative()));
    m_remove->setAutoRaise(true);
    m_remove->setToolTip(QStringLiteral("Remove"));
    m_remove->setAccessibleName(QStringLiteral("Remove image"));
    row->addWidget(m_add);
    row->addWidget(m_preview);
    row->addWidget(m_change);
    row->addWidget(m_remove);

    // Each button passes itself to pick so the one the user clicked is the one that turns busy.
    connect(m_add, &QPushButton::clicked, this, [this] { pick(m_add); });
    connect(m_change, &QPushButton::clicked, this, [this] { pick(m_change); });
    // Removing only forgets the name; the copy stays in the attachments folder.
    connect(m_remove, &QToolButton::clicked, this, [this] { setFilename(QString()); });
    // Decides the first look: with an empty filename only Add shows.
    refresh();
}

void ImagePickerRow::setFilename(const QString& filename)
{
    // An unchanged name returns before refresh and the signal, so removing an already empty
    // picture, or storing the same name again, emits nothing.
    if (filename == m_filename)
        return;
    m_filename = filename;
    refresh();
    emit filenameChanged(m_filename);
}

void ImagePickerRow::pick(BusyButton* button)
{
    // One copy at a time: its button is off meanwhile, and no other way asks for a second file.
    if (isCopying())
        return;
    const auto chosen = FilePanels::open(allowedExtensions());
    // Cancelling the file panel leaves everything as it was.
    if (!chosen)
        return;
    // A failed copy reports itself through the store's error alert; the row stays as it was.
    m_copy = m_store.files().storeImageFile(*chosen, this, [this](const Result<QString>& name) { copied(name); });
    // Nothing is marked busy unless the copy is actually running.
    if (!m_copy.isRunning())
        return;
    // The copy belongs to the form the row is in: leaving it (Cancel, Escape, closing the window)
    // drops the copy.
    if (auto* dialog = qobject_cast<QDialog*>(window()))
        connect(dialog, &QDialog::finished, this, &ImagePickerRow::stopCopying, Qt::UniqueConnection);
    // copied and stopCopying use m_asking without a null check, so it is set whenever a copy runs.
    m_asking = button;
    m_asking->setBusy(true);
    refresh();
    emit copyingChanged(true);
}

void ImagePickerRow::copied(const Result<QString>& name)
{
    m_asking->setBusy(false);
    m_asking = nullptr;
    // A failed copy keeps the old name; the refresh below still runs so the buttons come back on
    // even when setFilename returned early.
    if (name)
        setFilename(name.value());
    refresh();
    emit copyingChanged(false);
}

void ImagePickerRow::stopCopying()
{
    // A dialog finishing after the copy already ended lands here and does nothing.
    if (!isCopying())
        return;
    // The busy state is undone here, since this path does not run copied.
    m_copy.cancel();
    m_asking->setBusy(false);
    m_asking = nullptr;
    refresh();
    emit copyingChanged(false);
}

void ImagePickerRow::refresh()
{
    // Example: with an empty name only Add is visible; with a name the preview, Change and Remove
    // are visible and Add is hidden.
    const bool empty = m_filename.isEmpty();
    m_add->setVisible(empty);
    m_preview->setVisible(!empty);
    m_change->setVisible(!empty);
    m_remove->setVisible(!empty);
    m_preview->setFilename(m_filename);
    // While copying, all three buttons are disabled, so no second pick can start.
    const bool copying = isCopying();
    for (QWidget* control :
         {static_cast<QWidget*>(m_add), static_cast<QWidget*>(m_change), static_cast<QWidget*>(m_remove)})
        control->setEnabled(!copying);
}

} // namespace kv
