// Whether two renderers drew the same picture: two frames of one script compared pixel by pixel,
// away from the places where neither API is pixel exact (the border of the frame, and a band
// along every colour edge of either frame, where rasterisation rules and filtering differ by a
// pixel), and outside regions the caller masks (text, whose glyphs differ by design). The end-to-
// end corpus and the differential test of the renderers share it.
#pragma once

#include <string>
#include <vector>

class Picture;

namespace agreement {

// A region of the frame, x and y from the top-left corner as probes count them.
struct Region {
    int x = 0, y = 0, width = 0, height = 0;
};

struct Options {
    int tolerance = 8;  // per colour channel
    // Neighbours further apart than this in a channel make an edge; below 0, the tolerance: a
    // step any larger, moved by a pixel, would disagree beyond the tolerance.
    int edgeThreshold = -1;
    int edgeRadius = 2;  // pixels this close to an edge of either frame are not compared
    int border = 2;      // nor are pixels this close to the frame's border
    bool compareAlpha = false;
    // A pixel also agrees when its colour lies between the other picture's pixel there and one
    // within this many pixels of it, and the other's lies likewise: a gradient or a soft edge
    // moved by a fraction of a pixel (Direct3D 9 samples half a pixel away from OpenGL) is no
    // disagreement either.
    int shiftRadius = 0;
    // Both pictures are compared as means over squares of 2r + 1 pixels: a fine pattern that
    // the two samplers catch a fraction of a pixel apart then agrees, an area of another colour
    // still does not.
    int smoothRadius = 0;
    // Only an area counts: a disagreeing pixel whose eight neighbours all disagree too, and
    // only when there are at least minimumArea of them. Thin lines, single pixels and specks,
    // where two rasterisers part by a hair, are left out.
    bool areasOnly = false;
    int minimumArea = 1;
    std::vector<Region> masks;
};

struct Disagreement {
    int x = 0, y = 0;
    unsigned char first[4] = {};   // R, G, B, A of the first picture
    unsigned char second[4] = {};  // and of the second
};

struct Outcome {
    bool sameSize = true;
    bool areasOnly = false;              // as the options asked
    int minimumArea = 1;                 // likewise
    int compared = 0;                    // pixels compared
    int disagreeing = 0;                 // of them, those outside the tolerance
    int inAreas = 0;                     // of those, the ones whose eight neighbours disagree too
    std::vector<Disagreement> examples;  // the first few, in reading order
    // The bounding box of every disagreeing pixel (empty when none).
    Region extent;

    bool agree() const {
        return sameSize && (areasOnly ? inAreas < minimumArea : disagreeing == 0);
    }
    // One line: the counts, the extent and the first examples with both colours.
    std::string describe() const;
};

// Both pictures hold R, G, B, A with the top row first (as TgaPicture loads a dump).
Outcome comparePictures(const Picture& first, const Picture& second, const Options& options = {});

// Whether a text in a region shows on both pictures, whatever its glyphs look like: the pixels
// of the region within the tolerance of the text's colour are counted on each. Many on one
// picture and (almost) none on the other is a text that one of them lost.
struct InkOutcome {
    int first = 0, second = 0;  // pixels near the colour

    static constexpr int kShown = 12;  // a text shows at least this many
    static constexpr int kLost = 1;    // and a lost one at most this many
    bool agree() const;
    std::string describe() const;
};
InkOutcome compareInk(const Picture& first, const Picture& second, const Region& region,
                      const unsigned char colour[3], int tolerance = 40);

}  // namespace agreement
