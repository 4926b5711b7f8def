// Textures, flats, colormaps, the translucency map and sprite definitions.

#include "r_data.h"

texture_t **textures;
int numtextures;
