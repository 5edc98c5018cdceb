/*
 * Generates random resources for the differential tests. Objects become script lines (normals,
 * colours, coordinates and vertices between BEGIN and END), and their positions are kept
 * alongside. Textures become format, filter, size, texel and upload lines. Lights become their own
 * statements, and materials become lists of Actions. Every colour channel comes from kPalette.
 * ResourceChoices flags decide which optional statements may appear. ObjectWriter makes its
 * per-object choices once in its constructor, then appends groups or tiles to the ObjectDef it
 * refers to; the texture helpers each append to one TextureDef body in the order the script runs
 * it.
 */
#include "tests/differential/resource_generator.h"

#include <algorithm>
#include <cmath>

namespace differential {
namespace {

// Values every texel format holds alike on both renderers, whether its conversion rounds or
// truncates: times 15, 31, 63, 255 and 65535 (4, 5, 6, 8 and 16 bits a channel) each lies a
// little above a whole number (a third, and a little above two thirds).
constexpr double kPalette[] = {0.0, 0.335, 0.6835, 1.0};
// Alpha for a colour that may be translucent. 1.0 is three of the five entries; the others are
// palette values.
constexpr double kAlphas[] = {1.0, 1.0, 1.0, 0.6835, 0.335};

// The formats with four channels; TEXCHESS content, cube textures and uniform textures draw only
// from these.
const char* const kFourChannelFormats[] = {"RGBA8888",     "BGRA8888", "RGBA4444",
                                           "RGBA16161616", "RGBAHHHH", "RGBAFFFF"};
const char* const kOtherFormats[] = {"RGB888", "RGB565", "RGB555", "RGB161616", "RGBFFF",
                                     "RGBHHH", "LUM8",   "LUM16",  "LUMH",      "LUMF"};
// CLAMP_TO_BORDER must stay last: addressModes picks below 4 when borderAddress is off, which
// leaves it out.
const char* const kAddressModes[] = {"REPEAT", "CLAMP_TO_EDGE", "MIRROR_REPEAT",
                                     "MIRROR_CLAMP_TO_EDGE", "CLAMP_TO_BORDER"};
const char* const kFilters[] = {"NEAREST", "LINEAR"};
const char* const kCubeFaces[] = {"TEXTURE_CUBE_XPOS", "TEXTURE_CUBE_XNEG", "TEXTURE_CUBE_YPOS",
                                  "TEXTURE_CUBE_YNEG", "TEXTURE_CUBE_ZPOS", "TEXTURE_CUBE_ZNEG"};

// Every number in a generated line goes through scriptNumber.
std::string n(double value) {
    return scriptNumber(value);
}

// Comma-and-space separated numbers; an empty vector gives an empty string.
std::string join(const std::vector<double>& values) {
    std::string text;
    for (double v : values) text += (text.empty() ? "" : ", ") + n(v);
    return text;
}

// One statement, for example call("TEXSIZE", "4, 4") gives "TEXSIZE(4, 4);".
std::string call(const std::string& name, const std::string& parameters) {
    return name + "(" + parameters + ");";
}

struct Colour {
    double r, g, b, a;
};

// Three palette channels, with alpha 1 when opaque and a kAlphas value otherwise.
Colour paletteColour(Random& random, bool opaque) {
    return {paletteValue(random), paletteValue(random), paletteValue(random),
            opaque ? 1.0 : random.pick(kAlphas)};
}

std::string colourText(const Colour& c) {
    return join({c.r, c.g, c.b, c.a});
}

// ---- Objects ----

struct Patch {
    // A plane over a rectangle centred on (cx, cy). With cz 0.1 and slopeX 0.2, a point 0.5 right
    // of the centre and level with it has z 0.2.
    double cx, cy, cz, halfWidth, halfHeight, slopeX, slopeY;
    double z(double x, double y) const { return cz + slopeX * (x - cx) + slopeY * (y - cy); }
};

// Whether every altitude of the triangle is at least `least` long.
bool fat(const double xs[3], const double ys[3], double least) {
    // The magnitude of the cross product of two edges is twice the area, and the altitude onto
    // side k is twiceArea / side. For (0,0), (1,0), (0,1) the altitudes are 1, 0.707 and 1.
    const double twiceArea =
        std::fabs((xs[1] - xs[0]) * (ys[2] - ys[0]) - (xs[2] - xs[0]) * (ys[1] - ys[0]));
    for (int k = 0; k < 3; ++k) {
        const double side = std::hypot(xs[(k + 1) % 3] - xs[k], ys[(k + 1) % 3] - ys[k]);
        // A side of zero length makes the triangle degenerate, so it is never fat.
        if (side == 0 || twiceArea / side < least)
            return false;
    }
    return true;
}

// size 0 marks an unused set; the others give s = s0 + ks·u, t = t0 + kt·v, r = r0 + kr·(u − v).
struct TexcoordSet {
    int size = 0;
    double s0, t0, r0, ks, kt, kr;
};

class ObjectWriter {
public:
    ObjectWriter(Random& random, ObjectDef& object, const ResourceChoices& choices,
                 double depthOffset)
        : random_(random), object_(object), choices_(choices), depthOffset_(depthOffset) {
        // These choices hold for the whole object, so every vertex of every group agrees on
        // normals, specular and projective coordinates.
        object_.normals = random_.chance(0.6);
        specular_ = choices_.specularColours && random_.chance(0.3);
        projective_ = choices_.projectiveTexcoords && random_.chance(0.3);
        const int sets = random_.below(4);
        for (int set = 0; set < sets; ++set) {
            // Set 0 is sometimes skipped while higher sets are kept, so an object can have
            // coordinates without set 0.
            if (set == 0 && random_.chance(0.2))
                continue;
            TexcoordSet& coords = sets_[set];
            // 2 and 3 appear twice, so four-component sets are the rarest.
            static const int sizes[] = {2, 2, 3, 3, 4};
            coords.size = random_.pick(sizes);
            coords.s0 = random_.stepped(-0.5, 0.5, 0.25);
            coords.t0 = random_.stepped(-0.5, 0.5, 0.25);
            coords.r0 = random_.stepped(-1.0, 1.0, 0.25);
            static const double scales[] = {1, 1, 2, -1, 0.5, 3};
            coords.ks = random_.pick(scales);
            coords.kt = random_.pick(scales);
            coords.kr = random_.pick(scales);
            object_.texcoordSize[set] = coords.size;
        }
        normal_[0] = random_.stepped(-0.5, 0.5, 0.25);
        normal_[1] = random_.stepped(-0.5, 0.5, 0.25);
        // Every normal leans from ±z by at most the stepped x and y offsets, and the sign of z is
        // chosen once for the object.
        normal_[2] = random_.chance(0.85) ? 1 : -1;
    }

    void vertex(const Patch& patch, double x, double y) {
        std::vector<std::string>& body = object_.body;
        const double z = patch.z(x, y);
        // u runs 0 to 1 from the patch's left edge to its right, and v runs 0 to 1 from top to
        // bottom.
        const double u = (x - patch.cx + patch.halfWidth) / (2 * patch.halfWidth);
        const double v = (patch.cy + patch.halfHeight - y) / (2 * patch.halfHeight);
        if (object_.normals) {
            // Only x gets per-vertex jitter; the vector is normalised before it is written.
            double nx = normal_[0] + random_.stepped(-0.25, 0.25, 0.25), ny = normal_[1],
                   nz = normal_[2];
            const double length = std::sqrt(nx * nx + ny * ny + nz * nz);
            body.push_back(call("NORMAL3F", join({nx / length, ny / length, nz / length})));
        }
        // Opaque whenever vertexAlpha is off; otherwise opaque with chance 0.6.
        Colour colour = paletteColour(random_, !choices_.vertexAlpha || random_.chance(0.6));
        body.push_back(call("COLOR4F", colourText(colour)));
        if (specular_)
            body.push_back(call("SPECULAR3F", join({paletteValue(random_), paletteValue(random_),
                                                    paletteValue(random_)})));
        for (int set = 0; set < 8; ++set) {
            const TexcoordSet& c = sets_[set];
            if (c.size == 0)
                continue;
            // The first value is the set index, which is why the q loop starts at 1.
            std::vector<double> values = {double(set), c.s0 + c.ks * u, c.t0 + c.kt * v};
            if (c.size >= 3)
                values.push_back(c.r0 + c.kr * (u - v));
            if (c.size == 4) {
                // A projective q divides the other three; without it q is 1.
                const double q =
                    projective_ ? random_.pick(std::vector<double>{0.5, 1, 1.5, 2}) : 1;
                // Each coordinate is multiplied by q, so dividing by q gives back the plain value:
                // with q 2, an s of 0.3 is written as 0.6.
                for (size_t i = 1; i < values.size(); ++i) values[i] *= q;
                values.push_back(q);
            }
            body.push_back(call("TEXCOORD" + std::to_string(c.size) + "F", join(values)));
        }
        body.push_back(call("VERTEX3F", join({x, y, z})));
        // Three numbers a vertex, in the order the VERTEX3F lines appear.
        object_.positions.insert(object_.positions.end(), {x, y, z});
    }

    Patch patch() {
        Patch p;
        p.cx = random_.stepped(-0.6, 0.6, 0.05);
        p.cy = random_.stepped(-0.6, 0.6, 0.05);
        // A depth of its own for every group (see generateObject).
        p.cz = random_.stepped(-0.4, 0.4, 0.05) + depthOffset_ + 0.0053 * patches_++;
        p.halfWidth = random_.stepped(0.15, 0.6, 0.05);
        p.halfHeight = random_.stepped(0.15, 0.6, 0.05);
        p.slopeX = random_.chance(0.5) ? 0 : random_.stepped(-0.3, 0.3, 0.05);
        p.slopeY = random_.chance(0.5) ? 0 : random_.stepped(-0.3, 0.3, 0.05);
        return p;
    }

    void group(const std::vector<std::string>& materials) {
        if (!materials.empty() && random_.chance(0.45)) {
            const std::string& material = random_.pick(materials);
            object_.body.push_back(call("USEMATERIAL", "\"" + material + "\""));
            object_.materials.push_back(material);
        }
        const Patch p = patch();
        const double left = p.cx - p.halfWidth, right = p.cx + p.halfWidth;
        const double top = p.cy + p.halfHeight, bottom = p.cy - p.halfHeight;
        // Flipping swaps the strip's columns, negates the fan's angles and reverses each
        // triangle's vertex order.
        const bool flipped = random_.chance(0.3);  // wound the other way round
        const int type = random_.below(3);
        if (type == 0) {
            object_.body.push_back("BEGIN(TRIANGLE_STRIP);");
            const double a = flipped ? right : left, b = flipped ? left : right;
            vertex(p, a, top);
            vertex(p, a, bottom);
            vertex(p, b, top);
            vertex(p, b, bottom);
            // The extra cell reaches half the strip's width past b, so it can extend outside the
            // patch's rectangle.
            if (random_.chance(0.3)) {  // one more cell of the strip
                const double c = b + (b - a) * 0.5;
                vertex(p, c, top);
                vertex(p, c, bottom);
            }
        } else if (type == 1) {
            object_.body.push_back("BEGIN(TRIANGLE_FAN);");
            vertex(p, p.cx, p.cy);
            const int corners = random_.between(4, 6);
            // corners + 1 rim vertices: the last sits at angle 2π, on the first, which closes the
            // fan.
            for (int i = 0; i <= corners; ++i) {
                const double angle = (flipped ? -1 : 1) * 6.283185307179586 * i / corners;
                vertex(p, p.cx + p.halfWidth * std::cos(angle),
                       p.cy + p.halfHeight * std::sin(angle));
            }
        } else {
            object_.body.push_back("BEGIN(TRIANGLES);");
            const int triangles = random_.between(1, 2);
            for (int i = 0; i < triangles; ++i) {
                // A triangle of some width every way (a sliver a few pixels thin is where the
                // two rasterisers part along its whole length), two of them side by side: two
                // that overlap in their one plane would be settled by rounding.
                const double from = triangles == 1 ? left : left + i * (right - left) / 2;
                // With left −0.2 and right 0.4, the halves are −0.2 to 0.05 and 0.1 to 0.35,
                // leaving a 0.05 gap between them.
                const double to = triangles == 1 ? right : from + (right - left) / 2 - 0.05;
                double xs[3], ys[3];
                // Up to 50 draws; if none passes, the last attempt is kept as it is.
                for (int attempt = 0; attempt < 50; ++attempt) {
                    for (int k = 0; k < 3; ++k) {
                        xs[k] = random_.stepped(from, to, 0.05);
                        ys[k] = random_.stepped(bottom, top, 0.05);
                    }
                    // The least altitude is a quarter of the smaller of the half span and
                    // halfHeight.
                    if (fat(xs, ys, 0.25 * std::min((to - from) / 2, p.halfHeight)))
                        break;
                }
                for (int k = 0; k < 3; ++k) {
                    const int at = flipped ? 2 - k : k;
                    vertex(p, xs[at], ys[at]);
                }
            }
        }
        object_.body.push_back("END();");
    }

    // Quads side by side in one plane: no two triangles overlap, whatever the matrices.
    void tiles(const std::vector<std::string>& materials) {
        if (!materials.empty() && random_.chance(0.3)) {
            const std::string& material = random_.pick(materials);
            object_.body.push_back(call("USEMATERIAL", "\"" + material + "\""));
            object_.materials.push_back(material);
        }
        Patch p = patch();
        // A flat patch, so all tiles of the object share the plane z = cz.
        p.slopeX = p.slopeY = 0;
        object_.body.push_back("BEGIN(TRIANGLES);");
        const int count = random_.between(2, 4);
        // Each tile takes 80% of its slot. With halfWidth 0.3 and count 3, tiles are 0.16 wide
        // with 0.04 gaps.
        const double width = 2 * p.halfWidth / count;
        for (int i = 0; i < count; ++i) {
            const double x0 = p.cx - p.halfWidth + i * width, x1 = x0 + width * 0.8;
            const double y0 = p.cy - p.halfHeight, y1 = p.cy + p.halfHeight;
            // Two triangles a tile, sharing the diagonal from (x0, y0) to (x1, y1), both wound the
            // same way.
            vertex(p, x0, y1);
            vertex(p, x0, y0);
            vertex(p, x1, y1);
            vertex(p, x1, y1);
            vertex(p, x0, y0);
            vertex(p, x1, y0);
        }
        object_.body.push_back("END();");
    }

private:
    Random& random_;
    ObjectDef& object_;
    const ResourceChoices& choices_;
    bool specular_ = false;
    bool projective_ = false;
    TexcoordSet sets_[8];
    double normal_[3] = {0, 0, 1};
    // Added to every patch's cz, which shifts all of this object's depths together.
    double depthOffset_ = 0;
    int patches_ = 0;
};

// ---- Textures ----

std::string fourValues(const Colour& c) {
    // Red, green, blue and alpha, in the form that SETPIXEL2D, SETPIXEL3D and fill expect.
    return colourText(c);
}

// Every texel of the image (w x h, or w x h x d) set to the colour.
void fill(std::vector<std::string>& body, int w, int h, int d, const std::string& colour) {
    // A depth above one fills every slice through an extra dl_level loop with SETPIXEL3D;
    // otherwise one 2D loop fills the image.
    if (d > 1) {
        body.push_back("FOR(dl_level = 0; dl_level < " + std::to_string(d) +
                       "; dl_level = dl_level + 1) { FOR(dl_y = 0; dl_y < " + std::to_string(h) +
                       "; dl_y = dl_y + 1) { FOR(dl_x = 0; dl_x < " + std::to_string(w) +
                       "; dl_x = dl_x + 1) { SETPIXEL3D(dl_x, dl_y, dl_level, " + colour +
                       "); } } }");
        return;
    }
    body.push_back("FOR(dl_y = 0; dl_y < " + std::to_string(h) +
                   "; dl_y = dl_y + 1) { FOR(dl_x = 0; dl_x < " + std::to_string(w) +
                   "; dl_x = dl_x + 1) { SETPIXEL2D(dl_x, dl_y, " + colour + "); } }");
}

// A picture for a flat texture of that size: one colour, texels of the palette one by one, or
// stripes. False when every texel has the same colour.
bool content(Random& random, std::vector<std::string>& body, int w, int h, bool fourChannels) {
    // Per-texel content, kind 3, is offered only up to 64 texels, since it writes one statement a
    // texel.
    const int kind = random.below(w * h <= 64 ? 4 : 3);
    // A single texel is always one colour, whatever the kind.
    if (w * h == 1 || kind == 0) {
        fill(body, w, h, 1, fourValues(paletteColour(random, false)));
        return false;
    }
    // TEXCHESS needs four channels and a square side of 4 or more; otherwise kind 1 falls through
    // to stripes.
    if (kind == 1 && fourChannels && w == h && w >= 4) {
        body.push_back(
            call("TEXCHESS", std::to_string(w) + ", " + std::to_string(random.pick({1, 2}))));
        return true;
    }
    if (kind == 3) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                body.push_back(call("SETPIXEL2D", std::to_string(x) + ", " + std::to_string(y) +
                                                      ", " +
                                                      fourValues(paletteColour(random, false))));
        return true;
    }
    // Two colours in stripes along x or y.
    const Colour a = paletteColour(random, false), b = paletteColour(random, false);
    const bool alongX = random.chance(0.5);
    // The whole image takes colour a first; then odd columns, or odd rows, are overwritten with b.
    fill(body, w, h, 1, fourValues(a));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (((alongX ? x : y) & 1) == 1)
                body.push_back(call("SETPIXEL2D", std::to_string(x) + ", " + std::to_string(y) +
                                                      ", " + fourValues(b)));
    return true;
}

void addressModes(Random& random, std::vector<std::string>& body, bool volume,
                  const ResourceChoices& choices) {
    const int modes = choices.borderAddress ? 5 : 4;  // CLAMP_TO_BORDER last
    const char* const axes[] = {"WRAP_S, ", "WRAP_T, ", "WRAP_R, "};
    // Each axis keeps the default mode with chance 0.5; only volumes get an R axis.
    for (int axis = 0; axis < (volume ? 3 : 2); ++axis)
        if (random.chance(0.5))
            body.push_back(
                call("ADDRESSMODE", std::string(axes[axis]) + kAddressModes[random.below(modes)]));
}

// Levels 0 to the last of a square texture, each of its own colour, uploaded by the script:
// statement by statement (in any order when `anyOrder`), or from one loop whose level is a
// variable (counting down when `anyOrder`, as a loop from the smallest level does).
void ownLevels(Random& random, std::vector<std::string>& body, int size, bool loop, bool anyOrder) {
    int levels = 1;
    while ((size >> (levels - 1)) > 1) ++levels;
    std::vector<Colour> colours;
    for (int level = 0; level < levels; ++level) colours.push_back(paletteColour(random, true));
    if (!loop) {
        std::vector<int> order;
        for (int level = 0; level < levels; ++level) order.push_back(level);
        if (anyOrder)
            for (int i = levels - 1; i > 0; --i)
                std::swap(order[size_t(i)], order[size_t(random.below(i + 1))]);
        for (int level : order) {
            const int side = size >> level;
            body.push_back(call("TEXSIZE", std::to_string(side) + ", " + std::to_string(side)));
            fill(body, side, side, 1, fourValues(colours[size_t(level)]));
            body.push_back(call("TEXUPLOAD", "TEXTURE_2D, " + std::to_string(level)));
        }
        return;
    }
    // The colour of each channel as a sum over the levels, picked by the loop's variable.
    std::string channels;
    for (int c = 0; c < 4; ++c) {
        std::string sum;
        for (int level = 0; level < levels; ++level) {
            const Colour& colour = colours[size_t(level)];
            const double v = c == 0 ? colour.r : c == 1 ? colour.g : c == 2 ? colour.b : colour.a;
            // For a given dl_level exactly one term has (dl_level == k) equal to 1, so each
            // channel comes out as that level's colour.
            sum += (sum.empty() ? "" : " + ") + std::string("(dl_level == ") +
                   std::to_string(level) + ") * " + n(v);
        }
        channels += (channels.empty() ? "" : ", ") + sum;
    }
    // A script expression: at dl_level 2 with size 8 it gives a side of 2.
    const std::string side = std::to_string(size) + " / (2 ^ dl_level)";
    if (anyOrder)
        body.push_back("FOR(dl_level = " + std::to_string(levels - 1) +
                       "; dl_level >= 0; dl_level = dl_level - 1) {");
    else
        body.push_back("FOR(dl_level = 0; dl_level < " + std::to_string(levels) +
                       "; dl_level = dl_level + 1) {");
    body.push_back("    TEXSIZE(" + side + ", " + side + ");");
    body.push_back("    FOR(dl_y = 0; dl_y < " + side +
                   "; dl_y = dl_y + 1) { FOR(dl_x = 0; dl_x < " + side +
                   "; dl_x = dl_x + 1) { SETPIXEL2D(dl_x, dl_y, " + channels + "); } }");
    body.push_back("    TEXUPLOAD(TEXTURE_2D, dl_level);");
    body.push_back("}");
}

TextureDef flatTexture(Random& random, const std::string& name, const ResourceChoices& choices) {
    TextureDef texture;
    texture.name = name;
    texture.kind = TextureKind::Flat;
    std::vector<std::string>& body = texture.body;
    const bool fourChannels = random.chance(0.6);
    const std::string format =
        fourChannels ? random.pick(kFourChannelFormats) : random.pick(kOtherFormats);
    body.push_back(call("FORMAT", format));
    body.push_back(call("MAGFILTER", random.pick(kFilters)));
    addressModes(random, body, false, choices);
    // 0 means one level, 1 asks the driver for mipmaps, and 2 and 3 upload levels of their own, 3
    // through a loop when levelLoops is on.
    int mipmaps = random.below(4);  // none, by the driver, levels of its own (twice)
    // Levels the driver makes of a format of 4 to 6 bits a channel round apart by a step.
    if (mipmaps == 1 && (format == "RGBA4444" || format == "RGB565" || format == "RGB555"))
        mipmaps = 0;
    const std::string minification = random.pick(kFilters);
    if (mipmaps >= 2) {
        // Two filter arguments here, against the "0, " form used by the single-level paths.
        body.push_back(call("MINFILTER", std::string(random.pick(kFilters)) + ", " + minification));
        ownLevels(random, body, random.pick({4, 8}), choices.levelLoops && mipmaps == 3,
                  choices.uploadOrders && random.chance(0.5));
        return texture;
    }
    static const int sides[] = {1, 2, 4, 8, 16};
    const int w = random.pick(sides), h = random.pick(sides);
    body.push_back(call("TEXSIZE", std::to_string(w) + ", " + std::to_string(h)));
    const bool varied = content(random, body, w, h, fourChannels);
    // Recomputed whenever a later upload replaces the content.
    texture.uniform = !varied;
    if (mipmaps == 1) {
        body.push_back(call("MINFILTER", std::string(random.pick(kFilters)) + ", " + minification));
        const bool own = choices.uploadOrders && random.chance(0.3);
        body.push_back(
            call("TEXUPLOAD", own ? "TEXTURE_2D, 0, COLORMIPMAPS" : "TEXTURE_2D, 0, MIPMAPS"));
        if (choices.uploadOrders && std::max(w, h) > 1 && random.chance(0.4)) {
            // One level of the whole chain given again in a colour of its own: the chain keeps
            // every other level.
            int last = 0;
            while ((std::max(w, h) >> last) > 1) ++last;
            const int level = random.between(1, last);
            const int lw = std::max(1, w >> level), lh = std::max(1, h >> level);
            body.push_back(call("TEXSIZE", std::to_string(lw) + ", " + std::to_string(lh)));
            fill(body, lw, lh, 1, fourValues(paletteColour(random, false)));
            body.push_back(call("TEXUPLOAD", "TEXTURE_2D, " + std::to_string(level)));
            // A level of its own colour makes the texture varied, whatever level 0 holds.
            texture.uniform = false;
        }
        return texture;
    }
    body.push_back(call("MINFILTER", "0, " + minification));
    body.push_back(call("TEXUPLOAD", "TEXTURE_2D, 0"));
    if (choices.uploadOrders && random.chance(0.25)) {
        // Level 0 again in another size: the second upload replaces the first whole.
        const int w2 = random.pick(sides), h2 = random.pick(sides);
        body.push_back(call("TEXSIZE", std::to_string(w2) + ", " + std::to_string(h2)));
        // Only the second picture decides uniform, because it is the one that shows.
        texture.uniform = !content(random, body, w2, h2, fourChannels);
        body.push_back(call("TEXUPLOAD", "TEXTURE_2D, 0"));
        return texture;
    }
    if (choices.formatChanges && random.chance(0.25)) {
        // The same texture uploaded again in another format: the second upload is what shows.
        const bool four = random.chance(0.5);
        body.push_back(
            call("FORMAT", four ? random.pick(kFourChannelFormats) : random.pick(kOtherFormats)));
        // Same size, new format and new content.
        body.push_back(call("TEXSIZE", std::to_string(w) + ", " + std::to_string(h)));
        texture.uniform = !content(random, body, w, h, four);
        body.push_back(call("TEXUPLOAD", "TEXTURE_2D, 0"));
    }
    return texture;
}

// A texture of that kind and format without mipmaps (its only level is 0), random filters.
TextureDef singleLevel(Random& random, const std::string& name, TextureKind kind,
                       const std::string& format) {
    TextureDef texture;
    texture.name = name;
    texture.kind = kind;
    if (!format.empty())
        texture.body.push_back(call("FORMAT", format));
    // Every texture made here gets this "0, " form of MINFILTER and no mipmaps.
    texture.body.push_back(call("MINFILTER", std::string("0, ") + random.pick(kFilters)));
    texture.body.push_back(call("MAGFILTER", random.pick(kFilters)));
    return texture;
}

TextureDef cubeTexture(Random& random, const std::string& name, const ResourceChoices& choices) {
    TextureDef texture =
        singleLevel(random, name, TextureKind::Cube,
                    random.chance(0.7) ? "RGBA8888" : random.pick(kFourChannelFormats));
    std::vector<std::string>& body = texture.body;
    const int side = random.pick({1, 2});
    // Some faces only (one at least): those not given are transparent black.
    unsigned faces = 0x3F;
    if (choices.uploadOrders && random.chance(0.3))
        faces = unsigned(random.between(1, 62));
    for (int index = 0; index < 6; ++index) {
        if ((faces & (1u << index)) == 0)
            continue;
        const char* face = kCubeFaces[index];
        body.push_back(call("TEXSIZE", std::to_string(side) + ", " + std::to_string(side)));
        fill(body, side, side, 1, fourValues(paletteColour(random, false)));
        // On a side of 2, texel (1, 0) may differ, so the face is not one colour.
        if (side == 2 && random.chance(0.5))
            body.push_back(call("SETPIXEL2D", "1, 0, " + fourValues(paletteColour(random, false))));
        body.push_back(call("TEXUPLOAD", std::string(face) + ", 0"));
    }
    return texture;
}

TextureDef volumeTexture(Random& random, const std::string& name, const ResourceChoices& choices) {
    TextureDef texture = singleLevel(random, name, TextureKind::Volume,
                                     random.pick({"RGBA8888", "RGBA8888", "RGBAFFFF", "LUM8"}));
    std::vector<std::string>& body = texture.body;
    addressModes(random, body, true, choices);
    const int side = 2;
    // Eight texels, each with a colour of its own, written one statement each.
    body.push_back(call("TEXSIZE", "2, 2, 2"));
    for (int z = 0; z < side; ++z)
        for (int y = 0; y < side; ++y)
            for (int x = 0; x < side; ++x)
                body.push_back(call("SETPIXEL3D", std::to_string(x) + ", " + std::to_string(y) +
                                                      ", " + std::to_string(z) + ", " +
                                                      fourValues(paletteColour(random, false))));
    body.push_back(call("TEXUPLOAD", "TEXTURE_3D, 0"));
    return texture;
}

}  // namespace

double paletteValue(Random& random) {
    return random.pick(kPalette);
}

ObjectDef generateObject(Random& random, const std::string& name, bool sortable,
                         const std::vector<std::string>& materials, const ResourceChoices& choices,
                         double depthOffset) {
    ObjectDef object;
    object.name = name;
    object.sortable = sortable;
    ObjectWriter writer(random, object, choices, depthOffset);
    // Sortable objects get only tiles: one plane with no overlapping triangles.
    if (sortable) {
        writer.tiles(materials);
        return object;
    }
    // One to three groups, each at a depth of its own through patch().
    const int groups = random.between(1, 3);
    for (int i = 0; i < groups; ++i) writer.group(materials);
    return object;
}

TextureDef generateTexture(Random& random, const std::string& name, TextureKind kind,
                           const ResourceChoices& choices) {
    switch (kind) {
        case TextureKind::Cube:
            return cubeTexture(random, name, choices);
        case TextureKind::Volume:
            return volumeTexture(random, name, choices);
        // Flat and any other kind, RenderTarget included, get a flat texture here;
        // renderTargetTexture is a separate entry point.
        default:
            return flatTexture(random, name, choices);
    }
}

TextureDef uniformTexture(Random& random, const std::string& name) {
    TextureDef texture;
    texture.name = name;
    texture.uniform = true;
    // Always four channels and one colour, matching the uniform flag set above.
    const int side = random.pick({1, 2, 4});
    texture.body.push_back(call("FORMAT", random.pick(kFourChannelFormats)));
    texture.body.push_back(call("MINFILTER", std::string("0, ") + random.pick(kFilters)));
    texture.body.push_back(call("TEXSIZE", std::to_string(side) + ", " + std::to_string(side)));
    fill(texture.body, side, side, 1, fourValues(paletteColour(random, false)));
    texture.body.push_back(call("TEXUPLOAD", "TEXTURE_2D, 0"));
    return texture;
}

TextureDef renderTargetTexture(Random& random, const std::string& name, const std::string& target,
                               const ResourceChoices& choices) {
    // No FORMAT line is emitted. The bind goes in front of the filter lines, and no size or upload
    // follows, so the texture's content comes only from the target.
    TextureDef texture = singleLevel(random, name, TextureKind::RenderTarget, "");
    texture.renderTarget = target;
    texture.body.insert(texture.body.begin(),
                        call("TEXBINDTORENDERTARGET", "\"" + target + "\", BACK"));
    addressModes(random, texture.body, false, choices);
    return texture;
}

LightDef generateLight(Random& random, const std::string& name, const ResourceChoices& choices) {
    LightDef light;
    light.name = name;
    // Spot lights take part only when spotLights is on.
    const int type = random.below(choices.spotLights ? 3 : 2);
    light.type = type == 0 ? kLightOmni : type == 1 ? kLightDirectional : kLightSpot;
    std::vector<std::string>& body = light.body;
    body.push_back(call("LIGHTTYPE", type == 0 ? "OMNI" : type == 1 ? "DIRECTIONAL" : "SPOT"));
    body.push_back(call("LIGHTDIFFUSE3F",
                        join({paletteValue(random), paletteValue(random), paletteValue(random)})));
    if (choices.specularLighting && random.chance(0.5))
        body.push_back(call("LIGHTSPECULAR3F", join({paletteValue(random), paletteValue(random),
                                                     paletteValue(random)})));
    if (random.chance(0.4))
        body.push_back(
            call("LIGHTAMBIENT4F", join({paletteValue(random) * 0.5, paletteValue(random) * 0.5,
                                         paletteValue(random) * 0.5, 1})));
    // A directional light gets no position; its direction always has a positive z from 0.25 to
    // 1.5.
    if (light.type == kLightDirectional) {
        body.push_back(
            call("LIGHTDIRECTION3F", join({random.stepped(-1, 1, 0.25), random.stepped(-1, 1, 0.25),
                                           random.stepped(0.25, 1.5, 0.25)})));
        return light;
    }
    body.push_back(call("LIGHTPOSITION3F",
                        join({random.stepped(-1.5, 1.5, 0.25), random.stepped(-1.5, 1.5, 0.25),
                              random.stepped(0.5, 3, 0.25)})));
    if (light.type == kLightSpot) {
        body.push_back(call("LIGHTDIRECTION3F", join({random.stepped(-0.5, 0.5, 0.25),
                                                      random.stepped(-0.5, 0.5, 0.25), -1})));
        body.push_back(call("LIGHTCUTOFF", n(random.stepped(15, 70, 5))));
    }
    if (choices.attenuation && random.chance(0.4)) {
        body.push_back(call("ATTCONSTANT", n(random.stepped(0.5, 1.5, 0.25))));
        body.push_back(call("ATTLINEAR", n(random.stepped(0, 0.5, 0.25))));
        if (random.chance(0.5))
            body.push_back(call("ATTQUADRATIC", n(random.stepped(0, 0.25, 0.05))));
    } else if (choices.attenuation && choices.zeroAttenuation && random.chance(0.25)) {
        body.push_back(call("ATTCONSTANT", "0"));
        body.push_back(call("ATTLINEAR", "0"));
        body.push_back(call("ATTQUADRATIC", "0"));
    }
    return light;
}

Action materialAction(Random& random, Op op, const ResourceChoices& choices) {
    Action action;
    action.op = op;
    if (op == Op::MaterialShininess)
        action.numbers = {random.stepped(0, 64, 8)};
    else if (op == Op::MaterialSpecular && !choices.specularLighting)
        action.numbers = {0, 0, 0, 1};
    else
        action.numbers = {paletteValue(random), paletteValue(random), paletteValue(random), 1};
    return action;
}

MaterialDef generateMaterial(Random& random, const std::string& name,
                             const std::vector<std::string>& plain,
                             const ResourceChoices& choices) {
    MaterialDef material;
    material.name = name;
    const int colours = random.between(1, 3);
    for (int i = 0; i < colours; ++i)
        material.body.push_back(
            materialAction(random, Op(int(Op::MaterialAmbient) + random.below(5)), choices));
    if (random.chance(0.3)) {
        static const int factors[] = {0, 1, 82, 83, 84, 85, 86, 87};
        Action blend;
        blend.op = Op::Blend;
        // Each factor comes from the list above, independently for source and destination.
        blend.numbers = {double(random.pick(factors)), double(random.pick(factors))};
        material.body.push_back(blend);
    }
    if (choices.materialDraws && !plain.empty() && random.chance(0.35)) {
        Action draw;
        draw.op = Op::RenderObject;
        // Only names from plain are drawn, so a material's draw uses one of the objects the caller
        // passes in.
        draw.name = random.pick(plain);
        material.body.push_back(draw);
    }
    return material;
}

}  // namespace differential
