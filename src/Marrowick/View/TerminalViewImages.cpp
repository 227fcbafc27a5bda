// Pictures in the view: decoding them, cutting them into row stripes attached to lines, and the
// decoded kitty pictures that placeholder cells draw.
#include "Marrowick/View/TerminalView.h"

#include "Marrowick/Core/ImagePlacementLayout.h"
#include "Marrowick/Core/KittyImageCodec.h"
#include "Marrowick/View/Gpu/GpuGeometry.h"

#include <QBuffer>
#include <QByteArray>
#include <QImageReader>
#include <QPainter>

#include <cmath>

namespace Marrowick {

// Turns raw RGBA or encoded picture data into premultiplied ARGB32 images, then draws them as one
// stripe per terminal row. Both createImage functions end in placeImage, which asks the layout for
// a size in view units, converts it to device pixels with the image scale and gives the terminal a
// callback that draws stripes. Pictures for placeholder cells take a separate path through a cache
// supplied by the caller. Bad or oversized data yields a null image, and the callers then place
// nothing.
double TerminalView::getImageScale() const
{
    const auto scale = windowScaleFactor();
    return scale && *scale > 0 ? *scale : 1.0;
}

QImage TerminalView::imageFromRGBA(std::span<const std::uint8_t> rgba, std::int64_t width, std::int64_t height)
{
    // The sides are checked before they are multiplied. The byte count must match exactly: a 2 by
    // 3 picture needs 24 bytes.
    if (width < 1 || height < 1 || width > kittyMaxPixels || height > kittyMaxPixels
        || static_cast<std::int64_t>(rgba.size()) != width * height * 4)
        return {};
    // The bytes are premultiplied RGBA, rows top to bottom; drawing and textures take ARGB32.
    const QImage wrapped(rgba.data(), static_cast<int>(width), static_cast<int>(height), static_cast<qsizetype>(width * 4),
        QImage::Format_RGBA8888_Premultiplied);
    // The wrapped image merely points at the caller's bytes; the conversion to another format
    // makes a copy, so the result may outlive them.
    return wrapped.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

QImage TerminalView::decodeImage(std::span<const std::uint8_t> data)
{
    if (data.empty() || static_cast<std::int64_t>(data.size()) > kittySizeCap)
        return {};
    // Does not copy, so the data must stay valid until the read below is finished.
    const QByteArray bytes = QByteArray::fromRawData(reinterpret_cast<const char*>(data.data()), static_cast<qsizetype>(data.size()));
    QBuffer device;
    device.setData(bytes);
    device.open(QIODevice::ReadOnly);
    QImageReader reader(&device);
    // The size is read from the header before any pixel memory is taken; within the protocol's
    // bounds, Qt's own allocation limit (256 MB) must not refuse what the bounds allow.
    const QSize size = reader.size();
    if (!size.isValid() || size.width() < 1 || size.height() < 1 || size.width() > kittyMaxPixels || size.height() > kittyMaxPixels)
        return {};
    // The limit is process-wide: lifted only for a picture that needs it, and put back at once.
    const int previousLimit = QImageReader::allocationLimit();
    const qint64 needed = static_cast<qint64>(size.width()) * size.height() * 4;
    // A limit of 0 means none in Qt, so there is nothing to lift. With a limit of 256 MB, or
    // 268,435,456 bytes, an 8200 by 8200 picture needs 268,960,000 and lifts it; 8000 by 8000
    // needs 256,000,000 and does not.
    const bool lift = previousLimit > 0 && needed > static_cast<qint64>(previousLimit) * 1024 * 1024;
    if (lift)
        QImageReader::setAllocationLimit(static_cast<int>(kittySizeCap / (1024 * 1024)));
    QImage image = reader.read();
    // Restored before the result is tested, so a failed read puts the limit back too.
    if (lift)
        QImageReader::setAllocationLimit(previousLimit);
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

std::optional<QSize> TerminalView::imagePixelSize(const QImage& image)
{
    if (image.width() > 0 && image.height() > 0)
        return image.size();
    return std::nullopt;
}

QImage TerminalView::scale(const QImage& image, const QSize& size)
{
    // The result is null for an empty size or when the memory cannot be had.
    QImage result(size, QImage::Format_ARGB32_Premultiplied);
    if (result.isNull())
        return result;
    // A new QImage holds undefined pixels. The fill also leaves the bars beside a picture of
    // another shape transparent.
    result.fill(Qt::transparent);
    const QRectF fitted = GpuGeometry::aspectFitRect(QSizeF(image.size()), QRectF(QPointF(0, 0), QSizeF(size)));
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(fitted, image);
    return result;
}

void TerminalView::createImageFromBitmap(Terminal&, std::vector<std::uint8_t>& bytes, std::int64_t width, std::int64_t height)
{
    const QImage image = imageFromRGBA(bytes, width, height);
    if (image.isNull() || !terminal())
        return;
    // In a view 800 wide, a picture 1200 wide is asked to take 100 percent, while one 600 wide
    // keeps its automatic size.
    ImageSizeRequest widthRequest = static_cast<double>(this->width()) < static_cast<double>(width) ? ImageSizeRequest::percent(100)
                                                                                                   : ImageSizeRequest::automatic();
    ImageSizeRequest heightRequest = ImageSizeRequest::automatic();
    bool keep = true;
    // A kitty placement in progress replaces all three defaults.
    if (const auto& context = terminal()->kittyPlacementContext) {
        widthRequest = context->widthRequest;
        heightRequest = context->heightRequest;
        keep = context->preserveAspectRatio;
    }
    placeImage(image, widthRequest, heightRequest, keep);
}

void TerminalView::createImage(Terminal&, std::span<const std::uint8_t> data, ImageSizeRequest width, ImageSizeRequest height,
    bool preserveAspectRatio)
{
    const QImage image = decodeImage(data);
    if (image.isNull() || !terminal())
        return;
    placeImage(image, width, height, preserveAspectRatio);
}

void TerminalView::placeImage(const QImage& image, ImageSizeRequest width, ImageSizeRequest height, bool preserveAspectRatio)
{
    Terminal* term = terminal();
    // Without a cell size there is no way to tell how many rows the picture covers.
    if (!term || !cellDimension())
        return;
    const double s = getImageScale();
    const QSizeF cell = *cellDimension();
    ImagePlacementLayout::Input input;
    input.naturalWidth = input.imageWidth = image.width();
    input.naturalHeight = input.imageHeight = image.height();
    input.widthRequest = width;
    input.heightRequest = height;
    input.preserveAspectRatio = preserveAspectRatio;
    input.scale = s;
    input.cellWidth = cell.width();
    input.cellHeight = cell.height();
    input.frameWidth = this->width();
    input.frameHeight = this->height();
    const auto layout = ImagePlacementLayout::compute(input);
    if (!layout)
        return;

    // Device pixels of the target box and of one stripe.
    const int boxWidth = std::max(1, static_cast<int>(std::lround(layout->width * s)));
    const int boxHeight = std::max(1, static_cast<int>(std::lround(layout->height * s)));
    // Rounded to whole pixels and at least 1, so a stripe can always be allocated with a real
    // size: a cell height of 17.33 at scale 1.5 gives 26.
    const int stripeHeight = std::max(1, static_cast<int>(std::lround(cell.height() * s)));
    // For fitInside the picture is first centred in the full box, bars included, and the stripes
    // are cut from that; otherwise the stripes stretch the picture itself to the box.
    const QImage source = layout->fitInside ? scale(image, QSize(boxWidth, boxHeight)) : image;
    if (source.isNull())
        return;
    // Source rows per stripe: the picture's height spread over the target height.
    const double sourcePerStripe = static_cast<double>(source.height()) / layout->height * cell.height();
    const auto pixelWidth = static_cast<std::int64_t>(std::lround(layout->width));
    const auto pixelHeight = static_cast<std::int64_t>(std::lround(cell.height()));
    // The callback refers to this function's locals, so it may run during this call but must not
    // be kept.
    term->attachImageRows(layout->rows, layout->cols, [&](std::int64_t row) -> std::shared_ptr<KittyPlacementImage> {
        QImage stripe(boxWidth, stripeHeight, QImage::Format_ARGB32_Premultiplied);
        if (stripe.isNull())
            return nullptr;
        // A last stripe that reaches past the picture's bottom stays transparent there.
        stripe.fill(Qt::transparent);
        {
            // The inner block ends the painter before the stripe is moved away; a QImage must not
            // change hands while it is being painted on.
            QPainter painter(&stripe);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            const QRectF from(0, static_cast<double>(row) * sourcePerStripe, source.width(), sourcePerStripe);
            painter.drawImage(QRectF(0, 0, boxWidth, stripeHeight), source, from);
        }
        // Set after painting, because the drawing above counts in device pixels and a ratio set
        // earlier would scale it again.
        stripe.setDevicePixelRatio(s);
        return std::make_shared<AppleImage>(std::move(stripe), pixelWidth, pixelHeight, 0);
    });
}

// The pointer leads into the caller's cache and is good no longer than the entry. Null means an
// unknown id or data that did not decode; failures are not cached, so the next call tries again.
const QImage* TerminalView::kittyImage(std::uint32_t imageId, KittyImageCache& cache) const
{
    if (const auto hit = cache.find(imageId); hit != cache.end())
        return &hit->second;
    const Terminal* term = terminal();
    if (!term)
        return nullptr;
    const auto found = term->kittyGraphicsState.imagesById.find(imageId);
    if (found == term->kittyGraphicsState.imagesById.end())
        return nullptr;
    const KittyGraphicsPayload& payload = found->second.payload;
    QImage image = payload.kind == KittyGraphicsPayload::Kind::rgba ? imageFromRGBA(payload.bytes, payload.width, payload.height)
                                                                    : decodeImage(payload.bytes);
    if (image.isNull())
        return nullptr;
    return &cache.emplace(imageId, std::move(image)).first->second;
}

} // namespace Marrowick
