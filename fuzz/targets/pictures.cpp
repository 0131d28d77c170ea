// Pictures as the program reads them, whatever their name says: PNG, JPEG, GIF, WebP, BMP, ICO and
// HEIC (with the container reader that finds what a grid will build), through the header check
// and the bounded decode that thumbnails and whole pictures take. Besides crashes, a finding is:
// a decode that hands back a picture past the bound or larger than its box, one that decoded what
// the header check refused, one that took more than a few seconds of processor time, and any
// allocation or resident memory past the limits this target runs with (fuzz/CMakeLists.txt).
#include "FuzzSupport.h"

#include "core/pictures/PictureDecode.h"
#include "core/pictures/PictureFormats.h"

#include <QCoreApplication>
#include <QImage>

#include <time.h>

namespace {

// Processor time of every thread (the HEIC decoder has threads of its own), in milliseconds.
qint64 processorMs()
{
    timespec ts{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

// The most a picture within the bound may take to decode: far past a 64-megapixel HEIC photo.
constexpr qint64 kSlowMs = 5000;

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    kv::fuzz::setUp();
    // The image readers other than PNG and BMP are plugins, found through the application.
    new QCoreApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace kv;
    const QByteArray bytes = fuzz::bytes(data, size);
    const qint64 started = processorMs();
    const Result<pictures::Header> header = pictures::inspect(bytes);
    if (header)
        KV_FUZZ_CHECK(pictures::fitsBounds(header.value().format, header.value().size));
    // As a row's thumbnail asks for it, or whole, as the receipt reader does: the input's length
    // chooses, so each way gets half the runs rather than every run paying for both.
    const QSize box = size % 2 == 0 ? QSize(102, 102) : QSize();
    const Result<QImage> image = pictures::decode(bytes, box);
    if (!image) {
        KV_FUZZ_CHECK(image.error().domain == pictures::errorDomain);
    } else {
        KV_FUZZ_CHECK(header.ok());
        // Only a boxed decode may start from a picture past the bound of a whole one.
        KV_FUZZ_CHECK(box.isValid() || pictures::fitsBounds(header.value().size));
        KV_FUZZ_CHECK(!image.value().isNull());
        KV_FUZZ_CHECK(pictures::fitsBounds(image.value().size()));
        if (box.isValid())
            KV_FUZZ_CHECK(image.value().width() <= box.width() && image.value().height() <= box.height());
    }
    KV_FUZZ_CHECK(processorMs() - started < kSlowMs);
    return 0;
}
