/*
 * Loads icon resources on demand and caches them by id in a map that is only ever added to here,
 * so a returned HICON stays valid. Every image in the file is read, and a 32-pixel and a 16-pixel
 * square version are kept.
 */
#include <afx/GdiObjects.h>
#include <afx/Resources.h>

#include <map>
#include <memory>

#include <QImageReader>

namespace {

// Reads every image of an icon file and keeps the 32 x 32 and the 16 x 16 one, scaling the
// nearest when the file lacks a size.
std::unique_ptr<afx::IconImage> ReadIcon(UINT id, const char* path) {
    QImageReader reader(QString::fromUtf8(path));
    std::vector<QImage> images;
    // The do-while reads at least once. Unreadable frames are skipped, and the rest are converted
    // to ARGB32.
    do {
        QImage image = reader.read();
        if (!image.isNull()) images.push_back(image.convertToFormat(QImage::Format_ARGB32));
    } while (reader.jumpToNextImage());
    // A file with no readable image gives null. Nothing is cached, so a later call retries.
    if (images.empty()) return nullptr;

    // pick returns an exact square match unscaled. Otherwise it takes the image nearest in width,
    // the earlier one winning ties, and scales it to a square. Example: for frames of 48 and 24
    // pixels, 32 picks 24 (8 away against 16) and scales it up.
    auto pick = [&](int size) {
        const QImage* best = &images.front();
        for (const QImage& image : images) {
            if (image.width() == size && image.height() == size) return image;
            if (std::abs(image.width() - size) < std::abs(best->width() - size)) best = &image;
        }
        return best->scaled(size, size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    };
    auto icon = std::make_unique<afx::IconImage>();
    icon->id = id;
    icon->large = pick(32);
    icon->small = pick(16);
    return icon;
}

}  // namespace

namespace afx {

HICON LoadIconResource(UINT id) {
    static std::map<UINT, std::unique_ptr<IconImage>> loaded;
    if (auto it = loaded.find(id); it != loaded.end()) return it->second.get();
    const IconResource* resource = FindIconResource(id);
    // An unknown id gives null.
    if (!resource) return nullptr;
    auto icon = ReadIcon(id, resource->path);
    if (!icon) return nullptr;
    return loaded.emplace(id, std::move(icon)).first->second.get();
}

}  // namespace afx
