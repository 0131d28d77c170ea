#pragma once

#include <QImageIOPlugin>

namespace kv::pictures {

// A reader of HEIC/HEIF pictures (the photos of many phones) for QImageReader, built into the
// program as a static plugin, since Debian's Qt has none for them. PictureFormats imports it, so
// whatever tells a picture's format also reads these.
class HeifImagePlugin : public QImageIOPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QImageIOHandlerFactoryInterface_iid FILE "HeifImagePlugin.json")

public:
    Capabilities capabilities(QIODevice* device, const QByteArray& format) const override;
    QImageIOHandler* create(QIODevice* device, const QByteArray& format) const override;
};

} // namespace kv::pictures
