// The font table and texture of PRINTXY and the back end's PRINTXY.
#include "render_gl/font_ogl.h"

#include <cstring>

#include "glbinding/gl_extensions.h"
#include "glbinding/gl_function_table.h"
#include "render_gl/back_end_ogl.h"
#include "render_gl/textures_ogl.h"
#include "script/expression.h"

namespace font_ogl {
namespace {

// Every character of code page 437 but the accented small letters, the box drawing, the shades
// and the blocks (made below from rules), drawn on a 5 x 8 grid ('#' set): seven rows above the
// baseline and one for descenders. Each grid row becomes two pixel rows of the 8 x 16 cell,
// the five columns sit in columns 1 to 5.
struct GridGlyph {
    unsigned char code;
    const char* rows;  // eight groups of five, separated by spaces
};

// clang-format off
const GridGlyph kGridGlyphs[] = {
    {  1, ".###. #...# #.#.# #...# ##.## #.#.# .###. ....."},
    {  2, ".###. ##### #.#.# ##### #.#.# ##.## .###. ....."},
    {  3, "..... .#.#. ##### ##### .###. ..#.. ..... ....."},
    {  4, "..#.. .###. ##### .###. ..#.. ..... ..... ....."},
    {  5, "..#.. .###. ..#.. ##### ##### ..#.. .###. ....."},
    {  6, "..#.. .###. ##### ##### ..#.. .###. ..... ....."},
    {  7, "..... ..... .###. .###. .###. ..... ..... ....."},  // bullet
    {  8, "##### ##### #...# #...# #...# ##### ##### #####"},  // inverse bullet
    {  9, "..... .###. #...# #...# #...# .###. ..... ....."},  // circle
    { 10, "##### #...# .###. .###. .###. #...# ##### #####"},  // inverse circle
    { 11, "..### ...## ..#.# .###. #...# #...# .###. ....."},  // male sign
    { 12, ".###. #...# #...# .###. ..#.. ##### ..#.. ....."},  // female sign
    { 13, "..#.. ..##. ..#.# ..#.. ###.. ###.. ..... ....."},  // note
    { 14, ".#### .#..# .#..# .#..# ##.## ##.## ..... ....."},  // two notes
    { 15, "..#.. #.#.# .###. ##.## .###. #.#.# ..#.. ....."},  // sun
    { 16, "#.... ##... ###.. ####. ###.. ##... #.... ....."},  // pointer right
    { 17, "....# ...## ..### .#### ..### ...## ....# ....."},  // pointer left
    { 18, "..#.. .###. #.#.# ..#.. #.#.# .###. ..#.. ....."},  // arrow up and down
    { 19, ".#.#. .#.#. .#.#. .#.#. .#.#. ..... .#.#. ....."},  // double exclamation mark
    { 20, ".#### #.#.# #.#.# .##.# ..#.# ..#.# ..#.# ....."},  // pilcrow
    { 21, ".###. #.... .###. #...# .###. ....# .###. ....."},  // section sign
    { 22, "..... ..... ..... ..... ##### ##### ##### ....."},  // thick bar
    { 23, "..#.. .###. #.#.# ..#.. #.#.# .###. ..#.. #####"},  // arrow up and down with base
    { 24, "..#.. .###. #.#.# ..#.. ..#.. ..#.. ..#.. ....."},  // arrow up
    { 25, "..#.. ..#.. ..#.. ..#.. #.#.# .###. ..#.. ....."},  // arrow down
    { 26, "..... ..#.. ...#. ##### ...#. ..#.. ..... ....."},  // arrow right
    { 27, "..... ..#.. .#... ##### .#... ..#.. ..... ....."},  // arrow left
    { 28, "..... ..... #.... #.... ##### ..... ..... ....."},  // right angle
    { 29, "..... ..... .#.#. ##### .#.#. ..... ..... ....."},  // arrow left and right
    { 30, "..... ..#.. ..#.. .###. .###. ##### ##### ....."},  // pointer up
    { 31, "..... ##### ##### .###. .###. ..#.. ..#.. ....."},  // pointer down
    {'!', "..#.. ..#.. ..#.. ..#.. ..#.. ..... ..#.. ....."},
    {'"', ".#.#. .#.#. ..... ..... ..... ..... ..... ....."},
    {'#', ".#.#. .#.#. ##### .#.#. ##### .#.#. .#.#. ....."},
    {'$', "..#.. .#### #.#.. .###. ..#.# ####. ..#.. ....."},
    {'%', "##... ##..# ...#. ..#.. .#... #..## ...## ....."},
    {'&', ".##.. #..#. #.#.. .#... #.#.# #..#. .##.# ....."},
    {'\'', "..#.. ..#.. .#... ..... ..... ..... ..... ....."},
    {'(', "...#. ..#.. .#... .#... .#... ..#.. ...#. ....."},
    {')', ".#... ..#.. ...#. ...#. ...#. ..#.. .#... ....."},
    {'*', "..... ..#.. #.#.# .###. #.#.# ..#.. ..... ....."},
    {'+', "..... ..#.. ..#.. ##### ..#.. ..#.. ..... ....."},
    {',', "..... ..... ..... ..... ..... .##.. ..#.. .#..."},
    {'-', "..... ..... ..... ##### ..... ..... ..... ....."},
    {'.', "..... ..... ..... ..... ..... .##.. .##.. ....."},
    {'/', "..... ....# ...#. ..#.. .#... #.... ..... ....."},
    {'0', ".###. #...# #..## #.#.# ##..# #...# .###. ....."},
    {'1', "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###. ....."},
    {'2', ".###. #...# ....# ...#. ..#.. .#... ##### ....."},
    {'3', "##### ...#. ..#.. ...#. ....# #...# .###. ....."},
    {'4', "...#. ..##. .#.#. #..#. ##### ...#. ...#. ....."},
    {'5', "##### #.... ####. ....# ....# #...# .###. ....."},
    {'6', "..##. .#... #.... ####. #...# #...# .###. ....."},
    {'7', "##### ....# ...#. ..#.. .#... .#... .#... ....."},
    {'8', ".###. #...# #...# .###. #...# #...# .###. ....."},
    {'9', ".###. #...# #...# .#### ....# ...#. .##.. ....."},
    {':', "..... .##.. .##.. ..... .##.. .##.. ..... ....."},
    {';', "..... .##.. .##.. ..... .##.. ..#.. .#... ....."},
    {'<', "...#. ..#.. .#... #.... .#... ..#.. ...#. ....."},
    {'=', "..... ..... ##### ..... ##### ..... ..... ....."},
    {'>', ".#... ..#.. ...#. ....# ...#. ..#.. .#... ....."},
    {'?', ".###. #...# ....# ...#. ..#.. ..... ..#.. ....."},
    {'@', ".###. #...# ....# .##.# #.#.# #.#.# .###. ....."},
    {'A', ".###. #...# #...# ##### #...# #...# #...# ....."},
    {'B', "####. #...# #...# ####. #...# #...# ####. ....."},
    {'C', ".###. #...# #.... #.... #.... #...# .###. ....."},
    {'D', "###.. #..#. #...# #...# #...# #..#. ###.. ....."},
    {'E', "##### #.... #.... ####. #.... #.... ##### ....."},
    {'F', "##### #.... #.... ####. #.... #.... #.... ....."},
    {'G', ".###. #...# #.... #.### #...# #...# .#### ....."},
    {'H', "#...# #...# #...# ##### #...# #...# #...# ....."},
    {'I', ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###. ....."},
    {'J', "..### ...#. ...#. ...#. ...#. #..#. .##.. ....."},
    {'K', "#...# #..#. #.#.. ##... #.#.. #..#. #...# ....."},
    {'L', "#.... #.... #.... #.... #.... #.... ##### ....."},
    {'M', "#...# ##.## #.#.# #.#.# #...# #...# #...# ....."},
    {'N', "#...# #...# ##..# #.#.# #..## #...# #...# ....."},
    {'O', ".###. #...# #...# #...# #...# #...# .###. ....."},
    {'P', "####. #...# #...# ####. #.... #.... #.... ....."},
    {'Q', ".###. #...# #...# #...# #.#.# #..#. .##.# ....."},
    {'R', "####. #...# #...# ####. #.#.. #..#. #...# ....."},
    {'S', ".#### #.... #.... .###. ....# ....# ####. ....."},
    {'T', "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ....."},
    {'U', "#...# #...# #...# #...# #...# #...# .###. ....."},
    {'V', "#...# #...# #...# #...# #...# .#.#. ..#.. ....."},
    {'W', "#...# #...# #...# #.#.# #.#.# #.#.# .#.#. ....."},
    {'X', "#...# #...# .#.#. ..#.. .#.#. #...# #...# ....."},
    {'Y', "#...# #...# #...# .#.#. ..#.. ..#.. ..#.. ....."},
    {'Z', "##### ....# ...#. ..#.. .#... #.... ##### ....."},
    {'[', ".###. .#... .#... .#... .#... .#... .###. ....."},
    {'\\', "..... #.... .#... ..#.. ...#. ....# ..... ....."},
    {']', ".###. ...#. ...#. ...#. ...#. ...#. .###. ....."},
    {'^', "..#.. .#.#. #...# ..... ..... ..... ..... ....."},
    {'_', "..... ..... ..... ..... ..... ..... ..... #####"},
    {'`', ".#... ..#.. ...#. ..... ..... ..... ..... ....."},
    {'a', "..... ..... .###. ....# .#### #...# .#### ....."},
    {'b', "#.... #.... #.##. ##..# #...# #...# ####. ....."},
    {'c', "..... ..... .###. #.... #.... #...# .###. ....."},
    {'d', "....# ....# .##.# #..## #...# #...# .#### ....."},
    {'e', "..... ..... .###. #...# ##### #.... .###. ....."},
    {'f', "..##. .#..# .#... ###.. .#... .#... .#... ....."},
    {'g', "..... ..... .#### #...# #...# .#### ....# .###."},
    {'h', "#.... #.... #.##. ##..# #...# #...# #...# ....."},
    {'i', "..#.. ..... .##.. ..#.. ..#.. ..#.. .###. ....."},
    {'j', "...#. ..... ..##. ...#. ...#. ...#. #..#. .##.."},
    {'k', "#.... #.... #..#. #.#.. ##... #.#.. #..#. ....."},
    {'l', ".##.. ..#.. ..#.. ..#.. ..#.. ..#.. .###. ....."},
    {'m', "..... ..... ##.#. #.#.# #.#.# #...# #...# ....."},
    {'n', "..... ..... #.##. ##..# #...# #...# #...# ....."},
    {'o', "..... ..... .###. #...# #...# #...# .###. ....."},
    {'p', "..... ..... ####. #...# #...# ####. #.... #...."},
    {'q', "..... ..... .#### #...# #...# .#### ....# ....#"},
    {'r', "..... ..... #.##. ##..# #.... #.... #.... ....."},
    {'s', "..... ..... .###. #.... .###. ....# ####. ....."},
    {'t', ".#... .#... ###.. .#... .#... .#..# ..##. ....."},
    {'u', "..... ..... #...# #...# #...# #..## .##.# ....."},
    {'v', "..... ..... #...# #...# #...# .#.#. ..#.. ....."},
    {'w', "..... ..... #...# #...# #.#.# #.#.# .#.#. ....."},
    {'x', "..... ..... #...# .#.#. ..#.. .#.#. #...# ....."},
    {'y', "..... ..... #...# #...# #...# .#### ....# .###."},
    {'z', "..... ..... ##### ...#. ..#.. .#... ##### ....."},
    {'{', "...#. ..#.. ..#.. .#... ..#.. ..#.. ...#. ....."},
    {'|', "..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ..#.. ....."},
    {'}', ".#... ..#.. ..#.. ...#. ..#.. ..#.. .#... ....."},
    {'~', ".#... #.#.# ...#. ..... ..... ..... ..... ....."},
    {127, "..... ..#.. .#.#. #...# #...# #...# ##### ....."},  // house
    {128, ".###. #...# #.... #.... #...# .###. ..#.. .##.."},  // C cedilla
    {142, ".#.#. .###. #...# #...# ##### #...# #...# ....."},  // A diaeresis
    {143, "..#.. .#.#. .###. #...# ##### #...# #...# ....."},  // A ring
    {144, "...#. ..#.. ##### #.... ####. #.... ##### ....."},  // E acute
    {145, "..... ..... ##.#. ..#.# ##### #.#.. .#.## ....."},  // ae
    {146, ".#### #.#.. #.#.. ##### #.#.. #.#.. #.### ....."},  // AE
    {153, ".#.#. .###. #...# #...# #...# #...# .###. ....."},  // O diaeresis
    {154, ".#.#. #...# #...# #...# #...# #...# .###. ....."},  // U diaeresis
    {155, "..#.. .###. #.#.. #.#.. #.#.. .###. ..#.. ....."},  // cent
    {156, "..##. .#..# .#... ###.. .#... .#..# #.##. ....."},  // pound
    {157, "#...# .#.#. ..#.. ##### ..#.. ##### ..#.. ....."},  // yen
    {158, "###.. #..#. ###.. #..#. #.### #..#. #..## ....."},  // peseta
    {159, "...## ..#.. ..#.. .###. ..#.. ..#.. ..#.. ##..."},  // florin
    {165, ".#.#. #.#.. #...# ##..# #.#.# #..## #...# ....."},  // N tilde
    {166, ".###. ....# .#### #...# .#### ..... ##### ....."},  // feminine ordinal
    {167, ".###. #...# #...# #...# .###. ..... ##### ....."},  // masculine ordinal
    {168, "..#.. ..... ..#.. .#... #.... #...# .###. ....."},  // inverted question mark
    {169, "..... ..... ##### #.... #.... ..... ..... ....."},  // reversed not sign
    {170, "..... ..... ##### ....# ....# ..... ..... ....."},  // not sign
    {171, "#.... #...# #..#. ..#.. .#.## #...# ..### ....."},  // one half
    {172, "#.... #...# #..#. ..#.. .#.#. #.### ...#. ....."},  // one quarter
    {173, "..#.. ..... ..#.. ..#.. ..#.. ..#.. ..#.. ....."},  // inverted exclamation mark
    {174, "..... ..#.# .#.#. #.#.. .#.#. ..#.# ..... ....."},  // left guillemet
    {175, "..... #.#.. .#.#. ..#.# .#.#. #.#.. ..... ....."},  // right guillemet
    {224, "..... ..... .##.# #..#. #..#. #..#. .##.# ....."},  // alpha
    {225, ".##.. #..#. #..#. ###.. #..#. #..#. ###.. #...."},  // sharp s
    {226, "##### #...# #.... #.... #.... #.... #.... ....."},  // Gamma
    {227, "..... ..... ##### .#.#. .#.#. .#.#. .#.#. ....."},  // pi
    {228, "##### #.... .#... ..#.. .#... #.... ##### ....."},  // Sigma
    {229, "..... ..... .#### #..#. #..#. #..#. .##.. ....."},  // sigma
    {230, "..... ..... #...# #...# #...# ##..# #.##. #...."},  // mu
    {231, "..... ..... .#### #.#.. ..#.. ..#.. ..##. ....."},  // tau
    {232, "..#.. .###. #.#.# #.#.# #.#.# .###. ..#.. ....."},  // Phi
    {233, ".###. #...# #...# ##### #...# #...# .###. ....."},  // Theta
    {234, ".###. #...# #...# #...# .#.#. .#.#. ##.## ....."},  // Omega
    {235, "..##. .#... ..#.. .###. #...# #...# .###. ....."},  // delta
    {236, "..... ..... .#.#. #.#.# #.#.# .#.#. ..... ....."},  // infinity
    {237, "....# ...#. .###. #.#.# #.#.# .###. .#... #...."},  // phi
    {238, "..... ..... .###. #.... ####. #.... .###. ....."},  // epsilon
    {239, "..... .###. #...# #...# #...# #...# #...# ....."},  // intersection
    {240, "..... ##### ..... ##### ..... ##### ..... ....."},  // identical to
    {241, "..#.. ..#.. ##### ..#.. ..#.. ..... ##### ....."},  // plus-minus
    {242, ".#... ..#.. ...#. ..#.. .#... ..... ##### ....."},  // greater than or equal
    {243, "...#. ..#.. .#... ..#.. ...#. ..... ##### ....."},  // less than or equal
    {244, "...#. ..#.# ..#.. ..#.. ..#.. ..#.. ..#.. ..#.."},  // top half integral
    {245, "..#.. ..#.. ..#.. ..#.. ..#.. ..#.. #.#.. .#..."},  // bottom half integral
    {246, "..... ..#.. ..... ##### ..... ..#.. ..... ....."},  // division
    {247, "..... .#... #.#.# ...#. .#... #.#.# ...#. ....."},  // almost equal
    {248, ".##.. #..#. .##.. ..... ..... ..... ..... ....."},  // degree
    {249, "..... ..... ..... .##.. .##.. ..... ..... ....."},  // bullet operator
    {250, "..... ..... ..... ..#.. ..... ..... ..... ....."},  // middle dot
    {251, "...## ...#. ...#. ...#. #.#.. .##.. ..#.. ....."},  // square root
    {252, "#.##. ##..# #...# #...# ..... ..... ..... ....."},  // superscript n
    {253, ".##.. ...#. ..#.. .###. ..... ..... ..... ....."},  // superscript two
};

// Accented small letters: a base letter whose top two grid rows are empty, with an accent
// there (the accents of ç and the dotless i's are handled by the base and the mark).
struct AccentedGlyph {
    unsigned char code;
    char base;
    const char* mark;  // two grid rows, or a cedilla below when null
};

const char* const kAcute = "...#. ..#..";
const char* const kGrave = ".#... ..#..";
const char* const kCircumflex = "..#.. .#.#.";
const char* const kDiaeresis = ".#.#. .....";
const char* const kRing = ".###. .#.#.";
const char* const kTilde = ".#.#. #.#..";

const AccentedGlyph kAccentedGlyphs[] = {
    {129, 'u', kDiaeresis}, {130, 'e', kAcute},      {131, 'a', kCircumflex}, {132, 'a', kDiaeresis},
    {133, 'a', kGrave},     {134, 'a', kRing},       {135, 'c', nullptr},     {136, 'e', kCircumflex},
    {137, 'e', kDiaeresis}, {138, 'e', kGrave},      {139, 'i', kDiaeresis},  {140, 'i', kCircumflex},
    {141, 'i', kGrave},     {147, 'o', kCircumflex}, {148, 'o', kDiaeresis},  {149, 'o', kGrave},
    {150, 'u', kCircumflex}, {151, 'u', kGrave},     {152, 'y', kDiaeresis},  {160, 'a', kAcute},
    {161, 'i', kAcute},     {162, 'o', kAcute},      {163, 'u', kAcute},      {164, 'n', kTilde},
};

// Box drawing, 179 to 218: the arms each character has, 0 none, 1 a single line, 2 a double
// one, in the order up, down, left, right.
struct BoxGlyph {
    unsigned char code;
    unsigned char up, down, left, right;
};

const BoxGlyph kBoxGlyphs[] = {
    {179, 1, 1, 0, 0}, {180, 1, 1, 1, 0}, {181, 1, 1, 2, 0}, {182, 2, 2, 1, 0}, {183, 0, 2, 1, 0},
    {184, 0, 1, 2, 0}, {185, 2, 2, 2, 0}, {186, 2, 2, 0, 0}, {187, 0, 2, 2, 0}, {188, 2, 0, 2, 0},
    {189, 2, 0, 1, 0}, {190, 1, 0, 2, 0}, {191, 0, 1, 1, 0}, {192, 1, 0, 0, 1}, {193, 1, 0, 1, 1},
    {194, 0, 1, 1, 1}, {195, 1, 1, 0, 1}, {196, 0, 0, 1, 1}, {197, 1, 1, 1, 1}, {198, 1, 1, 0, 2},
    {199, 2, 2, 0, 1}, {200, 2, 0, 0, 2}, {201, 0, 2, 0, 2}, {202, 2, 0, 2, 2}, {203, 0, 2, 2, 2},
    {204, 2, 2, 0, 2}, {205, 0, 0, 2, 2}, {206, 2, 2, 2, 2}, {207, 1, 0, 2, 2}, {208, 2, 0, 1, 1},
    {209, 0, 1, 2, 2}, {210, 0, 2, 1, 1}, {211, 2, 0, 0, 1}, {212, 1, 0, 0, 2}, {213, 0, 1, 0, 2},
    {214, 0, 2, 0, 1}, {215, 2, 2, 1, 1}, {216, 1, 1, 2, 2}, {217, 1, 0, 1, 0}, {218, 0, 1, 0, 1},
};
// clang-format on

using GlyphTable = unsigned char[256][kGlyphHeight];

// Grid row text (five characters) as the byte of pixel columns 1 to 5.
unsigned char gridRowBits(const char* row) {
    unsigned char bits = 0;
    for (int column = 0; column < 5; ++column)
        if (row[column] == '#')
            bits |= static_cast<unsigned char>(0x40 >> column);
    return bits;
}

// The grid rows of a text as eight bytes; rows missing from a short text stay 0.
void readGrid(const char* text, int rowCount, unsigned char* rows) {
    for (int row = 0; row < rowCount && strlen(text) >= size_t(6 * row + 5); ++row)
        rows[row] = gridRowBits(text + 6 * row);
}

void putGrid(const unsigned char grid[8], unsigned char* cell) {
    for (int row = 0; row < 8; ++row) cell[2 * row] = cell[2 * row + 1] = grid[row];
}

void putBox(const BoxGlyph& box, unsigned char* cell) {
    // Single lines run along column 3 and row 7, double ones along columns 2 and 4 and rows 6
    // and 8; each arm reaches the far line of the arms across it, so the joints close.
    const auto columnsOf = [](int kind) -> unsigned char {
        return kind == 1 ? 0x10 : kind == 2 ? 0x28 : 0;
    };
    const int crossTop = (box.left == 2 || box.right == 2) ? 6 : (box.left || box.right) ? 7 : 8;
    const int crossBottom = (box.left == 2 || box.right == 2) ? 8 : (box.left || box.right) ? 7 : 7;
    for (int row = 0; row < kGlyphHeight; ++row) {
        if (row <= crossBottom)
            cell[row] |= columnsOf(box.up);
        if (row >= crossTop)
            cell[row] |= columnsOf(box.down);
    }
    const int leftmost = (box.up == 2 || box.down == 2) ? 2 : (box.up || box.down) ? 3 : 4;
    const int rightmost = (box.up == 2 || box.down == 2) ? 4 : 3;
    const unsigned char leftSpan = static_cast<unsigned char>(0xFF << (7 - rightmost));
    const unsigned char rightSpan = static_cast<unsigned char>(0xFF >> leftmost);
    const auto rowsOf = [](int kind, int row) {
        return (kind == 1 && row == 7) || (kind == 2 && (row == 6 || row == 8));
    };
    for (int row = 0; row < kGlyphHeight; ++row) {
        if (rowsOf(box.left, row))
            cell[row] |= leftSpan;
        if (rowsOf(box.right, row))
            cell[row] |= rightSpan;
    }
}

void buildGlyphs(GlyphTable& glyphs) {
    memset(glyphs, 0, sizeof(GlyphTable));
    for (const GridGlyph& glyph : kGridGlyphs) {
        unsigned char grid[8] = {};
        readGrid(glyph.rows, 8, grid);
        putGrid(grid, glyphs[glyph.code]);
    }
    for (const AccentedGlyph& glyph : kAccentedGlyphs) {
        unsigned char grid[8] = {};
        for (const GridGlyph& base : kGridGlyphs)
            if (base.code == static_cast<unsigned char>(glyph.base))
                readGrid(base.rows, 8, grid);
        if (glyph.mark) {
            grid[0] = grid[1] = 0;  // also the dot of the i
            readGrid(glyph.mark, 2, grid);
        } else {
            grid[7] = gridRowBits("..#..");
        }
        putGrid(grid, glyphs[glyph.code]);
    }
    for (const BoxGlyph& box : kBoxGlyphs) putBox(box, glyphs[box.code]);
    for (int row = 0; row < kGlyphHeight; ++row) {
        const bool even = row % 2 == 0;
        glyphs[176][row] = even ? 0x22 : 0x88;                  // light shade
        glyphs[177][row] = even ? 0x55 : 0xAA;                  // medium shade
        glyphs[178][row] = even ? 0xDD : 0x77;                  // dark shade
        glyphs[219][row] = 0xFF;                                // full block
        glyphs[220][row] = row >= 8 ? 0xFF : 0;                 // lower half
        glyphs[221][row] = 0xF0;                                // left half
        glyphs[222][row] = 0x0F;                                // right half
        glyphs[223][row] = row < 8 ? 0xFF : 0;                  // upper half
        glyphs[254][row] = (row >= 5 && row <= 10) ? 0x7C : 0;  // small square
    }
}

const GlyphTable& glyphTable() {
    static GlyphTable glyphs;
    static const bool built = (buildGlyphs(glyphs), true);
    (void)built;
    return glyphs;
}

}  // namespace

const unsigned char* glyphRows(unsigned char c) {
    return glyphTable()[c];
}

void buildTexels(unsigned char* texels) {
    memset(texels, 0, kTexelBytes);
    for (int c = 0; c < 256; ++c) {
        const unsigned char* rows = glyphRows(static_cast<unsigned char>(c));
        const int left = (c % kGlyphsPerRow) * kGlyphWidth;
        const int top = (c / kGlyphsPerRow) * kGlyphHeight;
        for (int row = 0; row < kGlyphHeight; ++row)
            for (int column = 0; column < kGlyphWidth; ++column) {
                if (!(rows[row] & (0x80 >> column)))
                    continue;
                unsigned char* texel = texels + 2 * ((top + row) * kTextureSize + left + column);
                texel[0] = texel[1] = 255;
            }
    }
}

GlyphQuad glyphQuad(int x, int y, unsigned char c) {
    const float size = float(kTextureSize);
    const float left = float((c % kGlyphsPerRow) * kGlyphWidth);
    const float top = float((c / kGlyphsPerRow) * kGlyphHeight);
    GlyphQuad quad;
    quad.x0 = float(x);
    quad.y0 = float(y);
    quad.x1 = float(x) + float(kGlyphWidth) - 0.1f;
    quad.y1 = float(y) + float(kGlyphHeight) - 0.1f;
    quad.s0 = (left + 0.5f) / size;
    quad.s1 = (left + float(kGlyphWidth) - 0.5f) / size;
    quad.t0 = (top + 0.5f) / size;
    quad.t1 = (top + float(kGlyphHeight) - 0.5f) / size;
    return quad;
}

}  // namespace font_ogl

CFontOGL::CFontOGL() {
    static unsigned char texels[font_ogl::kTexelBytes];
    font_ogl::buildTexels(texels);
    gl.glGenTextures(1, &texture);
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    gl.glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    gl.glTexImage2D(GL_TEXTURE_2D, 0, 4, font_ogl::kTextureSize, font_ogl::kTextureSize, 0,
                    GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE, texels);
}

void CFontOGL::Begin(int width, int height) {
    gl.glMatrixMode(GL_PROJECTION);
    gl.glLoadIdentity();
    gl.glOrtho(0, width, height, 0, -1, 1);
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glLoadIdentity();
    gl.glBindTexture(GL_TEXTURE_2D, texture);
    gl.glEnable(GL_TEXTURE_2D);
    gl.glEnable(GL_BLEND);
    gl.glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    gl.glDisable(GL_DEPTH_TEST);
}

void CFontOGL::Print(int x, int y, const char* text, int frameWidth) {
    // Straight from the text: nothing is formatted and nothing is copied. The pen is wider than
    // an int, and a glyph is drawn only when some of it lies on the frame, so the position
    // handed on is always an int.
    int64_t pen = x;
    for (const unsigned char* c = reinterpret_cast<const unsigned char*>(text);
         *c && pen < frameWidth; ++c, pen += glyphWidth)
        if (pen + glyphWidth > 0)
            DrawGlyph(int(pen), y, *c);
}

void CFontOGL::DrawGlyph(int x, int y, unsigned char c) {
    const font_ogl::GlyphQuad quad = font_ogl::glyphQuad(x, y, c);
    gl.glBegin(GL_QUADS);
    gl.glTexCoord2f(quad.s0, quad.t0);
    gl.glVertex2f(quad.x0, quad.y0);
    gl.glTexCoord2f(quad.s0, quad.t1);
    gl.glVertex2f(quad.x0, quad.y1);
    gl.glTexCoord2f(quad.s1, quad.t1);
    gl.glVertex2f(quad.x1, quad.y1);
    gl.glTexCoord2f(quad.s1, quad.t0);
    gl.glVertex2f(quad.x1, quad.y0);
    gl.glEnd();
}

namespace {

// What the script may have left on that would hide the text or change its look beyond the
// switches PRINTXY makes for good: off for the text, back as they were after it. Enables and
// the polygon state ride the attribute stack; the colour mask, unit 0's texture matrix and its
// texture environment (TEXENV) are kept here.
// clang-format off
const GLenum kEnablesOffForText[] = {
    GL_CULL_FACE, GL_ALPHA_TEST, GL_STENCIL_TEST,   // CULLING, ALPHATEST, STENCILMODE and CUSTOM
    GL_POLYGON_SMOOTH,                              // SMOOTHING
    GL_FOG, GL_COLOR_LOGIC_OP, GL_SCISSOR_TEST,     // no command sets these: they stay GL's own
    GL_POLYGON_STIPPLE,
    GL_TEXTURE_GEN_S, GL_TEXTURE_GEN_T, GL_TEXTURE_GEN_R, GL_TEXTURE_GEN_Q,
    GL_CLIP_PLANE0, GL_CLIP_PLANE1, GL_CLIP_PLANE2, GL_CLIP_PLANE3, GL_CLIP_PLANE4, GL_CLIP_PLANE5,
};
// clang-format on

struct TextStates {
    GLboolean colourMask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    GLint environmentMode = GL_MODULATE;
};

TextStates holdTextStates(CBackEndOGL& backEnd) {
    TextStates kept;
    gl.glPushAttrib(GL_ENABLE_BIT | GL_POLYGON_BIT);
    for (const GLenum capability : kEnablesOffForText) gl.glDisable(capability);
    if (glExtensions.has_GL_EXT_secondary_color)
        gl.glDisable(GL_COLOR_SUM_EXT);
    // Unit 0's 2D target is the font's; a cube or volume target there would win over it.
    backEnd.DisableTextureTargets(true);
    gl.glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    gl.glGetBooleanv(GL_COLOR_WRITEMASK, kept.colourMask);
    gl.glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // The glyphs' alpha times the current colour, whatever unit 0's TEXENV says.
    gl.glGetTexEnviv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, &kept.environmentMode);
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    gl.glMatrixMode(GL_TEXTURE);
    gl.glPushMatrix();
    gl.glLoadIdentity();
    gl.glMatrixMode(GL_MODELVIEW);
    return kept;
}

void restoreTextStates(const TextStates& kept) {
    gl.glMatrixMode(GL_TEXTURE);
    gl.glPopMatrix();
    gl.glMatrixMode(GL_MODELVIEW);
    gl.glColorMask(kept.colourMask[0], kept.colourMask[1], kept.colourMask[2], kept.colourMask[3]);
    gl.glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, kept.environmentMode);
    gl.glPopAttrib();
}

}  // namespace

void CBackEndOGL::PrintXY(CStatement* statement) {
    if (!context)
        return;
    // Made at the first text, not when the window opens, so that a window that never prints
    // makes no texture; a pbuffer context shares it (CREATERENDERTARGET says when it cannot).
    if (!font)
        font = new CFontOGL();
    const int x = GetParamInt(statement, 0);
    const int y = GetParamInt(statement, 1);
    UseFixedFunctionPipelines();
    releaseAllTextureUnits();
    gl.glDisable(GL_LIGHTING);
    const bool depthTest = gl.glIsEnabled(GL_DEPTH_TEST) != GL_FALSE;
    frustumValid = 0;
    projectionIsIdentity = false;  // the text projection follows
    const TextStates kept = holdTextStates(*this);
    // x and y are pixels of what is drawn into, as on Direct3D 9: a render target's viewport is
    // its own size, and a window-sized projection would shrink the text there.
    int frameWidth;
    int frameHeight;
    currentTargetSize(&frameWidth, &frameHeight);
    font->Begin(frameWidth, frameHeight);
    font->Print(x, y, GetParamText(statement, 2), frameWidth);
    restoreTextStates(kept);
    gl.glDisable(GL_BLEND);
    gl.glDisable(GL_TEXTURE_2D);
    // The font is the text's own: a later enable without a binding, or a program reading unit
    // 0, must not find it there.
    gl.glBindTexture(GL_TEXTURE_2D, 0);
    if (depthTest)
        gl.glEnable(GL_DEPTH_TEST);
    // The text's modelview is the identity, which the sorted render reads from the copy.
    modelview.SetIdentity();
}
