/*
 * Defines the named colours and the font table that Geometry.h declares; each FontId value, 0 to
 * 7, picks one entry of its face and pixel height.
 */
#include "toolkit/Geometry.h"

// Same red, green and blue as ColorWhite.
const Color ColorKeyDefault(255, 255, 255);
const Color ColorBlack(0, 0, 0);
const Color ColorWhite(255, 255, 255);
const Color ColorGrey(127, 127, 127);
const Color ColorRed(255, 0, 0);
const Color ColorGreen(0, 255, 0);
const Color ColorBlue(0, 0, 255);
const Color ColorYellow(255, 255, 0);
const Color ColorMagenta(255, 0, 255);
const Color ColorCyan(0, 255, 255);

const FontEntry kFontTable[kFontCount] = {
    {"Arial", 12}, {"Arial", 18}, {"Arial", 14}, {"Arial", 12},
    {"Arial", 11}, {"Arial", 10}, {"Arial", 9},  {"Symbol", 13},
};
