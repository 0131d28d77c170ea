/*
 * Reads HEIF pictures into QImage for Qt's image loading, through libheif. The plugin claims read
 * support when the format is named "heic" or "heif", or, when no format is named, when libheif
 * recognises the device's first 64 bytes. It then makes a handler bound to that device. The
 * handler's load reads the whole file once, builds a libheif context over those bytes and keeps
 * the primary picture's handle. Both read and the Size option go through load, and a load that
 * failed is not tried again.
 */
#include "core/store/HeifImagePlugin.h"

#include <QIODevice>
#include <QImage>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QSize>
#include <QVariant>

#include <libheif/heif.h>

#include <memory>

namespace kv::pictures {
namespace {

// No picture a user attaches comes near this; a larger file is refused before it is decoded.
constexpr qint64 kMaxBytes = 64LL * 1024 * 1024;

// Deleters that let unique_ptr give each libheif object back through libheif's own release call.
struct ContextFree
{
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleFree
{
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct ImageFree
{
    void operator()(heif_image* i) const { heif_image_release(i); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleFree>;
using Image = std::unique_ptr<heif_image, ImageFree>;

bool looksLikeHeif(QIODevice* device)
{
    if (!device || !device->isReadable())
        return false;
    // peek leaves the bytes in the device, so a later read still starts at the file's beginning.
    const QByteArray head = device->peek(64);
    return heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()), int(head.size())) ==
           heif_filetype_yes_supported;
}

class HeifHandler : public QImageIOHandler
{
public:
    bool canRead() const override
    {
        if (!looksLikeHeif(device()))
            return false;
        setFormat("heic");
        return true;
    }

    bool read(QImage* image) override
    {
        if (!load())
            return false;
        heif_image* decoded = nullptr;
        if (heif_decode_image(m_handle.get(), &decoded, heif_colorspace_RGB, heif_chroma_interleaved_RGBA, nullptr)
                .code != heif_error_Ok)
            return false;
        const Image owned(decoded);
        int stride = 0;
        const uint8_t* plane = heif_image_get_plane_readonly(decoded, heif_channel_interleaved, &stride);
        const int width = heif_image_get_width(decoded, heif_channel_interleaved);
        const int height = heif_image_get_height(decoded, heif_channel_interleaved);
        if (!plane || width <= 0 || height <= 0)
            return false;
        QImage out(width, height, QImage::Format_RGBA8888);
        if (out.isNull())
            return false;
        // Rows are copied one at a time because libheif's stride may be wider than the 4 bytes per
        // RGBA pixel: a 100-pixel row copies 400 bytes, whatever the stride.
        for (int y = 0; y < height; ++y)
            memcpy(out.scanLine(y), plane + qsizetype(y) * stride, size_t(width) * 4);
        *image = heif_image_handle_has_alpha_channel(m_handle.get()) ? out : out.convertToFormat(QImage::Format_RGB32);
        return true;
    }

    bool supportsOption(ImageOption option) const override { return option == Size; }

    QVariant option(ImageOption option) const override
    {
        // Asking for the size reads and parses the whole file on first use.
        if (option != Size || !const_cast<HeifHandler*>(this)->load())
            return {};
        return QSize(heif_image_handle_get_width(m_handle.get()), heif_image_handle_get_height(m_handle.get()));
    }

private:
    // Reads the whole file once and finds its primary picture.
    bool load()
    {
        if (m_handle)
            return true;
        if (m_failed || !device() || device()->size() > kMaxBytes)
            return false;
        // Set before the work so that every early return below leaves it set; only success clears
        // it.
        m_failed = true;
        // Reading one byte past the bound tells a file over it from one exactly at it.
        m_bytes = device()->read(kMaxBytes + 1);
        if (m_bytes.isEmpty() || m_bytes.size() > kMaxBytes)
            return false;
        m_context.reset(heif_context_alloc());
        if (!m_context || heif_context_read_from_memory_without_copy(m_context.get(), m_bytes.constData(),
                                                                     size_t(m_bytes.size()), nullptr)
                                  .code != heif_error_Ok)
            return false;
        heif_image_handle* handle = nullptr;
        if (heif_context_get_primary_image_handle(m_context.get(), &handle).code != heif_error_Ok)
            return false;
        m_handle.reset(handle);
        m_failed = false;
        return true;
    }

    QByteArray m_bytes; // the context reads from it without a copy
    // Declared after m_bytes and before m_handle, so destruction releases the handle, then the
    // context, then the bytes it reads from.
    Context m_context;
    Handle m_handle;
    bool m_failed = false;
};

} // namespace

QImageIOPlugin::Capabilities HeifImagePlugin::capabilities(QIODevice* device, const QByteArray& format) const
{
    if (format == "heic" || format == "heif")
        return CanRead;
    // Another named format is not this plugin's; only an unnamed one is judged by its bytes.
    if (!format.isEmpty())
        return {};
    return looksLikeHeif(device) ? CanRead : Capabilities();
}

QImageIOHandler* HeifImagePlugin::create(QIODevice* device, const QByteArray& format) const
{
    auto* handler = new HeifHandler;
    handler->setDevice(device);
    handler->setFormat(format.isEmpty() ? QByteArray("heic") : format);
    return handler;
}

} // namespace kv::pictures
