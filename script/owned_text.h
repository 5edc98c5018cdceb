// Heap texts of the script records: copies made with malloc, freed with free.
#pragma once

// A copy of text, or null when it cannot be allocated.
char* copyText(const char* text);
// a followed by b in one new block, or null.
char* joinTexts(const char* a, const char* b);
