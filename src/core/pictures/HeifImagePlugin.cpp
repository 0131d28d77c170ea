#include "core/pictures/HeifImagePlugin.h"

#include "core/pictures/HeifLayout.h"
#include "core/pictures/PictureFormats.h"

#include <QIODevice>
#include <QImage>
#include <QImageIOHandler>
#include <QImageIOPlugin>
#include <QSize>
#include <QVariant>

#include <libheif/heif.h>

#include <memory>
#include <vector>

namespace kv::pictures {
namespace {

struct ContextFree
{
    void operator()(heif_context* c) const { heif_context_free(c); }
};
struct HandleFree
{
    void operator()(heif_image_handle* h) const { heif_image_handle_release(h); }
};
struct OptionsFree
{
    void operator()(heif_decoding_options* o) const { heif_decoding_options_free(o); }
};
using Context = std::unique_ptr<heif_context, ContextFree>;
using Handle = std::unique_ptr<heif_image_handle, HandleFree>;
using Options = std::unique_ptr<heif_decoding_options, OptionsFree>;

bool looksLikeHeif(QIODevice* device)
{
    if (!device || !device->isReadable())
        return false;
    const QByteArray head = device->peek(64);
    return heif_check_filetype(reinterpret_cast<const uint8_t*>(head.constData()), int(head.size())) ==
           heif_filetype_yes_supported;
}

QSize sizeOf(const heif_image_handle* handle)
{
    return QSize(heif_image_handle_get_width(handle), heif_image_handle_get_height(handle));
}

qint64 areaOf(const QSize& size)
{
    return qint64(size.width()) * size.height();
}

// Tiles may reach past the canvas's edges, but no file needs to decode more than twice the
// largest picture on top of its canvas; one that states more is not decoded.
bool withinWork(const HeifLayout::Cost& cost)
{
    return cost.pixels - areaOf(cost.canvas) <= 2 * maxPixels;
}

// The decoder gives each tile of a grid a thread of its own: worth it for the tiles of a photo
// (512 × 512), not for many tiny ones, where starting the threads costs more than the decoding.
bool tilesWorthAThread(const HeifLayout::Cost& cost)
{
    constexpr qint64 kTilePixels = qint64(256) * 256;
    return cost.decoders <= 1 || (cost.pixels - areaOf(cost.canvas)) / cost.decoders >= kTilePixels;
}

// The decoded picture is handed to QImage without a copy; the QImage releases it when it goes.
void releaseImage(void* image)
{
    heif_image_release(static_cast<heif_image*>(image));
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
        // The bound holds for whoever reads through this plugin, not only for pictures::decode:
        // a picture past it is never decoded.
        if (!load() || m_state != State::Ready || !fitsBounds(m_declared))
            return false;
        Handle preview = previewFor(m_scaledSize);
        const heif_image_handle* source = preview ? preview.get() : m_primary.get();
        const bool alpha = heif_image_handle_has_alpha_channel(source);

        Options options(heif_decoding_options_alloc());
        if (!options)
            return false;
        options->convert_hdr_to_8bit = 1; // the picture is drawn at eight bits a channel anyway
        heif_image* decoded = nullptr;
        if (heif_decode_image(source, &decoded, heif_colorspace_RGB,
                              alpha ? heif_chroma_interleaved_RGBA : heif_chroma_interleaved_RGB, options.get())
                .code != heif_error_Ok)
            return false;
        int stride = 0;
        uint8_t* plane = heif_image_get_plane(decoded, heif_channel_interleaved, &stride);
        const QSize size(heif_image_get_width(decoded, heif_channel_interleaved),
                         heif_image_get_height(decoded, heif_channel_interleaved));
        if (!plane || !fitsBounds(size) || stride <= 0) {
            heif_image_release(decoded);
            return false;
        }
        const QImage whole(plane, size.width(), size.height(), stride,
                           alpha ? QImage::Format_RGBA8888 : QImage::Format_RGB888, releaseImage, decoded);
        if (whole.isNull()) {
            heif_image_release(decoded);
            return false;
        }
        // Asked for a smaller picture: only that is kept, and the decoded one goes at once.
        *image = m_scaledSize.isValid() && !m_scaledSize.isEmpty() && m_scaledSize != size
                     ? whole.scaled(m_scaledSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                     : whole;
        return !image->isNull();
    }

    bool supportsOption(ImageOption option) const override { return option == Size || option == ScaledSize; }

    void setOption(ImageOption option, const QVariant& value) override
    {
        if (option == ScaledSize)
            m_scaledSize = value.toSize();
    }

    QVariant option(ImageOption option) const override
    {
        if (option == ScaledSize)
            return m_scaledSize;
        if (option != Size || !const_cast<HeifHandler*>(this)->load())
            return {};
        return m_declared;
    }

private:
    // Reads the whole file once, finds its primary picture and what decoding it would build. A
    // picture that would build more than the bound allows is never handed to the decoder: the
    // size it would build is what it declares, and the bound refuses it with that size.
    bool load()
    {
        if (m_state != State::Unread)
            return m_state != State::Failed;
        m_state = State::Failed;
        if (!device() || device()->size() > maxFileBytes)
            return false;
        m_bytes = device()->read(maxFileBytes + 1);
        if (m_bytes.isEmpty() || m_bytes.size() > maxFileBytes)
            return false;
        m_layout = HeifLayout::read(m_bytes);
        if (!m_layout)
            return false;
        const auto cost = m_layout->cost(m_layout->primary());
        if (!cost)
            return false;
        if (!fitsBounds(cost->largest)) {
            m_declared = cost->largest;
            m_state = State::PastTheBound;
            return true;
        }
        if (!withinWork(*cost))
            return false;
        m_context.reset(heif_context_alloc());
        if (!m_context)
            return false;
        // The decoder's own guard, per side; the area is held to the bound above.
        heif_context_set_maximum_image_size_limit(m_context.get(), maxSide + 1);
        if (!tilesWorthAThread(*cost))
            heif_context_set_max_decoding_threads(m_context.get(), 0);
        if (heif_context_read_from_memory_without_copy(m_context.get(), m_bytes.constData(), size_t(m_bytes.size()),
                                                       nullptr)
                .code != heif_error_Ok)
            return false;
        heif_image_handle* handle = nullptr;
        if (heif_context_get_primary_image_handle(m_context.get(), &handle).code != heif_error_Ok)
            return false;
        m_primary.reset(handle);
        m_declared = sizeOf(handle);
        m_state = State::Ready;
        return true;
    }

    // The smallest preview the file carries that still covers `wanted`, within the bound; none
    // when no size is asked for or none is large enough.
    Handle previewFor(const QSize& wanted) const
    {
        if (!wanted.isValid() || wanted.isEmpty())
            return nullptr;
        const int count = heif_image_handle_get_number_of_thumbnails(m_primary.get());
        if (count <= 0)
            return nullptr;
        std::vector<heif_item_id> ids(static_cast<size_t>(count));
        heif_image_handle_get_list_of_thumbnail_IDs(m_primary.get(), ids.data(), count);
        Handle best;
        for (heif_item_id id : ids) {
            const auto cost = m_layout->cost(id);
            heif_image_handle* candidate = nullptr;
            if (!cost || heif_image_handle_get_thumbnail(m_primary.get(), id, &candidate).code != heif_error_Ok)
                continue;
            Handle owned(candidate);
            const QSize size = sizeOf(candidate);
            if (size.width() < wanted.width() || size.height() < wanted.height() || !fitsBounds(size) ||
                !fitsBounds(cost->largest) || !withinWork(*cost))
                continue;
            if (!best || areaOf(size) < areaOf(sizeOf(best.get())))
                best = std::move(owned);
        }
        return best;
    }

    QByteArray m_bytes; // the context reads from it without a copy
    std::optional<HeifLayout> m_layout;
    Context m_context;
    Handle m_primary;
    QSize m_declared;
    QSize m_scaledSize;
    enum class State
    {
        Unread,
        Failed,
        PastTheBound, // read, and never decoded
        Ready,
    };
    State m_state = State::Unread;
};

} // namespace

QImageIOPlugin::Capabilities HeifImagePlugin::capabilities(QIODevice* device, const QByteArray& format) const
{
    if (format == "heic" || format == "heif")
        return CanRead;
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
