#include "gui/widgets/ImagePickerRow.h"
#include "gui/widgets/FormRow.h"

#include "core/store/AppStore.h"
#include "core/store/StoredFiles.h"
#include "gui/widgets/FilePanels.h"
#include "gui/widgets/Icons.h"
#include "gui/widgets/StoredImage.h"
#include "gui/widgets/Theme.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace kv {

const QStringList& ImagePickerRow::allowedExtensions()
{
    static const QStringList list{QStringLiteral("png"),  QStringLiteral("jpg"), QStringLiteral("jpeg"),
                                  QStringLiteral("heic"), QStringLiteral("gif"), QStringLiteral("webp")};
    return list;
}

ImagePickerRow::ImagePickerRow(AppStore& store, const QString& label, const QString& filename, int size,
                               QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_filename(filename)
    , m_add(new QPushButton(icons::icon(QStringLiteral("photo.badge.plus")), QStringLiteral("Add image"), this))
    , m_preview(new StoredImage(store, filename, size, 8, this))
    , m_change(new QPushButton(QStringLiteral("Change"), this))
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

    connect(m_add, &QPushButton::clicked, this, &ImagePickerRow::pick);
    connect(m_change, &QPushButton::clicked, this, &ImagePickerRow::pick);
    // Removing only forgets the name; the copy stays in the attachments folder.
    connect(m_remove, &QToolButton::clicked, this, [this] { setFilename(QString()); });
    refresh();
}

void ImagePickerRow::setFilename(const QString& filename)
{
    if (filename == m_filename)
        return;
    m_filename = filename;
    refresh();
    emit filenameChanged(m_filename);
}

void ImagePickerRow::pick()
{
    const auto chosen = FilePanels::open(allowedExtensions());
    if (!chosen)
        return;
    if (const auto stored = m_store.files().storeImageFile(*chosen))
        setFilename(*stored);
}

void ImagePickerRow::refresh()
{
    const bool empty = m_filename.isEmpty();
    m_add->setVisible(empty);
    m_preview->setVisible(!empty);
    m_change->setVisible(!empty);
    m_remove->setVisible(!empty);
    m_preview->setFilename(m_filename);
}

} // namespace kv
