// Stand-ins for the neighbours of the video and platform layers that are not
// built yet. They keep the call order of the real modules and draw, size or
// play nothing; each goes when its module is built.

#include "v_standin.h"

