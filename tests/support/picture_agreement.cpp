#include "tests/support/picture_agreement.h"

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <sstream>

#include "foundation/picture.h"

namespace agreement {
namespace {

constexpr size_t kExamples = 6;

const unsigned char* pixelAt(const Picture& picture, int x, int y) {
    return picture.pixels + (size_t(y) * size_t(picture.width) + size_t(x)) * 4;
}

bool apart(const unsigned char* a, const unsigned char* b, int limit, bool alpha) {
    const int channels = alpha ? 4 : 3;
    for (int c = 0; c < channels; ++c)
        if (std::abs(int(a[c]) - int(b[c])) > limit)
            return true;
    return false;
}

// Each mark of `marks` (w x h, row after row) grown by r along rows (step 1, length w, count h)
// or along columns (step w, length h, count w): a running count of the marks in the window
// [i - r, i + r] keeps it one pass whatever the radius.
std::vector<unsigned char> grown(const std::vector<unsigned char>& marks, size_t lines,
                                 size_t length, size_t lineStep, size_t step, int r) {
    std::vector<unsigned char> out(marks.size(), 0);
    for (size_t line = 0; line < lines; ++line) {
        const unsigned char* in = marks.data() + line * lineStep;
        unsigned char* to = out.data() + line * lineStep;
        int count = 0;
        // The window of position i covers in[i - r .. i + r]; it starts with in[0 .. r - 1].
        for (size_t i = 0; i < length && i < size_t(r); ++i) count += in[i * step];
        for (size_t i = 0; i < length; ++i) {
            if (i + r < length)
                count += in[(i + r) * step];
            if (i >= size_t(r) + 1)
                count -= in[(i - r - 1) * step];
            to[i * step] = count > 0;
        }
    }
    return out;
}

// 1 for every pixel within the radius of a colour edge of the picture: a pixel whose right or
// lower neighbour lies further than the threshold from it marks both as an edge, and the marks
// then grow by the radius in every direction.
std::vector<unsigned char> edgeBand(const Picture& picture, const Options& options) {
    const int w = picture.width, h = picture.height;
    const int threshold = options.edgeThreshold >= 0 ? options.edgeThreshold : options.tolerance;
    std::vector<unsigned char> edge(size_t(w) * size_t(h), 0);
    for (int y = 0; y < h; ++y) {
        const unsigned char* row = pixelAt(picture, 0, y);
        const unsigned char* below = y + 1 < h ? pixelAt(picture, 0, y + 1) : nullptr;
        unsigned char* marks = edge.data() + size_t(y) * w;
        for (int x = 0; x < w; ++x) {
            const unsigned char* here = row + 4 * x;
            if (x + 1 < w && apart(here, here + 4, threshold, options.compareAlpha))
                marks[x] = marks[x + 1] = 1;
            if (below && apart(here, below + 4 * x, threshold, options.compareAlpha))
                marks[x] = marks[x + w] = 1;
        }
    }
    const int r = options.edgeRadius;
    if (r <= 0)
        return edge;
    // Grown along rows, then along columns: a square of side 2r + 1 around each mark.
    return grown(grown(edge, size_t(h), size_t(w), size_t(w), 1, r), size_t(w), size_t(h), 1,
                 size_t(w), r);
}

// Whether the colour lies, within the tolerance, between the picture's pixel at (x, y) and one
// within the radius of it, channel by channel: what a sampler a fraction of a pixel away from
// (x, y) towards that pixel would see.
bool nearby(const Picture& picture, int x, int y, const unsigned char* colour,
            const Options& options) {
    const int r = options.shiftRadius;
    const unsigned char* here = pixelAt(picture, x, y);
    const int channels = options.compareAlpha ? 4 : 3;
    for (int dy = std::max(0, y - r); dy <= std::min(picture.height - 1, y + r); ++dy)
        for (int dx = std::max(0, x - r); dx <= std::min(picture.width - 1, x + r); ++dx) {
            const unsigned char* there = pixelAt(picture, dx, dy);
            bool between = true;
            for (int c = 0; c < channels && between; ++c) {
                const int low = std::min(here[c], there[c]) - options.tolerance;
                const int high = std::max(here[c], there[c]) + options.tolerance;
                between = colour[c] >= low && colour[c] <= high;
            }
            if (between)
                return true;
        }
    return false;
}

bool masked(const Options& options, int x, int y) {
    for (const Region& region : options.masks)
        if (x >= region.x && x < region.x + region.width && y >= region.y &&
            y < region.y + region.height)
            return true;
    return false;
}

// The picture with each pixel the mean of the square of 2r + 1 pixels around it (cut at the
// picture's border).
std::unique_ptr<Picture> smoothed(const Picture& picture, int r) {
    auto result = std::make_unique<Picture>(picture.width, picture.height);
    const int w = picture.width, h = picture.height;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            int sum[4] = {0, 0, 0, 0}, count = 0;
            for (int dy = std::max(0, y - r); dy <= std::min(h - 1, y + r); ++dy)
                for (int dx = std::max(0, x - r); dx <= std::min(w - 1, x + r); ++dx) {
                    const unsigned char* p = pixelAt(picture, dx, dy);
                    for (int c = 0; c < 4; ++c) sum[c] += p[c];
                    ++count;
                }
            unsigned char* out = result->pixels + (size_t(y) * size_t(w) + size_t(x)) * 4;
            for (int c = 0; c < 4; ++c) out[c] = (unsigned char)((sum[c] + count / 2) / count);
        }
    return result;
}

}  // namespace

Outcome comparePictures(const Picture& first, const Picture& second, const Options& options) {
    Outcome outcome;
    if (first.width != second.width || first.height != second.height || !first.pixels ||
        !second.pixels) {
        outcome.sameSize = false;
        return outcome;
    }
    const int w = first.width, h = first.height;
    const std::vector<unsigned char> firstBand = edgeBand(first, options);
    const std::vector<unsigned char> secondBand = edgeBand(second, options);
    std::unique_ptr<Picture> firstSmooth, secondSmooth;
    if (options.smoothRadius > 0) {
        firstSmooth = smoothed(first, options.smoothRadius);
        secondSmooth = smoothed(second, options.smoothRadius);
    }
    const Picture& one = firstSmooth ? *firstSmooth : first;
    const Picture& two = secondSmooth ? *secondSmooth : second;
    int left = w, top = h, right = -1, bottom = -1;
    outcome.areasOnly = options.areasOnly;
    outcome.minimumArea = std::max(1, options.minimumArea);
    std::vector<unsigned char> apartAt(size_t(w) * size_t(h), 0);
    for (int y = options.border; y < h - options.border; ++y)
        for (int x = options.border; x < w - options.border; ++x) {
            const size_t at = size_t(y) * w + x;
            if (firstBand[at] || secondBand[at] || masked(options, x, y))
                continue;
            ++outcome.compared;
            const unsigned char* a = pixelAt(one, x, y);
            const unsigned char* b = pixelAt(two, x, y);
            if (!apart(a, b, options.tolerance, options.compareAlpha))
                continue;
            if (options.shiftRadius > 0 && nearby(two, x, y, a, options) &&
                nearby(one, x, y, b, options))
                continue;
            ++outcome.disagreeing;
            apartAt[at] = 1;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
            if (outcome.examples.size() < kExamples) {
                Disagreement example;
                example.x = x;
                example.y = y;
                std::copy(a, a + 4, example.first);
                std::copy(b, b + 4, example.second);
                outcome.examples.push_back(example);
            }
        }
    if (right >= 0)
        outcome.extent = {left, top, right - left + 1, bottom - top + 1};
    for (int y = 1; y < h - 1; ++y)
        for (int x = 1; x < w - 1; ++x) {
            bool all = true;
            for (int dy = -1; dy <= 1 && all; ++dy)
                for (int dx = -1; dx <= 1 && all; ++dx)
                    all = apartAt[size_t(y + dy) * w + x + dx] != 0;
            outcome.inAreas += all;
        }
    return outcome;
}

std::string Outcome::describe() const {
    if (!sameSize)
        return "the pictures differ in size (or one has no pixels)";
    std::ostringstream text;
    text << disagreeing << " of " << compared << " compared pixels disagree";
    if (areasOnly)
        text << " (" << inAreas << " within areas)";
    if (disagreeing > 0) {
        text << ", within x " << extent.x << " to " << extent.x + extent.width - 1 << ", y "
             << extent.y << " to " << extent.y + extent.height - 1 << "; e.g.";
        for (const Disagreement& d : examples)
            text << " (" << d.x << ", " << d.y << "): " << int(d.first[0]) << " " << int(d.first[1])
                 << " " << int(d.first[2]) << " / " << int(d.second[0]) << " " << int(d.second[1])
                 << " " << int(d.second[2]) << ";";
    }
    return text.str();
}

namespace {

int inkIn(const Picture& picture, const Region& region, const unsigned char colour[3],
          int tolerance) {
    int count = 0;
    for (int y = std::max(0, region.y); y < std::min(picture.height, region.y + region.height); ++y)
        for (int x = std::max(0, region.x); x < std::min(picture.width, region.x + region.width);
             ++x)
            if (!apart(pixelAt(picture, x, y), colour, tolerance, false))
                ++count;
    return count;
}

}  // namespace

bool InkOutcome::agree() const {
    return !((first >= kShown && second <= kLost) || (second >= kShown && first <= kLost));
}

std::string InkOutcome::describe() const {
    std::ostringstream text;
    text << "the text's colour covers " << first
         << " pixels of its region on the first picture and " << second << " on the second";
    if (!agree())
        text << ": the " << (first > second ? "second" : "first") << " lost the text";
    return text.str();
}

InkOutcome compareInk(const Picture& first, const Picture& second, const Region& region,
                      const unsigned char colour[3], int tolerance) {
    InkOutcome outcome;
    outcome.first = inkIn(first, region, colour, tolerance);
    outcome.second = inkIn(second, region, colour, tolerance);
    return outcome;
}

}  // namespace agreement
